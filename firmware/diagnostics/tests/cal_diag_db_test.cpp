// The result tree: its shape, the summaries derived from the result records, key
// look-ups, and the validation and fillers the diagnostics parameters use.
#include "diagnostics/cal_diag_db.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/sys_log.h"
#include "run_in_task.h"

namespace {

// Fixture for the tests of the shipped tree. The calDiagDB functions work on one tree for the
// whole process, so results set by one test would be seen by the next unless they are cleared
// around it.
class CalDiagDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        semInitForQueueCheckLogMsg();
        calDiagDBinit();
        // Init leaves the records of an already built tree alone, so this call is what removes
        // marks set by an earlier test.
        diagDoClearFailures();
    }
    void TearDown() override
    {
        diagDoClearFailures();
        // SecondInitKeepsResultsAndAbortFlagIsKept leaves the flag raised and also expects it to
        // be down at its start, so it is lowered here.
        calDiagSetAbortFlag(0);
    }

    // Takes 1-based positions in the tree, not key digits: setStatus(3, 7, 1, ...) marks the test
    // whose key is 381. The failure count is a separate value that is not derived from the status,
    // so an 'F' without a count stores 0 failures.
    static void setStatus(uint32_t s, uint32_t a, uint32_t t, char status, uint32_t failures = 0)
    {
        calDiagDBsetResult(s, a, t, CalDiagResult{status, failures});
    }
    // Takes exactly numChars characters, so the comparison does not rely on a terminator in chars.
    static std::string str(const dbmsNString& n) { return std::string(n.chars, static_cast<size_t>(n.numChars)); }
    static dbmsNString nstr(const char* text)
    {
        dbmsNString n = {};
        n.fillWith(text);
        return n;
    }
};

}  // namespace

// Pins the counts and names that the other tests use as fixed numbers. A change to the shipped
// tables shows here first.
TEST_F(CalDiagDb, ShapeOfTheShippedTree)
{
    ASSERT_EQ(5u, calDiagDBnumSubsys());
    // Areas per subsystem, 22 in all. Subsystems count from 1 and this array from 0, hence areas[s
    // - 1] below.
    const uint32_t areas[5] = {3, 1, 7, 7, 4};
    uint32_t tests = 0;
    for (uint32_t s = 1; s <= 5; ++s) {
        ASSERT_EQ(areas[s - 1], calDiagDBnumAreas(s)) << s;
        // The last argument makes the count include hidden tests. The shipped tree has none, so
        // false would give the same total here.
        for (uint32_t a = 1; a <= calDiagDBnumAreas(s); ++a)
            tests += calDiagDBnumTests(s, a, true);
    }
    EXPECT_EQ(54u, tests);
    EXPECT_STREQ("Acquisition", calDiagDBsubsysName(3));
    EXPECT_STREQ("Vertical", calDiagDBareaName(3, 6));
    // The blank at the end belongs to the stored name, and the comparison is exact.
    EXPECT_STREQ("ADC Connects ", calDiagDBtestName(3, 6, 2));
    EXPECT_STREQ("Factory Bank2", calDiagDBtestName(5, 4, 1));
}

// Each test has a record of its own: marking one changes no other.
TEST_F(CalDiagDb, ResultRecordsAreOnePerTest)
{
    setStatus(4, 7, 1, 'P');
    setStatus(1, 1, 1, 'F', 3);
    for (uint32_t s = 1; s <= 5; ++s)
        for (uint32_t a = 1; a <= calDiagDBnumAreas(s); ++a)
            for (uint32_t t = 1; t <= calDiagDBnumTests(s, a, true); ++t) {
                CalDiagResult r = calDiagDBgetResult(s, a, t);
                // The condition for 'P' leaves out t. That works because area 7 of subsystem 4 has
                // a single test; with a second one there, its '*' would be compared with 'P'. The
                // condition for 'F' needs t because area 1 of subsystem 1 has four tests.
                char want = (s == 4 && a == 7) ? 'P' : (s == 1 && a == 1 && t == 1) ? 'F' : '*';
                EXPECT_EQ(want, r.status) << s << a << t;
            }
}

// With nothing run, no child decides the summary, so it points at the first one: area 1 and test
// 1, with "****" as the id.
TEST_F(CalDiagDb, FreshTreeReadsNotRunEverywhere)
{
    for (uint32_t s = 1; s <= 5; ++s) {
        CalDiagSummary sum;
        calDiagDBsubsysFailures(s, &sum);
        EXPECT_EQ(0u, sum.failures);
        EXPECT_STREQ("****", sum.resultId);
        EXPECT_EQ(1u, sum.area);
        EXPECT_EQ(1u, sum.test);
        for (uint32_t a = 1; a <= calDiagDBnumAreas(s); ++a) {
            calDiagDBareaFailures(s, a, &sum);
            EXPECT_STREQ("****", sum.resultId) << s << a;
            EXPECT_EQ(1u, sum.test);
        }
    }
}

// A failure's id is made of the keys of its subsystem, area and test, followed by G for a guard
// band failure and by nothing for a plain 'F'. The same id is then reported at the test, its area
// and its subsystem.
TEST_F(CalDiagDb, FailureIdsRiseToTheirArea)
{
    setStatus(3, 4, 1, 'G', 1);   // 341, guard band
    CalDiagSummary sum;
    calDiagDBtestFailures(3, 4, 1, &sum);
    EXPECT_STREQ("341G", sum.resultId);
    calDiagDBareaFailures(3, 4, &sum);
    EXPECT_STREQ("341G", sum.resultId);
    calDiagDBsubsysFailures(3, &sum);
    EXPECT_STREQ("341G", sum.resultId);
    EXPECT_EQ(4u, sum.area);
    EXPECT_EQ(1u, sum.test);

    // The first failing test names the area; the counts add up.
    setStatus(3, 1, 2, 'F', 1);   // 312
    setStatus(3, 1, 5, 'F', 1);   // 315
    calDiagDBareaFailures(3, 1, &sum);
    EXPECT_EQ(2u, sum.failures);
    EXPECT_STREQ("312", sum.resultId);
    EXPECT_EQ(2u, sum.test);
    // 341 was marked before 312, yet the subsystem now reports 312: tree order decides, not the
    // order of marking. The count is 2 from area 1 plus 1 from area 4.
    calDiagDBsubsysFailures(3, &sum);
    EXPECT_EQ(3u, sum.failures);
    EXPECT_STREQ("312", sum.resultId);
    EXPECT_EQ(1u, sum.area);
}

TEST_F(CalDiagDb, PassBeatsUndeterminedBeatsNotRun)
{
    struct Case {
        // Four characters without a terminator, which is why the messages below build a string
        // with an explicit length.
        char statuses[4];   // tests 1-4 of area 1 of subsystem 1
        const char* id;
        uint32_t test;
    };
    const Case cases[] = {
        {{'*', 'P', '*', '*'}, "Pass", 2},
        {{'?', 'P', 'P', 'P'}, "Pass", 2},
        {{'*', '?', 'P', '*'}, "Pass", 3},
        {{'*', '*', '?', '*'}, "????", 3},
        {{'P', 'P', 'P', ' '}, "    ", 4},
    };
    for (const Case& c : cases) {
        // Area 1 of subsystem 1 has exactly four tests, so each case rewrites the whole area and
        // nothing of the case before it remains.
        for (uint32_t t = 1; t <= 4; ++t)
            setStatus(1, 1, t, c.statuses[t - 1]);
        CalDiagSummary sum;
        calDiagDBareaFailures(1, 1, &sum);
        EXPECT_STREQ(c.id, sum.resultId) << std::string(c.statuses, 4);
        EXPECT_EQ(c.test, sum.test) << std::string(c.statuses, 4);
    }
}

// Look-ups take key characters and give back positions. In subsystem 3 the sixth area has key 7
// and the seventh has key 8, so "38" gives area 7, "372" gives area 6 and test 2, and "36" finds
// nothing although there is a sixth area.
TEST_F(CalDiagDb, KeysNameNodesByKeyNotPosition)
{
    uint32_t s = 0, a = 0, t = 0;
    EXPECT_TRUE(calDiagDBfindAreaLevelKey("38", &s, &a));
    EXPECT_EQ(3u, s);
    EXPECT_EQ(7u, a);
    EXPECT_FALSE(calDiagDBfindAreaLevelKey("36", &s, &a));
    EXPECT_TRUE(calDiagDBfindTestLevelKey("372", &s, &a, &t));
    EXPECT_EQ(6u, a);
    EXPECT_EQ(2u, t);
    EXPECT_FALSE(calDiagDBfindSubsysLevelKey("6", &s));
}

// The result is 0 for a key that is accepted and 1 for one that is refused. The empty key is
// accepted, and so is the single character "9", which names no subsystem; the console's own check
// in ConsoleValidation refuses that one. Keys of two and three characters are looked up in the
// tree, and four characters are too long whatever they are.
TEST_F(CalDiagDb, TestKeyValidation)
{
    struct Case {
        const char* key;
        int result;
        // The message expected exactly once, or null when the call must log nothing at all.
        const char* logged;
    };
    const Case cases[] = {
        {"", 0, nullptr},
        {"9", 0, nullptr},
        {"38", 0, nullptr},
        {"36", 1, "Bad area level test key: 36\n"},
        {"424", 0, nullptr},
        {"425", 1, "Bad test level test key: 425\n"},
        {"3111", 1, "Test key too long or otherwise invalid: 3111\n"},
    };
    fwtest::LogCapture log;
    for (const Case& c : cases) {
        // Cleared for each case, so that the count of 1 and the empty log below speak of this key
        // alone.
        log.clear();
        dbmsNString key = nstr(c.key);
        EXPECT_EQ(c.result, calDiagISDBvalidateTestKey(&key)) << c.key;
        if (c.logged)
            EXPECT_EQ(1, log.count(c.logged)) << c.key;
        else
            EXPECT_TRUE(log.lines().empty()) << c.key;
    }
    // The repair console's key: zero-padded, with a length field of 3 whatever the key.
    struct Padded {
        const char* key;
        int result;
    };
    for (const Padded& p : {Padded{"", 0}, Padded{"51", 0}, Padded{"36", 1}, Padded{"424", 0}, Padded{"425", 1}}) {
        dbmsNString key{};
        // The length field says 3 even for "51" or the empty key, so the validator has to end the
        // key at the first zero byte. Taking numChars at its word would turn "51" into a
        // three-character key that no test has.
        key.numChars = 3;
        std::memcpy(key.chars, p.key, std::strlen(p.key));
        EXPECT_EQ(p.result, calDiagISDBvalidateTestKey(&key)) << "padded " << p.key;
    }
}

// Selections are 1-based positions, so 0 is refused just like a number past the end. The results
// are 0 for valid and 1 for invalid, and each refusal logs the index that was wrong.
TEST_F(CalDiagDb, SelectionValidation)
{
    fwtest::LogCapture log;
    EXPECT_EQ(0, calDiagISDBvalidateSubsys(5));
    EXPECT_EQ(1, calDiagISDBvalidateSubsys(6));
    EXPECT_EQ(1, calDiagISDBvalidateSubsys(0));
    EXPECT_EQ(0, calDiagISDBvalidateArea(3, 7));
    EXPECT_EQ(1, calDiagISDBvalidateArea(3, 8));
    // The subsystem is looked at before the area: area 1 could be valid, but subsystem 6 is not,
    // and that is what gets logged.
    EXPECT_EQ(1, calDiagISDBvalidateArea(6, 1));
    EXPECT_EQ(0, calDiagISDBvalidateTest(4, 5, 6, CAL_DIAG_ON));
    EXPECT_EQ(1, calDiagISDBvalidateTest(4, 5, 7, CAL_DIAG_ON));
    EXPECT_EQ(2, log.count("Bad subsystem index: 6\n"));   // an area is checked with its subsystem
    EXPECT_EQ(1, log.count("Bad area index: 8\n"));
    EXPECT_EQ(1, log.count("Bad test index: 7\n"));

    // The last item of a range is checked against the number of items at its level, within the
    // parents selected. Selections at or below that level do not count, so they are passed as 0.
    // The limits here are 5 subsystems, 1 area in subsystem 2 and 4 tests in area 1 of subsystem
    // 1.
    EXPECT_EQ(0, calDiagISDBvalidateLast(CAL_DIAG_LEVEL_SUBSYSTEM, 0, 0, 0, 5, 0));
    EXPECT_EQ(1, calDiagISDBvalidateLast(CAL_DIAG_LEVEL_SUBSYSTEM, 0, 0, 0, 6, 0));
    EXPECT_EQ(0, calDiagISDBvalidateLast(CAL_DIAG_LEVEL_AREA, 2, 0, 0, 1, 0));
    EXPECT_EQ(1, calDiagISDBvalidateLast(CAL_DIAG_LEVEL_AREA, 2, 0, 0, 2, 0));
    EXPECT_EQ(0, calDiagISDBvalidateLast(CAL_DIAG_LEVEL_TEST, 1, 1, 0, 4, 0));
    EXPECT_EQ(1, calDiagISDBvalidateLast(CAL_DIAG_LEVEL_TEST, 1, 1, 0, 5, 0));
    EXPECT_EQ(1, log.count("[(Last) Bad Subsystem Level Selection]\n"));
    EXPECT_EQ(1, log.count("[(Last) Bad Area Level Selection]\n"));
    EXPECT_EQ(1, log.count("[(Last)Bad Test Level Selection]\n"));

    // A level outside the three is a programming error.
    EXPECT_EQ(1, fwtest::runInTaskState([] { calDiagISDBvalidateLast(0x00894004, 1, 1, 1, 1, 0); }));
}

// One call fills parallel arrays with the items of a level. Items are numbered from 1 and the
// arrays from 0, so subsystem 4 is found at index 3.
TEST_F(CalDiagDb, LevelListsTheItemsBelowTheSelection)
{
    setStatus(4, 5, 3, 'F', 2);   // 453
    dbmsNString names[15] = {}, ids[15] = {};
    int32_t failures[15] = {}, subItems[15] = {};
    int32_t selected = -1, count = -1;

    calDiagISDBupdateLevel(CAL_DIAG_LEVEL_SUBSYSTEM, 4, 5, 3, &selected, &count, names, ids, failures, subItems, 0);
    EXPECT_EQ(5, count);
    // The selection handed back is the one that belongs to the level listed: 4 for the subsystems
    // here, 5 for the areas and 1 for the tests further down.
    EXPECT_EQ(4, selected);
    EXPECT_EQ("Trigger", str(names[3]));
    EXPECT_EQ("453", str(ids[3]));
    EXPECT_EQ(2, failures[3]);
    // The items one level below: the 7 areas of subsystem 4 here, the 6 tests of its area 5 in the
    // next call, and 0 for a test, which has nothing below it.
    EXPECT_EQ(7, subItems[3]);
    EXPECT_EQ("****", str(ids[0]));

    calDiagISDBupdateLevel(CAL_DIAG_LEVEL_AREA, 4, 5, 3, &selected, &count, names, ids, failures, subItems, 0);
    EXPECT_EQ(7, count);
    EXPECT_EQ(5, selected);
    EXPECT_EQ("BTL", str(names[4]));
    EXPECT_EQ(6, subItems[4]);
    EXPECT_EQ("453", str(ids[4]));

    calDiagISDBupdateLevel(CAL_DIAG_LEVEL_TEST, 5, 2, 1, &selected, &count, names, ids, failures, subItems, 0);
    EXPECT_EQ(1, count);
    EXPECT_EQ(1, selected);
    EXPECT_EQ("Factory Cal Data", str(names[0]));
    EXPECT_EQ(0, subItems[0]);

    // Names reach the database cut to 25 characters.
    calDiagISDBupdateLevel(CAL_DIAG_LEVEL_AREA, 5, 1, 1, &selected, &count, names, ids, failures, subItems, 0);
    EXPECT_EQ("Cal Integrity (Run Cal)", str(names[2]));
}

// Only the subsystem is given. Its area and test come from its summary, so the failure 453 selects
// area 5 and test 3 instead of the first of each, and all three names follow that choice.
TEST_F(CalDiagDb, SelectingASubsystemMovesToTheDecidingChild)
{
    setStatus(4, 5, 3, 'F', 1);   // 453
    dbmsNString subsysName = {}, areaName = {}, testName = {};
    int32_t area = 0, test = 0;
    calDiagISDBupdateSubsysSel(4, &subsysName, &area, &areaName, &test, &testName);
    EXPECT_EQ("Trigger", str(subsysName));
    EXPECT_EQ(5, area);
    EXPECT_EQ("BTL", str(areaName));
    EXPECT_EQ(3, test);
    EXPECT_EQ("AfterDBT", str(testName));
}

// An init on a tree that is already built keeps its results. Starting afresh takes calDiagDBexit
// first, as ResetsReachOnlyTheirNode shows.
TEST_F(CalDiagDb, SecondInitKeepsResultsAndAbortFlagIsKept)
{
    setStatus(2, 1, 1, 'P');
    calDiagDBinit();
    EXPECT_EQ('P', calDiagDBgetResult(2, 1, 1).status);

    EXPECT_FALSE(calDiagAborted());
    calDiagSetAbortFlag(1);
    EXPECT_TRUE(calDiagAborted());
}

// The function id ties a test of the tree to the function that runs it. It has no relation to the
// key: test 111 has id 74 and test 511 has id 78.
TEST_F(CalDiagDb, ShippedRecordsCarryFunctionIdsAndPowerUpFlags)
{
    struct Case {
        const char* key;
        uint32_t functionId;
        uint32_t flags;
    };
    const uint32_t both = TEST_PU_USER | TEST_PU_FACTORY;
    const Case cases[] = {
        {"111", 74, TEST_PU_FACTORY}, {"121", 82, both}, {"324", 63, TEST_PU_FACTORY}, {"351", 72, 0},
        {"372", 64, both},           {"381", 61, both}, {"424", 43, both},            {"456", 56, both},
        {"511", 78, both},           {"541", 81, TEST_PU_USER},
    };
    for (const Case& c : cases) {
        uint32_t s, a, t;
        ASSERT_TRUE(calDiagDBfindTestLevelKey(c.key, &s, &a, &t)) << c.key;
        const CalDiagTestEntry* test = calDiagDBgetTest(s, a, t);
        EXPECT_EQ(c.functionId, test->functionId) << c.key;
        EXPECT_EQ(c.flags, test->flags) << c.key;
        // Both ways in must lead to the same entry, not just to equal ones, so the pointers are
        // compared. This also shows that the id belongs to no earlier test.
        EXPECT_EQ(test, calDiagDBfindTest(c.functionId)) << c.key;
        EXPECT_EQ(c.key[1], calDiagDBgetArea(s, a)->key);
    }
    // No shipped test is hidden or runs only alone.
    for (uint32_t s = 1; s <= 5; ++s) {
        EXPECT_EQ(1, calDiagDBgetSubsys(s)->enabled);
        for (uint32_t a = 1; a <= calDiagDBnumAreas(s); ++a) {
            EXPECT_EQ(calDiagDBnumTests(s, a, true), calDiagDBnumTests(s, a, false));
            for (uint32_t t = 1; t <= calDiagDBnumTests(s, a, true); ++t)
                EXPECT_EQ(0u, calDiagDBgetTest(s, a, t)->flags & (TEST_HIDDEN | TEST_ALONE_ONLY));
        }
    }
    // The area no subsystem lists is reached by function id only.
    ASSERT_NE(nullptr, calDiagDBfindTest(73));
    EXPECT_STREQ("PrelluxXY", calDiagDBfindTest(73)->name);
    EXPECT_EQ(nullptr, calDiagDBfindTest(1000));
}

// The rule merges one status into an id in place and tells whether the id changed. A lone blank is
// the starting value, which even '*' replaces. 'F' and 'G' change nothing here, because failures
// get their id from calDiagDBcalcID.
TEST_F(CalDiagDb, PriorityRuleMergesOneStatus)
{
    struct Case {
        char status;
        const char* before;
        const char* after;
        bool changed;
    };
    const Case cases[] = {
        {'P', " ", "Pass", true},    {'P', "****", "Pass", true}, {'P', "????", "Pass", true},
        {'P', "Pass", "Pass", false}, {'?', "****", "????", true}, {'?', "Pass", "Pass", false},
        {'?', "????", "????", false}, {'*', " ", "****", true},    {'*', "????", "????", false},
        {'*', "****", "****", false}, {' ', "Pass", "    ", true}, {'F', "****", "****", false},
        {'G', " ", " ", false},
    };
    for (const Case& c : cases) {
        char id[DIAG_MAX_RSLTID_LEN] = {};
        std::snprintf(id, sizeof id, "%s", c.before);
        EXPECT_EQ(c.changed, calDiagDBprioritizeResultIds(c.status, id)) << c.status << c.before;
        EXPECT_STREQ(c.after, id) << c.status << c.before;
    }
    char id[DIAG_MAX_RSLTID_LEN];
    // Positions go in and keys come out: area 7 of subsystem 3 has key 8, which makes 381, and the
    // guard band adds the G.
    calDiagDBcalcID(3, 7, 1, 'G', id);
    EXPECT_STREQ("381G", id);
    calDiagDBcalcID(4, 2, 4, 'F', id);
    EXPECT_STREQ("424", id);
}

// Resetting a test, an area or a subsystem must leave the records around it alone. The checks rely
// on the number of tests in each subsystem.
TEST_F(CalDiagDb, ResetsReachOnlyTheirNode)
{
    // One failure per test makes a subsystem's failure count equal to its number of tests: 6 for
    // subsystem 1, 18 for 3 and 25 for 4.
    auto failAll = [] {
        for (uint32_t s = 1; s <= 5; ++s)
            for (uint32_t a = 1; a <= calDiagDBnumAreas(s); ++a)
                for (uint32_t t = 1; t <= calDiagDBnumTests(s, a, true); ++t)
                    setStatus(s, a, t, 'F', 1);
    };
    auto failures = [](uint32_t s) {
        CalDiagSummary sum;
        calDiagDBsubsysFailures(s, &sum);
        return sum.failures;
    };
    failAll();
    calDiagDBinitTestResults(3, 1, 2);
    EXPECT_EQ(18u - 1, failures(3));
    EXPECT_EQ('*', calDiagDBgetResult(3, 1, 2).status);
    calDiagDBinitAreaResults(3, 2);
    // Area 2 of subsystem 3 has four tests, so 18 - 1 - 4 = 13 failures are left, and subsystem 4
    // still has all its 25.
    EXPECT_EQ(18u - 1 - 4, failures(3));
    EXPECT_EQ(25u, failures(4));
    calDiagDBinitSubsysResults(4);
    EXPECT_EQ(0u, failures(4));
    EXPECT_EQ(6u, failures(1));
    // exit forgets the records: the next init builds them afresh.
    failAll();
    calDiagDBinit();
    // Still 6 after a plain init, which keeps the records. The 0 further down therefore comes from
    // the exit in between.
    EXPECT_EQ(6u, failures(1));
    calDiagDBexit();
    calDiagDBinit();
    EXPECT_EQ(0u, failures(1));
}

// The console's checks answer true for valid, the opposite sense of the calDiagISDB ones that
// answer 0. They also refuse "9", a key of one character that names no subsystem.
TEST_F(CalDiagDb, ConsoleValidation)
{
    struct Case {
        const char* key;
        bool valid;
    };
    const Case keys[] = {{"", true}, {"3", true}, {"9", false}, {"38", true}, {"36", false},
                         {"424", true}, {"425", false}, {"3111", false}};
    fwtest::LogCapture log;
    for (const Case& c : keys)
        EXPECT_EQ(c.valid, rsiCalDiagISDBvalidateTestKey(c.key)) << c.key;
    // The log is not cleared between keys, so a count of 1 also means that no other key of the
    // list gave this message.
    EXPECT_EQ(1, log.count("Bad area level test key: 36\n"));
    EXPECT_EQ(1, log.count("Bad test level test key: 425\n"));

    EXPECT_TRUE(rsiCalDiagISDBvalidateSubsys(5));
    EXPECT_FALSE(rsiCalDiagISDBvalidateSubsys(0));
    EXPECT_FALSE(rsiCalDiagISDBvalidateSubsys(6));
    EXPECT_TRUE(rsiCalDiagISDBvalidateArea(3, 7));
    EXPECT_FALSE(rsiCalDiagISDBvalidateArea(3, 0));
    EXPECT_FALSE(rsiCalDiagISDBvalidateArea(0, 1));
    EXPECT_TRUE(rsiCalDiagISDBvalidateTest(4, 5, 6, false));
    EXPECT_FALSE(rsiCalDiagISDBvalidateTest(4, 5, 7, true));
    EXPECT_FALSE(rsiCalDiagISDBvalidateTest(4, 5, 0, true));
    EXPECT_TRUE(rsiCalDiagISDBvalidateLast(RSI_LEVEL_SUBSYSTEM, 0, 0, 0, 5, false));
    EXPECT_FALSE(rsiCalDiagISDBvalidateLast(RSI_LEVEL_AREA, 2, 0, 0, 2, false));
    EXPECT_TRUE(rsiCalDiagISDBvalidateLast(RSI_LEVEL_TEST, 1, 1, 0, 4, false));
    EXPECT_FALSE(rsiCalDiagISDBvalidateLast(RSI_LEVEL_TEST, 1, 1, 0, 0, false));
    EXPECT_EQ(1, log.count("[(Last) Bad Area Level Selection]\n"));
    EXPECT_EQ(1, log.count("[(Last)Bad Test Level Selection]\n"));
    EXPECT_EQ(1, fwtest::runInTaskState([] { rsiCalDiagISDBvalidateLast(3, 1, 1, 1, 1, false); }));
}

// The console gets terminated character arrays and unsigned counts in place of dbmsNString and
// signed ones. The contents follow the same rules, with area 4 at index 3.
TEST_F(CalDiagDb, ConsoleFillersUsePlainBuffers)
{
    setStatus(3, 4, 1, 'G', 1);   // 341G
    char names[15][DIAG_MAX_NAME_LEN + 1] = {}, ids[15][DIAG_MAX_RSLTID_LEN] = {};
    uint32_t failures[15] = {}, subItems[15] = {}, selected = 0, count = 0;
    rsiCalDiagISDBupdateLevel(RSI_LEVEL_AREA, 3, 2, 1, &selected, &count, names, ids, failures, subItems, false);
    EXPECT_EQ(7u, count);
    EXPECT_EQ(2u, selected);
    EXPECT_STREQ("Interrupt", names[3]);
    EXPECT_STREQ("341G", ids[3]);
    EXPECT_EQ(1u, failures[3]);
    EXPECT_STREQ("****", ids[0]);
    // Index 5 is the sixth area, the one with key 7, and it has two tests.
    EXPECT_EQ(2u, subItems[5]);
    EXPECT_STREQ("PLL", names[6]);

    char subsys[DIAG_MAX_NAME_LEN + 1], area[DIAG_MAX_NAME_LEN + 1], test[DIAG_MAX_NAME_LEN + 1];
    uint32_t areaSel = 0, testSel = 0;
    rsiCalDiagISDBupdateSubsysSel(3, subsys, &areaSel, area, &testSel, test);
    EXPECT_STREQ("Acquisition", subsys);
    EXPECT_EQ(4u, areaSel);
    EXPECT_STREQ("Interrupt", area);
    EXPECT_EQ(1u, testSel);
    EXPECT_STREQ("Bit Tests ", test);
    // Level 3 lies outside the subsystem, area and test levels.
    EXPECT_EQ(1, fwtest::runInTaskState([&] {
        rsiCalDiagISDBupdateLevel(3, 1, 1, 1, &selected, &count, names, ids, failures, subItems, false);
    }));
}

namespace {

// A small tree with a hidden test (after the counted ones of its area, where
// numbering by position keeps the counted tests' numbers) and one that runs only
// alone: the shipped tree has neither.
constexpr CalDiagSubsysEntry kSmallSubsys[CAL_DIAG_SUBSYS_RECORDS] = {
    {"ILLEGAL SUBSYSTEM", 'X', {}, 0}, {"One", '1', {1, 2}, 1}, {"Two", '2', {3}, 1},
    {"Three", '3', {3}, 1},            {"Four", '4', {3}, 1},   {"Five", '5', {3}, 1},
};
// Each list holds indexes into the next table, and entry 0 of every table is a placeholder, so a 0
// in a list names no item. "First" lists tests 1, 2 and 3, which are Plain, Last and Secret.
// Subsystems 2 to 5 all list area 3.
constexpr CalDiagAreaEntry kSmallAreas[] = {
    {"ILLEGAL AREA", 'X', {}}, {"First", '1', {1, 2, 3}}, {"Second", '2', {4}}, {"Shared", '1', {5}},
};
// Name, key, function id and flags. Secret stands after Last in its area, so Plain and Last keep
// the numbers 1 and 2 whether or not hidden tests are counted.
constexpr CalDiagTestEntry kSmallTests[] = {
    {"ILLEGAL TEST", 'X', 0, 0}, {"Plain", '1', 10, 0},          {"Last", '2', 12, 0},
    {"Secret", '3', 11, TEST_HIDDEN}, {"Alone", '1', 13, TEST_ALONE_ONLY}, {"Other", '1', 14, 0},
};

}  // namespace

TEST_F(CalDiagDb, HiddenAndAloneOnlyTests)
{
    CalDiagTree tree(kSmallSubsys, kSmallAreas, kSmallTests, 6);
    tree.init();
    // Three tests in First, one in Second, and one for each of the four subsystems that share an
    // area: 3 + 1 + 4 = 8. A shared area thus has separate results under each subsystem.
    EXPECT_EQ(8u, tree.numResults());   // hidden tests keep a record
    EXPECT_EQ(3u, tree.numTests(1, 1, true));
    EXPECT_EQ(2u, tree.numTests(1, 1, false));
    EXPECT_EQ('*', tree.result(1, 1, 3).status);
    // A test that runs only alone starts blank instead of '*'. Since a blank beats the other
    // statuses, its area shows blanks too.
    EXPECT_EQ(' ', tree.result(1, 2, 1).status);   // starts blank
    CalDiagSummary sum;
    tree.areaFailures(1, 2, &sum);
    EXPECT_STREQ("    ", sum.resultId);

    // Look-ups by key do not find a hidden test.
    uint32_t s, a, t;
    EXPECT_TRUE(tree.findTestLevelKey("112", &s, &a, &t));
    EXPECT_EQ(2u, t);
    // The hidden test has the key 113, yet the look-up refuses it. Its function id, 11, still
    // leads to its entry.
    EXPECT_FALSE(tree.findTestLevelKey("113", &s, &a, &t));
    EXPECT_EQ(&kSmallTests[3], tree.findTest(11));

    // Levels list the hidden test only when asked; its failures count all the same.
    tree.setResult(1, 1, 3, CalDiagResult{'F', 2});
    CalDiagTree::Item items[CAL_DIAG_MAX_TESTS];
    uint32_t count = 0;
    tree.level(RSI_LEVEL_TEST, 1, 1, false, items, &count);
    EXPECT_EQ(2u, count);
    tree.level(RSI_LEVEL_TEST, 1, 1, true, items, &count);
    ASSERT_EQ(3u, count);
    EXPECT_STREQ("Secret", items[2].name);
    EXPECT_STREQ("113", items[2].summary.resultId);
    // The area counts two items below it, leaving out the hidden test, while both of its failures
    // come from that same test.
    tree.level(RSI_LEVEL_AREA, 1, 0, false, items, &count);
    EXPECT_EQ(2u, items[0].subItems);
    EXPECT_EQ(2u, items[0].summary.failures);
    // The hidden test's record lies between its neighbours'.
    tree.setResult(1, 2, 1, CalDiagResult{'P', 0});
    tree.setResult(1, 1, 2, CalDiagResult{'?', 0});
    EXPECT_EQ('F', tree.result(1, 1, 3).status);
    // Clearing puts back the status a test starts with, blank for the one that runs only alone and
    // '*' for the hidden one, and sets the count to 0.
    tree.clearFailures();
    EXPECT_EQ(' ', tree.result(1, 2, 1).status);
    EXPECT_EQ('*', tree.result(1, 1, 3).status);
    EXPECT_EQ(0u, tree.result(1, 1, 3).failures);
}

// The task running tests writes while the transaction manager and the console
// read. A run's writes made under the tree's lock reach a reader all or none:
// every summary and every level a reader takes is one state of the records.
TEST_F(CalDiagDb, ReadersSeeConsistentSummariesWhileTestsRun)
{
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread writer([&] {
        for (uint32_t round = 1; !stop.load(); ++round) {
            {
                // All six tests are written under one hold of the lock, and all six are reset
                // under another. Without it a reader could find three tests of round 5 written and
                // add up 15 failures, which is no multiple of 6. The lock is recursive, so code
                // called while it is held can take it again.
                std::lock_guard<std::recursive_mutex> hold(calDiagTree().lock());
                // The six tests get the same status and the same count, which is what lets a
                // reader recognise a mixed state without knowing the round.
                for (uint32_t t = 1; t <= 6; ++t)
                    calDiagDBsetResult(3, 1, t, CalDiagResult{round % 3 == 0 ? 'G' : 'F', round});
            }
            std::lock_guard<std::recursive_mutex> hold(calDiagTree().lock());
            for (uint32_t t = 1; t <= 6; ++t)
                calDiagDBinitTestResults(3, 1, t);
        }
    });
    // Runs in two threads at once, so the buffers are its own. Mismatches go into an atomic
    // counter that the main thread checks at the end.
    auto reader = [&] {
        dbmsNString names[15], ids[15];
        int32_t failures[15], subItems[15], selected, count;
        auto text = [](const dbmsNString& n) { return std::string(n.chars, static_cast<size_t>(n.numChars)); };
        // The guard band's mark after a test's key.
        auto mark = [](const std::string& id) { return id.size() > 3 ? id.substr(3) : std::string(); };
        for (int k = 0; k < 3000; ++k) {
            calDiagISDBupdateLevel(CAL_DIAG_LEVEL_AREA, 3, 1, 1, &selected, &count, names, ids, failures, subItems, 0);
            const std::string id = text(ids[0]);
            // A count goes with the first test's key, no count with "****".
            if (failures[0] % 6 != 0 || (failures[0] != 0) != (id == "311" || id == "311G") ||
                (failures[0] == 0 && id != "****"))
                ++bad;
            calDiagISDBupdateLevel(CAL_DIAG_LEVEL_TEST, 3, 1, 1, &selected, &count, names, ids, failures, subItems, 0);
            // All tests of the area are written alike, so each is compared with the first one of
            // the same call. A difference means the level was gathered from two states.
            for (int t = 1; t < count; ++t)
                if (failures[t] != failures[0] || mark(text(ids[t])) != mark(text(ids[0])))
                    ++bad;
            CalDiagSummary sum;
            calDiagDBsubsysFailures(3, &sum);
            // The other areas of subsystem 3 were cleared in SetUp and are not written here, so
            // its total is 6 times the round or 0. The id starts with 3 only when there are
            // failures.
            if (sum.failures % 6 != 0 || (sum.failures != 0) != (sum.resultId[0] == '3'))
                ++bad;
        }
    };
    std::thread r1(reader), r2(reader);
    r1.join();
    r2.join();
    // Raised after both readers have ended, so the writer keeps changing the records for as long
    // as one of them reads.
    stop = true;
    writer.join();
    EXPECT_EQ(0, bad.load());
}
