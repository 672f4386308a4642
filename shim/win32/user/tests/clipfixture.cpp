// The clipboard and the desktop window from a program of their own, so that the
// tests see them across processes:
//   setbitmap W H      a W x H bitmap as CF_BITMAP, pixel (x, y) = (7x, 5y, x + y) mod 256
//   getdib FILE        CF_DIB as a PPM file; prints "dib <width> <height> <bits>" or "null"
//   settext HEX        CF_TEXT of those bytes, in a GMEM_DDESHARE block
//   gettext            CF_TEXT in hex, or "null"
//   has FORMAT         "<IsClipboardFormatAvailable> <GetClipboardData is null>"
//   hold               opens the clipboard, prints "ready" and keeps it until stdin ends
//   open               "1" when the clipboard could be opened, else "0"
//   window X Y W H RGB a pop-up of that colour (hex RRGGBB); its test command
//                      "desktop FILE" saves a copy of the desktop window's DC as PNG
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/display.h"
#include "gdi/surface.h"
#include "kernel/global_memory.h"
#include "user/clipboard.h"
#include "user/input.h"
#include "user/paint.h"

namespace {

// window() sets this before it creates the window and proc reads it on WM_PAINT, so the first
// paint already has the asked colour.
COLORREF gColour = 0;

// Answers false for a line that is not its own and leaves answer untouched. A failed write still
// answers true, with the error in the text.
bool saveDesktop(const std::string& line, std::string& answer)
{
    if (line.rfind("desktop ", 0) != 0)
        return false;
    // Drops the eight characters of "desktop ", so the rest of the line, spaces included, is the
    // path.
    std::string path = line.substr(8);
    HWND desk = GetDesktopWindow();
    RECT r;
    GetWindowRect(desk, &r);
    HDC screen = GetDC(desk);
    HDC mem = CreateCompatibleDC(screen);
    // Made compatible with the screen, not with mem: a new memory DC holds a 1 x 1 monochrome
    // bitmap, and a match for that would lose the colours. Right and bottom serve as width and
    // height because the desktop starts at 0, 0.
    HBITMAP bm = CreateCompatibleBitmap(screen, r.right, r.bottom);
    HGDIOBJ old = SelectObject(mem, bm);
    BitBlt(mem, 0, 0, r.right, r.bottom, screen, 0, 0, SRCCOPY);
    ReleaseDC(desk, screen);
    // The surface must be read while bm is still selected; once the old bitmap is back, the DC no
    // longer shows the copy.
    bool ok = win32::gdi::writePng(*win32::gdi::surfaceOf(mem), path);
    SelectObject(mem, old);
    DeleteObject(bm);
    DeleteDC(mem);
    answer = ok ? "ok" : "error cannot write";
    return true;
}

LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        // BeginPaint validates the update region; without it WM_PAINT would keep coming.
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        HBRUSH b = CreateSolidBrush(gColour);
        FillRect(dc, &r, b);
        DeleteObject(b);
        // A white mark of 20 x 10 pixels, as right and bottom are exclusive. It has to follow the
        // full fill, which would cover it.
        RECT mark{10, 10, 30, 20};
        FillRect(dc, &mark, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

int window(char** argv)
{
    unsigned long rgb = std::strtoul(argv[6], nullptr, 16);
    // COLORREF keeps red in the low byte, so the number is taken apart rather than cast: ff8000
    // gives red 255, green 128, blue 0.
    gColour = RGB((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255);
    // Installed before "ready" is printed, so a test that waits for that word can send its command
    // at once.
    win32::display::setTestCommandHandler(saveDesktop);
    WNDCLASSA c{};
    c.lpfnWndProc = proc;
    c.lpszClassName = "ClipFixture";
    c.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    RegisterClassA(&c);
    CreateWindowExA(0, "ClipFixture", "clipfixture", WS_POPUP | WS_VISIBLE, std::atoi(argv[2]), std::atoi(argv[3]),
                    std::atoi(argv[4]), std::atoi(argv[5]), nullptr, nullptr, nullptr, nullptr);
    std::printf("ready\n");
    // Output to a pipe is buffered, and this process now stays in its loop; without the flush the
    // test would wait for the word in vain.
    std::fflush(stdout);
    MSG m;
    // The result is 0 for WM_QUIT and -1 for an error; both end the loop.
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return 0;
}

// Finishes the picture before it opens the clipboard, so others are locked out only briefly. Exit
// code 10 means the clipboard could not be opened, 11 that it refused the data.
int setBitmap(int w, int h)
{
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bm = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, bm);
    // The masks wrap the values: pixel (40, 60) gives 280 & 255 = 24, 300 & 255 = 44 and 100.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            SetPixelV(mem, x, y, RGB((7 * x) & 255, (5 * y) & 255, (x + y) & 255));
    SelectObject(mem, old);
    DeleteDC(mem);
    if (!OpenClipboard(nullptr))
        return 10;
    EmptyClipboard();
    // After success the clipboard owns bm, so it is not deleted here.
    if (SetClipboardData(CF_BITMAP, bm) == nullptr)
        return 11;
    CloseClipboard();
    return 0;
}

// An absent format prints "null" with exit code 0, which keeps it apart from a clipboard that
// cannot be opened (10). The header is printed for every depth, the file written for 24 bits
// alone.
int getDib(const char* path)
{
    if (!OpenClipboard(nullptr))
        return 10;
    HANDLE h = GetClipboardData(CF_DIB);
    if (h == nullptr) {
        std::printf("null\n");
        CloseClipboard();
        return 0;
    }
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(h));
    BITMAPINFOHEADER hd;
    std::memcpy(&hd, p, sizeof hd);
    std::printf("dib %d %d %d\n", hd.biWidth, hd.biHeight, hd.biBitCount);
    if (hd.biBitCount == 24) {
        // A negative height marks a DIB stored top row first; the row count is its absolute value.
        LONG w = hd.biWidth, rows = hd.biHeight < 0 ? -hd.biHeight : hd.biHeight;
        // DIB rows are padded to four bytes: a width of 3 gives (72 + 31) / 32 * 4 = 12 bytes for
        // 9 bytes of pixels.
        size_t stride = (static_cast<size_t>(w) * 24 + 31) / 32 * 4;
        const BYTE* bits = p + hd.biSize;
        FILE* f = std::fopen(path, "wb");
        std::fprintf(f, "P6\n%d %d\n255\n", w, rows);
        for (LONG y = 0; y < rows; ++y) {
            // A positive height means the bottom row is stored first, so with 4 rows output row 0
            // reads stored row 3.
            const BYTE* row = bits + stride * static_cast<size_t>(hd.biHeight > 0 ? rows - 1 - y : y);
            for (LONG x = 0; x < w; ++x) {
                // The DIB holds blue, green, red; PPM wants red first.
                BYTE rgb[3] = {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
                std::fwrite(rgb, 1, 3, f);
            }
        }
        std::fclose(f);
    }
    // Unlocked but not freed, because the block belongs to the clipboard.
    GlobalUnlock(h);
    CloseClipboard();
    return 0;
}

int setText(const char* hex)
{
    std::string bytes;
    // Takes whole pairs, so a single digit left at the end is dropped: "414" gives the one byte
    // 41.
    for (size_t k = 0; hex[k] && hex[k + 1]; k += 2)
        bytes += static_cast<char>(std::strtoul(std::string(hex + k, 2).c_str(), nullptr, 16));
    // The extra byte holds the closing zero, by which readers of CF_TEXT find the end.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes.size() + 1);
    char* p = static_cast<char*>(GlobalLock(h));
    std::memcpy(p, bytes.data(), bytes.size());
    p[bytes.size()] = 0;
    GlobalUnlock(h);
    if (!OpenClipboard(nullptr))
        return 10;
    EmptyClipboard();
    if (SetClipboardData(CF_TEXT, h) == nullptr)
        return 11;
    CloseClipboard();
    return 0;
}

int getText()
{
    if (!OpenClipboard(nullptr))
        return 10;
    HANDLE h = GetClipboardData(CF_TEXT);
    if (h == nullptr) {
        std::printf("null\n");
    } else {
        // Unsigned, since a byte such as e9 read as a signed char would print as ffffffe9.
        const unsigned char* p = static_cast<const unsigned char*>(GlobalLock(h));
        for (; *p; ++p)
            std::printf("%02x", *p);
        std::printf("\n");
        GlobalUnlock(h);
    }
    CloseClipboard();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "setbitmap" && argc == 4)
        return setBitmap(std::atoi(argv[2]), std::atoi(argv[3]));
    if (cmd == "getdib" && argc == 3)
        return getDib(argv[2]);
    if (cmd == "settext" && argc == 3)
        return setText(argv[2]);
    if (cmd == "gettext")
        return getText();
    if (cmd == "has" && argc == 3) {
        if (!OpenClipboard(nullptr))
            return 10;
        UINT f = static_cast<UINT>(std::atoi(argv[2]));
        // GetClipboardData needs the open clipboard. Both answers are printed so that a test can
        // see whether they agree.
        std::printf("%d %d\n", IsClipboardFormatAvailable(f) ? 1 : 0, GetClipboardData(f) == nullptr ? 1 : 0);
        CloseClipboard();
        return 0;
    }
    if (cmd == "hold") {
        if (!OpenClipboard(nullptr))
            return 10;
        std::printf("ready\n");
        std::fflush(stdout);
        char buf[16];
        // What is read is thrown away; the clipboard is held until the test closes the pipe.
        while (std::fgets(buf, sizeof buf, stdin) != nullptr) {
        }
        CloseClipboard();
        return 0;
    }
    if (cmd == "open") {
        // The answer is in the output; the exit code is 0 in both cases.
        BOOL ok = OpenClipboard(nullptr);
        std::printf("%d\n", ok ? 1 : 0);
        if (ok)
            CloseClipboard();
        return 0;
    }
    if (cmd == "window" && argc == 7)
        return window(argv);
    std::fprintf(stderr, "usage: clipfixture setbitmap|getdib|settext|gettext|has|hold|open|window ...\n");
    // A known command with the wrong number of arguments ends here too.
    return 2;
}
