// Hosting a source selector in the test's process on the fake server: the
// sources as the parameter definition numbers them, the card's geometry worked
// out here from its points in layout units, and an independent paint model that
// names the colour every pixel of the card must have.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "entry/server_list.h"
#include "entry_points.h"
#include "list_widget_host.h"
#include "param_base.h"
#include "ui_style.h"

namespace srchost {

// ENUM_WFMch1..4, math1..4, ref1..4.
const long kIds[12] = {0x448004, 0x44C004, 0x450004, 0x454004, 0x484004, 0x488004,
                       0x48C004, 0x6AC004, 0x4A0004, 0x4A4004, 0x4A8004, 0x4AC004};
const COLORREF kMarkers[12] = {RGB(255, 255, 0),   RGB(128, 255, 255), RGB(240, 79, 239),  RGB(0, 255, 0),
                               RGB(255, 169, 0),   RGB(187, 51, 255),  RGB(255, 72, 79),   RGB(192, 255, 0),
                               RGB(255, 255, 255), RGB(154, 154, 255), RGB(255, 154, 255), RGB(154, 255, 154)};
constexpr long kOff = 0x00264004;
constexpr COLORREF kBackground = RGB(39, 78, 117), kEdge = RGB(125, 162, 197), kShown = RGB(54, 108, 161),
                   kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255), kRaised = RGB(192, 192, 192),
                   kBitmapGrey = RGB(191, 191, 191);

constexpr double C = 10.17, CH = 12.24, A = 2.2, g = 0.013 * C, w = C / 3 - 2 * g / 3, k = 0.015 * C, s = 0.01 * C;

struct Pt {
    double x, y;
};

inline std::vector<Pt> tab(int j)
{
    const double x = j * (w + g);
    std::vector<Pt> o;
    if (j == 0) o = {{0, k}, {k, 0}, {w - k, 0}, {w, k}, {w, A}};
    else o = {{0, A}, {x, A}, {x, k}, {x + k, 0}, {x + w - k, 0}, {x + w, k}, {x + w, A}};
    for (Pt p : {Pt{C, A}, Pt{C, CH - k}, Pt{C - k, CH}, Pt{k, CH}, Pt{0, CH - k}}) o.push_back(p);
    return o;
}
inline std::vector<Pt> card()
{
    const double x1 = w + g, x2 = 2 * (w + g);
    return {{0, k},      {k, 0},     {w - k, 0},      {w, k},      {w, A},     {x1, A},      {x1, k},     {x1 + k, 0},
            {x1 + w - k, 0}, {x1 + w, k}, {x1 + w, A}, {x2, A},     {x2, k},    {x2 + k, 0},  {C - k, 0},  {C, k},
            {C, A},      {C, A},     {C, CH - k},     {C - k, CH}, {k, CH},    {0, CH - k}};
}
inline std::vector<Pt> band() { return {{s, A}, {C, A}, {C, A + k}, {s, A + k}}; }

// A drawing's pixels read in one block (reading them one by one is slow).
class Pixels {
public:
    explicit Pixels(const enumhost::Picture& p) : Pixels(p.dc, p.bitmap, p.width, p.height) {}
    Pixels(HDC dc, HBITMAP bitmap, int width, int height) : width_(width), height_(height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        bits_.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), bits_.data(), &info, DIB_RGB_COLORS);
    }
    COLORREF at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
        const uint32_t v = bits_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }

private:
    int width_, height_;
    std::vector<uint32_t> bits_;
};

// A polygon of the outline in pixels, winding rule.
struct Area {
    HRGN rgn = nullptr;
    Area(const std::vector<Pt>& o, long x0, long y0, double u, double d)
    {
        std::vector<POINT> p;
        for (Pt q : o)
            p.push_back({static_cast<LONG>(x0 + static_cast<long>(u * (q.x + d) + 0.5)),
                         static_cast<LONG>(y0 + static_cast<long>(u * (q.y + d) + 0.5))});
        rgn = CreatePolygonRgn(p.data(), static_cast<int>(p.size()), WINDING);
    }
    ~Area() { DeleteObject(rgn); }
    bool has(int x, int y) const { return PtInRegion(rgn, x, y) != 0; }
};

// Regions filled in order, each with its colour, over a background: the
// expected drawing, read back in one block.
inline Pixels paintModel(int width, int height, COLORREF background,
                         const std::vector<std::pair<const Area*, COLORREF>>& layers)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    HBRUSH back = CreateSolidBrush(background);
    FillRect(dc, &all, back);
    DeleteObject(back);
    for (const auto& [area, colour] : layers) {
        HBRUSH b = CreateSolidBrush(colour);
        FillRgn(dc, area->rgn, b);
        DeleteObject(b);
    }
    SelectObject(dc, old);
    Pixels out(dc, bitmap, width, height);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return out;
}

// The card in a control width wide, with the label band unless labelStyle 3.
struct Card {
    double u;
    long x0, y0;
    Card(int width, long labelStyle)
    {
        u = static_cast<double>(GetBaseUnits());
        x0 = (width - static_cast<long>(u * C)) / 2;
        y0 = labelStyle == 3 ? 0 : static_cast<long>(2.0 * u);
    }
    // Button i with its first row `top` units down (4.6 under the tabs).
    CRect button(int i, double top = 4.6) const
    {
        const int c = i % 2, r = i / 2;
        return CRect(static_cast<int>(x0 + u * (s + 1.835 + 3.8 * c)),
                     static_cast<int>(y0 + static_cast<long>(u * (s + top + 3.8 * r))),
                     static_cast<int>(x0 + u * (s + 1.835 + 3.8 * c + 2.7)),
                     static_cast<int>(y0 + static_cast<long>(u * (s + top + 3.8 * r + 2.7))));
    }
    // Where the source picture's (px, py) lands in button b.
    static CPoint picture(const CRect& b, int px, int py)
    {
        return CPoint(b.left + (b.Width() - 32) / 2 + px, b.top + (b.Height() - 32) / 2 + py);
    }
    POINT at(double x, double y) const
    {
        return {static_cast<LONG>(x0 + static_cast<long>(u * x + 0.5)), static_cast<LONG>(y0 + static_cast<long>(u * y + 0.5))};
    }
};

// The live channel selector's plate: u from the normal font's text height.
struct Plate {
    long H;
    double u;
    long x0;
    explicit Plate(int width)
    {
        HDC screen = GetDC(nullptr);
        CDC dc;
        dc.Attach(screen);
        CFont normal;
        GetNormalCFont(&normal, &dc);
        CFont* old = dc.SelectObject(&normal);
        TEXTMETRICA tm{};
        dc.GetTextMetrics(&tm);
        dc.SelectObject(old);
        dc.Detach();
        ReleaseDC(nullptr, screen);
        H = tm.tmHeight;
        u = static_cast<double>(static_cast<long>(0.65 * H + 0.5));
        x0 = (width - static_cast<long>(u * C)) / 2;
    }
    CRect button(int i) const
    {
        const int c = i % 2, r = i / 2;
        return CRect(static_cast<int>(x0 + u * (s + 1.835 + 3.8 * c)), static_cast<int>(u * (s + 2.4 + 3.8 * r)),
                     static_cast<int>(x0 + u * (s + 1.835 + 3.8 * c + 2.7)),
                     static_cast<int>(u * (s + 2.4 + 3.8 * r + 2.7)));
    }
    std::vector<Pt> outline() const
    {
        return {{0, k}, {k, 0}, {C - k, 0}, {C, k}, {C, C - k}, {C - k, C}, {k, C}, {0, C - k}};
    }
};

// The card's colour at each pixel by the painting order, the shown tab j.
class CardModel {
public:
    CardModel(const Card& c, int shown)
        : shown_(shown), shadow_(card(), c.x0, c.y0, c.u, 2 * s), band_(band(), c.x0, c.y0, c.u, 0)
    {
        for (int j = 0; j < 3; ++j) {
            edges_.push_back(std::make_unique<Area>(tab(j), c.x0, c.y0, c.u, 0));
            faces_.push_back(std::make_unique<Area>(tab(j), c.x0, c.y0, c.u, s));
        }
    }
    Pixels render(int width, int height) const
    {
        std::vector<std::pair<const Area*, COLORREF>> layers;
        for (auto& e : edges_) layers.push_back({e.get(), kEdge});
        layers.push_back({&shadow_, kBlack});
        for (auto& f : faces_) layers.push_back({f.get(), kEdge});
        layers.push_back({edges_[shown_].get(), kEdge});
        layers.push_back({&band_, kEdge});
        layers.push_back({faces_[shown_].get(), kShown});
        return paintModel(width, height, kBackground, layers);
    }

private:
    int shown_;
    std::vector<std::unique_ptr<Area>> edges_, faces_;
    Area shadow_, band_;
};

inline COLORREF grey(COLORREF p)
{
    const int y = (299 * GetRValue(p) + 587 * GetGValue(p) + 114 * GetBValue(p)) / 1000;
    const int v = std::min(255, 154 + (y * 101) / 255);
    return RGB(v, v, v);
}

inline std::string colour(COLORREF c)
{
    return "(" + std::to_string(GetRValue(c)) + ", " + std::to_string(GetGValue(c)) + ", " +
           std::to_string(GetBValue(c)) + ")";
}

// The library's connection to the instrument made before the widgets that read
// the model once at creation (in a program the main window has made it by then),
// as one more user of the library: the last user's close deletes the connection.
class Connection {
public:
    Connection()
    {
        ScopeServerInit();
        WaitForEmbeddedConnection("", 5);
    }
    ~Connection() { ScopeServerClose(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
};

// The value text the instrument gives for the parameter (what the widgets pass on).
inline std::string valueText(const char* param, long index)
{
    CParamBase* p = CreateParam(param, "", 3);
    if (!p) return "<none>";
    CString t;
    p->GetValue(t, index, 25);
    p->Disconnect();
    delete p;
    return static_cast<LPCSTR>(t);
}

}  // namespace srchost
