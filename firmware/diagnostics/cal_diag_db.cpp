/*
 * Describes the diagnostic tests as a tree of subsystems, areas and tests, and keeps one result
 * record per test that the tree lists. Constant tables give the shape; CalDiagTree resolves
 * one-based positions through them, guards the results with a recursive lock and rolls failures up
 * from test to area to subsystem. Free functions apply this to a single shared tree. Above them
 * sit the validators and the fillers, in a database form and a console form that share their
 * checks. Positions should pass a validator before they reach the tree, which indexes its tables
 * without range checks, and calDiagDBinit sets the starting statuses.
 */
#include "diagnostics/cal_diag_db.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"

namespace {

// The shipped tree. Lists are indices into the next array, ended by the first 0.
constexpr CalDiagSubsysEntry subsysList[CAL_DIAG_SUBSYS_RECORDS] = {
    {"ILLEGAL SUBSYSTEM", 'X', {}, 0},
    {"Processor", '1', {1, 2, 3}, 1},
    {"Display", '2', {4}, 1},
    {"Acquisition", '3', {5, 6, 7, 8, 9, 11, 12}, 1},
    {"Trigger", '4', {13, 14, 15, 16, 17, 18, 19}, 1},
    {"Misc", '5', {20, 21, 22, 23}, 1},
};

// Demuxes (area 10) is listed by no subsystem: reachable by function id only.
constexpr CalDiagAreaEntry areaList[CAL_DIAG_AREA_RECORDS] = {
    {"ILLEGAL AREA", 'X', {}},   // 0
    {"Memory", '1', {1, 2, 3, 4}},   // 1
    {"PCI Bus", '2', {5}},   // 2
    {"Registers", '3', {6}},   // 3
    {"Registers", '1', {7}},   // 4
    {"Registers", '1', {8, 9, 10, 11, 12, 13}},   // 5
    {"Memory", '2', {14, 15, 16, 17}},   // 6
    {"Acq Modes", '3', {18, 19, 20}},   // 7
    {"Interrupt", '4', {21}},   // 8
    {"HFStep", '5', {22}},   // 9
    {"Demuxes", '6', {23}},   // 10
    {"Vertical", '7', {24, 25}},   // 11
    {"PLL", '8', {26}},   // 12
    {"Registers", '1', {27, 28, 29, 30, 31}},   // 13
    {"TrgLvlComp", '2', {32, 33, 34, 35}},   // 14
    {"GTL", '3', {36, 37}},   // 15
    {"Serial I/O", '4', {38, 39, 40, 41, 42}},   // 16
    {"BTL", '5', {43, 44, 45, 46, 47, 48}},   // 17
    {"Extended", '6', {49, 50}},   // 18
    {"Nibble", '7', {51}},   // 19
    {"GPIB", '1', {52}},   // 20
    {"Factory Cal Integrity", '2', {53}},   // 21
    {"Cal Integrity (Run Cal)", '3', {54}},   // 22
    {"Factory Bank2 Integ", '4', {55}},   // 23
    {"Spare Area", 'x', {}},   // 24
    {"Spare Area", 'x', {}},   // 25
    {"Spare Area", 'x', {}},   // 26
    {"Spare Area", 'x', {}},   // 27
    {"Spare Area", 'x', {}},   // 28
    {"Spare Area", 'x', {}},   // 29
    {"Spare Area", 'x', {}},   // 30
    {"Spare Area", 'x', {}},   // 31
    {"Spare Area", 'x', {}},   // 32
    {"Spare Area", 'x', {}},   // 33
    {"Spare Area", 'x', {}},   // 34
    {"Spare Area", 'x', {}},   // 35
};

// Each record holds name, key, function id and flags. The areas refer to records by index, so
// inserting one in the middle shifts the targets of the later ones. Record 0 cannot be listed,
// since 0 ends a list. A key has to be unique within its area only: '1' occurs in many.
constexpr CalDiagTestEntry testList[CAL_DIAG_TEST_RECORDS] = {
    {"ILLEGAL TEST", 'X', 0, 0},   // 0
    {"DRAMWalk1 ", '1', 74, TEST_PU_FACTORY},   // 1
    {"DRAMCell", '2', 75, TEST_PU_FACTORY},   // 2
    {"DRAMMarch ", '3', 76, TEST_PU_FACTORY},   // 3
    {"NVRAM", '4', 77, TEST_PU_FACTORY},   // 4
    {"Scan Test", '1', 82, TEST_PU_USER | TEST_PU_FACTORY},   // 5
    {"PAI", '1', 23, TEST_PU_USER | TEST_PU_FACTORY},   // 6
    {"Display", '1', 17, TEST_PU_USER | TEST_PU_FACTORY},   // 7
    {"DAC", '1', 14, TEST_PU_USER | TEST_PU_FACTORY},   // 8
    {"Demux", '2', 15, TEST_PU_USER | TEST_PU_FACTORY},   // 9
    {"Atten", '3', 19, TEST_PU_USER | TEST_PU_FACTORY},   // 10
    {"Preamp", '4', 20, TEST_PU_USER | TEST_PU_FACTORY},   // 11
    {"PLL", '5', 22, TEST_PU_USER | TEST_PU_FACTORY},   // 12
    {"ADC", '6', 11, TEST_PU_USER | TEST_PU_FACTORY},   // 13
    {"MemData", '1', 69, TEST_PU_USER | TEST_PU_FACTORY},   // 14
    {"MemAddr", '2', 70, TEST_PU_USER | TEST_PU_FACTORY},   // 15
    {"DataFormat", '3', 62, TEST_PU_USER | TEST_PU_FACTORY},   // 16
    {"MemSpeed", '4', 63, TEST_PU_FACTORY},   // 17
    {"SubSample", '1', 66, TEST_PU_USER | TEST_PU_FACTORY},   // 18
    {"PeakDetect", '2', 67, TEST_PU_USER | TEST_PU_FACTORY},   // 19
    {"HiRes", '3', 68, TEST_PU_USER | TEST_PU_FACTORY},   // 20
    {"Bit Tests ", '1', 71, TEST_PU_USER | TEST_PU_FACTORY},   // 21
    {"PhaseCal", '1', 72, 0},   // 22
    {"PrelluxXY", '1', 73, 0},   // 23
    {"50OhmOvld", '1', 39, TEST_PU_USER | TEST_PU_FACTORY},   // 24
    {"ADC Connects ", '2', 64, TEST_PU_USER | TEST_PU_FACTORY},   // 25
    {"Clock Freq", '1', 61, TEST_PU_USER | TEST_PU_FACTORY},   // 26
    {"GTL", '1', 21, TEST_PU_USER | TEST_PU_FACTORY},   // 27
    {"BTL", '2', 13, TEST_PU_USER | TEST_PU_FACTORY},   // 28
    {"DTC", '3', 16, TEST_PU_USER | TEST_PU_FACTORY},   // 29
    {"ExtndTrg", '4', 18, TEST_PU_USER | TEST_PU_FACTORY},   // 30
    {"AuxTrig", '5', 12, TEST_PU_USER | TEST_PU_FACTORY},   // 31
    {"LogicComp1 ", '1', 40, TEST_PU_USER | TEST_PU_FACTORY},   // 32
    {"LogicComp2 ", '2', 41, TEST_PU_USER | TEST_PU_FACTORY},   // 33
    {"LogicComp3 ", '3', 42, TEST_PU_USER | TEST_PU_FACTORY},   // 34
    {"LogicComp4 ", '4', 43, TEST_PU_USER | TEST_PU_FACTORY},   // 35
    {"TICounters", '1', 54, TEST_PU_USER | TEST_PU_FACTORY},   // 36
    {"GTLBigCntrs ", '2', 55, TEST_PU_USER | TEST_PU_FACTORY},   // 37
    {"Atten", '1', 49, TEST_PU_USER | TEST_PU_FACTORY},   // 38
    {"Preamp", '2', 50, TEST_PU_USER | TEST_PU_FACTORY},   // 39
    {"DTC", '3', 51, TEST_PU_USER | TEST_PU_FACTORY},   // 40
    {"ExtendedTrg ", '4', 52, TEST_PU_USER | TEST_PU_FACTORY},   // 41
    {"Dacs", '5', 53, TEST_PU_USER | TEST_PU_FACTORY},   // 42
    {"Ch1Edge", '1', 44, TEST_PU_USER | TEST_PU_FACTORY},   // 43
    {"AfterDBE", '2', 46, TEST_PU_USER | TEST_PU_FACTORY},   // 44
    {"AfterDBT", '3', 47, TEST_PU_USER | TEST_PU_FACTORY},   // 45
    {"Slewrate", '4', 48, TEST_PU_USER | TEST_PU_FACTORY},   // 46
    {"LineTrig", '5', 45, TEST_PU_USER | TEST_PU_FACTORY},   // 47
    {"BTL", '6', 56, TEST_PU_USER | TEST_PU_FACTORY},   // 48
    {"Glitch", '1', 58, TEST_PU_USER | TEST_PU_FACTORY},   // 49
    {"PulseWidth", '2', 59, TEST_PU_USER | TEST_PU_FACTORY},   // 50
    {"Bus", '1', 60, TEST_PU_USER | TEST_PU_FACTORY},   // 51
    {"Interface", '1', 78, TEST_PU_USER | TEST_PU_FACTORY},   // 52
    {"Factory Cal Data", '1', 79, TEST_PU_USER},   // 53
    {"Cal Data", '1', 80, TEST_PU_USER},   // 54
    {"Factory Bank2", '1', 81, TEST_PU_USER},   // 55
    {"SpareTest", 'X', 0, 0},   // 56
    {"SpareTest", 'X', 0, 0},   // 57
    {"SpareTest", 'X', 0, 0},   // 58
    {"SpareTest", 'X', 0, 0},   // 59
    {"SpareTest", 'X', 0, 0},   // 60
    {"SpareTest", 'X', 0, 0},   // 61
    {"SpareTest", 'X', 0, 0},   // 62
    {"SpareTest", 'X', 0, 0},   // 63
    {"SpareTest", 'X', 0, 0},   // 64
    {"SpareTest", 'X', 0, 0},   // 65
    {"SpareTest", 'X', 0, 0},   // 66
    {"SpareTest", 'X', 0, 0},   // 67
    {"SpareTest", 'X', 0, 0},   // 68
    {"SpareTest", 'X', 0, 0},   // 69
    {"SpareTest", 'X', 0, 0},   // 70
    {"SpareTest", 'X', 0, 0},   // 71
    {"SpareTest", 'X', 0, 0},   // 72
    {"SpareTest", 'X', 0, 0},   // 73
    {"SpareTest", 'X', 0, 0},   // 74
    {"SpareTest", 'X', 0, 0},   // 75
    {"SpareTest", 'X', 0, 0},   // 76
    {"SpareTest", 'X', 0, 0},   // 77
    {"SpareTest", 'X', 0, 0},   // 78
    {"SpareTest", 'X', 0, 0},   // 79
    {"SpareTest", 'X', 0, 0},   // 80
    {"SpareTest", 'X', 0, 0},   // 81
    {"SpareTest", 'X', 0, 0},   // 82
    {"SpareTest", 'X', 0, 0},   // 83
    {"SpareTest", 'X', 0, 0},   // 84
    {"SpareTest", 'X', 0, 0},   // 85
    {"SpareTest", 'X', 0, 0},   // 86
    {"SpareTest", 'X', 0, 0},   // 87
    {"SpareTest", 'X', 0, 0},   // 88
    {"SpareTest", 'X', 0, 0},   // 89
    {"SpareTest", 'X', 0, 0},   // 90
    {"SpareTest", 'X', 0, 0},   // 91
    {"SpareTest", 'X', 0, 0},   // 92
    {"SpareTest", 'X', 0, 0},   // 93
    {"SpareTest", 'X', 0, 0},   // 94
    {"SpareTest", 'X', 0, 0},   // 95
    {"SpareTest", 'X', 0, 0},   // 96
    {"SpareTest", 'X', 0, 0},   // 97
};

// Walks the lists at compile time, so a changed table is checked without running anything. Just
// the tests reached through a subsystem count: records 1 to 55 are real tests, and record 23 hangs
// on the unlisted Demuxes area, which leaves 54.
constexpr uint32_t countTests()
{
    uint32_t n = 0;
    // Starts at 1 to pass over the illegal record. In the inner loops the bound is tested before
    // the element, so a completely filled list without a closing 0 is not read past its end.
    for (uint32_t s = 1; s <= CAL_DIAG_NUM_SUBSYS; ++s)
        for (uint32_t a = 0; a < CAL_DIAG_MAX_AREAS && subsysList[s].areas[a] != 0; ++a)
            for (uint32_t t = 0; t < CAL_DIAG_MAX_TESTS && areaList[subsysList[s].areas[a]].tests[t] != 0; ++t)
                ++n;
    return n;
}
constexpr uint32_t kShippedTests = countTests();
static_assert(kShippedTests == 54, "the shipped tree holds 54 tests");

std::atomic<uint8_t> abortFlag{0};   // set by other tasks, polled between tests

// Asserted where a level is none of the three, so that the assertion fails there.
const bool illegalDiagLevel = false;

// The target must hold DIAG_MAX_RSLTID_LEN bytes. A longer text is cut, and the result is
// terminated either way.
void setId(char* id, const char* text) { std::snprintf(id, DIAG_MAX_RSLTID_LEN, "%s", text); }

// The target needs one byte more than DIAG_MAX_NAME_LEN, for the terminator.
void copyName(char* out, const char* name) { std::snprintf(out, DIAG_MAX_NAME_LEN + 1, "%s", name); }

// Goes through copyName first, so the database receives names cut at the same length as the
// console.
void fillName(dbmsNString* out, const char* name)
{
    char text[DIAG_MAX_NAME_LEN + 1];
    copyName(text, name);
    out->fillWith(text);
}

// The database's level enumerators as the console's levels; -1 for any other.
int rsiLevelOf(uint32_t levelEnum)
{
    // Translated case by case, so the database's enumerators and the console's levels need not
    // have the same numbers.
    switch (levelEnum) {
    case CAL_DIAG_LEVEL_SUBSYSTEM:
        return RSI_LEVEL_SUBSYSTEM;
    case CAL_DIAG_LEVEL_AREA:
        return RSI_LEVEL_AREA;
    case CAL_DIAG_LEVEL_TEST:
        return RSI_LEVEL_TEST;
    }
    // checkLast and levelItems both turn this value into a failed assertion.
    return -1;
}

}  // namespace

bool calDiagDBprioritizeResultIds(char status, char* id)
{
    switch (status) {
    case CAL_DIAG_PASS:
        if (id[0] == 'P')
            return false;
        setId(id, "Pass");
        return true;
    case CAL_DIAG_UNDETERMINED:
        if (id[0] == 'P' || id[0] == '?')
            return false;
        setId(id, "????");
        return true;
    case CAL_DIAG_NOT_RUN:
        if (id[0] == 'P' || id[0] == '?' || id[0] == '*')
            return false;
        setId(id, "****");
        return true;
    case CAL_DIAG_NO_RESULT:
        setId(id, "    ");
        return true;
    }
    // Other statuses, such as a guard-band one, have no text here and leave the id as it was.
    return false;
}

// ---- the tree

CalDiagTree::CalDiagTree(const CalDiagSubsysEntry* subsys, const CalDiagAreaEntry* areas,
                         const CalDiagTestEntry* tests, uint32_t numTestRecords)
    : subsys_(subsys), areas_(areas), tests_(tests), numTestRecords_(numTestRecords), numResults_(0)
{
    // Hidden tests are counted too, because resultIndex gives them a place. With the shipped
    // tables the sum is 54.
    for (uint32_t s = 1; s <= CAL_DIAG_NUM_SUBSYS; ++s)
        for (uint32_t a = 1; a <= numAreas(s); ++a)
            numResults_ += numTests(s, a, true);
    // Sized once for the tree's life, so that a reader never meets a missing list.
    results_ = std::make_unique<CalDiagResult[]>(numResults_ == 0 ? 1 : numResults_);
}

// Positions count from 1 and the list from 0, hence a - 1. A position is not a record index:
// areaEntry(3, 6) reads entry 5 of Acquisition's list, finds 11 and returns "Vertical". Neither s
// nor a is checked; a = 0 would read in front of the list.
const CalDiagAreaEntry* CalDiagTree::areaEntry(uint32_t s, uint32_t a) const
{
    return &areas_[subsys_[s].areas[a - 1]];
}

// Goes through the area first: testEntry(3, 6, 2) takes "Vertical", reads 25 from its list and
// returns "ADC Connects ". The position t must lie within the area's list.
const CalDiagTestEntry* CalDiagTree::testEntry(uint32_t s, uint32_t a, uint32_t t) const
{
    return &tests_[areaEntry(s, a)->tests[t - 1]];
}

// Searches the records themselves instead of the tree, so a test that no subsystem reaches is
// found as well, such as function id 73 under Demuxes. Id 0 yields the illegal record, which comes
// before the spare ones that share it.
const CalDiagTestEntry* CalDiagTree::findTest(uint32_t functionId) const
{
    for (uint32_t i = 0; i < numTestRecords_; ++i)
        if (tests_[i].functionId == functionId)
            return &tests_[i];
    return nullptr;
}

// The length is the number of entries before the first 0, so a 0 in the middle would hide the
// areas behind it. Acquisition gives 7.
uint32_t CalDiagTree::numAreas(uint32_t s) const
{
    uint32_t n = 0;
    while (n < CAL_DIAG_MAX_AREAS && subsys_[s].areas[n] != 0)
        ++n;
    return n;
}

// Callers use the result as the last valid position, also when hidden tests are left out. Hidden
// tests therefore have to stand at the end of an area's list; one in the middle would shift the
// count against the positions.
uint32_t CalDiagTree::numTests(uint32_t s, uint32_t a, bool includeHidden) const
{
    const CalDiagAreaEntry* area = areaEntry(s, a);
    uint32_t n = 0;
    for (uint32_t i = 0; i < CAL_DIAG_MAX_TESTS && area->tests[i] != 0; ++i)
        if (includeHidden || (tests_[area->tests[i]].flags & TEST_HIDDEN) == 0)
            ++n;
    return n;
}

// Records in tree order: subsystem, then area, then test (hidden ones included).
uint32_t CalDiagTree::resultIndex(uint32_t s, uint32_t a, uint32_t t) const
{
    // Sums the tests that come before the wanted one. For (3, 2, 1) the Processor adds 6, the
    // Display 1 and Acquisition's first area 6, so the index is 13. Hidden tests must be counted
    // here exactly as in the constructor, or the index could leave the array.
    uint32_t index = 0;
    for (uint32_t i = 1; i < s; ++i)
        for (uint32_t j = 1; j <= numAreas(i); ++j)
            index += numTests(i, j, true);
    // Within the same subsystem just the areas before a are added; t - 1 then makes the one-based
    // position an offset.
    for (uint32_t j = 1; j < a; ++j)
        index += numTests(s, j, true);
    return index + t - 1;
}

// A test that runs alone only starts with no result, shown as blanks, instead of as "****". It is
// thus not reported as a test that was left out.
char CalDiagTree::initialStatus(uint32_t s, uint32_t a, uint32_t t) const
{
    return (testEntry(s, a, t)->flags & TEST_ALONE_ONLY) != 0 ? CAL_DIAG_NO_RESULT : CAL_DIAG_NOT_RUN;
}

// A repeated call changes nothing, so results already gathered survive it. After exit() the next
// call starts them afresh.
void CalDiagTree::init()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (built_)
        return;
    built_ = true;
    // Takes the lock a second time on the same thread, which works because the mutex is recursive.
    clearFailures();
}

// Drops the flag alone. The result array stays in place, so a task that still reads results finds
// valid memory.
void CalDiagTree::exit()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    built_ = false;
}

bool CalDiagTree::built() const
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return built_;
}

// Puts the tests back to their initial status with 0 failures. The lock is held across the whole
// walk, so another task sees the tree either before or after the clearing, not halfway.
void CalDiagTree::clearFailures()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    for (uint32_t s = 1; s <= CAL_DIAG_NUM_SUBSYS; ++s)
        initSubsysResults(s);
}

// Takes the lock itself because it is also called directly, to reset one subsystem.
void CalDiagTree::initSubsysResults(uint32_t s)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    for (uint32_t a = 1; a <= numAreas(s); ++a)
        initAreaResults(s, a);
}

// Includes hidden tests, so no old result stays behind in a record that the lists do not show.
void CalDiagTree::initAreaResults(uint32_t s, uint32_t a)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    for (uint32_t t = 1; t <= numTests(s, a, true); ++t)
        initTestResults(s, a, t);
}

// Status and failure count are replaced together under the lock.
void CalDiagTree::initTestResults(uint32_t s, uint32_t a, uint32_t t)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    results_[resultIndex(s, a, t)] = CalDiagResult{initialStatus(s, a, t), 0};
}

// Returns a copy made under the lock, so status and count belong to the same moment and the caller
// needs no lock afterwards.
CalDiagResult CalDiagTree::result(uint32_t s, uint32_t a, uint32_t t) const
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return results_[resultIndex(s, a, t)];
}

// Overwrites the record and adds nothing up. A caller that reads, changes and writes back needs to
// hold the tree's lock across both calls, or another task's result may be lost in between.
void CalDiagTree::setResult(uint32_t s, uint32_t a, uint32_t t, const CalDiagResult& result)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    results_[resultIndex(s, a, t)] = result;
}

// Builds the id from the three keys, not from the positions: (3, 6, 2) gives "372", as Vertical is
// the sixth area but has key '7'. A guard-band status makes it "372G". The buffer must hold
// DIAG_MAX_RSLTID_LEN bytes.
void CalDiagTree::calcId(uint32_t s, uint32_t a, uint32_t t, char status, char* resultId) const
{
    std::snprintf(resultId, DIAG_MAX_RSLTID_LEN, "%c%c%c%s", subsys_[s].key, areaEntry(s, a)->key,
                  testEntry(s, a, t)->key, status == CAL_DIAG_GUARD_BAND ? "G" : "");
}

// The functions ending in Locked expect the caller to hold the lock. A test with failures is named
// by its keys, one without by the text for its status.
void CalDiagTree::testFailuresLocked(uint32_t s, uint32_t a, uint32_t t, CalDiagSummary* summary) const
{
    const CalDiagResult& r = results_[resultIndex(s, a, t)];
    summary->failures = r.failures;
    summary->area = a;
    summary->test = t;
    if (r.failures != 0) {
        calcId(s, a, t, r.status, summary->resultId);
        return;
    }
    // The blank gives the ranking nothing to compare with, so the status text is accepted whatever
    // the buffer held before. A status without a text leaves the blank.
    setId(summary->resultId, " ");
    calDiagDBprioritizeResultIds(r.status, summary->resultId);
}

// Adds up the failures and picks the test to show. If tests 2 and 4 of the Processor's Memory fail
// 3 and 2 times, the summary is 5 failures, id "112", test 2. Without failures, statuses "****",
// "Pass", "Pass", "****" give "Pass" and test 2, the first to bring the best text.
void CalDiagTree::areaFailuresLocked(uint32_t s, uint32_t a, CalDiagSummary* summary) const
{
    *summary = CalDiagSummary{0, a, 1, " "};
    bool failed = false;
    const CalDiagAreaEntry* area = areaEntry(s, a);
    // Walks the raw list, so failures of hidden tests count even where the display leaves those
    // tests out.
    for (uint32_t t = 1; t <= CAL_DIAG_MAX_TESTS && area->tests[t - 1] != 0; ++t) {
        CalDiagSummary child;
        testFailuresLocked(s, a, t, &child);
        if (child.failures != 0) {
            summary->failures += child.failures;
            // The first failing test in list order gives the id and the position; later ones add
            // to the sum alone.
            if (!failed) {
                std::memcpy(summary->resultId, child.resultId, DIAG_MAX_RSLTID_LEN);
                summary->test = t;
            }
            // From here on texts are no longer ranked, so a passing test behind a failing one
            // cannot replace its id. A failure also displaces a text chosen earlier.
            failed = true;
        } else if (!failed && calDiagDBprioritizeResultIds(child.resultId[0], summary->resultId)) {
            summary->test = t;
        }
    }
}

// Applies the same rule one level up, with the area summaries as children.
void CalDiagTree::subsysFailuresLocked(uint32_t s, CalDiagSummary* summary) const
{
    *summary = CalDiagSummary{0, 1, 1, " "};
    bool failed = false;
    for (uint32_t a = 1; a <= numAreas(s); ++a) {
        CalDiagSummary child;
        areaFailuresLocked(s, a, &child);
        if (child.failures != 0) {
            summary->failures += child.failures;
            if (!failed) {
                std::memcpy(summary->resultId, child.resultId, DIAG_MAX_RSLTID_LEN);
                summary->area = a;
                // The child's test comes along with its area, so area, test and id in the summary
                // describe the same test.
                summary->test = child.test;
            }
            failed = true;
        } else if (!failed && calDiagDBprioritizeResultIds(child.resultId[0], summary->resultId)) {
            summary->area = a;
            summary->test = child.test;
        }
    }
}

// The public forms take the lock and hand over to the Locked ones; the summary is the caller's own
// copy.
void CalDiagTree::testFailures(uint32_t s, uint32_t a, uint32_t t, CalDiagSummary* summary) const
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    testFailuresLocked(s, a, t, summary);
}

void CalDiagTree::areaFailures(uint32_t s, uint32_t a, CalDiagSummary* summary) const
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    areaFailuresLocked(s, a, summary);
}

// One hold spans the whole subsystem, so the total is not mixed from results before and after
// another task's change.
void CalDiagTree::subsysFailures(uint32_t s, CalDiagSummary* summary) const
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    subsysFailuresLocked(s, summary);
}

// Looks at the first character alone and ignores what follows. The output is written on a match
// only.
bool CalDiagTree::findSubsysLevelKey(const char* key, uint32_t* subsys) const
{
    for (uint32_t s = 1; s <= CAL_DIAG_NUM_SUBSYS; ++s) {
        if (subsys_[s].key == key[0]) {
            *subsys = s;
            return true;
        }
    }
    return false;
}

// Area keys repeat between subsystems, so the subsystem has to be settled first. "37" gives
// subsystem 3 and area 6, while "36" is refused because Demuxes is not in Acquisition's list. On
// such a refusal the subsystem has already been written.
bool CalDiagTree::findAreaLevelKey(const char* key, uint32_t* subsys, uint32_t* area) const
{
    if (!findSubsysLevelKey(key, subsys))
        return false;
    for (uint32_t a = 1; a <= numAreas(*subsys); ++a) {
        // Read only after key[0] has matched, so a key of one character ends at its terminator
        // here and matches no area.
        if (areaEntry(*subsys, a)->key == key[1]) {
            *area = a;
            return true;
        }
    }
    return false;
}

// Hidden tests are not found by key, since the count leaves them out. "372" gives subsystem 3,
// area 6, test 2.
bool CalDiagTree::findTestLevelKey(const char* key, uint32_t* subsys, uint32_t* area, uint32_t* test) const
{
    if (!findAreaLevelKey(key, subsys, area))
        return false;
    for (uint32_t t = 1; t <= numTests(*subsys, *area, false); ++t) {
        if (testEntry(*subsys, *area, t)->key == key[2]) {
            *test = t;
            return true;
        }
    }
    return false;
}

// Lists the children of the chosen node, and the selection above it must be valid: s for areas, s
// and a for tests. The caller's array has to hold the longest list that can come. One hold covers
// the whole list, so its lines agree with one another.
void CalDiagTree::level(uint32_t level, uint32_t s, uint32_t a, bool includeHidden, Item* items,
                        uint32_t* count) const
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (level == RSI_LEVEL_SUBSYSTEM) {
        *count = CAL_DIAG_NUM_SUBSYS;
        // Items count from 0 and positions from 1, hence the i + 1 in the calls.
        for (uint32_t i = 0; i < *count; ++i) {
            items[i].name = subsys_[i + 1].name;
            subsysFailuresLocked(i + 1, &items[i].summary);
            items[i].subItems = numAreas(i + 1);
        }
    } else if (level == RSI_LEVEL_AREA) {
        *count = numAreas(s);
        for (uint32_t i = 0; i < *count; ++i) {
            items[i].name = areaEntry(s, i + 1)->name;
            areaFailuresLocked(s, i + 1, &items[i].summary);
            // Follows includeHidden, while the failure sum beside it counts hidden tests in both
            // cases.
            items[i].subItems = numTests(s, i + 1, includeHidden);
        }
    } else {
        *count = numTests(s, a, includeHidden);
        // A level other than subsystem and area ends up here, so callers must screen the level
        // beforehand.
        for (uint32_t i = 0; i < *count; ++i) {
            items[i].name = testEntry(s, a, i + 1)->name;
            testFailuresLocked(s, a, i + 1, &items[i].summary);
            items[i].subItems = 0;
        }
    }
}

CalDiagTree& calDiagTree()
{
    // Never destroyed: tasks may still read it while the program ends.
    static CalDiagTree* tree = new CalDiagTree(subsysList, areaList, testList, CAL_DIAG_TEST_RECORDS);
    return *tree;
}

// ---- the module's calls on the shipped tree

void calDiagDBinit() { calDiagTree().init(); }
// Ends the built state; the tree object itself stays and can be initialised again.
void calDiagDBexit() { calDiagTree().exit(); }
// Resets the results without touching the built flag, so it can be used between runs.
void diagDoClearFailures() { calDiagTree().clearFailures(); }
void calDiagDBinitSubsysResults(uint32_t s) { calDiagTree().initSubsysResults(s); }
void calDiagDBinitAreaResults(uint32_t s, uint32_t a) { calDiagTree().initAreaResults(s, a); }
void calDiagDBinitTestResults(uint32_t s, uint32_t a, uint32_t t) { calDiagTree().initTestResults(s, a, t); }

uint32_t calDiagDBnumSubsys() { return CAL_DIAG_NUM_SUBSYS; }
uint32_t calDiagDBnumAreas(uint32_t s) { return calDiagTree().numAreas(s); }
uint32_t calDiagDBnumTests(uint32_t s, uint32_t a, bool includeHidden)
{
    return calDiagTree().numTests(s, a, includeHidden);
}

const CalDiagSubsysEntry* calDiagDBgetSubsys(uint32_t s) { return calDiagTree().subsysEntry(s); }
// Entries come from constant tables: no lock is needed and the pointers stay valid for the life of
// the program. The positions are not checked here.
const CalDiagAreaEntry* calDiagDBgetArea(uint32_t s, uint32_t a) { return calDiagTree().areaEntry(s, a); }
const CalDiagTestEntry* calDiagDBgetTest(uint32_t s, uint32_t a, uint32_t t)
{
    return calDiagTree().testEntry(s, a, t);
}
// Answers nullptr for an unknown function id, so the result has to be tested before use.
const CalDiagTestEntry* calDiagDBfindTest(uint32_t functionId) { return calDiagTree().findTest(functionId); }
const char* calDiagDBsubsysName(uint32_t s) { return calDiagDBgetSubsys(s)->name; }
const char* calDiagDBareaName(uint32_t s, uint32_t a) { return calDiagDBgetArea(s, a)->name; }
const char* calDiagDBtestName(uint32_t s, uint32_t a, uint32_t t) { return calDiagDBgetTest(s, a, t)->name; }

CalDiagResult calDiagDBgetResult(uint32_t s, uint32_t a, uint32_t t) { return calDiagTree().result(s, a, t); }
void calDiagDBsetResult(uint32_t s, uint32_t a, uint32_t t, const CalDiagResult& result)
{
    calDiagTree().setResult(s, a, t, result);
}

// Pure formatting from the constant tables and the given status; the stored result is not
// consulted.
void calDiagDBcalcID(uint32_t s, uint32_t a, uint32_t t, char status, char* resultId)
{
    calDiagTree().calcId(s, a, t, status, resultId);
}
void calDiagDBtestFailures(uint32_t s, uint32_t a, uint32_t t, CalDiagSummary* summary)
{
    calDiagTree().testFailures(s, a, t, summary);
}
void calDiagDBareaFailures(uint32_t s, uint32_t a, CalDiagSummary* summary)
{
    calDiagTree().areaFailures(s, a, summary);
}
void calDiagDBsubsysFailures(uint32_t s, CalDiagSummary* summary) { calDiagTree().subsysFailures(s, summary); }

bool calDiagDBfindSubsysLevelKey(const char* key, uint32_t* s) { return calDiagTree().findSubsysLevelKey(key, s); }
bool calDiagDBfindAreaLevelKey(const char* key, uint32_t* s, uint32_t* a)
{
    return calDiagTree().findAreaLevelKey(key, s, a);
}
bool calDiagDBfindTestLevelKey(const char* key, uint32_t* s, uint32_t* a, uint32_t* t)
{
    return calDiagTree().findTestLevelKey(key, s, a, t);
}

// ---- validation, shared by the database's and the console's forms

namespace {

// Positions as the callers give them (database values may be negative).
using Pos = int64_t;
// The 64-bit type takes both signed database values and unsigned console values unchanged: -1
// stays -1 and is refused. Position 0 is refused as well, being the illegal record.
bool validSubsys(Pos s) { return s >= 1 && s <= CAL_DIAG_NUM_SUBSYS; }
// The order matters: the number of areas may be asked for only once the subsystem is known to be
// in range.
bool validArea(Pos s, Pos a)
{
    return validSubsys(s) && a >= 1 && a <= calDiagDBnumAreas(static_cast<uint32_t>(s));
}
// A hidden test's position is valid only when hidden tests are included, because the count then
// reaches that far.
bool validTest(Pos s, Pos a, Pos t, bool hidden)
{
    return validArea(s, a) && t >= 1 &&
           t <= calDiagDBnumTests(static_cast<uint32_t>(s), static_cast<uint32_t>(a), hidden);
}

// Negative database values are no position.
uint32_t position(int32_t value) { return value < 0 ? 0 : static_cast<uint32_t>(value); }

// A key of two or three characters looked up at its level; longer ones refused.
// Logs and answers false when it names nothing.
bool keyNamesNode(const char* text, size_t length)
{
    // The positions found are dropped; just the success of the look-up counts here.
    uint32_t s, a, t;
    if (length == 1 && !calDiagDBfindSubsysLevelKey(text, &s)) {
        // The text may be a local buffer of the caller, so the pointer in the message is valid
        // only until that caller returns.
        SYS_syncLogMsg("Test key too long or otherwise invalid: %s\n", reinterpret_cast<_Vx_usr_arg_t>(text));
        return false;
    }
    if (length == 2 && !calDiagDBfindAreaLevelKey(text, &s, &a)) {
        SYS_syncLogMsg("Bad area level test key: %s\n", reinterpret_cast<_Vx_usr_arg_t>(text));
        return false;
    }
    if (length == 3 && !calDiagDBfindTestLevelKey(text, &s, &a, &t)) {
        SYS_syncLogMsg("Bad test level test key: %s\n", reinterpret_cast<_Vx_usr_arg_t>(text));
        return false;
    }
    if (length > 3) {
        SYS_syncLogMsg("Test key too long or otherwise invalid: %s\n", reinterpret_cast<_Vx_usr_arg_t>(text));
        return false;
    }
    // An empty key also arrives here and is accepted: it names no node and so cannot name a wrong
    // one.
    return true;
}

// Returns the plain answer and logs the refused value; the message belongs to the level that
// failed.
bool checkSubsys(Pos s)
{
    if (validSubsys(s))
        return true;
    SYS_logMsg("Bad subsystem index: %d\n", static_cast<int>(s));
    return false;
}

// The subsystem is checked first, so a bad one is logged as such and its area is not looked up.
bool checkArea(Pos s, Pos a)
{
    if (!checkSubsys(s))
        return false;
    if (validArea(s, a))
        return true;
    SYS_logMsg("Bad area index: %d\n", static_cast<int>(a));
    return false;
}

// Follows the same order one level down, so a refused position leaves one message, for its topmost
// wrong part.
bool checkTest(Pos s, Pos a, Pos t, bool hidden)
{
    if (!checkArea(s, a))
        return false;
    if (validTest(s, a, t, hidden))
        return true;
    SYS_logMsg("Bad test index: %d\n", static_cast<int>(t));
    return false;
}

// level: RSI_LEVEL_...; anything else asserts (before any lock is held).
bool checkLast(int level, Pos s, Pos a, Pos last, bool hidden)
{
    // Checks last as a position on the given level. The positions above it are needed just as far
    // as the level goes: s for areas, s and a for tests, none for subsystems.
    switch (level) {
    case RSI_LEVEL_SUBSYSTEM:
        if (validSubsys(last))
            return true;
        SYS_logMsg("[(Last) Bad Subsystem Level Selection]\n");
        return false;
    case RSI_LEVEL_AREA:
        if (validArea(s, last))
            return true;
        SYS_logMsg("[(Last) Bad Area Level Selection]\n");
        return false;
    case RSI_LEVEL_TEST:
        if (validTest(s, a, last, hidden))
            return true;
        SYS_logMsg("[(Last)Bad Test Level Selection]\n");
        return false;
    }
    SYS_ASSERT(illegalDiagLevel);
    // Reached if the assertion returns; the unknown level then counts as refused.
    return false;
}

}  // namespace

// Answers 0 for a good key and 1 for a bad one, the reverse of the console's bool.
int calDiagISDBvalidateTestKey(const dbmsNString* key)
{
    // The count comes from the database and is forced into 0 to DBMS_NSTRING_MAX_CHARS - 1, which
    // leaves a byte for the terminator in the local copy. A key "37" sent with two zero bytes and
    // a count of 4 is cut to length 2 below.
    int32_t length = key->numChars < 0 ? 0 : key->numChars;
    if (length > DBMS_NSTRING_MAX_CHARS - 1)
        length = DBMS_NSTRING_MAX_CHARS - 1;
    // The repair console sends its key zero-padded in a fixed length: the key ends
    // at its first zero.
    length = static_cast<int32_t>(strnlen(key->chars, static_cast<size_t>(length)));
    // A key of no or one character is accepted without a look-up; the console's form does look up
    // a single character.
    if (length <= 1)
        return 0;
    char text[DBMS_NSTRING_MAX_CHARS];
    // The database string need not end in a zero, but the look-up and the log message do, so they
    // work on a terminated copy.
    std::memcpy(text, key->chars, static_cast<size_t>(length));
    text[length] = '\0';
    return keyNamesNode(text, static_cast<size_t>(length)) ? 0 : 1;
}

// Turns the shared check's true into the database's 0 for good and 1 for bad, as the validators
// below do.
int calDiagISDBvalidateSubsys(int32_t subsys) { return checkSubsys(subsys) ? 0 : 1; }

int calDiagISDBvalidateArea(int32_t subsys, int32_t area) { return checkArea(subsys, area) ? 0 : 1; }

// Hidden tests are admitted for exactly CAL_DIAG_ON; another value leaves them out.
int calDiagISDBvalidateTest(int32_t subsys, int32_t area, int32_t test, uint32_t includeHiddenEnum)
{
    return checkTest(subsys, area, test, includeHiddenEnum == CAL_DIAG_ON) ? 0 : 1;
}

// The unnamed parameter keeps the argument list in its expected shape and is not used. An unknown
// level becomes -1, fails the assertion and is answered with 1.
int calDiagISDBvalidateLast(uint32_t levelEnum, int32_t subsys, int32_t area, int32_t, int32_t last,
                            uint32_t includeHiddenEnum)
{
    return checkLast(rsiLevelOf(levelEnum), subsys, area, last, includeHiddenEnum == CAL_DIAG_ON)
               ? 0
               : 1;
}

// The key must end in a zero, as its length is measured. An empty one is accepted before the
// look-up.
bool rsiCalDiagISDBvalidateTestKey(const char* key)
{
    const size_t length = std::strlen(key);
    return length == 0 || keyNamesNode(key, length);
}

// The console's forms hand the check's bool on unchanged, true for a valid position.
bool rsiCalDiagISDBvalidateSubsys(uint32_t subsys) { return checkSubsys(subsys); }
bool rsiCalDiagISDBvalidateArea(uint32_t subsys, uint32_t area) { return checkArea(subsys, area); }
bool rsiCalDiagISDBvalidateTest(uint32_t subsys, uint32_t area, uint32_t test, bool includeHidden)
{
    return checkTest(subsys, area, test, includeHidden);
}
bool rsiCalDiagISDBvalidateLast(uint32_t level, uint32_t subsys, uint32_t area, uint32_t, uint32_t last,
                                bool includeHidden)
{
    // A larger value becomes -1 before the cast, so it ends in the assertion instead of being
    // taken for a level.
    return checkLast(level <= RSI_LEVEL_TEST ? static_cast<int>(level) : -1, subsys, area, last, includeHidden);
}

// ---- the fillers

namespace {

// The level's items, or false (after the assertion) for a level outside the three.
bool levelItems(int level, uint32_t s, uint32_t a, bool hidden, CalDiagTree::Item* items, uint32_t* count)
{
    // CalDiagTree::level would treat an unknown value as the test level, so it is stopped here,
    // before the lock is taken and before items or count are written.
    if (level < 0) {
        SYS_ASSERT(illegalDiagLevel);
        return false;
    }
    calDiagTree().level(static_cast<uint32_t>(level), s, a, hidden, items, count);
    return true;
}

// Picks the position that belongs to the displayed level, so the caller can mark the chosen line.
uint32_t selectedAt(int level, uint32_t s, uint32_t a, uint32_t t)
{
    return level == RSI_LEVEL_SUBSYSTEM ? s : level == RSI_LEVEL_AREA ? a : t;
}

}  // namespace

// The arrays must have room for the longest list of the level. Positions should have been
// validated: a negative one becomes 0, which names no node. The answer is 1 for an unknown level,
// with the outputs untouched, and 0 otherwise.
int calDiagISDBupdateLevel(uint32_t levelEnum, int32_t subsys, int32_t area, int32_t test,
                           int32_t* selected, int32_t* numItems, dbmsNString* names,
                           dbmsNString* resultIds, int32_t* failures, int32_t* subItems,
                           uint32_t includeHiddenEnum)
{
    const int level = rsiLevelOf(levelEnum);
    // One size serves the three levels, so CAL_DIAG_MAX_TESTS must not be smaller than the number
    // of subsystems or of areas in a subsystem.
    CalDiagTree::Item items[CAL_DIAG_MAX_TESTS];
    uint32_t count = 0;
    if (!levelItems(level, position(subsys), position(area), includeHiddenEnum == CAL_DIAG_ON, items, &count))
        return 1;
    *selected = level == RSI_LEVEL_SUBSYSTEM ? subsys : level == RSI_LEVEL_AREA ? area : test;
    *numItems = static_cast<int32_t>(count);
    // The items are copies by now and the tree's lock has been released, so filling the database
    // strings does not hold up a running test.
    for (uint32_t i = 0; i < count; ++i) {
        fillName(&names[i], items[i].name);
        resultIds[i].fillWith(items[i].summary.resultId);
        failures[i] = static_cast<int32_t>(items[i].summary.failures);
        subItems[i] = static_cast<int32_t>(items[i].subItems);
    }
    return 0;
}

// The console's form of the same update, into plain character arrays. With an unknown level it
// returns without writing the outputs, and has no return value to say so.
void rsiCalDiagISDBupdateLevel(uint32_t level, uint32_t subsys, uint32_t area, uint32_t test,
                               uint32_t* selected, uint32_t* numItems,
                               char (*names)[DIAG_MAX_NAME_LEN + 1],
                               char (*resultIds)[DIAG_MAX_RSLTID_LEN], uint32_t* failures,
                               uint32_t* subItems, bool includeHidden)
{
    const int l = level <= RSI_LEVEL_TEST ? static_cast<int>(level) : -1;
    CalDiagTree::Item items[CAL_DIAG_MAX_TESTS];
    uint32_t count = 0;
    if (!levelItems(l, subsys, area, includeHidden, items, &count))
        return;
    *selected = selectedAt(l, subsys, area, test);
    *numItems = count;
    for (uint32_t i = 0; i < count; ++i) {
        copyName(names[i], items[i].name);
        // Copies the full fixed length, terminator included, so both sides must use the same
        // DIAG_MAX_RSLTID_LEN.
        std::memcpy(resultIds[i], items[i].summary.resultId, DIAG_MAX_RSLTID_LEN);
        failures[i] = items[i].summary.failures;
        subItems[i] = items[i].subItems;
    }
}

// Lets the console's form do the work on local buffers and then moves the outcome into the
// database's types. The area and test are outputs: choosing a subsystem selects them anew.
int calDiagISDBupdateSubsysSel(int32_t subsys, dbmsNString* subsysName, int32_t* area,
                               dbmsNString* areaName, int32_t* test, dbmsNString* testName)
{
    char s[DIAG_MAX_NAME_LEN + 1], a[DIAG_MAX_NAME_LEN + 1], t[DIAG_MAX_NAME_LEN + 1];
    uint32_t areaSel = 0, testSel = 0;
    rsiCalDiagISDBupdateSubsysSel(position(subsys), s, &areaSel, a, &testSel, t);
    subsysName->fillWith(s);
    areaName->fillWith(a);
    testName->fillWith(t);
    *area = static_cast<int32_t>(areaSel);
    *test = static_cast<int32_t>(testSel);
    return 0;
}

int calDiagISDBupdateAreaSel(int32_t subsys, int32_t area, dbmsNString* areaName, int32_t* test,
                             dbmsNString* testName)
{
    // Sized for copyName, which writes up to DIAG_MAX_NAME_LEN characters and a terminator.
    char a[DIAG_MAX_NAME_LEN + 1], t[DIAG_MAX_NAME_LEN + 1];
    uint32_t testSel = 0;
    rsiCalDiagISDBupdateAreaSel(position(subsys), position(area), a, &testSel, t);
    areaName->fillWith(a);
    testName->fillWith(t);
    *test = static_cast<int32_t>(testSel);
    return 0;
}

// Names the test at the given position without looking at results. The three positions have to be
// valid, as the tables are read directly.
int calDiagISDBupdateTestSel(int32_t subsys, int32_t area, int32_t test, dbmsNString* testName)
{
    fillName(testName, calDiagDBtestName(position(subsys), position(area), position(test)));
    return 0;
}

// Under one hold of the lock, so the lower selections follow one state of the results.
void rsiCalDiagISDBupdateSubsysSel(uint32_t subsys, char* subsysName, uint32_t* area, char* areaName,
                                   uint32_t* test, char* testName)
{
    std::lock_guard<std::recursive_mutex> hold(calDiagTree().lock());
    copyName(subsysName, calDiagDBsubsysName(subsys));
    CalDiagSummary summary;
    // The summary points to the first failing area, or without failures to the one that gave the
    // best text. If Vertical is the first to fail in Acquisition, area becomes 6, and the call
    // below chooses the test in it by the same rule.
    calDiagDBsubsysFailures(subsys, &summary);
    *area = summary.area;
    rsiCalDiagISDBupdateAreaSel(subsys, *area, areaName, test, testName);
}

void rsiCalDiagISDBupdateAreaSel(uint32_t subsys, uint32_t area, char* areaName, uint32_t* test,
                                 char* testName)
{
    // Taken again when called from the subsystem's form, which the recursive mutex allows; called
    // directly, it keeps summary and names in step.
    std::lock_guard<std::recursive_mutex> hold(calDiagTree().lock());
    copyName(areaName, calDiagDBareaName(subsys, area));
    CalDiagSummary summary;
    calDiagDBareaFailures(subsys, area, &summary);
    *test = summary.test;
    rsiCalDiagISDBupdateTestSel(subsys, area, *test, testName);
}

// Takes no lock, since names come from constant tables that do not change.
void rsiCalDiagISDBupdateTestSel(uint32_t subsys, uint32_t area, uint32_t test, char* testName)
{
    copyName(testName, calDiagDBtestName(subsys, area, test));
}

// Keeps the low eight bits of the value, so pass a small number such as 1 to request an abort and
// 0 to clear it.
void calDiagSetAbortFlag(int flag) { abortFlag = static_cast<uint8_t>(flag); }

// Reading does not clear the flag; a request stays in force until calDiagSetAbortFlag(0).
bool calDiagAborted() { return abortFlag != 0; }

// These names are reached from the shell, so their spelling and parameters are part of its
// interface.
SHELL_FUNC(calDiagDBinit);
SHELL_FUNC(diagDoClearFailures);
SHELL_FUNC(calDiagSetAbortFlag);
SHELL_FUNC(calDiagAborted);
