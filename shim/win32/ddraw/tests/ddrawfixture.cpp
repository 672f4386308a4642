// A program for the overlay's screen tests: a view at (0, 0), 640 x 480, painted
// as the tests' view (the key 16/16/16 with a status strip, three blocks of other
// colours and black right of x 530 and below y 430), driving the overlay as the
// main program does. Keys (through the test socket) act and print a line:
//   S start ("start <hr> <failed step>", "key <value>")   H half height ("mode 0 <hr>")
//   F full height ("mode 1 <hr>")   L lose the surfaces ("lost <IsLost>")
//   I "islost <IsLost>"   X stop ("stopped")
//   C the screen captured into a 24-bit bitmap, its key pixels below y 14 set to
//     black and the overlay's DC OR-merged at (0, 14): saved as the PNG named by
//     the first argument ("capture <screen DC pixel at (200, 200)> <saved>")
// --win9x sets the chip's registers through its ports instead of the driver.
#include <cstdio>
#include <cstring>
#include <string>

#include "gdi/surface.h"
#include "overlay_calls.h"
#include "user/input.h"

namespace {

OverlayCalls gCalls;
std::string gCapturePath;

std::uint32_t viewPixel(int x, int y)
{
    if (x >= 530 || y >= 430)
        return 0;
    if (y < 6 && x < 524)
        return 0x004080;
    if (x >= 100 && x < 180 && y >= 100 && y < 120)
        return 0xFFFF00;
    if (x >= 300 && x < 340 && y >= 300 && y < 330)
        return 0x0F0F0F;
    if (x >= 400 && x < 420 && y >= 50 && y < 60)
        return 0x181818;
    return 0x101010;
}

void say(const char* fmt, unsigned long a, const char* s = "")
{
    std::printf(fmt, a, s);
    std::printf("\n");
    std::fflush(stdout);
}

void capture()
{
    HDC screen = GetDC(nullptr);
    COLORREF seen = GetPixel(screen, 200, 200);
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD pad[3];
    } bi{};
    bi.h.biSize = sizeof bi.h;
    bi.h.biWidth = 640;
    bi.h.biHeight = 480;
    bi.h.biPlanes = 1;
    bi.h.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, 640, 480, screen, 0, 0, SRCCOPY);
    for (int y = 14; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (GetPixel(mem, x, y) == RGB(16, 16, 16))
                SetPixelV(mem, x, y, RGB(0, 0, 0));
    HDC odc = nullptr;
    if (gCalls.overlay != nullptr && gCalls.overlay->GetDC(&odc) == DD_OK) {
        BitBlt(mem, 0, 14, 524, 405, odc, 0, 0, SRCPAINT);
        gCalls.overlay->ReleaseDC(odc);
    }
    bool saved = win32::gdi::writePng(*win32::gdi::surfaceOf(mem), gCapturePath);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(dib);
    ReleaseDC(nullptr, screen);
    std::printf("capture %06x %s\n", static_cast<unsigned>(seen), saved ? "saved" : "not-saved");
    std::fflush(stdout);
}

void key(HWND h, WPARAM vk)
{
    switch (vk) {
    case 'S': {
        HRESULT hr = gCalls.start(h);
        if (hr == DDERR_NODIRECTDRAWHW) {
            std::printf("Could not open DirectDraw - check it is installed\n");
            InvalidateRect(nullptr, nullptr, TRUE);
        }
        HDC dc = GetDC(h);
        say("key 0x%lx", OverlayCalls::keyValue(GetDeviceCaps(dc, BITSPIXEL)));
        ReleaseDC(h, dc);
        say("start 0x%08lx %s", static_cast<DWORD>(hr), FAILED(hr) ? gCalls.failedStep.c_str() : "-");
        break;
    }
    case 'H': say("mode 0 0x%08lx", static_cast<DWORD>(gCalls.changeMode(h, 0))); break;
    case 'F': say("mode 1 0x%08lx", static_cast<DWORD>(gCalls.changeMode(h, 1))); break;
    case 'L':
        win32::ddraw::loseSurfaces();
        say("lost 0x%08lx", static_cast<DWORD>(gCalls.overlay ? gCalls.overlay->IsLost() : DD_OK));
        break;
    case 'I': say("islost 0x%08lx", static_cast<DWORD>(gCalls.overlay ? gCalls.overlay->IsLost() : DD_OK)); break;
    case 'X':
        gCalls.stop();
        say("stopped %lu", static_cast<unsigned long>(win32::ddraw::liveObjects()));
        break;
    case 'C': capture(); break;
    default: break;
    }
}

LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    switch (m) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                SetPixelV(dc, x, y, win32::gdi::toColor(viewPixel(x, y)));
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_KEYDOWN: key(h, w); return 0;
    default: return DefWindowProcA(h, m, w, l);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--win9x") == 0)
            gCalls.win9x = true;
        else
            gCapturePath = argv[i];
    }
    WNDCLASSA c{};
    c.lpfnWndProc = proc;
    c.lpszClassName = "DdrawFixture";
    c.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    RegisterClassA(&c);
    HWND view = CreateWindowExA(0, "DdrawFixture", "ddrawfixture", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                nullptr, nullptr, nullptr);
    UpdateWindow(view);
    SetFocus(view);
    std::printf("ready\n");
    std::fflush(stdout);
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return 0;
}
