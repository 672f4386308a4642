#include "diagnostics/cal_diag_mgr.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <mutex>

#include "diagnostics/cal_diag_db.h"
#include "diagnostics/cal_diag_exec.h"
#include "diagnostics/diag_err_log.h"
#include "diagnostics/powerup_diags.h"
#include "diagnostics/rsi_console_vars.h"
#include "mapper/up_data_sender.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "taskLib.h"

CalDiagRequestInputs calDiagInputs;
int32_t calDiagManagerActive = 0;
int32_t calDiagManagerRuns = 0;
int32_t calDiagLastRequest = 0;
std::atomic<int32_t> CalDiagPowerUpDiagsFinished{1};
uint32_t CalDiagDebugTrace = 0;

namespace {

// diagResp_* and the request, as the database defines them.
constexpr uint32_t kDiagRespLoops = 0x00CE8054;
constexpr uint32_t kDiagRespItemResult = 0x00CE0068;
constexpr uint32_t kDiagRespItemFailures = 0x00CD8054;
constexpr uint32_t kDiagRespDiagResultsMessage = 0x00CD4068;
constexpr uint32_t kDiagRespDiagResults = 0x00CD0068;
constexpr uint32_t kDiagRespCalResultsMessage = 0x00CCC068;
constexpr uint32_t kDiagRespCalResults = 0x00CC8068;
constexpr uint32_t kDiagCalDiagRequest = 0x00C8C0F0;
constexpr int32_t kDiagNoRequestEnum = 0x00888004;   // DIAGnoRequest

constexpr int32_t kMaxCount = 2147483647;

std::atomic<int32_t> execState{CAL_DIAG_COMPLETED};
int32_t haltFlag = 0;
bool firstFailure = false;
char errRsltID[DIAG_MAX_RSLTID_LEN] = "P";
char errRsltMsg[DIAG_KEPT_RSLTMSG_LEN + 1] = "";
char returnMsg[DIAG_MAX_RETURNMSG_LEN + 1] = "";
// A key that names no node: the run reports it instead of success.
char invalidKey[sizeof calDiagInputs.testKey] = "";
int32_t rtlPowerUpLoops = 0;
std::FILE* diagStream = nullptr;
bool diagStreamOpen = false;

const bool illegalRequest = false;
const bool illegalLevel = false;

void copyKept(char* out, const char* text)
{
    std::snprintf(out, DIAG_KEPT_RSLTMSG_LEN + 1, "%s", text != nullptr ? text : "");
}

MapperUpDataSender* immediate() { return UpMapperQueues[UPQ_IMMEDIATE]; }

TestParams_s runParams(uint32_t subsys)
{
    TestParams_s p{};
    p.subsystem = calDiagDBgetSubsys(subsys)->key;
    p.selector = 0;
    p.guardBand = static_cast<char>(calDiagInputs.guardBand);
    p.verbose = static_cast<char>(calDiagInputs.debug);
    p.console = static_cast<char>(calDiagInputs.console);
    return p;
}

void runOneTest(uint32_t s, uint32_t a, uint32_t t, TestParams_s* params)
{
    char text[kCalDiagResultBytes];
    const char status = executeTest(calDiagDBgetTest(s, a, t), params, text);
    updateResults(s, a, t, status, text);
}

int32_t bumped(int32_t count) { return count < kMaxCount ? count + 1 : count; }

void diagSubsystemLevel()
{
    const CalDiagRequestInputs& in = calDiagInputs;
    SYS_ASSERT(in.selLast >= in.selSubsys);
    if (in.clearFailures)
        for (int32_t s = in.selSubsys; s <= in.selLast; ++s)
            calDiagDBinitSubsysResults(static_cast<uint32_t>(s));
    int32_t passes = 0;
    do {
        bool completed = true;
        int32_t s = in.selSubsys;
        for (; s <= in.selLast && execState.load() == CAL_DIAG_RUNNING; ++s)
            completed = executeSubsystem(static_cast<uint32_t>(s));
        if (s > in.selLast && completed) {
            passes = bumped(passes);
            if (in.loop && execState.load() == CAL_DIAG_RUNNING)
                upMapLoopCount(passes);
        }
    } while (execState.load() == CAL_DIAG_RUNNING && in.loop);
    upMapLoopCount(passes);
    for (int32_t s = in.selSubsys; s <= in.selLast; ++s)
        upMapSubsysResults(static_cast<uint32_t>(s));
}

void diagAreaLevel()
{
    const CalDiagRequestInputs& in = calDiagInputs;
    SYS_ASSERT(in.selLast >= in.selArea);
    const auto s = static_cast<uint32_t>(in.selSubsys);
    if (in.clearFailures)
        for (int32_t a = in.selArea; a <= in.selLast; ++a)
            calDiagDBinitAreaResults(s, static_cast<uint32_t>(a));
    int32_t passes = 0;
    do {
        bool completed = true;
        int32_t a = in.selArea;
        for (; a <= in.selLast && execState.load() == CAL_DIAG_RUNNING; ++a)
            completed = executeArea(s, static_cast<uint32_t>(a));
        if (a > in.selLast && completed) {
            passes = bumped(passes);
            if (in.loop && execState.load() == CAL_DIAG_RUNNING)
                upMapLoopCount(passes);
        }
    } while (execState.load() == CAL_DIAG_RUNNING && in.loop);
    upMapLoopCount(passes);
    for (int32_t a = in.selArea; a <= in.selLast; ++a)
        upMapAreaResults(s, static_cast<uint32_t>(a));
}

void diagTestLevel()
{
    const CalDiagRequestInputs& in = calDiagInputs;
    SYS_ASSERT(in.selLast >= in.selTest);
    const auto s = static_cast<uint32_t>(in.selSubsys);
    const auto a = static_cast<uint32_t>(in.selArea);
    if (in.clearFailures)
        for (int32_t t = in.selTest; t <= in.selLast; ++t)
            calDiagDBinitTestResults(s, a, static_cast<uint32_t>(t));
    TestParams_s params = runParams(s);
    int32_t passes = 0;
    do {
        int32_t t = in.selTest;
        for (; t <= in.selLast && execState.load() == CAL_DIAG_RUNNING; ++t) {
            const CalDiagTestEntry* test = calDiagDBgetTest(s, a, static_cast<uint32_t>(t));
            if ((test->flags & TEST_ALONE_ONLY) != 0 && in.selTest != in.selLast)
                continue;
            runOneTest(s, a, static_cast<uint32_t>(t), &params);
        }
        if (t > in.selLast) {
            passes = bumped(passes);
            if (in.loop && execState.load() == CAL_DIAG_RUNNING)
                upMapLoopCount(passes);
        }
    } while (execState.load() == CAL_DIAG_RUNNING && in.loop);
    upMapLoopCount(passes);
    for (int32_t t = in.selTest; t <= in.selLast; ++t)
        upMapTestResults(s, a, static_cast<uint32_t>(t));
}

void publishSummary(int32_t item, const CalDiagSummary& summary)
{
    SYS_ASSERT(item - 1 < DIAG_MAX_ITEMS);
    rsiMirrorItem(item, summary.failures, summary.resultId);
    upMapLong(kDiagRespItemFailures, item - 1, static_cast<int32_t>(summary.failures));
    upMapString(kDiagRespItemResult, item - 1, summary.resultId);
}

}  // namespace

void calDiagManagerInit()
{
    rtlCalDiagRequest = CAL_DIAG_NO_REQUEST;
    calDiagManagerActive = 1;
}

void calDiagManagerExit() { calDiagManagerActive = 0; }

void calDiagManagerBeginRun()
{
    firstFailure = false;
    invalidKey[0] = '\0';
    std::snprintf(errRsltID, sizeof errRsltID, "P");
    errRsltMsg[0] = '\0';
}

void calDiagManager()
{
    ++calDiagManagerRuns;
    calDiagLastRequest = rtlCalDiagRequest;
    calDiagSetAbortFlag(0);
    execState.store(CAL_DIAG_RUNNING);
    calDiagManagerBeginRun();
    calDiagDBinit();
    if (calDiagInputs.debug && !diagStreamOpen)
        calDiagMsgOut(stderr);
    switch (rtlCalDiagRequest) {
    case CAL_DIAG_POWERUP_REQUEST:
        calDiagMsg("\nExecuting Powerup diags ... \n");
        haltFlag = 0;
        powerupManager();
        break;
    case CAL_DIAG_TEST_REQUEST:
        calDiagMsg("\nTEST EXECUTION begin\n");
        haltFlag = 1;
        testManager();
        calDiagMsg("\nTEST EXECUTION finished\n");
        break;
    case CAL_DIAG_DIAG_REQUEST:
        calDiagMsg("\nDIAGNOSTIC EXECUTION begin\n");
        haltFlag = calDiagInputs.halt;
        diagManager();
        calDiagMsg("\nDIAGNOSTIC EXECUTION finished\n");
        break;
    case CAL_DIAG_NO_REQUEST:
        if (calDiagInputs.debug)
            calDiagMsg("\ncalDiagManager:  NO REQUEST!\n");
        execState.store(CAL_DIAG_COMPLETED);
        return;
    default:
        SYS_ASSERT(illegalRequest);
        return;
    }
    updateFinalResults();
}

char executeTest(const CalDiagTestEntry* test, TestParams_s* params, char* resultText)
{
    if (calDiagInputs.debug)
        calDiagMsg("\nExecuting --> %s\n", test->name);
    const auto id = static_cast<int32_t>(test->functionId);
    SYS_ASSERT((id >= 0) && (id < CALDIAG_NUM_FUNCS));
    SYS_ASSERT(CalDiagFuncTable[id].function == nullptr || id == CalDiagFuncTable[id].index);
    // An id whose test is not built yet fails with its "no test at index" text.
    const auto status = static_cast<char>(calDiagRun(id, params, resultText, kCalDiagResultBytes) & 0xFF);
    updateExecState(status);
    return status;
}

void updateExecState(char status)
{
    if (execState.load() != CAL_DIAG_RUNNING)
        return;
    // Only the abort flag stops a run: the console's input is the shell's, read
    // ahead into its stream, and a look at it from this task would take its lines.
    if (calDiagAborted())
        execState.store(CAL_DIAG_ABORTED);
    else if (haltFlag && (status == CAL_DIAG_FAIL || status == CAL_DIAG_GUARD_BAND))
        execState.store(CAL_DIAG_HALTED);
}

bool executeArea(uint32_t subsys, uint32_t area)
{
    TestParams_s params = runParams(subsys);
    const uint32_t count = calDiagDBnumTests(subsys, area, calDiagInputs.console != 0);
    uint32_t t = 1;
    for (; t <= count && (t == 1 || execState.load() == CAL_DIAG_RUNNING); ++t)
        runOneTest(subsys, area, t, &params);
    return t > count;
}

bool executeSubsystem(uint32_t subsys)
{
    const uint32_t count = calDiagDBnumAreas(subsys);
    bool completed = true;
    uint32_t a = 1;
    for (; a <= count && completed && execState.load() == CAL_DIAG_RUNNING; ++a)
        completed = executeArea(subsys, a);
    return completed && a > count;
}

void testManager()
{
    const char* key = calDiagInputs.testKey;
    uint32_t s = 0, a = 0, t = 0;
    // The log prints later: it gets the run's own copy of the key.
    auto invalid = [key](const char* format) {
        std::snprintf(invalidKey, sizeof invalidKey, "%s", key);
        SYS_logMsg(format, reinterpret_cast<_Vx_usr_arg_t>(invalidKey));
    };
    switch (std::strlen(key)) {
    case 0:
        for (s = 1; s <= calDiagDBnumSubsys() && execState.load() == CAL_DIAG_RUNNING; ++s)
            executeSubsystem(s);
        break;
    case 1:
        if (calDiagDBfindSubsysLevelKey(key, &s))
            executeSubsystem(s);
        else
            invalid("testManager: Invalid subsystem key: %s\n");
        break;
    case 2:
        if (calDiagDBfindAreaLevelKey(key, &s, &a))
            executeArea(s, a);
        else
            invalid("testManager: Invalid area keys: %s\n");
        break;
    case 3:
        if (calDiagDBfindTestLevelKey(key, &s, &a, &t)) {
            TestParams_s params = runParams(s);
            if ((calDiagDBgetTest(s, a, t)->flags & TEST_ALONE_ONLY) == 0)
                runOneTest(s, a, t, &params);
        } else {
            invalid("testManager: Invalid test keys: %s\n");
        }
        break;
    default:
        invalid("testManager: Invalid Key string  - too long: %s\n");
        break;
    }
}

void diagManager()
{
    switch (calDiagInputs.level) {
    case 0:
        diagSubsystemLevel();
        break;
    case 1:
        diagAreaLevel();
        break;
    case 2:
        diagTestLevel();
        break;
    default:
        SYS_ASSERT(illegalLevel);
    }
}

void updateResults(uint32_t subsys, uint32_t area, uint32_t test, char status, const char* resultText)
{
    size_t msgLen;
    SYS_ASSERT((msgLen = std::strlen(resultText)) < DIAG_MAX_RSLTMSG_LEN);
    if (msgLen > static_cast<size_t>(DIAG_KEPT_RSLTMSG_LEN))
        calDiagMsg("\nTest result too big: %d chars\n", static_cast<int>(msgLen));
    const bool failed = status == CAL_DIAG_FAIL || status == CAL_DIAG_GUARD_BAND;
    if (rtlCalDiagRequest != CAL_DIAG_TEST_REQUEST && rtlCalDiagRequest != CAL_DIAG_CAL_REQUEST) {
        CalDiagResult r = calDiagDBgetResult(subsys, area, test);
        r.status = status;
        if (failed && r.failures < static_cast<uint32_t>(kMaxCount))
            ++r.failures;
        calDiagDBsetResult(subsys, area, test, r);
    }
    if (failed) {
        calDiagDBcalcID(subsys, area, test, status, errRsltID);
        char kept[DIAG_KEPT_RSLTMSG_LEN + 1];
        copyKept(kept, resultText);
        calDiagLogFailure(errRsltID, kept);
        if (!firstFailure) {
            firstFailure = true;
            copyKept(errRsltMsg, resultText);
        }
    } else if (!firstFailure) {
        errRsltID[0] = status;
        errRsltID[1] = '\0';
        copyKept(errRsltMsg, resultText);
    }
    if (calDiagInputs.debug)
        calDiagMsg(" %c ==>  %s-->%s-->%s\n     %s\n", status, calDiagDBsubsysName(subsys),
                   calDiagDBareaName(subsys, area), calDiagDBtestName(subsys, area, test), resultText);
}

void updateFinalResults()
{
    if (!firstFailure) {
        char merged[DIAG_MAX_RSLTID_LEN] = " ";
        calDiagDBprioritizeResultIds(errRsltID[0], merged);
        std::snprintf(errRsltID, sizeof errRsltID, "%s", merged);
    }
    const char* word = nullptr;
    switch (rtlCalDiagRequest) {
    case CAL_DIAG_POWERUP_REQUEST:
        word = "POWERUP";
        break;
    case CAL_DIAG_TEST_REQUEST:
        word = "TEST";
        break;
    case CAL_DIAG_CAL_REQUEST:
        word = "COMP";
        break;
    case CAL_DIAG_DIAG_REQUEST:
        word = "DIAG";
        break;
    default:
        SYS_ASSERT(illegalRequest);
        return;
    }
    const char* state;
    switch (execState.load()) {
    case CAL_DIAG_HALTED:
        state = " HALTED";
        break;
    case CAL_DIAG_ABORTED:
        state = " ABORTED";
        break;
    default:
        execState.store(CAL_DIAG_COMPLETED);
        state = " COMPLETED";
        break;
    }
    char text[2 * DIAG_MAX_RETURNMSG_LEN];
    if (firstFailure) {
        std::snprintf(text, sizeof text, "%s%s, %s", word, state, errRsltMsg);
    } else if (invalidKey[0] != '\0') {
        // Nothing ran: no success to report.
        std::snprintf(errRsltID, sizeof errRsltID, "????");
        std::snprintf(text, sizeof text, "%s%s, INVALID TEST KEY %s", word, state, invalidKey);
    } else {
        std::snprintf(text, sizeof text, "%s%s, NO FAILURES", word, state);
    }
    SYS_ASSERT(std::strlen(text) <= static_cast<size_t>(DIAG_MAX_RETURNMSG_LEN));
    std::memcpy(returnMsg, text, std::strlen(text) + 1);
    if (rtlCalDiagRequest == CAL_DIAG_POWERUP_REQUEST)
        rsiMirrorLoops(rtlPowerUpLoops);
    rsiMirrorFinal(returnMsg, errRsltID);
    if (rtlCalDiagRequest != CAL_DIAG_CAL_REQUEST) {
        upMapString(kDiagRespDiagResultsMessage, -1, returnMsg);
        upMapString(kDiagRespDiagResults, -1, errRsltID);
    }
}

void calDiagUpMapFinalResults()
{
    upMapString(kDiagRespCalResultsMessage, -1, returnMsg);
    upMapString(kDiagRespCalResults, -1, errRsltID);
    if (rtlCalDiagRequest == CAL_DIAG_POWERUP_REQUEST)
        upMapLong(kDiagRespLoops, -1, rtlPowerUpLoops);
    upMapLong(kDiagCalDiagRequest, -1, kDiagNoRequestEnum);
    // Last: the repair console waits for this before it reads the results.
    rsiMirrorRequestDone();
}

void upMapLong(uint32_t paramId, int32_t element, int32_t value)
{
    MapperUpDataSender* q = immediate();
    if (q == nullptr)
        return;
    upQueueLock(UPQ_IMMEDIATE);
    if (element < 0)
        q->sendLong(paramId, value);
    else
        q->sendLongAt(paramId, element, value);
    q->sendEot();
    upQueueUnlock(UPQ_IMMEDIATE);
}

void upMapString(uint32_t paramId, int32_t element, const char* text)
{
    MapperUpDataSender* q = immediate();
    if (q == nullptr)
        return;
    upQueueLock(UPQ_IMMEDIATE);
    if (element < 0)
        q->sendString(paramId, text);
    else
        q->sendStringAt(paramId, element, text);
    q->sendEot();
    upQueueUnlock(UPQ_IMMEDIATE);
}

void upMapLoopCount(int32_t count)
{
    rsiMirrorLoops(count);
    upMapLong(kDiagRespLoops, -1, count);
}

void upMapSubsysResults(uint32_t subsys)
{
    CalDiagSummary summary{};
    calDiagDBsubsysFailures(subsys, &summary);
    publishSummary(static_cast<int32_t>(subsys), summary);
}

void upMapAreaResults(uint32_t subsys, uint32_t area)
{
    CalDiagSummary summary{};
    calDiagDBareaFailures(subsys, area, &summary);
    publishSummary(static_cast<int32_t>(area), summary);
}

void upMapTestResults(uint32_t subsys, uint32_t area, uint32_t test)
{
    CalDiagSummary summary{};
    calDiagDBtestFailures(subsys, area, test, &summary);
    publishSummary(static_cast<int32_t>(test), summary);
}

int32_t calDiagExecState() { return execState.load(); }
bool diagsAreRunning() { return execState.load() == CAL_DIAG_RUNNING; }
void calDiagExecSetRunningForTest(bool running) { execState.store(running ? CAL_DIAG_RUNNING : CAL_DIAG_COMPLETED); }
const char* calDiagResultMessage() { return errRsltMsg; }
int32_t calDiagPowerUpLoops() { return rtlPowerUpLoops; }
void calDiagSetPowerUpLoops(int32_t loops) { rtlPowerUpLoops = loops; }

void calDiagMsg(const char* format, ...)
{
    if (!diagStreamOpen || diagStream == nullptr)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(diagStream, format, args);
    va_end(args);
    std::fflush(diagStream);
}

void calDiagMsgOut(std::FILE* stream)
{
    diagStream = stream;
    diagStreamOpen = stream != nullptr;
}

void calDiagDebugSet(int32_t flag)
{
    calDiagInputs.debug = flag;
    if (flag && !diagStreamOpen)
        calDiagMsgOut(stderr);
}

int32_t calDiagDebug() { return calDiagInputs.debug; }

namespace {

void traceBefore(const char* name, char key)
{
    if (CalDiagDebugTrace & 0x1) {
        std::printf("Test Name: %s\n", name);
        std::printf("  Subsys Key: %c\n", key);
    }
}

void traceAfter(char status, const char* text)
{
    if (CalDiagDebugTrace & 0x1) {
        std::printf("  Test Status: %c\n", status);
        std::printf("  Result Mesg: %s\n", text);
    }
}

}  // namespace

int32_t calDiagExecuteTest(int32_t functionId, int32_t subsysKey)
{
    TestParams_s params{static_cast<char>(subsysKey), 0, 0, 0, 0};
    char text[kCalDiagResultBytes];
    const CalDiagTestEntry* test = calDiagDBfindTest(static_cast<uint32_t>(functionId));
    traceBefore(test != nullptr ? test->name : "", params.subsystem);
    const auto status = static_cast<char>(calDiagRun(functionId, &params, text, kCalDiagResultBytes) & 0xFF);
    traceAfter(status, text);
    return status;
}

int32_t calDiagRunCalTest(CalDiagFunc function, int32_t subsys, int32_t debug, int32_t guard, int32_t selector)
{
    const CalDiagEntry* entry = calDiagGetFuncTableEntryByFunc(function);
    if (entry == nullptr) {
        std::printf("\n!! THAT FUNCTION IS NOT VALID !!\n");
        return 0;
    }
    const CalDiagTestEntry* test = calDiagDBfindTest(static_cast<uint32_t>(entry->index));
    SYS_ASSERT(test != nullptr);
    TestParams_s params{static_cast<char>('0' + subsys), static_cast<char>(selector), static_cast<char>(guard),
                        static_cast<char>(debug), 0};
    char text[kCalDiagResultBytes] = {};
    traceBefore(test->name, params.subsystem);
    const auto status = static_cast<char>(function(&params, text) & 0xFF);
    traceAfter(status, text);
    return status;
}

int32_t calDiagSpawnCalTest(CalDiagFunc function, int32_t subsys, int32_t debug, int32_t guard, int32_t selector)
{
    return taskSpawn("DIAGrun", 90, 0, 32768, calDiagRunCalTest, reinterpret_cast<_Vx_usr_arg_t>(function), subsys,
                     debug, guard, selector);
}

void printAllDiagTests()
{
    for (uint32_t s = 1; s <= calDiagDBnumSubsys(); ++s) {
        std::printf("\n%d %s::\n", static_cast<int>(s), calDiagDBsubsysName(s));
        for (uint32_t a = 1; a <= calDiagDBnumAreas(s); ++a) {
            std::printf("\t%d%c %s:\n", static_cast<int>(s), calDiagDBgetArea(s, a)->key, calDiagDBareaName(s, a));
            for (uint32_t t = 1; t <= calDiagDBnumTests(s, a, false); ++t) {
                const CalDiagTestEntry* test = calDiagDBgetTest(s, a, t);
                const bool user = (test->flags & TEST_PU_USER) != 0;
                const bool factory = (test->flags & TEST_PU_FACTORY) != 0;
                const char* pu = user && factory ? "puBoth" : factory ? "puFactory" : user ? "puUser" : "      ";
                std::printf("\t\t%d%c%c %s \t\t%s\n", static_cast<int>(s), calDiagDBgetArea(s, a)->key, test->key,
                            test->name, pu);
            }
        }
    }
}

SHELL_FUNC(calDiagExecuteTest);
SHELL_FUNC(calDiagRunCalTest);
SHELL_FUNC(calDiagSpawnCalTest);
SHELL_FUNC(printAllDiagTests);
SHELL_FUNC(calDiagDebugSet);
SHELL_VAR(CalDiagDebugTrace);
SHELL_VAR(calDiagManagerActive);
SHELL_VAR(calDiagManagerRuns);
SHELL_VAR(calDiagLastRequest);
