// A bench for slot control: recording slot ("Slot") and consistent-set
// ("Consistent_Set") processes that report every signal they receive to the test's
// collector queue, which also plays the requesting executor. The recorders report
// in the order they receive, so the signals that slot control sent to one of them
// arrive in the order sent; a ping through a recorder shows that nothing else is
// queued before it.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "executive/exec_records.h"
#include "executive/signal_ids.h"
#include "executive/slotmanager/slot_control.h"
#include "executive/slotmanager/slot_requests.h"
#include "run_in_task.h"
#include "sdt.h"
#include "taskLib.h"
#include "vxsim.h"
#include "waveform/wfm_facade.h"

namespace slotbench {

constexpr int32_t TRACE = 900;      // w5 recorder kind, w6 the id received, its parameters from w7
constexpr int32_t CMD_CALL = 951;   // to a recorder: w5 call id, w6 parameter bytes, parameters from w7
constexpr int32_t CMD_STOP = 952;   // to a recorder: stop
constexpr int32_t PING = 953;       // to a recorder: report it
constexpr int32_t CMD_TIMER = 954;  // to a recorder: w5 ticks of its witness timer
constexpr int32_t WITNESS = 120;    // the recorder's timer
// To a recorder: w5 the handle of an instance set, w6 parameter bytes, start
// parameters from w7. The recorder creates an instance, reports its pid (w7 of the
// report) and plays its parent: it answers the instance's calls of slot control's
// procedures (a consistent set is always active, a slot id's process cleared) and
// reports the deleteSlotPids calls.
constexpr int32_t CMD_CREATE = 955;
// While holdSlotPidCalls() is set, a recorder keeps a deleteSlotPids call unanswered
// until CMD_ANSWER_HELD: the calling slot waits and saves what comes meanwhile.
constexpr int32_t CMD_ANSWER_HELD = 956;
inline std::atomic<bool>& holdSlotPidCalls()
{
    static std::atomic<bool> hold{false};
    return hold;
}
inline xSignalNode& heldCall()
{
    static xSignalNode held = nullptr;
    return held;
}

constexpr int KIND_REPLY = 0;   // a record slot control sent to the collector itself
constexpr int KIND_SLOT = 1;
constexpr int KIND_SET = 2;

// One record the collector got: a recorder's report or a direct reply.
struct Msg {
    int kind = -1;
    int32_t id = 0;
    SDL_PId from = SDL_NULL;   // the recorder, or slot control for a reply
    std::vector<uint8_t> params;

    int32_t word(int k) const
    {
        int32_t v = 0;
        if (static_cast<size_t>(4 * k + 4) <= params.size()) std::memcpy(&v, params.data() + 4 * k, 4);
        return v;
    }
    SignalParamReader reader() const { return SignalParamReader(params.data(), params.size()); }
};

inline SDL_PId& collectorPid()
{
    static SDL_PId pid = SDL_NULL;
    return pid;
}

inline void relay(xPrsNode* self, int kind, int32_t id, const uint8_t* params, size_t bytes)
{
    bytes = std::min<size_t>(bytes, SDT_MAX_RECORD - SDT_HEADER_BYTES - 8);
    xSignalNode t = xNewSignal(TRACE, 8 + bytes);
    xPutWord(t, 5, kind);
    xPutWord(t, 6, id);
    std::memcpy(xParams(t) + 8, params, bytes);
    xOutput(self, &t, xVars<SDL_PId>(self));
}

template <int Kind>
void recorderStart(xPrsNode* self, xSignalNode start)
{
    xVars<SDL_PId>(self) = collectorPid();
    relay(self, Kind, SDT_START, xStartParams(start), 128);
    xNextState(self, "Run");
}

template <int Kind>
void recorderTake(xPrsNode* self, xSignalNode sig)
{
    if (sig->id == CMD_STOP) {
        xStop(self);
        return;
    }
    if (sig->id == CMD_TIMER) {
        xSetTimer(self, WITNESS, xGetWord(sig, 5));
        xTimerActive(self, WITNESS);   // answered once the timer task holds the timer
    }
    if (sig->id == CMD_CREATE) {
        auto* set = static_cast<const xInstanceSet*>(xWordToPointer(static_cast<uint32_t>(xGetWord(sig, 5))));
        SDL_PId child = xCreate(self, set, xParams(sig) + 8, static_cast<size_t>(xGetWord(sig, 6)));
        relay(self, Kind, CMD_CREATE, reinterpret_cast<const uint8_t*>(&child), sizeof child);
        return;
    }
    if (sig->id == CMD_ANSWER_HELD && heldCall()) {
        xSignalNode reply = xRemoteReply(heldCall());
        xOutput(self, &reply, heldCall()->sender);
        xReleaseSignal(&heldCall());
        return;
    }
    if (sig->id == sig::isConsistentSetActiveCall || sig->id == sig::deleteSlotPidsCall) {
        if (sig->id == sig::deleteSlotPidsCall)
            relay(self, Kind, sig->id, xParams(sig), xSignalSize(sig) - SDT_HEADER_BYTES);
        if (sig->id == sig::deleteSlotPidsCall && holdSlotPidCalls()) {
            heldCall() = xNewSignal(sig->id, xSignalSize(sig) - SDT_HEADER_BYTES);
            std::memcpy(heldCall(), sig, xSignalSize(sig));
            return;
        }
        xSignalNode reply = xRemoteReply(sig);
        xPutWord(reply, 5, 1);
        xOutput(self, &reply, sig->sender);
        return;
    }
    if (sig->id == CMD_CALL) {
        int32_t callId = xGetWord(sig, 5);
        int32_t bytes = xGetWord(sig, 6);
        xSignalNode reply = xRemoteCall(self, xRemoteExporter(callId), callId, xParams(sig) + 8, bytes);
        relay(self, Kind, reply->id, xParams(reply), xSignalSize(reply) - SDT_HEADER_BYTES);
        xReleaseSignal(&reply);
        return;
    }
    relay(self, Kind, sig->id, xParams(sig), xSignalSize(sig) - SDT_HEADER_BYTES);
}

inline xProcessType& slotRecorderType()
{
    static xProcessType t("SlotRecorder", nullptr, sizeof(SDL_PId));
    return t;
}
inline xProcessType& setRecorderType()
{
    static xProcessType t("SetRecorder", nullptr, sizeof(SDL_PId));
    return t;
}

template <int Kind>
void declareRecorder(xProcessType& t)
{
    t.start(recorderStart<Kind>);
    xStateDecl& run = t.state("Run");
    for (int32_t id = 1; id < 200; ++id) run.input(id, recorderTake<Kind>);
    for (int32_t id : {CMD_CALL, CMD_STOP, PING, CMD_TIMER, CMD_CREATE, CMD_ANSWER_HELD}) run.input(id, recorderTake<Kind>);
}

inline const xInstanceSet& slotRecorders()
{
    static const bool declared = [] {
        declareRecorder<KIND_SLOT>(slotRecorderType());
        declareRecorder<KIND_SET>(setRecorderType());
        return true;
    }();
    (void)declared;
    static const xInstanceSet set("Slot", &slotRecorderType());
    return set;
}
inline const xInstanceSet& setRecorders()
{
    slotRecorders();
    static const xInstanceSet set("Consistent_Set", &setRecorderType());
    return set;
}

// Polls a condition other tasks make true; the bound only ends a broken run.
template <typename F>
bool eventually(F f)
{
    for (int k = 0; k < 20000; ++k) {
        if (f()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return f();
}

// The test's own queue as the requesting executor and the recorders' report target.
class Collector {
public:
    Collector()
    {
        queue_ = msgQCreate(SDT_QUEUE_MESSAGES, SDT_MAX_RECORD, MSG_Q_FIFO);
        pid_ = xRegisterQueue(queue_);
    }
    ~Collector()
    {
        xUnregisterQueue(pid_);
        msgQDelete(queue_);
    }
    SDL_PId pid() const { return pid_; }

    // The first record that matches, from what came earlier or what comes next;
    // the others are kept for later.
    Msg next(const std::function<bool(const Msg&)>& match)
    {
        for (auto it = backlog_.begin(); it != backlog_.end(); ++it)
            if (match(*it)) {
                Msg m = *it;
                backlog_.erase(it);
                return m;
            }
        for (int waited = 0; waited < 20000;) {
            Msg m;
            if (!receive(&m)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ++waited;
                continue;
            }
            if (match(m)) return m;
            backlog_.push_back(m);
        }
        ADD_FAILURE() << "the record did not come";
        return Msg{};
    }
    // The next report of one recorder.
    Msg nextFrom(SDL_PId recorder)
    {
        return next([recorder](const Msg& m) { return m.kind != KIND_REPLY && m.from == recorder; });
    }
    Msg nextReply()
    {
        return next([](const Msg& m) { return m.kind == KIND_REPLY; });
    }
    // The start report of a recorder of the kind whose first start word is value.
    Msg nextStart(int kind, int32_t firstWord)
    {
        return next([=](const Msg& m) { return m.kind == kind && m.id == SDT_START && m.word(0) == firstWord; });
    }
    // The oldest record kept or waiting, without waiting for one.
    bool poll(Msg* m)
    {
        if (!backlog_.empty()) {
            *m = backlog_.front();
            backlog_.pop_front();
            return true;
        }
        return receive(m);
    }
    // Everything received so far (and kept) has no record matching.
    bool noneSoFar(const std::function<bool(const Msg&)>& match)
    {
        Msg m;
        while (receive(&m)) backlog_.push_back(m);
        for (const Msg& b : backlog_)
            if (match(b)) return false;
        return true;
    }

private:
    bool receive(Msg* m)
    {
        alignas(8) uint8_t buf[SDT_MAX_RECORD] = {};
        int n = msgQReceive(queue_, reinterpret_cast<char*>(buf), sizeof buf, NO_WAIT);
        if (n == ERROR) return false;
        auto* h = reinterpret_cast<xSignalHeader*>(buf);
        m->from = h->sender;
        if (h->id == TRACE) {
            std::memcpy(&m->kind, buf + 20, 4);
            std::memcpy(&m->id, buf + 24, 4);
            m->params.assign(buf + 28, buf + n);
        } else {
            m->kind = KIND_REPLY;
            m->id = h->id;
            m->params.assign(buf + 20, buf + n);
        }
        return true;
    }

    MSG_Q_ID queue_;
    SDL_PId pid_;
    std::deque<Msg> backlog_;
};

// Sends a record from the environment (null sender).
inline void envSend(SDL_PId to, int32_t id, const std::function<void(SignalParamWriter&)>& fill = {})
{
    alignas(8) uint8_t buf[SDT_MAX_RECORD] = {};
    reinterpret_cast<xSignalHeader*>(buf)->id = id;
    SignalParamWriter w(buf + SDT_HEADER_BYTES, sizeof buf - SDT_HEADER_BYTES);
    if (fill) fill(w);
    size_t size = SDT_HEADER_BYTES + (w.offset() + 7) / 8 * 8;
    xOutputCopy(nullptr, buf, size, to);
}

inline std::string logged(fwtest::LogCapture& log, const std::string& text)
{
    for (const std::string& line : log.lines())
        if (line.find(text) != std::string::npos) return line;
    return "";
}

// One slot control with recorders, the collector as executor "A" and a second
// executor pid "B" that only names a requester.
class Bench {
public:
    explicit Bench(const xInstanceSet* slotSet = &slotRecorders(), const xInstanceSet* setSet = &setRecorders())
    {
        collectorPid() = a.pid();
        sc = slotControlCreate(slotSet, setSet);
        scTask = xTaskOfPid(sc);
    }
    SDL_PId A() const { return a.pid(); }
    SDL_PId B() const { return b.pid(); }

    // CreateSlot from the writer; the recorder's pid once it started.
    SDL_PId create(WfmSlotIdType slotId, SDL_PId writer = SDL_NULL)
    {
        static CreateSlotOptionsType options(0, 1, 0, 1);
        sendCreateSlot(writer ? writer : A(), SDL_NULL, slotId, &waveform, &options);
        return a.nextStart(KIND_SLOT, slotId).from;
    }
    void ping(SDL_PId recorder) { envSend(recorder, PING); }
    // The next report of the recorder is the ping: nothing else reached it before.
    void expectOnlyPing(SDL_PId recorder, const char* why)
    {
        ping(recorder);
        EXPECT_EQ(a.nextFrom(recorder).id, PING) << why;
    }
    // A remote call from a recorder; the reply it got.
    Msg call(SDL_PId recorder, int32_t callId, const std::function<void(SignalParamWriter&)>& fill)
    {
        uint8_t params[200] = {};
        SignalParamWriter w(params, sizeof params);
        fill(w);
        envSend(recorder, CMD_CALL, [&](SignalParamWriter& cmd) {
            cmd.putInt(callId);
            cmd.putInt(static_cast<int32_t>(w.offset()));
            for (size_t k = 0; k < w.offset(); k += 4) {
                uint32_t word;
                std::memcpy(&word, params + k, 4);
                cmd.putWord(word);
            }
        });
        Msg m = a.nextFrom(recorder);
        EXPECT_EQ(m.id, callId + 1);
        return m;
    }
    // Returns once slot control has handled everything sent to it so far: a call of
    // one of its procedures comes back only after it.
    void sync(SDL_PId witness)
    {
        call(witness, sig::checkSlotPidCall, [](SignalParamWriter& w) {
            w.putInt(0);
            w.putWord(0);
        });
    }
    // Moves the test clock by ticks and returns once every timer due by then has
    // reached slot control and slot control has handled it. The witness recorder's
    // timer is set after every timer slot control set, and due last; the timer task
    // has taken them all when the witness's own query of its timer comes back.
    void advance(SDL_PId witness, int ticks)
    {
        sync(witness);
        envSend(witness, CMD_TIMER, [&](SignalParamWriter& w) { w.putInt(ticks); });
        EXPECT_EQ(a.nextFrom(witness).id, CMD_TIMER);
        vxsimClockAdvance(ticks);
        EXPECT_EQ(a.nextFrom(witness).id, WITNESS);
        sync(witness);
    }
    // Slot control has failed its assertion.
    bool stopped() { return vxsimTaskWait(scTask, 20000) == 1; }
    fwtest::LogCapture log;
    Collector a, b;
    WfmFacade waveform;
    SDL_PId sc = SDL_NULL;
    TASK_ID scTask = 0;
};

}  // namespace slotbench
