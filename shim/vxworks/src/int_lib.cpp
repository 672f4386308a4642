// Interrupt level: one thread runs connected interrupt routines and watchdog routines,
// one at a time, each holding intLock, which is a process-wide recursive lock. A task
// holding intLock is therefore never interrupted; a task that blocks lets go of it.
// A task woken meanwhile leaves its kernel wait only when the routine has returned.
// Interrupt vectors and levels are the same numbers; every level starts enabled.
#include "intLib.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "kernel_internal.h"
#include "vxsim.h"

using namespace vxk;

namespace {

struct Vector {
    INT_HANDLER routine;
    _Vx_usr_arg_t param;
};

// Under the kernel lock.
struct Interrupts {
    std::map<int, Vector> vectors;
    std::deque<int> pending;      // raised, not yet served
    std::set<int> disabled;       // masked levels
};

constexpr size_t kMaxPending = 4096;   // a runaway raiser loses interrupts, not memory

std::atomic<uint64_t> routineAtWork{0};   // read by devices without the kernel lock

Interrupts& interrupts()
{
    static auto* s = new Interrupts;
    return *s;
}

// Takes the first raised interrupt whose level is enabled and that has a routine.
bool takePendingInterrupt(Interrupts& s, WdFire* fire)
{
    for (auto it = s.pending.begin(); it != s.pending.end();) {
        if (s.disabled.count(*it)) {
            ++it;
            continue;
        }
        auto v = s.vectors.find(*it);
        it = s.pending.erase(it);
        if (v != s.vectors.end()) {
            fire->routine = v->second.routine;
            fire->param = v->second.param;
            return true;
        }
    }
    return false;
}

[[noreturn]] void interruptThread()
{
    setInterruptLevel(true);
    Kernel& k = kernel();
    Interrupts& s = interrupts();
    uint64_t me = threadToken();
    KLock lk(k.m);
    for (;;) {
        if (k.intLk.owner != 0) {   // a task has interrupts locked
            k.irqCv.wait(lk);
            continue;
        }
        WdFire fire;
        KTime next = kForever;
        if (!takePendingInterrupt(s, &fire) && !wdTakeDue(kernelNow(), &fire, &next)) {
            waitKernelTime(k.irqCv, lk, next);
            continue;
        }
        k.intLk = {me, 1};
        k.routineRunning = true;
        ++k.routineNumber;
        k.routineWatchdog = fire.watchdog;
        routineAtWork.store(k.routineNumber);
        lk.unlock();
        if (fire.watchdog) beginRoutineAt(fire.deadline);
        fire.routine(fire.param);
        endRoutine();
        routineAtWork.store(0);
        lk.lock();
        k.intLk = {};   // also when the routine left a lock of its own unreleased
        k.routineRunning = false;
        k.routineWatchdog = nullptr;
        k.lockCv.notify_all();
    }
}

}  // namespace

namespace vxk {

void awaitInterruptLevelIdle(KLock& lk)
{
    Kernel& k = kernel();
    if (!k.routineRunning) return;
    uint64_t running = k.routineNumber;
    k.lockCv.wait(lk, [&] { return !k.routineRunning || k.routineNumber != running; });
}

void kickInterruptThread() { kernel().irqCv.notify_all(); }

void startInterruptThread()
{
    static std::once_flag once;
    std::call_once(once, [] { std::thread(interruptThread).detach(); });
}

}  // namespace vxk

int intLock()
{
    checkpoint();
    Kernel& k = kernel();
    uint64_t me = threadToken();
    KLock lk(k.m);
    if (k.intLk.owner == me) return ++k.intLk.depth;
    k.lockCv.wait(lk, [&] { return k.intLk.owner == 0; });
    k.intLk = {me, 1};
    return 1;
}

void intUnlock(int)
{
    Kernel& k = kernel();
    {
        KLock lk(k.m);
        if (k.intLk.owner != threadToken()) return;
        if (--k.intLk.depth > 0) return;
        k.intLk = {};
        k.lockCv.notify_all();
        kickInterruptThread();
    }
    checkpoint();   // a suspension or deletion held back by the lock
}

BOOL intContext() { return atInterruptLevel() ? TRUE : FALSE; }

STATUS intConnect(int vector, INT_HANDLER routine, _Vx_usr_arg_t parameter)
{
    if (!routine || vector < 0) return fail(S_objLib_OBJ_ID_ERROR);
    startInterruptThread();
    KLock lk(kernel().m);
    interrupts().vectors[vector] = {routine, parameter};
    return OK;
}

STATUS intEnable(int level)
{
    if (level < 0) return fail(S_objLib_OBJ_ID_ERROR);
    KLock lk(kernel().m);
    interrupts().disabled.erase(level);
    kickInterruptThread();
    return OK;
}

STATUS intDisable(int level)
{
    if (level < 0) return fail(S_objLib_OBJ_ID_ERROR);
    KLock lk(kernel().m);
    interrupts().disabled.insert(level);
    return OK;
}

uint64_t vxsimInterruptRoutine() { return routineAtWork.load(); }

void vxsimRaiseInterrupt(int vector)
{
    startInterruptThread();
    KLock lk(kernel().m);
    Interrupts& s = interrupts();
    if (s.pending.size() >= kMaxPending) return;
    s.pending.push_back(vector);
    kickInterruptThread();
}
