// A connection's frames on a socket pair, the test playing the peer by writing
// frames itself: a call the peer sends right after its answer to ours must wait
// until our call is back and then be taken as a call of its own. Served inside the
// wait that answer ended, a server still busy with what it was doing refused it
// (a client without a retrying filter then saw its call fail).
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kernel/thread.h"
#include "remote_internal.h"
#include "user/input.h"
#include "user/message.h"
#include "user/window.h"

namespace {

using namespace win32::com;

std::string frame(FrameKind kind, uint32_t id, const std::string& body)
{
    Writer w;
    w.u32(static_cast<uint32_t>(body.size() + 5));
    w.u8(kind);
    w.u32(id);
    return w.out + body;
}

// Records each incoming call it is asked about and refuses it (nothing is dispatched).
struct RecordingFilter : IMessageFilter {
    std::vector<DWORD> types;
    std::vector<bool> whileCalling;
    const bool* calling = nullptr;

    HRESULT QueryInterface(REFIID, void** ppv) override
    {
        *ppv = this;
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    DWORD HandleInComingCall(DWORD type, HTASK, DWORD, LPINTERFACEINFO) override
    {
        types.push_back(type);
        whileCalling.push_back(*calling);
        return SERVERCALL_RETRYLATER;
    }
    DWORD RetryRejectedCall(HTASK, DWORD, DWORD) override { return DWORD(-1); }
    DWORD MessagePending(HTASK, DWORD, DWORD) override { return PENDINGMSG_WAITDEFPROCESS; }
};

// Answers every pending message as told and counts the questions.
struct PendingFilter : IMessageFilter {
    DWORD answer = PENDINGMSG_WAITNOPROCESS;
    int asked = 0;

    HRESULT QueryInterface(REFIID, void** ppv) override
    {
        *ppv = this;
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    DWORD HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override { return SERVERCALL_ISHANDLED; }
    DWORD RetryRejectedCall(HTASK, DWORD, DWORD) override { return DWORD(-1); }
    DWORD MessagePending(HTASK, DWORD, DWORD) override
    {
        ++asked;
        return answer;
    }
};

// A widget whose focus handler reads its value from the peer, and the click that
// closes its panel: the click arrives while the read waits for its answer.
struct Widget {
    std::string value;
};
Widget* widget = nullptr;
std::atomic<bool> clicked{false};
std::atomic<bool> clickedWhileCalling{false};
std::atomic<bool> calling{false};

LRESULT CALLBACK panelProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_LBUTTONUP) {
        clickedWhileCalling = calling.load();
        delete widget;  // the panel goes, and its widget with it
        widget = nullptr;
        clicked = true;
        return 0;
    }
    return DefWindowProcA(h, msg, wp, lp);
}

bool readAll(int fd, char* p, size_t n)
{
    while (n > 0) {
        ssize_t k = ::read(fd, p, n);
        if (k <= 0) return false;
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

}  // namespace

// The filter judges every message that comes while a call waits, also one that
// arrives during the wait: left in the queue (the filter of the framework's
// programs), a click runs once the call is back; else inside the call.
TEST(ConnectionFrames, AMessageArrivingWhileACallWaitsRunsOnlyAsTheFilterSays)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = panelProc;
    wc.lpszClassName = "ConnectionFramesPanel";
    RegisterClassA(&wc);
    struct Case {
        DWORD answer;
        bool runsInsideTheCall;
    };
    for (const Case& k : {Case{PENDINGMSG_WAITNOPROCESS, false}, Case{PENDINGMSG_WAITDEFPROCESS, true}}) {
        SCOPED_TRACE(k.answer);
        int sv[2];
        ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv));
        auto c = std::make_shared<Connection>(sv[0], GetCurrentThreadId(), "the test");
        c->start();
        HWND panel = CreateWindowExA(0, wc.lpszClassName, "panel", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                     nullptr);
        ASSERT_NE(panel, nullptr);
        PendingFilter filter;
        filter.answer = k.answer;
        IMessageFilter* previous = nullptr;
        ASSERT_EQ(S_OK, CoRegisterMessageFilter(&filter, &previous));
        // Where the filter lets the click run inside, nothing is freed under the handler.
        widget = k.runsInsideTheCall ? nullptr : new Widget;
        clicked = clickedWhileCalling = false;

        // The peer takes our call, sees the click posted and answers once the click
        // has run (or half a second later).
        std::thread peer([&] {
            char head[4];
            if (!readAll(sv[1], head, 4)) return;
            uint32_t len = static_cast<uint32_t>(static_cast<uint8_t>(head[0])) << 24
                           | static_cast<uint32_t>(static_cast<uint8_t>(head[1])) << 16
                           | static_cast<uint32_t>(static_cast<uint8_t>(head[2])) << 8
                           | static_cast<uint32_t>(static_cast<uint8_t>(head[3]));
            std::string body(len, '\0');
            if (!readAll(sv[1], body.data(), len)) return;
            PostMessageA(panel, WM_LBUTTONUP, 0, 0);
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
            while (!clicked && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Writer answer;
            answer.u32(static_cast<uint32_t>(S_OK));
            answer.u8(0);
            const std::string f = frame(FrameReply, 1, answer.out);
            (void)!::write(sv[1], f.data(), f.size());
        });

        // The widget's focus handler: the read, then its own state.
        Widget* self = widget;
        Writer ours;
        ours.u32(1);
        std::string out;
        calling = true;
        const HRESULT hr = c->call(2, OpLockServer, ours.out, out);
        calling = false;
        peer.join();
        EXPECT_EQ(S_OK, hr);
        EXPECT_EQ(k.runsInsideTheCall, clicked.load()) << "the click ran inside the call";
        EXPECT_GT(filter.asked, 0) << "the filter never heard of the click";
        if (self) self->value = "read";  // freed already when the click ran inside the call

        // Back in the thread's own loop, a click left in the queue runs.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        EXPECT_TRUE(clicked);
        EXPECT_EQ(k.runsInsideTheCall, clickedWhileCalling.load());

        CoRegisterMessageFilter(previous, nullptr);
        DestroyWindow(panel);
        c->close("");
        ::close(sv[1]);
    }
}

TEST(ConnectionFrames, APeerCallSentWithItsAnswerIsTakenOnceOurCallIsBack)
{
    int sv[2];
    ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv));
    auto c = std::make_shared<Connection>(sv[0], GetCurrentThreadId(), "the test");
    c->start();

    // The answer to our first call (number 1: S_OK, no error information) and, in the
    // same write, the peer's own call of its object 1, both in the socket before our
    // call goes out.
    Writer answer;
    answer.u32(static_cast<uint32_t>(S_OK));
    answer.u8(0);
    Writer theirs;
    theirs.u32(1);
    theirs.u8(OpLockServer);
    theirs.u32(1);
    const std::string both = frame(FrameReply, 1, answer.out) + frame(FrameCall, 9, theirs.out);
    ASSERT_EQ(static_cast<ssize_t>(both.size()), ::write(sv[1], both.data(), both.size()));

    RecordingFilter filter;
    bool calling = true;
    filter.calling = &calling;
    IMessageFilter* previous = nullptr;
    ASSERT_EQ(S_OK, CoRegisterMessageFilter(&filter, &previous));

    Writer ours;
    ours.u32(1);
    std::string out;
    EXPECT_EQ(S_OK, c->call(2, OpLockServer, ours.out, out));
    calling = false;

    // Back in the thread's own loop, the peer's call comes in as a top-level one.
    for (int k = 0; k < 500 && filter.types.empty(); ++k) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        if (filter.types.empty()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    ASSERT_EQ(1u, filter.types.size());
    EXPECT_EQ(static_cast<DWORD>(CALLTYPE_TOPLEVEL), filter.types[0]);
    EXPECT_FALSE(filter.whileCalling[0]) << "taken inside the wait our answer had ended";

    CoRegisterMessageFilter(previous, nullptr);
    c->close("");
    ::close(sv[1]);
}
