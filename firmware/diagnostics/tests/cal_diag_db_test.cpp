// The result tree: its shape, the summaries derived from the result records, key
// look-ups, and the validation and fillers the diagnostics parameters use.
#include "diagnostics/cal_diag_db.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/sys_log.h"
#include "run_in_task.h"

namespace {

class CalDiagDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        semInitForQueueCheckLogMsg();
        calDiagDBinit();
        diagDoClearFailures();
    }
    void TearDown() override
    {
        diagDoClearFailures();
        calDiagSetAbortFlag(0);
    }

    static void setStatus(uint32_t s, uint32_t a, uint32_t t, char status, uint32_t failures = 0)
    {
        calDiagDBsetResult(s, a, t, CalDiagResult{status, failures});
    }
    static std::string str(const dbmsNString& n) { return std::string(n.chars, static_cast<size_t>(n.numChars)); }
    static dbmsNString nstr(const char* text)
    {
        dbmsNString n = {};
        n.fillWith(text);
        return n;
    }
};

}  // namespace

TEST_F(CalDiagDb, ShapeOfTheShippedTree)
{
    ASSERT_EQ(5u, calDiagDBnumSubsys());
    const uint32_t areas[5] = {3, 1, 7, 7, 4};
    uint32_t tests = 0;
    for (uint32_t s = 1; s <= 5; ++s) {
        ASSERT_EQ(areas[s - 1], calDiagDBnumAreas(s)) << s;
        for (uint32_t a = 1; a <= calDiagDBnumAreas(s); ++a)
            tests += calDiagDBnumTests(s, a, true);
    }
    EXPECT_EQ(54u, tests);
    EXPECT_STREQ("Acquisition", calDiagDBsubsysName(3));
    EXPECT_STREQ("Vertical", calDiagDBareaName(3, 6));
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
                char want = (s == 4 && a == 7) ? 'P' : (s == 1 && a == 1 && t == 1) ? 'F' : '*';
                EXPECT_EQ(want, r.status) << s << a << t;
            }
}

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
    calDiagDBsubsysFailures(3, &sum);
    EXPECT_EQ(3u, sum.failures);
    EXPECT_STREQ("312", sum.resultId);
    EXPECT_EQ(1u, sum.area);
}

TEST_F(CalDiagDb, PassBeatsUndeterminedBeatsNotRun)
{
    struct Case {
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
        for (uint32_t t = 1; t <= 4; ++t)
            setStatus(1, 1, t, c.statuses[t - 1]);
        CalDiagSummary sum;
        calDiagDBareaFailures(1, 1, &sum);
        EXPECT_STREQ(c.id, sum.resultId) << std::string(c.statuses, 4);
        EXPECT_EQ(c.test, sum.test) << std::string(c.statuses, 4);
    }
}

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

TEST_F(CalDiagDb, TestKeyValidation)
{
    struct Case {
        const char* key;
        int result;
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
        log.clear();
        dbmsNString key = nstr(c.key);
        EXPECT_EQ(c.result, calDiagISDBvalidateTestKey(&key)) << c.key;
        if (c.logged)
            EXPECT_EQ(1, log.count(c.logged)) << c.key;
        else
            EXPECT_TRUE(log.lines().empty()) << c.key;
    }
}

TEST_F(CalDiagDb, SelectionValidation)
{
    fwtest::LogCapture log;
    EXPECT_EQ(0, calDiagISDBvalidateSubsys(5));
    EXPECT_EQ(1, calDiagISDBvalidateSubsys(6));
    EXPECT_EQ(1, calDiagISDBvalidateSubsys(0));
    EXPECT_EQ(0, calDiagISDBvalidateArea(3, 7));
    EXPECT_EQ(1, calDiagISDBvalidateArea(3, 8));
    EXPECT_EQ(1, calDiagISDBvalidateArea(6, 1));
    EXPECT_EQ(0, calDiagISDBvalidateTest(4, 5, 6, CAL_DIAG_ON));
    EXPECT_EQ(1, calDiagISDBvalidateTest(4, 5, 7, CAL_DIAG_ON));
    EXPECT_EQ(2, log.count("Bad subsystem index: 6\n"));   // an area is checked with its subsystem
    EXPECT_EQ(1, log.count("Bad area index: 8\n"));
    EXPECT_EQ(1, log.count("Bad test index: 7\n"));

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

TEST_F(CalDiagDb, LevelListsTheItemsBelowTheSelection)
{
    setStatus(4, 5, 3, 'F', 2);   // 453
    dbmsNString names[15] = {}, ids[15] = {};
    int32_t failures[15] = {}, subItems[15] = {};
    int32_t selected = -1, count = -1;

    calDiagISDBupdateLevel(CAL_DIAG_LEVEL_SUBSYSTEM, 4, 5, 3, &selected, &count, names, ids, failures, subItems, 0);
    EXPECT_EQ(5, count);
    EXPECT_EQ(4, selected);
    EXPECT_EQ("Trigger", str(names[3]));
    EXPECT_EQ("453", str(ids[3]));
    EXPECT_EQ(2, failures[3]);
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

TEST_F(CalDiagDb, SecondInitKeepsResultsAndAbortFlagIsKept)
{
    setStatus(2, 1, 1, 'P');
    calDiagDBinit();
    EXPECT_EQ('P', calDiagDBgetResult(2, 1, 1).status);

    EXPECT_FALSE(calDiagAborted());
    calDiagSetAbortFlag(1);
    EXPECT_TRUE(calDiagAborted());
}
