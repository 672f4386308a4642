// Waits: one poll over the objects' descriptors, the thread's termination descriptor
// and, in alertable waits, the descriptors of its queued completions. No helper
// thread and no sleep loop; a wait with a time-out polls with the time left.
#include "kernel/wait.h"

#include <cerrno>
#include <ctime>
#include <poll.h>
#include <vector>

#include "base/last_error.h"
#include "kernel/completion.h"
#include "kernel/object.h"
#include "thread_internal.h"

namespace win32 {

namespace {

long long nowNs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

DWORD waitLoop(DWORD ms, bool alertable, const std::function<std::optional<DWORD>()>& tryNow,
               const std::function<void(std::vector<pollfd>&)>& addFds)
{
    // In nanoseconds: whole milliseconds would end a wait up to one early.
    const long long deadline = ms == INFINITE ? 0 : nowNs() + static_cast<long long>(ms) * 1000000;
    std::vector<pollfd> fds;
    for (;;) {
        terminationPoint();
        if (alertable && runCompletions())
            return WAIT_IO_COMPLETION;
        if (auto r = tryNow())
            return *r;
        int timeout = -1;
        if (ms != INFINITE) {
            const long long left = deadline - nowNs();
            if (left <= 0)
                return WAIT_TIMEOUT;
            timeout = static_cast<int>((left + 999999) / 1000000);
        }
        fds.clear();
        addFds(fds);
        auto& st = threadState();
        if (st.control)
            fds.push_back({st.control->termFd, POLLIN, 0});
        if (alertable) {
            for (auto& c : st.completions) {
                if (c.fd >= 0)
                    fds.push_back({c.fd, POLLIN, 0});
            }
        }
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
    }
}

}  // namespace win32

using namespace win32;

DWORD WaitForMultipleObjectsEx(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                               DWORD dwMilliseconds, BOOL bAlertable)
{
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || lpHandles == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<KernelObject>> objs;
    for (DWORD i = 0; i < nCount; ++i) {
        auto o = handleObject(lpHandles[i]);
        if (!o || o->waitFd() < 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        objs.push_back(std::move(o));
    }
    struct Waiting {
        std::vector<std::shared_ptr<KernelObject>>& objs;
        explicit Waiting(std::vector<std::shared_ptr<KernelObject>>& o) : objs(o)
        {
            for (auto& x : objs)
                x->waitBegin();
        }
        ~Waiting()
        {
            for (auto& x : objs)
                x->waitEnd();
        }
    } waiting(objs);
    // Wait for all: the objects found not ready last time; polling the ready ones
    // too would spin while one stays signalled.
    std::vector<bool> notReady(nCount, true);

    auto tryAny = [&]() -> std::optional<DWORD> {
        for (DWORD i = 0; i < nCount; ++i) {
            switch (objs[i]->acquire()) {
            case Acquire::Taken: return WAIT_OBJECT_0 + i;
            case Acquire::Abandoned: return WAIT_ABANDONED_0 + i;
            case Acquire::NotReady: break;
            }
        }
        return std::nullopt;
    };
    auto tryAll = [&]() -> std::optional<DWORD> {
        std::vector<DWORD> taken;
        std::optional<DWORD> abandoned;
        bool all = true;
        for (DWORD i = 0; i < nCount; ++i) {
            Acquire a = objs[i]->acquire();
            notReady[i] = a == Acquire::NotReady;
            if (a == Acquire::NotReady)
                all = false;
            else
                taken.push_back(i);
            if (a == Acquire::Abandoned && !abandoned)
                abandoned = WAIT_ABANDONED_0 + i;
        }
        if (all)
            return abandoned ? *abandoned : WAIT_OBJECT_0;
        for (DWORD i : taken)
            objs[i]->unacquire();
        return std::nullopt;
    };
    auto addFds = [&](std::vector<pollfd>& v) {
        for (DWORD i = 0; i < nCount; ++i) {
            if (!bWaitAll || notReady[i])
                v.push_back({objs[i]->waitFd(), POLLIN, 0});
            int extra = objs[i]->extraWaitFd();
            if (extra >= 0)
                v.push_back({extra, POLLIN, 0});
        }
    };
    if (bWaitAll)
        return waitLoop(dwMilliseconds, bAlertable != 0, tryAll, addFds);
    return waitLoop(dwMilliseconds, bAlertable != 0, tryAny, addFds);
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                             DWORD dwMilliseconds)
{
    return WaitForMultipleObjectsEx(nCount, lpHandles, bWaitAll, dwMilliseconds, FALSE);
}

DWORD WaitForSingleObjectEx(HANDLE hHandle, DWORD dwMilliseconds, BOOL bAlertable)
{
    return WaitForMultipleObjectsEx(1, &hHandle, FALSE, dwMilliseconds, bAlertable);
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    return WaitForMultipleObjectsEx(1, &hHandle, FALSE, dwMilliseconds, FALSE);
}

DWORD SleepEx(DWORD dwMilliseconds, BOOL bAlertable)
{
    auto never = []() -> std::optional<DWORD> { return std::nullopt; };
    auto none = [](std::vector<pollfd>&) {};
    DWORD r = waitLoop(dwMilliseconds, bAlertable != 0, never, none);
    return r == WAIT_IO_COMPLETION ? r : 0;
}

void Sleep(DWORD dwMilliseconds)
{
    SleepEx(dwMilliseconds, FALSE);
}
