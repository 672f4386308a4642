// The diagnostics constraints called as the constraint manager calls them: the
// trigger count and notices, then outputs, inputs and force-set flags.
#include "constraints/diagnostics/diag_constraints.h"

#include <regex>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "diagnostics/cal_diag_db.h"
#include "diagnostics/event_logger.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_records.h"
#include "platform/sys_log.h"
#include "ramDrv.h"
#include "run_in_task.h"
#include "vxfs.h"

using namespace diagenum;

namespace {

// A request that is neither "none" nor "from the UI", used to reach the path that starts a run
// without writing the start index.
constexpr uint32_t DIAGpowerupRequest = 0x00890004;

// Base fixture: it brings the tree, the abort flag and the recall flag back to a known state
// around each test, because all three are global and outlive a single test.
class DiagConstraints : public ::testing::Test {
protected:
    void SetUp() override
    {
        semInitForQueueCheckLogMsg();
        calDiagDBinit();
        // Initialising a tree that is already built keeps its results, so failures recorded by an
        // earlier test have to be cleared separately.
        diagDoClearFailures();
    }
    void TearDown() override
    {
        diagDoClearFailures();
        // ReadingTheAbortParameterAborts leaves this flag raised, and it expects to find it
        // lowered at its start.
        calDiagSetAbortFlag(0);
        RecallInProgress = 0;
    }

    // Takes the length from numChars and not from a terminator, so a comparison also fails when
    // the characters are right but the count is wrong.
    static std::string str(const dbmsNString& n) { return std::string(n.chars, static_cast<size_t>(n.numChars)); }
    static dbmsNString nstr(const char* text)
    {
        dbmsNString n = {};
        n.fillWith(text);
        return n;
    }

    // Stand at args[0] and args[1] of the constraint calls. The functions tested here do not read
    // them, but they keep the later arguments at their proper indexes.
    int32_t count = 1;
    int32_t notice[2] = {0, -1};
};

}  // namespace

// The counts are 5 subsystems, 7 areas and 6 tests, all different, so the fallback start indexes
// 4, 6 and 5 show which count was used.
TEST_F(DiagConstraints, RunRequestGivesTheStartIndex)
{
    struct Case {
        uint32_t request;
        uint32_t level;
        int16_t subsys, area, test;
        uint32_t run, active;
        int32_t start;   // -99: left alone
    };
    const Case cases[] = {
        {DIAGnoRequest, DIAGarea, 1, 2, 3, OFF, OFF, -99},
        {DIAGrequestFromUI, DIAGarea, 3, 0, 0, ON, ON, 6},   // no area: area count - 1
        {DIAGrequestFromUI, DIAGarea, 3, 2, 0, ON, ON, 2},
        {DIAGrequestFromUI, DIAGsubsystem, 0, 0, 0, ON, ON, 4},
        {DIAGrequestFromUI, DIAGsubsystem, 2, 0, 0, ON, ON, 2},
        {DIAGrequestFromUI, DIAGtest, 3, 1, 0, ON, ON, 5},
        {DIAGrequestFromUI, DIAGtest, 3, 1, 4, ON, ON, 4},
        {DIAGpowerupRequest, DIAGarea, 3, 0, 0, ON, ON, -99},
    };
    for (const Case& c : cases) {
        uint32_t run = 0, active = 0;
        // The marker -99 is no valid index, so finding it afterwards proves the output was not
        // written.
        int32_t start = -99;
        uint32_t request = c.request, level = c.level;
        int16_t subsys = c.subsys, subsysCount = 5, area = c.area, areaCount = 7, test = c.test, testCount = 6;
        void* args[] = {&count, notice, &run, &start, &active, &request, &subsys, &subsysCount,
                        &area, &areaCount, &test, &testCount, &level};
        SCOPED_TRACE(testing::Message() << std::hex << c.request << " level " << c.level << std::dec
                                        << " area " << c.area);
        EXPECT_EQ(0, calDiagDoDiagRequest(13, args));
        EXPECT_EQ(c.run, run);
        EXPECT_EQ(c.active, active);
        EXPECT_EQ(c.start, start);
    }
}

TEST_F(DiagConstraints, PropagateTakesOnlyOnOrOff)
{
    for (uint32_t value : {ON, OFF}) {
        uint32_t copy = 0;
        void* args[] = {&count, notice, &copy, &value};
        EXPECT_EQ(0, calDiagPropagateChanges(4, args));
        EXPECT_EQ(value, copy);
    }
    // The copy starts as ON and the value is a valid enumerator of another kind, so both the
    // refusal and the untouched output can be seen.
    uint32_t copy = ON, value = DIAGarea;
    void* args[] = {&count, notice, &copy, &value};
    EXPECT_EQ(1, calDiagPropagateChanges(4, args));
    EXPECT_EQ(ON, copy);
}

// The accepted keys include the empty one, and the key must read the same after the call whether
// it was accepted or refused.
TEST_F(DiagConstraints, TestKeyRequestIsCheckedAgainstTheTree)
{
    for (auto [key, result] : {std::pair{"", 0}, {"38", 0}, {"36", 1}, {"3111", 1}}) {
        dbmsNString k = nstr(key);
        void* args[] = {&count, notice, &k};
        EXPECT_EQ(result, calDiagRequestTest(3, args)) << key;
        EXPECT_EQ(key, str(k));
    }
}

TEST_F(DiagConstraints, LevelListAndChangeCounter)
{
    // One failure in subsystem 3, area 1, test 2 is what the area list has to show further down:
    // key "312" as the first row's result and a failure count of 1.
    calDiagDBsetResult(3, 1, 2, CalDiagResult{'F', 1});
    int32_t numItems = 0, selected = 0, counter = 0;
    dbmsNString names[15] = {}, results[15] = {};
    int32_t failures[15] = {}, subItems[15] = {};
    uint32_t level = DIAGarea, option = OFF;
    int32_t subsys = 3, area = 1, test = 0;
    // Each array element is an argument of its own.
    std::vector<void*> list{&count, notice, &numItems};
    for (auto& n : names)
        list.push_back(&n);
    for (auto& r : results)
        list.push_back(&r);
    for (auto& f : failures)
        list.push_back(&f);
    for (auto& s : subItems)
        list.push_back(&s);
    for (void* p : {static_cast<void*>(&selected), static_cast<void*>(&counter), static_cast<void*>(&level),
                    static_cast<void*>(&subsys), static_cast<void*>(&area), static_cast<void*>(&test),
                    static_cast<void*>(&option)})
        list.push_back(p);
    void** args = list.data();
    // Comes to 3 + 4 x 15 + 7 = 70, the exact number the constraint asks for, so passing one less
    // must be refused before any output is written.
    const auto n = static_cast<int32_t>(list.size());
    EXPECT_EQ(1, calDiagSetDiagLevel(n - 1, args));   // bound short: refused
    EXPECT_EQ(0, numItems);
    EXPECT_EQ(0, calDiagSetDiagLevel(n, args));
    EXPECT_EQ(7, numItems);
    EXPECT_EQ(1, selected);
    EXPECT_EQ("Registers", str(names[0]));
    EXPECT_EQ("312", str(results[0]));
    EXPECT_EQ(1, failures[0]);
    EXPECT_EQ(6, subItems[0]);
    EXPECT_EQ("PLL", str(names[6]));
    // The counter starts at 0, so the first call gives 15, the second 16 and the third 15 again.
    // What matters to clients is that two calls in a row never give the same value.
    const int32_t first = counter;
    EXPECT_TRUE(first == 15 || first == 16);
    EXPECT_EQ(0, calDiagSetDiagLevel(n, args));
    EXPECT_EQ(first == 15 ? 16 : 15, counter);
    EXPECT_EQ(0, calDiagSetDiagLevel(n, args));
    EXPECT_EQ(first, counter);
}

TEST_F(DiagConstraints, SubsystemSelectionAtItsLevel)
{
    // Captures the log, because the validator's message is the only visible effect of a bad index
    // at another level.
    fwtest::LogCapture log;
    int32_t selection = 6, area = 0, test = 0, last = 2;
    dbmsNString subsysName = {}, areaName = {}, testName = {};
    uint32_t level = DIAGsubsystem;
    // The array holds addresses, so the variables can be changed between calls without building it
    // again. The other tests that call a function repeatedly rely on this too.
    void* args[] = {&count, notice, &selection, &subsysName, &area, &areaName, &test, &testName, &last, &level};

    // Past the number of subsystems: refused, the last selection stays.
    EXPECT_EQ(1, calDiagSetDiagSelectSubsys(10, args));
    EXPECT_EQ(2, last);
    EXPECT_EQ(1, log.count("Bad subsystem index: 6\n"));

    // At another level the check still logs, and nothing changes.
    level = DIAGarea;
    EXPECT_EQ(0, calDiagSetDiagSelectSubsys(10, args));
    EXPECT_EQ(2, last);
    EXPECT_EQ(2, log.count("Bad subsystem index: 6\n"));

    level = DIAGsubsystem;
    selection = 3;
    // The failing test is placed in area 6, test 2, so the selection has to land on that area and
    // test and not on the first ones.
    calDiagDBsetResult(3, 6, 2, CalDiagResult{'F', 1});
    EXPECT_EQ(0, calDiagSetDiagSelectSubsys(10, args));
    EXPECT_EQ(3, last);
    EXPECT_EQ("Acquisition", str(subsysName));
    EXPECT_EQ(6, area);
    EXPECT_EQ("Vertical", str(areaName));
    EXPECT_EQ(2, test);
    EXPECT_EQ("ADC Connects ", str(testName));
}

TEST_F(DiagConstraints, AreaAndTestSelectionAtTheirLevels)
{
    // Subsystem 3 has 7 areas, as the level list test shows, so area 8 is just past the end and
    // area 7 is the last one accepted.
    int32_t area = 8, test = 0, last = 1, subsys = 3;
    dbmsNString areaName = {}, testName = {};
    uint32_t level = DIAGarea;
    void* areaArgs[] = {&count, notice, &area, &test, &last, &areaName, &testName, &subsys, &level};
    EXPECT_EQ(1, calDiagSetDiagSelectArea(9, areaArgs));
    EXPECT_EQ(1, last);
    area = 7;
    EXPECT_EQ(0, calDiagSetDiagSelectArea(9, areaArgs));
    EXPECT_EQ(7, last);
    EXPECT_EQ("PLL", str(areaName));
    // No failure is recorded in this test, and the selection falls on test 1.
    EXPECT_EQ(1, test);
    EXPECT_EQ("Clock Freq", str(testName));
    level = DIAGtest;
    // Far out of range, yet accepted: at the test level the area is not validated, and the last
    // selection stays 7.
    area = 99;
    EXPECT_EQ(0, calDiagSetDiagSelectArea(9, areaArgs));
    EXPECT_EQ(7, last);

    int32_t selTest = 7, testLast = 1, inArea = 5;
    uint32_t option = OFF;
    dbmsNString name = {};
    void* testArgs[] = {&count, notice, &selTest, &testLast, &name, &subsys, &inArea, &option, &level};
    // In subsystem 4, area 5, test 7 is refused and test 6 accepted with hidden tests off, which
    // pins the upper limit from both sides.
    subsys = 4;
    EXPECT_EQ(1, calDiagSetDiagSelectTest(9, testArgs));
    EXPECT_EQ(1, testLast);
    selTest = 6;
    EXPECT_EQ(0, calDiagSetDiagSelectTest(9, testArgs));
    EXPECT_EQ(6, testLast);
    EXPECT_EQ("BTL", str(name));
    level = DIAGarea;
    // Test 0 at the area level returns 0 without being checked, and the last accepted test, 6,
    // stays.
    selTest = 0;
    EXPECT_EQ(0, calDiagSetDiagSelectTest(9, testArgs));
    EXPECT_EQ(6, testLast);
}

TEST_F(DiagConstraints, LastSelectionIsOnlyChecked)
{
    // The test argument holds 1000 so that a function which began to read it would be likely to
    // fail the accepted case below.
    int32_t last = 2, subsys = 2, area = 1, unread = 1000;
    uint32_t level = DIAGarea, option = OFF;
    void* args[] = {&count, notice, &last, &level, &subsys, &area, &unread, &option};
    EXPECT_EQ(1, calDiagSetDiagSelectLast(8, args));   // the display has one area
    subsys = 3;
    EXPECT_EQ(0, calDiagSetDiagSelectLast(8, args));
    EXPECT_EQ(2, last);
}

// Both force flags start at 0, so the 1 found afterwards must come from the call.
TEST_F(DiagConstraints, RequestsAreCopiedAndForced)
{
    uint32_t level = DIAGsubsystem, requested = DIAGtest;
    int32_t force = 0;
    void* levelArgs[] = {&count, notice, &level, &requested, &force};
    EXPECT_EQ(0, calDiagSetLevelReq(5, levelArgs));
    EXPECT_EQ(DIAGtest, level);
    EXPECT_EQ(1, force);

    int32_t subsys = 1, requestedSubsys = 4;
    force = 0;
    void* subsysArgs[] = {&count, notice, &subsys, &requestedSubsys, &force};
    EXPECT_EQ(0, calDiagSubsystemReqForce(5, subsysArgs));
    EXPECT_EQ(4, subsys);
    EXPECT_EQ(1, force);
}

TEST_F(DiagConstraints, ReadingTheAbortParameterAborts)
{
    // Starts at 5 so that the 0 read back is known to have been written by the call.
    int16_t value = 5;
    void* args[] = {&value};
    EXPECT_FALSE(calDiagAborted());
    EXPECT_EQ(0, diagAbortByQuery(1, args));
    EXPECT_EQ(0, value);
    EXPECT_TRUE(calDiagAborted());
}

// Runs each mode with and without a recall in progress. During a recall both requests must keep
// the other slot and the force flag must stay 0.
TEST_F(DiagConstraints, ModeChangeSavesOrRecallsTheSpcSlot)
{
    const uint32_t kOtherSlot = 0x00004004;   // any enumerator but SETUPspc
    struct Case {
        uint32_t mode;
        unsigned char recall;
        uint32_t save, restore;
        int32_t force;
    };
    const Case cases[] = {
        {ON, 0, SETUPspc, kOtherSlot, -9},
        {OFF, 0, kOtherSlot, SETUPspc, -9},
        {ON, 1, kOtherSlot, kOtherSlot, 0},
        {OFF, 1, kOtherSlot, kOtherSlot, 0},
    };
    for (const Case& c : cases) {
        uint32_t save = kOtherSlot, restore = kOtherSlot, third = kOtherSlot, mode = c.mode;
        int32_t force = 0;
        void* args[] = {&count, notice, &save, &restore, &third, &mode, &force};
        RecallInProgress = c.recall;
        EXPECT_EQ(0, diagModeChange(7, args));
        EXPECT_EQ(c.save, save);
        EXPECT_EQ(c.restore, restore);
        // The output between the recall request and the mode is bound but must never be written.
        EXPECT_EQ(kOtherSlot, third);
        EXPECT_EQ(c.force, force);
    }
}

// The reset short goes from 9 to 0 in each case, while selection, level and force flag move only
// when the area is not 0.
TEST_F(DiagConstraints, SelectingAreaZeroOnlyResets)
{
    struct Case {
        int16_t test, area;
        int32_t selection;
        uint32_t level;
        int32_t force;
    };
    const Case cases[] = {
        {3, 0, -1, DIAGsubsystem, 0},
        {0, 2, 1, DIAGarea, 1},
        {3, 2, 3, DIAGtest, 1},
    };
    for (const Case& c : cases) {
        int32_t selection = -1, force = 0;
        int16_t reset = 9, test = c.test, area = c.area;
        uint32_t level = DIAGsubsystem;
        void* args[] = {&count, notice, &selection, &reset, &level, &test, &area, &force};
        EXPECT_EQ(0, diagUIselectArea(8, args));
        EXPECT_EQ(0, reset);
        EXPECT_EQ(c.selection, selection) << c.test << " " << c.area;
        EXPECT_EQ(c.level, level);
        EXPECT_EQ(c.force, force);
    }
}

TEST_F(DiagConstraints, SelectingASubsystem)
{
    int16_t reset = 9, area = 0;
    int32_t selection = 0, recallCounter = 4, forceLevel = 0, forceCounter = 0;
    uint32_t level = DIAGtest;
    void* args[] = {&count, notice, &reset, &selection, &level, &recallCounter, &area, &forceLevel, &forceCounter};
    // Outside a recall, area 0 selects the first subsystem; the recall counter stays at 4 and its
    // force flag at 0.
    EXPECT_EQ(0, diagUIselectSubsystem(9, args));
    EXPECT_EQ(0, reset);
    EXPECT_EQ(DIAGsubsystem, level);
    EXPECT_EQ(1, selection);
    EXPECT_EQ(4, recallCounter);
    EXPECT_EQ(1, forceLevel);
    EXPECT_EQ(0, forceCounter);

    // In a recall the counter moves; the tree, built once already, keeps its results.
    calDiagDBsetResult(1, 1, 1, CalDiagResult{'P', 0});
    RecallInProgress = 1;
    area = 3;
    EXPECT_EQ(0, diagUIselectSubsystem(9, args));
    EXPECT_EQ(DIAGarea, level);
    EXPECT_EQ(3, selection);
    EXPECT_EQ(5, recallCounter);
    EXPECT_EQ(1, forceCounter);
    EXPECT_EQ('P', calDiagDBgetResult(1, 1, 1).status);
}

// Test 0 becomes selection 1, and any other test is passed through.
TEST_F(DiagConstraints, SelectingATest)
{
    for (auto [in, out] : {std::pair<int16_t, int32_t>{0, 1}, {4, 4}}) {
        int32_t selection = -1;
        int16_t test = in;
        void* args[] = {&count, notice, &selection, &test};
        EXPECT_EQ(0, diagUIselectTest(4, args));
        EXPECT_EQ(out, selection);
    }
}

TEST_F(DiagConstraints, TableHeaderTakesTheNamesOfTheLevel)
{
    dbmsNString names[15];
    for (int i = 0; i < 15; ++i)
        names[i] = nstr(("item" + std::to_string(i + 1)).c_str());
    struct Case {
        uint32_t level;
        int list;   // 0 subsystem, 1 area, 2 test
        // Expected subsystem, area and test positions; -5 marks one the call must leave alone.
        int16_t positions[3];
    };
    const Case cases[] = {
        {DIAGsubsystem, 0, {3, 1, 1}},
        {DIAGarea, 1, {-5, 3, 1}},
        {DIAGtest, 2, {-5, -5, 3}},
    };
    for (const Case& c : cases) {
        dbmsNString lists[3][16];
        for (auto& list : lists)
            for (auto& n : list)
                n = nstr("old");
        int16_t pos[3] = {-5, -5, -5};
        uint32_t level = c.level;
        // Index 2 has to appear as position 3 at the chosen level.
        int32_t selected = 2;
        void* args[] = {&count, notice, lists[0], &pos[0], lists[1], &pos[1], lists[2], &pos[2],
                        &level, &selected, names};
        EXPECT_EQ(0, diagUIupdateTableHeader(11, args));
        // Checks all three tables on each pass, since a write to the wrong level would otherwise
        // go unnoticed. Elements 1 and 15 are the two ends of the copied range.
        for (int l = 0; l < 3; ++l) {
            EXPECT_EQ(c.positions[l], pos[l]) << c.list << l;
            EXPECT_EQ("old", str(lists[l][0]));   // the header line stays
            EXPECT_EQ(l == c.list ? "item1" : "old", str(lists[l][1]));
            EXPECT_EQ(l == c.list ? "item15" : "old", str(lists[l][15]));
        }
    }
}

// Adds a real event logger on a RAM disk mounted as /nvram, whose files live in a host directory
// of their own. EventLoggerPtr points to it for the length of one test.
class DiagEventLog : public DiagConstraints {
protected:
    void SetUp() override
    {
        DiagConstraints::SetUp();
        const char* base = std::getenv("MVL_TEST_TMP");
        // The process id keeps test processes running at the same time out of each other's
        // directory, and the removal below clears what an earlier process with the same id left.
        dir = std::filesystem::path(base ? base : "/tmp") /
              ("diag_event_log_" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        vxfsResetDevices();
        vxfsSetDataRoot(dir.string());
        // 254 blocks of 512 bytes, about 127 KB. The volume has to exist before the logger is
        // created, because the logger keeps its file there.
        ASSERT_NE(dosFsMkfs("/nvram", ramDevCreate(nullptr, 512, 254, 254, 0)), nullptr);
        saved = EventLoggerPtr;
        logger = new EventLogger("/nvram/");
        EventLoggerPtr = logger;
    }
    void TearDown() override
    {
        // The global pointer is put back before the logger is deleted, so it never points to a
        // destroyed object. The devices go after the logger, whose file is on them.
        EventLoggerPtr = saved;
        delete logger;
        vxfsResetDevices();
        std::filesystem::remove_all(dir);
        DiagConstraints::TearDown();
    }

    int16_t numEntries()
    {
        // Starts at -1, which no count can be, so an output left unwritten shows up.
        int16_t n = -1;
        void* args[] = {&n};
        EXPECT_EQ(0, diagErrLogNumEntriesGetPseudo(1, args));
        return n;
    }
    std::string entry(int16_t index)
    {
        // Filled beforehand so that an empty result proves the function wrote the empty text and
        // did not just leave the string alone.
        dbmsNString text = nstr("stale");
        void* args[] = {&text, &index};
        EXPECT_EQ(0, diagErrLogEntryGetPseudo(2, args));
        return str(text);
    }

    std::filesystem::path dir;
    EventLogger* logger = nullptr;
    EventLogger* saved = nullptr;
};

TEST_F(DiagEventLog, EntriesAsTextAndEmptyPastTheLog)
{
    ASSERT_EQ(0, logger->addLogEntry(0, 1, "first event"));
    ASSERT_EQ(0, logger->addLogEntry(1, 2, "second event"));
    EXPECT_EQ(2, numEntries());
    // Each behind its time, "20Dec26 07:34:56 ".
    const std::regex stamp("[0-9]{2}[A-Z][a-z]{2}[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} ");
    for (auto [index, text] : {std::pair<int16_t, std::string>{0, "first event"}, {1, "second event"}}) {
        const std::string got = entry(index);
        // The stamp is 7 characters of date, a space, 8 of time and a space, 17 in all. An
        // assertion is used because substr(17) below throws on a shorter string.
        ASSERT_EQ(got.size(), 17 + text.size()) << got;
        EXPECT_TRUE(std::regex_match(got.substr(0, 17), stamp)) << got;
        EXPECT_EQ(got.substr(17), text);
    }
    // One past the two entries, a negative index and a large one must all read as empty text.
    EXPECT_EQ("", entry(2));
    EXPECT_EQ("", entry(-1));
    EXPECT_EQ("", entry(74));
}

TEST_F(DiagEventLog, ClearingGivesDoneAndAnEmptyLog)
{
    ASSERT_EQ(0, logger->addLogEntry(0, 1, "an event"));
    int16_t index = 7;
    int32_t force = 0;

    // Only a start request clears.
    uint32_t request = DONE;
    void* args[] = {&count, notice, &request, &index, &force};
    EXPECT_EQ(0, diagErrLogClearLog(5, args));
    EXPECT_EQ(1, numEntries());
    EXPECT_EQ(7, index);
    EXPECT_EQ(0, force);

    request = START;
    EXPECT_EQ(0, diagErrLogClearLog(5, args));
    EXPECT_EQ(DONE, request);
    EXPECT_EQ(0, index);
    EXPECT_EQ(-9, force);
    EXPECT_EQ(0, numEntries());
    EXPECT_EQ("", entry(0));

    // Cleared in non-volatile memory too: a new logger reads the file empty.
    EventLogger reread("/nvram/");
    // Reads the count from the second logger directly, because EventLoggerPtr still points to the
    // first one.
    EXPECT_EQ(0, reread.numberOfLogEntries());
}
