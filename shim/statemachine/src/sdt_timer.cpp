// The timer service ("TimerTask") and the owner's side of timers and remote calls.
//
// A timer request is a 40-byte record: word 5 the timer's signal id, word 6 the
// ticks (set), word 7 the owner's request number, echoed in the reply so that a
// reply left over from an interrupted wait is never taken for the current one.
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "sdt_internal.h"
#include "tickLib.h"
#include "vxsim.h"

namespace {

struct PendingTimer {
    SDL_PId owner;
    int32_t timerId;
};

// The timer task's list, by expiry tick (owned by the timer task).
std::multimap<ULONG, PendingTimer>* timerList;
MSG_Q_ID timerQueue;
std::atomic<uint32_t> setsTaken{0};

bool due(ULONG expiry, ULONG now) { return static_cast<int32_t>(expiry - now) <= 0; }

bool removeTimer(SDL_PId owner, int32_t timerId)
{
    for (auto it = timerList->begin(); it != timerList->end(); ++it)
        if (it->second.owner == owner && it->second.timerId == timerId) {
            timerList->erase(it);
            return true;
        }
    return false;
}

bool hasTimer(SDL_PId owner, int32_t timerId)
{
    for (auto& [expiry, t] : *timerList)
        if (t.owner == owner && t.timerId == timerId) return true;
    return false;
}

void sendFromTimerTask(SDL_PId to, const xSignalHeader* rec, size_t size)
{
    int error = 0;
    if (sdtSend(to, rec, size, MSG_PRI_NORMAL, &error) == OK) return;
    // An owner that stopped after its timer fell due has asked for the removal
    // already; only a live owner's full queue is a failure.
    if (error == S_objLib_OBJ_ID_ERROR) return;
    errnoSet(error);
    sdtFail("RELEASETIMER", "msgQSend");
}

void fireDue()
{
    ULONG now = tickGet();
    while (!timerList->empty() && due(timerList->begin()->first, now)) {
        PendingTimer t = timerList->begin()->second;
        timerList->erase(timerList->begin());
        xSignalHeader rec{t.timerId, 0, 0, t.owner, t.owner};   // a timer comes from its owner
        sendFromTimerTask(t.owner, &rec, sizeof rec);
    }
}

void reply(SDL_PId owner, int32_t id, int32_t timerId, int32_t seq)
{
    unsigned char buf[SDT_HEADER_BYTES + 12] = {};
    auto rec = reinterpret_cast<xSignalNode>(buf);
    rec->id = id;
    rec->sender = sdtRuntime().timerPid;
    rec->receiver = owner;
    xPutWord(rec, 5, timerId);
    xPutWord(rec, 7, seq);
    sendFromTimerTask(owner, rec, sizeof buf);
}

void timerTaskBody(_Vx_usr_arg_t, _Vx_usr_arg_t queueArg)
{
    auto queue = reinterpret_cast<MSG_Q_ID>(queueArg);
    for (;;) {
        auto sig = static_cast<xSignalNode>(xAlloc(SDT_MAX_RECORD));
        // Waits until the earliest expiry as an absolute tick: a relative time-out
        // would be late by however far the clock moved since it was read.
        int got = timerList->empty()
                      ? msgQReceive(queue, reinterpret_cast<char*>(sig), SDT_MAX_RECORD, WAIT_FOREVER)
                      : vxsimMsgQReceiveUntil(queue, reinterpret_cast<char*>(sig), SDT_MAX_RECORD,
                                              timerList->begin()->first);
        if (got == ERROR) {
            int error = errnoGet();
            xReleaseSignal(&sig);
            if (error != S_objLib_OBJ_TIMEOUT && error != S_objLib_OBJ_UNAVAILABLE)
                sdtFail("TIMERTASK", "msgQReceive");
            fireDue();
            continue;
        }
        SDL_PId owner = sig->sender;
        int32_t timerId = xGetWord(sig, 5);
        int32_t seq = xGetWord(sig, 7);
        switch (sig->id) {
        case SDT_TIMER_SET:
            removeTimer(owner, timerId);   // setting a set timer sets it anew
            timerList->emplace(tickGet() + static_cast<ULONG>(xGetWord(sig, 6)),
                               PendingTimer{owner, timerId});
            setsTaken.fetch_add(1);
            break;
        case SDT_TIMER_REMOVE:
            for (auto it = timerList->begin(); it != timerList->end();)
                it = it->second.owner == owner ? timerList->erase(it) : std::next(it);
            break;
        case SDT_TIMER_RESET:
            reply(owner, removeTimer(owner, timerId) ? SDT_TIMER_PENDING : SDT_TIMER_RESET,
                  timerId, seq);
            break;
        case SDT_TIMER_ACTIVE:
            reply(owner, hasTimer(owner, timerId) ? SDT_TIMER_PENDING : SDT_TIMER_ACTIVE, timerId,
                  seq);
            break;
        default: break;
        }
        xReleaseSignal(&sig);
        fireDue();
    }
}

void sendRequest(Instance* in, int32_t id, int32_t timerId, int32_t ticks, int32_t seq,
                 const char* step)
{
    unsigned char buf[SDT_TIMER_REQUEST_BYTES] = {};
    auto rec = reinterpret_cast<xSignalNode>(buf);
    rec->id = id;
    rec->sender = in->self;
    rec->receiver = sdtRuntime().timerPid;
    xPutWord(rec, 5, timerId);
    xPutWord(rec, 6, ticks);
    xPutWord(rec, 7, seq);
    int error = 0;
    if (sdtSend(rec->receiver, rec, sizeof buf, MSG_PRI_NORMAL, &error) != OK) {
        errnoSet(error);
        sdtFail(step, "msgQSend");
    }
}

// Asks the timer task and waits for its answer; everything else that arrives
// meanwhile is saved in order, except the timer's own records when `dropTimer`.
// True when the timer was still pending.
bool askTimerTask(Instance* in, int32_t request, int32_t timerId, bool dropTimer)
{
    xStartTimerService();
    int32_t seq = static_cast<int32_t>(++in->requestSeq);
    sendRequest(in, request, timerId, 0, seq, "OUTPUT");
    for (;;) {
        xSignalNode sig = sdtReceiveFor(in, "RESET", "msgQSReceive");
        VxSigHold hold;   // the record is released or saved before anything can jump
        sdtTake(in, sig);
        bool answer = sig->id == SDT_TIMER_PENDING || sig->id == request;
        if (answer && sig->sender == sdtRuntime().timerPid && xGetWord(sig, 7) == seq) {
            bool pending = sig->id == SDT_TIMER_PENDING;
            xReleaseSignal(&sig);
            return pending;
        }
        if (sig->id == SDT_WAKE || (sig->sender == sdtRuntime().timerPid && answer) ||
            (dropTimer && sig->id == timerId && sig->sender == in->self)) {
            xReleaseSignal(&sig);
            continue;
        }
        sdtAppendSaved(in, sig);
    }
}

}  // namespace

void xStartTimerService()
{
    static std::once_flag once;
    std::call_once(once, [] {
        timerList = new std::multimap<ULONG, PendingTimer>;
        timerQueue = msgQCreate(SDT_QUEUE_MESSAGES, SDT_MAX_RECORD, MSG_Q_FIFO);
        if (!timerQueue) sdtFail("CREATE", "msgQCreate");
        SDL_PId pid = sdtRegisterQueue(timerQueue, nullptr, nullptr);
        {
            xRuntime& r = sdtRuntime();
            xRegistryLock hold(r.m);
            r.timerPid = pid;
        }
        if (taskSpawn("TimerTask", SDT_TIMER_PRIORITY, VX_FP_TASK, SDT_TIMER_STACK, timerTaskBody,
                      0, reinterpret_cast<_Vx_usr_arg_t>(timerQueue)) == ERROR)
            sdtFail("CREATE", "taskSpawn");
    });
}

uint32_t xTimerSetsTaken() { return setsTaken.load(); }

SDL_PId xTimerServicePid()
{
    xRuntime& r = sdtRuntime();
    xRegistryLock hold(r.m);
    return r.timerPid;
}

void xSetTimer(xPrsNode* self, int32_t timerId, int ticks)
{
    VxSigHold hold;
    xStartTimerService();
    sendRequest(asInstance(self), SDT_TIMER_SET, timerId, ticks, 0, "OUTPUT");
}

bool xResetTimer(xPrsNode* self, int32_t timerId)
{
    Instance* in = asInstance(self);
    bool pending = askTimerTask(in, SDT_TIMER_RESET, timerId, true);
    sdtPurgeSaved(in, timerId);   // an expired one a state had saved goes too
    return pending;
}

bool xTimerActive(xPrsNode* self, int32_t timerId)
{
    Instance* in = asInstance(self);
    bool pending = askTimerTask(in, SDT_TIMER_ACTIVE, timerId, false);
    return pending || sdtHasSaved(in, timerId, in->self);
}

void sdtRemoveTimers(Instance* in)
{
    if (xTimerServicePid() == SDL_NULL) return;
    sendRequest(in, SDT_TIMER_REMOVE, 0, 0, 0, "RemoveTimers");
}

// ---- Remote procedures ----

xSignalNode xRemoteCall(xPrsNode* self, SDL_PId exporter, int32_t callId, const void* params,
                        size_t paramBytes)
{
    Instance* in = asInstance(self);
    xSignalNode call = xNewSignal(callId, 4 + paramBytes);
    xPutWord(call, 5, static_cast<int32_t>(++in->requestSeq));
    if (paramBytes) std::memcpy(xParams(call) + 4, params, paramBytes);
    xOutput(self, &call, exporter);
    for (;;) {
        xSignalNode sig = sdtReceiveFor(in, "INPUT", "msgQReceive");
        if (sig->id == callId + 1) {
            sdtTake(in, sig);
            return sig;
        }
        if (sig->id == SDT_WAKE) {
            {
                VxSigHold hold;
                sdtTake(in, sig);
                xReleaseSignal(&sig);
            }
            sdtCheckInterrupt(in);
            continue;
        }
        {
            VxSigHold hold;
            sdtTake(in, sig);
            if (sig->id == SDT_TIMER_PENDING || sig->id == SDT_TIMER_RESET || sig->id == SDT_TIMER_ACTIVE) {
                xReleaseSignal(&sig);
                continue;
            }
            sdtAppendSaved(in, sig);
        }
        sdtCheckInterrupt(in);
    }
}

xSignalNode xRemoteReply(const xSignalNode call)
{
    size_t size = xSignalSize(call);
    size_t params = size > static_cast<size_t>(SDT_HEADER_BYTES + 4) ? size - SDT_HEADER_BYTES - 4 : 0;
    xSignalNode reply = xNewSignal(call->id + 1, params);
    if (params) std::memcpy(xParams(reply), xParams(call) + 4, params);
    return reply;
}
