// The task signal (SIGUSR1) as a routine that may leave with a jump. The routine
// runs in the signalled task's thread, but never inside a kernel call or a held
// section: there it is held back and runs as the outermost one ends, with every
// kernel lock given back. A task that breaks its waits is not held up by a kernel
// wait either: the wait ends early (ERROR, errno EINTR) and the routine runs as the
// call returns. A wait inside a held section, or with the signal masked by the task
// (vx_sigprocmask), goes on.
#pragma once
#include "taskLib.h"

typedef void (*VX_SIG_ROUTINE)(int signo);

// Installs the routine of the task signal for every task (null: none, and the
// signal leaves tasks alone, see vx_kill). Returns the previous one; -1 as a routine
// and errno EINVAL for a signal the kernel does not send to tasks.
VX_SIG_ROUTINE vx_signal(int signo, VX_SIG_ROUTINE routine);
// On: the calling task's kernel waits end early for a pending task signal.
void vx_sigwaitbreak(int on);
// The calling task's id; callable inside the routine (taskIdSelf is a kernel call).
TASK_ID vx_sigtaskself();

// A section the routine never interrupts (nested sections count). Keep it short and
// never wait in it for anything but a lock: the signal cannot end such a wait.
void vx_sighold_enter();
void vx_sighold_leave();

#ifdef __cplusplus
class VxSigHold {
public:
    VxSigHold() { vx_sighold_enter(); }
    ~VxSigHold() { vx_sighold_leave(); }
    VxSigHold(const VxSigHold&) = delete;
    VxSigHold& operator=(const VxSigHold&) = delete;
};
#endif
