// A program for the screen tests: a top-level window at (100, 80) with a child that
// frames itself with a 3-pixel pen and writes "Ch1", a hidden and a disabled child.
// Every input message is written to standard output as "<window> <message> ...".
// The child takes the focus on a left click, the capture on a right click and lets
// it go on a middle click. The test command "exit STATUS thread|socket" ends the
// program with exit(STATUS) from a thread of its own or from the socket's thread,
// while the main thread waits for messages. "toggle" has the main thread disable
// the child, disable it again (no change) and enable it.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "display/display.h"
#include "user/input.h"
#include "user/paint.h"

namespace {

HWND gTop = nullptr;
HWND gChild = nullptr;
HWND gHidden = nullptr;
HWND gDisabled = nullptr;

const char* nameOf(HWND h)
{
    return h == gChild ? "child" : h == gTop ? "top" : h == gHidden ? "hidden" : h == gDisabled ? "disabled" : "?";
}

void report(HWND h, UINT m, WPARAM w, LPARAM l)
{
    switch (m) {
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(w) == h)
            std::printf("%s WM_SETCURSOR %d %d\n", nameOf(h), LOWORD(l), HIWORD(l));
        break;
    case WM_MOUSEMOVE: std::printf("%s WM_MOUSEMOVE %d %d %d\n", nameOf(h), int(w), GET_X_LPARAM(l), GET_Y_LPARAM(l)); break;
    case WM_LBUTTONDOWN: std::printf("%s WM_LBUTTONDOWN %d %d %d\n", nameOf(h), int(w), GET_X_LPARAM(l), GET_Y_LPARAM(l)); break;
    case WM_LBUTTONDBLCLK: std::printf("%s WM_LBUTTONDBLCLK %d %d %d\n", nameOf(h), int(w), GET_X_LPARAM(l), GET_Y_LPARAM(l)); break;
    case WM_LBUTTONUP: std::printf("%s WM_LBUTTONUP %d %d %d\n", nameOf(h), int(w), GET_X_LPARAM(l), GET_Y_LPARAM(l)); break;
    case WM_RBUTTONDOWN: std::printf("%s WM_RBUTTONDOWN %d %d %d\n", nameOf(h), int(w), GET_X_LPARAM(l), GET_Y_LPARAM(l)); break;
    case WM_MBUTTONDOWN: std::printf("%s WM_MBUTTONDOWN %d %d %d\n", nameOf(h), int(w), GET_X_LPARAM(l), GET_Y_LPARAM(l)); break;
    case WM_MOUSEWHEEL:
        std::printf("%s WM_MOUSEWHEEL %d %d\n", nameOf(h), GET_WHEEL_DELTA_WPARAM(w), GET_KEYSTATE_WPARAM(w));
        break;
    case WM_KEYDOWN: std::printf("%s WM_KEYDOWN %d\n", nameOf(h), int(w)); break;
    case WM_CHAR: std::printf("%s WM_CHAR %d\n", nameOf(h), int(w)); break;
    case WM_SETFOCUS: std::printf("%s WM_SETFOCUS\n", nameOf(h)); break;
    case WM_KILLFOCUS: std::printf("%s WM_KILLFOCUS\n", nameOf(h)); break;
    default: return;
    }
    std::fflush(stdout);
}

constexpr UINT kToggle = WM_APP + 1;

LRESULT CALLBACK topProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    report(h, m, w, l);
    if (m == kToggle) {
        EnableWindow(gChild, FALSE);
        EnableWindow(gChild, FALSE);
        EnableWindow(gChild, TRUE);
        return 0;
    }
    if (m == WM_SETCURSOR && reinterpret_cast<HWND>(w) != h)
        return FALSE;  // the child decides its own
    return DefWindowProcA(h, m, w, l);
}

LRESULT CALLBACK childProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    report(h, m, w, l);
    switch (m) {
    case WM_LBUTTONDOWN: SetFocus(h); break;
    case WM_RBUTTONDOWN: SetCapture(h); break;
    case WM_MBUTTONDOWN: ReleaseCapture(); break;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        HPEN pen = CreatePen(PS_SOLID, 3, RGB(85, 255, 24));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, 2, 2, r.right - 2, r.bottom - 2);
        HFONT font = CreateFontA(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, "Mvl Bold");
        HGDIOBJ oldFont = SelectObject(dc, font);
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkColor(dc, RGB(39, 78, 117));
        SetBkMode(dc, OPAQUE);
        TextOutA(dc, 10, 20, "Ch1", 3);
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(font);
        DeleteObject(pen);
        EndPaint(h, &ps);
        return 0;
    }
    default: break;
    }
    return DefWindowProcA(h, m, w, l);
}

ATOM registerClass(const char* name, WNDPROC proc, HBRUSH brush, UINT style)
{
    WNDCLASSA c{};
    c.style = style;
    c.lpfnWndProc = proc;
    c.lpszClassName = name;
    c.hbrBackground = brush;
    c.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    return RegisterClassA(&c);
}

bool exitCommand(const std::string& line, std::string& answer)
{
    std::istringstream in(line);
    std::string cmd;
    std::string where;
    int status = 0;
    if (line == "toggle") {
        answer = PostMessageA(gTop, kToggle, 0, 0) ? "ok" : "error not posted";
        return true;
    }
    if (!(in >> cmd >> status >> where) || cmd != "exit")
        return false;
    if (where == "socket")
        std::exit(status);
    if (where != "thread")
        return false;
    std::thread([status] { std::exit(status); }).detach();
    answer = "ok";
    return true;
}

}  // namespace

int main()
{
    win32::display::setTestCommandHandler(exitCommand);
    registerClass("FixtureTop", topProc, CreateSolidBrush(RGB(64, 64, 64)), CS_DBLCLKS);
    registerClass("FixtureChild", childProc, CreateSolidBrush(RGB(39, 78, 117)), CS_DBLCLKS);
    gTop = CreateWindowExA(0, "FixtureTop", "fixture", WS_POPUP | WS_VISIBLE, 100, 80, 320, 200, nullptr, nullptr,
                           nullptr, nullptr);
    gChild = CreateWindowExA(0, "FixtureChild", "Ch1", WS_CHILD | WS_VISIBLE, 20, 30, 120, 60, gTop,
                             reinterpret_cast<HMENU>(7), nullptr, nullptr);
    gHidden = CreateWindowExA(0, "FixtureChild", "hidden", WS_CHILD, 160, 30, 60, 40, gTop,
                              reinterpret_cast<HMENU>(8), nullptr, nullptr);
    gDisabled = CreateWindowExA(0, "FixtureChild", "disabled", WS_CHILD | WS_VISIBLE | WS_DISABLED, 160, 110, 60,
                                40, gTop, reinterpret_cast<HMENU>(9), nullptr, nullptr);
    std::printf("ready\n");
    std::fflush(stdout);
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return 0;
}
