// Threads on POSIX threads. A thread object is signalled (its token put, never taken
// back) when the thread ends; the exit code is kept beside it.
#include "kernel/thread.h"

#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "base/last_error.h"
#include "kernel/handle.h"
#include "kernel/object.h"
#include "kernel/wait.h"
#include "thread_internal.h"
#include "token.h"

namespace win32 {

namespace {

class ThreadObject : public KernelObject {
public:
    explicit ThreadObject(std::shared_ptr<ThreadControl> c) : control(std::move(c)) {}

    int waitFd() const override { return ended.fd(); }
    Acquire acquire() override { return ended.present() ? Acquire::Taken : Acquire::NotReady; }
    const char* kind() const override { return "thread"; }

    void finish(DWORD code)
    {
        exitCode = code;
        ended.put();
    }

    std::shared_ptr<ThreadControl> control;  // null: a thread not made by CreateThread
    std::atomic<DWORD> exitCode{STILL_ACTIVE};
    std::atomic<int> priority{THREAD_PRIORITY_NORMAL};
    Token ended;
    Token started;  // put when a suspended thread may run
    std::atomic<DWORD> tid{0};
};

struct StartArgs {
    std::shared_ptr<ThreadObject> obj;
    LPTHREAD_START_ROUTINE fn;
    LPVOID param;
};

// The calling thread's own object (made on first need for threads of other origin).
thread_local std::shared_ptr<ThreadObject> self;

// Signals the thread object however the thread ends: return, ExitThread or
// TerminateThread (both unwind through here). It is the thread's first thread-local
// object, so it is destroyed last: a waiter on the thread never runs alongside the
// thread's own clean-up (its message queue, sockets, COM state), which at process
// exit would meet the statics being destroyed.
struct EndSignal {
    std::shared_ptr<ThreadObject> obj;
    DWORD code = 0;
    ~EndSignal()
    {
        if (!obj)
            return;
        ThreadControl& c = *obj->control;
        obj->finish(c.terminate ? c.terminateCode.load() : code);
    }
};
thread_local EndSignal endSignal;

void* threadMain(void* p)
{
    std::unique_ptr<StartArgs> args(static_cast<StartArgs*>(p));
    endSignal.obj = args->obj;
    self = args->obj;
    threadState().control = self->control;
    self->tid = static_cast<DWORD>(::syscall(SYS_gettid));
    // A suspended thread waits for ResumeThread (or its termination) first.
    auto started = [&]() -> std::optional<DWORD> {
        if (self->started.present())
            return WAIT_OBJECT_0;
        return std::nullopt;
    };
    auto fds = [&](std::vector<pollfd>& v) { v.push_back({self->started.fd(), POLLIN, 0}); };
    waitLoop(INFINITE, false, started, fds);
    endSignal.code = args->fn(args->param);
    return nullptr;
}

std::shared_ptr<ThreadObject> currentThreadObject()
{
    if (!self) {
        self = std::make_shared<ThreadObject>(nullptr);
        self->tid = static_cast<DWORD>(::syscall(SYS_gettid));
        self->started.put();
    }
    return self;
}

std::shared_ptr<ThreadObject> threadOf(HANDLE h)
{
    if (h == GetCurrentThread())
        return currentThreadObject();
    return handleObjectAs<ThreadObject>(h);
}

}  // namespace

[[noreturn]] void endCallingThread(DWORD code)
{
    auto& c = threadState().control;
    if (c && !c->terminate) {
        c->terminateCode = code;
        c->terminate = true;
    }
    ::pthread_exit(nullptr);
}

// For DuplicateHandle(GetCurrentThread()): a real handle of the calling thread.
HANDLE currentThreadHandle()
{
    return handleInsert(currentThreadObject());
}

}  // namespace win32

using namespace win32;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                    LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId)
{
    if (lpStartAddress == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto obj = std::make_shared<ThreadObject>(std::make_shared<ThreadControl>());
    if (!obj->ended.valid() || !obj->started.valid() || obj->control->termFd < 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (!(dwCreationFlags & CREATE_SUSPENDED))
        obj->started.put();
    pthread_attr_t attr;
    ::pthread_attr_init(&attr);
    ::pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (dwStackSize >= static_cast<SIZE_T>(PTHREAD_STACK_MIN))
        ::pthread_attr_setstacksize(&attr, dwStackSize);
    auto* args = new StartArgs{obj, lpStartAddress, lpParameter};
    pthread_t t;
    int rc = ::pthread_create(&t, &attr, threadMain, args);
    ::pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete args;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The id is the host's thread id, known once the thread runs; a handle-derived
    // id would not match GetCurrentThreadId in the thread.
    if (lpThreadId != nullptr) {
        while (obj->tid == 0 && !obj->ended.present())
            ::sched_yield();
        *lpThreadId = obj->tid;
    }
    return handleInsert(obj);
}

DWORD ResumeThread(HANDLE hThread)
{
    auto t = threadOf(hThread);
    if (!t)
        return static_cast<DWORD>(-1);
    DWORD was = t->started.present() ? 0 : 1;
    t->started.put();
    return was;
}

void ExitThread(DWORD dwExitCode)
{
    endCallingThread(dwExitCode);
}

BOOL TerminateThread(HANDLE hThread, DWORD dwExitCode)
{
    auto t = threadOf(hThread);
    if (!t)
        return FALSE;
    if (!t->control) {
        // Only threads made by CreateThread have a point to stop at.
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (t == self)
        endCallingThread(dwExitCode);
    if (!t->ended.present())
        t->control->requestTermination(dwExitCode);
    return TRUE;
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode)
{
    auto t = threadOf(hThread);
    if (!t)
        return FALSE;
    if (lpExitCode == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpExitCode = t->exitCode;
    return TRUE;
}

DWORD GetCurrentThreadId()
{
    return static_cast<DWORD>(::syscall(SYS_gettid));
}

BOOL SetThreadPriority(HANDLE hThread, int nPriority)
{
    auto t = threadOf(hThread);
    if (!t)
        return FALSE;
    t->priority = nPriority;
    return TRUE;
}

int GetThreadPriority(HANDLE hThread)
{
    auto t = threadOf(hThread);
    return t ? t->priority.load() : THREAD_PRIORITY_ERROR_RETURN;
}
