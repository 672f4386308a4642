// The horizontal map layer on the instrument's own definition: committed values are
// written straight into the store (no constraints), the reported pairs arm the
// layer's transformers, the run goes in a kernel task and the block's fetch shows
// which items travelled.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "constraints/horizontal/horz_cons_utility.h"
#include "map_layer_fixture.h"
#include "mapper/horiz_map_layer.h"
#include "platform/hw_account.h"

namespace {

// Enumerators.
constexpr uint32_t ON = 0x00268004, OFF = 0x00264004, START = 0x002B4004, DONE = 0x000B8004;
constexpr uint32_t DBMStrue = 0x008B4004, DBMSfalse = 0x008B0004;
constexpr uint32_t ACQrun = 0x00660004, ACQstop = 0x00664004;
constexpr uint32_t ACQbuttonStop = 0x00004004, ACQsingleSeq = 0x00014004;
constexpr uint32_t ACQrt = 0x006C0004, ACQzvh = 0x004E4004;
constexpr uint32_t DIGsample = 0x000AC004, DIGwfmDB = 0x010F0004;
constexpr uint32_t MASKuser = 0x00828084, MASKE4Bin0 = 0x00D78084, MASKOC12 = 0x00800104;

// Parameters.
constexpr uint32_t horzCmdr_acqMode = 0x00194170, wfmMgr_activationState = 0x00C14050;
constexpr uint32_t horzCmdr_mainTBnode = 0x009E0058, horzCmdr_mainRLen = 0x009D8054;
constexpr uint32_t acqMgr_magIlvRatio = 0x01C9C054, acqMgr_acqType = 0x009AC070;
constexpr uint32_t acqMgr_acquisitionQueBurden = 0x01C94054;
constexpr uint32_t horzCmdr_maxPossibleRecordLength = 0x00AA8054, acqMgr_mainRLenRestricted = 0x01138070;
constexpr uint32_t maskCount_numberOfSamplesOnATest = 0x01D20054;
constexpr uint32_t acqMgr_lockAcquisitions = 0x009B0070, acqMgr_runStop = 0x00938070;
constexpr uint32_t acqMgr_stopAfter = 0x00014070, acqMgr_acqCountGet = 0x01394070;
constexpr uint32_t optRefRcvr_filterCalCheckState = 0x01AA00F0, optRefRcvrCal_filterStandard = 0x01AB8270;
constexpr uint32_t mask_selection = 0x0179C2F0, maskAutoset_selection = 0x01914270;
constexpr uint32_t mask_filterOption = 0x01BC80F0, mask_proxyCountReset = 0x01B0C0F0;
constexpr uint32_t meta_inProgress = 0x00494070;
constexpr uint32_t horzCmdr_acqStateAgg = 0x02014064, horzCmdr_averageAgg = 0x02018064;
constexpr uint32_t horzCmdr_userUnitsAgg = 0x0201C064, acqMgr_runAgg = 0x0200C064;

// A node block with the bytes the layer reads.
int64_t nodeBlock(uint32_t options, uint32_t chanComb, uint32_t row, uint32_t node)
{
    // Packs four 16-bit fields, options at bit 48, chanComb at 32, row at 16 and node at 0, so
    // nodeBlock(0, 0, 20, 3) is 0x140003. The shifts are done on uint64_t because options can
    // reach the sign bit. A chanComb, row or node above 0xFFFF would spill into the field above
    // it.
    return static_cast<int64_t>((uint64_t{options} << 48) | (uint64_t{chanComb} << 32) | (uint64_t{row} << 16) |
                                uint64_t{node});
}

// Brings the layer up before each test with the board fixed to one configuration. A test then puts
// values, which by itself arms nothing, and commits the pairs whose mapping functions are to run;
// the layer's record accessors and fetch() show the result.
class HorizMap : public maptest::MapLayerFixture {
protected:
    void SetUp() override
    {
        startStore();
        // hwAccount outlives the fixture, so the board found here is kept for TearDown to put
        // back.
        hwAccountBoard = hwAccount.Acq_boardID;
        hwAccount.Acq_boardID = 5;   // configuration 0: four pipes interleave
        horzSPCcontext(0);

        // Never freed: the layer's transformers go on referring to this list.
        connect(*new MapperRtlDataList());
        horizMapHookup();
        ASSERT_EQ(runAll(), 0);
        // Drains the items of the full run; otherwise a test's first fetch() would return them
        // along with its own.
        fetch();
    }

    void TearDown() override
    {
        hwAccount.Acq_boardID = hwAccountBoard;
        MapLayerFixture::TearDown();
    }

    int32_t hwAccountBoard = 0;
};

}  // namespace

TEST_F(HorizMap, HookupDeclaresTheTenItemsAndTheFullRunSendsEachOnceWithoutAResetEvent)
{
    // Nine of the ten declared items. The tenth, 0x200009, is the reset event, which is published
    // when a reset is due and not on each run.
    const std::set<int32_t> all = {0x200000, 0x200001, 0x200002, 0x200003, 0x200004,
                                   0x200005, 0x200006, 0x200007, 0x200008};
    // Needs no change notice: each transformer in the control's table runs, armed or not.
    ASSERT_EQ(fwtest::runInTaskState([this] { control->executeAllMappingFunctions(); }, 30000), 0);
    EXPECT_EQ(fetch(), all) << "factory values: stopped after Run/Stop, no mask count reset";
    EXPECT_EQ(downmapHelper->entries(), 10);
}

TEST_F(HorizMap, RunStopFollowsTheLockAndASingleSequenceBringsTheResetEvent)
{
    // The lock wins over runStop: a locked ACQrun is recorded as ACQstop. The reset event needs
    // both a resulting ACQrun and ACQsingleSeq, so the first and last cases, single sequences that
    // do not run, bring none.
    struct Case {
        uint32_t lock, runStop, stopAfter;
        uint32_t runState;
        bool resetEvent;
    } cases[] = {
        {DBMStrue, ACQrun, ACQsingleSeq, ACQstop, false},
        {DBMSfalse, ACQrun, ACQsingleSeq, ACQrun, true},
        {DBMSfalse, ACQrun, ACQbuttonStop, ACQrun, false},
        {DBMSfalse, ACQstop, ACQsingleSeq, ACQstop, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.lock << " " << c.runStop << " " << c.stopAfter);
        // All three are written in each case because the store still holds the previous case's
        // values.
        put(acqMgr_lockAcquisitions, c.lock);
        put(acqMgr_runStop, c.runStop);
        put(acqMgr_stopAfter, c.stopAfter);
        // Just the aggregate is reported; the mapping reads the three parameters from the store
        // itself.
        ASSERT_EQ(commit({{acqMgr_runAgg, -1}}), 0);
        std::set<int32_t> expected = {0x200005};
        if (c.resetEvent)
            expected.insert(0x200009);
        EXPECT_EQ(fetch(), expected);
        EXPECT_EQ(horizMapRunStopRecord().runState, c.runState);
        // stopAfter is recorded as committed, even where the lock forces the run state to ACQstop.
        EXPECT_EQ(horizMapRunStopRecord().stopAfter, c.stopAfter);
    }
}

TEST_F(HorizMap, AMaskCountResetAloneBringsTheResetEvent)
{
    // Run/stop stays at its factory value, stopped, so the event seen here cannot come from a
    // single sequence.
    put(mask_proxyCountReset, START);
    ASSERT_EQ(commit({{mask_proxyCountReset, -1}}), 0);
    EXPECT_EQ(fetch(), (std::set<int32_t>{0x200009}));
    // DONE is reported through the same parameter and so arms the same function, but the run
    // publishes nothing and the fetched set is empty.
    put(mask_proxyCountReset, DONE);
    ASSERT_EQ(commit({{mask_proxyCountReset, -1}}), 0);
    EXPECT_EQ(fetch(), std::set<int32_t>{});
}

TEST_F(HorizMap, AcquisitionsPerMaskTestRoundUp)
{
    // The expected count is samples / length rounded up: 1001 / 500 = 2.002 gives 3, an exact 500
    // / 500 stays 1, and 0 samples take 0 acquisitions.
    struct Case {
        int32_t samples, length;
        uint32_t acquisitions;
    } cases[] = {{1000, 500, 2}, {1001, 500, 3}, {0, 500, 0}, {500, 500, 1}};
    for (const Case& c : cases) {
        put(maskCount_numberOfSamplesOnATest, c.samples);
        put(horzCmdr_mainRLen, c.length);
        ASSERT_EQ(commit({{horzCmdr_averageAgg, -1}}), 0);
        // The one aggregate notice brings two items, so both are expected even though the checks
        // below read one record.
        EXPECT_EQ(fetch(), (std::set<int32_t>{0x200003, 0x200004}));
        EXPECT_EQ(horizMapAveragesRecord().acqsPerMaskTest, c.acquisitions) << c.samples << " / " << c.length;
        EXPECT_EQ(horizMapAveragesRecord().samplesPerMaskTest, c.samples);
    }
}

TEST_F(HorizMap, SamplesPerDisplayPointTruncate)
{
    // A node whose record spans 10 divisions: the view size reads 10.
    put(horzCmdr_mainTBnode, nodeBlock(0, 0, 20, 3));
    // The three lengths pin down both the divisor and the rounding: 5000 / 500 = 10 exactly, while
    // 5001 / 500 = 10.002 and 5499 / 500 = 10.998 are cut to 10. Rounding to nearest would give 11
    // for the last.
    for (int32_t length : {5000, 5001, 5499}) {
        put(horzCmdr_mainRLen, length);
        ASSERT_EQ(commit({{horzCmdr_userUnitsAgg, -1}}), 0);
        // Stops the test if the view is not ten divisions wide, since the expected 10 samples per
        // point depend on that width.
        ASSERT_EQ(horizMapUserUnitsRecord().viewSize, 10.0);
        EXPECT_EQ(horizMapUserUnitsRecord().samplesPerDisplayPoint, 10u) << length;
    }
}

// The timebase takes the reference in percent of the record and the trigger position
// as a time in seconds from it: the definition's own values put the trigger at the
// middle of the record, the first point half the record before it, and the user
// units' time/div is the row's.
TEST_F(HorizMap, TriggerRecordsCarryTheReferenceInPercentAndTheTimeInSeconds)
{
    // Nothing has been put yet: these records are what the full run in SetUp left.
    EXPECT_EQ(horizMapTrigPosRecord().hrefPercent, 50.0);
    EXPECT_EQ(horizMapTrigPosRecord().trigPos, 0.0);

    // The node's record spans the row's ten divisions.
    const int32_t length = horzLength(0, 20, 3, OFF);
    // Row 20 and node 3 are the arguments given to horzLength above. Node and record length have
    // to agree, or the view size asserted below would not come out as 10.
    put(horzCmdr_mainTBnode, nodeBlock(0, 0, 20, 3));
    put(horzCmdr_mainRLen, length);
    ASSERT_EQ(commit({{horzCmdr_userUnitsAgg, -1}}), 0);
    const HorizUserUnits& u = horizMapUserUnitsRecord();
    ASSERT_EQ(u.viewSize, 10.0);
    const double tdiv = horzTDiv(20);
    EXPECT_NEAR(u.timePerDiv, tdiv, tdiv * 1e-7);   // the sample intervals are single precision
    // Ten divisions spread over length samples. The tolerances scale with the expected value, as a
    // fixed one would not suit times of such different sizes.
    EXPECT_NEAR(u.sampleInterval, tdiv * 10 / length, tdiv * 10 / length * 1e-7);
    // Half of ten divisions before the trigger, that is -5 * tdiv.
    EXPECT_NEAR(u.firstSampleTime, -0.5 * 10 * tdiv, tdiv * 1e-6);
    EXPECT_NEAR(u.screenOffset, 0.0, tdiv * 1e-6);
}

TEST_F(HorizMap, OpticalReferenceReceiverWordsFollowTheCalibrationCheckOrTheMask)
{
    put(mask_selection, MASKuser);
    put(maskAutoset_selection, MASKE4Bin0);
    put(mask_filterOption, ON);
    // Reporting mask_selection is enough: the run also picks up the autoset selection and the
    // filter option written just above.
    ASSERT_EQ(commit({{mask_selection, -1}}), 0);
    EXPECT_EQ(horizMapOrrRecord().word[0], ON);
    EXPECT_EQ(horizMapOrrRecord().word[1], MASKE4Bin0) << "a user mask takes the autoset's selection";

    // The mask values stay committed, so this half also shows that an active calibration check
    // takes precedence over the mask.
    put(optRefRcvr_filterCalCheckState, ON);
    put(optRefRcvrCal_filterStandard, MASKOC12);
    ASSERT_EQ(commit({{optRefRcvr_filterCalCheckState, -1}}), 0);
    EXPECT_EQ(horizMapOrrRecord().word[0], ON);
    EXPECT_EQ(horizMapOrrRecord().word[1], MASKOC12) << "the calibrated filter's standard";
    for (int w = 2; w < HORIZ_ORR_WORDS; ++w)
        EXPECT_EQ(horizMapOrrRecord().word[w], 0u) << "word " << w << " is nobody's";
}

TEST_F(HorizMap, CountRequestAndMetaStateGoWhereTheyAreRead)
{
    put(acqMgr_acqCountGet, START);
    put(meta_inProgress, ON);
    // Two parameters in one transaction, so both functions run. The meta state ends in the plain
    // variable rtl_meta_inProgress, which is why one identifier travels and not two.
    ASSERT_EQ(commit({{acqMgr_acqCountGet, -1}, {meta_inProgress, -1}}), 0);
    EXPECT_EQ(fetch(), (std::set<int32_t>{0x200006})) << "the meta state writes no item";
    // The request is recorded as a flag, START as 1 and DONE as 0, whereas the meta state keeps
    // its enumerator.
    EXPECT_EQ(horizMapAcqCountRecord(), 1u);
    EXPECT_EQ(rtl_meta_inProgress, ON);
    put(acqMgr_acqCountGet, DONE);
    put(meta_inProgress, OFF);
    ASSERT_EQ(commit({{acqMgr_acqCountGet, -1}, {meta_inProgress, -1}}), 0);
    EXPECT_EQ(horizMapAcqCountRecord(), 0u);
    EXPECT_EQ(rtl_meta_inProgress, OFF);
}

// Column 2 of configuration 0, channel combination 0: rows 0-5 are equivalent-time
// nodes on the shortest pipe interval (row 0: factor 100), row 6 the first
// full-screen real-time node (four pipes). Row 20, node 4: real time, 4e-7 s.
TEST_F(HorizMap, AcquisitionStateChoosesTheInterleave)
{
    constexpr int32_t burden = 1000;
    struct Case {
        const char* what;
        int64_t block;
        uint32_t acqMode;
        // The interleave multiplier, which lengthens the sample interval as well: 2 turns row 20's
        // 4e-7 s into 8e-7 s, and 8, held to four pipes, gives 1.6e-6 s.
        int32_t magnify;
        // In the first three cases ilv * et * interp makes up row 0's factor of 100: 4 * 1 * 25
        // with interpolation, 4 * 25 * 1 without. In the 8e-10 s case two pipes do not divide 25
        // evenly, so the interleave stays 1 and et keeps the 25.
        int16_t ilv, et;
        float interp;
        double interval;
        // The committed burden times the chosen interleave: 4 * 1000 = 4000 with four pipes, 1000
        // with an interleave of 1.
        int32_t queueBurden;
        // What the node allows, not what was chosen: the case "as read" has 4 here with an ilv of
        // 1.
        int16_t maxInterleave;
    } cases[] = {
        {"3a: the full-screen node takes over as interpolation", nodeBlock(0, 0, 0, 2), DIGsample, 1,
         4, 1, 25.0f, 4e-10, 4 * burden, 4},
        {"waveform database: no interpolation, the interleave divides the factor", nodeBlock(0, 0, 0, 2), DIGwfmDB,
         1, 4, 25, 1.0f, 4e-10, 4 * burden, 4},
        {"3b with equivalent time allowed", nodeBlock(HC_OPT_ET, 0, 0, 2), DIGsample, 1, 4, 25, 1.0f, 4e-10,
         4 * burden, 4},
        {"3b: 8e-10 s holds two pipes, 25 takes none", nodeBlock(HC_OPT_ET, 0, 10, 6), DIGsample, 1, 1, 25, 1.0f,
         8e-10, burden, 2},
        {"as read", nodeBlock(0, 0, 20, 4), DIGsample, 1, 1, 1, 1.0f, 4e-7, burden, 4},
        {"3c: the multiplier interleaves", nodeBlock(0, 0, 20, 4), DIGsample, 2, 2, 1, 1.0f, 8e-7, 2 * burden, 4},
        {"3c: a multiplier beyond the pipes is held to them", nodeBlock(0, 0, 20, 4), DIGsample, 8, 4, 1, 1.0f,
         1.6e-6, 4 * burden, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(horzCmdr_mainTBnode, c.block);
        put(horzCmdr_acqMode, c.acqMode);
        put(acqMgr_magIlvRatio, c.magnify);
        put(acqMgr_acquisitionQueBurden, burden);
        // Held at ACQrt in each case, because under ACQzvh the multiplier has no effect and the 3c
        // cases would not interleave.
        put(acqMgr_acqType, ACQrt);
        ASSERT_EQ(commit({{horzCmdr_acqStateAgg, -1}}), 0) << "the run went through";
        const HorizAcqState& s = horizMapAcqStateRecord();
        EXPECT_EQ(s.ilvRatio, c.ilv);
        EXPECT_EQ(s.etRatio, c.et);
        EXPECT_FLOAT_EQ(s.interpRatio, c.interp);
        EXPECT_NEAR(s.sampleInterval, c.interval, c.interval * 1e-6);
        // The index has to belong to the interval actually recorded, so it is looked up from the
        // record's own value and not from the case's.
        EXPECT_EQ(s.siIndex, horzSIidx(s.sampleInterval));
        EXPECT_EQ(s.queueBurden, c.queueBurden);
        EXPECT_EQ(s.maxInterleave, c.maxInterleave);
        EXPECT_EQ(s.acqMode, c.acqMode);
    }
}

TEST_F(HorizMap, FastRasterKeepsTheMultiplierOut)
{
    // The same node and multiplier give an interleave of 2 and 8e-7 s under ACQrt; under ACQzvh
    // they stay at 1 and 4e-7 s.
    put(horzCmdr_mainTBnode, nodeBlock(0, 0, 20, 4));
    put(acqMgr_magIlvRatio, 2);
    put(acqMgr_acqType, ACQzvh);
    ASSERT_EQ(commit({{horzCmdr_acqStateAgg, -1}}), 0);
    EXPECT_EQ(horizMapAcqStateRecord().ilvRatio, 1);
    EXPECT_NEAR(horizMapAcqStateRecord().sampleInterval, 4e-7, 1e-13);
}

TEST_F(HorizMap, ChannelsAndRestrictionFollowThisRun)
{
    put(horzCmdr_mainTBnode, nodeBlock(0, 0, 20, 4));
    // The activation state has one element per channel. Element 2 is not written here and is
    // expected to read OFF, which leaves channels 1 and 3 and a count of 2.
    put(wfmMgr_activationState, int16_t{0}, 0);
    put(wfmMgr_activationState, int16_t{1}, 1);
    put(wfmMgr_activationState, int16_t{1}, 3);
    put(horzCmdr_mainRLen, 5000);
    put(horzCmdr_maxPossibleRecordLength, 2500);
    // With this flag false, the restriction can come from the length comparison alone: 5000 is
    // above 2500.
    put(acqMgr_mainRLenRestricted, DBMSfalse);
    ASSERT_EQ(commit({{horzCmdr_acqStateAgg, -1}}), 0);
    const HorizAcqState& s = horizMapAcqStateRecord();
    EXPECT_EQ(s.numChannels, 2);
    EXPECT_EQ(s.chanState[0], OFF);
    EXPECT_EQ(s.chanState[1], ON);
    EXPECT_EQ(s.chanState[2], OFF);
    EXPECT_EQ(s.chanState[3], ON);
    EXPECT_EQ(s.recordLength, 5000);
    EXPECT_EQ(s.rlRestricted, 1) << "this run's record length is above the longest possible";

    // The longest possible length is still 2500, so this is the boundary: a length equal to it is
    // not restricted.
    put(horzCmdr_mainRLen, 2500);
    ASSERT_EQ(commit({{horzCmdr_acqStateAgg, -1}}), 0);
    EXPECT_EQ(horizMapAcqStateRecord().rlRestricted, 0) << "the previous run's 5000 is not compared";
}
