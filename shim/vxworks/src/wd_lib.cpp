// Watchdog timers: armed with a delay in ticks, served by the interrupt thread, whose
// routine runs once at interrupt level. wdCancel and wdDelete return when the routine
// is not running.
#include "wdLib.h"

#include <unordered_set>

#include "kernel_internal.h"

using namespace vxk;

struct wdog {
    bool armed = false;
    KTime deadline = 0;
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

// Watchdogs whose running routine a caller waits out (kernel lock): not run again
// meanwhile. Ids only, so a watchdog deleted meanwhile is never touched.
std::unordered_multiset<WDOG_ID>& heldWdogs()
{
    static auto* s = new std::unordered_multiset<WDOG_ID>;
    return *s;
}

}  // namespace

namespace vxk {

bool wdTakeDue(KTime now, WdFire* fire, KTime* next)
{
    wdog* first = nullptr;
    for (wdog* wd : liveWdogs()) {
        if (!wd->armed || heldWdogs().count(wd)) continue;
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
    fire->watchdog = first;
    fire->deadline = first->deadline;
    return true;
}

}  // namespace vxk

namespace {

// Kernel lock held, wd live. Waits until wd's routine is not running, as on the board
// where a task never runs beside a routine; the routine itself (the interrupt thread)
// does not wait. Meanwhile the routine is not started again, even when it restarted
// its own watchdog, so a routine that keeps restarting cannot hold the caller off.
// False when wd was deleted meanwhile.
bool awaitRoutineOf(KLock& lk, WDOG_ID wd)
{
    Kernel& k = kernel();
    if (atInterruptLevel() || k.routineWatchdog != wd) return true;
    heldWdogs().insert(wd);
    k.lockCv.wait(lk, [&] { return k.routineWatchdog != wd; });
    heldWdogs().erase(heldWdogs().find(wd));
    return liveWdogs().count(wd) != 0;
}

}  // namespace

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
    if (!awaitRoutineOf(lk, wd)) return fail(S_objLib_OBJ_ID_ERROR);
    wd->armed = false;   // also when the routine started it again
    return OK;
}

STATUS wdDelete(WDOG_ID wd)
{
    if (atInterruptLevel()) return fail(S_intLib_NOT_ISR_CALLABLE);
    {
        KLock lk(kernel().m);
        if (!liveWdogs().count(wd)) return fail(S_objLib_OBJ_ID_ERROR);
        if (!awaitRoutineOf(lk, wd)) return fail(S_objLib_OBJ_ID_ERROR);
        liveWdogs().erase(wd);
    }
    delete wd;
    return OK;
}
