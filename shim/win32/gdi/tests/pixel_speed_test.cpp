// A full-screen pass of GetPixel and SetPixel, as the capture remap makes, in time.
#include <gtest/gtest.h>

#include <chrono>

#include "gdi/gdi.h"

namespace {

TEST(GdiPixelSpeed, AFullPassOverA1024x768BitmapTakesUnderASecond)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(1024, 768, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    auto start = std::chrono::steady_clock::now();
    unsigned long sum = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            COLORREF c = GetPixel(dc, x, y);
            sum += c;
            SetPixel(dc, x, y, c ^ RGB(x & 255, y & 255, 7));
        }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 1.0);
    EXPECT_EQ(0ul, sum);  // the bitmap started black
    EXPECT_EQ(RGB(1023 & 255, 767 & 255, 7), GetPixel(dc, 1023, 767));
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
}

}  // namespace
