/*
 * Sets are appended under the queue's own lock and taken off through SendNext, by the worker's
 * loop as well as by SendNow. The link lock is always taken before the queue lock, and the queue
 * lock is not held during a send, so adding a set does not wait for the link.
 */
#include "set_queue.h"

#include <chrono>

#include "isdb_dictionary.h"
#include "link_proxy.h"

namespace osv {

namespace {

// Integers are added as unsigned so that an overflow wraps instead of being undefined: VT_I2 32767
// plus 1 gives -32768. Other types answer false and are sent singly.
bool addValues(VARIANT& acc, const VARIANT& next)
{
    switch (acc.vt) {
    case VT_I2: acc.iVal = static_cast<SHORT>(static_cast<uint16_t>(acc.iVal) + static_cast<uint16_t>(next.iVal)); return true;
    case VT_UI2: acc.uiVal = static_cast<USHORT>(acc.uiVal + next.uiVal); return true;
    case VT_I4: acc.lVal = static_cast<LONG>(static_cast<uint32_t>(acc.lVal) + static_cast<uint32_t>(next.lVal)); return true;
    case VT_UI4: acc.ulVal = static_cast<ULONG>(acc.ulVal + next.ulVal); return true;
    case VT_R4: acc.fltVal += next.fltVal; return true;
    case VT_R8: acc.dblVal += next.dblVal; return true;
    default: return false;
    }
}

std::atomic<SetQueueClock*> testClock{nullptr};

}  // namespace

int MergeSets(SetQueueEntry& acc, const SetQueueEntry& next)
{
    if (acc.id != next.id || acc.index != next.index) return 0;
    if (next.incrementType == 0) {
        // A direct set replaces whatever was queued before it.
        acc = next;
        return 1;
    }
    // A step behind a direct set stays separate, so direct 5 then step 1 are two sends. Steps 1
    // and 2 become one step of 3.
    if (acc.incrementType == 0) return 0;
    if (acc.value.vt != next.value.vt) return 0;
    return addValues(acc.value, next.value) ? 1 : 0;
}

HRESULT SetQueue::Add(int32_t session, int32_t incrementType, int32_t id, int32_t index, const VARIANT& value)
{
    const int32_t row = isdbRow(id);
    if (row < 1 || row > 2047) return E_FAIL;
    // Compared in 64 bits, so that a scalar's index -1 stays negative and passes.
    if (index >= static_cast<int64_t>(kIsdbParamTable[row].arrayLength)) return E_FAIL;
    SetQueueEntry e;
    e.session = session;
    e.incrementType = incrementType;
    e.id = id;
    e.index = index;
    if (FAILED(e.value.Copy(&value))) return E_OUTOFMEMORY;
    std::lock_guard<std::mutex> hold(lock_);
    entries_.push_back(std::move(e));
    return S_OK;
}

int SetQueue::SendNext(LinkProxy* link, std::recursive_mutex& linkLock)
{
    // The link lock before the head comes off: a drain that took an entry and then
    // waited for the lock would be overtaken by the worker's send of the entry
    // behind it (a step then undone by the direct set it followed).
    std::lock_guard<std::recursive_mutex> sending(linkLock);
    SetQueueEntry send;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (entries_.empty()) return 0;
        send = std::move(entries_.front());
        entries_.pop_front();
        while (!entries_.empty() && MergeSets(send, entries_.front())) entries_.pop_front();
    }
    // Without a link the entry is dropped, but the count still falls, so draining loops end.
    if (link) {
        link->SendSet(static_cast<uint32_t>(send.session), static_cast<uint32_t>(send.incrementType),
                      static_cast<uint32_t>(send.id), send.index, send.value);
    }
    std::lock_guard<std::mutex> hold(lock_);
    return static_cast<int>(entries_.size());
}

HRESULT SetQueue::SendNow(LinkProxy* link, std::recursive_mutex& linkLock, int32_t session, int32_t incrementType,
                          int32_t id, int32_t index, const VARIANT& value)
{
    while (SendNext(link, linkLock) > 0) {
    }
    if (!link) return E_FAIL;
    std::lock_guard<std::recursive_mutex> hold(linkLock);
    return link->SendSet(static_cast<uint32_t>(session), static_cast<uint32_t>(incrementType),
                         static_cast<uint32_t>(id), index, value);
}

int SetQueue::Size()
{
    std::lock_guard<std::mutex> hold(lock_);
    return static_cast<int>(entries_.size());
}

SetQueue& TheSetQueue()
{
    static SetQueue queue;
    return queue;
}

void SetSetQueueClock(SetQueueClock* clock) { testClock.store(clock); }

// The thread member is declared last, so the flag, lock and condition exist before Run starts
// using them.
SetQueueWorker::SetQueueWorker(LinkProxy* link, std::recursive_mutex& linkLock)
    : link_(link), linkLock_(linkLock), thread_([this] { Run(); })
{
}

SetQueueWorker::~SetQueueWorker() { Stop(); }

// The flag is set under the wait lock; otherwise the wake-up could fall between the worker's check
// and its wait, and be missed. The caller must not hold the link lock, since the worker may be
// waiting for it and the join would not return. A second call finds nothing to join.
void SetQueueWorker::Stop()
{
    {
        std::lock_guard<std::mutex> hold(waitLock_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool SetQueueWorker::WaitStop(DWORD ms)
{
    std::unique_lock<std::mutex> hold(waitLock_);
    return wake_.wait_for(hold, std::chrono::milliseconds(ms), [this] { return stop_.load(); });
}

void SetQueueWorker::Run()
{
    auto sleep = [this](DWORD ms) {
        if (SetQueueClock* c = testClock.load())
            c->Sleep(ms, *this);
        else
            WaitStop(ms);
    };
    sleep(kFirstWaitMs);
    // A stop during the first wait means that nothing is sent. Sets still queued at a stop stay in
    // the queue.
    while (!Stopping()) {
        int left;
        {
            std::lock_guard<std::recursive_mutex> hold(linkLock_);
            left = TheSetQueue().SendNext(link_, linkLock_);
        }
        if (left <= 0) sleep(kPollMs);
    }
}

}  // namespace osv
