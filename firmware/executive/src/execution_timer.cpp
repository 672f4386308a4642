/*
 * Shares one period timer between two registration lists. Registering fills a list entry, each
 * expiry walks the lists and sends ticks to the entries marked acknowledged, and an ack sets that
 * mark again. The process rests in waitForExec while nobody is registered and in
 * waitForTimerOrExec otherwise, apart from the time between start and the first expiry. The counts
 * must match the filled entries, because the walk uses them to know when it may stop.
 */
#include "executive/src/execution_timer.h"

#include "executive/sdt_platform.h"
#include "executive/signal_ids.h"
#include "executive/upmap_eot.h"
#include "mapper/cpp_net_mgr.h"

void sdtExeTimerDebug(const char*, SDL_PId) {}
void sdtExeTimerTrace(const char*, SDL_PId) {}

namespace {

ExecutionTimerVars& vars(xPrsNode* self) { return xVars<ExecutionTimerVars>(self); }

// Drops a period already under way and begins a full one, so at most one periodTimer is running.
void armTimer(xPrsNode* self)
{
    xResetTimer(self, sig::periodTimer);
    xSetTimer(self, sig::periodTimer, vars(self).periodTicks);
}

bool anyRegistered(const ExecutionTimerVars& v) { return v.fastCount + v.slowCount > 0; }

// Indexes run from 1 to 50, as in each loop over these lists.
void initializeRegistrationList(ExecutionTimerVars& v)
{
    for (int k = 1; k <= EXEC_TIMER_LIST_SIZE; ++k) {
        v.fastList[k] = {SDL_NULL, true};
        v.slowList[k] = {SDL_NULL, true};
    }
    v.fastCount = 0;
    v.slowCount = 0;
}

void executorRegistration(ExecutionTimerVars& v, TimedExecutorList& list, int32_t& count)
{
    sdtExeTimerTrace("executorRegistration", v.currentExec);
    int freeIndex = 0;
    // The scan covers the whole list before anything is added, so a duplicate beyond a gap is
    // still found. Going downward leaves the lowest free index in freeIndex: with entries 1 and 3
    // taken it moves from 50 down to 4 and ends at 2. Zero means full, since index 0 is not used.
    for (int k = EXEC_TIMER_LIST_SIZE; k >= 1; --k) {
        if (list[k].executorPid == v.currentExec) {
            sdtAssert("RtlTimer: exec register duplication");
            return;
        }
        if (list[k].executorPid == SDL_NULL)
            freeIndex = k;
    }
    if (freeIndex == 0) {
        sdtAssert("RtlTimer: exec register list overflow");
        return;
    }
    // A new entry counts as acknowledged; otherwise it would wait for an ack to a tick it never
    // got.
    list[freeIndex] = {v.currentExec, true};
    ++count;
}

void executorUnregistration(ExecutionTimerVars& v, TimedExecutorList& list, int32_t& count)
{
    sdtExeTimerTrace("executorUnregistration", v.currentExec);
    for (int k = 1; k <= EXEC_TIMER_LIST_SIZE; ++k)
        if (list[k].executorPid == v.currentExec) {
            // Clearing the pid is enough to free the entry, as registration rewrites both fields.
            // The later entries stay where they are, so lists can have gaps.
            list[k].executorPid = SDL_NULL;
            --count;
            return;
        }
    sdtAssert("RtlTimer: exec unregister exec not found");
}

void handleAckSignal(TimedExecutorList& list, SDL_PId pid)
{
    sdtExeTimerTrace("handleAckSignal", pid);
    for (int k = 1; k <= EXEC_TIMER_LIST_SIZE; ++k)
        if (list[k].executorPid == pid) {
            list[k].acknowledged = true;
            return;
        }
    // The text ends in a backslash and an n, not a line break.
    sdtAssert("RtlTimer: ack signal recieved from unknown executor\\n");
}

// The count must be above zero, which onPeriod checks before calling; with zero the early return
// could never be taken.
void timeOutNotification(xPrsNode* self, TimedExecutorList& list, int32_t listId, int32_t count)
{
    if (listId == sig::EXEC_TIMER_FAST_LIST)
        upmapFastEot();
    else if (listId == sig::EXEC_TIMER_SLOW_LIST)
        upmapSlowEot();
    int32_t seen = 0;
    for (int k = 1; k <= EXEC_TIMER_LIST_SIZE; ++k) {
        TimedExecutorData& entry = list[k];
        if (entry.executorPid == SDL_NULL)
            continue;
        // An executor still busy with its last tick gets none this pass.
        if (entry.acknowledged) {
            entry.acknowledged = false;
            sdtExeTimerDebug("execTimerTick", entry.executorPid);
            xSignalNode tick = xNewSignal(sig::execTimerTick, 4);
            xPutWord(tick, 5, listId);
            xOutput(self, &tick, entry.executorPid);
        }
        // Busy executors count as seen too, so the walk ends at the last filled entry. With count
        // 2 and entries 1 and 4 filled, it returns after entry 4 and leaves 5 to 50 unread.
        if (++seen == count)
            return;
    }
    sdtAssert("RtlTimer: signal count does not match registration");
}

void timerStart(xPrsNode* self, xSignalNode)
{
    ExecutionTimerVars& v = vars(self);
    v = ExecutionTimerVars{};
    v.periodTicks = EXEC_TIMER_PERIOD_TICKS;
    initializeRegistrationList(v);
    v.periodCount = 0;
    // The timer runs even with nobody registered; if that is still so when it expires, onPeriod
    // moves on to waitForExec.
    armTimer(self);
    xNextState(self, "waitForTimerOrExec");
}

void onRegister(xPrsNode* self, xSignalNode s)
{
    ExecutionTimerVars& v = vars(self);
    v.currentExec = self->sender;
    v.listId = xGetWord(s, 5);
    if (v.listId == sig::EXEC_TIMER_FAST_LIST)
        executorRegistration(v, v.fastList, v.fastCount);
    else if (v.listId == sig::EXEC_TIMER_SLOW_LIST)
        executorRegistration(v, v.slowList, v.slowCount);
    else
        sdtAssert("RtlTimer: exec register invalid list id");
    // The first registration starts the period; later ones leave it running.
    if (v.fastCount + v.slowCount < 2)
        armTimer(self);
    // This matters when coming from waitForExec, where acks, unregistrations and timer expiries
    // are discarded.
    xNextState(self, "waitForTimerOrExec");
}

void onUnregister(xPrsNode* self, xSignalNode s)
{
    ExecutionTimerVars& v = vars(self);
    v.currentExec = self->sender;
    v.listId = xGetWord(s, 5);
    if (v.listId == sig::EXEC_TIMER_SLOW_LIST)
        executorUnregistration(v, v.slowList, v.slowCount);
    else if (v.listId == sig::EXEC_TIMER_FAST_LIST)
        executorUnregistration(v, v.fastList, v.fastCount);
    else
        sdtAssert("RtlTimer: exec register invalid list id");
    // The confirmation goes out whether or not the executor was found, so one that waits for it is
    // not left hanging.
    xSignalNode done = xNewSignal(sig::execTimerUnregistered, 0);
    xOutput(self, &done, v.currentExec);
    if (anyRegistered(v)) {
        // The period starts afresh here, so the next pass comes a full period after this
        // unregistration.
        armTimer(self);
        return;
    }
    // The timer may still be running. Its expiry is then discarded in waitForExec, and the next
    // registration resets it.
    xNextState(self, "waitForExec");
}

void onAck(xPrsNode* self, xSignalNode s)
{
    ExecutionTimerVars& v = vars(self);
    v.currentExec = self->sender;
    v.listId = xGetWord(s, 5);
    if (v.listId == sig::EXEC_TIMER_FAST_LIST)
        handleAckSignal(v.fastList, v.currentExec);
    else if (v.listId == sig::EXEC_TIMER_SLOW_LIST)
        handleAckSignal(v.slowList, v.currentExec);
    else
        sdtAssert("RtlTimer: ack signal - invalid list id");
    // In waitForExec an ack is discarded, so this check concerns acks that come while the process
    // is in waitForTimerOrExec with both lists empty, such as right after start.
    if (!anyRegistered(v)) {
        sdtAssert("RtlTimer: ack signal with no executor registered");
        xStop(self);
    }
}

void onPeriod(xPrsNode* self, xSignalNode)
{
    ExecutionTimerVars& v = vars(self);
    if (v.fastCount > 0)
        timeOutNotification(self, v.fastList, sig::EXEC_TIMER_FAST_LIST, v.fastCount);
    // The count advances even while the slow list is empty, so a slow executor gets its first tick
    // at the first, second or third expiry after registering. With 5 ticks a period, slow passes
    // are 15 ticks apart if no period is restarted in between.
    if (++v.periodCount == 3) {
        if (v.slowCount > 0)
            timeOutNotification(self, v.slowList, sig::EXEC_TIMER_SLOW_LIST, v.slowCount);
        v.periodCount = 0;
    }
    if (anyRegistered(v)) {
        armTimer(self);
        return;
    }
    xNextState(self, "waitForExec");
}

}  // namespace

xProcessType executionTimerType("ExecutionTimer", nullptr, sizeof(ExecutionTimerVars));
const xInstanceSet executionTimerSet("executionTimer", &executionTimerType);

namespace {

// The initializer runs at program start, after the two objects above it, because statics in one
// source file are set up in order of definition.
const bool declared = [] {
    executionTimerType.start(timerStart);
    executionTimerType.state("waitForTimerOrExec")
        .input(sig::execTimerRegister, onRegister)
        .input(sig::execTimerUnregister, onUnregister)
        .input(sig::execTimerAck, onAck)
        .input(sig::periodTimer, onPeriod);
    executionTimerType.state("waitForExec").input(sig::execTimerRegister, onRegister).discardOthers();
    sdtRegisterStaticProcess(&executionTimerSet);
    return true;
}();

}  // namespace
