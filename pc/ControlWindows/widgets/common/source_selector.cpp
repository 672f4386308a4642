/*
 * Holds the table of sources and turns card and plate outlines, given in layout units, into pixel
 * regions and button rectangles. An outline goes through ToPixel point by point and becomes a
 * polygon region; the unit u and the left edge x0 have to be the same for regions and buttons, or
 * they drift apart. ChannelPlate::Paint puts these pieces together: it derives u from the font,
 * makes the regions if they are missing, draws the buttons and records the rectangles that
 * ButtonAt tests afterwards.
 */
#include "source_selector.h"

#include <algorithm>

#include "ui_style.h"
#include "ulvastra.h"

namespace sources {

// The position in this table is the source index. TabOf divides it by 4, so each tab's four
// sources have to stay together and the order must not change.
const Source kSources[kSourceCount] = {
    {"ENUM_WFMch1", 0x448004, 233, 247, RGB(255, 255, 0)},
    {"ENUM_WFMch2", 0x44C004, 239, 236, RGB(128, 255, 255)},
    {"ENUM_WFMch3", 0x450004, 245, 242, RGB(240, 79, 239)},
    {"ENUM_WFMch4", 0x454004, 252, 249, RGB(0, 255, 0)},
    {"ENUM_WFMmath1", 0x484004, 234, 231, RGB(255, 169, 0)},
    {"ENUM_WFMmath2", 0x488004, 240, 237, RGB(187, 51, 255)},
    {"ENUM_WFMmath3", 0x48C004, 246, 243, RGB(255, 72, 79)},
    // not in the run of the other maths
    {"ENUM_WFMmath4", 0x6AC004, 248, 250, RGB(192, 255, 0)},
    {"ENUM_WFMref1", 0x4A0004, 235, 232, RGB(255, 255, 255)},
    {"ENUM_WFMref2", 0x4A4004, 241, 238, RGB(154, 154, 255)},
    {"ENUM_WFMref3", 0x4A8004, 253, 244, RGB(255, 154, 255)},
    {"ENUM_WFMref4", 0x4AC004, 230, 251, RGB(154, 255, 154)},
};

int SourceOf(long id)
{
    for (int q = 0; q < kSourceCount; ++q)
        if (kSources[q].id == id) return q;
    return -1;
}

namespace {

constexpr double C = kCard, H = kCardHeight, A = kTabRow, w = kTabWidth, k = kCut;
constexpr double x1 = w + kGap, x2 = 2 * (w + kGap);

// The page below the tab row, from the right end of the row round to the left.
void addPage(Outline& o)
{
    // Expects an outline that has just come down to the tab row at height A; the polygon closes
    // itself from the last point up to the first.
    o.insert(o.end(), {{C, A}, {C, H - k}, {C - k, H}, {k, H}, {0, H - k}});
}

}  // namespace

Outline TabOutline(int j)
{
    Outline o;
    if (j == 0) {
        o = {{0, k}, {k, 0}, {w - k, 0}, {w, k}, {w, A}};
    } else {
        const double x = j == 1 ? x1 : x2;
        o = {{0, A}, {x, A}, {x, k}, {x + k, 0}, {x + w - k, 0}, {x + w, k}, {x + w, A}};
    }
    addPage(o);
    return o;
}

Outline CardOutline()
{
    Outline o = {{0, k},      {k, 0},          {w - k, 0},      {w, k},  {w, A},  {x1, A},     {x1, k},
                 {x1 + k, 0}, {x1 + w - k, 0}, {x1 + w, k},     {x1 + w, A},      {x2, A},     {x2, k},
                 {x2 + k, 0}, {C - k, 0},      {C, k},          {C, A}};
    addPage(o);
    return o;
}

Outline BandOutline(double s) { return {{s, A}, {C, A}, {C, A + k}, {s, A + k}}; }

Outline PlateOutline() { return {{0, k}, {k, 0}, {C - k, 0}, {C, k}, {C, C - k}, {C - k, C}, {k, C}, {0, C - k}}; }

POINT ToPixel(long x0, long y0, double u, Point p, double d)
{
    // Adding 0.5 before the cast rounds to the nearest pixel for offsets of zero or more: with u =
    // 13, x = 3.302 and d = 0 the 42.9 becomes 43. The origin is added after rounding, so the
    // shape is the same wherever the control starts.
    return POINT{static_cast<LONG>(x0 + static_cast<long>(u * (p.x + d) + 0.5)),
                 static_cast<LONG>(y0 + static_cast<long>(u * (p.y + d) + 0.5))};
}

HRGN MakeRegion(const Outline& outline, long x0, long y0, double u, double d)
{
    std::vector<POINT> points;
    for (const Point& p : outline) points.push_back(ToPixel(x0, y0, u, p, d));
    return CreatePolygonRgn(points.data(), static_cast<int>(points.size()), WINDING);
}

long CardLeft(const CRect& bounds, double u)
{
    // With a width of 200 and u = 13 the card is 132 pixels wide and starts 34 from the left. In a
    // control narrower than the card the result lies left of the bounds.
    return bounds.left + (bounds.Width() - static_cast<long>(u * kCard)) / 2;
}

CRect ButtonRect(long x0, long y0, double u, int i, double firstRow, double s)
{
    const int c = i % 2, r = i / 2;
    // Buttons are 2.7 units wide and 3.8 apart, so a row spans 6.5 units and 1.835 is the margin
    // left on both sides of the 10.17. Button 3 is column 1, row 1. The shift by s keeps the
    // buttons in place on the face, which is itself shifted by s.
    const double left = s + 1.835 + 3.8 * c, top = s + firstRow + 3.8 * r;
    return CRect(static_cast<int>(x0 + u * left), static_cast<int>(y0 + static_cast<long>(u * top)),
                 static_cast<int>(x0 + u * (left + 2.7)), static_cast<int>(y0 + static_cast<long>(u * (top + 2.7))));
}

bool Selectable(int source, const CArray<long, long>& list, const long mask[6])
{
    if (source < 0 || source >= kSourceCount) return false;
    for (int p = 0; p < list.GetSize(); ++p) {
        if (list[p] != kSources[source].id) continue;
        if (p >= 192) return false;
        // The first occurrence decides, even if a later one has its bit set. Position 35, for
        // example, is bit 3 of word 1.
        return (static_cast<unsigned long>(mask[p / 32]) >> (p % 32) & 1u) != 0;
    }
    return false;
}

COLORREF GreyOf(COLORREF c)
{
    const int y = (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c)) / 1000;
    // Black gives 154 and white 255, so the result is always a light grey. Yellow (255, 255, 0)
    // has y = 225 and gives 154 + 89 = 243.
    const int v = std::min(255, 154 + (y * 101) / 255);
    return RGB(v, v, v);
}

void GreyRect(CDC& dc, const CRect& r)
{
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) dc.SetPixel(x, y, GreyOf(dc.GetPixel(x, y)));
}

void DrawButtonFace(CDC& dc, const CRect& r, bool pressed)
{
    const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);
    dc.FillSolidRect(&r, pressed ? white : RGB(192, 192, 192));
    dc.Draw3dRect(r.left, r.top, r.Width(), r.Height(), pressed ? black : white, pressed ? white : black);
}

void DrawButtonPicture(CDC& dc, const CRect& b, HICON icon, HBITMAP bitmap, int number, long textHeight)
{
    // The clip set next has to go again before the following button is drawn, hence the saved
    // state.
    const int saved = dc.SaveDC();
    ::IntersectClipRect(dc.m_hDC, b.left + 2, b.top + 2, b.right - 2, b.bottom - 2);
    const int left = b.left + (b.Width() - 32) / 2, top = b.top + (b.Height() - 32) / 2;
    if (icon) {
        ::DrawIcon(dc.m_hDC, left, top, icon);
        ::DestroyIcon(icon);
    } else if (bitmap) {
        BITMAP info{};
        ::GetObjectA(bitmap, sizeof info, &info);
        CDC source;
        source.CreateCompatibleDC(&dc);
        // A bitmap cannot be deleted while it is selected into a DC, so the old one is kept to be
        // put back first.
        HGDIOBJ old = ::SelectObject(source.m_hDC, bitmap);
        dc.BitBlt(left, top, info.bmWidth, info.bmHeight, &source, 0, 0, SRCCOPY);
        ::SelectObject(source.m_hDC, old);
        ::DeleteObject(bitmap);
    } else {
        CString text;
        text.Format("%d", number);
        // The x is the middle of the button, so the caller must have set TA_CENTER, as
        // ChannelPlate::Paint does.
        dc.TextOut(b.left + b.Width() / 2, static_cast<int>(b.top + (b.Height() - textHeight) / 2), text);
    }
    dc.RestoreDC(saved);
}

HBITMAP LoadSourceBitmap(HINSTANCE module, int source, bool pressed)
{
    if (source < 0 || source >= kSourceCount) return nullptr;
    return ::LoadBitmapA(module,
                         MAKEINTRESOURCEA(pressed ? kSources[source].bitmapPressed : kSources[source].bitmapReleased));
}

int InstrumentButtonCount()
{
    CUIFeatures* features = new CUIFeatures;
    features->InitializeFromISDB("");
    const bool four = CUIModelSpecificFeatures::TestFeature(0x2000000) != 0;
    delete features;
    return four ? 4 : 2;
}

void ChannelPlate::Drop()
{
    for (HRGN& r : m_regions) {
        if (r) ::DeleteObject(r);
        // A null handle makes the next Paint build the regions again and keeps the destructor from
        // deleting them twice.
        r = nullptr;
    }
}

void ChannelPlate::Fill(CDC& dc, int region, COLORREF c)
{
    CBrush brush(c);
    ::FillRgn(dc.m_hDC, m_regions[region], brush);
}

void ChannelPlate::Paint(CDC& dc, const CRect& r, HINSTANCE module, const Colours& colours, int buttons, int pressed,
                         const std::function<bool(int)>& greyed)
{
    constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);
    CFont normal, narrow;
    GetNormalCFont(&normal, &dc);
    GetNarrowCFont(&narrow, &dc);
    CFont* oldFont = dc.SelectObject(&normal);
    TEXTMETRICA tm{};
    dc.GetTextMetrics(&tm);
    const long H = tm.tmHeight;
    // The unit is a whole number of pixels: a font height of 20 gives 13.5, cut to 13.
    const double u = static_cast<double>(static_cast<long>(0.65 * H + 0.5));
    const long x0 = CardLeft(r, u);
    // The regions keep the x0 and u of the paint that made them until Drop is called.
    if (!m_regions[0]) {
        const Outline plate = PlateOutline();
        m_regions[kShadowRegion] = MakeRegion(plate, x0, 0, u, 2 * kShadow);
        m_regions[kEdgeRegion] = MakeRegion(plate, x0, 0, u, 0);
        m_regions[kFaceRegion] = MakeRegion(plate, x0, 0, u, kShadow);
    }
    dc.FillSolidRect(&r, colours.background);
    // Painted from back to front: the shadow is shifted by 2 s, the face by s and the edge not at
    // all, so the edge shows at the top left and the shadow at the bottom right.
    Fill(dc, kShadowRegion, kBlack);
    Fill(dc, kEdgeRegion, colours.edge);
    Fill(dc, kFaceRegion, colours.face);
    dc.SetTextColor(kWhite);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_TOP | TA_CENTER);
    dc.TextOut(static_cast<int>(x0 + u * kCard / 2), static_cast<int>((2.4 * u - H) / 2 + u * kShadow), "Channel");
    dc.SelectObject(&narrow);
    dc.SetTextColor(kBlack);
    dc.GetTextMetrics(&tm);
    const long Hn = tm.tmHeight;
    for (int i = 0; i < buttons && i < 4; ++i) {
        const CRect b = ButtonRect(x0, 0, u, i, 2.4);
        // Kept for ButtonAt, which can only find buttons that have been painted.
        m_rects[i] = b;
        const bool down = i == pressed;
        DrawButtonFace(dc, b, down);
        DrawButtonPicture(dc, b, ::LoadIconA(module, MAKEINTRESOURCEA(201 + 2 * i + (down ? 1 : 0))), nullptr, i + 1,
                          Hn);
        // The wash reads back the pixels on the DC, so it has to follow the face and the picture.
        if (greyed && greyed(i)) GreyRect(dc, b);
    }
    // The two fonts are destroyed at the end of this function and must not be selected in the DC
    // by then.
    dc.SelectObject(oldFont);
}

int ChannelPlate::ButtonAt(CPoint p, int buttons) const
{
    for (int i = 0; i < buttons && i < 4; ++i)
        if (m_rects[i].PtInRect(p)) return i;
    return -1;
}

}  // namespace sources
