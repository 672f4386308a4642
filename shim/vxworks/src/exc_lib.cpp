// Task faults. A synchronous fault (SIGSEGV, SIGBUS, SIGILL, SIGFPE) in a spawned task
// stops that task only and is logged, as the board's exception handling does; the
// shell and every other task go on. A fault in any other thread (main, a test's thread,
// the interrupt thread, the log task) ends the process with the signal, through the
// handler that was installed before ours (a sanitizer's) or the default action. So
// under AddressSanitizer a task's fault is still the kernel's and suspends the task;
// everything else ASan reports as usual.
//
// The handler runs on the task's alternate signal stack (a stack overflow faults too)
// and does only async-signal-safe things: it records the fault in a free slot, posts
// the fault thread and waits on the slot with a raw futex; it never returns into the
// faulting instruction. (A fault inside the kernel lock ends the process instead.)
// It lets go of the standard streams if it faulted inside printf. The fault thread
// does what needs locks: marks the task stopped, lets go of its intLock and taskLock,
// and logs the fault. A faulted task cannot unwind (its stack
// may be broken), so deleting it runs its end from the deleting thread and then lets
// the faulted thread leave with the exit system call; its stacks stay mapped.
#include <linux/futex.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "kernel_internal.h"
#include "logLib.h"

namespace vxk {

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
constexpr size_t kAltStackSize = 64 * 1024;

enum SlotState : int { Free, Claimed, Posted, Noted, Release };

// One fault being handled; owned by the faulted thread from Claimed until it leaves.
struct FaultSlot {
    std::atomic<int> state{Free};
    TASK_ID id = 0;
    int sig = 0;
    uintptr_t address = 0;
};
static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free,
              "the futex waits on the slot state itself");

constexpr int kSlots = 64;
FaultSlot slots[kSlots];
sem_t faultPosted;
struct sigaction previous[NSIG];

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    default: return "signal";
    }
}

int* futexWord(std::atomic<int>& a) { return reinterpret_cast<int*>(&a); }

// Ends the process with the signal, or hands it to the handler that was there before.
void passOn(int sig, siginfo_t* info, void* context)
{
    const struct sigaction& old = previous[sig];
    if (old.sa_flags & SA_SIGINFO) {
        if (old.sa_sigaction) {
            old.sa_sigaction(sig, info, context);
            return;
        }
    } else if (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN) {
        old.sa_handler(sig);
        return;
    }
    signal(sig, SIG_DFL);
    // A fault happens again on return; a signal that was sent is delivered on return.
    if (!info || info->si_code <= 0) raise(sig);
}

// True when the faulting thread is inside one of the kernel's own critical sections
// (a bad pointer handed to a call that copies under the kernel lock): the lock stays
// held for good and nothing could mark the task, so the process ends, as a fault in
// kernel state does on the board. The owner is the one glibc records in the mutex.
bool holdsKernelLock()
{
    return kernel().m.native_handle()->__data.__owner == static_cast<int>(syscall(SYS_gettid));
}

// A task that faults inside printf holds the stream's lock for good, and every later
// write to the stream (the shell's, the log task's) would wait forever: the faulted
// task lets go of its holds on the standard streams. glibc's stream lock is recursive:
// {lock word, count, owning thread}.
void releaseStandardStreams()
{
#ifdef __GLIBC__
    struct StreamLock {
        int lock;
        int count;
        void* owner;
    };
    for (FILE* f : {stdout, stderr}) {
        auto* l = static_cast<StreamLock*>(f->_lock);
        if (!l || l->owner != reinterpret_cast<void*>(pthread_self())) continue;
        for (int n = l->count; n > 0; --n) funlockfile(f);
    }
#endif
}

void onFault(int sig, siginfo_t* info, void* context)
{
    Task* t = spawnedTaskOfThread();
    if (!t || !info || info->si_code <= 0 || holdsKernelLock()) {
        passOn(sig, info, context);
        return;
    }
    FaultSlot* slot = nullptr;
    for (FaultSlot& s : slots) {
        int expected = Free;
        if (s.state.compare_exchange_strong(expected, Claimed)) {
            slot = &s;
            break;
        }
    }
    if (!slot) {   // more faulted tasks than records: nothing safe is left to do
        passOn(sig, info, context);
        return;
    }
    releaseStandardStreams();
    slot->id = t->id;
    slot->sig = sig;
    slot->address = reinterpret_cast<uintptr_t>(info->si_addr);
    slot->state.store(Posted);
    sem_post(&faultPosted);
    for (;;) {
        int s = slot->state.load();
        if (s == Release) break;
        syscall(SYS_futex, futexWord(slot->state), FUTEX_WAIT_PRIVATE, s, nullptr, nullptr, 0);
    }
    slot->state.store(Free);
    syscall(SYS_exit, 0);   // this thread only, without unwinding
}

void noteFault(FaultSlot& s, int index)
{
    std::shared_ptr<Task> reap;
    const char* name = markFaulted(s.id, index, &reap);
    logMsg("Exception in task %s (0x%x): %s at address 0x%lx, task suspended\n",
           reinterpret_cast<_Vx_usr_arg_t>(name ? name : "?"), s.id,
           reinterpret_cast<_Vx_usr_arg_t>(signalName(s.sig)), static_cast<_Vx_usr_arg_t>(s.address),
           0, 0);
    if (reap) reapFaulted(reap);
    // A task that ended while faulting stays stopped, known to nobody.
}

[[noreturn]] void faultThread()
{
    for (;;) {
        while (sem_wait(&faultPosted) != 0) {
        }
        for (int k = 0; k < kSlots; ++k) {
            int expected = Posted;
            if (slots[k].state.compare_exchange_strong(expected, Noted)) noteFault(slots[k], k);
        }
    }
}

}  // namespace

void excInit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sem_init(&faultPosted, 0, 0);
        std::thread(faultThread).detach();
        struct sigaction sa{};
        sa.sa_sigaction = onFault;
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigfillset(&sa.sa_mask);
        for (int sig : kFaultSignals) sigaction(sig, &sa, &previous[sig]);
    });
}

void excReleaseThread(int slot)
{
    if (slot < 0 || slot >= kSlots) return;
    slots[slot].state.store(Release);
    syscall(SYS_futex, futexWord(slots[slot].state), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

AltSignalStack::AltSignalStack()
{
    stack_t old{};
    if (sigaltstack(nullptr, &old) != 0 || !(old.ss_flags & SS_DISABLE)) return;
    void* p = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    stack_t ss{};
    ss.ss_sp = p;
    ss.ss_size = kAltStackSize;
    if (sigaltstack(&ss, nullptr) != 0) {
        munmap(p, kAltStackSize);
        return;
    }
    mem_ = p;
    size_ = kAltStackSize;
}

AltSignalStack::~AltSignalStack()
{
    if (!mem_) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    munmap(mem_, size_);
}

}  // namespace vxk
