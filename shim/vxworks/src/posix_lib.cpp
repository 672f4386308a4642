// The kernel's POSIX semaphores, scheduling calls and signal masks, over kernel
// semaphores, the task table and the threads' own masks. POSIX priorities count
// upwards: POSIX p is kernel priority 255 - p.
#include "posixLib.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>

#include "kernel_internal.h"
#include "semLib.h"

struct vx_sem {
    SEM_ID sem;
};

vx_sem_t vx_sem_open(unsigned initial)
{
    // semCCreate takes the count as an int, so larger values are refused before the cast.
    if (initial > 0x7fffffffu) {
        errno = EINVAL;
        return nullptr;
    }
    SEM_ID s = semCCreate(SEM_Q_PRIORITY, static_cast<int>(initial));
    if (!s) {
        errno = ENOMEM;
        return nullptr;
    }
    return new vx_sem{s};
}

int vx_sem_wait(vx_sem_t s)
{
    if (!s) {
        errno = EINVAL;
        return -1;
    }
    if (semTake(s->sem, WAIT_FOREVER) == OK) return 0;
    errno = EINVAL;
    return -1;
}

int vx_sem_trywait(vx_sem_t s)
{
    if (!s) {
        errno = EINVAL;
        return -1;
    }
    if (semTake(s->sem, NO_WAIT) == OK) return 0;
    errno = EAGAIN;
    return -1;
}

int vx_sem_getvalue(vx_sem_t s, int* value)
{
    // A null handle and a negative count from vxSemCount share one error path.
    const int count = s ? vxSemCount(s->sem) : -1;
    if (count < 0 || !value) {
        errno = EINVAL;
        return -1;
    }
    *value = count;
    return 0;
}

int vx_sem_post(vx_sem_t s)
{
    if (!s || semGive(s->sem) != OK) {
        errno = EINVAL;
        return -1;
    }
    return 0;
}

// The common end of vx_sem_close and vx_sem_unlink: deletes the kernel semaphore, then its
// wrapper. s must not be null.
void vxSemDestroy(vx_sem_t s)
{
    semDelete(s->sem);
    delete s;
}

int vx_sem_close(vx_sem_t s)
{
    if (!s) {
        errno = EINVAL;
        return -1;
    }
    // A named semaphore outlives its close while its name is linked or others hold it.
    bool destroy = true;
    // For an unnamed semaphore vxNamedSemClose returns false and destroy keeps its initial true,
    // so the first close destroys it.
    if (vxNamedSemClose(s, &destroy) && !destroy)
        return 0;
    vxSemDestroy(s);
    return 0;
}

int vx_sched_setparam(TASK_ID tid, const struct vx_sched_param* param)
{
    if (!param || param->sched_priority < 0 || param->sched_priority > 255) {
        errno = EINVAL;
        return -1;
    }
    // The range check above keeps the result within 0 to 255: POSIX 200 becomes kernel priority
    // 55.
    if (taskPrioritySet(tid, 255 - param->sched_priority) != OK) {
        errno = ESRCH;
        return -1;
    }
    return 0;
}

int vx_sched_getparam(TASK_ID tid, struct vx_sched_param* param)
{
    int priority;
    if (!param) {
        errno = EINVAL;
        return -1;
    }
    if (taskPriorityGet(tid, &priority) != OK) {
        errno = ESRCH;
        return -1;
    }
    param->sched_priority = 255 - priority;
    return 0;
}

int vx_sched_yield()
{
    taskDelay(0);
    return 0;
}

namespace {

// Kernel signal -> host signal, for the signals tasks are sent.
struct SignalPair {
    int kernel;
    int host;
};
// Signals not listed here are refused with EINVAL by vx_sigaddset, vx_sigismember and vx_kill, and
// are left out of the masks vx_sigprocmask translates.
constexpr SignalPair kTaskSignals[] = {{VX_SIGUSR1, SIGUSR1}};

int hostSignalOf(int signo)
{
    for (const SignalPair& p : kTaskSignals)
        if (p.kernel == signo)
            return p.host;
    return 0;
}

// Signal 1 is bit 0, so signal 10 gives 0x200. signo must lie in 1 to 64 for the shift to be
// defined; callers pass only signals found in kTaskSignals.
vx_sigset_t bitOf(int signo) { return 1ull << (signo - 1); }

}  // namespace

int vx_sigemptyset(vx_sigset_t* set)
{
    if (!set) {
        errno = EINVAL;
        return -1;
    }
    *set = 0;
    return 0;
}

int vx_sigaddset(vx_sigset_t* set, int signo)
{
    if (!set || hostSignalOf(signo) == 0) {
        errno = EINVAL;
        return -1;
    }
    *set |= bitOf(signo);
    return 0;
}

int vx_sigismember(const vx_sigset_t* set, int signo)
{
    if (!set || hostSignalOf(signo) == 0) {
        errno = EINVAL;
        return -1;
    }
    return (*set & bitOf(signo)) != 0 ? 1 : 0;
}

// Translates the mask to host signals, applies it to the calling thread and translates the
// previous mask back. With a null set nothing changes and only oldset is filled, though how must
// still be valid. set and oldset may be the same object, since set is read before oldset is
// written.
int vx_sigprocmask(int how, const vx_sigset_t* set, vx_sigset_t* oldset)
{
    int hostHow;
    switch (how) {
    case VX_SIG_BLOCK: hostHow = SIG_BLOCK; break;
    case VX_SIG_UNBLOCK: hostHow = SIG_UNBLOCK; break;
    case VX_SIG_SETMASK: hostHow = SIG_SETMASK; break;
    default: errno = EINVAL; return -1;
    }
    sigset_t hostSet, hostOld;
    sigemptyset(&hostSet);
    for (const SignalPair& p : kTaskSignals)
        if (set && (*set & bitOf(p.kernel)) != 0)
            sigaddset(&hostSet, p.host);
    if (set && how == VX_SIG_SETMASK) {
        // Only the task signals are the kernel's to set; the host's own stay as they are.
        sigset_t current;
        // A null set makes this a pure query. SIG_SETMASK replaces the whole mask, so the new one
        // starts from the current one: if the host has SIGINT blocked and set is empty, SIGUSR1 is
        // unblocked and SIGINT stays blocked.
        pthread_sigmask(SIG_BLOCK, nullptr, &current);
        for (const SignalPair& p : kTaskSignals)
            if (!sigismember(&hostSet, p.host))
                sigdelset(&current, p.host);
            else
                sigaddset(&current, p.host);
        hostSet = current;
    }
    // The thread's mask, never the process's: the other tasks keep theirs.
    int rc = pthread_sigmask(hostHow, set ? &hostSet : nullptr, &hostOld);
    if (rc != 0) {
        // pthread_sigmask returns its error number and does not set errno.
        errno = rc;
        return -1;
    }
    if (oldset) {
        *oldset = 0;
        for (const SignalPair& p : kTaskSignals)
            if (sigismember(&hostOld, p.host) == 1)
                *oldset |= bitOf(p.kernel);
    }
    return 0;
}

int vx_kill(TASK_ID tid, int signo)
{
    const int host = hostSignalOf(signo);
    if (host == 0) {
        errno = EINVAL;
        return -1;
    }
    // A tid of 0 stands for the calling task.
    vxk::Task* self = tid == 0 ? vxk::currentTask() : nullptr;
    vxk::Kernel& k = vxk::kernel();
    vxk::KLock lk(k.m);
    vxk::Task* t = vxk::findTaskLocked(tid, self);
    if (!t || !t->hostThreadKnown || t->exiting || t->faulted) {
        errno = ESRCH;
        return -1;
    }
    struct sigaction current {};
    sigaction(host, nullptr, &current);
    // With no handler installed, the default action of SIGUSR1 would end the whole process, so the
    // call reports success without sending. sa_handler is meaningful only when SA_SIGINFO is
    // clear, hence that test first.
    if (!(current.sa_flags & SA_SIGINFO) && (current.sa_handler == SIG_DFL || current.sa_handler == SIG_IGN))
        return 0;
    // Marked before the signal is sent, so the mark is already there if the handler runs at once.
    vxk::sigMarkPending(t);
    // Under the kernel lock the task's record, and so its thread, still lives.
    const int rc = pthread_kill(t->hostThread, host);
    if (rc != 0) {
        errno = ESRCH;
        return -1;
    }
    return 0;
}
