#include "diagnostics/cal_diag_db.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"

namespace {

struct TestEntry {
    const char* name;
    char key;
};

struct AreaEntry {
    const char* name;
    char key;
    const TestEntry* tests;
    uint32_t numTests;
};

struct SubsysEntry {
    const char* name;
    char key;
    const AreaEntry* areas;
    uint32_t numAreas;
};

#define CAL_DIAG_LIST(a) a, static_cast<uint32_t>(std::size(a))

constexpr TestEntry kProcMemory[] = {{"DRAMWalk1 ", '1'}, {"DRAMCell", '2'}, {"DRAMMarch ", '3'}, {"NVRAM", '4'}};
constexpr TestEntry kProcPci[] = {{"Scan Test", '1'}};
constexpr TestEntry kProcRegisters[] = {{"PAI", '1'}};
constexpr AreaEntry kProcessor[] = {{"Memory", '1', CAL_DIAG_LIST(kProcMemory)},
                                {"PCI Bus", '2', CAL_DIAG_LIST(kProcPci)},
                                {"Registers", '3', CAL_DIAG_LIST(kProcRegisters)}};

constexpr TestEntry kDsyRegisters[] = {{"Display", '1'}};
constexpr AreaEntry kDisplay[] = {{"Registers", '1', CAL_DIAG_LIST(kDsyRegisters)}};

constexpr TestEntry kAcqRegisters[] = {{"DAC", '1'},    {"Demux", '2'}, {"Atten", '3'},
                                   {"Preamp", '4'}, {"PLL", '5'},   {"ADC", '6'}};
constexpr TestEntry kAcqMemory[] = {{"MemData", '1'}, {"MemAddr", '2'}, {"DataFormat", '3'}, {"MemSpeed", '4'}};
constexpr TestEntry kAcqModes[] = {{"SubSample", '1'}, {"PeakDetect", '2'}, {"HiRes", '3'}};
constexpr TestEntry kAcqInterrupt[] = {{"Bit Tests ", '1'}};
constexpr TestEntry kAcqHfStep[] = {{"PhaseCal", '1'}};
constexpr TestEntry kAcqVertical[] = {{"50OhmOvld", '1'}, {"ADC Connects ", '2'}};
constexpr TestEntry kAcqPll[] = {{"Clock Freq", '1'}};
// Keys need not follow positions: the sixth and seventh areas have keys 7 and 8.
constexpr AreaEntry kAcquisition[] = {{"Registers", '1', CAL_DIAG_LIST(kAcqRegisters)},
                                  {"Memory", '2', CAL_DIAG_LIST(kAcqMemory)},
                                  {"Acq Modes", '3', CAL_DIAG_LIST(kAcqModes)},
                                  {"Interrupt", '4', CAL_DIAG_LIST(kAcqInterrupt)},
                                  {"HFStep", '5', CAL_DIAG_LIST(kAcqHfStep)},
                                  {"Vertical", '7', CAL_DIAG_LIST(kAcqVertical)},
                                  {"PLL", '8', CAL_DIAG_LIST(kAcqPll)}};

constexpr TestEntry kTrigRegisters[] = {{"GTL", '1'}, {"BTL", '2'}, {"DTC", '3'}, {"ExtndTrg", '4'}, {"AuxTrig", '5'}};
constexpr TestEntry kTrigLevelComp[] = {
    {"LogicComp1 ", '1'}, {"LogicComp2 ", '2'}, {"LogicComp3 ", '3'}, {"LogicComp4 ", '4'}};
constexpr TestEntry kTrigGtl[] = {{"TICounters", '1'}, {"GTLBigCntrs ", '2'}};
constexpr TestEntry kTrigSerial[] = {
    {"Atten", '1'}, {"Preamp", '2'}, {"DTC", '3'}, {"ExtendedTrg ", '4'}, {"Dacs", '5'}};
constexpr TestEntry kTrigBtl[] = {{"Ch1Edge", '1'},  {"AfterDBE", '2'}, {"AfterDBT", '3'},
                              {"Slewrate", '4'}, {"LineTrig", '5'}, {"BTL", '6'}};
constexpr TestEntry kTrigExtended[] = {{"Glitch", '1'}, {"PulseWidth", '2'}};
constexpr TestEntry kTrigNibble[] = {{"Bus", '1'}};
constexpr AreaEntry kTrigger[] = {{"Registers", '1', CAL_DIAG_LIST(kTrigRegisters)},
                              {"TrgLvlComp", '2', CAL_DIAG_LIST(kTrigLevelComp)},
                              {"GTL", '3', CAL_DIAG_LIST(kTrigGtl)},
                              {"Serial I/O", '4', CAL_DIAG_LIST(kTrigSerial)},
                              {"BTL", '5', CAL_DIAG_LIST(kTrigBtl)},
                              {"Extended", '6', CAL_DIAG_LIST(kTrigExtended)},
                              {"Nibble", '7', CAL_DIAG_LIST(kTrigNibble)}};

constexpr TestEntry kMiscGpib[] = {{"Interface", '1'}};
constexpr TestEntry kMiscFactCal[] = {{"Factory Cal Data", '1'}};
constexpr TestEntry kMiscSpcCal[] = {{"Cal Data", '1'}};
constexpr TestEntry kMiscBank2[] = {{"Factory Bank2", '1'}};
constexpr AreaEntry kMisc[] = {{"GPIB", '1', CAL_DIAG_LIST(kMiscGpib)},
                           {"Factory Cal Integrity", '2', CAL_DIAG_LIST(kMiscFactCal)},
                           {"Cal Integrity (Run Cal)", '3', CAL_DIAG_LIST(kMiscSpcCal)},
                           {"Factory Bank2 Integ", '4', CAL_DIAG_LIST(kMiscBank2)}};

constexpr SubsysEntry kTree[] = {{"Processor", '1', CAL_DIAG_LIST(kProcessor)},
                             {"Display", '2', CAL_DIAG_LIST(kDisplay)},
                             {"Acquisition", '3', CAL_DIAG_LIST(kAcquisition)},
                             {"Trigger", '4', CAL_DIAG_LIST(kTrigger)},
                             {"Misc", '5', CAL_DIAG_LIST(kMisc)}};

constexpr uint32_t kNumSubsys = static_cast<uint32_t>(std::size(kTree));

constexpr uint32_t countTests()
{
    uint32_t n = 0;
    for (const SubsysEntry& s : kTree)
        for (uint32_t a = 0; a < s.numAreas; ++a)
            n += s.areas[a].numTests;
    return n;
}

// One result record per test of the tree.
constexpr uint32_t kNumTests = countTests();
static_assert(kNumTests == 54, "the shipped tree holds 54 tests");

CalDiagResult resultList[kNumTests];
bool resultListBuilt = false;
std::atomic<uint8_t> abortFlag{0};   // set by other tasks, polled between tests

const bool illegalDiagLevel = false;

const SubsysEntry& subsysAt(uint32_t s) { return kTree[s - 1]; }
const AreaEntry& areaAt(uint32_t s, uint32_t a) { return subsysAt(s).areas[a - 1]; }
const TestEntry& testAt(uint32_t s, uint32_t a, uint32_t t) { return areaAt(s, a).tests[t - 1]; }

// Records in tree order: subsystem, then area, then test.
uint32_t resultIndex(uint32_t s, uint32_t a, uint32_t t)
{
    uint32_t index = 0;
    for (uint32_t i = 1; i < s; ++i)
        for (uint32_t j = 1; j <= subsysAt(i).numAreas; ++j)
            index += areaAt(i, j).numTests;
    for (uint32_t j = 1; j < a; ++j)
        index += areaAt(s, j).numTests;
    return index + t - 1;
}

void setId(char* id, const char* text) { std::snprintf(id, DIAG_MAX_RSLTID_LEN, "%s", text); }

// Merges one status into an aggregate id: "Pass" beats "????", which beats
// "****"; a blank status always blanks the id. True when the id was written.
bool prioritizeResultId(char status, char* id)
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
    return false;
}

void fillName(dbmsNString* out, const char* name)
{
    char text[DIAG_MAX_NAME_LEN + 1];
    std::snprintf(text, sizeof text, "%s", name);
    out->fillWith(text);
}

bool validSubsys(int32_t s) { return s >= 1 && static_cast<uint32_t>(s) <= kNumSubsys; }

bool validArea(int32_t s, int32_t a)
{
    return validSubsys(s) && a >= 1 && static_cast<uint32_t>(a) <= calDiagDBnumAreas(static_cast<uint32_t>(s));
}

bool validTest(int32_t s, int32_t a, int32_t t, uint32_t includeHiddenEnum)
{
    return validArea(s, a) && t >= 1 &&
           static_cast<uint32_t>(t) <= calDiagDBnumTests(static_cast<uint32_t>(s), static_cast<uint32_t>(a),
                                                         includeHiddenEnum == CAL_DIAG_ON);
}

}  // namespace

void calDiagDBinit()
{
    if (resultListBuilt)
        return;
    resultListBuilt = true;
    diagDoClearFailures();
}

void diagDoClearFailures()
{
    for (CalDiagResult& r : resultList)
        r = CalDiagResult{CAL_DIAG_NOT_RUN, 0};
}

uint32_t calDiagDBnumSubsys() { return kNumSubsys; }

uint32_t calDiagDBnumAreas(uint32_t subsys) { return subsysAt(subsys).numAreas; }

// No test of the tree is hidden, so the choice changes no count.
uint32_t calDiagDBnumTests(uint32_t subsys, uint32_t area, bool) { return areaAt(subsys, area).numTests; }

const char* calDiagDBsubsysName(uint32_t subsys) { return subsysAt(subsys).name; }
const char* calDiagDBareaName(uint32_t subsys, uint32_t area) { return areaAt(subsys, area).name; }
const char* calDiagDBtestName(uint32_t subsys, uint32_t area, uint32_t test)
{
    return testAt(subsys, area, test).name;
}

CalDiagResult calDiagDBgetResult(uint32_t subsys, uint32_t area, uint32_t test)
{
    return resultList[resultIndex(subsys, area, test)];
}

void calDiagDBsetResult(uint32_t subsys, uint32_t area, uint32_t test, const CalDiagResult& result)
{
    resultList[resultIndex(subsys, area, test)] = result;
}

void calDiagDBtestFailures(uint32_t subsys, uint32_t area, uint32_t test, CalDiagSummary* summary)
{
    const CalDiagResult& r = resultList[resultIndex(subsys, area, test)];
    summary->failures = r.failures;
    summary->area = area;
    summary->test = test;
    if (r.failures != 0) {
        // The failed test's key, 'G' after it for a guard-band failure.
        std::snprintf(summary->resultId, DIAG_MAX_RSLTID_LEN, "%c%c%c%s", subsysAt(subsys).key,
                      areaAt(subsys, area).key, testAt(subsys, area, test).key,
                      r.status == CAL_DIAG_GUARD_BAND ? "G" : "");
        return;
    }
    setId(summary->resultId, " ");
    prioritizeResultId(r.status, summary->resultId);
}

void calDiagDBareaFailures(uint32_t subsys, uint32_t area, CalDiagSummary* summary)
{
    *summary = CalDiagSummary{0, area, 1, " "};
    bool failed = false;
    for (uint32_t t = 1; t <= areaAt(subsys, area).numTests; ++t) {
        CalDiagSummary child;
        calDiagDBtestFailures(subsys, area, t, &child);
        if (child.failures != 0) {
            summary->failures += child.failures;
            if (!failed) {
                std::memcpy(summary->resultId, child.resultId, DIAG_MAX_RSLTID_LEN);
                summary->test = t;
            }
            failed = true;
        } else if (!failed && prioritizeResultId(child.resultId[0], summary->resultId)) {
            summary->test = t;
        }
    }
}

void calDiagDBsubsysFailures(uint32_t subsys, CalDiagSummary* summary)
{
    *summary = CalDiagSummary{0, 1, 1, " "};
    bool failed = false;
    for (uint32_t a = 1; a <= subsysAt(subsys).numAreas; ++a) {
        CalDiagSummary child;
        calDiagDBareaFailures(subsys, a, &child);
        if (child.failures != 0) {
            summary->failures += child.failures;
            if (!failed) {
                std::memcpy(summary->resultId, child.resultId, DIAG_MAX_RSLTID_LEN);
                summary->area = a;
                summary->test = child.test;
            }
            failed = true;
        } else if (!failed && prioritizeResultId(child.resultId[0], summary->resultId)) {
            summary->area = a;
            summary->test = child.test;
        }
    }
}

bool calDiagDBfindSubsysLevelKey(const char* key, uint32_t* subsys)
{
    for (uint32_t s = 1; s <= kNumSubsys; ++s) {
        if (subsysAt(s).key == key[0]) {
            *subsys = s;
            return true;
        }
    }
    return false;
}

bool calDiagDBfindAreaLevelKey(const char* key, uint32_t* subsys, uint32_t* area)
{
    if (!calDiagDBfindSubsysLevelKey(key, subsys))
        return false;
    for (uint32_t a = 1; a <= calDiagDBnumAreas(*subsys); ++a) {
        if (areaAt(*subsys, a).key == key[1]) {
            *area = a;
            return true;
        }
    }
    return false;
}

bool calDiagDBfindTestLevelKey(const char* key, uint32_t* subsys, uint32_t* area, uint32_t* test)
{
    if (!calDiagDBfindAreaLevelKey(key, subsys, area))
        return false;
    for (uint32_t t = 1; t <= calDiagDBnumTests(*subsys, *area, false); ++t) {
        if (testAt(*subsys, *area, t).key == key[2]) {
            *test = t;
            return true;
        }
    }
    return false;
}

int calDiagISDBvalidateTestKey(const dbmsNString* key)
{
    int32_t length = key->numChars < 0 ? 0 : key->numChars;
    if (length > DBMS_NSTRING_MAX_CHARS - 1)
        length = DBMS_NSTRING_MAX_CHARS - 1;
    if (length <= 1)
        return 0;
    char text[DBMS_NSTRING_MAX_CHARS];
    std::memcpy(text, key->chars, static_cast<size_t>(length));
    text[length] = '\0';
    uint32_t s, a, t;
    if (length == 2 && !calDiagDBfindAreaLevelKey(text, &s, &a)) {
        SYS_syncLogMsg("Bad area level test key: %s\n", reinterpret_cast<_Vx_usr_arg_t>(text));
        return 1;
    }
    if (length == 3 && !calDiagDBfindTestLevelKey(text, &s, &a, &t)) {
        SYS_syncLogMsg("Bad test level test key: %s\n", reinterpret_cast<_Vx_usr_arg_t>(text));
        return 1;
    }
    if (length > 3) {
        SYS_syncLogMsg("Test key too long or otherwise invalid: %s\n", reinterpret_cast<_Vx_usr_arg_t>(text));
        return 1;
    }
    return 0;
}

int calDiagISDBvalidateSubsys(int32_t subsys)
{
    if (validSubsys(subsys))
        return 0;
    SYS_logMsg("Bad subsystem index: %d\n", subsys);
    return 1;
}

int calDiagISDBvalidateArea(int32_t subsys, int32_t area)
{
    if (calDiagISDBvalidateSubsys(subsys) != 0)
        return 1;
    if (validArea(subsys, area))
        return 0;
    SYS_logMsg("Bad area index: %d\n", area);
    return 1;
}

int calDiagISDBvalidateTest(int32_t subsys, int32_t area, int32_t test, uint32_t includeHiddenEnum)
{
    if (calDiagISDBvalidateArea(subsys, area) != 0)
        return 1;
    if (validTest(subsys, area, test, includeHiddenEnum))
        return 0;
    SYS_logMsg("Bad test index: %d\n", test);
    return 1;
}

int calDiagISDBvalidateLast(uint32_t levelEnum, int32_t subsys, int32_t area, int32_t, int32_t last,
                            uint32_t includeHiddenEnum)
{
    switch (levelEnum) {
    case CAL_DIAG_LEVEL_SUBSYSTEM:
        if (validSubsys(last))
            return 0;
        SYS_logMsg("[(Last) Bad Subsystem Level Selection]\n");
        return 1;
    case CAL_DIAG_LEVEL_AREA:
        if (validArea(subsys, last))
            return 0;
        SYS_logMsg("[(Last) Bad Area Level Selection]\n");
        return 1;
    case CAL_DIAG_LEVEL_TEST:
        if (validTest(subsys, area, last, includeHiddenEnum))
            return 0;
        SYS_logMsg("[(Last)Bad Test Level Selection]\n");
        return 1;
    }
    SYS_ASSERT(illegalDiagLevel);
    return 1;
}

int calDiagISDBupdateLevel(uint32_t levelEnum, int32_t subsys, int32_t area, int32_t test,
                           int32_t* selected, int32_t* numItems, dbmsNString* names,
                           dbmsNString* resultIds, int32_t* failures, int32_t* subItems,
                           uint32_t includeHiddenEnum)
{
    const uint32_t s = static_cast<uint32_t>(subsys);
    const uint32_t a = static_cast<uint32_t>(area);
    const bool hidden = includeHiddenEnum == CAL_DIAG_ON;
    uint32_t count = 0;
    switch (levelEnum) {
    case CAL_DIAG_LEVEL_SUBSYSTEM:
        count = kNumSubsys;
        *selected = subsys;
        break;
    case CAL_DIAG_LEVEL_AREA:
        count = calDiagDBnumAreas(s);
        *selected = area;
        break;
    case CAL_DIAG_LEVEL_TEST:
        count = calDiagDBnumTests(s, a, hidden);
        *selected = test;
        break;
    default:
        SYS_ASSERT(illegalDiagLevel);
        return 1;
    }
    *numItems = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        CalDiagSummary summary;
        const char* name;
        int32_t below;
        if (levelEnum == CAL_DIAG_LEVEL_SUBSYSTEM) {
            calDiagDBsubsysFailures(i + 1, &summary);
            name = calDiagDBsubsysName(i + 1);
            below = static_cast<int32_t>(calDiagDBnumAreas(i + 1));
        } else if (levelEnum == CAL_DIAG_LEVEL_AREA) {
            calDiagDBareaFailures(s, i + 1, &summary);
            name = calDiagDBareaName(s, i + 1);
            below = static_cast<int32_t>(calDiagDBnumTests(s, i + 1, hidden));
        } else {
            calDiagDBtestFailures(s, a, i + 1, &summary);
            name = calDiagDBtestName(s, a, i + 1);
            below = 0;
        }
        fillName(&names[i], name);
        resultIds[i].fillWith(summary.resultId);
        failures[i] = static_cast<int32_t>(summary.failures);
        subItems[i] = below;
    }
    return 0;
}

int calDiagISDBupdateSubsysSel(int32_t subsys, dbmsNString* subsysName, int32_t* area,
                               dbmsNString* areaName, int32_t* test, dbmsNString* testName)
{
    fillName(subsysName, calDiagDBsubsysName(static_cast<uint32_t>(subsys)));
    CalDiagSummary summary;
    calDiagDBsubsysFailures(static_cast<uint32_t>(subsys), &summary);
    *area = static_cast<int32_t>(summary.area);
    return calDiagISDBupdateAreaSel(subsys, *area, areaName, test, testName);
}

int calDiagISDBupdateAreaSel(int32_t subsys, int32_t area, dbmsNString* areaName, int32_t* test,
                             dbmsNString* testName)
{
    const uint32_t s = static_cast<uint32_t>(subsys);
    const uint32_t a = static_cast<uint32_t>(area);
    fillName(areaName, calDiagDBareaName(s, a));
    CalDiagSummary summary;
    calDiagDBareaFailures(s, a, &summary);
    *test = static_cast<int32_t>(summary.test);
    return calDiagISDBupdateTestSel(subsys, area, *test, testName);
}

int calDiagISDBupdateTestSel(int32_t subsys, int32_t area, int32_t test, dbmsNString* testName)
{
    fillName(testName, calDiagDBtestName(static_cast<uint32_t>(subsys), static_cast<uint32_t>(area),
                                         static_cast<uint32_t>(test)));
    return 0;
}

void calDiagSetAbortFlag(int flag) { abortFlag = static_cast<uint8_t>(flag); }

bool calDiagAborted() { return abortFlag != 0; }

SHELL_FUNC(calDiagDBinit);
SHELL_FUNC(diagDoClearFailures);
SHELL_FUNC(calDiagSetAbortFlag);
SHELL_FUNC(calDiagAborted);
