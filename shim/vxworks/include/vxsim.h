// Host-side controls of the simulated kernel, for rtboard and tests.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include "vxWorks.h"
#include "taskLib.h"
#include "msgQLib.h"

// Runs routine(param) at interrupt level (intContext() true, intLock excluded),
// as a device raising the interrupt connected to the vector would.
void vxsimRaiseInterrupt(int vector);
// The number of the interrupt or watchdog routine running now, 0 while none runs;
// every run has a number of its own. A device tells by it whether the routine that
// served it is still at work.
uint64_t vxsimInterruptRoutine();

// Log task output goes to this stream (default stdout); the capture callback, when
// set, also receives each formatted message.
void vxsimLogSetStream(FILE* out);
void vxsimLogSetCapture(std::function<void(const std::string&)> capture);
// Waits until every message queued so far has been printed.
void vxsimLogFlush();
// Capacity of the log queue (default 50 messages); a full queue refuses logMsg.
void vxsimLogSetCapacity(int messages);
// Holds the log task (test of a full queue) or lets it go on.
void vxsimLogPause(bool paused);
// Called with the format of each message a full queue refuses (tests).
void vxsimLogSetRefusalHook(std::function<void(const char*)> refusal);

// The kernel shell's interpreter behind execute() (rtboard's shell); without one,
// execute() fails. Whether someone holds shellLock (tests).
void vxsimSetShellInterpreter(std::function<STATUS(const char*)> run);
BOOL vxsimShellLocked();

// Runs the hooks of rebootHookAdd in the calling thread, in the order they were
// added (rtboard's orderly stop).
void vxsimRunRebootHooks(int startType);

// Waits until the task has ended, is suspended, or the time-out (ms) passed.
// Returns 0 ended, 1 suspended, -1 timed out.
int vxsimTaskWait(TASK_ID tid, int timeoutMs);
// The status a task gave taskExit: true with *status set when it ended that way.
bool vxsimTaskExitStatus(TASK_ID tid, int* status);
// True when the task is suspended while it waits in msgQReceive: held where it waits
// for work, not inside a piece of it (where it may hold locks other tasks need).
BOOL vxsimTaskHeldIdle(TASK_ID tid);
// True when the task waits in msgQReceive on q and no message has been handed to it
// yet: it does nothing more until something is sent to q (or the wait times out).
BOOL vxsimTaskWaitsOnQueue(TASK_ID tid, MSG_Q_ID q);
// Number of the live tasks; their ids through vxsimTaskList.
int vxsimTaskList(TASK_ID* ids, int max);
// Where a suspension or deletion of the calling task, asked for by another task, takes
// effect: for the simulated devices a task may spin on. Call it holding no lock.
void vxsimTaskStopPoint();

// The test clock. On: the tick count stops following the host clock and moves only by
// vxsimClockAdvance; off: it follows the host clock again from where it stands, never
// going back. tickGet, taskDelay, every kernel time-out and watchdogs follow it (waits
// that fall due wake); the time base does not. Unused, ticks follow the host clock.
void vxsimClockManual(bool on);
// Moves the tick count on by that many ticks.
void vxsimClockAdvance(ULONG ticks);
// msgQReceive waiting until the tick count reaches dueTick (an absolute tick, so a
// clock that moves between reading it and waiting cannot shift the time-out).
int vxsimMsgQReceiveUntil(MSG_Q_ID q, char* buffer, UINT maxNBytes, ULONG dueTick);
