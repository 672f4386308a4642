// Per-pixel passes through GetPixel and SetPixel, and the screen's depth setting.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gdi/surface.h"
#include "pixel_canvas.h"

namespace {

using gditest::PixelCanvas;

// Checks GetPixel and SetPixel by a read, change and write-back pass over a whole bitmap, then the
// depth that DCs and compatible bitmaps report. pictureAt is a pure function of the position, so
// the first test can recompute each source colour after the pass has overwritten it on the canvas.
// The second test feeds screenBitsFrom directly, then holds live DCs to the same rule under the
// environment the process runs in.
COLORREF pictureAt(int x, int y)
{
    return RGB((x * 7 + y * 3) & 255, (x * y) & 255, ((x * 13) ^ (y * 5)) & 255);
}

TEST(GdiPixels, GreyingAPictureOnePixelAtATimeGivesTheReferenceGreys)
{
    PixelCanvas cv(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            SetPixel(cv.dc, x, y, pictureAt(x, y));
    // The pass as the source selectors grey an unavailable button.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            COLORREF c = GetPixel(cv.dc, x, y);
            // The weights sum to 1000, so l stays in 0..255 and v in 154..255. Pixel (10, 10) is
            // RGB(100, 100, 176): l = 108664 / 1000 = 108, v = 154 + 10908 / 255 = 196.
            int l = (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c)) / 1000;
            int v = std::min(255, 154 + l * 101 / 255);
            SetPixel(cv.dc, x, y, RGB(v, v, v));
        }
    // The reference, from the picture's own colours.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            COLORREF c = pictureAt(x, y);
            double lum = (0.299 * GetRValue(c) + 0.587 * GetGValue(c) + 0.114 * GetBValue(c));
            // Exact luminances are multiples of 0.001, so 1e-9 lifts a whole number that floating
            // point left just below itself and carries no other value over.
            int l = static_cast<int>(lum + 1e-9);
            int v = 154 + l * 101 / 255;
            ASSERT_LE(v, 255);
            ASSERT_EQ(RGB(v, v, v), GetPixel(cv.dc, x, y)) << x << "," << y;
        }
}

TEST(GdiDepth, TheScreenIs24BitsUnless16IsSetAndOtherValuesAreLoggedAndRefused)
{
    struct Case {
        const char* value;
        int bits;
        bool logged;
    };
    // The whole string has to match: "16bit" is refused although it starts with 16.
    const Case cases[] = {{nullptr, 24, false}, {"", 24, false}, {"24", 24, false}, {"16", 16, false},
                          {"32", 24, true},     {"8", 24, true},  {"16bit", 24, true}};
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        int bits = win32::gdi::screenBitsFrom(c.value);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.bits, bits) << (c.value ? c.value : "unset");
        EXPECT_EQ(c.logged, log.find("MVL_SCREEN_BPP") != std::string::npos) << log;
    }
    const char* set = std::getenv("MVL_SCREEN_BPP");
    int want = set != nullptr && std::string(set) == "16" ? 16 : 24;
    PixelCanvas cv(2, 2);
    // The canvas bitmap is 32-bit, yet the DC has to report the screen's depth.
    EXPECT_EQ(want, GetDeviceCaps(cv.dc, BITSPIXEL));
    auto s = std::make_shared<win32::gdi::Surface>(8, 8, 0);
    HDC window = win32::gdi::createSurfaceDC(s, POINT{0, 0}, {RECT{0, 0, 8, 8}});
    EXPECT_EQ(want, GetDeviceCaps(window, BITSPIXEL));
    HBITMAP like = CreateCompatibleBitmap(window, 4, 4);
    BITMAP bm{};
    GetObjectA(like, sizeof bm, &bm);
    EXPECT_EQ(want, bm.bmBitsPixel);
    // Its pixels stay exact whatever depth it reports.
    HDC mem = CreateCompatibleDC(window);
    HGDIOBJ old = SelectObject(mem, like);
    // Each channel has its lowest bit set, so packing to 16 bits would change all three and show
    // in the returned colour.
    EXPECT_EQ(RGB(17, 33, 65), SetPixel(mem, 1, 1, RGB(17, 33, 65)));
    SelectObject(mem, old);
    DeleteObject(like);
    DeleteDC(mem);
    DeleteDC(window);
}

}  // namespace
