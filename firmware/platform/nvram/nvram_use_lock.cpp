#include "platform/nvram_use_lock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {
// A flag under a mutex rather than std::timed_mutex: its timed lock goes through
// pthread_mutex_clocklock, which the thread checker does not follow, so every unlock
// after a timed lock read as an unlock of a free mutex.
struct UseLock {
    std::mutex m;
    std::condition_variable freed;
    bool held = false;
};

UseLock& useLock()
{
    static UseLock lock;
    return lock;
}
}  // namespace

void nvramUseLock()
{
    UseLock& u = useLock();
    std::unique_lock<std::mutex> hold(u.m);
    u.freed.wait(hold, [&] { return !u.held; });
    u.held = true;
}

bool nvramUseLockFor(int ms)
{
    UseLock& u = useLock();
    std::unique_lock<std::mutex> hold(u.m);
    if (!u.freed.wait_for(hold, std::chrono::milliseconds(ms < 0 ? 0 : ms), [&] { return !u.held; }))
        return false;
    u.held = true;
    return true;
}

void nvramUseUnlock()
{
    UseLock& u = useLock();
    {
        std::lock_guard<std::mutex> hold(u.m);
        u.held = false;
    }
    u.freed.notify_one();
}
