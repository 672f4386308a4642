// Reboot hooks, run by the host side (vxsimRunRebootHooks) when the board stops.
#include <mutex>
#include <vector>

#include "rebootLib.h"
#include "vxsim.h"

namespace {

std::mutex hooksLock;

std::vector<REBOOT_HOOK>& hooks()
{
    static std::vector<REBOOT_HOOK> list;
    return list;
}

}  // namespace

STATUS rebootHookAdd(REBOOT_HOOK hook)
{
    if (hook == nullptr)
        return ERROR;
    std::lock_guard<std::mutex> hold(hooksLock);
    hooks().push_back(hook);
    return OK;
}

void vxsimRunRebootHooks(int startType)
{
    std::vector<REBOOT_HOOK> toRun;
    {
        // A hook may add another; it runs at the next stop, not in this one.
        std::lock_guard<std::mutex> hold(hooksLock);
        toRun = hooks();
    }
    for (REBOOT_HOOK hook : toRun)
        hook(startType);
}
