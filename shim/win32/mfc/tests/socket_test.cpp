// CAsyncSocket against a test server on 127.0.0.1 that runs on the blocking calls
// in a thread of its own.
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../../kernel/tests/runtime_fixture.h"
#include "../../user/tests/watchdog.h"
#include "kernel/thread.h"
#include "mfc/socket.h"
#include "user/window.h"

namespace {

// Records connect and close as text such as "connect(0)", while received bytes only go to got.
// Each callback noted also checks its thread.
class Recorder : public CAsyncSocket {
public:
    std::vector<std::string> events;
    std::string got;
    bool otherThread = false;
    bool closed = false;

    void note(const char* what, int error)
    {
        events.push_back(std::string(what) + "(" + std::to_string(error) + ")");
        if (GetCurrentThreadId() != owner)
            otherThread = true;
    }
    void OnConnect(int e) override { note("connect", e); }
    void OnReceive(int) override
    {
        // Two bytes per call, smaller than the whole stream; data left over brings another receive
        // notification, since each Receive re-arms it.
        char buf[2];
        int n = Receive(buf, 2);
        if (n > 0)
            got.append(buf, n);
    }
    void OnClose(int e) override
    {
        note("close", e);
        closed = true;
    }
    // Taken at construction, so a Recorder has to be made on the thread that pumps its messages.
    DWORD owner = GetCurrentThreadId();
};

class AsyncSocket : public Win32Runtime {
protected:
    void SetUp() override
    {
        Win32Runtime::SetUp();
        WSADATA d;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &d), 0);
    }
    void TearDown() override
    {
        WSACleanup();
        Win32Runtime::TearDown();
    }
    // Tests the condition before each GetMessageA, so one that already holds returns without
    // blocking.
    static void pumpUntil(const std::function<bool()>& done)
    {
        MSG m;
        while (!done() && GetMessageA(&m, nullptr, 0, 0))
            DispatchMessageA(&m);
    }
    // The port stays 0 in the address, so bind picks a free one, and getsockname tells which.
    // Listening starts before the return, so a client can connect before accept runs.
    static SOCKET listener(UINT& port)
    {
        SOCKET l = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = inet_addr("127.0.0.1");
        bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(l, 1);
        int len = sizeof a;
        getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        return l;
    }
};

TEST_F(AsyncSocket, ConnectsReceivesChunksInOrderAndSeesThePeerClose)
{
    UINT port = 0;
    SOCKET l = listener(port);
    std::thread server([l] {
        SOCKET c = accept(l, nullptr, nullptr);
        for (const char* chunk : {"ab", "c", "de"}) {
            // The pauses let the chunks arrive separately, and the first keeps the socket empty
            // while the client tries its early Receive.
            Sleep(50);
            send(c, chunk, static_cast<int>(std::strlen(chunk)), 0);
        }
        Sleep(50);
        closesocket(c);
    });
    Recorder s;
    ASSERT_TRUE(s.Create());
    HWND sink = FindWindowA(nullptr, "Async Socket Notification Sink");
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(GetWindowLongA(sink, GWL_STYLE), 0);
    // 10035 is WSAEWOULDBLOCK: the connection is under way, and its result comes later through
    // OnConnect.
    EXPECT_FALSE(s.Connect("127.0.0.1", port));
    EXPECT_EQ(CAsyncSocket::GetLastError(), 10035);
    pumpUntil([&] { return !s.events.empty(); });
    char buf[4];
    // Connected, but nothing has been sent yet, so the call fails at once instead of waiting.
    EXPECT_EQ(s.Receive(buf, sizeof buf), SOCKET_ERROR);
    EXPECT_EQ(CAsyncSocket::GetLastError(), 10035);
    pumpUntil([&] { return s.closed; });
    server.join();
    EXPECT_EQ(s.events, (std::vector<std::string>{"connect(0)", "close(0)"}));
    EXPECT_EQ(s.got, "abcde");
    EXPECT_FALSE(s.otherThread);
    closesocket(l);
}

TEST_F(AsyncSocket, ClosedPortGivesConnectRefused)
{
    UINT port = 0;
    // Opening and closing a listener yields a port number on which nothing listens any more.
    closesocket(listener(port));
    Recorder s;
    ASSERT_TRUE(s.Create());
    EXPECT_FALSE(s.Connect("localhost", port));
    pumpUntil([&] { return !s.events.empty(); });
    // 10061 is WSAECONNREFUSED, delivered as OnConnect's error and not by Connect itself.
    EXPECT_EQ(s.events.front(), "connect(10061)");
}

}  // namespace
