// Kernel tasks on POSIX threads.
//
// PRINCIPLE OF OPERATION
// - Tasks. Every task is a detached pthread with a record in one task table, keyed by
//   small integer ids (from 0x10000, never reused, never host pointers). A host thread
//   that was not spawned (main, a test thread, the shell) gets a record on its first
//   kernel call, so every kernel call works from it; such a thread is never suspended or
//   deleted by another task.
// - One kernel lock guards every task, semaphore, queue, watchdog and lock state. A task
//   that blocks waits on its own condition variable; the thread that satisfies the wait
//   hands the result straight to that task (no stealing, exact FIFO or priority order).
// - Priorities 0 (highest) to 255 are stored and order the waiters of priority-queued
//   objects. Threads keep the host's ordinary scheduling: no privileges are needed and
//   correctness never depends on real-time priority.
// - Suspension is cooperative, so that no shim or C-library lock is ever held by a
//   stopped thread. A task that suspends itself stops at once. Suspending another task
//   sets its flag; the task stops at its next kernel call (each call checks the flag on
//   entry), and a task blocked in a kernel wait does not return from it while suspended.
//   The busy-wait primitives check too (time base reads, the acquisition-board bus
//   window, NVRAM access), so a task spinning on them stops; a loop that touches none
//   of them is not stopped. Until the stop takes effect `i` shows "READY+S". Inside
//   intLock or taskLock the stop waits for the unlock, as on the board where no other
//   task can run then.
// - Deletion of another task works the same way: the task is marked, woken if it waits
//   or is suspended, and ends (its stack unwinds) at its next kernel call; taskSafe
//   defers it until taskUnsafe. taskExit and self-deletion end the calling thread only.
// - A fault (SIGSEGV, SIGBUS, SIGILL, SIGFPE) in a spawned task stops that task for
//   good and is logged; see exc_lib.cpp. It cannot unwind, so its deletion runs its end
//   from the deleting thread. Task names handed out stay valid for the process's life.
// - Interrupt level is one dedicated thread that runs watchdog routines and connected
//   interrupt routines, one at a time, holding intLock; intContext() is true only there.
//   intLock is a process-wide recursive lock, so a task holding it is never interrupted.
//   A task that blocks lets go of its intLock and taskLock and takes them back on return.
//   The interrupt thread is no task: taskIdSelf() there is 0 and it never blocks.
//   On the board a routine ends before any task runs: a task leaving a kernel wait
//   while a routine runs (say the one that woke it) goes on when that routine returns.
// - The task signal (SIGUSR1, vx_kill) runs its routine, which may jump, only outside
//   every held section; the kernel lock is always inside one (KLock), so the routine
//   never abandons it. A task that breaks its waits leaves a kernel wait early when the
//   signal is pending, as for a deletion, and the routine runs as the call returns
//   (task_sig_lib.cpp).
// - taskLock is a recursive lock among the tasks that call it; it cannot hold off
//   tasks that do not. A task that ends lets go of both locks.
// - Ticks: 60 per second of CLOCK_MONOTONIC since kernel start; time-outs and delays of
//   n ticks last at least n/60 s. The 16.5 MHz time base comes from the same clock.
//   A test may run the tick count by hand (vxsimClockManual, vxsimClockAdvance); every
//   kernel time-out, delay and watchdog follows it, the time base does not.
#include "taskLib.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "kernel_internal.h"
#include "posixLib.h"
#include "shellSym.h"
#include "tickLib.h"
#include "vxsim.h"

namespace vxk {

namespace {

// Initial-exec: read on every kernel call and clock reading, where the default
// model's lookup call costs more than the call (far more under the address sanitizer).
__attribute__((tls_model("initial-exec"))) thread_local Task* tlsTask = nullptr;
__attribute__((tls_model("initial-exec"))) thread_local uint64_t tlsToken = 0;
__attribute__((tls_model("initial-exec"))) thread_local bool tlsInterrupt = false;
std::atomic<uint64_t> nextToken{1};

struct HeldLocks {
    int intDepth = 0;
    int taskDepth = 0;
};

bool deleting(const Task* t) { return t->deleteReq && t->safeCount == 0 && !t->exiting; }

void updateAttention(Task* t) { t->attention.store(t->suspendReq || t->deleteReq); }

HeldLocks dropLocks(Kernel& k, uint64_t me)
{
    HeldLocks h;
    if (k.intLk.owner == me) {
        h.intDepth = k.intLk.depth;
        k.intLk = {};
    }
    if (k.taskLk.owner == me) {
        h.taskDepth = k.taskLk.depth;
        k.taskLk = {};
    }
    if (h.intDepth || h.taskDepth) {
        k.lockCv.notify_all();
        k.irqCv.notify_all();
    }
    return h;
}

void retakeLocks(Kernel& k, KLock& lk, uint64_t me, const HeldLocks& h)
{
    if (h.taskDepth) {
        k.lockCv.wait(lk, [&] { return k.taskLk.owner == 0; });
        k.taskLk = {me, h.taskDepth};
    }
    if (h.intDepth) {
        k.lockCv.wait(lk, [&] { return k.intLk.owner == 0; });
        k.intLk = {me, h.intDepth};
    }
}

// Stays stopped while the task is suspended (kernel lock held).
void parkWhileSuspended(Kernel& k, KLock& lk, Task* t)
{
    while (t->suspendReq && !deleting(t)) {
        if (!t->parked) {
            t->parked = true;
            k.stateCv.notify_all();
        }
        t->cv.wait(lk);
    }
    if (t->parked) {
        t->parked = false;
        k.stateCv.notify_all();
    }
}

// Ends the calling thread; its stack unwinds and the task's end runs (lock not held).
[[noreturn]] void exitThread(Task* t)
{
    {
        KLock lk(kernel().m);
        t->exiting = true;
    }
    pthread_exit(nullptr);
}

// The end of a task: delete hooks, locks it still holds, removal from the table.
void endTask(Task* t, bool runHooks)
{
    Kernel& k = kernel();
    std::vector<TASK_HOOK> hooks;
    {
        KLock lk(k.m);
        t->exiting = true;
        if (runHooks) hooks = k.deleteHooks;
    }
    for (TASK_HOOK h : hooks) h(t->id);
    KLock lk(k.m);
    dropLocks(k, t->thread);
    k.tasks.erase(t->id);
    k.stateCv.notify_all();
}

thread_local bool tlsHolderGone = false;

// Ends a host thread's task record with the thread.
struct HostTaskHolder {
    std::shared_ptr<Task> task;
    ~HostTaskHolder()
    {
        tlsHolderGone = true;
        if (task) {
            endTask(task.get(), false);
            tlsTask = nullptr;
        }
    }
};

// Caller holds the kernel lock.
TASK_ID allocateId(Kernel& k)
{
    for (;;) {
        TASK_ID id = k.nextId;
        k.nextId = k.nextId >= 0x7ffffff0 ? 0x10000 : k.nextId + 1;
        if (!k.tasks.count(id)) return id;
    }
}

std::string defaultName(Kernel& k) { return "t" + std::to_string(k.nextDefaultName++); }

extern "C" void* taskTrampoline(void* arg)
{
    std::shared_ptr<Task> t = std::move(*static_cast<std::shared_ptr<Task>*>(arg));
    delete static_cast<std::shared_ptr<Task>*>(arg);
    Kernel& k = kernel();
    std::vector<TASK_HOOK> hooks;
    {
        KLock lk(k.m);
        t->thread = threadToken();
        t->hostThread = pthread_self();
        t->hostThreadKnown = true;
        hooks = k.createHooks;
    }
    tlsTask = t.get();
    pthread_setname_np(pthread_self(), t->name.substr(0, 15).c_str());
    {
        // A task starts with its signals open, whatever its creator holds back.
        vx_sigset_t none;
        vx_sigemptyset(&none);
        vx_sigprocmask(VX_SIG_SETMASK, &none, nullptr);
    }

    AltSignalStack faultStack;   // a stack overflow is a fault too
    struct EndGuard {
        Task* t;
        ~EndGuard()
        {
            endTask(t, true);
            tlsTask = nullptr;   // a fault from here on is no task's
        }
    } guard{t.get()};

    for (TASK_HOOK h : hooks) h(t->id);
    checkpoint();
    const _Vx_usr_arg_t* a = t->args;
    t->entry(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
    return nullptr;
}

// Suspended and no longer running: parked, or blocked in a kernel wait. A faulted task
// being deleted stays parked until its end has run, yet is ending, not stopped.
bool stopped(const Task& t)
{
    return t.suspendReq && !t.exiting && !deleting(&t) && (t.parked || t.block != BlockKind::None);
}

const char* stateText(const Task& t)
{
    if (t.parked) return "SUSPEND";
    if (t.suspendReq && t.block == BlockKind::None) return "READY+S";   // not stopped yet
    if (t.block == BlockKind::Pend) return t.suspendReq ? "PEND+S" : "PEND";
    if (t.block == BlockKind::Delay) return t.suspendReq ? "DELAY+S" : "DELAY";
    return "READY";
}

// A copy of the name that outlives the task. Kernel lock held.
const char* keptName(Kernel& k, const std::string& name)
{
    return k.keptNames.insert(name).first->c_str();
}

}  // namespace

Kernel& kernel()
{
    static Kernel* k = new Kernel;
    return *k;
}

uint64_t threadToken()
{
    if (tlsToken == 0) tlsToken = nextToken.fetch_add(1);
    return tlsToken;
}

bool atInterruptLevel() { return tlsInterrupt; }
void setInterruptLevel(bool on) { tlsInterrupt = on; }

Task* spawnedTaskOfThread()
{
    Task* t = tlsTask;
    return t && t->spawned ? t : nullptr;
}

const char* markFaulted(TASK_ID id, int slot, std::shared_ptr<Task>* reap)
{
    Kernel& k = kernel();
    KLock lk(k.m);
    auto it = k.tasks.find(id);
    if (it == k.tasks.end()) return nullptr;
    Task* t = it->second.get();
    t->faulted = true;
    t->faultSlot = slot;
    t->suspendReq = true;
    updateAttention(t);
    t->parked = true;
    // Its intLock and taskLock are part of its stopped context, as on the board.
    dropLocks(k, t->thread);
    k.stateCv.notify_all();
    if (deleting(t)) {
        t->exiting = true;
        *reap = it->second;
    }
    return keptName(k, t->name);
}

void reapFaulted(const std::shared_ptr<Task>& t)
{
    endTask(t.get(), true);
    {
        KLock lk(kernel().m);
        kernel().faultedEnded.push_back(t);
    }
    excReleaseThread(t->faultSlot);
}

STATUS fail(int error)
{
    errno = error;
    return ERROR;
}

Task* currentTask()
{
    if (tlsTask) return tlsTask;
    if (tlsInterrupt) return nullptr;
    static thread_local HostTaskHolder holder;
    auto t = std::make_shared<Task>();
    t->spawned = false;
    t->thread = threadToken();
    t->hostThread = pthread_self();
    t->hostThreadKnown = true;
    t->priority = 100;
    Kernel& k = kernel();
    {
        KLock lk(k.m);
        t->id = allocateId(k);
        t->name = defaultName(k);
        k.tasks[t->id] = t;
    }
    // Kernel calls from destructors that run after the holder's (process exit) keep
    // their record to the end.
    if (tlsHolderGone) new std::shared_ptr<Task>(t);
    else holder.task = t;
    tlsTask = t.get();
    return tlsTask;
}

Task* findTaskLocked(TASK_ID tid, Task* self)
{
    if (tid == 0) return self;
    auto it = kernel().tasks.find(tid);
    return it == kernel().tasks.end() ? nullptr : it->second.get();
}

void checkpoint()
{
    Task* t = tlsTask;
    if (!t || !t->attention.load()) return;
    Kernel& k = kernel();
    KLock lk(k.m);
    if (t->exiting) return;
    if (k.intLk.owner == t->thread || k.taskLk.owner == t->thread) return;   // after the unlock
    parkWhileSuspended(k, lk, t);
    if (deleting(t)) {
        lk.unlock();
        exitThread(t);
    }
}

void WaitQueue::push(Waiter* w)
{
    w->prev = tail_;
    w->next = nullptr;
    if (tail_) tail_->next = w;
    else head_ = w;
    tail_ = w;
    w->queued = true;
}

void WaitQueue::remove(Waiter* w)
{
    if (!w->queued) return;
    if (w->prev) w->prev->next = w->next;
    else head_ = w->next;
    if (w->next) w->next->prev = w->prev;
    else tail_ = w->prev;
    w->prev = w->next = nullptr;
    w->queued = false;
}

Waiter* WaitQueue::pop()
{
    Waiter* best = head_;
    if (byPriority_) {
        for (Waiter* w = head_; w; w = w->next)
            if (w->task->priority < best->task->priority) best = w;
    }
    if (best) remove(best);
    return best;
}

void WaitQueue::releaseAll(int status, int error)
{
    while (Waiter* w = head_) {
        remove(w);
        finishWaiter(w, status, error);
    }
}

void finishWaiter(Waiter* w, int status, int error)
{
    w->done = true;
    w->status = status;
    w->error = error;
    w->task->cv.notify_all();
}

WaitResult blockOn(KLock& lk, Task* self, WaitQueue* q, Waiter& w, KTime deadline,
                   BlockKind kind)
{
    Kernel& k = kernel();
    w.task = self;
    if (q) q->push(&w);
    HeldLocks held = dropLocks(k, self->thread);
    self->block = kind;
    k.stateCv.notify_all();

    WaitResult r = WaitResult::Done;
    while (!w.done) {
        if (deleting(self)) {
            r = WaitResult::Deleted;
            break;
        }
        if (sigBreaksWait(self)) {
            r = WaitResult::Interrupted;
            break;
        }
        if (waitKernelTime(self->cv, lk, deadline) && !w.done) {
            r = WaitResult::Timeout;
            break;
        }
    }
    if (q && w.queued) q->remove(&w);   // a finished waiter's object may be gone
    if (r != WaitResult::Deleted) {
        parkWhileSuspended(k, lk, self);
        if (deleting(self)) r = WaitResult::Deleted;
    }
    self->block = BlockKind::None;
    k.stateCv.notify_all();
    if (r != WaitResult::Deleted) {
        awaitInterruptLevelIdle(lk);   // e.g. the routine that woke this task
        retakeLocks(k, lk, self->thread, held);
    }
    return r;
}

}  // namespace vxk

using namespace vxk;

TASK_ID taskSpawn(const char* name, int priority, int options, int stackSize, TASK_ENTRY entry,
                  _Vx_usr_arg_t a1, _Vx_usr_arg_t a2, _Vx_usr_arg_t a3, _Vx_usr_arg_t a4,
                  _Vx_usr_arg_t a5, _Vx_usr_arg_t a6, _Vx_usr_arg_t a7, _Vx_usr_arg_t a8,
                  _Vx_usr_arg_t a9, _Vx_usr_arg_t a10)
{
    checkpoint();
    if (atInterruptLevel()) return fail(S_intLib_NOT_ISR_CALLABLE);
    if (!entry) return fail(S_objLib_OBJ_ID_ERROR);
    excInit();
    if (priority < 0 || priority > 255) return fail(S_taskLib_ILLEGAL_PRIORITY);

    auto t = std::make_shared<Task>();
    t->spawned = true;
    t->priority = priority;
    t->options = options;
    t->stackSize = stackSize;
    t->entry = entry;
    const _Vx_usr_arg_t args[10] = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10};
    std::copy(args, args + 10, t->args);
    if (name) t->name = name;   // read outside the kernel lock

    Kernel& k = kernel();
    TASK_ID id;
    {
        KLock lk(k.m);
        id = allocateId(k);
        t->id = id;
        if (!name) t->name = defaultName(k);
        k.tasks[id] = t;
    }

    // The host's code needs more stack than the board's; never less than 1 MiB.
    size_t stack = std::max<size_t>(1u << 20, static_cast<size_t>(std::max(stackSize, 0)) * 4);
    stack = (stack + 0xffff) & ~static_cast<size_t>(0xffff);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attr, stack);
    auto* arg = new std::shared_ptr<Task>(t);
    // The thread starts with the task signals held back: one sent at once must not
    // run before the thread knows its task (taskTrampoline opens them).
    vx_sigset_t taskSignals, creatorMask;
    vx_sigemptyset(&taskSignals);
    vx_sigaddset(&taskSignals, VX_SIGUSR1);
    vx_sigprocmask(VX_SIG_BLOCK, &taskSignals, &creatorMask);
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, taskTrampoline, arg);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete arg;
        {
            KLock lk(k.m);
            k.tasks.erase(id);
        }
        vx_sigprocmask(VX_SIG_SETMASK, &creatorMask, nullptr);
        return fail(S_memLib_NOT_ENOUGH_MEMORY);
    }
    {
        KLock lk(k.m);
        t->hostThread = thread;
        t->hostThreadKnown = true;
    }
    vx_sigprocmask(VX_SIG_SETMASK, &creatorMask, nullptr);
    return id;
}

STATUS taskDelete(TASK_ID tid)
{
    if (atInterruptLevel()) return fail(S_intLib_NOT_ISR_CALLABLE);
    checkpoint();
    Task* self = currentTask();
    if (tid == 0 || tid == self->id) exitThread(self);
    Kernel& k = kernel();
    KLock lk(k.m);
    Task* t = findTaskLocked(tid, self);
    if (!t) return fail(S_objLib_OBJ_ID_ERROR);
    if (!t->spawned) return fail(S_objLib_OBJ_UNAVAILABLE);
    t->deleteReq = true;
    updateAttention(t);
    t->cv.notify_all();
    if (t->faulted && deleting(t)) {   // it never reaches a kernel call again
        t->exiting = true;
        std::shared_ptr<Task> keep = k.tasks[tid];
        lk.unlock();
        reapFaulted(keep);
    }
    return OK;
}

STATUS taskSuspend(TASK_ID tid)
{
    Kernel& k = kernel();
    if (atInterruptLevel()) {
        if (tid == 0) return fail(S_intLib_NOT_ISR_CALLABLE);
        KLock lk(k.m);
        Task* t = findTaskLocked(tid, nullptr);
        if (!t) return fail(S_objLib_OBJ_ID_ERROR);
        if (!t->spawned) return fail(S_objLib_OBJ_UNAVAILABLE);
        t->suspendReq = true;
        updateAttention(t);
        return OK;
    }
    checkpoint();
    Task* self = currentTask();
    KLock lk(k.m);
    Task* t = findTaskLocked(tid, self);
    if (!t) return fail(S_objLib_OBJ_ID_ERROR);
    if (t != self) {
        if (!t->spawned) return fail(S_objLib_OBJ_UNAVAILABLE);
        t->suspendReq = true;
        updateAttention(t);
        return OK;
    }
    // Self: stop here at once, without the locks this task holds.
    self->suspendReq = true;
    updateAttention(self);
    HeldLocks held = dropLocks(k, self->thread);
    parkWhileSuspended(k, lk, self);
    if (deleting(self)) {
        lk.unlock();
        exitThread(self);
    }
    retakeLocks(k, lk, self->thread, held);
    return OK;
}

STATUS taskResume(TASK_ID tid)
{
    Kernel& k = kernel();
    {
        KLock lk(k.m);
        Task* t = findTaskLocked(tid, nullptr);
        if (!t) return fail(S_objLib_OBJ_ID_ERROR);
        // A faulted task would only fault again, as on the board: it stays stopped.
        if (!t->faulted) t->suspendReq = false;
        updateAttention(t);
        t->cv.notify_all();
    }
    checkpoint();
    return OK;
}

STATUS taskDelay(int ticks)
{
    if (atInterruptLevel()) return fail(S_intLib_NOT_ISR_CALLABLE);
    checkpoint();
    if (ticks == 0) {
        sched_yield();
        checkpoint();
        return OK;
    }
    Task* self = currentTask();
    KLock lk(kernel().m);
    Waiter w;
    WaitResult r = blockOn(lk, self, nullptr, w, deadlineAfterTicks(ticks), BlockKind::Delay);
    lk.unlock();
    if (r == WaitResult::Deleted) checkpoint();
    if (r == WaitResult::Interrupted) return fail(EINTR);
    return OK;
}

TASK_ID taskIdSelf()
{
    if (atInterruptLevel()) return 0;
    checkpoint();
    return currentTask()->id;
}

const char* taskName(TASK_ID tid)
{
    Task* self = atInterruptLevel() ? nullptr : currentTask();
    KLock lk(kernel().m);
    Task* t = findTaskLocked(tid, self);
    return t ? keptName(kernel(), t->name) : nullptr;
}

TASK_ID taskNameToId(const char* name)
{
    if (!name) return fail(S_taskLib_NAME_NOT_FOUND);
    std::string wanted(name);   // a bad pointer faults here, not inside the kernel lock
    KLock lk(kernel().m);
    for (auto& [id, t] : kernel().tasks)
        if (t->name == wanted) return id;
    return fail(S_taskLib_NAME_NOT_FOUND);
}

STATUS taskIdVerify(TASK_ID tid)
{
    Task* self = atInterruptLevel() ? nullptr : currentTask();
    KLock lk(kernel().m);
    return findTaskLocked(tid, self) ? OK : fail(S_objLib_OBJ_ID_ERROR);
}

STATUS taskPrioritySet(TASK_ID tid, int priority)
{
    if (priority < 0 || priority > 255) return fail(S_taskLib_ILLEGAL_PRIORITY);
    Task* self = atInterruptLevel() ? nullptr : currentTask();
    {
        KLock lk(kernel().m);
        Task* t = findTaskLocked(tid, self);
        if (!t) return fail(S_objLib_OBJ_ID_ERROR);
        t->priority = priority;
    }
    checkpoint();
    return OK;
}

STATUS taskPriorityGet(TASK_ID tid, int* priority)
{
    if (!priority) return fail(S_objLib_OBJ_ID_ERROR);
    Task* self = atInterruptLevel() ? nullptr : currentTask();
    KLock lk(kernel().m);
    Task* t = findTaskLocked(tid, self);
    if (!t) return fail(S_objLib_OBJ_ID_ERROR);
    *priority = t->priority;
    return OK;
}

BOOL taskIsSuspended(TASK_ID tid)
{
    KLock lk(kernel().m);
    Task* t = tid == 0 ? nullptr : findTaskLocked(tid, nullptr);
    return t && t->suspendReq ? TRUE : FALSE;
}

BOOL vxsimTaskHeldIdle(TASK_ID tid)
{
    KLock lk(kernel().m);
    Task* t = tid == 0 ? nullptr : findTaskLocked(tid, nullptr);
    return t && t->suspendReq && !t->parked && t->block == BlockKind::Pend && t->inReceive ? TRUE : FALSE;
}

BOOL vxsimTaskWaitsOnQueue(TASK_ID tid, MSG_Q_ID q)
{
    KLock lk(kernel().m);
    Task* t = tid == 0 ? nullptr : findTaskLocked(tid, nullptr);
    return t && t->inReceive && t->receiveQueue == q && t->receiveWaiter && !t->receiveWaiter->done
                   && t->block == BlockKind::Pend
               ? TRUE
               : FALSE;
}

BOOL taskIsReady(TASK_ID tid)
{
    KLock lk(kernel().m);
    Task* t = tid == 0 ? nullptr : findTaskLocked(tid, nullptr);
    return t && !t->suspendReq && t->block == BlockKind::None ? TRUE : FALSE;
}

// taskLock: a recursive lock among tasks (see the principle of operation).
STATUS taskLock()
{
    if (atInterruptLevel()) return fail(S_intLib_NOT_ISR_CALLABLE);
    checkpoint();
    Kernel& k = kernel();
    uint64_t me = threadToken();
    KLock lk(k.m);
    if (k.taskLk.owner == me) {
        ++k.taskLk.depth;
        return OK;
    }
    k.lockCv.wait(lk, [&] { return k.taskLk.owner == 0; });
    k.taskLk = {me, 1};
    return OK;
}

STATUS taskUnlock()
{
    Kernel& k = kernel();
    {
        KLock lk(k.m);
        if (k.taskLk.owner != threadToken()) return fail(S_objLib_OBJ_UNAVAILABLE);
        if (--k.taskLk.depth == 0) {
            k.taskLk.owner = 0;
            k.lockCv.notify_all();
        }
    }
    checkpoint();
    return OK;
}

STATUS taskSafe()
{
    if (atInterruptLevel()) return fail(S_intLib_NOT_ISR_CALLABLE);
    Task* self = currentTask();
    KLock lk(kernel().m);
    ++self->safeCount;
    return OK;
}

STATUS taskUnsafe()
{
    if (atInterruptLevel()) return fail(S_intLib_NOT_ISR_CALLABLE);
    Task* self = currentTask();
    {
        KLock lk(kernel().m);
        if (self->safeCount > 0) --self->safeCount;
    }
    checkpoint();
    return OK;
}

void taskExit(int code)
{
    if (atInterruptLevel()) {
        std::fprintf(stderr, "taskExit called at interrupt level\n");
        std::abort();
    }
    Task* self = currentTask();
    {
        KLock lk(kernel().m);
        kernel().exitStatuses[self->id] = code;
    }
    exitThread(self);
}

namespace {

STATUS hookAdd(std::vector<TASK_HOOK>& hooks, TASK_HOOK hook)
{
    if (!hook) return fail(S_objLib_OBJ_ID_ERROR);
    KLock lk(kernel().m);
    hooks.push_back(hook);
    return OK;
}

STATUS hookDelete(std::vector<TASK_HOOK>& hooks, TASK_HOOK hook)
{
    KLock lk(kernel().m);
    auto it = std::find(hooks.begin(), hooks.end(), hook);
    if (it == hooks.end()) return fail(S_objLib_OBJ_ID_ERROR);
    hooks.erase(it);
    return OK;
}

}  // namespace

STATUS taskCreateHookAdd(TASK_HOOK hook) { return hookAdd(kernel().createHooks, hook); }
STATUS taskCreateHookDelete(TASK_HOOK hook) { return hookDelete(kernel().createHooks, hook); }
STATUS taskDeleteHookAdd(TASK_HOOK hook) { return hookAdd(kernel().deleteHooks, hook); }
STATUS taskDeleteHookDelete(TASK_HOOK hook) { return hookDelete(kernel().deleteHooks, hook); }

void i()
{
    struct Row {
        std::string name;
        TASK_ENTRY entry;
        TASK_ID id;
        int priority;
        const char* state;
    };
    std::vector<Row> rows;
    {
        KLock lk(kernel().m);
        for (auto& [id, t] : kernel().tasks)
            rows.push_back({t->name, t->entry, id, t->priority, stateText(*t)});
    }
    std::printf("\n  NAME          ENTRY              TID    PRI   STATUS\n");
    std::printf("------------ ------------------ -------- --- ----------\n");
    for (const Row& r : rows)
        std::printf("%-12.12s %-18p %8x %3d %-10s\n", r.name.c_str(),
                    reinterpret_cast<void*>(r.entry), static_cast<unsigned>(r.id), r.priority,
                    r.state);
    std::fflush(stdout);
}

int vxsimTaskWait(TASK_ID tid, int timeoutMs)
{
    Kernel& k = kernel();
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    KLock lk(k.m);
    for (;;) {
        Task* t = findTaskLocked(tid, nullptr);
        if (!t || tid == 0) return 0;
        if (stopped(*t)) return 1;
        if (k.stateCv.wait_until(lk, deadline) == std::cv_status::timeout) {
            t = findTaskLocked(tid, nullptr);
            if (!t) return 0;
            return stopped(*t) ? 1 : -1;
        }
    }
}

void vxsimTaskStopPoint() { checkpoint(); }

bool vxsimTaskExitStatus(TASK_ID tid, int* status)
{
    KLock lk(kernel().m);
    auto it = kernel().exitStatuses.find(tid);
    if (it == kernel().exitStatuses.end()) return false;
    if (status) *status = it->second;
    return true;
}

int vxsimTaskList(TASK_ID* ids, int max)
{
    KLock lk(kernel().m);
    int n = 0;
    for (auto& [id, t] : kernel().tasks) {
        if (ids && n < max) ids[n] = id;
        ++n;
    }
    return n;
}

// Kernel shell commands.
SHELL_FUNC(i);
SHELL_FUNC(taskSuspend);
SHELL_FUNC(taskResume);
SHELL_FUNC(vxsimTaskHeldIdle);
SHELL_FUNC(taskDelete);
SHELL_FUNC(taskDelay);
SHELL_FUNC(tickGet);
SHELL_FUNC(taskIdSelf);
SHELL_FUNC(taskNameToId);
SHELL_FUNC(taskPrioritySet);
// The start-up script starts long-running entries (sdtStart) in tasks of their own.
SHELL_FUNC_AS("taskSpawn",
              static_cast<TASK_ID (*)(const char*, int, int, int, TASK_ENTRY, _Vx_usr_arg_t,
                                      _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                                      _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                                      _Vx_usr_arg_t)>(&taskSpawn));
