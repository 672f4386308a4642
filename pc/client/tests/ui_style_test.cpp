// The shared style: sizes follow the screen width the library saw when it loaded,
// so each width runs the probe program in a process of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "gdi/gdi.h"
#include "print/print.h"
#include "ui_style.h"
#include "user/paint.h"

namespace {

std::map<std::string, std::string> probe(const std::string& screen)
{
    const std::string command = "MVL_SCREEN_SIZE=" + screen + " '" STYLE_PROBE "'";
    std::map<std::string, std::string> lines;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return lines;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) {
        std::string line(buf);
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        const auto space = line.find(' ');
        lines[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
    }
    EXPECT_EQ(pclose(p), 0) << command;
    return lines;
}

// The bold face's metrics at a given height, read straight from the drawing layer.
TEXTMETRICA boldMetrics(LONG height)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    std::strcpy(lf.lfFaceName, "Mvl Bold");
    lf.lfQuality = NONANTIALIASED_QUALITY;
    HDC dc = GetDC(GetDesktopWindow());
    HFONT f = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(dc, f);
    TEXTMETRICA tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    DeleteObject(f);
    ReleaseDC(GetDesktopWindow(), dc);
    return tm;
}

struct Screen {
    const char* size;
    const char* sizes;  // normal, bold, narrow, bold for dialogs
    const char* normal;
    const char* bold;
    const char* narrow;
    LONG boldHeight;
    double scale;
};

TEST(UiStyle, FontsAndUnitsFollowTheScreenWidthAtLoad)
{
    const Screen screens[] = {
        // 9 pt at 96 dpi is 12 px; 9.75 pt 13 px (+0.5 truncated: 13).
        {"640x480", "9.0000 9.7500 9.0000 10.0000", "1 -12 clean Mvl", "1 -13 clean Mvl Bold",
         "1 -12 clean MvlCondensed", -13, 1.0},
        // 10.8 pt is 14.4 px, 11.7 pt 15.6 px: normal truncated -14, bold -16, narrow 14.9 truncated -14.
        {"1024x768", "10.8000 11.7000 10.8000 16.0000", "1 -14 clean Mvl", "1 -16 clean Mvl Bold",
         "1 -14 clean MvlCondensed", -16, 1.2},
        // Any width but 640 takes the larger text; the dialog size follows the width itself.
        {"800x600", "10.8000 11.7000 10.8000 12.5000", "1 -14 clean Mvl", "1 -16 clean Mvl Bold",
         "1 -14 clean MvlCondensed", -16, 1.2},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.size);
        auto out = probe(s.size);
        EXPECT_EQ(out["names"], "Mvl|Mvl Bold|MvlCondensed");
        EXPECT_EQ(out["sizes"], s.sizes);
        EXPECT_EQ(out["normal"], s.normal);
        EXPECT_EQ(out["bold"], s.bold);
        EXPECT_EQ(out["narrow"], s.narrow);
        // Only the bold font object is made without antialiasing.
        const std::string n = s.normal + 2, b = s.bold + 2, w = s.narrow + 2;
        EXPECT_EQ(out["cnormal"], "1 " + n.substr(0, n.find(' ')) + " 0 Mvl");
        EXPECT_EQ(out["cbold"], "1 " + b.substr(0, b.find(' ')) + " 3 Mvl Bold");
        EXPECT_EQ(out["cnarrow"], "1 " + w.substr(0, w.find(' ')) + " 0 MvlCondensed");

        const TEXTMETRICA tm = boldMetrics(s.boldHeight);
        ASSERT_GT(tm.tmHeight, 0);
        std::ostringstream units;
        units << static_cast<long>((tm.tmHeight - tm.tmDescent - tm.tmInternalLeading) * s.scale) << ' '
              << static_cast<long>(tm.tmHeight * s.scale) << " 0";
        EXPECT_EQ(out["units"], units.str());
    }
}

TEST(UiStyle, FontDescriptionTakesTheContextsResolution)
{
    // A printer context has its own resolution; the height follows it.
    HDC printer = CreateDCA(nullptr, "MvlScope PDF", nullptr, nullptr);
    ASSERT_NE(printer, nullptr);
    CDC dc;
    dc.Attach(printer);
    const int dpi = GetDeviceCaps(printer, LOGPIXELSY);
    LOGFONT lf;
    GetNormalLogFont(&lf, &dc);
    EXPECT_EQ(lf.lfHeight, -static_cast<LONG>(GetNormalFontSize() * dpi / 72.0));
    GetBoldLogFont(&lf, &dc);
    EXPECT_EQ(lf.lfHeight, -static_cast<LONG>(GetBoldFontSize() * dpi / 72.0 + 0.5));
    EXPECT_NE(dpi, 96) << "a context at the screen's resolution shows nothing here";
    dc.Detach();
    DeleteDC(printer);
}

TEST(UiStyle, DerivedGeometryAndColourByteOrder)
{
    EXPECT_NEAR(GetCvxEditIncrButtonLeft(), 5.15, 1e-12);
    EXPECT_NEAR(GetCvxEditIncrDecrButtonTop(), 6.05, 1e-12);
    EXPECT_NEAR(GetCvxEditFocusBoxWidth(), 7.7, 1e-12);
    EXPECT_NEAR(GetCvxEditMPKWidth(), 10.0, 1e-12);
    EXPECT_NEAR(GetCvxEditSmallSizeBoxWidth(), 4.9, 1e-12);
    EXPECT_NEAR(GetCvxEditSmallSizeMPKWidth(), 4.9, 1e-12);
    EXPECT_NEAR(GetCvxEditSmallSizeBoxLeft(), 0.2, 1e-12);
    // Red in the low byte, the high byte clear.
    EXPECT_EQ(GetCvxFocusColor(), 0x00F2C374ul);
    EXPECT_EQ(GetCvxButtonRightBottomDepressedColor(), 0x00DCC6AEul);
    EXPECT_EQ(GetCvxEditMPKFocusColor(), 0x0018FF55ul);
}

}  // namespace
