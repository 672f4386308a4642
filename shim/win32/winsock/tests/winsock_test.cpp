// Sockets whose events arrive as window messages, against a test server on
// 127.0.0.1 that runs on the blocking calls in a thread of its own.
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "../../kernel/tests/runtime_fixture.h"
#include "../../user/tests/watchdog.h"
#include "base/last_error.h"
#include "user/window.h"
#include "winsock/winsock.h"

namespace {

constexpr UINT kSocketMsg = WM_USER + 1;

struct Notice {
    SOCKET s;
    WORD event;
    WORD error;
};

class Sockets : public Win32Runtime {
protected:
    void SetUp() override
    {
        Win32Runtime::SetUp();
        WSADATA d;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &d), 0);
        EXPECT_EQ(d.wVersion, MAKEWORD(2, 2));
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "Async Socket Notification Sink";
        RegisterClassA(&wc);
        sink_ = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    }

    void TearDown() override
    {
        DestroyWindow(sink_);
        WSACleanup();
        Win32Runtime::TearDown();
    }

    // The next socket notice on this thread.
    Notice next()
    {
        MSG m;
        for (;;) {
            EXPECT_TRUE(GetMessageA(&m, sink_, kSocketMsg, kSocketMsg));
            if (m.message == kSocketMsg)
                return {m.wParam, WSAGETSELECTEVENT(m.lParam), WSAGETSELECTERROR(m.lParam)};
        }
    }

    static sockaddr_in loopback(USHORT port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = inet_addr("127.0.0.1");
        return a;
    }

    // A listening socket on a free port of 127.0.0.1.
    static SOCKET listener(USHORT& port)
    {
        SOCKET l = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(0);
        EXPECT_EQ(bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(listen(l, 1), 0);
        int len = sizeof a;
        getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        return l;
    }

    HWND sink_ = nullptr;
};

TEST(SocketsStartup, CallsBeforeStartupFailWithNotInitialised)
{
    EXPECT_EQ(socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), 10093);
    char name[256];
    EXPECT_EQ(gethostname(name, static_cast<int>(sizeof name)), SOCKET_ERROR);
    WSADATA d;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &d), 0);
    EXPECT_EQ(gethostname(name, static_cast<int>(sizeof name)), 0);
    EXPECT_GT(std::string(name).size(), 0u);
    WSACleanup();
}

TEST(SocketsStartup, HostNameFailureHookMakesGethostnameFailUntilCleared)
{
    WSADATA d;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &d), 0);
    char name[256] = "untouched";
    win32::setHostNameFailure(10050);   // WSAENETDOWN
    EXPECT_EQ(gethostname(name, static_cast<int>(sizeof name)), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), 10050);
    EXPECT_STREQ(name, "untouched");
    win32::setHostNameFailure(0);
    EXPECT_EQ(gethostname(name, static_cast<int>(sizeof name)), 0);
    EXPECT_GT(std::string(name).size(), 0u);
    WSACleanup();
}

TEST_F(Sockets, ConnectReceiveInChunksAndPeerClose)
{
    USHORT port = 0;
    SOCKET l = listener(port);
    std::thread server([l] {
        SOCKET c = accept(l, nullptr, nullptr);
        ASSERT_NE(c, INVALID_SOCKET);
        for (const char* chunk : {"ab", "c", "de"}) {
            Sleep(50);
            send(c, chunk, static_cast<int>(std::strlen(chunk)), 0);
        }
        Sleep(50);
        closesocket(c);
    });

    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(WSAAsyncSelect(s, sink_, kSocketMsg, FD_ALL_EVENTS), 0);
    sockaddr_in a = loopback(port);
    EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), 10035);
    Notice n = next();
    EXPECT_EQ(n.s, s);
    EXPECT_EQ(n.event, FD_CONNECT);
    EXPECT_EQ(n.error, 0);
    char buf[16];
    EXPECT_EQ(recv(s, buf, sizeof buf, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), 10035);

    std::string got;
    for (;;) {
        n = next();
        if (n.event == FD_CLOSE)
            break;
        if (n.event != FD_READ)
            continue;
        // One byte at a time: the notice comes again while bytes remain.
        int r = recv(s, buf, 1, 0);
        if (r > 0)
            got.append(buf, r);
    }
    EXPECT_EQ(n.error, 0);
    EXPECT_EQ(got, "abcde");
    server.join();
    closesocket(s);
    closesocket(l);
}

// Once FD_CLOSE is out the socket wants nothing more: a program that keeps it
// open a while waits idle, not woken by the hang-up again and again.
TEST_F(Sockets, AClosedPeerDoesNotKeepTheWaitBusy)
{
    USHORT port = 0;
    SOCKET l = listener(port);
    std::thread server([l] {
        SOCKET c = accept(l, nullptr, nullptr);
        closesocket(c);
    });
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(WSAAsyncSelect(s, sink_, kSocketMsg, FD_ALL_EVENTS), 0);
    sockaddr_in a = loopback(port);
    connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    Notice n{};
    do
        n = next();
    while (n.event != FD_CLOSE);
    server.join();
    // Written to the closed peer: it resets the connection, which then reads as
    // hung up both ways.
    send(s, "x", 1, 0);
    Sleep(50);

    timespec before{}, after{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
    const DWORD got = MsgWaitForMultipleObjects(0, nullptr, FALSE, 300, QS_ALLINPUT);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
    EXPECT_EQ(got, WAIT_TIMEOUT) << "nothing more was posted";
    const double cpuMs = (after.tv_sec - before.tv_sec) * 1e3 + (after.tv_nsec - before.tv_nsec) / 1e6;
    EXPECT_LT(cpuMs, 100.0) << "the wait spun on the hang-up";
    closesocket(s);
    closesocket(l);
}

TEST_F(Sockets, ClosedPortGivesRefusedConnect)
{
    USHORT port = 0;
    SOCKET l = listener(port);
    closesocket(l);
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    WSAAsyncSelect(s, sink_, kSocketMsg, FD_CONNECT | FD_READ | FD_CLOSE);
    sockaddr_in a = loopback(port);
    EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), SOCKET_ERROR);
    Notice n = next();
    EXPECT_EQ(n.event, FD_CONNECT);
    EXPECT_EQ(n.error, 10061);
    closesocket(s);
}

TEST_F(Sockets, AcceptNoticeAndHiddenSinkTakesPosts)
{
    USHORT port = 0;
    SOCKET l = listener(port);
    WSAAsyncSelect(l, sink_, kSocketMsg, FD_ACCEPT);
    std::thread client([port] {
        SOCKET c = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(port);
        connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
        send(c, "x", 1, 0);
        Sleep(100);
        closesocket(c);
    });
    Notice n = next();
    EXPECT_EQ(n.s, l);
    EXPECT_EQ(n.event, FD_ACCEPT);
    SOCKET c = accept(l, nullptr, nullptr);
    EXPECT_NE(c, INVALID_SOCKET);
    client.join();
    closesocket(c);
    closesocket(l);
    EXPECT_EQ(send(l, "x", 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), 10038);
}

}  // namespace
