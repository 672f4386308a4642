// Windows across the programs of one runtime folder: registered messages,
// broadcasts marked foreign, FindWindow, calls acting in the owner, enumeration,
// the end of an owner, SIGTERM, WM_TIMECHANGE and malformed frames.
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "../../kernel/tests/runtime_fixture.h"
#include "base/last_error.h"
#include "kernel/time.h"
#include "user/window.h"
#include "watchdog.h"

namespace {

const char* kPeerClass = "{BEA99CC0-E5E3-11d3-AA7E-009027B36348}";

struct Line {
    UINT msg;
    unsigned long long w;
    long long l;
    int foreign;
    int onThread;
};

class Programs : public Win32Runtime {
protected:
    PROCESS_INFORMATION startPeer()
    {
        HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, "PeerReady");
        PROCESS_INFORMATION pi = start("upeer.exe");
        HANDLE hs[] = {ready, pi.hProcess};
        EXPECT_EQ(WaitForMultipleObjects(2, hs, FALSE, INFINITE), WAIT_OBJECT_0) << "peer ended early";
        CloseHandle(ready);
        return pi;
    }

    std::vector<Line> peerLog()
    {
        std::vector<Line> out;
        std::ifstream in(dir_ / "peer.log");
        Line l{};
        while (in >> l.msg >> l.w >> l.l >> l.foreign >> l.onThread)
            out.push_back(l);
        return out;
    }

    // Waits until the peer has logged msg (the peer runs on a loaded machine, so no
    // short limit; ctest's TIMEOUT and the watchdog catch a message that never comes).
    Line awaitPeer(UINT msg)
    {
        for (;;) {
            for (auto& l : peerLog()) {
                if (l.msg == msg)
                    return l;
            }
            Sleep(20);
        }
    }
};

TEST_F(Programs, BroadcastFindShowEnumerateAndOwnerEnd)
{
    PROCESS_INFORMATION a = startPeer();
    UINT different = RegisterWindowMessageA("mvlscopeDIFFERENTthread");
    EXPECT_GE(different, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageA("MvlScopeDifferentThread"), different);
    EXPECT_NE(RegisterWindowMessageA("Osv_SHUTDOWN"), different);

    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "B";
    RegisterClassA(&wc);
    HWND b = CreateWindowExA(0, "B", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);

    HWND peer = FindWindowA(kPeerClass, nullptr);
    ASSERT_NE(peer, nullptr);
    EXPECT_NE(peer, b);
    DWORD pid = 0;
    DWORD peerThread = GetWindowThreadProcessId(peer, &pid);
    EXPECT_EQ(pid, a.dwProcessId);
    char title[16];
    GetWindowTextA(peer, title, sizeof title);
    EXPECT_STREQ(title, "Peer");

    std::vector<HWND> all;
    EnumWindows([](HWND h, LPARAM l) {
        reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&all));
    EXPECT_EQ(all.size(), 2u);
    EXPECT_NE(std::find(all.begin(), all.end(), peer), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), b), all.end());

    // The broadcast from the peer arrives marked foreign; our own post does not.
    SetEvent(CreateEventA(nullptr, FALSE, FALSE, "PeerGo"));
    MSG m;
    do
        ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    while (m.message != different);
    EXPECT_EQ(m.hwnd, b);
    EXPECT_EQ(m.wParam, 6u);
    EXPECT_TRUE(win32::messageIsForeign());
    PostMessageA(b, different, 7, 0);
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_FALSE(win32::messageIsForeign());
    EXPECT_EQ(awaitPeer(different).foreign, 0);  // its own broadcast is not foreign to the peer

    // Calls on the peer's window act in the peer, on its window's thread.
    EXPECT_FALSE(IsIconic(peer));
    ShowWindow(peer, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(peer));
    ShowWindow(peer, SW_RESTORE);
    EXPECT_FALSE(IsIconic(peer));
    Line shown = awaitPeer(WM_SHOWWINDOW);
    EXPECT_EQ(shown.onThread, 1);
    EXPECT_EQ(GetLastActivePopup(peer), peer);
    EXPECT_EQ(SendMessageA(peer, WM_GETTEXTLENGTH, 0, 0), 4);

    // A malformed frame and a post for no window are dropped; the peer goes on.
    std::string endpoint = (dir_ / "windows" / ("q" + std::to_string(pid) + "." + std::to_string(peerThread))).string();
    ASSERT_TRUE(std::filesystem::exists(endpoint));
    int s = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string viaFd = "/proc/self/fd/" + std::to_string(open((dir_ / "windows").c_str(), O_PATH)) + "/q"
                        + std::to_string(pid) + "." + std::to_string(peerThread);
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", viaFd.c_str());
    const char junk[] = "not a frame";
    EXPECT_EQ(sendto(s, junk, sizeof junk, 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr),
              static_cast<ssize_t>(sizeof junk));
    close(s);
    EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x7ff00)), WM_USER, 0, 0));
    EXPECT_TRUE(PostMessageA(peer, WM_USER + 5, 1, 2));
    Line after = awaitPeer(WM_USER + 5);
    EXPECT_EQ(after.w, 1u);
    EXPECT_EQ(after.l, 2);

    TerminateProcess(a.hProcess, 1);
    WaitForSingleObject(a.hProcess, INFINITE);
    EXPECT_FALSE(IsWindow(peer));
    EXPECT_EQ(FindWindowA(kPeerClass, nullptr), nullptr);
    EXPECT_EQ(SendMessageA(peer, WM_USER, 0, 0), 0);
    DestroyWindow(b);
}

TEST_F(Programs, SetSystemTimeReachesAnotherProgramsWindows)
{
    startPeer();
    SYSTEMTIME st;
    GetSystemTime(&st);
    st.wYear = static_cast<WORD>(st.wYear + 1);
    ASSERT_TRUE(SetSystemTime(&st));
    EXPECT_EQ(awaitPeer(WM_TIMECHANGE).foreign, 0);  // the peer's own post
}

TEST_F(Programs, SigtermEndsTheSessionOnTheWindowsThread)
{
    PROCESS_INFORMATION a = startPeer();
    ASSERT_EQ(kill(static_cast<pid_t>(a.dwProcessId), SIGTERM), 0);
    EXPECT_EQ(finish(a), 0u);
    std::vector<Line> log = peerLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2].msg, static_cast<UINT>(WM_QUERYENDSESSION));
    EXPECT_EQ(log.back().msg, static_cast<UINT>(WM_ENDSESSION));
    EXPECT_EQ(log.back().w, 1u);
    EXPECT_EQ(log.back().onThread, 1);
}

}  // namespace
