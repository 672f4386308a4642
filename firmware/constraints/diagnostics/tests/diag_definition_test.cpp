// The diagnostics constraints as the instrument's definition binds them, run by the
// constraint manager on a started store: selections checked against the result
// tree, requests forced through, a test key refused, the log cleared, the set-up
// saved before diagnostics.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "constraints/diagnostics/diag_constraints.h"
#include "diagnostics/cal_diag_db.h"
#include "diagnostics/error_reporter.h"
#include "diagnostics/event_logger.h"
#include "paramdb/change_list.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/isdb_facade.h"
#include "platform/hw_account.h"
#include "definition_store_fixture.h"
#include "store_test_support.h"

using namespace diagenum;

namespace {

// The helper used on an id has to fit the parameter's width: kLogIndex and kLogCount go through as
// 16 bits, the names, the log entry and the test key as dbmsNString, the selections and
// enumerators as 32 bits.
constexpr uint32_t kLevelReq = 0x00A08070;          // diag_levelReq
constexpr uint32_t kLevel = 0x00CAC070;             // diag_level
constexpr uint32_t kMode = 0x00CB00F0;              // diag_mode
constexpr uint32_t kSelectArea = 0x00CB4054;        // diag_selectArea
constexpr uint32_t kSelectLast = 0x00CB8054;        // diag_selectLast
constexpr uint32_t kSelectSubsystem = 0x00CBC054;   // diag_selectSubsystem
constexpr uint32_t kSelectTest = 0x00CC0054;        // diag_selectTest
constexpr uint32_t kTestKey = 0x00CC4068;           // diag_testKey
constexpr uint32_t kSubsysName = 0x00CF4068;        // diagResp_selectSubsysName
constexpr uint32_t kAreaName = 0x00CF0068;          // diagResp_selectAreaName
constexpr uint32_t kTestName = 0x00CF8068;          // diagResp_selectTestName
constexpr uint32_t kLogEntry = 0x01240068;          // diagErrLog_entry
constexpr uint32_t kLogIndex = 0x015C0050;          // diagErrLog_entryIndex
constexpr uint32_t kLogCount = 0x015C4050;          // diagErrLog_numEntries
constexpr uint32_t kLogClear = 0x01614070;          // diagErrLog_clear
constexpr uint32_t kSetupSave = 0x00504070;         // setupMgr_save
constexpr uint32_t kSetupRecall = 0x00500070;       // setupMgr_recall
constexpr uint32_t kSetupStates = 0x00508070;       // setupMgr_state (11 slots, the SPC slot first)
constexpr uint32_t kSaveStatus = 0x015F4070;        // setupMgr_saveStatus
constexpr uint32_t SETUPuser = 0x002B0004;
constexpr uint32_t SUCCESS = 0x00C28004;

// Each test gets its own opened definition, a begun transaction, an EventLogger installed in the
// global EventLoggerPtr and freshly initialised diagnostic results. The set helpers send one
// change through the constraint manager and return its result; the read helpers then show what the
// constraints left in the store.
class DiagDefinition : public deftest::DefinitionStoreTest {
protected:
    void SetUp() override
    {
        // A fatal assertion inside openDefinition only returns from that function; the wrapper
        // makes SetUp stop as well, so nothing below runs on a store that failed to open.
        ASSERT_NO_FATAL_FAILURE(openDefinition());
        ASSERT_EQ(0, store->dbmsBegin(kAccess, &transId));
        savedLogger = EventLoggerPtr;
        logger = std::make_unique<EventLogger>("/nvram/");
        EventLoggerPtr = logger.get();
        // The tests share one process, so results must not carry over:
        // LevelListsTheItemsOfTheSelection expects "****" for Trigger, which an earlier test marks
        // with an 'F'.
        calDiagDBinit();
        diagDoClearFailures();
    }
    void TearDown() override
    {
        // The global gets its former pointer back before the fixture's unique_ptr destroys the
        // logger; otherwise it would dangle between tests.
        EventLoggerPtr = savedLogger;
        diagDoClearFailures();
        // RecallInProgress is a global that constraints read, so it is zeroed here to keep a
        // recall run by one test from changing how the next one behaves.
        RecallInProgress = 0;
        closeDefinition();
    }

    // One transaction's set list, run through the constraints.
    int32_t set(uint32_t id, int32_t value)
    {
        // The entry holds the address of the parameter value, which stays valid because
        // evaluateConstraints runs before this function returns. The tests read a result of 0 as
        // accepted and 1 as refused.
        ParamIdAndDataType e{id, -1, 4, &value, directSet};
        return mgr->evaluateConstraints(0, 0, 255, 1, &e);
    }
    int32_t set(uint32_t id, const char* text)
    {
        dbmsNString s = {};
        s.fillWith(text);
        // The size is that of the whole dbmsNString, not the length of the text.
        ParamIdAndDataType e{id, -1, sizeof s, &s, directSet};
        return mgr->evaluateConstraints(0, 0, 255, 1, &e);
    }
    int32_t setShort(uint32_t id, int16_t value)
    {
        // Two bytes, to match the 16-bit log index; the int32_t overload of set would announce
        // four.
        ParamIdAndDataType e{id, -1, 2, &value, directSet};
        return mgr->evaluateConstraints(0, 0, 255, 1, &e);
    }
    int32_t value(uint32_t id)
    {
        // EXPECT_EQ does not stop the test, so a failed read returns this marker, which no test
        // expects, instead of an indeterminate value.
        int32_t v = -12345;
        EXPECT_EQ(0, store->dbmsGetCurrentValue(40, id, &v, -1)) << std::hex << id;
        return v;
    }
    uint32_t enumValue(uint32_t id)
    {
        uint32_t v = 0;
        EXPECT_EQ(0, store->dbmsGetCurrentValue(40, id, &v, -1)) << std::hex << id;
        return v;
    }
    int16_t shortValue(uint32_t id)
    {
        int16_t v = -1;
        EXPECT_EQ(0, store->dbmsGetCurrentValue(40, id, &v, -1)) << std::hex << id;
        return v;
    }
    std::string text(uint32_t id)
    {
        dbmsNString s = {};
        EXPECT_EQ(0, store->dbmsGetCurrentValue(40, id, &s, -1)) << std::hex << id;
        // The length comes from numChars, so the text needs no terminator.
        return std::string(s.chars, static_cast<size_t>(s.numChars));
    }

    std::unique_ptr<EventLogger> logger;
    EventLogger* savedLogger = nullptr;
    int32_t transId = 0;
};

}  // namespace

TEST_F(DiagDefinition, SubsystemSelectionIsCheckedAndNamed)
{
    ASSERT_EQ(DIAGsubsystem, enumValue(kLevel));
    EXPECT_EQ(1, set(kSelectSubsystem, 6));   // five subsystems

    // The result is filed under subsystem 4, area 5, test 3. Selecting subsystem 4 then has to
    // bring area 5 and test 3 with it, along with all three names.
    calDiagDBsetResult(4, 5, 3, CalDiagResult{'F', 1});
    EXPECT_EQ(0, set(kSelectSubsystem, 4));
    EXPECT_EQ(4, value(kSelectLast));
    EXPECT_EQ("Trigger", text(kSubsysName));
    EXPECT_EQ(5, value(kSelectArea));
    EXPECT_EQ("BTL", text(kAreaName));
    EXPECT_EQ(3, value(kSelectTest));
    EXPECT_EQ("AfterDBT", text(kTestName));
}

TEST_F(DiagDefinition, LevelRequestReachesTheAreaSelection)
{
    EXPECT_EQ(0, set(kSelectSubsystem, 3));
    // The request is written to kLevelReq, yet the check reads kLevel: the constraint has to carry
    // the value across before an area can be selected.
    EXPECT_EQ(0, set(kLevelReq, static_cast<int32_t>(DIAGarea)));
    EXPECT_EQ(DIAGarea, enumValue(kLevel));
    EXPECT_EQ(1, set(kSelectArea, 8));   // the acquisition has seven areas
    EXPECT_EQ(0, set(kSelectArea, 7));
    EXPECT_EQ(7, value(kSelectLast));
    EXPECT_EQ("PLL", text(kAreaName));
    EXPECT_EQ("Clock Freq", text(kTestName));
}

TEST_F(DiagDefinition, TestKeyIsCheckedAgainstTheTree)
{
    // The refused key goes first, so the text read back at the end can only come from the accepted
    // one.
    EXPECT_EQ(1, set(kTestKey, "36"));
    EXPECT_EQ(0, set(kTestKey, "38"));
    EXPECT_EQ("38", text(kTestKey));
}

TEST_F(DiagDefinition, ClearingTheLogGivesDoneAndCountZero)
{
    ASSERT_EQ(0, logger->addLogEntry(0, 1, "first"));
    ASSERT_EQ(0, logger->addLogEntry(0, 2, "second"));
    EXPECT_EQ(2, shortValue(kLogCount));
    // Entries count from zero, so index 1 picks "second".
    EXPECT_EQ(0, setShort(kLogIndex, 1));
    const std::string second = text(kLogEntry);   // behind its time, 17 characters
    // This has to be fatal: substr(17) throws when the string is shorter than 17 characters.
    ASSERT_EQ(17 + 6u, second.size()) << second;
    EXPECT_EQ("second", second.substr(17));
    // An index beyond the two entries is still accepted; only the entry text turns empty. It also
    // leaves the index at 5, so the later check for 0 proves that clearing resets it.
    EXPECT_EQ(0, setShort(kLogIndex, 5));
    EXPECT_EQ("", text(kLogEntry));   // past the log

    EXPECT_EQ(0, set(kLogClear, static_cast<int32_t>(START)));
    EXPECT_EQ(DONE, enumValue(kLogClear));
    EXPECT_EQ(0, shortValue(kLogIndex));
    EXPECT_EQ(0, shortValue(kLogCount));
    EXPECT_TRUE(changed(kLogCount));   // its readers are told
}

TEST_F(DiagDefinition, DiagnosticModeSavesThenRecallsTheSpcSlot)
{
    // The set-up constraints run the save and the recall in the same transaction.
    EXPECT_EQ(0, set(kMode, static_cast<int32_t>(ON)));
    EXPECT_EQ(DONE, enumValue(kSetupSave));
    EXPECT_EQ(SUCCESS, enumValue(kSaveStatus));
    uint32_t spcState = 0;
    // Element 0 is the SPC slot, the one the save must have filled.
    ASSERT_EQ(0, store->dbmsGetCurrentValue(40, kSetupStates, &spcState, 0));
    EXPECT_EQ(SETUPuser, spcState);
    // Leaving diagnostics returns 0x1000, neither the plain 0 nor the refusal 1, and the recall
    // still ends in DONE.
    EXPECT_EQ(0x1000, set(kMode, static_cast<int32_t>(OFF)));
    EXPECT_EQ(DONE, enumValue(kSetupRecall));
}

// A new level lists its items: the subsystems, the areas of the selected
// subsystem, the tests of the selected area; each listing toggles the counter.
TEST_F(DiagDefinition, LevelListsTheItemsOfTheSelection)
{
    constexpr uint32_t kNumItems = 0x00CEC054;      // diagResp_numItems
    constexpr uint32_t kItemName = 0x00CDC068;      // diagResp_itemName
    constexpr uint32_t kItemResult = 0x00CE0068;    // diagResp_itemResult
    constexpr uint32_t kItemSubItems = 0x00CE4054;  // diagResp_itemSubItems
    constexpr uint32_t kChanges = 0x00D00054;       // diagResp_levelChanges
    auto element = [&](uint32_t id, int32_t k) {
        dbmsNString s = {};
        EXPECT_EQ(0, store->dbmsGetCurrentValue(40, id, &s, k)) << std::hex << id;
        return std::string(s.chars, static_cast<size_t>(s.numChars));
    };
    auto longAt = [&](uint32_t id, int32_t k) {
        int32_t v = -1;
        EXPECT_EQ(0, store->dbmsGetCurrentValue(40, id, &v, k)) << std::hex << id;
        return v;
    };

    // The listing joins subsystem, area, test and letter: 3, 4, 1 and 'G' read "341G".
    calDiagDBsetResult(3, 4, 1, CalDiagResult{'G', 1});   // 341G
    EXPECT_EQ(0, set(kLevel, static_cast<int32_t>(DIAGarea)));
    EXPECT_EQ(3, value(kNumItems));   // the areas of subsystem 1
    EXPECT_EQ("PCI Bus", element(kItemName, 1));
    // Kept for comparison, since only a change of the counter matters, not its value.
    const int32_t first = value(kChanges);

    EXPECT_EQ(0, set(kLevel, static_cast<int32_t>(DIAGsubsystem)));
    EXPECT_EQ(5, value(kNumItems));
    const char* names[] = {"Processor", "Display", "Acquisition", "Trigger", "Misc"};
    const int32_t areas[] = {3, 1, 7, 7, 4};
    for (int32_t k = 0; k < 5; ++k) {
        EXPECT_EQ(names[k], element(kItemName, k));
        // Items count from zero but subsystems from one, so subsystem 3 is at k == 2; those
        // without a result show "****".
        EXPECT_EQ(k == 2 ? "341G" : "****", element(kItemResult, k)) << k;
        EXPECT_EQ(areas[k], longAt(kItemSubItems, k)) << k;
    }
    EXPECT_NE(first, value(kChanges));

    // Selecting subsystem 3 moves the area to 4, where the stored result lies, so the test level
    // lists that area's single test.
    EXPECT_EQ(0, set(kSelectSubsystem, 3));
    EXPECT_EQ(0, set(kLevel, static_cast<int32_t>(DIAGtest)));
    EXPECT_EQ(4, value(kSelectArea));   // moved to the area that failed
    EXPECT_EQ(1, value(kNumItems));
    EXPECT_EQ("Bit Tests ", element(kItemName, 0));
    EXPECT_EQ("341G", element(kItemResult, 0));
}
