// Fonts from the project's configuration: metrics, extents and the pixels of text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "gdi/gdi.h"

namespace {

// Tests fonts, text measurement and DrawText by drawing on small 32-bit bitmaps and reading back
// every pixel. The helpers turn one drawing call into the set of its black pixels, which the tests
// compare for equality, so both sides need the same origin and exact, unblended colours.
// TextCanvas leaves its bitmap unfilled, and a test that reads pixels fills the background first.
// A font is selected for drawing or measuring, then replaced by the stock font before it is
// deleted; the canvas destructor puts the old bitmap back before deleting its own.
struct TextCanvas {
    TextCanvas(int w, int h) : width(w), height(h)
    {
        // A fresh memory DC's bitmaps are one-bit: colour comes from CreateBitmap.
        dc = CreateCompatibleDC(nullptr);
        bmp = CreateBitmap(w, h, 1, 32, nullptr);
        old = SelectObject(dc, bmp);
    }
    ~TextCanvas()
    {
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    std::vector<COLORREF> pixels() const
    {
        std::vector<COLORREF> p;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                p.push_back(GetPixel(dc, x, y));
        return p;
    }
    int width;
    int height;
    HDC dc;
    HBITMAP bmp;
    HGDIOBJ old;
};

// A negative height asks for an em size, a positive one for a cell height. Antialiasing is off
// because the tests look for exact colours and blended edge pixels would drop out of their sets.
// The caller deletes the font, after selecting another into the DC.
HFONT font(const char* face, int height, int weight = FW_NORMAL)
{
    return CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       NONANTIALIASED_QUALITY, DEFAULT_PITCH, face);
}

TEST(GdiText, InstrumentBoldFaceHasFixedMetricsAndExtents)
{
    // The bold captions' face (Liberation Sans Narrow Bold, drawn at 12/13 of the
    // size asked for): cell metrics as PIL's FreeType layout gives them on the face
    // file at 12 and 15 pixels, widths hinted for one-bit drawing (PIL's lighter
    // hinting gives 24 and 30); a change of face, scale, size rule or hinting shows
    // here.
    struct Case {
        int height;
        LONG em;
        LONG tmHeight;
        LONG ascent;
        LONG descent;
        LONG trigWidth;
    };
    // The em is the asked size times 12/13, rounded: 13 gives 12, and 16 gives 14.77, so 15.
    // Ascent and descent add up to the cell height, 12 + 3 = 15 and 15 + 4 = 19.
    const Case cases[] = {
        {-13, 12, 15, 12, 3, 25},
        {-16, 15, 19, 15, 4, 32},
    };
    for (const auto& c : cases) {
        // The canvas is smaller than the text because this test only measures; the DC is what
        // matters.
        TextCanvas cv(4, 4);
        HFONT f = font("Mvl Bold", c.height, FW_BOLD);
        SelectObject(cv.dc, f);
        TEXTMETRICA tm{};
        ASSERT_TRUE(GetTextMetricsA(cv.dc, &tm));
        SIZE sz{};
        ASSERT_TRUE(GetTextExtentPoint32A(cv.dc, "Trig?", 5, &sz));
        EXPECT_EQ(c.tmHeight, tm.tmHeight) << c.height;
        EXPECT_EQ(c.ascent, tm.tmAscent) << c.height;
        EXPECT_EQ(c.descent, tm.tmDescent) << c.height;
        // Internal leading is the part of the cell beyond the em: 15 - 12 = 3 and 19 - 15 = 4.
        EXPECT_EQ(tm.tmHeight - c.em, tm.tmInternalLeading) << c.height;
        EXPECT_EQ(c.trigWidth, sz.cx) << c.height;
        EXPECT_EQ(tm.tmHeight, sz.cy) << c.height;
        SelectObject(cv.dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(f);
    }
}

// The pixels of one text drawn black on white, as a set of set pixels.
std::set<std::pair<int, int>> glyphPixels(const char* face, const char* text, int weight = FW_NORMAL)
{
    TextCanvas cv(40, 30);
    RECT all{0, 0, 40, 30};
    FillRect(cv.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HFONT f = font(face, -16, weight);
    SelectObject(cv.dc, f);
    // With a transparent background only the strokes change the white canvas, so the black pixels
    // are the glyph's ink.
    SetBkMode(cv.dc, TRANSPARENT);
    // The fixed origin (4, 4) makes sets from different calls comparable pixel by pixel; the same
    // glyph drawn elsewhere would count as different.
    TextOutA(cv.dc, 4, 4, text, static_cast<int>(std::char_traits<char>::length(text)));
    std::set<std::pair<int, int>> p;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (GetPixel(cv.dc, x, y) == RGB(0, 0, 0))
                p.insert({x, y});
    SelectObject(cv.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
    return p;
}

// The missing-glyph box: every pixel of its bounding box's edge is set.
bool looksLikeBox(const std::set<std::pair<int, int>>& p)
{
    // Without this check an empty set would pass as a box: l = 99 and r = -1 would skip both loops
    // below and reach the final return.
    if (p.empty())
        return false;
    // The starting bounds lie outside the 40 x 30 canvas, so the first pixel replaces all four.
    int l = 99, t = 99, r = -1, b = -1;
    for (auto [x, y] : p) {
        l = std::min(l, x);
        r = std::max(r, x);
        t = std::min(t, y);
        b = std::max(b, y);
    }
    // Only the border is tested, so whatever is inside the box does not matter, and a solid
    // rectangle counts as a box too.
    for (int x = l; x <= r; ++x)
        if (!p.count({x, t}) || !p.count({x, b}))
            return false;
    for (int y = t; y <= b; ++y)
        if (!p.count({l, y}) || !p.count({r, y}))
            return false;
    return true;
}

TEST(GdiText, InstrumentMarksDrawTheirOwnDistinctGlyphs)
{
    const unsigned char marks[] = {0x87, 0x9A, 0xC0, 0xA5, 0xA2, 0xC5, 0xA3, 0xBD, 0xA1, 0xDF, 0x97, 0xB2, 0xB5};
    std::vector<std::set<std::pair<int, int>>> seen;
    // The question mark stands for a substituted character: a mark that draws the same pixels has
    // no glyph of its own.
    auto question = glyphPixels("Mvl", "?");
    for (unsigned char m : marks) {
        // glyphPixels takes the length from the terminator, so the single byte needs a zero after
        // it.
        char text[2] = {static_cast<char>(m), 0};
        auto p = glyphPixels("Mvl", text);
        EXPECT_FALSE(p.empty()) << std::hex << int(m);
        EXPECT_FALSE(looksLikeBox(p)) << std::hex << int(m);
        EXPECT_NE(question, p) << std::hex << int(m);
        // Comparing with every earlier mark covers each pair once, 78 pairs for the 13 marks.
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_NE(seen[i], p) << std::hex << int(m) << " looks like " << int(marks[i]);
        seen.push_back(p);
    }
    // Other faces read the same byte as code page 1252 (0xC0 is a capital A grave).
    EXPECT_NE(glyphPixels("Mvl", "\xC0"), glyphPixels("Arial", "\xC0"));
    // The accent has to show: drawing the byte as a bare A would fail here.
    EXPECT_NE(glyphPixels("Arial", "A"), glyphPixels("Arial", "\xC0"));
}

TEST(GdiText, TextPixelsAreOnlyTheTextAndBackgroundColours)
{
    TextCanvas cv(80, 24);
    RECT all{0, 0, 80, 24};
    // The canvas colour differs from both the text and background colours, so a pixel tells
    // whether the text call touched it.
    HBRUSH grey = CreateSolidBrush(RGB(1, 2, 3));
    FillRect(cv.dc, &all, grey);
    HFONT f = font("Mvl Bold", -13, FW_BOLD);
    SelectObject(cv.dc, f);
    SetTextColor(cv.dc, RGB(255, 255, 255));
    SetBkColor(cv.dc, RGB(39, 78, 117));
    SetBkMode(cv.dc, OPAQUE);
    ASSERT_TRUE(TextOutA(cv.dc, 3, 2, "Ch1", 3));
    SIZE sz{};
    GetTextExtentPoint32A(cv.dc, "Ch1", 3, &sz);
    int text = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 80; ++x) {
            COLORREF c = GetPixel(cv.dc, x, y);
            // The cell is half-open and starts at the TextOut origin: columns 3 to 2 + cx, rows 2
            // to 1 + cy. An opaque background has to fill exactly this area, no more and no less.
            bool inCell = x >= 3 && x < 3 + sz.cx && y >= 2 && y < 2 + sz.cy;
            if (!inCell) {
                ASSERT_EQ(RGB(1, 2, 3), c) << x << "," << y;
            } else {
                ASSERT_TRUE(c == RGB(255, 255, 255) || c == RGB(39, 78, 117)) << x << "," << y;
                text += c == RGB(255, 255, 255);
            }
        }
    // A cell filled with background alone would pass the colour checks above, so a minimum of text
    // pixels is required as well.
    EXPECT_GT(text, 20);
    SelectObject(cv.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
    DeleteObject(grey);
}

TEST(GdiText, UnknownFaceFallsBackToAPackagedFace)
{
    auto unknown = glyphPixels("No Such Face", "Ab");
    EXPECT_FALSE(unknown.empty());
    EXPECT_EQ(glyphPixels("Mvl", "Ab"), unknown);  // the packaged sans face
    // A face that does differ shows that the equality above is not just every name giving the same
    // font.
    EXPECT_NE(glyphPixels("Fixedsys", "Ab"), unknown);
}

TEST(GdiText, DrawTextMeasuresAndCentresOneLine)
{
    TextCanvas cv(100, 40);
    HFONT f = font("Arial", -12);
    SelectObject(cv.dc, f);
    SIZE sz{};
    GetTextExtentPoint32A(cv.dc, "Volts", 5, &sz);
    // The rectangle starts with no width or height; DT_CALCRECT draws nothing and moves right and
    // bottom out to the text's extent, keeping the corner (10, 5).
    RECT calc{10, 5, 10, 5};
    int h = DrawTextA(cv.dc, "Volts", -1, &calc, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(sz.cy, h);
    EXPECT_EQ((RECT{10, 5, 10 + sz.cx, 5 + sz.cy}).right, calc.right);
    EXPECT_EQ(5 + sz.cy, calc.bottom);

    RECT all{0, 0, 100, 40};
    FillRect(cv.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(cv.dc, TRANSPARENT);
    RECT box{0, 0, 100, 40};
    ASSERT_EQ(sz.cy, DrawTextA(cv.dc, "Volts", -1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER));
    // Each bound starts beyond the canvas on its far side, so the first inked pixel sets all four.
    int l = 100, r = -1, t = 100, b = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            if (GetPixel(cv.dc, x, y) != RGB(255, 255, 255)) {
                l = std::min(l, x);
                r = std::max(r, x);
                t = std::min(t, y);
                b = std::max(b, y);
            }
    // The ink lies inside the centred cell.
    int cellL = (100 - sz.cx) / 2;
    int cellT = (40 - sz.cy) / 2;
    EXPECT_GE(l, cellL);
    // The right bound allows one column past the cell, while the other three sides are held to the
    // cell itself.
    EXPECT_LT(r, cellL + sz.cx + 1);
    EXPECT_GE(t, cellT);
    EXPECT_LT(b, cellT + sz.cy);
    // Side bearings and whole-pixel rounding shift the ink a little, so its middle may lie up to 3
    // pixels from the canvas centre at 50.
    EXPECT_LE(std::abs((l + r) / 2 - 50), 3);
    SelectObject(cv.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}


// The black pixels of one DrawText call into a white 120 x 30 canvas.
std::set<std::pair<int, int>> drawnInk(const char* text, UINT format, RECT* calc = nullptr)
{
    TextCanvas cv(120, 30);
    RECT all{0, 0, 120, 30};
    FillRect(cv.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HFONT f = font("MS Sans Serif", -11);
    SelectObject(cv.dc, f);
    SetBkMode(cv.dc, TRANSPARENT);
    // The box starts at (5, 5), which the expected underline below also uses as its origin, and
    // leaves a margin where stray ink would still be seen.
    RECT box{5, 5, 115, 25};
    DrawTextA(cv.dc, text, -1, &box, format);
    if (calc != nullptr) {
        *calc = RECT{5, 5, 5, 5};
        // Measuring uses the same format as the drawing, so prefix handling affects the width the
        // way it affects the ink.
        DrawTextA(cv.dc, text, -1, calc, format | DT_CALCRECT);
    }
    std::set<std::pair<int, int>> p;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
            if (GetPixel(cv.dc, x, y) == RGB(0, 0, 0))
                p.insert({x, y});
    SelectObject(cv.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
    return p;
}

TEST(GdiText, DrawTextPrefixesUnderlineHideOrStayAsWritten)
{
    const UINT line = DT_SINGLELINE | DT_LEFT | DT_TOP;
    const auto plain = drawnInk("Name:", line | DT_NOPREFIX);
    ASSERT_FALSE(plain.empty());
    // The underline: one row below the baseline, as wide as the letter's advance.
    TextCanvas cv(4, 4);
    // Face and size have to match those in drawnInk, or the computed underline would not fit the
    // drawn one.
    HFONT f = font("MS Sans Serif", -11);
    SelectObject(cv.dc, f);
    TEXTMETRICA tm{};
    GetTextMetricsA(cv.dc, &tm);
    SIZE n{};
    GetTextExtentPoint32A(cv.dc, "N", 1, &n);
    SelectObject(cv.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
    // With the text top at 5, an ascent of 11 would put the line in row 17; it covers columns 5 to
    // 4 + cx.
    std::set<std::pair<int, int>> underline;
    for (int x = 5; x < 5 + n.cx; ++x)
        underline.insert({x, 5 + tm.tmAscent + 1});
    // A union of sets, so a pixel shared by a letter and the line counts once.
    auto with = plain;
    with.insert(underline.begin(), underline.end());

    // A single & marks the next letter, && draws one &, and a trailing & leaves no ink.
    // DT_HIDEPREFIX drops the line but keeps the letters; DT_PREFIXONLY does the reverse.
    struct Case {
        const char* text;
        UINT format;
        std::set<std::pair<int, int>> want;
    } cases[] = {
        {"&Name:", line, with},
        {"&Name:", line | DT_HIDEPREFIX, plain},
        {"&Name:", line | DT_PREFIXONLY, underline},
        {"Na&&me:", line, drawnInk("Na&me:", line | DT_NOPREFIX)},
        {"Name:&", line, plain},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.want, drawnInk(c.text, c.format)) << c.text << " " << std::hex << c.format;
    }
    // Without prefixes the "&" is a glyph of its own and the measure counts it.
    EXPECT_NE(plain, drawnInk("&Name:", line | DT_NOPREFIX));
    // Both measurements start at x 5, so comparing right edges compares widths: a prefix & adds
    // none, a literal one does.
    RECT a, b;
    drawnInk("&Name:", line, &a);
    drawnInk("Name:", line | DT_NOPREFIX, &b);
    EXPECT_EQ(a.right, b.right);
    drawnInk("&Name:", line | DT_NOPREFIX, &a);
    EXPECT_GT(a.right, b.right);
}

}  // namespace
