// The calibration and diagnostics result tree: every service test has a fixed
// place (subsystem, area, test), each level a one-character key, so that "311"
// names subsystem 3, area 1, test 1. The tree is constant; beside it one result
// record per test, from which the failure count and result id of any node are
// derived on request. Positions are 1-based places in the parent's list, not keys.
// The diagnostics parameters of the database reach the tree through the
// calDiagISDB... calls, which take and fill database values; the repair console
// through the rsiCalDiagISDB... calls, which take truth values and plain buffers.
//
// The results are written by the task running the tests while the transaction
// manager and the console read them: every call takes the tree's lock, so a
// reader sees a record, a summary or a whole level as one state.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>

#include "paramdb/dbms_records.h"

// Enumerator identifiers the database passes for the level and the option flag.
constexpr uint32_t CAL_DIAG_LEVEL_SUBSYSTEM = 0x00898004;   // DIAGsubsystem
constexpr uint32_t CAL_DIAG_LEVEL_AREA = 0x0087C004;        // DIAGarea
constexpr uint32_t CAL_DIAG_LEVEL_TEST = 0x0089C004;        // DIAGtest
constexpr uint32_t CAL_DIAG_ON = 0x00268004;                // ON

// The console's levels.
constexpr uint32_t RSI_LEVEL_SUBSYSTEM = 0;
constexpr uint32_t RSI_LEVEL_AREA = 1;
constexpr uint32_t RSI_LEVEL_TEST = 2;

constexpr int DIAG_MAX_RSLTID_LEN = 5;   // four characters and the terminator
constexpr int DIAG_MAX_NAME_LEN = 25;    // names reach the database cut to this

// Status characters of a result record.
constexpr char CAL_DIAG_PASS = 'P';
constexpr char CAL_DIAG_FAIL = 'F';
constexpr char CAL_DIAG_GUARD_BAND = 'G';   // failed within the guard band
constexpr char CAL_DIAG_UNDETERMINED = '?';
constexpr char CAL_DIAG_NOT_RUN = '*';
constexpr char CAL_DIAG_NO_RESULT = ' ';

// Test flags.
constexpr uint32_t TEST_PU_USER = 0x100;        // run by the user power-up sequence
constexpr uint32_t TEST_PU_FACTORY = 0x200;     // run by the factory power-up sequence
constexpr uint32_t TEST_ALONE_ONLY = 0x10000;   // starts blank; runs only when selected alone
constexpr uint32_t TEST_HIDDEN = 0x20000;       // not counted unless hidden tests are asked for

constexpr uint32_t CAL_DIAG_NUM_SUBSYS = 5;
constexpr uint32_t CAL_DIAG_MAX_AREAS = 10;   // entries of a subsystem's area list
constexpr uint32_t CAL_DIAG_MAX_TESTS = 15;   // entries of an area's test list
constexpr uint32_t CAL_DIAG_SUBSYS_RECORDS = 6;
constexpr uint32_t CAL_DIAG_AREA_RECORDS = 36;
constexpr uint32_t CAL_DIAG_TEST_RECORDS = 98;

// Lists hold indices into the area or test records, used from the front and
// ended by the first 0; record 0 of each array is a placeholder.
struct CalDiagSubsysEntry {
    const char* name;
    char key;
    uint32_t areas[CAL_DIAG_MAX_AREAS];
    uint8_t enabled;
};

struct CalDiagAreaEntry {
    const char* name;
    char key;
    uint32_t tests[CAL_DIAG_MAX_TESTS];
};

struct CalDiagTestEntry {
    const char* name;
    char key;
    uint32_t functionId;   // index into the test function table
    uint32_t flags;
};

struct CalDiagResult {
    char status;
    uint32_t failures;
};

// What decided a node's result: the first failing test below it, else the
// highest-priority state of its children ("Pass", "????", "****", "    ").
struct CalDiagSummary {
    uint32_t failures;
    uint32_t area;
    uint32_t test;
    char resultId[DIAG_MAX_RSLTID_LEN];
};

// Merges one status into an aggregate id: "Pass" beats "????", which beats
// "****"; a blank status always blanks the id; 'F' and 'G' change nothing. True
// when the id was written.
bool calDiagDBprioritizeResultIds(char status, char* resultId);

// One tree: the constant records and the result records beside them.
class CalDiagTree {
public:
    // subsys: CAL_DIAG_SUBSYS_RECORDS records; areas and tests: as many as the lists
    // name. numTestRecords bounds the look-up by function id.
    CalDiagTree(const CalDiagSubsysEntry* subsys, const CalDiagAreaEntry* areas,
                const CalDiagTestEntry* tests, uint32_t numTestRecords);
    CalDiagTree(const CalDiagTree&) = delete;
    CalDiagTree& operator=(const CalDiagTree&) = delete;

    // Builds the result records once; a second call keeps them. exit() forgets
    // them, so that the next init builds them afresh.
    void init();
    void exit();
    bool built() const;
    void clearFailures();
    void initSubsysResults(uint32_t subsys);
    void initAreaResults(uint32_t subsys, uint32_t area);
    void initTestResults(uint32_t subsys, uint32_t area, uint32_t test);

    uint32_t numAreas(uint32_t subsys) const;
    uint32_t numTests(uint32_t subsys, uint32_t area, bool includeHidden) const;
    uint32_t numResults() const { return numResults_; }

    // Positions are not range-checked: callers validate first.
    const CalDiagSubsysEntry* subsysEntry(uint32_t subsys) const { return &subsys_[subsys]; }
    const CalDiagAreaEntry* areaEntry(uint32_t subsys, uint32_t area) const;
    const CalDiagTestEntry* testEntry(uint32_t subsys, uint32_t area, uint32_t test) const;
    const CalDiagTestEntry* findTest(uint32_t functionId) const;

    CalDiagResult result(uint32_t subsys, uint32_t area, uint32_t test) const;
    void setResult(uint32_t subsys, uint32_t area, uint32_t test, const CalDiagResult& result);

    void calcId(uint32_t subsys, uint32_t area, uint32_t test, char status, char* resultId) const;
    void testFailures(uint32_t subsys, uint32_t area, uint32_t test, CalDiagSummary* summary) const;
    void areaFailures(uint32_t subsys, uint32_t area, CalDiagSummary* summary) const;
    void subsysFailures(uint32_t subsys, CalDiagSummary* summary) const;

    bool findSubsysLevelKey(const char* key, uint32_t* subsys) const;
    bool findAreaLevelKey(const char* key, uint32_t* subsys, uint32_t* area) const;
    bool findTestLevelKey(const char* key, uint32_t* subsys, uint32_t* area, uint32_t* test) const;

    // One whole level under one hold of the lock: item i in element i of the
    // arrays. level is RSI_LEVEL_...; count gets the number of items.
    struct Item {
        const char* name;
        CalDiagSummary summary;
        uint32_t subItems;
    };
    void level(uint32_t level, uint32_t subsys, uint32_t area, bool includeHidden, Item* items,
               uint32_t* count) const;

    // The lock every call takes; a task holds it across a batch of writes or reads
    // that others must see as one.
    std::recursive_mutex& lock() const { return lock_; }

private:
    uint32_t resultIndex(uint32_t s, uint32_t a, uint32_t t) const;
    char initialStatus(uint32_t s, uint32_t a, uint32_t t) const;
    void testFailuresLocked(uint32_t s, uint32_t a, uint32_t t, CalDiagSummary* summary) const;
    void areaFailuresLocked(uint32_t s, uint32_t a, CalDiagSummary* summary) const;
    void subsysFailuresLocked(uint32_t s, CalDiagSummary* summary) const;

    const CalDiagSubsysEntry* subsys_;
    const CalDiagAreaEntry* areas_;
    const CalDiagTestEntry* tests_;
    uint32_t numTestRecords_;
    uint32_t numResults_;
    std::unique_ptr<CalDiagResult[]> results_;   // numResults_ records, sized once
    bool built_ = false;
    mutable std::recursive_mutex lock_;
};

// The shipped tree (54 tests).
CalDiagTree& calDiagTree();

// Builds the result records once (every test not run, or blank when it runs
// only alone); a second call keeps them. calDiagDBexit forgets them.
void calDiagDBinit();
void calDiagDBexit();
// Every test back to its starting status, count 0.
void diagDoClearFailures();
void calDiagDBinitSubsysResults(uint32_t subsys);
void calDiagDBinitAreaResults(uint32_t subsys, uint32_t area);
void calDiagDBinitTestResults(uint32_t subsys, uint32_t area, uint32_t test);

uint32_t calDiagDBnumSubsys();
uint32_t calDiagDBnumAreas(uint32_t subsys);
uint32_t calDiagDBnumTests(uint32_t subsys, uint32_t area, bool includeHidden);

// Positions are not range-checked: callers validate first.
const CalDiagSubsysEntry* calDiagDBgetSubsys(uint32_t subsys);
const CalDiagAreaEntry* calDiagDBgetArea(uint32_t subsys, uint32_t area);
const CalDiagTestEntry* calDiagDBgetTest(uint32_t subsys, uint32_t area, uint32_t test);
// The first test record (spares included) with that function id, else null.
const CalDiagTestEntry* calDiagDBfindTest(uint32_t functionId);
const char* calDiagDBsubsysName(uint32_t subsys);
const char* calDiagDBareaName(uint32_t subsys, uint32_t area);
const char* calDiagDBtestName(uint32_t subsys, uint32_t area, uint32_t test);

CalDiagResult calDiagDBgetResult(uint32_t subsys, uint32_t area, uint32_t test);
void calDiagDBsetResult(uint32_t subsys, uint32_t area, uint32_t test, const CalDiagResult& result);

// The failure id of a test: its three keys, 'G' after them for a guard-band status.
void calDiagDBcalcID(uint32_t subsys, uint32_t area, uint32_t test, char status, char* resultId);
void calDiagDBtestFailures(uint32_t subsys, uint32_t area, uint32_t test, CalDiagSummary* summary);
void calDiagDBareaFailures(uint32_t subsys, uint32_t area, CalDiagSummary* summary);
void calDiagDBsubsysFailures(uint32_t subsys, CalDiagSummary* summary);

// True when the first one, two or three characters of key name a node.
bool calDiagDBfindSubsysLevelKey(const char* key, uint32_t* subsys);
bool calDiagDBfindAreaLevelKey(const char* key, uint32_t* subsys, uint32_t* area);
bool calDiagDBfindTestLevelKey(const char* key, uint32_t* subsys, uint32_t* area, uint32_t* test);

// Validation for the diagnostics constraints: 0 when valid, 1 when not (logged).
// An empty or one-character key is accepted as it is; two characters name an
// area, three a test; longer keys are invalid.
int calDiagISDBvalidateTestKey(const dbmsNString* key);
int calDiagISDBvalidateSubsys(int32_t subsys);
int calDiagISDBvalidateArea(int32_t subsys, int32_t area);
int calDiagISDBvalidateTest(int32_t subsys, int32_t area, int32_t test, uint32_t includeHiddenEnum);
// The last selection checked at the level: a subsystem, an area of subsys or a
// test of (subsys, area). A level outside the three is an assertion.
int calDiagISDBvalidateLast(uint32_t levelEnum, int32_t subsys, int32_t area, int32_t test,
                            int32_t last, uint32_t includeHiddenEnum);

// The items of a level (subsystems; the areas of subsys; the tests of area), item
// i in element i - 1 of the arrays: name, result id, failure count, and the
// number of areas or tests below it (0 for tests). Result 0.
int calDiagISDBupdateLevel(uint32_t levelEnum, int32_t subsys, int32_t area, int32_t test,
                           int32_t* selected, int32_t* numItems, dbmsNString* names,
                           dbmsNString* resultIds, int32_t* failures, int32_t* subItems,
                           uint32_t includeHiddenEnum);
// Selecting a node moves the lower selections to the child that decided its
// result, and names each. Result 0.
int calDiagISDBupdateSubsysSel(int32_t subsys, dbmsNString* subsysName, int32_t* area,
                               dbmsNString* areaName, int32_t* test, dbmsNString* testName);
int calDiagISDBupdateAreaSel(int32_t subsys, int32_t area, dbmsNString* areaName, int32_t* test,
                             dbmsNString* testName);
int calDiagISDBupdateTestSel(int32_t subsys, int32_t area, int32_t test, dbmsNString* testName);

// The repair console's forms: true when valid (the same log lines), levels
// RSI_LEVEL_..., plain buffers (names DIAG_MAX_NAME_LEN + 1 bytes, ids
// DIAG_MAX_RSLTID_LEN). Only the empty key passes without look-up; a
// one-character key names a subsystem.
bool rsiCalDiagISDBvalidateTestKey(const char* key);
bool rsiCalDiagISDBvalidateSubsys(uint32_t subsys);
bool rsiCalDiagISDBvalidateArea(uint32_t subsys, uint32_t area);
bool rsiCalDiagISDBvalidateTest(uint32_t subsys, uint32_t area, uint32_t test, bool includeHidden);
bool rsiCalDiagISDBvalidateLast(uint32_t level, uint32_t subsys, uint32_t area, uint32_t test,
                                uint32_t last, bool includeHidden);
void rsiCalDiagISDBupdateLevel(uint32_t level, uint32_t subsys, uint32_t area, uint32_t test,
                               uint32_t* selected, uint32_t* numItems,
                               char (*names)[DIAG_MAX_NAME_LEN + 1],
                               char (*resultIds)[DIAG_MAX_RSLTID_LEN], uint32_t* failures,
                               uint32_t* subItems, bool includeHidden);
void rsiCalDiagISDBupdateSubsysSel(uint32_t subsys, char* subsysName, uint32_t* area,
                                   char* areaName, uint32_t* test, char* testName);
void rsiCalDiagISDBupdateAreaSel(uint32_t subsys, uint32_t area, char* areaName, uint32_t* test,
                                 char* testName);
void rsiCalDiagISDBupdateTestSel(uint32_t subsys, uint32_t area, uint32_t test, char* testName);

// The abort request of a running sequence, polled between tests.
void calDiagSetAbortFlag(int flag);
bool calDiagAborted();
