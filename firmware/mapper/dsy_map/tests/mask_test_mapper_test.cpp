// The mask test layer on the instrument's definition: the count-reset stamp is the
// reporting run's transaction identifier, the run state follows its aggregate, the
// save directory is NUL-terminated text, and reserved words are never written.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dsy_layer_fixture.h"

using namespace dsytest;
using namespace masktestmap;

namespace {

// Gives the tests short access to the live mask test record. The reference is not a copy, so each
// call sees what the latest commit wrote.
class MaskTestMap : public DsyLayerFixture {
protected:
    MaskTestModeRecord& test() { return *MaskTestModeDataRTLPtr; }
};

}  // namespace

TEST_F(MaskTestMap, EveryReportedResetAndEveryFullRunStampsTheRunsIdentifier)
{
    // The total agrees with the parameters used in these tests: 22 set-up fields in the last test,
    // plus the count reset, the run aggregate and the save directory.
    EXPECT_EQ(transformersAdded[3], 25);
    EXPECT_EQ(list->retriveRtlDataElement(DSY_MASK_TEST_MODE_ITEM)->getDataPtr(), MaskTestModeDataRTLPtr);
    EXPECT_EQ(list->retriveRtlDataElement(DSY_MASK_TEST_MODE_ITEM)->getSize(), 240);

    // Collects every stamp seen so far. insert(...).second is false for a repeated one, which is
    // how the test proves that each stamp is new.
    std::set<uint64_t> stamps = {maskTestResetStamp(test())};
    EXPECT_EQ(maskTestResetStamp(test()), list->getTransactionId());   // the power-up run
    const uint32_t START = enumId("START"), DONE = enumId("DONE");
    // START comes twice in a row to show that a report without a change of value stamps as well.
    for (uint32_t value : {START, START, DONE}) {   // the value does not matter
        put(mask_proxyCountReset, -1, value);
        commit({{mask_proxyCountReset, -1}});
        const uint64_t id = list->getTransactionId();
        // The high word comes first: identifier 0x0000000100000002 is stored as 1, then 2.
        EXPECT_EQ(test().resetStamp[0], static_cast<uint32_t>(id >> 32));
        EXPECT_EQ(test().resetStamp[1], static_cast<uint32_t>(id));
        EXPECT_TRUE(stamps.insert(id).second);
        // The reset must reach the mask test item and no other.
        EXPECT_EQ(fetch(), (std::set<int32_t>{DSY_MASK_TEST_MODE_ITEM}));
    }
    // Another setting leaves the stamp; a full run stamps again.
    const uint64_t last = maskTestResetStamp(test());
    set(maskCount_testState, -1, enumId("ON"));
    EXPECT_EQ(maskTestResetStamp(test()), last);
    runAll();
    // The full run has its own identifier, so the insert must succeed once more.
    EXPECT_TRUE(stamps.insert(maskTestResetStamp(test())).second);
}

// The run state is read when acqMgr_runAgg is reported; a change of acqMgr_runStop alone must
// leave the record as it was.
TEST_F(MaskTestMap, TheRunStateGoesDownWithItsAggregateOnly)
{
    const uint32_t ACQrun = enumId("ACQrun"), ACQstop = enumId("ACQstop");
    EXPECT_EQ(test().acqRunStop, ACQrun);
    set(acqMgr_runStop, -1, ACQstop);
    EXPECT_EQ(test().acqRunStop, ACQrun);
    // An empty set shows that no item at all was reported for the member's own change.
    EXPECT_EQ(fetch(), std::set<int32_t>{});
    // No new value is stored here: reporting the aggregate is enough to bring down the ACQstop set
    // earlier.
    commit({{acqMgr_runAgg, -1}});
    EXPECT_EQ(test().acqRunStop, ACQstop);
}

TEST_F(MaskTestMap, TheSaveDirectoryIsNulTerminatedText)
{
    EXPECT_EQ(test().saveWfmDir[0], '\0');   // factory: empty
    // 127 characters and the terminator need 128 bytes.
    const std::string longest(127, 'd');
    // The empty string follows the longest one, so clearing a full field is covered too.
    for (const std::string& dir : {std::string("C:\\MvlScope\\Fails"), longest, std::string()}) {
        SCOPED_TRACE(dir.size());
        // Filling the field with 'x' means that a zero byte left from before can't pass for the
        // terminator.
        std::memset(test().saveWfmDir, 'x', sizeof test().saveWfmDir);
        putString(maskCount_saveWfmOnFailureDir, dir.c_str());
        commit({{maskCount_saveWfmOnFailureDir, -1}});
        EXPECT_EQ(std::string(test().saveWfmDir), dir);
        // For the empty directory this is index 0, so the mapper must write a terminator even
        // without text.
        EXPECT_EQ(test().saveWfmDir[dir.size()], '\0');
    }
}

TEST_F(MaskTestMap, SetUpFieldsTakeTheCommittedValueAndReservedWordsAreNeverWritten)
{
    const uint32_t kReserved = 0xA5A5A5A5u;
    // The pattern is placed before the first change, so both the single updates and the full run
    // at the end have to leave it alone.
    test().reserved1 = test().reserved2 = test().reservedTail = kReserved;
    const uint32_t ON = enumId("ON");
    // One parameter: change stores and commits a value, mapped tells whether the record took it,
    // and items is what the fetch must return, by default the mask test item alone.
    struct Case {
        uint32_t param;
        std::function<void()> change;
        std::function<bool()> mapped;
        std::set<int32_t> items = {DSY_MASK_TEST_MODE_ITEM};
    };
    // Builds a case for a field that should become ON. The inner lambdas run after enumCase has
    // returned, so they copy param and field; references to them would dangle by then.
    auto enumCase = [&](uint32_t param, uint32_t MaskTestModeRecord::*field) {
        return Case{param, [=, this] { set(param, -1, ON); }, [=, this] { return test().*field == ON; }};
    };
    const Case cases[] = {
        enumCase(maskCount_testState, &MaskTestModeRecord::testState),
        enumCase(maskCount_beepOnFailure, &MaskTestModeRecord::bellOnFailure),
        enumCase(maskCount_AuxoutOnFailure, &MaskTestModeRecord::auxOnFailure),
        enumCase(maskCount_SRQOnFailure, &MaskTestModeRecord::srqOnFailure),
        enumCase(maskCount_logDateTimeOnFailure, &MaskTestModeRecord::logDateTimeOnFailure),
        enumCase(maskCount_saveWfmOnFailure, &MaskTestModeRecord::saveWfmOnFailure),
        enumCase(maskCount_stopOnFailure, &MaskTestModeRecord::stopAcqOnFailure),
        enumCase(maskCount_stopOnViolation, &MaskTestModeRecord::stopAcqOnViolation),
        enumCase(maskCount_hardcopyOnFailure, &MaskTestModeRecord::hardcopyOnFailure),
        enumCase(maskCount_repeatOnCompletion, &MaskTestModeRecord::repeatOnCompletion),
        enumCase(maskCount_beepOnCompletion, &MaskTestModeRecord::bellOnCompletion),
        enumCase(maskCount_SRQOnCompletion, &MaskTestModeRecord::srqOnCompletion),
        enumCase(maskCount_AuxoutOnCompletion, &MaskTestModeRecord::auxOnCompletion),
        {auxOutMgr_auxPolarity, [&] { set(auxOutMgr_auxPolarity, -1, enumId("AUXnegative")); },
         [&] { return test().auxPolarity == enumId("AUXnegative"); }},
        enumCase(maskCount_UserState, &MaskTestModeRecord::hitCountMode),
        {mask_polarityOption, [&] { set(mask_polarityOption, -1, enumId("MASKpolarityBoth")); },
         [&] { return test().polarityOption == enumId("MASKpolarityBoth"); }},
        {mask_invertAllowed, [&] { set(mask_invertAllowed, -1, enumId("DBMStrue")); },
         [&] { return test().invertAllowed == enumId("DBMStrue"); },
         {DSY_MASK_DEFINE_ITEM, DSY_MASK_TEST_MODE_ITEM}},   // the mask drawing carries it too
        {maskCount_numberOfWfmsOnATest, [&] { set(maskCount_numberOfWfmsOnATest, -1, int32_t{500}); },
         [&] { return test().numWfmsInTest == 500; }},
        {maskCount_numberOfSamplesOnATest, [&] { set(maskCount_numberOfSamplesOnATest, -1, int32_t{7000}); },
         [&] { return test().numSamplesInTest == 7000; }},
        {maskCount_thresholdForFailure, [&] { set(maskCount_thresholdForFailure, -1, int32_t{2}); },
         [&] { return test().failureThreshold == 2; }},
        {maskCount_samplesThresholdForFailure,
         [&] { set(maskCount_samplesThresholdForFailure, -1, int32_t{33}); },
         [&] { return test().sampleFailureThreshold == 33; }},
        {maskCount_pretestDelay, [&] { set(maskCount_pretestDelay, -1, 1.25f); },
         [&] { return test().preTestDelay == 1.25f; }},
    };
    // The cases share one fixture, so each fetch must also leave nothing pending for the next: the
    // extra item of mask_invertAllowed would otherwise show up in the case after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.param);
        c.change();
        EXPECT_TRUE(c.mapped());
        EXPECT_EQ(fetch(), c.items);
    }
    // Reruns the whole layer, so that the reserved words are also checked against a run that is
    // not tied to a single parameter.
    runAll();
    EXPECT_EQ(test().reserved1, kReserved);
    EXPECT_EQ(test().reserved2, kReserved);
    EXPECT_EQ(test().reservedTail, kReserved);
}
