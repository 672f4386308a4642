/*
 * Carries out the power-up sequence and reports its outcome. runPowerupDiags takes the request
 * left by the first mapping, sends a running status, and either spawns a task whose manager run
 * walks the test tree or, with the tests disabled, does the phase calibration alone. Both ways end
 * by setting CalDiagPowerUpDiagsFinished; then the counts and the pass or fail status go to the
 * immediate up queue and the hold on acquisitions is lifted. Failures gather in file-level state:
 * a tally and texts during a pass, then subsystem counts read back from the result database, so
 * updatePuResults must run before those counts are printed or sent.
 */
#include "diagnostics/powerup_diags.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "diagnostics/cal_diag_db.h"
#include "diagnostics/cal_diag_exec.h"
#include "diagnostics/cal_diag_mgr.h"
#include "diagnostics/diag_err_log.h"
#include "mapper/up_data_sender.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "sysLib.h"
#include "taskLib.h"

// Publishes the two values below: the writer stores mode and count first and sets this last, and
// the acquire load in takePowerupRequest then makes both visible.
std::atomic<bool> calDiagSetting_firstDownmapOccured{false};
std::atomic<int32_t> map_puMode{0};
std::atomic<int32_t> map_puCount{0};
// The power-up tests run at every boot unless an engineer clears this.
int32_t enablePowerupDiags = 1;
int32_t puPhaseCalDebug = 0;
int32_t CalDiagPowerUpDiagsEnabled = 1;
int32_t puLoopOn = 0;

namespace {

constexpr int kPollTicks = 20;
constexpr int kForceDiagsSwitch = 0x80;
constexpr int kLoopSwitch = 0x40;
constexpr int kFactoryMode = 0;
constexpr int kUserMode = 1;
constexpr int kMaxFailureTexts = 100;
constexpr int kFailureTextBytes = 200;
constexpr int32_t kMaxCount = 2147483647;

constexpr uint32_t kPuFailuresAcq = 0x016C0054;
constexpr uint32_t kPuFailuresDsy = 0x016C4054;
constexpr uint32_t kPuFailuresMisc = 0x016C8054;
constexpr uint32_t kPuFailuresProc = 0x016CC054;
constexpr uint32_t kPuFailuresTrig = 0x016D0054;
constexpr uint32_t kPuStatus = 0x016D4070;
constexpr uint32_t kDiagLevel = 0x00CAC070;
constexpr int32_t kDiagRunning = 0x00C84004;
constexpr int32_t kDiagPass = 0x00C80004;
constexpr int32_t kDiagFail = 0x00C78004;

std::atomic<bool> holdAcquisitions{false};

std::mutex lastLock;
PowerupDiagsRequest last = {-1, 0, false};

// Indexed by the 1-based subsystem number minus one: subsystem 3 of the tree is entry 2, printed
// as Acq.
int32_t subsysFailures[CAL_DIAG_NUM_SUBSYS] = {};
bool failedFlag = false;
int32_t testsRun = 0;      // 16 bits on the board
int32_t testsFailed = 0;
char failureTexts[kMaxFailureTexts][kFailureTextBytes];
int failureTextCount = 0;
int32_t switchByte = 0;
int32_t puMode = kUserMode;

const bool illegalPuMode = false;

int dipSwitch() { return sysCtrlDipSwitchGet() & 0xFF; }

void addFailure(char status, uint32_t s, uint32_t a, uint32_t t, const char* text)
{
    char line[kFailureTextBytes];
    std::snprintf(line, sizeof line, " %c ==>  %s-->%s-->%s\n     %.73s\n", status, calDiagDBsubsysName(s),
                  calDiagDBareaName(s, a), calDiagDBtestName(s, a, t), text);
    logPuFailureInfo(line);
}

// One test of the tree as a power-up test: run, recorded, counted, listed.
void puRunOne(uint32_t s, uint32_t a, uint32_t t, TestParams_s* params)
{
    char text[kCalDiagResultBytes];
    const char status = executeTest(calDiagDBgetTest(s, a, t), params, text);
    // The subsystem counts come from these recorded results, through updatePuResults; testsRun and
    // testsFailed are a separate tally for the printed report.
    updateResults(s, a, t, status, text);
    // Keeps 16-bit arithmetic in a wider variable: after 32767 the next value is -32768.
    testsRun = static_cast<int16_t>(testsRun + 1);
    if (status == CAL_DIAG_FAIL || status == CAL_DIAG_GUARD_BAND) {
        testsFailed = static_cast<int16_t>(testsFailed + 1);
        if (puMode == kFactoryMode)
            std::printf("       *** TEST FAILED ***\n");
        addFailure(status, s, a, t, text);
    }
}

void puCalConstants(const char* key)
{
    std::snprintf(calDiagInputs.testKey, sizeof calDiagInputs.testKey, "%s", key);
    uint32_t s = 0, a = 0, t = 0;
    // An unknown key ends here with no test run and no failure counted, though testKey has already
    // been replaced.
    if (!calDiagDBfindTestLevelKey(key, &s, &a, &t))
        return;
    TestParams_s params{calDiagDBgetSubsys(s)->key, 0, 0, static_cast<char>(puPhaseCalDebug ? 1 : 0), 0};
    puRunOne(s, a, t, &params);
}

void sendStatus(MapperUpDataSender* q, uint32_t id, int32_t value) { q->sendLong(id, value); }

}  // namespace

PowerupDiagsRequest takePowerupRequest()
{
    // There is no time limit: without a first mapping the caller stays here. The delay lets other
    // tasks run between looks.
    while (!calDiagSetting_firstDownmapOccured.load(std::memory_order_acquire))
        taskDelay(kPollTicks);
    PowerupDiagsRequest request;
    request.mode = map_puMode.load(std::memory_order_relaxed);
    request.count = map_puCount.load(std::memory_order_relaxed);
    calDiagInputs.puMode = request.mode;
    calDiagInputs.puCount = request.count;
    rtlCalDiagPuCount = request.count;
    puMode = request.mode;
    calDiagInputs.loop = 0;
    switchByte = dipSwitch();
    // One of the three conditions is enough. With switch byte 0x00, enablePowerupDiags 0 and mode
    // 1 the tests are off; switch byte 0x80 or mode 0 turns them on. A mode that is neither 0 nor
    // 1 reaches the assertion here only when nothing forces the tests on.
    if ((switchByte & kForceDiagsSwitch) != 0 || enablePowerupDiags != 0 || request.mode == kFactoryMode)
        CalDiagPowerUpDiagsEnabled = 1;
    else if (request.mode == kUserMode)
        CalDiagPowerUpDiagsEnabled = 0;
    else
        SYS_ASSERT(illegalPuMode);
    request.enabled = CalDiagPowerUpDiagsEnabled != 0;
    std::lock_guard<std::mutex> hold(lastLock);
    last = request;
    return request;
}

void runPowerupDiags()
{
    const PowerupDiagsRequest request = takePowerupRequest();
    std::printf("dipSwitch = 0x%x, enablePowerupDiags = %ld, puMode=%d \n", static_cast<unsigned>(switchByte),
                static_cast<long>(enablePowerupDiags), request.mode == kFactoryMode ? 1 : 0);
    std::printf("CalDiagPowerUpDiagsEnabled = %d \n", static_cast<int>(CalDiagPowerUpDiagsEnabled));
    upmapPowerupStart();
    if (CalDiagPowerUpDiagsEnabled) {
        // Cleared before the task exists. Cleared afterwards, it could wipe out the task's own
        // final 1, and the wait below would not end.
        CalDiagPowerUpDiagsFinished = 0;
        puLoopOn = (switchByte & kLoopSwitch) != 0 ? 1 : 0;
        const TASK_ID task = taskSpawn("powerupDiags", 150, VX_FP_TASK, 100000, calDiagRunPowerUpDiags);
        if (task == ERROR) {
            SYS_logMsg("runPowerupDiags: powerupDiags could not be started\n");
            // No task will set the flag in this case, so it is set here to let the wait below fall
            // through to the publishing steps.
            CalDiagPowerUpDiagsFinished = 1;
        } else {
            taskPrioritySet(task, 150);
        }
        while (!CalDiagPowerUpDiagsFinished)
            taskDelay(kPollTicks);
    } else {
        std::printf("!! SKIPPING POWERUP DIAGNOSTICS !!\n");
        initPuResults();
        calDiagManagerInit();
        calDiagDebugSet(0);
        calDiagDBinit();
        calDiagHoldRequest(CAL_DIAG_POWERUP_REQUEST);
        calDiagManagerBeginRun();
        puPhaseCal();
        // Reads the calibration's outcome back into subsysFailures and failedFlag, which
        // upmapPowerupResults sends.
        updatePuResults();
        updateFinalResults();
        calDiagReleaseRequest(CAL_DIAG_POWERUP_REQUEST);
        CalDiagPowerUpDiagsFinished = 1;
    }
    upmapPowerupResults();
    diagInitHwAfterPu();
    // Comes last, so that acquisitions resume only after diagInitHwAfterPu has run.
    holdAcquisitions.store(false, std::memory_order_release);
}

void powerupDiagsAhead() { holdAcquisitions.store(true, std::memory_order_release); }

bool powerupDiagsHoldAcquisitions() { return holdAcquisitions.load(std::memory_order_acquire); }

void calDiagRunPowerUpDiags()
{
    testsFailed = 0;
    calDiagManagerInit();
    calDiagHoldRequest(CAL_DIAG_POWERUP_REQUEST);
    calDiagDebugSet(0);
    calDiagManager();
    calDiagReleaseRequest(CAL_DIAG_POWERUP_REQUEST);
    std::printf("<< POWERUP DIAGS FINISHED >>\n\n");
    // Must stay the last step: once it is set, runPowerupDiags goes on to publish the results and
    // initialise the hardware.
    CalDiagPowerUpDiagsFinished = 1;
}

void powerupManager()
{
    uint32_t flag = 0;
    // The mode picks the flag bit a test must carry to be run. A flag left at 0 would match no
    // test.
    if (puMode == kUserMode)
        flag = TEST_PU_USER;
    else if (puMode == kFactoryMode)
        flag = TEST_PU_FACTORY;
    else
        SYS_ASSERT(illegalPuMode);
    int32_t loops = 0;
    for (int32_t& n : subsysFailures)
        n = 0;
    do {
        testsRun = 0;
        testsFailed = 0;
        clearPuFailureInfo();
        // Turns false when the run is stopped part way; that ends the two outer loops and keeps
        // the pass out of the loop count.
        bool whole = true;
        for (uint32_t s = 1; s <= calDiagDBnumSubsys() && whole; ++s) {
            if (!calDiagDBgetSubsys(s)->enabled)
                continue;
            TestParams_s params{calDiagDBgetSubsys(s)->key, 0, 0, static_cast<char>(calDiagDebug()), 0};
            for (uint32_t a = 1; a <= calDiagDBnumAreas(s) && whole; ++a) {
                for (uint32_t t = 1; t <= calDiagDBnumTests(s, a, false); ++t) {
                    // Looked at before each test, so a stop takes effect between two tests.
                    if (calDiagExecState() != CAL_DIAG_RUNNING) {
                        whole = false;
                        break;
                    }
                    const CalDiagTestEntry* test = calDiagDBgetTest(s, a, t);
                    if ((test->flags & flag) == 0)
                        continue;
                    if (puMode == kFactoryMode)
                        std::printf("    %s-->%s-->%s\n", calDiagDBsubsysName(s), calDiagDBareaName(s, a),
                                    calDiagDBtestName(s, a, t));
                    puRunOne(s, a, t, &params);
                }
            }
        }
        // Stays at 2147483647 instead of overflowing.
        if (whole && loops < kMaxCount)
            ++loops;
        calDiagSetPowerUpLoops(loops);
        // Holds during the boot sequence. A power-up run requested later finds the finished flag
        // set and leaves out the calibration.
        if (CalDiagPowerUpDiagsEnabled && !CalDiagPowerUpDiagsFinished) {
            diagInitHwAfterPu();
            puPhaseCal();
        }
        // Read anew after each pass: turning off switch 0x40 ends the repetition after the current
        // pass, unless calDiagInputs.loop is set.
        switchByte = dipSwitch();
        // Goes before the report, which prints subsysFailures. A failed phase calibration has
        // already been recorded and tallied by puRunOne at this point.
        updatePuResults();
        printFailureInfo();
    } while (calDiagExecState() == CAL_DIAG_RUNNING && ((switchByte & kLoopSwitch) != 0 || calDiagInputs.loop));
    upMapLoopCount(loops);
}

void puPhaseCal() { puCalConstants("351"); }
void puFactCalConstants() { puCalConstants("521"); }
void puSpcCalConstants() { puCalConstants("531"); }

void initPuResults()
{
    for (int32_t& n : subsysFailures)
        n = 0;
    failedFlag = false;
    testsRun = 0;
    testsFailed = 0;
    clearPuFailureInfo();
    calDiagDBinit();
    diagDoClearFailures();
}

void updatePuResults()
{
    failedFlag = false;
    for (uint32_t s = 1; s <= CAL_DIAG_NUM_SUBSYS; ++s) {
        CalDiagSummary summary{};
        calDiagDBsubsysFailures(s, &summary);
        subsysFailures[s - 1] = static_cast<int32_t>(summary.failures);
        if (summary.failures != 0)
            failedFlag = true;
    }
}

void logPuFailureInfo(const char* text)
{
    // The first 100 texts are kept and later ones dropped. With 120 failures the report says 120
    // but lists 100.
    if (failureTextCount >= kMaxFailureTexts)
        return;
    std::snprintf(failureTexts[failureTextCount++], kFailureTextBytes, "%s", text);
}

void clearPuFailureInfo() { failureTextCount = 0; }

void printFailureInfo()
{
    if (puLoopOn)
        std::printf("\nPowerup Diags have been executed %ld times \n", static_cast<long>(calDiagPowerUpLoops()));
    if (testsFailed == 0) {
        std::printf("\nPOWERUP DIAGNOSTICS RESULTS:  ALL TESTS PASSED\n");
    } else {
        std::printf("\nPOWERUP DIAGNOSTICS RESULTS: %d (of %d) tests FAILED\n", static_cast<int>(testsFailed),
                    static_cast<int>(testsRun));
        std::printf("\n Proc Failures: %ld\n", static_cast<long>(subsysFailures[0]));
        std::printf(" Dsy  Failures: %ld\n", static_cast<long>(subsysFailures[1]));
        std::printf(" Acq  Failures: %ld\n", static_cast<long>(subsysFailures[2]));
        std::printf(" Trig Failures: %ld\n", static_cast<long>(subsysFailures[3]));
        std::printf(" Misc Failures: %ld\n", static_cast<long>(subsysFailures[4]));
        std::printf("\nFailed Tests:\n");
        for (int i = 0; i < failureTextCount; ++i)
            std::printf("%s\n", failureTexts[i]);
    }
    std::fflush(stdout);
}

void upmapPowerupStart()
{
    MapperUpDataSender* q = UpMapperQueues[UPQ_IMMEDIATE];
    if (q == nullptr)
        return;
    upQueueLock(UPQ_IMMEDIATE);
    sendStatus(q, kPuStatus, kDiagRunning);
    q->sendEot();
    upQueueUnlock(UPQ_IMMEDIATE);
}

void upmapPowerupResults()
{
    // A success entry is logged just for factory mode or with switch 0x80 set; a user-mode boot
    // that passes without the switch leaves no entry.
    if (!failedFlag && (puMode == kFactoryMode || (switchByte & kForceDiagsSwitch) != 0)) {
        const int32_t request = calDiagHoldRequest(CAL_DIAG_POWERUP_REQUEST);
        calDiagLogFailure("000", "SUCCESSFUL POWERUP. ALL TESTS PASSED");
        calDiagReleaseRequest(request);
    }
    MapperUpDataSender* q = UpMapperQueues[UPQ_IMMEDIATE];
    if (q == nullptr)
        return;
    // Counts and status go out under one lock and one sendEot, so another sender that takes the
    // lock cannot get between them.
    upQueueLock(UPQ_IMMEDIATE);
    sendStatus(q, kPuFailuresAcq, subsysFailures[2]);
    sendStatus(q, kPuFailuresDsy, subsysFailures[1]);
    sendStatus(q, kPuFailuresProc, subsysFailures[0]);
    sendStatus(q, kPuFailuresTrig, subsysFailures[3]);
    sendStatus(q, kPuFailuresMisc, subsysFailures[4]);
    sendStatus(q, kPuStatus, failedFlag ? kDiagFail : kDiagPass);
    q->sendEot();
    upQueueUnlock(UPQ_IMMEDIATE);
    for (int32_t level : {static_cast<int32_t>(CAL_DIAG_LEVEL_AREA), static_cast<int32_t>(CAL_DIAG_LEVEL_SUBSYSTEM)}) {
        upQueueLock(UPQ_IMMEDIATE);
        q->sendLong(kDiagLevel, level);
        q->sendEot();
        upQueueUnlock(UPQ_IMMEDIATE);
    }
}

// The index goes straight into the array, so the caller must pass 0 to CAL_DIAG_NUM_SUBSYS - 1.
int32_t puSubsysFailures(int subsysIndex) { return subsysFailures[subsysIndex]; }

PowerupDiagsRequest lastPowerupDiagsRequest()
{
    std::lock_guard<std::mutex> hold(lastLock);
    return last;
}

int powerupDiagsShow()
{
    PowerupDiagsRequest r = lastPowerupDiagsRequest();
    SYS_logMsg("power-up diagnostics: mode %d, count %d\n", r.mode, r.count);
    return calDiagSetting_firstDownmapOccured.load() ? 1 : 0;
}

SHELL_FUNC(runPowerupDiags);
SHELL_FUNC(powerupDiagsAhead);
SHELL_FUNC(powerupDiagsShow);
SHELL_FUNC(puPhaseCal);
SHELL_FUNC(puFactCalConstants);
SHELL_FUNC(puSpcCalConstants);
SHELL_FUNC(printFailureInfo);
SHELL_VAR(enablePowerupDiags);
SHELL_VAR(puPhaseCalDebug);
SHELL_VAR(CalDiagPowerUpDiagsEnabled);
SHELL_VAR(puLoopOn);
