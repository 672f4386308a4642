// The stand-in programs' window.
#include <cstdio>

#include "files/file.h"
#include "gdi/gdi.h"
#include "kernel/handle.h"
#include "kernel/process.h"
#include "user/geometry.h"
#include "user/paint.h"
#include "user/window.h"
#include "viewer.h"

namespace {

// Loads text, cuts it into lines and shows them in one window. runViewer copies its lines here
// before it creates the window, because viewerProc reads nothing else when it paints. The message
// loop then runs until WM_DESTROY posts the quit message, so the call blocks for the life of the
// window.
std::vector<std::string> shownLines;

LRESULT CALLBACK viewerProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    switch (m) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, "Fixedsys");
        HGDIOBJ old = SelectObject(dc, font);
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        int y = 4;
        for (auto& line : shownLines) {
            TextOutA(dc, 4, y, line.c_str(), static_cast<int>(line.size()));
            y += 16;
        }
        // The old font goes back first: a font still selected into a device context must not be
        // deleted.
        SelectObject(dc, old);
        DeleteObject(font);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(h, m, w, l);
    }
}

}  // namespace

bool readText(const std::string& path, std::string& text)
{
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    char buf[4096];
    DWORD got = 0;
    bool ok = true;
    // The read comes before the size test. End of file is a success with zero bytes, a failed read
    // leaves ok false, and from 1 MiB on the loop stops with ok true, dropping the chunk just
    // read.
    while ((ok = ReadFile(f, buf, sizeof buf, &got, nullptr) != 0) && got > 0 && text.size() < (1u << 20))
        text.append(buf, got);
    CloseHandle(f);
    return ok;
}

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> out;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            out.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    // Text after the last newline still counts as a line, while a final newline adds none.
    if (!line.empty())
        out.push_back(line);
    return out;
}

int runViewer(const char* className, const std::string& title, DWORD style, const std::vector<std::string>& lines,
              int x, int y, int width, int height)
{
    shownLines = lines;
    WNDCLASSA wc{};
    wc.lpfnWndProc = &viewerProc;
    wc.lpszClassName = className;
    RegisterClassA(&wc);
    STARTUPINFOA si;
    GetStartupInfoA(&si);
    int show = si.dwFlags & STARTF_USESHOWWINDOW ? si.wShowWindow : SW_SHOWNORMAL;
    // A maximized start is set up by hand, with the screen's size and WS_MAXIMIZE at creation, so
    // a plain SW_SHOW is enough later.
    if (show == SW_SHOWMAXIMIZED) {
        x = 0;
        y = 0;
        width = GetSystemMetrics(SM_CXSCREEN);
        height = GetSystemMetrics(SM_CYSCREEN);
        style |= WS_MAXIMIZE;
    }
    HWND h = CreateWindowExA(0, className, title.c_str(), style, x, y, width, height, nullptr, nullptr, nullptr,
                             nullptr);
    if (h == nullptr)
        return 1;
    ShowWindow(h, show == SW_SHOWMAXIMIZED ? SW_SHOW : show);
    UpdateWindow(h);
    std::printf("%s: shown %d\n", className, show);
    std::fflush(stdout);
    MSG msg;
    // GetMessageA gives 0 for WM_QUIT and -1 on an error; both end the loop.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
