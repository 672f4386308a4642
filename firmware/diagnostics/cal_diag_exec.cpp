#include "diagnostics/cal_diag_exec.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "diagnostics/cal_diag_db.h"
#include "diagnostics/cal_diag_mgr.h"
#include "diagnostics/cal_manager_steps.h"
#include "diagnostics/diag_repairs.h"
#include "mapper/cpp_net_mgr.h"
#include "platform/hw/pai.h"
#include "platform/hw/rax_init.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "taskLib.h"
#include "tickLib.h"

int32_t calDiagHwReinits = 0;
int32_t rtlCalDiagRequest = 0;
int32_t rtlCalDiagPuCount = 0;
int32_t calDiagExecInitialized = 0;
std::atomic<int32_t> phaseCalFinished{1};
std::atomic<int32_t> phaseCalResult{0};
int32_t diagDebug_stopWhenDone = 1;

namespace {

constexpr int32_t kDiagModeId = 0x400000;
constexpr int32_t kCalDiagId = 0x400001;
constexpr int kDefaultPhaseCalWaitSecs = 60;

const CalDiagDiagModeSetting* modeSetting()
{
    return static_cast<CalDiagDiagModeSetting*>(TheUtilRtlDataList.openDataForRead(kDiagModeId));
}
const CalDiagSetting* settingItem()
{
    return static_cast<CalDiagSetting*>(TheUtilRtlDataList.openDataForRead(kCalDiagId));
}

int32_t modeItem()
{
    const CalDiagDiagModeSetting* pDiagMode = modeSetting();
    SYS_ASSERT(pDiagMode != nullptr);
    return pDiagMode->diagMode;
}

void trace(const char* format, _Vx_usr_arg_t a = 0)
{
    if (CalDiagDebugTrace & 0x10)
        SYS_logMsg(format, a);
}

std::mutex requestLock;
bool requestHeld = false;
bool requestWaiting = false;
int32_t waitingRequest = 0;

}  // namespace

int32_t calDiagHoldRequest(int32_t request)
{
    std::lock_guard<std::mutex> hold(requestLock);
    const int32_t before = rtlCalDiagRequest;
    requestHeld = true;
    requestWaiting = false;
    rtlCalDiagRequest = request;
    return before;
}

void calDiagReleaseRequest(int32_t restore)
{
    std::lock_guard<std::mutex> hold(requestLock);
    requestHeld = false;
    rtlCalDiagRequest = requestWaiting ? waitingRequest : restore;
    requestWaiting = false;
}

namespace {

void calDiagUpdateNetData(const CalDiagSetting& s)
{
    {
        std::lock_guard<std::mutex> hold(requestLock);
        if (requestHeld) {
            waitingRequest = s.calDiagRequest;
            requestWaiting = true;
        } else {
            rtlCalDiagRequest = s.calDiagRequest;
        }
    }
    rtlCalDiagPuCount = s.puCount;
    CalDiagRequestInputs& in = calDiagInputs;
    in.calSubsystem = s.calSubsystem;
    in.calChannel = s.calChannel;
    std::memcpy(in.testKey, s.testKey, sizeof in.testKey);
    in.testKey[sizeof in.testKey - 1] = '\0';
    in.level = s.diagLevel;
    in.selSubsys = s.selSubsys;
    in.selArea = s.selArea;
    in.selTest = s.selTest;
    in.selLast = s.selLast;
    in.clearFailures = s.clearFailures;
    in.loop = s.loop;
    in.halt = s.halt;
    in.guardBand = s.guardband;
    in.debug = s.debug;
    in.console = s.rsi;
    in.puMode = s.puMode;
    in.puCount = s.puCount;
}

// Seconds the recovery waits for its phase calibration (MVL_DIAG_PHASECAL_WAIT).
int phaseCalWaitSecs()
{
    const char* text = std::getenv("MVL_DIAG_PHASECAL_WAIT");
    if (text == nullptr || *text == '\0')
        return kDefaultPhaseCalWaitSecs;
    char* end = nullptr;
    const long secs = std::strtol(text, &end, 10);
    return (*end == '\0' && secs > 0 && secs <= 3600) ? static_cast<int>(secs) : kDefaultPhaseCalWaitSecs;
}

void runPhaseCalAfterDiags()
{
    phaseCalResult.store(runPhaseCal());
    phaseCalFinished.store(1);
}

}  // namespace

void diagInitHwAfterPu()
{
    dsyCleanup();
    runDiagnosticRepairs();
}

void diagInitHwAfterDiags()
{
    dsyCleanup();
    runDiagnosticRepairs();
}

void diagInitHwAfterDiags2()
{
    ++calDiagHwReinits;
    raxInitializeDevices(true);
    dsyCleanup();
    paiEnableInterrupt(PAI_INT_ACQ_BOARD);
    phaseCalFinished.store(0);
    const TASK_ID task = taskSpawn("phaseCalAfterDiags", 4, VX_FP_TASK, 5000, runPhaseCalAfterDiags);
    if (task == ERROR) {
        SYS_logMsg("diagInitHwAfterDiags2: phaseCalAfterDiags could not be started\n");
    } else {
        // A calibration that never finishes must not hold the utility block for good.
        const ULONG limit = static_cast<ULONG>(phaseCalWaitSecs()) * static_cast<ULONG>(sysClkRateGet());
        const ULONG start = tickGet();
        while (!phaseCalFinished.load() && tickGet() - start < limit)
            taskDelay(1);
        if (!phaseCalFinished.load())
            SYS_logMsg("diagInitHwAfterDiags2: phaseCalAfterDiags did not finish within %d s\n",
                       static_cast<_Vx_usr_arg_t>(phaseCalWaitSecs()));
    }
    runDiagnosticRepairs();
}

int32_t calDiagExecCheckRequest(uint8_t currentMode)
{
    const int32_t item = modeItem();
    trace("calDiagExecCheckRequest: mode %d\n", item);
    if (item == 1 && !currentMode)
        return 1;
    if (item == 0 && currentMode) {
        diagInitHwAfterDiags2();
        return 2;
    }
    return 0;
}

int32_t calDiagExecCheckRequest2()
{
    const CalDiagSetting* pDiagSetting = settingItem();
    SYS_ASSERT(pDiagSetting != nullptr);
    return pDiagSetting->calDiagRequest != 0 ? 1 : 0;
}

void calDiagExecInitialize()
{
    if (calDiagExecInitialized)
        return;
    calDiagExecInitialized = 1;
    calDiagDBinit();
}

void calDiagExecProcessChange(int32_t dataId)
{
    if (dataId == kDiagModeId) {
        if (modeItem() == 1)
            calDiagManagerInit();
        else
            calDiagManagerExit();
    } else if (dataId == kCalDiagId) {
        const CalDiagSetting* pDiagSetting = settingItem();
        SYS_ASSERT(pDiagSetting != nullptr);
        calDiagUpdateNetData(*pDiagSetting);
    } else {
        trace("calDiagExecProcessChange: item 0x%x ignored\n", static_cast<_Vx_usr_arg_t>(dataId));
    }
}

void calDiagExecProcessInput()
{
    calDiagManager();
    calDiagUpMapFinalResults();
}

void diagDebug_checkForContinue()
{
    if (!diagDebug_stopWhenDone)
        return;
    SYS_logMsg("diagDebug_checkForContinue: Hit return to continue ... ");
    char line[128];
    if (std::fgets(line, sizeof line, stdin) == nullptr)
        line[0] = '\0';
    SYS_logMsg("diagDebug_checkForContinue: Exit ... ");
}

SHELL_VAR(calDiagHwReinits);
SHELL_VAR(rtlCalDiagRequest);
SHELL_VAR(rtlCalDiagPuCount);
SHELL_VAR(diagDebug_stopWhenDone);
SHELL_FUNC(diagDebug_checkForContinue);
SHELL_FUNC(diagInitHwAfterDiags2);
