// The capture's colour remap on fixture captures with expectations worked out by
// hand from the rules, and the colour tables' telling rows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CaptureRemapper.h"
#include "ScreenScale.h"
#include "SharedDisplayData.h"
#include "user/paint.h"

namespace {

// A 640 x 480 capture (the default screen) in a memory context.
class Capture : public ::testing::Test {
protected:
    void SetUp() override
    {
        screen_ = ::GetDC(nullptr);
        dc_ = ::CreateCompatibleDC(screen_);
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 640, 480, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap_ = ::CreateDIBSection(screen_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old_ = ::SelectObject(dc_, bitmap_);
        fill(CRect(0, 0, 640, 480), RGB(0, 0, 0));
        remapper_.SetCapture(dc_);
        remapper_.SetLayout(0);
        map_.Fill(1);
        remapper_.SetColourMap(&map_);
    }
    void TearDown() override
    {
        ::SelectObject(dc_, old_);
        ::DeleteObject(bitmap_);
        ::DeleteDC(dc_);
        ::ReleaseDC(nullptr, screen_);
    }
    void fill(const CRect& r, COLORREF c)
    {
        HBRUSH b = ::CreateSolidBrush(c);
        ::FillRect(dc_, &r, b);
        ::DeleteObject(b);
    }
    void put(int x, int y, COLORREF c) { ::SetPixelV(dc_, x, y, c); }
    COLORREF get(int x, int y) { return ::GetPixel(dc_, x, y) & 0xFFFFFF; }
    std::vector<COLORREF> all()
    {
        std::vector<COLORREF> out;
        for (int y = 0; y < 480; y += 3)
            for (int x = 0; x < 640; x += 3) out.push_back(get(x, y));
        return out;
    }
    // Runs a primitive over the whole capture.
    template <class F>
    void primitive(F f)
    {
        ASSERT_TRUE(remapper_.Load());
        f(remapper_);
        remapper_.Store();
    }

    HDC screen_ = nullptr, dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    CCaptureColourMap map_;
    CCaptureRemapper remapper_;
};

std::string rgb(COLORREF c)
{
    return std::to_string(GetRValue(c)) + "/" + std::to_string(GetGValue(c)) + "/" + std::to_string(GetBValue(c));
}

TEST_F(Capture, ColourWithoutInkSaverLeavesTheCaptureAsItIs)
{
    for (int k = 0; k < 200; ++k) put((k * 37) % 640, (k * 53) % 480, RGB(k, 255 - k, (k * 7) & 255));
    fill(CRect(0, 0, 640, 26), RGB(255, 255, 255));
    const std::vector<COLORREF> before = all();
    int counter = 5;
    for (int enhanced : {0, 1}) {
        remapper_.RemapCapture(0, 1, 0, counter, enhanced);
        EXPECT_EQ(all(), before);
    }
    EXPECT_EQ(counter, 5);
}

TEST_F(Capture, GrayscaleAndBlackAndWhitePixelRules)
{
    struct Case {
        COLORREF in;
        int palette;  // 1 gray, 2 threshold
        COLORREF out;
    } cases[] = {
        {RGB(255, 255, 0), 1, RGB(225, 225, 225)}, {RGB(255, 255, 255), 1, RGB(255, 255, 255)},
        {RGB(10, 20, 30), 1, RGB(18, 18, 18)},     {RGB(48, 80, 128), 2, RGB(0, 0, 0)},
        {RGB(49, 0, 0), 2, RGB(255, 255, 255)},    {RGB(0, 81, 0), 2, RGB(255, 255, 255)},
        {RGB(0, 0, 129), 2, RGB(255, 255, 255)},   {RGB(48, 104, 159), 2, RGB(0, 0, 0)},
        {RGB(127, 160, 192), 2, RGB(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rgb(c.in));
        put(300, 200, c.in);
        int counter = 0;
        remapper_.RemapCapture(0, 1, c.palette, counter, 0);
        EXPECT_EQ(rgb(get(300, 200)), rgb(c.out));
    }
}

TEST_F(Capture, EnhancedInkSaverMapsTheTraceColoursWhileThePaletteIsNormal)
{
    put(100, 200, RGB(255, 255, 0));
    put(101, 200, RGB(0, 255, 255));
    put(102, 200, RGB(255, 0, 255));
    put(103, 200, RGB(0, 255, 0));
    int counter = 0;
    remapper_.SetPaletteNormal(true);
    remapper_.RemapCapture(1, 1, 0, counter, 1);
    EXPECT_EQ(rgb(get(100, 200)), "153/76/0");
    EXPECT_EQ(rgb(get(101, 200)), "0/76/179");
    EXPECT_EQ(rgb(get(102, 200)), "153/0/153");
    EXPECT_EQ(rgb(get(103, 200)), "0/128/0");
    // Another palette on the instrument: the trace colours stay.
    put(100, 200, RGB(255, 255, 0));
    remapper_.SetPaletteNormal(false);
    remapper_.RemapCapture(1, 1, 0, counter, 1);
    EXPECT_EQ(rgb(get(100, 200)), "255/255/0");
}

TEST_F(Capture, InkSaverWhitensTheGraticuleBackgroundAndDarkensItsLightText)
{
    put(200, 100, RGB(228, 228, 228));
    put(201, 100, RGB(255, 255, 255));
    put(202, 100, RGB(15, 31, 47));
    int counter = 7;
    remapper_.RemapCapture(1, 1, 0, counter, 0);
    EXPECT_EQ(rgb(get(300, 300)), "255/255/255");  // the black background
    EXPECT_EQ(rgb(get(200, 100)), "8/8/8");
    EXPECT_EQ(rgb(get(201, 100)), "8/8/8");
    EXPECT_EQ(rgb(get(202, 100)), "255/255/255");  // a screen dark
    EXPECT_EQ(counter, 1);  // the first whitening did its extra work once
    // The same with grayscale on a fresh capture: 8/8/8 stays a gray, the background white.
    fill(CRect(0, 0, 640, 480), RGB(0, 0, 0));
    put(200, 100, RGB(228, 228, 228));
    remapper_.RemapCapture(1, 1, 1, counter, 0);
    EXPECT_EQ(rgb(get(200, 100)), "8/8/8");
    EXPECT_EQ(rgb(get(300, 300)), "255/255/255");
}

TEST_F(Capture, BlackAndWhiteInkSaverPrintsBlackOnWhite)
{
    put(300, 200, RGB(255, 255, 0));   // a trace pixel
    put(301, 200, RGB(128, 128, 128)); // a grid dot
    int counter = 0;
    remapper_.RemapCapture(1, 1, 2, counter, 0);
    EXPECT_EQ(rgb(get(300, 200)), "0/0/0");
    EXPECT_EQ(rgb(get(301, 200)), "0/0/0");
    EXPECT_EQ(rgb(get(310, 210)), "255/255/255");
    EXPECT_EQ(rgb(get(639, 300)), "255/255/255");  // the last column
    EXPECT_EQ(rgb(get(300, 479)), "255/255/255");  // the last row
}

TEST_F(Capture, ColourMapKeysNotOnTheScreenChangeNothing)
{
    for (int k = 0; k < 100; ++k) put(k, 100, RGB(1 + k, 2, 3));  // no key among them
    const std::vector<COLORREF> before = all();
    primitive([](CCaptureRemapper& r) { r.ApplyColourMap(CRect(0, 0, 640, 480)); });
    EXPECT_EQ(all(), before);
    EXPECT_EQ(map_.Map(RGB(0, 0, 0)), RGB(0, 0, 0));
}

TEST(CaptureColourTables, TellingRowsOfBothTables)
{
    for (int table : {0, 1}) {
        SCOPED_TRACE(table);
        const auto pairs = CCaptureColourMap::Table(table);
        ASSERT_EQ(pairs.size(), 100u);
        auto pair = [&](size_t k) { return rgb(pairs[k].first) + " " + rgb(pairs[k].second); };
        EXPECT_EQ(pair(0), "255/255/0 153/76/0");
        EXPECT_EQ(rgb(pairs[1].second), "159/87/17");
        EXPECT_EQ(rgb(pairs[2].second), "166/99/33");
        EXPECT_EQ(rgb(pairs[14].second), "248/243/237");
        EXPECT_EQ(pair(15), table == 0 ? "208/215/31 153/76/0" : "214/215/24 153/76/0");
        EXPECT_EQ(pair(16), "0/255/255 0/76/179");
        EXPECT_EQ(rgb(pairs[30].second), "237/243/249");
        EXPECT_EQ(pair(32), "255/0/255 153/0/153");
        EXPECT_EQ(rgb(pairs[46].second), "248/237/248");
        EXPECT_EQ(pair(48), "0/255/0 0/128/0");
        EXPECT_EQ(rgb(pairs[62].second), "237/246/237");
        EXPECT_EQ(pair(64), "255/0/0 179/0/0");
        EXPECT_EQ(rgb(pairs[78].second), "249/237/237");
        EXPECT_EQ(pair(79), "239/239/239 51/51/51");
        EXPECT_EQ(pair(95), table == 0 ? "128/135/128 255/255/255" : "132/130/132 255/255/255");
        for (size_t k = 96; k < 100; ++k) EXPECT_EQ(pair(k), "0/0/0 0/0/0");
        // Every run keeps its key's hue.
        for (size_t k = 0; k < 15; ++k) {
            EXPECT_EQ(GetBValue(pairs[k].first), table == 0 || k == 0 ? 0 : 1) << k;
            EXPECT_EQ(GetRValue(pairs[16 + k].first), 0) << k;
            EXPECT_EQ(GetGValue(pairs[32 + k].first), 0) << k;
        }
        // The filled map finds every distinct key.
        CCaptureColourMap map;
        map.Fill(table);
        EXPECT_EQ(rgb(map.Map(RGB(255, 255, 0))), "153/76/0");
        EXPECT_EQ(rgb(map.Map(pairs[15].first)), "153/76/0");
    }
}

TEST(CaptureGeometry, FixedRowsMeetTheScaledGraticuleEdgesOn640By480)
{
    ASSERT_EQ(ScaleX(640), 640);
    ASSERT_EQ(ScaleY(480), 480);
    SharedData d{};
    shareddisplay::BuildLayoutTable(d, ScreenScaleX(), ScreenScaleY());
    const int menu = ScaleY(26);
    const int top = menu + d.layouts[0].upper.top;
    EXPECT_EQ(top, 40);                              // Y40, the first graticule row
    EXPECT_EQ(top + 1, 41);
    EXPECT_EQ(top + 2, 42);
    EXPECT_EQ(menu + d.layouts[0].upper.bottom - 1, 440);  // the last row of the full graticule
    EXPECT_EQ(440 + 4, 444);
    EXPECT_EQ(menu + d.layouts[1].upper.bottom - 1, 40 + ScaleY(200));  // the half-height graticule
    EXPECT_EQ(d.layouts[0].upper.right, ScaleX(501) + ScaleX(23) + 1);   // GR
}

}  // namespace
