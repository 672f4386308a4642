// The calling thread's queue of I/O completions, which its alertable waits run, and
// the wait primitive for the platform's own blocking calls.
#pragma once

#include <functional>

#include "base/types.h"

namespace win32 {

// Queues run on the calling thread. The thread's next alertable wait (SleepEx,
// WaitFor...Ex with bAlertable) runs it once fd is readable (at once for fd < 0)
// and returns WAIT_IO_COMPLETION. run returns false when it found nothing to do
// after all (the descriptor woke it spuriously): it stays queued.
void queueCompletion(int fd, std::function<bool()> run);

// Whether the calling thread has completions queued.
bool completionsPending();

// Waits until fd shows one of events (poll flags) or ms pass (INFINITE: no limit):
// WAIT_OBJECT_0, WAIT_TIMEOUT or, when alertable, WAIT_IO_COMPLETION after running
// queued completions. TerminateThread ends the calling thread here.
DWORD waitForFd(int fd, short events, DWORD ms, bool alertable);

// Ends the calling thread if TerminateThread asked for it; every blocking shim call
// passes here.
void terminationPoint();

}  // namespace win32
