// The other program of the cross-process tests: "upeer" makes a top-level window of
// class "{BEA99CC0-E5E3-11d3-AA7E-009027B36348}", signals "PeerReady" and pumps its
// queue. Every message its procedure gets is appended to peer.log in the runtime
// folder as "<message> <wParam> <lParam> <foreign> <on the window's thread>". The
// event "PeerGo" makes it broadcast the registered "MvlScopeDifferentThread" with
// wParam 6.
#include <cstdio>
#include <string>

#include "base/settings.h"
#include "kernel/event.h"
#include "kernel/thread.h"
#include "kernel/wait.h"
#include "user/window.h"

namespace {

DWORD windowThread = 0;

void log(UINT m, WPARAM w, LPARAM l)
{
    std::string path = win32::runtimeDir() + "/peer.log";
    if (FILE* f = std::fopen(path.c_str(), "a")) {
        std::fprintf(f, "%u %llu %lld %d %d\n", m, static_cast<unsigned long long>(w), static_cast<long long>(l),
                     win32::messageIsForeign() ? 1 : 0, GetCurrentThreadId() == windowThread ? 1 : 0);
        std::fclose(f);
    }
}

LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m != WM_NCCREATE && m != WM_CREATE)
        log(m, w, l);
    return DefWindowProcA(h, m, w, l);
}

}  // namespace

int main()
{
    UINT different = RegisterWindowMessageA("MvlScopeDifferentThread");
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = "{BEA99CC0-E5E3-11d3-AA7E-009027B36348}";
    RegisterClassA(&wc);
    windowThread = GetCurrentThreadId();
    HWND h = CreateWindowExA(0, wc.lpszClassName, "Peer", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr,
                             nullptr, nullptr);
    if (h == nullptr)
        return 2;
    HANDLE go = CreateEventA(nullptr, FALSE, FALSE, "PeerGo");
    SetEvent(CreateEventA(nullptr, TRUE, FALSE, "PeerReady"));
    for (;;) {
        DWORD r = MsgWaitForMultipleObjects(1, &go, FALSE, INFINITE, QS_ALLINPUT);
        if (r == WAIT_OBJECT_0)
            PostMessageA(HWND_BROADCAST, different, 6, 0);
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT)
                return static_cast<int>(m.wParam);
            DispatchMessageA(&m);
        }
    }
}
