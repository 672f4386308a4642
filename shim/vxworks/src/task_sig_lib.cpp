// The task signal's routine and the sections it never interrupts.
//
// The host handler of SIGUSR1 runs the routine at once only outside every held
// section (the kernel lock is always inside one); otherwise it notes the signal and
// the end of the outermost section runs the routine. A task blocked in a kernel wait
// sits on its condition variable with its waiter linked into the object: vx_kill
// marks the signal pending under the kernel lock and wakes the task, whose wait then
// ends early when it breaks its waits, so that the routine runs after the call has
// let go of everything. The counters are the thread's own and read by its handler
// only, so they need no lock; initial-exec TLS keeps them safe in the handler.
#include "taskSigLib.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>

#include "kernel_internal.h"
#include "posixLib.h"

namespace vxk {

namespace {

__attribute__((tls_model("initial-exec"))) thread_local int tlsHold = 0;
__attribute__((tls_model("initial-exec"))) thread_local volatile sig_atomic_t tlsDue = 0;
__attribute__((tls_model("initial-exec"))) thread_local Task* tlsSigTask = nullptr;

std::atomic<VX_SIG_ROUTINE> routine{nullptr};

Task* sigTask()
{
    // Spawned tasks only: a host thread's record is made on demand, which a
    // handler must not do.
    if (!tlsSigTask)
        tlsSigTask = spawnedTaskOfThread();
    return tlsSigTask;
}

void runRoutine()
{
    if (Task* t = sigTask())
        t->sigPending.store(false);
    if (VX_SIG_ROUTINE r = routine.load())
        r(VX_SIGUSR1);
}

void onTaskSignal(int)
{
    const int savedErrno = errno;
    if (tlsHold > 0)
        tlsDue = 1;
    else
        runRoutine();   // may leave with a jump
    errno = savedErrno;
}

}  // namespace

void sigHoldEnter()
{
    ++tlsHold;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void sigHoldLeave()
{
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (--tlsHold > 0 || !tlsDue)
        return;
    Task* t = sigTask();
    if (t && t->exiting)   // unwinding at its end: no routine any more
        return;
    tlsDue = 0;
    runRoutine();
}

int sigHoldDepth() { return tlsHold; }

bool sigBreaksWait(Task* self)
{
    if (!self->waitBreak.load() || !self->sigPending.load())
        return false;
    if (tlsHold != 1)   // only the kernel call's own section: an outer one holds it back
        return false;
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    if (sigismember(&mask, SIGUSR1) == 1)   // masked by the task itself
        return false;
    self->sigPending.store(false);
    tlsDue = 1;   // the host signal may still be on its way
    return true;
}

void sigMarkPending(Task* t)
{
    t->sigPending.store(true);
    t->cv.notify_all();
}

}  // namespace vxk

VX_SIG_ROUTINE vx_signal(int signo, VX_SIG_ROUTINE r)
{
    if (signo != VX_SIGUSR1) {
        errno = EINVAL;
        return reinterpret_cast<VX_SIG_ROUTINE>(-1);
    }
    struct sigaction sa {};
    sa.sa_handler = r ? &vxk::onTaskSignal : SIG_DFL;
    sigemptyset(&sa.sa_mask);
    // The routine may jump out of the handler: the signal must not stay blocked.
    sa.sa_flags = SA_NODEFER | SA_RESTART;
    VX_SIG_ROUTINE previous = vxk::routine.exchange(r);
    sigaction(SIGUSR1, &sa, nullptr);
    return previous;
}

void vx_sigwaitbreak(int on)
{
    if (vxk::Task* t = vxk::sigTask())
        t->waitBreak.store(on != 0);
}

TASK_ID vx_sigtaskself()
{
    vxk::Task* t = vxk::sigTask();
    return t ? t->id : 0;
}

void vx_sighold_enter() { vxk::sigHoldEnter(); }
void vx_sighold_leave() { vxk::sigHoldLeave(); }
