#include "platform/nvram_use_lock.h"

#include <chrono>
#include <mutex>

namespace {
std::timed_mutex& useLock()
{
    static std::timed_mutex lock;
    return lock;
}
}  // namespace

void nvramUseLock() { useLock().lock(); }

bool nvramUseLockFor(int ms) { return useLock().try_lock_for(std::chrono::milliseconds(ms < 0 ? 0 : ms)); }

void nvramUseUnlock() { useLock().unlock(); }
