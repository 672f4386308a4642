// Message queues: at most maxMsgs messages of at most maxMsgLength bytes. A sender
// finding a receiver waiting copies straight into its buffer; a receiver that makes
// room moves the next waiting sender's message into the queue.
#include "msgQLib.h"
#include "vxsim.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_set>

#include "kernel_internal.h"

using namespace vxk;

// Everything here changes under the kernel lock. Receivers wait only while msgs is empty and
// senders only while it is full, so the two wait queues are never occupied together.
struct msg_q {
    msg_q(int n, int len, int opts)
        : maxMsgs(n),
          maxLen(len),
          receivers((opts & MSG_Q_PRIORITY) != 0),
          senders((opts & MSG_Q_PRIORITY) != 0)
    {
    }
    size_t maxMsgs;
    UINT maxLen;
    std::deque<std::string> msgs;
    WaitQueue receivers;   // Waiter::data = buffer, size = its capacity
    WaitQueue senders;     // Waiter::data = message, size = its length, flags = priority
};

namespace {

// Ids are looked up here before they are dereferenced, so the id of a deleted queue gives
// S_objLib_OBJ_ID_ERROR. The set is never destroyed, so it stays usable while the process exits.
std::unordered_set<MSG_Q_ID>& liveQueues()   // kernel lock
{
    static auto* s = new std::unordered_set<MSG_Q_ID>;
    return *s;
}

// Of two urgent messages the later one comes out first, as each goes in at the front.
void enqueue(msg_q* q, const char* data, size_t n, int priority)
{
    if (priority == MSG_PRI_URGENT) q->msgs.emplace_front(data, n);
    else q->msgs.emplace_back(data, n);
}

}  // namespace

MSG_Q_ID msgQCreate(int maxMsgs, int maxMsgLength, int options)
{
    if (maxMsgs <= 0 || maxMsgLength < 0) {
        fail(S_msgQLib_INVALID_MSG_LENGTH);
        return nullptr;
    }
    auto* q = new msg_q(maxMsgs, maxMsgLength, options);
    KLock lk(kernel().m);
    liveQueues().insert(q);
    return q;
}

STATUS msgQDelete(MSG_Q_ID q)
{
    if (atInterruptLevel()) return fail(S_intLib_NOT_ISR_CALLABLE);
    checkpoint();
    {
        KLock lk(kernel().m);
        // Taking the id out of the set under the lock means later calls with it fail at their
        // lookup, before the queue is freed below.
        if (!liveQueues().erase(q)) return fail(S_objLib_OBJ_ID_ERROR);
        q->receivers.releaseAll(ERROR, S_objLib_OBJ_DELETED);
        q->senders.releaseAll(ERROR, S_objLib_OBJ_DELETED);
    }
    delete q;
    checkpoint();
    return OK;
}

STATUS msgQSend(MSG_Q_ID q, const char* buffer, UINT nBytes, int timeoutTicks, int priority)
{
    bool isr = atInterruptLevel();
    if (isr && timeoutTicks != NO_WAIT) return fail(S_msgQLib_NON_ZERO_TIMEOUT_AT_INT_LEVEL);
    checkpoint();
    // At interrupt level there is no task to block. The NO_WAIT check above guarantees that such a
    // call returns before blockOn.
    Task* self = isr ? nullptr : currentTask();
    KLock lk(kernel().m);
    if (!liveQueues().count(q)) return fail(S_objLib_OBJ_ID_ERROR);
    if (nBytes > q->maxLen || (!buffer && nBytes > 0)) return fail(S_msgQLib_INVALID_MSG_LENGTH);

    if (Waiter* r = q->receivers.pop()) {   // the queue is empty: hand it over
        // A message longer than the receiver's buffer is cut: 100 bytes sent to a 64-byte buffer
        // deliver 64, the receiver's call returns 64, and the send still returns OK.
        size_t n = std::min<size_t>(nBytes, r->size);
        if (n) std::memcpy(r->data, buffer, n);
        finishWaiter(r, static_cast<int>(n), 0);
        // checkpoint() can end the task, so the kernel lock is released first.
        lk.unlock();
        checkpoint();
        return OK;
    }
    if (q->msgs.size() < q->maxMsgs) {
        enqueue(q, buffer, nBytes, priority);
        lk.unlock();
        checkpoint();
        return OK;
    }
    if (timeoutTicks == NO_WAIT) return fail(S_objLib_OBJ_UNAVAILABLE);

    // The waiter lives on this stack and points at the caller's buffer without copying it. Both
    // stay valid because this call does not return until the wait is over; receive() copies the
    // message when it makes room.
    Waiter w;
    w.data = const_cast<char*>(buffer);
    w.size = nBytes;
    w.flags = priority;
    WaitResult res = blockOn(lk, self, &q->senders, w, deadlineAfterTicks(timeoutTicks));
    if (res == WaitResult::Deleted) {
        lk.unlock();
        checkpoint();   // ends the task
        return fail(S_objLib_OBJ_DELETED);
    }
    if (res == WaitResult::Timeout) return fail(S_objLib_OBJ_TIMEOUT);
    if (res == WaitResult::Interrupted) return fail(EINTR);
    return w.status == ERROR ? fail(w.error) : OK;
}

namespace {

// timeoutTicks only decides whether the call may block at all; how long it may block is set by
// deadline.
int receive(MSG_Q_ID q, char* buffer, UINT maxNBytes, int timeoutTicks, KTime deadline)
{
    bool isr = atInterruptLevel();
    if (isr && timeoutTicks != NO_WAIT) return fail(S_msgQLib_NON_ZERO_TIMEOUT_AT_INT_LEVEL);
    checkpoint();
    Task* self = isr ? nullptr : currentTask();
    KLock lk(kernel().m);
    if (!liveQueues().count(q)) return fail(S_objLib_OBJ_ID_ERROR);
    if (!buffer && maxNBytes > 0) return fail(S_msgQLib_INVALID_MSG_LENGTH);

    if (!q->msgs.empty()) {
        const std::string& m = q->msgs.front();
        // Whatever does not fit the buffer is lost, as the whole message is popped. The copy has
        // to come before the pop, since m refers to the front element.
        size_t n = std::min<size_t>(m.size(), maxNBytes);
        if (n) std::memcpy(buffer, m.data(), n);
        q->msgs.pop_front();
        // One pop frees one slot, so one sender is let in. Its own priority still applies, so an
        // urgent message goes ahead of those already queued.
        if (Waiter* s = q->senders.pop()) {   // room for the next waiting sender
            enqueue(q, static_cast<const char*>(s->data), s->size, s->flags);
            finishWaiter(s, OK, 0);
        }
        lk.unlock();
        checkpoint();
        return static_cast<int>(n);
    }
    if (timeoutTicks == NO_WAIT) return fail(S_objLib_OBJ_UNAVAILABLE);

    Waiter w;
    w.data = buffer;
    w.size = maxNBytes;
    // While blocked, the task's record shows which queue and waiter it is on. The fields must be
    // cleared once the wait ends, because receiveWaiter points at a local.
    self->inReceive = true;
    self->receiveQueue = q;
    self->receiveWaiter = &w;
    WaitResult res = blockOn(lk, self, &q->receivers, w, deadline);
    self->inReceive = false;
    self->receiveQueue = nullptr;
    self->receiveWaiter = nullptr;
    if (res == WaitResult::Deleted) {
        lk.unlock();
        checkpoint();   // ends the task
        return fail(S_objLib_OBJ_DELETED);
    }
    if (res == WaitResult::Timeout) return fail(S_objLib_OBJ_TIMEOUT);
    if (res == WaitResult::Interrupted) return fail(EINTR);
    // On success the status is the byte count that msgQSend handed to finishWaiter.
    return w.status == ERROR ? fail(w.error) : w.status;
}

}  // namespace

int msgQReceive(MSG_Q_ID q, char* buffer, UINT maxNBytes, int timeoutTicks)
{
    // The deadline is taken when the call starts, as the kernel's would be.
    return receive(q, buffer, maxNBytes, timeoutTicks, deadlineAfterTicks(timeoutTicks));
}

int vxsimMsgQReceiveUntil(MSG_Q_ID q, char* buffer, UINT maxNBytes, ULONG dueTick)
{
    // dueTick is an absolute tick, not a duration. Once it has passed, the call only polls: a
    // queued message is still returned, otherwise it fails at once. Before that, WAIT_FOREVER
    // merely permits blocking and the deadline ends it.
    KTime deadline = static_cast<KTime>(dueTick) * kTickUnits;
    int timeout = kernelNow() >= deadline ? NO_WAIT : WAIT_FOREVER;
    return receive(q, buffer, maxNBytes, timeout, deadline);
}

int msgQNumMsgs(MSG_Q_ID q)
{
    KLock lk(kernel().m);
    if (!liveQueues().count(q)) return fail(S_objLib_OBJ_ID_ERROR);
    return static_cast<int>(q->msgs.size());
}
