// A second program with a top-level window ("osvlink window peer"): it ends when
// the registered message "MvlScopeDifferentThread" reaches the window, with exit
// code 100 + wParam when lParam is 0 (1 otherwise), or 2 after a minute.
#include "kernel/time.h"
#include "user/message.h"
#include "user/window.h"

namespace {

UINT differentThread = 0;

LRESULT CALLBACK peerProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == differentThread && differentThread != 0) {
        PostQuitMessage(lParam == 0 ? 100 + static_cast<int>(wParam) : 1);
        return 0;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

}  // namespace

int main()
{
    differentThread = RegisterWindowMessageA("MvlScopeDifferentThread");
    WNDCLASSA c{};
    c.lpfnWndProc = peerProc;
    c.lpszClassName = "OsvlinkWindowPeer";
    RegisterClassA(&c);
    HWND w = CreateWindowExA(0, "OsvlinkWindowPeer", "osvlink window peer", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                             nullptr, nullptr, nullptr, nullptr);
    if (w == nullptr)
        return 3;
    DWORD start = GetTickCount();
    MSG m;
    for (;;) {
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT)
                return static_cast<int>(m.wParam);
            DispatchMessageA(&m);
        }
        if (GetTickCount() - start > 60000)
            return 2;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
    }
}
