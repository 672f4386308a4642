// The calibration and diagnostics manager over the shipped tree with test
// functions of the test's own: which tests run for a request, what the tree and
// the event log keep, and the values it publishes on the immediate up-data queue.
#include "diagnostics/cal_diag_mgr.h"

#include <gtest/gtest.h>

#include "diagnostics/cal_integrity_tests.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "diagnostics/cal_diag_db.h"
#include "diagnostics/cal_diag_exec.h"
#include "diagnostics/diag_err_log.h"
#include "diagnostics/diag_rtl_hookups.h"
#include "diagnostics/reg_diags.h"
#include "diagnostics/rsi_console_vars.h"
#include "diagnostics/event_logger.h"
#include "mapper/up_data_sender.h"
#include "paramdb/dbms_records.h"
#include "platform/sys_log.h"
#include "ramDrv.h"
#include "nvram_test_disk.h"
#include "vxfs.h"

namespace {

// The ids under which the manager's values reach the recorder. lastText and values pick them out
// of sent.
constexpr uint32_t kLoops = 0x00CE8054;
constexpr uint32_t kItemResult = 0x00CE0068;
constexpr uint32_t kItemFailures = 0x00CD8054;
constexpr uint32_t kResultsMessage = 0x00CD4068;
constexpr uint32_t kResults = 0x00CD0068;
constexpr uint32_t kRequest = 0x00C8C0F0;

// One value as it went up. Depending on its size either text or value is filled, and the other
// stays empty or 0. endsBatch is set afterwards, when the end of the transmission is signalled.
struct Sent {
    uint32_t id;
    int32_t elem;
    int32_t value;
    std::string text;
    bool endsBatch;
    int32_t consoleRequest;   // the repair console's request when the value went up
};

std::mutex sentLock;
std::vector<Sent> sent;

// Test functions: each call is recorded in order by function id.
std::vector<int32_t> calls;
// With 0 no abort is raised. Otherwise the call with this number raises the flag while its test is
// still running, and the test then returns its status as usual.
int32_t abortAfterCalls = 0;

// The table takes plain function pointers that carry no data, so the id and the status are
// template arguments and each pair gets a function of its own.
template <int32_t Id, char Status>
int32_t recorded(TestParams_s*, char* result)
{
    calls.push_back(Id);
    // A pass leaves the result text untouched. Any other status writes a text with the id, by
    // which a test can tell whose failure was reported.
    if (Status != 'P')
        std::snprintf(result, kCalDiagResultBytes, "failure of %d", static_cast<int>(Id));
    if (abortAfterCalls != 0 && static_cast<int32_t>(calls.size()) == abortAfterCalls)
        calDiagSetAbortFlag(1);
    return Status;
}

// Every function id of the tree, in tree order.
std::vector<int32_t> treeIds()
{
    std::vector<int32_t> ids;
    for (uint32_t s = 1; s <= calDiagDBnumSubsys(); ++s)
        for (uint32_t a = 1; a <= calDiagDBnumAreas(s); ++a)
            for (uint32_t t = 1; t <= calDiagDBnumTests(s, a, true); ++t)
                ids.push_back(static_cast<int32_t>(calDiagDBgetTest(s, a, t)->functionId));
    return ids;
}

// One pass function per id, so that the call list names the test that ran.
template <int32_t... Ids>
struct PassTable {
    // Binds each id in turn, so recorded<11, 'P'> goes to entry 11. The list also has id 73, which
    // no subsystem lists. Ids left out, such as 57, keep the function they had.
    static void bindAll()
    {
        (calDiagSetEntry(Ids, &recorded<Ids, 'P'>), ...);
    }
};
using AllPass = PassTable<11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 39, 40, 41, 42, 43, 44, 45, 46, 47,
                          48, 49, 50, 51, 52, 53, 54, 55, 56, 58, 59, 60, 61, 62, 63, 64, 66, 67, 68, 69, 70, 71, 72,
                          73, 74, 75, 76, 77, 78, 79, 80, 81, 82>;

// Fixture that swaps process-wide state for its own: the function table, the request inputs, the
// up-data queue and the event logger. The table, the inputs and the queue are saved first and put
// back in TearDown, since CalDiagTable below checks the real table without a fixture.
class CalDiagManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memcpy(savedTable, CalDiagFuncTable, sizeof savedTable);
        savedInputs = calDiagInputs;
        semInitForQueueCheckLogMsg();
        dir = mountTestNvram("cal_diag_mgr_");
        // Ends the setup if mounting failed, because the event logger created next is given the
        // mounted directory.
        ASSERT_FALSE(HasFailure());
        EventLoggerPtr = new EventLogger("/nvram/");
        diag1RegisterWithEventLogger();
        installRecorder();
        // Init alone would keep the results of an earlier test, so the records are dropped first.
        calDiagDBexit();
        calDiagDBinit();
        calls.clear();
        abortAfterCalls = 0;
        calDiagInputs = CalDiagRequestInputs{};
        // Every test of the tree passes from here on. A test that needs a failure replaces the
        // entry in question afterwards.
        AllPass::bindAll();
    }

    void TearDown() override
    {
        std::memcpy(CalDiagFuncTable, savedTable, sizeof savedTable);
        calDiagInputs = savedInputs;
        rtlCalDiagRequest = 0;
        calDiagSetAbortFlag(0);
        UpMapperQueues[UPQ_IMMEDIATE] = savedQueue;
        // The logger was opened on /nvram/, so it goes before the devices are reset and the
        // directory is removed.
        delete EventLoggerPtr;
        EventLoggerPtr = nullptr;
        vxfsResetDevices();
        std::filesystem::remove_all(dir);
        calDiagDBexit();
        calDiagDBinit();
    }

    void installRecorder()
    {
        savedQueue = UpMapperQueues[UPQ_IMMEDIATE];
        // Senders live for good, as on the board.
        static MapperUpDataSender* const made = new MapperUpDataSender();
        recorder = made;
        recorder->registerReceiveData([](MapperUpDataReceiver*, int32_t id, int32_t elem, int32_t size, const void* data) {
            // The console's request is read at the moment the value arrives. That is how a test
            // can later tell whether it was still standing then.
            Sent s{static_cast<uint32_t>(id), elem, 0, "", false, rsiVars.request.load()};
            // The size is what tells a string from a number. A value of another size is kept with
            // its id and element only.
            if (size == static_cast<int32_t>(sizeof(dbmsNString))) {
                const auto* n = static_cast<const dbmsNString*>(data);
                s.text.assign(n->chars, static_cast<size_t>(n->numChars));
            } else if (size == 4) {
                std::memcpy(&s.value, data, 4);
            }
            std::lock_guard<std::mutex> hold(sentLock);
            sent.push_back(s);
        });
        // Marks the last value received so far. If a transaction carried several values, the ones
        // before the last would stay unmarked, which is what the tests look for.
        recorder->registerEndOfTransmission([](MapperUpDataReceiver*) {
            std::lock_guard<std::mutex> hold(sentLock);
            if (!sent.empty())
                sent.back().endsBatch = true;
        });
        UpMapperQueues[UPQ_IMMEDIATE] = recorder;
        sent.clear();
    }

    // A request run as the diagnostics executor runs it.
    void run(int32_t request)
    {
        // The manager runs the tests and publishes the results, and the second call sends the
        // final values that end the request. The repair console test makes the two calls itself to
        // look at the state between them.
        rtlCalDiagRequest = request;
        calDiagManager();
        calDiagUpMapFinalResults();
    }
    void runTest(const char* key)
    {
        std::snprintf(calDiagInputs.testKey, sizeof calDiagInputs.testKey, "%s", key);
        run(CAL_DIAG_TEST_REQUEST);
    }

    static std::string lastText(uint32_t id)
    {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->id == id)
                return it->text;
        return "<none>";
    }
    // All numbers sent under an id, in order. Element -1, the default, is used for single values,
    // and items of a list are numbered from 0.
    static std::vector<int32_t> values(uint32_t id, int32_t elem = -1)
    {
        std::vector<int32_t> out;
        for (const Sent& s : sent)
            if (s.id == id && s.elem == elem)
                out.push_back(s.value);
        return out;
    }
    static int logEntries() { return EveLogNumberOfLogEntries(EventLoggerPtr); }

    CalDiagEntry savedTable[kCalDiagEntries];
    CalDiagRequestInputs savedInputs;
    MapperUpDataSender* savedQueue = nullptr;
    MapperUpDataSender* recorder = nullptr;
    std::filesystem::path dir;
};

// Area 1 of subsystem 5 has a single test, so the two-character key leads to exactly one call,
// that of function 78.
TEST_F(CalDiagManager, KeyOfOneAreaRunsOnlyItsTestAndReportsSuccess)
{
    runTest("51");
    EXPECT_EQ(calls, std::vector<int32_t>{78});
    EXPECT_EQ(lastText(kResultsMessage), "TEST COMPLETED, NO FAILURES");
    EXPECT_EQ(lastText(kResults), "Pass");
    EXPECT_EQ(values(kRequest), std::vector<int32_t>{0x00888004}) << "the request goes back to DIAGnoRequest";
    for (const Sent& s : sent)
        EXPECT_TRUE(s.endsBatch) << "every value is a transaction of its own: " << std::hex << s.id;
    EXPECT_FALSE(diagsAreRunning());
}

TEST_F(CalDiagManager, EmptyKeyRunsTheWholeTreeInOrderAndHaltsAtTheFirstFailure)
{
    runTest("");
    EXPECT_EQ(calls, treeIds());
    EXPECT_EQ(calls.size(), 54u);
    EXPECT_EQ(lastText(kResultsMessage), "TEST COMPLETED, NO FAILURES");

    // Test 342 (TICounters, id 54) fails: the tests after it do not run.
    calls.clear();
    // This 54 is a function id and has nothing to do with the number of tests, which happens to be
    // 54 as well.
    calDiagSetEntry(54, &recorded<54, 'F'>);
    runTest("");
    const std::vector<int32_t> all = treeIds();
    const auto upTo = std::find(all.begin(), all.end(), 54);
    // The failing test itself is among the calls, hence the + 1 past its place in the list.
    EXPECT_EQ(calls, std::vector<int32_t>(all.begin(), upTo + 1));
    EXPECT_EQ(lastText(kResultsMessage), "TEST HALTED, failure of 54");
    EXPECT_EQ(lastText(kResults), "431");
}

TEST_F(CalDiagManager, TwoFailuresKeepTheFirstTextAndTheLatestKeyWithoutTouchingTheTree)
{
    // Area 31 (register tests 311..316): 312 (Demux, id 15) and 315 (PLL, id 22) fail.
    calDiagSetEntry(15, &recorded<15, 'F'>);
    calDiagSetEntry(22, &recorded<22, 'G'>);
    const int before = logEntries();
    // A test request halts at a failure all the same. The setting matters for the diagnostic
    // request further down.
    calDiagInputs.halt = 0;
    runTest("31");
    EXPECT_EQ(calls.size(), 2u) << "a test request halts at the first failure";

    // A diagnostic request at area level without halting runs on.
    calls.clear();
    // Level 1 is the area level. The range runs from selArea to selLast, here area 1 alone.
    calDiagInputs.level = 1;
    calDiagInputs.selSubsys = 3;
    calDiagInputs.selArea = 1;
    calDiagInputs.selLast = 1;
    run(CAL_DIAG_DIAG_REQUEST);
    // The order is that of the tests in the tree, not of their function ids.
    EXPECT_EQ(calls, (std::vector<int32_t>{14, 15, 19, 20, 22, 11}));
    // Three reports that must not be mixed up: the key is that of the latest failure, 315G, the
    // text is that of the first one, and the area in the tree keeps the id of its first failing
    // test, 312.
    EXPECT_EQ(lastText(kResults), "315G");
    EXPECT_EQ(lastText(kResultsMessage), "DIAG COMPLETED, failure of 15");
    CalDiagSummary area{};
    calDiagDBareaFailures(3, 1, &area);
    EXPECT_EQ(area.failures, 2u);
    EXPECT_STREQ(area.resultId, "312");
    // Item 1 of the area level is the area.
    EXPECT_EQ(values(kItemFailures, 0), std::vector<int32_t>{2});
    EXPECT_EQ(lastText(kItemResult), "312");
    // The test request halted at 312 and logged one failure, and the diagnostic run logged 312 and
    // 315, which makes three.
    EXPECT_EQ(logEntries(), before + 3) << "one entry per failure, the test request's included";

    // The test request before left the tree as it was: only the diagnostic run counted.
    CalDiagSummary test{};
    calDiagDBtestFailures(3, 1, 2, &test);
    // Test 312 failed in both runs. A count of 2 would mean that the test request had been written
    // to the tree.
    EXPECT_EQ(test.failures, 1u);
}

TEST_F(CalDiagManager, LoopingDiagnosticCountsEachPassUntilAborted)
{
    calDiagInputs.level = 2;
    calDiagInputs.selSubsys = 5;
    calDiagInputs.selArea = 1;
    calDiagInputs.selTest = 1;
    calDiagInputs.selLast = 1;
    calDiagInputs.loop = 1;
    // A looping run has no end of its own here, so the fourth call raises the abort flag. The
    // range is a single test, so one call is one pass.
    abortAfterCalls = 4;
    run(CAL_DIAG_DIAG_REQUEST);
    EXPECT_EQ(calls.size(), 4u);
    // Three whole passes published while running, then the fourth and the final count.
    EXPECT_EQ(values(kLoops), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(lastText(kResultsMessage), "DIAG ABORTED, NO FAILURES");
    EXPECT_EQ(calDiagExecState(), CAL_DIAG_ABORTED);
}

TEST_F(CalDiagManager, TheRepairConsoleGetsTheResultsAndThenItsRequestCleared)
{
    // The console's settings straight into the request: subsystems 2 and 3, where
    // 312 (Demux, id 15) fails.
    calDiagSetEntry(15, &recorded<15, 'F'>);
    rsiVars.level = RSI_LEVEL_SUBSYSTEM;
    rsiVars.selSubsys = 2;
    rsiVars.selLast = 3;
    rsiVars.clearFailures = 1;
    rsiVars.halt = 0;
    rsiVars.console = 1;
    rsiVars.request = CAL_DIAG_DIAG_REQUEST;
    rsiVars.runState = 1;
    // Marks the item of subsystem 1, which lies outside the range 2 to 3. The values must still be
    // there after the run.
    rsiVars.itemFailures[0] = 77;
    std::snprintf(rsiVars.itemResultIds[0], DIAG_MAX_RSLTID_LEN, "old");
    // Copies the console's settings into calDiagInputs and its request into rtlCalDiagRequest,
    // which is where the manager takes them from.
    calDiagUpdateRsiData();
    EXPECT_EQ(rtlCalDiagRequest, CAL_DIAG_DIAG_REQUEST);
    EXPECT_EQ(calDiagInputs.selSubsys, 2);
    EXPECT_EQ(calDiagInputs.selLast, 3);
    EXPECT_EQ(calDiagInputs.console, 1);
    calDiagManager();
    EXPECT_EQ(rsiVars.request.load(), CAL_DIAG_DIAG_REQUEST) << "cleared before the final values went up";
    EXPECT_EQ(rsiVars.runState.load(), 0);
    EXPECT_STREQ(rsiVars.resultMsg, "DIAG COMPLETED, failure of 15");
    EXPECT_STREQ(rsiVars.resultId, "312");
    EXPECT_EQ(rsiVars.numLoops, 1u);
    // Only the items of the range are mirrored, at their places of the level.
    EXPECT_EQ(rsiVars.itemFailures[0], 77u);
    EXPECT_STREQ(rsiVars.itemResultIds[0], "old");
    // Index 1 is subsystem 2, which passed, and index 2 is subsystem 3, where 312 failed.
    EXPECT_EQ(rsiVars.itemFailures[1], 0u);
    EXPECT_STREQ(rsiVars.itemResultIds[1], "Pass");
    EXPECT_EQ(rsiVars.itemFailures[2], 1u);
    EXPECT_STREQ(rsiVars.itemResultIds[2], "312");
    calDiagUpMapFinalResults();
    EXPECT_EQ(rsiVars.request.load(), CAL_DIAG_NO_REQUEST);
    // The console wakes after the last value: the request still stood when it went up.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().id, kRequest);
    EXPECT_EQ(sent.back().consoleRequest, CAL_DIAG_DIAG_REQUEST);
}

// Writes 81 bytes, the terminator included, which is longer than the manager shows.
int32_t eightyChars(TestParams_s*, char* result)
{
    std::memset(result, 'x', 80);
    result[80] = '\0';
    return 'F';
}

TEST_F(CalDiagManager, LongTextIsReportedAndCutTo73)
{
    std::string shown;
    calDiagSetEntry(78, &eightyChars);
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* stream = open_memstream(&buffer, &size);
    calDiagMsgOut(stream);
    runTest("511");
    // The manager lets go of the stream before it is closed. Closing brings buffer and size up to
    // date, so the text is copied after that, and the buffer then has to be freed by the caller.
    calDiagMsgOut(nullptr);
    std::fclose(stream);
    shown.assign(buffer, size);
    std::free(buffer);
    EXPECT_NE(shown.find("\nTest result too big: 80 chars\n"), std::string::npos) << shown;
    EXPECT_EQ(std::string(calDiagResultMessage()), std::string(73, 'x'));
    EXPECT_EQ(lastText(kResultsMessage), "TEST HALTED, " + std::string(73, 'x'));
}

TEST_F(CalDiagManager, InvalidKeyRunsNothingAndReportsNoSuccess)
{
    // Each key goes wrong at another step: no such subsystem, no such area, no such test, and one
    // character too many.
    for (const char* key : {"9", "59", "519", "5111"}) {
        calls.clear();
        runTest(key);
        EXPECT_TRUE(calls.empty()) << key;
        const std::string message = lastText(kResultsMessage);
        EXPECT_EQ(message.find("NO FAILURES"), std::string::npos) << key << ": " << message;
        EXPECT_NE(message.find(key), std::string::npos) << key << ": " << message;
        EXPECT_NE(lastText(kResults), "Pass") << key;
    }
    // A valid key afterwards reports success again.
    runTest("51");
    EXPECT_EQ(lastText(kResultsMessage), "TEST COMPLETED, NO FAILURES");
}

TEST_F(CalDiagManager, EmptyEntryFailsWithItsText)
{
    // Written straight into the table to get an entry without a function. Running it counts as a
    // failure of test 511, with the index in the text.
    CalDiagFuncTable[78] = {78, nullptr};
    runTest("51");
    EXPECT_EQ(lastText(kResultsMessage), "TEST HALTED, no test at index 78");
    EXPECT_EQ(lastText(kResults), "511");
}

// Runs without the fixture, so it sees the firmware's own functions. Valid ids are 0 to 82, and 83
// and -1 are refused.
TEST(CalDiagTable, EightyThreeEntriesWithTheGpibTestAt78)
{
    EXPECT_EQ(CALDIAG_NUM_FUNCS, 83);
    EXPECT_EQ(calDiagGetFuncPtr(0), &illegalTest);
    EXPECT_EQ(calDiagGetFuncTableEntryByFunc(&testRegDEMUX)->index, 15);
    EXPECT_EQ(calDiagGetFuncPtr(79), &testFactCalcons);
    EXPECT_EQ(calDiagGetFuncTableEntryById(83), nullptr);

    const CalDiagEntry saved = CalDiagFuncTable[82];
    EXPECT_TRUE(calDiagSetEntry(82, &testMiscStub_Pass));
    EXPECT_FALSE(calDiagSetEntry(83, &testMiscStub_Pass));
    EXPECT_FALSE(calDiagSetEntry(-1, &testMiscStub_Pass));
    CalDiagFuncTable[82] = saved;

    // The table's own entries: 0 names the key; the fail stubs name themselves.
    const struct {
        int32_t id;
        char status;
        const char* text;
    } own[] = {{0, 'F', "ILLEGAL TEST subsysKey=4"},
               {1, 'P', ""},
               {6, 'F', "error message from testAcqStub_Fail"},
               {10, 'F', "error message from testMiscStub_Fail"},
               {37, 'F', "Unimplemented test"},
               {38, 'F', "Not Implemented"}};
    for (const auto& c : own) {
        // The '4' is the subsystem key that the text of entry 0 repeats.
        TestParams_s params{'4', 0, 0, 0, 0};
        // Left unset on purpose of the check: entry 1 is expected to give an empty text, so the
        // run has to provide one even for a pass.
        char text[kCalDiagResultBytes];
        EXPECT_EQ(calDiagRun(c.id, &params, text, sizeof text), c.status) << c.id;
        EXPECT_STREQ(text, c.text) << c.id;
    }
}

}  // namespace
