// The calibration and diagnostics result tree: every service test has a fixed
// place (subsystem, area, test), each level a one-character key, so that "311"
// names subsystem 3, area 1, test 1. The tree is constant; beside it one result
// record per test, from which the failure count and result id of any node are
// derived on request. Positions are 1-based places in the parent's list, not keys.
// The diagnostics parameters of the database reach the tree through the
// calDiagISDB... calls, which take and fill database values.
#pragma once
#include <cstdint>

#include "paramdb/dbms_records.h"

// Enumerator identifiers the database passes for the level and the option flag.
constexpr uint32_t CAL_DIAG_LEVEL_SUBSYSTEM = 0x00898004;   // DIAGsubsystem
constexpr uint32_t CAL_DIAG_LEVEL_AREA = 0x0087C004;        // DIAGarea
constexpr uint32_t CAL_DIAG_LEVEL_TEST = 0x0089C004;        // DIAGtest
constexpr uint32_t CAL_DIAG_ON = 0x00268004;                // ON

constexpr int DIAG_MAX_RSLTID_LEN = 5;   // four characters and the terminator
constexpr int DIAG_MAX_NAME_LEN = 25;    // names reach the database cut to this

// Status characters of a result record.
constexpr char CAL_DIAG_PASS = 'P';
constexpr char CAL_DIAG_FAIL = 'F';
constexpr char CAL_DIAG_GUARD_BAND = 'G';   // failed within the guard band
constexpr char CAL_DIAG_UNDETERMINED = '?';
constexpr char CAL_DIAG_NOT_RUN = '*';
constexpr char CAL_DIAG_NO_RESULT = ' ';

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

// Builds the result records once (every test not run); a second call keeps them.
void calDiagDBinit();
// Every test back to not run.
void diagDoClearFailures();

uint32_t calDiagDBnumSubsys();
uint32_t calDiagDBnumAreas(uint32_t subsys);
uint32_t calDiagDBnumTests(uint32_t subsys, uint32_t area, bool includeHidden);

const char* calDiagDBsubsysName(uint32_t subsys);
const char* calDiagDBareaName(uint32_t subsys, uint32_t area);
const char* calDiagDBtestName(uint32_t subsys, uint32_t area, uint32_t test);

// Positions are not range-checked: callers validate first.
CalDiagResult calDiagDBgetResult(uint32_t subsys, uint32_t area, uint32_t test);
void calDiagDBsetResult(uint32_t subsys, uint32_t area, uint32_t test, const CalDiagResult& result);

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

// The abort request of a running sequence, polled between tests.
void calDiagSetAbortFlag(int flag);
bool calDiagAborted();
