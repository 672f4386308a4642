// Message queues of one process: posts and filters, the keyboard hook, sends
// between threads, timers, the idle wait and MsgWaitForMultipleObjects.
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <thread>
#include <vector>

#include "../../kernel/tests/runtime_fixture.h"
#include "base/last_error.h"
#include "kernel/event.h"
#include "kernel/thread.h"
#include "kernel/time.h"
#include "user/watch.h"
#include "user/window.h"
#include "watchdog.h"

namespace {

std::vector<UINT> seen;  // messages the test window's procedure got

LRESULT CALLBACK recordingProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m != WM_NCCREATE && m != WM_CREATE && m != WM_SHOWWINDOW)
        seen.push_back(m);
    return DefWindowProcA(h, m, w, l);
}

HWND makeWindow(const char* cls, WNDPROC proc, HWND parent = nullptr, DWORD style = 0)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = cls;
    RegisterClassA(&wc);  // a second registration fails harmlessly
    return CreateWindowExA(0, cls, "", style, 0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
}

class Queue : public Win32Runtime {
protected:
    void SetUp() override
    {
        Win32Runtime::SetUp();
        seen.clear();
    }
};

TEST_F(Queue, HiddenWindowGetsPostedMessageAndBadHandleIsRefused)
{
    HWND h = makeWindow("Async Socket Notification Sink", recordingProc);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(IsWindow(h));
    EXPECT_FALSE(IsWindowVisible(h));
    ASSERT_TRUE(PostMessageA(h, WM_USER, 1, 0));
    MSG m;
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.hwnd, h);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
    EXPECT_EQ(m.wParam, 1u);
    EXPECT_FALSE(win32::messageIsForeign());
    DispatchMessageA(&m);
    EXPECT_EQ(seen, std::vector<UINT>{WM_USER});

    HWND nowhere = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x7ff00));
    EXPECT_FALSE(PostMessageA(nowhere, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_TRUE(DestroyWindow(h));
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(seen.back(), static_cast<UINT>(WM_NCDESTROY));
}

TEST_F(Queue, KeyboardPumpingTakesKeysInOrderAndLeavesOtherMessages)
{
    HWND h = makeWindow("Keys", recordingProc);
    PostMessageA(h, WM_USER, 0, 0);
    PostMessageA(h, WM_KEYDOWN, 'A', 0);
    PostMessageA(h, WM_CHAR, 'a', 0);
    PostMessageA(h, WM_KEYUP, 'A', 0);
    PostMessageA(h, WM_TIMECHANGE, 0, 0);
    MSG m;
    // Peeking without removing leaves the key for the next read.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_KEYDOWN, 0x108, PM_NOREMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYDOWN));
    std::vector<UINT> keys;
    while (PeekMessageA(&m, nullptr, WM_KEYDOWN, 0x108, PM_REMOVE))
        keys.push_back(m.message);
    EXPECT_EQ(keys, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    std::vector<UINT> rest;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        rest.push_back(m.message);
    EXPECT_EQ(rest, (std::vector<UINT>{WM_USER, WM_TIMECHANGE}));
    // A window filter takes only that window's messages; thread messages stay.
    PostThreadMessageA(GetCurrentThreadId(), WM_APP, 0, 0);
    EXPECT_FALSE(PeekMessageA(&m, h, 0, 0, PM_REMOVE));
    EXPECT_TRUE(PeekMessageA(&m, reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)), 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_APP));
    DestroyWindow(h);
}

std::vector<WPARAM> hooked;
LRESULT CALLBACK keepF1(int code, WPARAM w, LPARAM l)
{
    if (code == HC_ACTION)
        hooked.push_back(w);
    if (w == VK_F1)
        return 1;
    return CallNextHookEx(nullptr, code, w, l);
}

TEST_F(Queue, ThreadHookSeesKeysBeforeDispatchAndCanKeepThem)
{
    HWND h = makeWindow("Hooked", recordingProc);
    hooked.clear();
    HHOOK hk = SetWindowsHookExA(WH_KEYBOARD, keepF1, nullptr, GetCurrentThreadId());
    ASSERT_NE(hk, nullptr);
    PostMessageA(h, WM_KEYDOWN, VK_F1, 0);
    PostMessageA(h, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageA(h, WM_USER, 0, 0);
    MSG m;
    std::vector<WPARAM> dispatchedKeys;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_KEYDOWN)
            dispatchedKeys.push_back(m.wParam);
        DispatchMessageA(&m);
    }
    EXPECT_EQ(hooked, (std::vector<WPARAM>{VK_F1, VK_RETURN}));
    EXPECT_EQ(dispatchedKeys, std::vector<WPARAM>{VK_RETURN});
    EXPECT_EQ(seen, (std::vector<UINT>{WM_KEYDOWN, WM_USER}));
    EXPECT_TRUE(UnhookWindowsHookEx(hk));
    PostMessageA(h, WM_KEYDOWN, VK_F1, 0);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, static_cast<WPARAM>(VK_F1));
    DestroyWindow(h);
}

TEST_F(Queue, ThreadHookSeesKeyMessagesOnlyNeverCharacters)
{
    // Every message carries VK_F1 (0x70, also the character "p"); lParam names it.
    struct Case {
        UINT message;
        bool hooked;
    } cases[] = {
        {WM_KEYDOWN, true},  {WM_KEYUP, true},     {WM_SYSKEYDOWN, true},   {WM_SYSKEYUP, true},
        {WM_CHAR, false},    {WM_DEADCHAR, false}, {WM_SYSCHAR, false},     {WM_SYSDEADCHAR, false},
    };
    HWND h = makeWindow("HookedChars", recordingProc);
    hooked.clear();
    std::vector<LPARAM> hookedFrom;
    static std::vector<LPARAM>* from = nullptr;
    from = &hookedFrom;
    HHOOK hk = SetWindowsHookExA(WH_KEYBOARD, [](int code, WPARAM w, LPARAM l) -> LRESULT {
        if (code == HC_ACTION)
            from->push_back(l);
        return keepF1(code, w, l);
    }, nullptr, GetCurrentThreadId());
    ASSERT_NE(hk, nullptr);
    for (const Case& c : cases)
        PostMessageA(h, c.message, VK_F1, static_cast<LPARAM>(c.message));
    MSG m;
    std::vector<UINT> dispatched;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        dispatched.push_back(m.message);
        DispatchMessageA(&m);
    }
    std::vector<LPARAM> wantHooked;
    std::vector<UINT> wantDispatched;
    for (const Case& c : cases) {
        if (c.hooked)
            wantHooked.push_back(static_cast<LPARAM>(c.message));
        else
            wantDispatched.push_back(c.message);
    }
    EXPECT_EQ(hookedFrom, wantHooked);
    EXPECT_EQ(dispatched, wantDispatched);  // the hook kept every key, no character
    EXPECT_TRUE(UnhookWindowsHookEx(hk));
    DestroyWindow(h);
}

TEST_F(Queue, QueueStatusCountsKeysAsKeysAndCharactersAsPostedMessages)
{
    struct Case {
        UINT message;
        DWORD status;
    } cases[] = {
        {WM_KEYDOWN, QS_KEY},        {WM_KEYUP, QS_KEY},           {WM_SYSKEYDOWN, QS_KEY},
        {WM_SYSKEYUP, QS_KEY},       {WM_CHAR, QS_POSTMESSAGE},    {WM_DEADCHAR, QS_POSTMESSAGE},
        {WM_SYSCHAR, QS_POSTMESSAGE}, {WM_SYSDEADCHAR, QS_POSTMESSAGE},
    };
    HWND h = makeWindow("QueueStatusKeys", recordingProc);
    MSG m;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        PostMessageA(h, c.message, 'P', 1);
        EXPECT_EQ(GetQueueStatus(QS_KEY | QS_POSTMESSAGE), c.status);
        EXPECT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(m.message, c.message);
    }
    // A key taken and translated leaves its character, a posted message.
    PostMessageA(h, WM_KEYDOWN, 'P', 1);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    TranslateMessage(&m);
    EXPECT_EQ(GetQueueStatus(QS_KEY), 0u);
    EXPECT_EQ(GetQueueStatus(QS_POSTMESSAGE), static_cast<DWORD>(QS_POSTMESSAGE));
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_CHAR));
    DestroyWindow(h);
}

// Two threads whose handlers send to each other's window.
HWND windowOf[2];
std::atomic<int> answered{0};
LRESULT CALLBACK pingProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_USER) {
        int other = static_cast<int>(w) ^ 1;
        // Answer the other thread's question from inside this handler.
        return SendMessageA(windowOf[other], WM_USER + 1, 0, 0) + 1;
    }
    if (m == WM_USER + 1)
        return 41;
    return DefWindowProcA(h, m, w, l);
}

TEST_F(Queue, ThreadsSendingToEachOtherFromHandlersBothReturn)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = pingProc;
    wc.lpszClassName = "Ping";
    RegisterClassA(&wc);
    HANDLE made[2] = {CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<long long> tookMs[2];
    std::vector<std::thread> ts;
    for (int i = 0; i < 2; ++i) {
        ts.emplace_back([&, i] {
            windowOf[i] = CreateWindowExA(0, "Ping", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
            SetEvent(made[i]);
            WaitForSingleObject(go, INFINITE);
            timespec a{}, b{};
            clock_gettime(CLOCK_MONOTONIC, &a);
            LRESULT r = SendMessageA(windowOf[i ^ 1], WM_USER, static_cast<WPARAM>(i ^ 1), 0);
            clock_gettime(CLOCK_MONOTONIC, &b);
            tookMs[i] = (b.tv_sec - a.tv_sec) * 1000 + (b.tv_nsec - a.tv_nsec) / 1000000;
            if (r == 42)
                ++answered;
            // Serve the other thread's sends until it is done too.
            MSG m;
            while (answered < 2)
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT), PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
        });
    }
    WaitForMultipleObjects(2, made, TRUE, INFINITE);
    SetEvent(go);
    for (auto& t : ts)
        t.join();
    EXPECT_EQ(answered, 2);
    EXPECT_LT(tookMs[0], 100);
    EXPECT_LT(tookMs[1], 100);
    // Both threads have ended: their windows went with them, and a send returns at once.
    EXPECT_FALSE(IsWindow(windowOf[0]));
    EXPECT_EQ(SendMessageA(windowOf[0], WM_USER + 1, 0, 0), 0);
}

TEST_F(Queue, SendToWindowWhoseThreadEndsWhileWaitingReturnsZero)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "Leaving";
    RegisterClassA(&wc);
    HANDLE made = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE leave = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HWND h = nullptr;
    std::thread t([&] {
        h = CreateWindowExA(0, "Leaving", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        SetEvent(made);
        // Never reads its queue; ends when told.
        WaitForSingleObject(leave, INFINITE);
    });
    WaitForSingleObject(made, INFINITE);
    std::thread ender([&] { Sleep(100); SetEvent(leave); });
    EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), 0);
    t.join();
    ender.join();
}

TEST_F(Queue, TimerDoesNotPileUpAndPumpSeesItsRate)
{
    UINT_PTR id = SetTimer(nullptr, 0, 100, nullptr);
    ASSERT_NE(id, 0u);
    MSG m;
    int ticks = 0;
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 1000) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000 - (GetTickCount() - start), QS_ALLINPUT);
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_TIMER && m.wParam == id)
                ++ticks;
        }
    }
    EXPECT_GE(ticks, 8);
    EXPECT_LE(ticks, 11);
    // A second without reading: one WM_TIMER waits, not ten.
    Sleep(1000);
    int waiting = 0;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_TIMER)
            ++waiting;
    }
    EXPECT_EQ(waiting, 1);
    EXPECT_TRUE(KillTimer(nullptr, id));
    Sleep(150);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

std::vector<UINT_PTR> callbacks;
VOID CALLBACK onTimer(HWND h, UINT, UINT_PTR id, DWORD)
{
    callbacks.push_back(id);
    KillTimer(h, id);
}

TEST_F(Queue, WindowTimerWithCallbackRunsThroughDispatch)
{
    HWND h = makeWindow("Timed", recordingProc);
    callbacks.clear();
    EXPECT_EQ(SetTimer(h, 7, 20, onTimer), 7u);
    EXPECT_EQ(SetTimer(h, 8, 20, nullptr), 8u);
    MSG m;
    while (callbacks.empty() || seen.empty()) {
        ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
        DispatchMessageA(&m);
    }
    EXPECT_EQ(callbacks, std::vector<UINT_PTR>{7});
    EXPECT_EQ(seen.front(), static_cast<UINT>(WM_TIMER));  // timer 8 reached the procedure
    DestroyWindow(h);
    EXPECT_FALSE(KillTimer(h, 8));  // went with the window
}

TEST_F(Queue, IdleGetMessageUsesNoProcessorTime)
{
    long long cpuMs = -1;
    DWORD tid = 0;
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread t([&] {
        MSG m;
        PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
        tid = GetCurrentThreadId();
        SetEvent(ready);
        timespec a{}, b{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
        while (GetMessageA(&m, nullptr, 0, 0)) {
        }
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
        cpuMs = (b.tv_sec - a.tv_sec) * 1000 + (b.tv_nsec - a.tv_nsec) / 1000000;
    });
    WaitForSingleObject(ready, INFINITE);
    Sleep(2000);
    EXPECT_TRUE(PostThreadMessageA(tid, WM_QUIT, 0, 0));
    t.join();
    EXPECT_GE(cpuMs, 0);
    EXPECT_LT(cpuMs, 20);
}

TEST_F(Queue, MsgWaitSeesObjectsAndQueueInOneWait)
{
    HANDLE ev = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 20, QS_ALLINPUT), WAIT_TIMEOUT);
    SetEvent(ev);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
    std::thread poster([tid = GetCurrentThreadId()] {
        Sleep(50);
        PostThreadMessageA(tid, WM_USER, 3, 0);
    });
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    poster.join();
    // Input outside the mask does not end the wait.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 30, QS_TIMER), WAIT_TIMEOUT);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 3u);
    PostQuitMessage(5);
    ASSERT_FALSE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.wParam, 5u);
    CloseHandle(ev);
}

// A watched descriptor's routine may do what a wait is for (a socket's routine
// reads a call's reply) without posting anything, and may take the waiter's own
// event in a nested wait: the wait ends once such a routine ran, whether the data
// was there before the wait began or came during it.
TEST_F(Queue, MsgWaitEndsOnceAWatchedDescriptorsRoutineRan)
{
    HANDLE never = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    for (bool during : {false, true}) {
        SCOPED_TRACE(during ? "data comes during the wait" : "data is there before the wait");
        int p[2];
        ASSERT_EQ(::pipe(p), 0);
        bool ran = false;
        win32::watchFd(p[0], POLLIN, [&](short) -> bool {
            char c;
            EXPECT_EQ(::read(p[0], &c, 1), 1);
            ran = true;
            // A nested wait of the routine's own, as a call made while serving one.
            HANDLE inner = CreateEventA(nullptr, FALSE, TRUE, nullptr);
            EXPECT_EQ(MsgWaitForMultipleObjects(1, &inner, FALSE, 1000, QS_ALLINPUT), WAIT_OBJECT_0);
            CloseHandle(inner);
            return true;
        });
        std::thread writer([&] {
            if (during) Sleep(50);
            ASSERT_EQ(::write(p[1], "x", 1), 1);
        });
        if (!during) writer.join();
        DWORD start = GetTickCount();
        DWORD r = WAIT_FAILED;
        while (!ran && GetTickCount() - start < 3000) r = MsgWaitForMultipleObjects(1, &never, FALSE, 3000, QS_ALLINPUT);
        if (during) writer.join();
        EXPECT_TRUE(ran);
        EXPECT_EQ(r, WAIT_OBJECT_0 + 1);
        EXPECT_LT(GetTickCount() - start, 2000u) << "the wait slept on after the routine ran";
        win32::unwatchFd(p[0]);
        ::close(p[0]);
        ::close(p[1]);
    }
    CloseHandle(never);
}

LRESULT CALLBACK subclassProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(h, GWLP_USERDATA));
    if (m == WM_USER)
        return 100 + CallWindowProcA(old, h, m, w, l);
    return CallWindowProcA(old, h, m, w, l);
}

LRESULT CALLBACK baseProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_USER)
        return 1;
    return DefWindowProcA(h, m, w, l);
}

BOOL CALLBACK collect(HWND h, LPARAM l)
{
    reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
    return TRUE;
}

TEST_F(Queue, WindowsKeepLongsTextFamilyAndEnumeration)
{
    HWND top = makeWindow("Top", baseProc);
    ASSERT_NE(top, nullptr);
    SetWindowTextA(top, "Instrument \xB5");
    char buf[64];
    EXPECT_EQ(GetWindowTextA(top, buf, sizeof buf), 12);
    EXPECT_STREQ(buf, "Instrument \xB5");
    EXPECT_EQ(GetClassNameA(top, buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "Top");

    // Subclassing: the new procedure reaches the old one through CallWindowProc.
    LONG_PTR old = SetWindowLongPtrA(top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclassProc));
    SetWindowLongPtrA(top, GWLP_USERDATA, old);
    EXPECT_EQ(SendMessageA(top, WM_USER, 0, 0), 101);

    HWND child = CreateWindowExA(0, "Top", "kid", WS_CHILD, 0, 0, 0, 0, top,
                                 reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(42)), nullptr, nullptr);
    HWND grandchild = CreateWindowExA(0, "Top", "", WS_CHILD, 0, 0, 0, 0, child, nullptr, nullptr, nullptr);
    HWND sink = CreateWindowExA(0, "Top", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetDlgCtrlID(child), 42);
    EXPECT_EQ(GetWindow(top, GW_CHILD), child);
    std::vector<HWND> kids;
    EnumChildWindows(top, collect, reinterpret_cast<LPARAM>(&kids));
    EXPECT_EQ(kids, (std::vector<HWND>{child, grandchild}));
    std::vector<HWND> tops;
    EnumWindows(collect, reinterpret_cast<LPARAM>(&tops));
    EXPECT_EQ(tops, std::vector<HWND>{top});  // neither children nor message-only windows
    EXPECT_EQ(FindWindowA("TOP", nullptr), top);
    EXPECT_EQ(FindWindowA(nullptr, "Instrument \xB5"), top);
    EXPECT_EQ(FindWindowA("Top", "other"), nullptr);

    DestroyWindow(top);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(grandchild));
    EXPECT_TRUE(IsWindow(sink));
    DestroyWindow(sink);
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

}  // namespace
