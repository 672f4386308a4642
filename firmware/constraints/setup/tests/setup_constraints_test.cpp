// The set-up constraints through real transactions of the constraint manager:
// saves, the two-pass recall, deletes, the factory set-up, the secure erase, the
// client file names they refuse, and the power-up pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "constraints/setup/setup_constraint_support.h"
#include "setup_constraint_fixture.h"
#include "vxfs.h"

using namespace setupcontest;

namespace {

const char* const kExport = "C:\\vxBoot\\user.set";

std::string replaced(std::string text, const std::string& part, const std::string& by)
{
    size_t at = text.find(part);
    EXPECT_NE(at, std::string::npos) << part;
    return at == std::string::npos ? text : text.replace(at, part.size(), by);
}

}  // namespace

TEST_F(SetupConstraints, SavingToASlotMarksItUserAndRelabelsOnlyAFactoryLabel)
{
    commitString(kLabels, "Bench 4", 3);
    for (uint32_t slot : {kSetup3, kSetup4, kSetupSpc}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(transaction(kSave, slot), 0);
        EXPECT_EQ(value(kSave), kDone);
        EXPECT_EQ(value(kSaveStatus), kSuccess);
        EXPECT_TRUE(errors.empty());
    }
    EXPECT_EQ(text(kLabels, 2), "User");
    EXPECT_EQ(text(kLabels, 3), "Bench 4");
    for (int slot = 0; slot < 11; ++slot)
        EXPECT_EQ(value(kStates, slot), (slot == 0 || slot == 3 || slot == 4) ? kUser : kFactory) << slot;
    EXPECT_TRUE(store->setupExists[3]);
    EXPECT_TRUE(vxfsExists("/nvram/Qrs3.DBS"));
    // Not a "Factory" label only because it starts so.
    commitString(kLabels, "Factory2", 0);
    EXPECT_EQ(transaction(kSave, kSetup1), 0);
    EXPECT_EQ(text(kLabels, 0), "Factory2");
}

// A save that the disk cannot hold leaves the slot as it is: no state or label
// claims a set-up that is not there.
TEST_F(SetupConstraints, ASaveTheDiskCannotHoldIsReportedAndLeavesTheSlotEmpty)
{
    vxfsSetFull("/nvram", true);
    EXPECT_EQ(transaction(kSave, kSetup3), 0x100);
    vxfsSetFull("/nvram", false);
    EXPECT_EQ(errors, std::set<uint32_t>{44});
    EXPECT_EQ(value(kSaveStatus), kFailure);
    EXPECT_EQ(value(kSave), kDone);
    EXPECT_EQ(value(kStates, 3), kFactory);
    EXPECT_EQ(text(kLabels, 2), "Factory");
    EXPECT_FALSE(store->setupExists[3]);
}

TEST_F(SetupConstraints, ARecallAppliesTheSlotInASecondPassThatRunsOnce)
{
    setValue(kUserValue, 7);
    ASSERT_EQ(transaction(kSave, kSetup3), 0);
    setValue(kUserValue, 9);
    setValue(kPalette, kOn);

    EXPECT_EQ(transaction(kRecall, kSetup3), 0x1000);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(value(kUserValue), 7u);
    EXPECT_EQ(value(kPalette), kOff);
    EXPECT_EQ(value(kRecall), kDone);
    EXPECT_EQ(calls().recallNotices, (std::vector<uint32_t>{kRecall, kRecallInProgress}));
    // Clients learn of the recall through one notice.
    EXPECT_EQ(changes.getListSize(), 1);

    // Later transactions and recalls run the second pass once each, never again.
    calls() = Calls{};
    EXPECT_EQ(transaction(kSave, kSetup4), 0);
    EXPECT_EQ(transaction(kRecall, kSetup4), 0x1000);
    EXPECT_EQ(calls().recallNotices, (std::vector<uint32_t>{kRecall, kRecallInProgress}));
}

// Two notices at once (both triggers queued together) are refused, not a stop.
TEST_F(SetupConstraints, ARecallWithTwoNoticesAtOnceIsRefused)
{
    int32_t count = 2;
    dbmsParameterChangeNoticeType notices[2] = {{kRecall, -1}, {kRecallInProgress, -1}};
    void* args[23] = {&count, notices};
    int32_t result = -1;
    ASSERT_EQ(0, storetest::runInTask([&] { result = setupRecall(23, args); }));
    EXPECT_EQ(1, result);
}

TEST_F(SetupConstraints, RecallingAnEmptySlotWritesTheInputDefaults)
{
    setValue(kUserValue, 9);
    setValue(kCoupling, kTrigAc);
    setValue(kTermReq, k50ohm, 2);
    setTyped<double>(kHoldoffTime, 1.0);
    setTyped<float>(kInputR, 50.0f, 1);

    EXPECT_EQ(transaction(kRecall, kSetup1), 0x1000);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(value(kRecall), kDone);
    EXPECT_EQ(value(kUserValue), 1u);   // the factory set-up came first
    EXPECT_EQ(value(kCoupling), kTrigDc);
    EXPECT_EQ(value(kHoldoffBy), kByAuto);
    EXPECT_EQ(typed<double>(kHoldoffTime), 2.5e-7);
    for (int ch = 0; ch < 4; ++ch) {
        EXPECT_EQ(typed<float>(kInputR, ch), 1e6f) << ch;
        EXPECT_EQ(value(kTermReq, ch), k1Mohm) << ch;
        EXPECT_EQ(value(kTerm, ch), k1Mohm) << ch;
    }
    EXPECT_FALSE(vxfsExists("/nvram/Qrs1.DBS"));
}

// Client file names: at most 99 characters, on a kernel disk, never one of the
// store's own files; each refusal reports its error and undoes the transaction.
TEST_F(SetupConstraints, ClientFileNamesAreCheckedBeforeTheStoreSeesThem)
{
    const std::string name99 = "C:\\vxBoot\\" + std::string(89, 'n');
    const std::string name100 = name99 + "n";
    struct Case {
        std::string name;
        uint32_t error;   // 0: the name is used
    };
    const std::vector<Case> cases = {
        {name99, 0},
        {name100, 48},
        {"D:\\user.set", 49},
        {"/etc/user.set", 49},
        {"C:\\vxBoot\\..\\..\\user.set", 49},
        {"/nvram/../user.set", 49},
        {"Qrs3.DBS", 45},
        {"/nvram/qrs3.dbs", 45},
        {"/nvram/Qrs5100.CV", 45},
        {"C:\\vxBoot\\MvlScope.DBF", 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(transaction(kSave, kSetupFile, -1, c.name.c_str()), c.error == 0 ? 0 : 1);
        EXPECT_EQ(errors, c.error == 0 ? std::set<uint32_t>{} : std::set<uint32_t>{c.error});
        EXPECT_EQ(vxfsExists(c.name.c_str()), c.error == 0);
        EXPECT_EQ(value(kSave), kDone);

        // A delete of a client file: the store keeps no such files (49, not found),
        // a refused name is refused as for the save.
        EXPECT_EQ(transaction(kDelete, kSetupFile, -1, c.name.c_str()), c.error == 0 ? 0x100 : 1);
        EXPECT_EQ(errors, std::set<uint32_t>{c.error == 0 ? 49u : c.error});
        EXPECT_EQ(value(kDelete), kDone);
    }
    EXPECT_FALSE(store->setupExists[3]);
    EXPECT_EQ(value(kStates, 3), kFactory);
}

TEST_F(SetupConstraints, DeletingAllResetsElevenStatesAndTenLabels)
{
    commitString(kLabels, "Bench 10", 9);
    for (uint32_t slot : {kSetupSpc, kSetup1, kSetup10})
        ASSERT_EQ(transaction(kSave, slot), 0);

    EXPECT_EQ(transaction(kDelete, kSetup1), 0);
    EXPECT_EQ(value(kStates, 1), kFactory);
    EXPECT_EQ(text(kLabels, 0), "Factory");
    EXPECT_EQ(value(kStates, 10), kUser);
    EXPECT_FALSE(store->setupExists[1]);

    EXPECT_EQ(transaction(kDelete, kAll), 0);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(value(kDelete), kDone);
    for (int slot = 0; slot < 11; ++slot) {
        EXPECT_EQ(value(kStates, slot), kFactory) << slot;
        EXPECT_FALSE(store->setupExists[slot]) << slot;
    }
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(text(kLabels, k), "Factory") << k;
}

// Under another definition only part of an exported set-up can be taken: the
// recall reports it and completes with what it could set.
TEST_F(SetupConstraints, APartlyReadableFileIsReportedAndRecalled)
{
    setValue(kPalette, kOn);
    setValue(kUserValue, 5);
    ASSERT_EQ(transaction(kSave, kSetupFile, -1, kExport), 0);
    // user_value's key now names a string.
    useDefinition(replaced(definition("database signature=SETUPCON id=OtherCons version=1.0.1"),
                           "param user_value 0x00044054 long persist=setup value=1 max=1000",
                           "param user_text 0x00044068 string persist=setup value=\"was long\""));

    EXPECT_EQ(transaction(kRecall, kSetupFile, -1, kExport), 0x1000);
    EXPECT_EQ(errors, std::set<uint32_t>{85});
    EXPECT_EQ(value(kPalette), kOn);
    EXPECT_EQ(text(0x00044068), "was long");
    EXPECT_EQ(value(kRecall), kDone);
    EXPECT_EQ(calls().recallNotices, (std::vector<uint32_t>{kRecall, kRecallInProgress}));
}

TEST_F(SetupConstraints, FilesThatCannotBeRecalledAreRefused)
{
    FILE* f = vxfsFopen("C:\\vxBoot\\notes.txt", "w");
    ASSERT_NE(f, nullptr);
    std::fputs("not a set-up", f);
    std::fclose(f);
    setValue(kUserValue, 9);
    struct Case {
        const char* name;
        uint32_t error;
    };
    for (const Case& c : {Case{"C:\\vxBoot\\notes.txt", 84}, Case{"C:\\vxBoot\\none.set", 49},
                          Case{"/tmp/none.set", 49}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(transaction(kRecall, kSetupFile, -1, c.name), 1);
        EXPECT_EQ(errors, std::set<uint32_t>{c.error});
        EXPECT_EQ(value(kUserValue), 9u);
        EXPECT_EQ(value(kRecall), kDone);
    }
}

// Set-ups saved while the lists offered MEASgatingZoom and OFF recall with the
// values that replace them; while a file recall runs the lists let them in.
TEST_F(SetupConstraints, OlderValuesOfARecalledSetupAreReplaced)
{
    // Saved under a definition that still offered them (no power-up pass, which
    // would replace them).
    std::string old = replaced(definition(), " disable=MEASgatingZoom", "");
    useDefinition(replaced(old, "ACQauto value=ACQrt disable=OFF,ACQauto\nparam acqMgr_UIrepet",
                           "ACQauto value=OFF\nparam acqMgr_UIrepet"),
                  false);
    setValue(kGating, kGatingZoom, 0);
    ASSERT_EQ(value(kRepet), kOff);
    ASSERT_EQ(transaction(kSave, kSetupFile, -1, kExport), 0);
    useDefinition(definition());
    ASSERT_FALSE(enabled(kCommStandard, kOn));

    EXPECT_EQ(transaction(kRecall, kSetupFile, -1, kExport), 0x1000);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(value(kGating, 0), kZoom1);
    EXPECT_EQ(value(kRepet), kAcqIt);
    EXPECT_FALSE(enabled(kGating, kGatingZoom, 0));
    EXPECT_FALSE(enabled(kRepet, kOff));
    EXPECT_FALSE(enabled(kRepet, kAcqAuto));
    EXPECT_TRUE(enabled(kCommStandard, kOn));
}

TEST_F(SetupConstraints, TheFactorySetupRunsOnlyWhenItsCommandChanges)
{
    setValue(kUserValue, 9);
    setValue(kTermReq, k50ohm, 0);
    EXPECT_EQ(transaction(kFactoryInit, kStart), 0x1000);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(value(kFactoryInit), kDone);
    EXPECT_EQ(value(kCalState), kCalInitialized);
    EXPECT_EQ(value(kUserValue), 1u);
    EXPECT_EQ(value(kTermReq, 0), k1Mohm);
    // START, then its own change back to DONE.
    EXPECT_EQ(calls().factoryInit, 2);

    ASSERT_EQ(transaction(kSave, kSetup3), 0);
    EXPECT_EQ(transaction(kRecall, kSetup3), 0x1000);
    restart();
    EXPECT_EQ(calls().factoryInit, 0);
}

TEST_F(SetupConstraints, ASecureEraseRunsItsStatesInOneTransactionAndOnlyOnce)
{
    commitString(kLabels, "Bench 3", 2);
    commitString(kLevelLabels, "mine", 1);
    ASSERT_EQ(transaction(kSave, kSetup3), 0);
    ASSERT_EQ(transaction(kSave, kSetup9), 0);
    ASSERT_TRUE(vxfsExists("C:\\vxBoot\\Qrs9.DBS"));
    setValue(kCoupling, kTrigAc);
    // Kept values off their factory ones, and a set-up value that is not kept.
    setValue(kPalette, kOn);
    const double kept[3][4] = {{5.0, 1.0, 0.25, 1.0}, {0.0, -2.5, 0.0, 40.0}, {3.0, 0.0, -1.5, 0.0}};
    for (int k = 0; k < 3; ++k)
        for (int ch = 0; ch < 4; ++ch)
            setTyped<double>(kRefVert[k], kept[k][ch], ch);
    setValue(kUserValue, 9);

    EXPECT_EQ(transaction(kSecure, kStart), 0x1000);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(calls().secureStates, (std::vector<uint32_t>{kStart, kSecure1, kSecure2, kDone}));
    EXPECT_EQ(value(kSecure), kDone);
    for (int slot = 0; slot < 11; ++slot) {
        EXPECT_EQ(value(kStates, slot), kFactory) << slot;
        EXPECT_FALSE(store->setupExists[slot]) << slot;
    }
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(text(kLabels, k), "Factory") << k;
    EXPECT_EQ(text(kLevelLabels, 0), "TTL");
    EXPECT_EQ(text(kLevelLabels, 1), "ECL");
    EXPECT_EQ(typed<float>(kLevels, 0), 1.4f);
    for (int ch = 0; ch < 4; ++ch) {
        EXPECT_EQ(value(kDeletion, ch), kTrue) << ch;
        EXPECT_EQ(value(kTerm, ch), k1Mohm) << ch;
    }
    EXPECT_EQ(value(kCoupling), kTrigDc);
    // Kept through both factory recalls of the erase; the rest at its factory value.
    EXPECT_EQ(value(kPalette), kOn);
    for (int k = 0; k < 3; ++k)
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ(typed<double>(kRefVert[k], ch), kept[k][ch]) << k << " " << ch;
    EXPECT_EQ(value(kUserValue), 1u);
    // Nothing of the saved set-ups is left in their files.
    for (const char* file : {"/nvram/Qrs3.DBS", "C:\\vxBoot\\Qrs9.DBS"}) {
        storetest::Bytes bytes = storetest::readFile(file);
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), static_cast<long>(bytes.size())) << file;
    }

    // The state stays DONE: a later save and recall erase nothing.
    calls() = Calls{};
    ASSERT_EQ(transaction(kSave, kSetup4), 0);
    EXPECT_EQ(transaction(kRecall, kSetup4), 0x1000);
    EXPECT_TRUE(calls().secureStates.empty());
    EXPECT_TRUE(store->setupExists[4]);
    EXPECT_EQ(value(kStates, 4), kUser);
}

// The power-up pass runs the recall's first pass with the selector DONE and never
// its second: the recall-in-progress flag is no entry of the re-evaluation list
// (one that was would stop "tmgr" on the slot look-up of DONE).
TEST_F(SetupConstraints, APowerUpNeverRunsTheSecondPassOfARecall)
{
    useDefinition(definition(), false);
    EXPECT_EQ(powerUp(), 0);
    EXPECT_EQ(calls().recallNotices, std::vector<uint32_t>{kRecall});
    EXPECT_EQ(calls().recall2, 1);
    EXPECT_TRUE(calls().secureStates.empty());
    EXPECT_EQ(calls().factoryInit, 0);

    useDefinition(definition() + "queue setupMgr_recallInProgress\n", false);
    int32_t transId = 0;
    ASSERT_EQ(store->dbmsBegin(0x14000, &transId), 0);
    EXPECT_EQ(storetest::runInTask([&] { mgr->evaluateConstraints(1, 0, 0, 0, nullptr); }), 1);
}

TEST(SetupFileCodes, MapOntoTheErrorsTheyStandFor)
{
    struct Case {
        int32_t code;
        uint32_t error;
    };
    for (const Case& c : {Case{161, 49}, Case{162, 45}, Case{-131, 44}, Case{-123, 84}, Case{-130, 84},
                          Case{160, 160}, Case{-124, static_cast<uint32_t>(-124)}}) {
        EXPECT_EQ(setupcons::errorOfFileCode(c.code), c.error) << c.code;
    }
    EXPECT_EQ(setupcons::errorOfFileCode(160, 49), 49u);
}
