// A program for the drawing screen tests: a window at (100, 80), 300 x 160, on a
// (40, 40, 40) class brush, showing the four styled pens as lines (opaque rows
// y = 10..40, transparent rows y = 60..90, from x 10 to 250) and as polylines
// (x 10 + 60 (s - 1), y 110 to 150), and a marked square at (255, 95)-(276, 116).
// A left click invalidates the octagon (260, 103) .. (260, 107) with the paint
// switched to flooding the client area in (250, 10, 10).
// It prints the screen's depth as "bits <GetDeviceCaps> <compatible bitmap>", and a
// compatible bitmap's pixel (255, 16, 8) read back at its own depth as
// "row <depth> <first bytes in hex>".
#include <cstdio>

#include "user/input.h"
#include "user/paint.h"

namespace {

bool gFlood = false;

COLORREF markAt(int x, int y)
{
    return RGB(x - 200, (y - 60) * 3, 180);
}

void drawPens(HDC dc)
{
    const int styles[4] = {PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
    SetBkColor(dc, RGB(0, 0, 255));
    for (int i = 0; i < 4; ++i) {
        HPEN pen = CreatePen(styles[i], 1, RGB(255, 255, 255));
        HGDIOBJ old = SelectObject(dc, pen);
        for (int mode : {OPAQUE, TRANSPARENT}) {
            SetBkMode(dc, mode);
            int y = (mode == OPAQUE ? 10 : 60) + 10 * i;
            MoveToEx(dc, 10, y, nullptr);
            LineTo(dc, 250, y);
        }
        SetBkMode(dc, OPAQUE);
        int x = 10 + 60 * i;
        const POINT poly[4] = {{x, 110}, {x + 40, 110}, {x + 40, 150}, {x + 10, 150}};
        Polyline(dc, poly, 4);
        SelectObject(dc, old);
        DeleteObject(pen);
    }
}

LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    switch (m) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        if (gFlood) {
            RECT r;
            GetClientRect(h, &r);
            HBRUSH b = CreateSolidBrush(RGB(250, 10, 10));
            FillRect(dc, &r, b);
            DeleteObject(b);
        } else {
            drawPens(dc);
            for (int y = 95; y < 116; ++y)
                for (int x = 255; x < 276; ++x)
                    SetPixelV(dc, x, y, markAt(x, y));
        }
        EndPaint(h, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        gFlood = true;
        const POINT oct[8] = {{260, 103}, {263, 100}, {267, 100}, {270, 103},
                              {270, 107}, {267, 110}, {263, 110}, {260, 107}};
        HRGN r = CreatePolygonRgn(oct, 8, WINDING);
        InvalidateRgn(h, r, FALSE);
        DeleteObject(r);
        return 0;
    }
    default: return DefWindowProcA(h, m, w, l);
    }
}

}  // namespace

int main()
{
    WNDCLASSA c{};
    c.lpfnWndProc = proc;
    c.lpszClassName = "GdiFixture";
    c.hbrBackground = CreateSolidBrush(RGB(40, 40, 40));
    c.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    RegisterClassA(&c);
    HWND top = CreateWindowExA(0, "GdiFixture", "gdifixture", WS_POPUP | WS_VISIBLE, 100, 80, 300, 160, nullptr,
                               nullptr, nullptr, nullptr);
    HDC dc = GetDC(top);
    HBITMAP like = CreateCompatibleBitmap(dc, 4, 4);
    BITMAP bm{};
    GetObjectA(like, sizeof bm, &bm);
    std::printf("bits %d %d\n", GetDeviceCaps(dc, BITSPIXEL), bm.bmBitsPixel);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, like);
    SetPixelV(mem, 0, 3, RGB(255, 16, 8));  // the first row of a bottom-up DIB
    SelectObject(mem, old);
    DeleteDC(mem);
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD table[256];
    } info{};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    BYTE row[64] = {};
    GetDIBits(dc, like, 0, 1, nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    GetDIBits(dc, like, 0, 1, row, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    std::printf("row %d %02x %02x %02x\n", info.h.biBitCount, row[0], row[1], row[2]);
    DeleteObject(like);
    ReleaseDC(top, dc);
    std::printf("ready\n");
    std::fflush(stdout);
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return 0;
}
