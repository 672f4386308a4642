// Private to the kernel shim: the kernel lock, the task record, wait queues and the
// blocking primitive that the object libraries (semaphores, queues, delays) share.
// See the principle of operation at the top of task_lib.cpp.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <pthread.h>

#include "taskLib.h"

namespace vxk {

using Clock = std::chrono::steady_clock;   // CLOCK_MONOTONIC

// Sections the task signal's routine never interrupts (task_sig_lib.cpp): a routine
// due inside one runs when the outermost ends.
void sigHoldEnter();
void sigHoldLeave();
int sigHoldDepth();
struct SigHoldScope {
    SigHoldScope() { sigHoldEnter(); }
    ~SigHoldScope() { sigHoldLeave(); }
    SigHoldScope(const SigHoldScope&) = delete;
    SigHoldScope& operator=(const SigHoldScope&) = delete;
};

// The kernel lock, held inside such a section: a signal routine that leaves with a
// jump never abandons the lock or a half-done kernel operation; it runs once the
// lock is given back.
class KLock : private SigHoldScope, public std::unique_lock<std::mutex> {
public:
    explicit KLock(std::mutex& m) : std::unique_lock<std::mutex>(m) {}
};

enum class BlockKind { None, Pend, Delay };

struct Task {
    TASK_ID id = 0;
    std::string name;
    int priority = 0;
    int options = 0;
    int stackSize = 0;
    TASK_ENTRY entry = nullptr;
    _Vx_usr_arg_t args[10] = {};
    bool spawned = false;          // false: a host thread registered on its first kernel call
    uint64_t thread = 0;           // threadToken() of the thread that runs it
    pthread_t hostThread{};        // that thread, for the signals sent to the task
    bool hostThreadKnown = false;  // under the kernel lock, as hostThread

    // All below under the kernel lock.
    std::condition_variable cv;    // wakes the task from a kernel wait or from suspension
    bool suspendReq = false;
    bool deleteReq = false;
    bool parked = false;           // stopped in suspension
    bool exiting = false;          // unwinding; no further suspension or deletion
    bool faulted = false;          // stopped for good by a fault (excLib); parked is set
    int faultSlot = -1;            // excLib's record of the fault, while faulted
    BlockKind block = BlockKind::None;
    bool inReceive = false;        // the wait is a msgQReceive: a task's idle wait
    const void* receiveQueue = nullptr;   // while inReceive: the queue, and its waiter
    const struct Waiter* receiveWaiter = nullptr;
    int safeCount = 0;
    std::atomic<bool> attention{false};   // suspendReq || deleteReq, read without the lock
    // The task signal was sent and its routine has not run yet (set under the lock).
    std::atomic<bool> sigPending{false};
    // The task's kernel waits end early for a pending task signal (vx_sigwaitbreak).
    std::atomic<bool> waitBreak{false};
};

// A recursive lock owned by one thread (intLock, taskLock); under the kernel lock.
struct OwnedLock {
    uint64_t owner = 0;
    int depth = 0;
};

struct Kernel {
    std::mutex m;                          // the one kernel lock
    std::condition_variable stateCv;       // task state changes (vxsimTaskWait)
    std::condition_variable lockCv;        // intLock / taskLock released
    std::condition_variable irqCv;         // work for the interrupt thread
    std::map<TASK_ID, std::shared_ptr<Task>> tasks;
    TASK_ID nextId = 0x10000;
    int nextDefaultName = 1;
    OwnedLock intLk;
    OwnedLock taskLk;
    // The interrupt-level routine in progress, if any: a number counting routines run,
    // and the watchdog it belongs to (null for an interrupt routine).
    bool routineRunning = false;
    uint64_t routineNumber = 0;
    const void* routineWatchdog = nullptr;
    std::vector<TASK_HOOK> createHooks;
    std::vector<TASK_HOOK> deleteHooks;
    std::set<std::string> keptNames;       // every task name given out; never shrinks
    // Deleted faulted tasks: their stacks, never unwound, still refer to them.
    std::vector<std::shared_ptr<Task>> faultedEnded;
    // Exit statuses of the tasks that ended through taskExit (ids are not reused).
    std::map<TASK_ID, int> exitStatuses;
    Clock::time_point start = Clock::now();
};

// Never destroyed, so detached tasks may use it while the process exits.
Kernel& kernel();

// Unique, never reused identity of the calling thread.
uint64_t threadToken();
// True on the interrupt thread (inside an ISR or watchdog routine).
bool atInterruptLevel();
void setInterruptLevel(bool on);

// The calling thread's task; a host thread is registered on first use.
// Null on the interrupt thread. Must be called without the kernel lock.
Task* currentTask();
// Under the kernel lock: the live task with that id (0 = caller), or null.
Task* findTaskLocked(TASK_ID tid, Task* self);

// Suspension and deletion point; called on entry to kernel calls without the lock.
void checkpoint();

// ---- Task faults (exc_lib.cpp) ----
// Installs the fault handler and starts the fault thread, once.
void excInit();
// The calling thread's alternate signal stack while the object lives, unless the
// thread already has one (a sanitizer's).
class AltSignalStack {
public:
    AltSignalStack();
    ~AltSignalStack();
    AltSignalStack(const AltSignalStack&) = delete;
    AltSignalStack& operator=(const AltSignalStack&) = delete;

private:
    void* mem_ = nullptr;
    size_t size_ = 0;
};
// The thread's spawned task, or null; safe in a signal handler.
Task* spawnedTaskOfThread();
// Lets the faulted thread behind a fault record end (exit system call, no unwinding).
void excReleaseThread(int slot);

// ---- task_lib.cpp, for excLib ----
// The fault thread marks the task faulted: stopped, locks let go. Returns the name to
// log (kept for the life of the process), or null when the task is no longer known.
// *reap is set when a deletion is already pending; the caller then calls reapFaulted.
const char* markFaulted(TASK_ID id, int slot, std::shared_ptr<Task>* reap);
// Ends a faulted task from another thread: delete hooks, table, then its thread.
void reapFaulted(const std::shared_ptr<Task>& t);

// ---- Kernel time (tick_lib.cpp) ----
// The clock that ticks, time-outs and watchdogs follow: the host's CLOCK_MONOTONIC
// since kernel start, unless a test runs it by hand (vxsimClockManual). Counted in
// 1/60 ns, so that one tick is exactly kTickUnits and a wait of n ticks falls due
// after exactly n ticks of manual advance.
using KTime = int64_t;
constexpr KTime kTickUnits = 1000000000;
constexpr KTime kForever = INT64_MAX;
KTime kernelNow();
// Absolute deadline for a tick time-out; kForever for WAIT_FOREVER.
KTime deadlineAfterTicks(int ticks);
// Kernel lock held through lk. Waits on cv until notified or the deadline is due;
// true when it is due. A change of the clock by hand notifies every task's cv and the
// interrupt thread's, so waiters see deadlines that a manual advance made due.
bool waitKernelTime(std::condition_variable& cv, KLock& lk, KTime deadline);
// The interrupt thread around a watchdog routine: while it runs, the calling thread's
// kernel time, time base and board time (vxsimBoardNanos) run from `deadline`, the
// instant the board's tick interrupt would have run it, however late the host let the
// thread get to it. So a watchdog the routine starts counts from the expiry it serves
// and hardware the routine strobes sees the tick's time. Under the test clock
// (vxsimClockManual) nothing is shifted.
void beginRoutineAt(KTime deadline);
void endRoutine();

// A task waiting on a kernel object. Lives on the waiting task's stack.
struct Waiter {
    Task* task = nullptr;
    Waiter* prev = nullptr;
    Waiter* next = nullptr;
    bool queued = false;
    bool done = false;        // handed its result by another thread
    int status = OK;          // result when done (OK, a byte count, or ERROR)
    int error = 0;            // errno to set when status is ERROR
    void* data = nullptr;     // message queues: buffer to fill or message to move
    size_t size = 0;
    int flags = 0;
};

// Waiters of one object, FIFO or by task priority (lowest number first, FIFO among equals).
class WaitQueue {
public:
    explicit WaitQueue(bool byPriority) : byPriority_(byPriority) {}
    void push(Waiter* w);
    Waiter* pop();             // next to serve, or null
    void remove(Waiter* w);
    bool empty() const { return head_ == nullptr; }
    // Hands every waiter the result (flush, delete).
    void releaseAll(int status, int error);

private:
    bool byPriority_;
    Waiter* head_ = nullptr;
    Waiter* tail_ = nullptr;
};

// Completes a waiter that has been taken off its queue. Kernel lock held.
void finishWaiter(Waiter* w, int status, int error);

enum class WaitResult { Done, Timeout, Deleted, Interrupted };

// Blocks the calling task (kernel lock held through lk) until another thread finishes w,
// the deadline passes, or the task is deleted. The task's intLock and taskLock are let go
// while it waits and taken back before it returns; a task suspended meanwhile stays here
// until resumed. On Timeout, Deleted and Interrupted, w is off its queue. On Deleted
// the caller releases the lock and calls checkpoint(), which ends the task. Interrupted:
// the task signal is pending for a task that breaks its waits; the caller fails with
// EINTR and the signal's routine runs as the call gives back the kernel lock.

WaitResult blockOn(KLock& lk, Task* self, WaitQueue* q, Waiter& w, KTime deadline,
                   BlockKind kind = BlockKind::Pend);

// Kernel lock held. On the board no task runs while an interrupt-level routine does;
// here the routine's thread goes on running, so a task leaving a kernel wait first waits
// for the routine in progress, if any, to return (not for routines started later).
void awaitInterruptLevelIdle(KLock& lk);

// Wakes the interrupt thread (new work, a lock released). Kernel lock held.
void kickInterruptThread();
// Starts the interrupt thread once. Kernel lock not held.
void startInterruptThread();

// A watchdog routine due to run at interrupt level.
struct WdFire {
    void (*routine)(_Vx_usr_arg_t) = nullptr;
    _Vx_usr_arg_t param = 0;
    const void* watchdog = nullptr;   // null for an interrupt routine
    KTime deadline = 0;               // the watchdog's expiry
};
// Kernel lock held. Disarms and returns the earliest watchdog due at `now`; otherwise
// false, with *next set to the earliest deadline (kForever when none is armed).
bool wdTakeDue(KTime now, WdFire* fire, KTime* next);

// Kernel lock held, in the waiting task: true (and the routine made due) when the
// task signal is to end this wait.
bool sigBreaksWait(Task* self);
// Kernel lock held: the task signal is on its way to t; wakes t if it waits.
void sigMarkPending(Task* t);

// Sets errno and returns ERROR.
STATUS fail(int error);

}  // namespace vxk

// Named POSIX semaphores (posix_names.cpp): a close of a named one only drops a
// reference; true when s is named, with *destroy set when that was the last one
// and the name is unlinked. vxSemDestroy ends any semaphore (posix_lib.cpp).
struct vx_sem;
bool vxNamedSemClose(struct vx_sem* s, bool* destroy);
void vxSemDestroy(struct vx_sem* s);
// Count of a binary or counting semaphore (never negative), -1 for another id.
int vxSemCount(struct semaphore* sem);
