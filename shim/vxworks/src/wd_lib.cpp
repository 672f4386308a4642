// Watchdog timers: armed with a delay in ticks, served by the interrupt thread, whose
// routine runs once at interrupt level.
#include "wdLib.h"

#include <unordered_set>

#include "kernel_internal.h"

using namespace vxk;

struct wdog {
    bool armed = false;
    Clock::time_point deadline;
    uint64_t order = 0;   // earlier start first among equal deadlines
    WD_ROUTINE routine = nullptr;
    _Vx_usr_arg_t param = 0;
};

namespace {

uint64_t nextOrder = 1;   // kernel lock

std::unordered_set<WDOG_ID>& liveWdogs()   // kernel lock
{
    static auto* s = new std::unordered_set<WDOG_ID>;
    return *s;
}

}  // namespace

namespace vxk {

bool wdTakeDue(Clock::time_point now, WdFire* fire, Clock::time_point* next)
{
    wdog* first = nullptr;
    for (wdog* wd : liveWdogs()) {
        if (!wd->armed) continue;
        if (!first || wd->deadline < first->deadline ||
            (wd->deadline == first->deadline && wd->order < first->order))
            first = wd;
    }
    if (!first) return false;
    if (first->deadline > now) {
        *next = first->deadline;
        return false;
    }
    first->armed = false;
    fire->routine = first->routine;
    fire->param = first->param;
    return true;
}

}  // namespace vxk

WDOG_ID wdCreate()
{
    if (atInterruptLevel()) {
        fail(S_intLib_NOT_ISR_CALLABLE);
        return nullptr;
    }
    auto* wd = new wdog;
    KLock lk(kernel().m);
    liveWdogs().insert(wd);
    return wd;
}

// A delay below one tick waits one tick, so a watchdog that restarts itself still
// leaves the tasks time to run.
STATUS wdStart(WDOG_ID wd, int delayTicks, WD_ROUTINE routine, _Vx_usr_arg_t parameter)
{
    if (!routine || delayTicks < 0) return fail(S_objLib_OBJ_ID_ERROR);
    startInterruptThread();
    KLock lk(kernel().m);
    if (!liveWdogs().count(wd)) return fail(S_objLib_OBJ_ID_ERROR);
    wd->armed = true;
    wd->deadline = deadlineAfterTicks(delayTicks > 0 ? delayTicks : 1);
    wd->order = nextOrder++;
    wd->routine = routine;
    wd->param = parameter;
    kickInterruptThread();
    return OK;
}

STATUS wdCancel(WDOG_ID wd)
{
    KLock lk(kernel().m);
    if (!liveWdogs().count(wd)) return fail(S_objLib_OBJ_ID_ERROR);
    wd->armed = false;
    return OK;
}

STATUS wdDelete(WDOG_ID wd)
{
    if (atInterruptLevel()) return fail(S_intLib_NOT_ISR_CALLABLE);
    {
        KLock lk(kernel().m);
        if (!liveWdogs().erase(wd)) return fail(S_objLib_OBJ_ID_ERROR);
    }
    delete wd;
    return OK;
}
