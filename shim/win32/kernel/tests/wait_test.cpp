/*
 * Checks waits on events, threads and queued completions, including their time-outs and the
 * threads they release. State is observed through wait results: a wait of 0 ms polls an object,
 * and a short one that times out shows that nothing was signalled. Such a poll also consumes an
 * automatic event, so the order of the calls in a test is part of what it checks. Where threads
 * take part, they return or store their wait result, and it is read after they have ended.
 */
#include "kernel/wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include "base/last_error.h"
#include "kernel/completion.h"
#include "kernel/event.h"
#include "kernel/handle.h"
#include "kernel/thread.h"
#include "kernel/time.h"
#include "runtime_fixture.h"

using Win32Wait = Win32Runtime;

TEST_F(Win32Wait, ATimedOutWaitLastsAtLeastItsTimeOut)
{
    HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(never, nullptr);
    // Started anywhere within a millisecond: no wait may end before its time-out.
    for (int k = 0; k < 40; ++k) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(WaitForSingleObject(never, 5), WAIT_TIMEOUT);
        // A deadline counted in whole milliseconds could fall short: begun at 0.7 ms and due at
        // 5.0, a wait would last just 4.3. The start is taken before the call, so the measured
        // span covers all of the wait.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5)) << k;
    }
    EXPECT_TRUE(CloseHandle(never));
}

TEST_F(Win32Wait, EventsFollowTheirResetMode)
{
    // The second argument chooses manual reset and the third the initial state.
    HANDLE manual = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE automatic = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    ASSERT_NE(manual, nullptr);
    ASSERT_NE(automatic, nullptr);

    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    // Created signalled, an automatic event frees one wait and resets.
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
    // Set twice is still one token.
    SetEvent(automatic);
    SetEvent(automatic);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);

    SetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    ResetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 10), WAIT_TIMEOUT);

    HANDLE both[] = {manual, automatic};
    SetEvent(automatic);
    // The manual event is reset, so the index returned is that of the automatic one. This wait
    // uses up its signal, hence the new SetEvent below.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
    // Waiting for all takes nothing until all are signalled.
    SetEvent(automatic);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 10), WAIT_TIMEOUT);
    SetEvent(manual);
    // Only the manual event was set since the time-out, so success here shows that the failed wait
    // left the automatic event signalled. This one does take it, as the next line checks.
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(manual));
    EXPECT_TRUE(CloseHandle(automatic));
}

TEST_F(Win32Wait, AutomaticEventSetOnceFreesOneOfTwoWaiters)
{
    HANDLE ev = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> woken{0};
    struct Ctx {
        HANDLE ev, stop;
        std::atomic<int>* woken;
    } ctx{ev, stop, &woken};
    auto waiter = [](LPVOID p) -> DWORD {
        auto* c = static_cast<Ctx*>(p);
        // The stop event comes first, so a result of WAIT_OBJECT_0 + 1 means that ev woke the
        // thread.
        HANDLE hs[] = {c->stop, c->ev};
        DWORD r = WaitForMultipleObjects(2, hs, FALSE, INFINITE);
        if (r == WAIT_OBJECT_0 + 1)
            ++*c->woken;
        return r;
    };
    HANDLE a = CreateThread(nullptr, 0, waiter, &ctx, 0, nullptr);
    HANDLE b = CreateThread(nullptr, 0, waiter, &ctx, 0, nullptr);
    // Either thread may not be waiting yet. That does no harm, as an automatic event stays
    // signalled until a wait takes it.
    SetEvent(ev);
    // One waiter ends with the event; the other is still waiting then.
    HANDLE threads[] = {a, b};
    DWORD first = WaitForMultipleObjects(2, threads, FALSE, INFINITE);
    ASSERT_LT(first, WAIT_OBJECT_0 + 2);
    // WAIT_OBJECT_0 is 0, so first is the index of the ended thread and 1 - first that of the
    // other. The ASSERT above keeps that index in range.
    EXPECT_EQ(WaitForSingleObject(threads[1 - first], 100), WAIT_TIMEOUT);
    SetEvent(stop);
    EXPECT_EQ(WaitForMultipleObjects(2, threads, TRUE, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(woken.load(), 1);
    DWORD codes[2];
    GetExitCodeThread(a, &codes[0]);
    GetExitCodeThread(b, &codes[1]);
    EXPECT_EQ(codes[0] + codes[1], 1u);  // one 1 (the event), one 0 (stop)
    for (HANDLE h : {ev, stop, a, b})
        CloseHandle(h);
}

TEST_F(Win32Wait, NamedEventIsCreatedOnceAndOpenedAfter)
{
    // A leftover error shows that creating a new event really sets the last error to success,
    // which is how a caller tells new from existing.
    SetLastError(ERROR_BADDB);
    HANDLE a = CreateEventA(nullptr, TRUE, TRUE, "SvI_SI_CloseAck");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // A second create opens the same event: its mode and state stay.
    HANDLE b = CreateEventA(nullptr, FALSE, FALSE, "SvI_SI_CloseAck");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // The signalled state comes from the first create, although this second one asked for an
    // automatic, unsignalled event.
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);  // still manual
    ResetEvent(b);
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_TIMEOUT);
    HANDLE c = OpenEventA(EVENT_ALL_ACCESS, FALSE, "SvI_SI_CloseAck");
    ASSERT_NE(c, nullptr);
    SetEvent(c);
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
    // Names are case-sensitive.
    EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, "svi_si_closeack"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    for (HANDLE h : {a, b, c})
        CloseHandle(h);
    // With the last handle gone the event is gone too: a new one starts afresh.
    EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, "SvI_SI_CloseAck"), nullptr);
    HANDLE d = CreateEventA(nullptr, FALSE, FALSE, "SvI_SI_CloseAck");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // The earlier event was signalled when its last handle was closed, so a time-out shows that no
    // state was carried over.
    EXPECT_EQ(WaitForSingleObject(d, 0), WAIT_TIMEOUT);
    CloseHandle(d);
}

TEST_F(Win32Wait, BadHandlesAndArgumentsFail)
{
    HANDLE ev = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_TRUE(CloseHandle(ev));
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(ev));  // closed handles are never reused
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(SetEvent(ev));
    HANDLE none[1] = {};
    // A count of zero is refused as a bad argument, not treated as a wait that is met at once.
    EXPECT_EQ(WaitForMultipleObjects(0, none, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    HANDLE live = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    HANDLE dup = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), live, GetCurrentProcess(), &dup, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    CloseHandle(live);
    EXPECT_EQ(WaitForSingleObject(dup, 0), WAIT_OBJECT_0);  // the object lives on
    CloseHandle(dup);
}

namespace {

// At namespace scope, so that a lambda without captures can change it. The test resets it first.
int ran = 0;

}  // namespace

TEST_F(Win32Wait, CompletionsRunOnlyInAlertableWaits)
{
    ran = 0;
    HANDLE ev = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // With -1 there is no descriptor to wait for, so the completion is ready at once. Four waits
    // that are not alertable must still leave it alone.
    win32::queueCompletion(-1, [] {
        ++ran;
        return true;
    });
    Sleep(5);
    EXPECT_EQ(WaitForSingleObject(ev, 5), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObjectEx(ev, 5, FALSE), WAIT_TIMEOUT);
    EXPECT_EQ(SleepEx(5, FALSE), 0u);
    EXPECT_EQ(ran, 0);
    // The event is never set, so only the completion can end this endless wait.
    EXPECT_EQ(WaitForSingleObjectEx(ev, INFINITE, TRUE), WAIT_IO_COMPLETION);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(win32::completionsPending());

    // A completion on a descriptor runs once it is readable, not before.
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    win32::queueCompletion(p[0], [fd = p[0]] {
        char c;
        if (::read(fd, &c, 1) != 1)
            return false;
        // Adds the byte's value, so the total of 11 (1 + 10) proves that the byte from the writer
        // thread was read, and once.
        ran += c;
        return true;
    });
    EXPECT_EQ(SleepEx(20, TRUE), 0u);
    EXPECT_EQ(ran, 1);
    HANDLE writer = CreateThread(
        nullptr, 0,
        [](LPVOID fd) -> DWORD {
            // Gives the main thread time to enter its alertable wait before the descriptor becomes
            // readable.
            Sleep(20);
            char c = 10;
            return ::write(static_cast<int>(reinterpret_cast<intptr_t>(fd)), &c, 1) == 1;
        },
        reinterpret_cast<LPVOID>(static_cast<intptr_t>(p[1])), 0, nullptr);
    HANDLE waits[] = {ev};
    EXPECT_EQ(WaitForMultipleObjectsEx(1, waits, FALSE, INFINITE, TRUE), WAIT_IO_COMPLETION);
    EXPECT_EQ(ran, 11);
    // The writer must be done before the pipe is closed under it.
    WaitForSingleObject(writer, INFINITE);
    ::close(p[0]);
    ::close(p[1]);
    CloseHandle(writer);
    CloseHandle(ev);
}

TEST_F(Win32Wait, TerminateThreadEndsABlockedWait)
{
    HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Static because the thread function has to be a lambda without captures. They outlive one run
    // of the test, so they are reset here.
    static std::atomic<bool> unwound, entered;
    unwound = false;
    entered = false;
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID ev) -> DWORD {
            // Its destructor runs only if ending the thread unwinds the stack, so objects held
            // during a wait get cleaned up.
            struct Flag {
                ~Flag() { unwound = true; }
            } f;
            entered = true;
            WaitForSingleObject(ev, INFINITE);
            return 7;
        },
        never, 0, nullptr);
    ASSERT_NE(t, nullptr);
    // On a loaded machine the thread may not have reached its wait yet: a thread
    // ended before its first statement has nothing to unwind.
    for (int k = 0; k < 5000 && !entered; ++k)
        Sleep(1);
    ASSERT_TRUE(entered);
    EXPECT_EQ(WaitForSingleObject(t, 50), WAIT_TIMEOUT);
    DWORD code = 0;
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_TRUE(TerminateThread(t, 42));
    // Bounded, so a termination that fails to break the wait fails the test instead of hanging it.
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    GetExitCodeThread(t, &code);
    // 42 comes from TerminateThread. A 7 would mean that the wait had returned and the thread had
    // ended by itself.
    EXPECT_EQ(code, 42u);
    EXPECT_TRUE(unwound);
    CloseHandle(t);
    CloseHandle(never);
}

TEST_F(Win32Wait, LongWaitSleepsInTheKernel)
{
    HANDLE ev = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Counts the processor time of the calling thread alone, so other threads do not disturb the
    // figure.
    rusage before{}, after{};
    ::getrusage(RUSAGE_THREAD, &before);
    ULONGLONG start = GetTickCount64();
    EXPECT_EQ(WaitForSingleObject(ev, 2000), WAIT_TIMEOUT);
    ULONGLONG waited = GetTickCount64() - start;
    ::getrusage(RUSAGE_THREAD, &after);
    auto us = [](const rusage& r) {
        return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000L + r.ru_utime.tv_usec + r.ru_stime.tv_usec;
    };
    EXPECT_GE(waited, 2000u);
    // User and system time together stay under 20 ms, one percent of the two-second wait. A wait
    // that kept checking in a loop would use far more.
    EXPECT_LT(us(after) - us(before), 20000L);
    CloseHandle(ev);
}

namespace {

// Whether the thread is asleep in its wait's poll (x86-64: poll 7, ppoll 271).
bool blockedInPoll(pid_t tid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/syscall", static_cast<int>(tid));
    FILE* f = std::fopen(path, "r");
    if (f == nullptr)
        return false;
    long nr = -1;
    // For a thread that is not blocked the file starts with a word instead of a number. Then
    // nothing is converted and the answer is false.
    int got = std::fscanf(f, "%ld", &nr);
    std::fclose(f);
    return got == 1 && (nr == 7 || nr == 271);
}

// The thread works on this object through a pointer, so it must stay in place until the thread has
// ended. The field tid is atomic because it is polled while the thread runs, whereas result is
// read after the thread has ended.
struct PulseWaiter {
    HANDLE ev = nullptr;
    DWORD timeoutMs = INFINITE;
    std::atomic<pid_t> tid{0};
    DWORD result = 0;
    HANDLE thread = nullptr;

    void start()
    {
        thread = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
            auto* w = static_cast<PulseWaiter*>(p);
            // Any value but 0 tells start() that the thread is running and which entry to look up.
            w->tid = gettid();
            w->result = WaitForSingleObject(w->ev, w->timeoutMs);
            return 0;
        }, this, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        // On until the thread sleeps in its wait: a pulse before would miss it.
        while (tid.load() == 0 || !blockedInPoll(tid.load()))
            std::this_thread::yield();
    }
};

}  // namespace

TEST_F(Win32Wait, PulseFreesOnlyTheThreadsAlreadyWaiting)
{
    struct Case {
        BOOL manual;
        int freed;   // of two waiters
    } cases[] = {{TRUE, 2}, {FALSE, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manual ? "manual" : "automatic");
        HANDLE ev = CreateEventA(nullptr, c.manual, FALSE, nullptr);
        ASSERT_NE(ev, nullptr);
        PulseWaiter waiters[2];
        for (auto& w : waiters) {
            w.ev = ev;
            // A pulse frees one waiter of an automatic event, so the other needs a time-out to
            // end. With manual reset both are freed, and a missed pulse would hang here.
            w.timeoutMs = c.manual ? INFINITE : 300;
            w.start();
        }
        EXPECT_TRUE(PulseEvent(ev));
        // Both threads must have ended before their results are read below.
        for (auto& w : waiters)
            EXPECT_EQ(WaitForSingleObject(w.thread, INFINITE), WAIT_OBJECT_0);
        int freed = 0;
        for (auto& w : waiters)
            freed += w.result == WAIT_OBJECT_0;
        EXPECT_EQ(freed, c.freed);
        // A wait begun after the pulse finds the event not signalled.
        PulseWaiter late;
        late.ev = ev;
        late.timeoutMs = 100;
        late.start();
        EXPECT_EQ(WaitForSingleObject(late.thread, INFINITE), WAIT_OBJECT_0);
        // The thread itself ended normally. It is its inner wait that timed out, as the pulse left
        // no signal behind.
        EXPECT_EQ(late.result, static_cast<DWORD>(WAIT_TIMEOUT));
        for (auto& w : waiters)
            CloseHandle(w.thread);
        CloseHandle(late.thread);
        // Pulsed without waiters, a signalled event is left reset.
        SetEvent(ev);
        EXPECT_TRUE(PulseEvent(ev));
        EXPECT_EQ(WaitForSingleObject(ev, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        CloseHandle(ev);
    }
    EXPECT_FALSE(PulseEvent(nullptr));
}
