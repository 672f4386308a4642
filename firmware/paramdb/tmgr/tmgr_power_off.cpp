// The power-off path of the board: "tmgr" gets the exit request, saves the values
// and marks the start complete. A "tmgr" that halted (or never came) is left
// alone: the status word keeps what it says about this start.
#include "paramdb/tmgr.h"
#include "paramdb/tmgr_startup.h"
#include "paramdb/tmgr_task_ids.h"
#include "platform/sys_task.h"
#include "rebootLib.h"
#include "taskLib.h"
#include "tickLib.h"

namespace {

// Room for a batch or the power-up transaction to end on a loaded machine.
constexpr int kPowerOffWaitSeconds = 60;

bool tmgrHalted()
{
    return taskIdVerify(TmgrTaskId) != OK ||
           (taskIsSuspended(TmgrTaskId) && !TmgrPtr->hasStopped());
}

}  // namespace

int tmgrPowerOff()
{
    if (TmgrPtr == nullptr || TmgrTaskId == 0)
        return -1;
    if (!TmgrPtr->hasStopped())
        TmgrPtr->setExitRequestReceived();
    const int limit = kPowerOffWaitSeconds * sysClkRateGet();
    for (int waited = 0; !TmgrPtr->hasStopped(); ++waited) {
        if (tmgrHalted() || waited >= limit)
            return -1;
        SYS_taskDelay(1);
    }
    return 0;
}

void tmgrAddPowerOffHook()
{
    static bool added = false;
    if (!added)
        added = rebootHookAdd([](int) { tmgrPowerOff(); }) == OK;
}
