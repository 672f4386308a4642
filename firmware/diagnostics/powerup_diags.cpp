#include "diagnostics/powerup_diags.h"

#include <mutex>

#include "platform/sys_log.h"
#include "shellSym.h"
#include "sysLib.h"
#include "taskLib.h"

std::atomic<bool> calDiagSetting_firstDownmapOccured{false};
std::atomic<int32_t> map_puMode{0};
std::atomic<int32_t> map_puCount{0};
int32_t enablePowerupDiags = 0;

namespace {

constexpr int kPollTicks = 20;
constexpr int kForceDiagsSwitch = 0x80;

std::mutex lastLock;
PowerupDiagsRequest last = {-1, 0, false};

}  // namespace

void runPowerupDiags()
{
    while (!calDiagSetting_firstDownmapOccured.load(std::memory_order_acquire))
        taskDelay(kPollTicks);
    PowerupDiagsRequest request;
    request.mode = map_puMode.load(std::memory_order_relaxed);
    request.count = map_puCount.load(std::memory_order_relaxed);
    request.enabled = request.mode == 0 || (sysCtrlDipSwitchGet() & kForceDiagsSwitch) != 0 || enablePowerupDiags != 0;
    {
        std::lock_guard<std::mutex> hold(lastLock);
        last = request;
    }
    SYS_logMsg("power-up diagnostics: mode %d, count %d, %s\n", request.mode, request.count,
               reinterpret_cast<_Vx_usr_arg_t>(request.enabled ? "enabled" : "disabled"));
}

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
SHELL_FUNC(powerupDiagsShow);
SHELL_VAR(enablePowerupDiags);
