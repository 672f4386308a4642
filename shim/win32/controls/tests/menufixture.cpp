// A program for the menu screen tests: a 640 x 480 frame at (0, 0) with menu 128
// ("Grid" checked, a radio mark on "Vectors", "Intensified" greyed each time its
// pop-up opens, a magenta 24 x 12 bitmap item on the bar). It writes "ready" first,
// "command <id>" for each command and, while a pop-up it tracks is open, "tick" for
// each tick of a 100 ms timer. F5 takes the bar away and gives it back; F6 tracks
// the View pop-up (without "Grid", "Vectors" greyed) centred at (320, 200).
#include <cstdio>
#include <vector>

#include "controls/menu.h"
#include "user/paint.h"

namespace {

HMENU gMenu = nullptr;
HMENU gTracked = nullptr;
bool gTracking = false;

void say(const char* fmt, int v)
{
    std::printf(fmt, v);
    std::printf("\n");
    std::fflush(stdout);
}

LRESULT CALLBACK frameProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    switch (m) {
    case WM_COMMAND: say("command %d", LOWORD(w)); return 0;
    case WM_INITMENUPOPUP:
        if (reinterpret_cast<HMENU>(w) == GetSubMenu(gMenu, 1))
            EnableMenuItem(gMenu, 203, MF_BYCOMMAND | MF_GRAYED);
        return 0;
    case WM_TIMER:
        if (gTracking)
            say("tick", 0);
        return 0;
    case WM_KEYDOWN:
        if (w == VK_F5) {
            SetMenu(h, GetMenu(h) ? nullptr : gMenu);
            return 0;
        }
        if (w == VK_F6) {
            gTracking = true;
            TrackPopupMenu(gTracked, TPM_CENTERALIGN, 320, 200, 0, h, nullptr);
            gTracking = false;
            return 0;
        }
        break;
    default: break;
    }
    return DefWindowProcA(h, m, w, l);
}

}  // namespace

int main()
{
    WNDCLASSA c{};
    c.lpfnWndProc = frameProc;
    c.lpszClassName = "MenuFixture";
    c.hbrBackground = CreateSolidBrush(RGB(0, 64, 0));
    c.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    RegisterClassA(&c);
    gMenu = LoadMenuA(nullptr, MAKEINTRESOURCEA(128));
    CheckMenuItem(gMenu, 200, MF_BYCOMMAND | MF_CHECKED);
    CheckMenuRadioItem(gMenu, 201, 203, 202, MF_BYCOMMAND);
    std::vector<std::uint32_t> magenta(24 * 12, 0x00FF00FFu);
    HBITMAP pic = CreateBitmap(24, 12, 1, 32, magenta.data());
    AppendMenuA(gMenu, MF_BITMAP, 104, reinterpret_cast<LPCSTR>(pic));
    HMENU other = LoadMenuA(nullptr, MAKEINTRESOURCEA(128));
    gTracked = GetSubMenu(other, 1);
    DeleteMenu(gTracked, 200, MF_BYCOMMAND);
    EnableMenuItem(gTracked, 202, MF_BYCOMMAND | MF_GRAYED);
    HWND frame = CreateWindowExA(0, "MenuFixture", "menufixture", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                 gMenu, nullptr, nullptr);
    SetFocus(frame);
    SetTimer(frame, 1, 100, nullptr);
    std::printf("ready\n");
    std::fflush(stdout);
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return 0;
}
