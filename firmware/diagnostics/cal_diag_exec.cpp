#include "diagnostics/cal_diag_exec.h"

#include <atomic>

#include "diagnostics/cal_diag_db.h"
#include "mapper/cpp_net_mgr.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "taskLib.h"

int32_t calDiagManagerActive = 0;
int32_t calDiagManagerRuns = 0;
int32_t calDiagLastRequest = 0;
int32_t calDiagPendingRequest = 0;
int32_t calDiagHwReinits = 0;
int32_t calDiagResultsUpMapped = 0;
int32_t rtlCalDiagRequest = 0;
int32_t rtlCalDiagPuCount = 0;

namespace {

constexpr int32_t kDiagModeId = 0x400000;
constexpr int32_t kCalDiagId = 0x400001;
// A run keeps the executor's task busy for a few ticks, as the hardware tests do.
constexpr int kRunTicks = 3;

int32_t modeItem() { return static_cast<CalDiagDiagModeSetting*>(TheUtilRtlDataList.openDataForRead(kDiagModeId))->diagMode; }
const CalDiagSetting* settingItem() { return static_cast<CalDiagSetting*>(TheUtilRtlDataList.openDataForRead(kCalDiagId)); }
int32_t requestItem() { return settingItem()->calDiagRequest; }

void diagInitHwAfterDiags2() { ++calDiagHwReinits; }

void calDiagManagerInit()
{
    calDiagManagerActive = 1;
    calDiagPendingRequest = 0;
    rtlCalDiagRequest = 0;
}

void calDiagManagerExit()
{
    calDiagManagerActive = 0;
    calDiagPendingRequest = 0;
}

void calDiagUpdateNetData(const CalDiagSetting& setting)
{
    calDiagPendingRequest = setting.calDiagRequest;
    rtlCalDiagRequest = setting.calDiagRequest;
    rtlCalDiagPuCount = setting.puCount;
}

// Request 1 power-up diagnostics, 2 tests, 4 diagnostics, 0 nothing.
void calDiagManager()
{
    const int32_t request = calDiagPendingRequest;
    calDiagPendingRequest = 0;
    calDiagLastRequest = request;
    if (request != 0)
        taskDelay(kRunTicks);
    ++calDiagManagerRuns;
}

void calDiagUpMapFinalResults() { ++calDiagResultsUpMapped; }

}  // namespace

int32_t calDiagExecCheckRequest(uint8_t currentMode)
{
    const int32_t item = modeItem();
    if (item == 1 && !currentMode)
        return 1;
    if (item == 0 && currentMode) {
        diagInitHwAfterDiags2();
        return 2;
    }
    return 0;
}

int32_t calDiagExecCheckRequest2() { return requestItem() != 0 ? 1 : 0; }

void calDiagExecInitialize() { calDiagDBinit(); }

void calDiagExecProcessChange(int32_t dataId)
{
    if (dataId == kDiagModeId) {
        if (modeItem() == 1)
            calDiagManagerInit();
        else
            calDiagManagerExit();
    } else if (dataId == kCalDiagId) {
        calDiagUpdateNetData(*settingItem());
    }
}

namespace {
std::atomic<int32_t> calDiagRunning{0};
}

void calDiagExecProcessInput()
{
    calDiagRunning.store(1);
    calDiagManager();
    calDiagUpMapFinalResults();
    calDiagRunning.store(0);
}

bool diagsAreRunning() { return calDiagRunning.load() != 0; }

void calDiagExecSetRunningForTest(bool running) { calDiagRunning.store(running ? 1 : 0); }

SHELL_VAR(calDiagManagerActive);
SHELL_VAR(calDiagManagerRuns);
SHELL_VAR(calDiagLastRequest);
SHELL_VAR(calDiagHwReinits);
SHELL_VAR(rtlCalDiagRequest);
SHELL_VAR(rtlCalDiagPuCount);
