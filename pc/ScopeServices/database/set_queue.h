// Asynchronous sets: one first-in-first-out queue for the whole process, drained
// by each parameter-database object's worker thread one set at a time; a run of
// sets of one element at the head of the queue goes out as one request.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "atl/atlbase.h"

class LinkProxy;

namespace osv {

struct SetQueueEntry {
    int32_t session = 0;
    int32_t incrementType = 0;   // tagINCREMENT_TYPES
    int32_t id = 0;
    int32_t index = -1;
    CComVariant value;
};

// 1 when next was folded into accumulated (which then stands for both).
int MergeSets(SetQueueEntry& accumulated, const SetQueueEntry& next);

class SetQueue {
public:
    // E_FAIL, queueing nothing, for a row number outside 1 ... 2047 or an index not
    // below the row's array length (a scalar takes -1).
    HRESULT Add(int32_t session, int32_t incrementType, int32_t id, int32_t index, const VARIANT& value);
    // Takes the head of the queue (with the sets merged into it) off and sends it,
    // both under linkLock; the number of entries left.
    int SendNext(LinkProxy* link, std::recursive_mutex& linkLock);
    // Every queued set first, then this one; the result of its send.
    HRESULT SendNow(LinkProxy* link, std::recursive_mutex& linkLock, int32_t session, int32_t incrementType,
                    int32_t id, int32_t index, const VARIANT& value);
    int Size();

private:
    std::mutex lock_;
    std::deque<SetQueueEntry> entries_;
};

SetQueue& TheSetQueue();

class SetQueueWorker;

// How the worker waits; tests put a clock of their own in place.
class SetQueueClock {
public:
    virtual ~SetQueueClock() = default;
    virtual void Sleep(DWORD ms, SetQueueWorker& worker) = 0;
};
// null: the real clock.
void SetSetQueueClock(SetQueueClock* clock);

// 10,000 ms after its start, then forever: one SendNext under the object's link
// lock, and 5 ms of rest whenever the queue was empty. Stopped and joined by Stop
// or the destructor, before its object goes.
class SetQueueWorker {
public:
    static constexpr DWORD kFirstWaitMs = 10000;
    static constexpr DWORD kPollMs = 5;

    SetQueueWorker(LinkProxy* link, std::recursive_mutex& linkLock);
    ~SetQueueWorker();
    SetQueueWorker(const SetQueueWorker&) = delete;
    SetQueueWorker& operator=(const SetQueueWorker&) = delete;

    void Stop();
    bool Stopping() const { return stop_.load(); }
    // Waits ms or until Stop; true when stopping.
    bool WaitStop(DWORD ms);

private:
    void Run();

    LinkProxy* link_;
    std::recursive_mutex& linkLock_;
    std::atomic<bool> stop_{false};
    std::mutex waitLock_;
    std::condition_variable wake_;
    std::thread thread_;
};

}  // namespace osv
