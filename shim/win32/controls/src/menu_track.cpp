// The menu bar and pop-ups on screen: laying out, drawing, and the menu loop worked
// by mouse and keys (the bar's loop and TrackPopupMenu's).
//
// Geometry (pixels), in the default GUI font: a bar row is the font's height + 6
// high and an item its text's width + 16 wide (a bitmap item its bitmap's size);
// items go on in rows across the window. A pop-up has a 1-pixel black frame; its
// items are the font's height + 5 high (a separator 7, a bitmap its height) and
// start 2 pixels inside the frame; the first 16 columns of an item hold its mark,
// centred: a radio mark is the disk of pixels within sqrt(10) of the centre, a
// check the two-pixel-thick stroke (-3,0) (-1,2) (3,-2). The text begins after the
// mark column; the last 16 columns hold a pop-up's arrow.
//
// A pop-up taller than the screen is cut to the screen (from where it opens to the
// bottom, or the whole height when that leaves less than half) and scrolls: a
// 12-pixel strip inside the frame at its top and bottom holds an arrow (black while
// there is more that way, grey at the end), and the items between show from the
// first one scrolled to, each shown wholly or not at all. Pointing at a strip scrolls
// an item every 60 ms, a click on it one item; the lit item is always scrolled into
// view, and scrolling by the strips puts out a lit item that leaves the view.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cctype>
#include <map>

#include "base/errors.h"
#include "base/last_error.h"
#include "controls/controls.h"
#include "controls_internal.h"
#include "menu_internal.h"
#include "user/geometry.h"
#include "user/paint.h"

namespace win32::menus {

namespace {

constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kGray = RGB(128, 128, 128);
constexpr COLORREF kHot = RGB(0, 0, 128);
constexpr COLORREF kHotText = RGB(255, 255, 255);
constexpr int kMark = 16;
constexpr int kArrow = 16;
constexpr int kInset = 2;  // frame and the gap inside it
constexpr int kScrollStrip = 12;
constexpr UINT_PTR kScrollTimer = 1;
constexpr UINT kScrollEvery = 60;  // ms

struct Metrics {
    int height = 13;
    int ascent = 11;
};

HFONT menuFont()
{
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// A DC with the menu font, for measuring.
struct Measure {
    HDC dc = CreateCompatibleDC(nullptr);
    Measure() { SelectObject(dc, menuFont()); }
    ~Measure() { DeleteDC(dc); }
    int width(const std::string& s) const { return controls::textWidth(dc, s); }
    Metrics metrics() const
    {
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        return Metrics{static_cast<int>(tm.tmHeight), static_cast<int>(tm.tmAscent)};
    }
};

SIZE bitmapSize(HBITMAP b)
{
    BITMAP bm{};
    if (!b || GetObjectA(b, sizeof bm, &bm) == 0)
        return SIZE{0, 0};
    return SIZE{bm.bmWidth, bm.bmHeight};
}

bool greyed(const Item& i)
{
    return (i.flags & (MF_GRAYED | MF_DISABLED)) != 0;
}

// The bar's items laid out across width: their rectangles, and the bar's height.
std::vector<RECT> layOutBar(const std::vector<Item>& items, int width, int& height)
{
    Measure m;
    int row = m.metrics().height + 6;
    std::vector<RECT> rects;
    int x = 0;
    int y = 0;
    int rowHeight = row;
    for (const Item& i : items) {
        SIZE s = (i.flags & MF_BITMAP) ? bitmapSize(i.bitmap) : SIZE{m.width(labelOf(i.text).text) + 16, row};
        if (x > 0 && x + s.cx > width) {
            x = 0;
            y += rowHeight;
            rowHeight = row;
        }
        rowHeight = std::max(rowHeight, static_cast<int>(s.cy));
        rects.push_back(RECT{x, y, x + s.cx, y + s.cy});
        x += s.cx;
    }
    height = items.empty() ? 0 : y + rowHeight;
    // Text items fill their row's height.
    for (size_t k = 0; k < rects.size(); ++k)
        if (!(items[k].flags & MF_BITMAP)) {
            int top = rects[k].top;
            int bottom = top;
            for (size_t j = 0; j < rects.size(); ++j)
                if (rects[j].top == top)
                    bottom = std::max(bottom, static_cast<int>(rects[j].bottom));
            rects[k].bottom = bottom;
        }
    return rects;
}

// A pop-up's items in its client area, and its size.
std::vector<RECT> layOutPopup(const std::vector<Item>& items, SIZE& size)
{
    Measure m;
    int line = m.metrics().height + 5;
    int text = 0;
    int key = 0;
    for (const Item& i : items) {
        Label l = labelOf(i.text);
        if (i.flags & MF_BITMAP)
            text = std::max(text, static_cast<int>(bitmapSize(i.bitmap).cx));
        else
            text = std::max(text, m.width(l.text));
        if (!l.key.empty())
            key = std::max(key, m.width(l.key));
    }
    int inner = kMark + text + (key > 0 ? 20 + key : 0) + kArrow;
    std::vector<RECT> rects;
    int y = kInset;
    for (const Item& i : items) {
        int h = (i.flags & MF_SEPARATOR) ? 7 : (i.flags & MF_BITMAP) ? static_cast<int>(bitmapSize(i.bitmap).cy) : line;
        rects.push_back(RECT{kInset, y, kInset + inner, y + h});
        y += h;
    }
    size = SIZE{inner + 2 * kInset, y + kInset};
    return rects;
}

void drawMark(HDC dc, const RECT& r, const Item& i, COLORREF c)
{
    if (!(i.flags & MF_CHECKED))
        return;
    int cx = r.left + kMark / 2;
    int cy = (r.top + r.bottom) / 2;
    if (i.flags & MFT_RADIOCHECK) {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (dx * dx + dy * dy <= 10)
                    SetPixel(dc, cx + dx, cy + dy, c);
        return;
    }
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ old = SelectObject(dc, pen);
    for (int t = 0; t < 2; ++t) {
        POINT p[3] = {{cx - 3, cy + t}, {cx - 1, cy + 2 + t}, {cx + 3, cy - 2 + t}};
        Polyline(dc, p, 3);
        SetPixel(dc, p[2].x, p[2].y, c);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

void drawText(HDC dc, int x, int y, const Label& l, COLORREF c, const Metrics& mt)
{
    SetTextColor(dc, c);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, x, y, l.text.c_str(), static_cast<int>(l.text.size()));
    if (l.underline < 0)
        return;
    SIZE a{};
    SIZE b{};
    GetTextExtentPoint32A(dc, l.text.c_str(), l.underline, &a);
    GetTextExtentPoint32A(dc, l.text.c_str(), l.underline + 1, &b);
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x + a.cx, y + mt.ascent + 1, nullptr);
    LineTo(dc, x + b.cx, y + mt.ascent + 1);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void drawBitmap(HDC dc, const RECT& r, HBITMAP b)
{
    SIZE s = bitmapSize(b);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, b);
    BitBlt(dc, r.left, r.top, s.cx, s.cy, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
}

void fill(HDC dc, const RECT& r, COLORREF c)
{
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void drawBar(HDC dc, const std::vector<Item>& items, int width, int height, int hot)
{
    SelectObject(dc, menuFont());
    Metrics mt = Measure().metrics();
    fill(dc, RECT{0, 0, width, height}, kFace);
    int h = 0;
    auto rects = layOutBar(items, width, h);
    for (size_t k = 0; k < items.size(); ++k) {
        const Item& i = items[k];
        const RECT& r = rects[k];
        bool isHot = static_cast<int>(k) == hot;
        if (i.flags & MF_BITMAP) {
            drawBitmap(dc, r, i.bitmap);
            continue;
        }
        if (isHot)
            fill(dc, r, kHot);
        COLORREF c = isHot ? kHotText : greyed(i) ? kGray : kText;
        drawText(dc, r.left + 8, r.top + (r.bottom - r.top - mt.height) / 2, labelOf(i.text), c, mt);
    }
}

// A pop-up on screen: what it shows and which item is lit.
struct PopupView {
    HMENU menu = nullptr;
    std::vector<Item> items;
    std::vector<RECT> layout;  // the items laid out whole, from the top
    std::vector<RECT> rects;   // where they are in the window (scrolled)
    std::vector<bool> shown;
    SIZE size{0, 0};           // the window's
    RECT screen{0, 0, 0, 0};
    int hot = -1;
    HWND wnd = nullptr;
    size_t level = 0;  // 0 the outermost
    bool scrolls = false;
    int first = 0;     // the first item shown
    int arrow = 0;     // the strip the pointer rests on: -1 the top one, 1 the bottom one
};

RECT scrollStrip(const PopupView& v, int dir)
{
    if (dir < 0)
        return RECT{kInset, kInset, v.size.cx - kInset, kInset + kScrollStrip};
    return RECT{kInset, v.size.cy - kInset - kScrollStrip, v.size.cx - kInset, v.size.cy - kInset};
}

// The height between the strips.
int band(const PopupView& v)
{
    return v.size.cy - 2 * kInset - 2 * kScrollStrip;
}

// The last item that can be the first shown: from it on, all the rest fit.
int lastFirst(const PopupView& v)
{
    int n = static_cast<int>(v.layout.size());
    int f = n;
    while (f > 0 && v.layout.back().bottom - v.layout[static_cast<size_t>(f - 1)].top <= band(v))
        --f;
    return std::min(f, n - 1);
}

bool canScroll(const PopupView& v, int dir)
{
    return v.scrolls && (dir < 0 ? v.first > 0 : v.first < lastFirst(v));
}

void drawScrollArrow(HDC dc, const PopupView& v, int dir)
{
    RECT r = scrollStrip(v, dir);
    COLORREF c = canScroll(v, dir) ? kText : kGray;
    int cx = (r.left + r.right) / 2;
    int cy = (r.top + r.bottom) / 2;
    for (int d = 0; d < 4; ++d)
        for (int x = cx - d; x <= cx + d; ++x)
            SetPixel(dc, x, dir < 0 ? cy - 2 + d : cy + 1 - d, c);
}

void drawPopup(HDC dc, const PopupView& v)
{
    const std::vector<Item>& items = v.items;
    const SIZE size = v.size;
    const int hot = v.hot;
    SelectObject(dc, menuFont());
    Measure m;
    Metrics mt = m.metrics();
    fill(dc, RECT{0, 0, size.cx, size.cy}, kFace);
    HBRUSH frame = CreateSolidBrush(kText);
    RECT all{0, 0, size.cx, size.cy};
    FrameRect(dc, &all, frame);
    DeleteObject(frame);
    const std::vector<RECT>& rects = v.rects;
    if (v.scrolls) {
        drawScrollArrow(dc, v, -1);
        drawScrollArrow(dc, v, 1);
    }
    int keyWidth = 0;
    for (const Item& i : items)
        keyWidth = std::max(keyWidth, m.width(labelOf(i.text).key));
    for (size_t k = 0; k < items.size(); ++k) {
        const Item& i = items[k];
        const RECT& r = rects[k];
        if (!v.shown[k])
            continue;
        if (i.flags & MF_SEPARATOR) {
            int y = (r.top + r.bottom) / 2;
            fill(dc, RECT{r.left + 1, y, r.right - 1, y + 1}, kGray);
            fill(dc, RECT{r.left + 1, y + 1, r.right - 1, y + 2}, kHotText);
            continue;
        }
        bool isHot = static_cast<int>(k) == hot;
        if (isHot)
            fill(dc, r, kHot);
        COLORREF c = isHot ? kHotText : greyed(i) ? kGray : kText;
        drawMark(dc, r, i, c);
        if (i.flags & MF_BITMAP) {
            drawBitmap(dc, RECT{r.left + kMark, r.top, r.right, r.bottom}, i.bitmap);
        } else {
            Label l = labelOf(i.text);
            int y = r.top + (r.bottom - r.top - mt.height) / 2;
            drawText(dc, r.left + kMark, y, l, c, mt);
            if (!l.key.empty()) {
                Label key{l.key, -1, "", 0};
                drawText(dc, r.right - kArrow - keyWidth, y, key, c, mt);
            }
        }
        if (i.flags & MF_POPUP) {
            int cx = r.right - kArrow / 2 - 2;
            int cy = (r.top + r.bottom) / 2;
            for (int d = 0; d < 4; ++d)
                for (int y = cy - 3 + d; y <= cy + 3 - d; ++y)
                    SetPixel(dc, cx + d, y, c);
        }
    }
}

std::mutex viewsMutex;

// Shows the items from first on (clamped), as many as fit wholly between the strips.
void scrollTo(PopupView& v, int first)
{
    std::lock_guard lock(viewsMutex);
    if (!v.scrolls) {
        v.rects = v.layout;
        v.shown.assign(v.layout.size(), true);
        v.first = 0;
        return;
    }
    v.first = std::clamp(first, 0, std::max(0, lastFirst(v)));
    int top = kInset + kScrollStrip;
    int dy = v.layout.empty() ? 0 : top - v.layout[static_cast<size_t>(v.first)].top;
    v.rects = v.layout;
    v.shown.assign(v.layout.size(), false);
    for (size_t k = 0; k < v.rects.size(); ++k) {
        OffsetRect(&v.rects[k], 0, dy);
        v.shown[k] = static_cast<int>(k) >= v.first && v.rects[k].bottom <= top + band(v);
    }
}

// Scrolls item k wholly into view; true when that scrolled.
bool reveal(PopupView& v, int k)
{
    if (!v.scrolls || k < 0 || static_cast<size_t>(k) >= v.layout.size() || v.shown[static_cast<size_t>(k)])
        return false;
    if (k < v.first) {
        scrollTo(v, k);
        return true;
    }
    int f = v.first;
    while (f < k && v.layout[static_cast<size_t>(k)].bottom - v.layout[static_cast<size_t>(f)].top > band(v))
        ++f;
    scrollTo(v, f);
    return true;
}
std::map<HWND, std::shared_ptr<PopupView>> views;
std::map<HWND, int> barHot;  // a window whose bar has a lit item

LRESULT CALLBACK popupProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        std::shared_ptr<PopupView> v;
        {
            std::lock_guard lock(viewsMutex);
            auto it = views.find(h);
            if (it != views.end())
                v = it->second;
        }
        if (v)
            drawPopup(dc, *v);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcA(h, msg, wp, lp);
    }
}

struct PopupClass {
    PopupClass()
    {
        WNDCLASSA c{};
        c.lpfnWndProc = popupProc;
        c.lpszClassName = WC_MENU;
        c.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        RegisterClassA(&c);
    }
};

// The menu loop of one thread.
class Tracker {
public:
    HWND owner = nullptr;
    HMENU bar = nullptr;       // the window's bar, or null for a tracked pop-up
    int hotBar = -1;
    bool rightButton = false;
    bool byMouse = false;  // the bar's pop-up was opened by a click: Escape leaves the menu
    std::vector<std::shared_ptr<PopupView>> levels;
    bool done = false;
    UINT command = 0;
    HWND grab = nullptr;
    // Where the pointer was last seen: a move to the same point is no move (one
    // comes when a pop-up appears under a pointer at rest) and lights nothing.
    POINT pointer{0, 0};

    Tracker() { GetCursorPos(&pointer); }

    ~Tracker()
    {
        while (!levels.empty())
            closeFrom(0);
        setBarHot(-1);
    }

    std::vector<Item> barItems() const { return itemsOf(bar); }

    bool barRect(RECT& r) const { return bar && menuBarRect(owner, r); }

    std::vector<RECT> barRects(RECT& screen) const
    {
        if (!barRect(screen))
            return {};
        int h = 0;
        return layOutBar(barItems(), screen.right - screen.left, h);
    }

    void setBarHot(int k)
    {
        if (!bar)
            return;
        {
            std::lock_guard lock(viewsMutex);
            if (k < 0)
                barHot.erase(owner);
            else
                barHot[owner] = k;
        }
        hotBar = k;
        menuBarChanged(owner);
    }

    bool isLevel(HWND wnd) const
    {
        for (auto& v : levels)
            if (v->wnd == wnd)
                return true;
        return false;
    }

    void closeFrom(size_t level)
    {
        while (levels.size() > level) {
            auto v = levels.back();
            levels.pop_back();
            {
                std::lock_guard lock(viewsMutex);
                views.erase(v->wnd);
            }
            DestroyWindow(v->wnd);
        }
    }

    static int firstSelectable(const std::vector<Item>& items)
    {
        for (size_t k = 0; k < items.size(); ++k)
            if (!(items[k].flags & MF_SEPARATOR))
                return static_cast<int>(k);
        return -1;
    }

    // Opens sub as the next level, its top-left at a screen point (clamped to the
    // screen; a pop-up that would pass the right edge opens left of leftEdge).
    void open(HMENU sub, int index, POINT at, int leftEdge, bool keyboard)
    {
        SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELONG(index, 0));
        auto v = std::make_shared<PopupView>();
        v->menu = sub;
        v->level = levels.size();
        v->items = itemsOf(sub);
        v->layout = layOutPopup(v->items, v->size);
        int sw = GetSystemMetrics(SM_CXSCREEN);
        int sh = GetSystemMetrics(SM_CYSCREEN);
        if (at.x + v->size.cx > sw)
            at.x = leftEdge >= 0 ? leftEdge - v->size.cx : sw - v->size.cx;
        at.x = std::max(0, at.x);
        if (v->size.cy > sh) {
            // Too tall for any place: it scrolls, cut at the screen's bottom.
            v->scrolls = true;
            at.y = std::max(0, at.y);
            if (sh - at.y < sh / 2)
                at.y = 0;
            v->size.cy = sh - at.y;
        } else if (at.y + v->size.cy > sh) {
            at.y = std::max(0, sh - static_cast<int>(v->size.cy));
        }
        scrollTo(*v, 0);
        v->screen = RECT{at.x, at.y, at.x + v->size.cx, at.y + v->size.cy};
        if (keyboard) {
            v->hot = firstSelectable(v->items);
            reveal(*v, v->hot);
        }
        v->wnd = CreateWindowExA(WS_EX_TOPMOST, WC_MENU, "", WS_POPUP, at.x, at.y, v->size.cx, v->size.cy, owner,
                                 nullptr, nullptr, nullptr);
        {
            std::lock_guard lock(viewsMutex);
            views[v->wnd] = v;
        }
        levels.push_back(v);
        ShowWindow(v->wnd, SW_SHOW);
    }

    void openBarItem(int k, bool keyboard)
    {
        closeFrom(0);
        setBarHot(k);
        auto items = barItems();
        if (k < 0 || static_cast<size_t>(k) >= items.size() || !(items[static_cast<size_t>(k)].flags & MF_POPUP))
            return;
        if (greyed(items[static_cast<size_t>(k)]))
            return;
        RECT screen;
        auto rects = barRects(screen);
        const RECT& r = rects[static_cast<size_t>(k)];
        open(items[static_cast<size_t>(k)].sub, k, POINT{screen.left + r.left, screen.top + r.bottom}, -1, keyboard);
    }

    void openSub(size_t level, bool keyboard)
    {
        auto v = levels[level];
        if (v->hot < 0)
            return;
        const Item& i = v->items[static_cast<size_t>(v->hot)];
        if (!(i.flags & MF_POPUP) || greyed(i))
            return;
        if (levels.size() > level + 1 && levels[level + 1]->menu == i.sub)
            return;
        closeFrom(level + 1);
        const RECT& r = v->rects[static_cast<size_t>(v->hot)];
        open(i.sub, v->hot, POINT{v->screen.right - 3, v->screen.top + r.top - kInset}, v->screen.left + 3, keyboard);
    }

    void setHot(size_t level, int k)
    {
        auto v = levels[level];
        if (v->hot == k)
            return;
        v->hot = k;
        reveal(*v, k);
        InvalidateRect(v->wnd, nullptr, FALSE);
    }

    // One item further that way through the strips; a lit item that leaves the view
    // goes out (its submenu is closed already: the pointer left it for the strip).
    void scroll(size_t level, int dir)
    {
        auto v = levels[level];
        if (!canScroll(*v, dir))
            return;
        scrollTo(*v, v->first + dir);
        if (v->hot >= 0 && !v->shown[static_cast<size_t>(v->hot)])
            v->hot = -1;
        InvalidateRect(v->wnd, nullptr, FALSE);
    }

    // The pointer resting on a strip (dir) of a level or on none (-2: on no level).
    void restOn(int level, int dir)
    {
        for (size_t l = 0; l < levels.size(); ++l) {
            auto& v = levels[l];
            int want = static_cast<int>(l) == level ? dir : 0;
            if (v->arrow == want)
                continue;
            v->arrow = want;
            if (want != 0)
                SetTimer(v->wnd, kScrollTimer, kScrollEvery, nullptr);
            else
                KillTimer(v->wnd, kScrollTimer);
        }
    }

    void tick(HWND wnd)
    {
        for (size_t l = 0; l < levels.size(); ++l)
            if (levels[l]->wnd == wnd) {
                if (levels[l]->arrow != 0 && canScroll(*levels[l], levels[l]->arrow))
                    scroll(l, levels[l]->arrow);
                else
                    restOn(-2, 0);
                return;
            }
    }

    // The strip of a scrolling level under a screen point: -1 the top one, 1 the
    // bottom one, 0 none.
    int stripAt(int level, POINT p) const
    {
        if (level < 0)
            return 0;
        auto& v = levels[static_cast<size_t>(level)];
        if (!v->scrolls)
            return 0;
        POINT c{p.x - v->screen.left, p.y - v->screen.top};
        for (int dir : {-1, 1}) {
            RECT r = scrollStrip(*v, dir);
            if (PtInRect(&r, c))
                return dir;
        }
        return 0;
    }

    // Where a screen point is: a level and item (item -1: between items), or the
    // bar (level -1) and its item, or nothing (level -2).
    void where(POINT p, int& level, int& item) const
    {
        for (int l = static_cast<int>(levels.size()) - 1; l >= 0; --l) {
            auto& v = levels[static_cast<size_t>(l)];
            if (!PtInRect(&v->screen, p))
                continue;
            level = l;
            item = -1;
            POINT c{p.x - v->screen.left, p.y - v->screen.top};
            for (size_t k = 0; k < v->rects.size(); ++k)
                if (v->shown[k] && PtInRect(&v->rects[k], c))
                    item = static_cast<int>(k);
            return;
        }
        RECT screen;
        auto rects = barRects(screen);
        if (!rects.empty() && PtInRect(&screen, p)) {
            level = -1;
            item = -1;
            POINT c{p.x - screen.left, p.y - screen.top};
            for (size_t k = 0; k < rects.size(); ++k)
                if (PtInRect(&rects[k], c))
                    item = static_cast<int>(k);
            return;
        }
        level = -2;
        item = -1;
    }

    void choose(const Item& i)
    {
        if (greyed(i) || (i.flags & (MF_SEPARATOR | MF_POPUP)))
            return;
        command = i.id;
        done = true;
    }

    // The pointer on a pop-up's item (or between items): that item lit, its
    // submenu opened and deeper ones closed.
    void point(int level, int item)
    {
        setHot(static_cast<size_t>(level), item);
        if (item >= 0 && (levels[static_cast<size_t>(level)]->items[static_cast<size_t>(item)].flags & MF_POPUP))
            openSub(static_cast<size_t>(level), false);
        else
            closeFrom(static_cast<size_t>(level) + 1);
    }

    void mouse(const MSG& m)
    {
        int level = -2;
        int item = -1;
        where(m.pt, level, item);
        bool down = m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONDBLCLK || m.message == WM_RBUTTONDOWN
            || m.message == WM_RBUTTONDBLCLK;
        bool up = m.message == WM_LBUTTONUP || (rightButton && m.message == WM_RBUTTONUP);
        int strip = stripAt(level, m.pt);
        if (m.message == WM_MOUSEMOVE) {
            if (m.pt.x == pointer.x && m.pt.y == pointer.y)
                return;
            pointer = m.pt;
            restOn(level, strip);
            if (level >= 0) {
                point(level, item);
            } else if (level == -1 && item >= 0 && item != hotBar && !levels.empty()) {
                openBarItem(item, false);
            } else if (!levels.empty() && levels.back()->hot >= 0
                       && !(levels.back()->items[static_cast<size_t>(levels.back()->hot)].flags & MF_POPUP)) {
                setHot(levels.size() - 1, -1);
            }
            return;
        }
        if (down) {
            pointer = m.pt;
            if (level >= 0) {
                point(level, item);
                if (strip != 0)
                    scroll(static_cast<size_t>(level), strip);
            } else if (level == -2 || (level == -1 && item < 0)) {
                done = true;  // outside: closes with no command
            } else if (level == -1) {
                auto items = barItems();
                if (item == hotBar && !levels.empty())
                    done = true;
                else if (items[static_cast<size_t>(item)].flags & MF_POPUP)
                    openBarItem(item, false);
                else
                    setBarHot(item);
            }
            return;
        }
        if (up) {
            // Only the lit item: a pop-up opened over the pointer (one moved up over
            // its title) has an item under the release of the click that opened it.
            if (level >= 0 && item >= 0 && levels[static_cast<size_t>(level)]->hot == item)
                choose(levels[static_cast<size_t>(level)]->items[static_cast<size_t>(item)]);
            else if (level == -1 && item >= 0 && item == hotBar) {
                auto items = barItems();
                if (!(items[static_cast<size_t>(item)].flags & MF_POPUP))
                    choose(items[static_cast<size_t>(item)]);
            }
        }
    }

    void step(int delta)
    {
        auto v = levels.back();
        int n = static_cast<int>(v->items.size());
        if (n == 0)
            return;
        int k = v->hot;
        for (int t = 0; t < n; ++t) {
            k = ((k < 0 ? (delta > 0 ? -1 : 0) : k) + delta + n) % n;
            if (!(v->items[static_cast<size_t>(k)].flags & MF_SEPARATOR))
                break;
        }
        setHot(levels.size() - 1, k);
    }

    void moveBar(int delta)
    {
        int n = static_cast<int>(barItems().size());
        if (n == 0)
            return;
        int k = (std::max(hotBar, 0) + delta + n) % n;
        if (levels.empty())
            setBarHot(k);
        else
            openBarItem(k, true);
    }

    // An access letter: the items that have it; one alone is chosen at once.
    void letter(char ch)
    {
        const std::vector<Item> items = levels.empty() ? barItems() : levels.back()->items;
        std::vector<int> with;
        for (size_t k = 0; k < items.size(); ++k)
            if (!(items[k].flags & MF_SEPARATOR) && labelOf(items[k].text).access == ch)
                with.push_back(static_cast<int>(k));
        if (with.empty())
            return;
        if (levels.empty()) {
            openBarItem(with[0], true);
            if (!(items[static_cast<size_t>(with[0])].flags & MF_POPUP))
                choose(items[static_cast<size_t>(with[0])]);
            return;
        }
        int current = levels.back()->hot;
        int pick = with[0];
        for (int k : with)
            if (k > current) {
                pick = k;
                break;
            }
        setHot(levels.size() - 1, pick);
        if (with.size() == 1) {
            if (items[static_cast<size_t>(pick)].flags & MF_POPUP)
                openSub(levels.size() - 1, true);
            else
                choose(items[static_cast<size_t>(pick)]);
        }
    }

    void key(const MSG& m)
    {
        if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN)
            return;
        UINT vk = static_cast<UINT>(m.wParam);
        switch (vk) {
        case VK_MENU:
        case VK_F10: done = true; return;
        case VK_ESCAPE:
            // Opened by the keyboard, the bar keeps its lit title for the next key;
            // opened by a click, the title goes back to normal at once.
            if (levels.size() > 1 || (levels.size() == 1 && bar && !byMouse))
                closeFrom(levels.size() - 1);
            else
                done = true;
            return;
        case VK_LEFT:
            if (levels.size() > 1)
                closeFrom(levels.size() - 1);
            else if (bar)
                moveBar(-1);
            return;
        case VK_RIGHT:
            if (!levels.empty() && levels.back()->hot >= 0
                && (levels.back()->items[static_cast<size_t>(levels.back()->hot)].flags & MF_POPUP))
                openSub(levels.size() - 1, true);
            else if (bar)
                moveBar(1);
            return;
        case VK_UP:
        case VK_DOWN:
            if (levels.empty())
                openBarItem(hotBar, true);
            else
                step(vk == VK_DOWN ? 1 : -1);
            return;
        case VK_RETURN:
            if (levels.empty()) {
                auto items = barItems();
                if (hotBar >= 0 && static_cast<size_t>(hotBar) < items.size()) {
                    if (items[static_cast<size_t>(hotBar)].flags & MF_POPUP)
                        openBarItem(hotBar, true);
                    else
                        choose(items[static_cast<size_t>(hotBar)]);
                }
            } else if (levels.back()->hot >= 0) {
                const Item& i = levels.back()->items[static_cast<size_t>(levels.back()->hot)];
                if (i.flags & MF_POPUP)
                    openSub(levels.size() - 1, true);
                else
                    choose(i);
            }
            return;
        default:
            if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
                letter(static_cast<char>(vk));
            return;
        }
    }

    // Until a command is chosen, the menu is left or the owner goes; everything
    // but mouse and keys is dispatched as usual meanwhile.
    void run()
    {
        grab = CreateWindowExA(0, WC_MENU, "", WS_POPUP, 0, 0, 0, 0, owner, nullptr, nullptr, nullptr);
        SetCapture(grab);
        while (!done) {
            MSG m;
            BOOL got = GetMessageA(&m, nullptr, 0, 0);
            if (got <= 0) {
                if (got == 0)
                    PostQuitMessage(static_cast<int>(m.wParam));
                break;
            }
            if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST)
                || (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMOUSEMOVE + 9))
                mouse(m);
            else if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST)
                key(m);
            else if (m.message == WM_TIMER && m.wParam == kScrollTimer && isLevel(m.hwnd))
                tick(m.hwnd);
            else
                DispatchMessageA(&m);
            if (!IsWindow(owner) || GetCapture() != grab)
                done = true;
        }
        closeFrom(0);
        if (GetCapture() == grab)
            ReleaseCapture();
        // The rest of a click that ended the loop is the menu's, not the window's below.
        MSG rest;
        while (PeekMessageA(&rest, grab, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
        }
        DestroyWindow(grab);
        setBarHot(-1);
    }
};

thread_local Tracker* current = nullptr;

class Host : public MenuHost {
public:
    Host() { setMenuHost(this); }
    ~Host() override { setMenuHost(nullptr); }

    bool isMenu(HMENU menu) override { return IsMenu(menu) != FALSE; }

    int barHeight(HMENU menu, int width) override
    {
        if (!IsMenu(menu))
            return 0;
        int h = 0;
        layOutBar(itemsOf(menu), width, h);
        return h;
    }

    void paintBar(HWND hWnd, HMENU menu, HDC dc, int width, int height) override
    {
        int hot = -1;
        {
            std::lock_guard lock(viewsMutex);
            auto it = barHot.find(hWnd);
            if (it != barHot.end())
                hot = it->second;
        }
        drawBar(dc, itemsOf(menu), width, height, hot);
    }

    std::string describe(const std::vector<HWND>& windows) override
    {
        std::string out;
        auto items = [&out](const std::vector<Item>& list, const std::vector<RECT>& rects, POINT origin) {
            for (size_t k = 0; k < list.size() && k < rects.size(); ++k) {
                const Item& i = list[k];
                if (i.flags & MF_SEPARATOR)
                    continue;
                const RECT& r = rects[k];
                char line[400];
                std::snprintf(line, sizeof line, "item %u \"%s\" %d %d %d %d %d %d %d\n", i.id,
                              (i.flags & MF_BITMAP) ? "" : i.text.c_str(), greyed(i) ? 0 : 1,
                              (i.flags & MF_POPUP) ? 1 : 0, (i.flags & MF_CHECKED) ? 1 : 0,
                              static_cast<int>(origin.x + r.left), static_cast<int>(origin.y + r.top),
                              static_cast<int>(origin.x + r.right), static_cast<int>(origin.y + r.bottom));
                out += line;
            }
        };
        for (HWND h : windows) {
            HMENU menu = windowMenu(h);
            RECT screen;
            if (!menu || !menuBarRect(h, screen))
                continue;
            int height = 0;
            auto list = itemsOf(menu);
            auto rects = layOutBar(list, screen.right - screen.left, height);
            char line[64];
            std::snprintf(line, sizeof line, "bar %llx\n",
                          static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(h)));
            out += line;
            items(list, rects, POINT{screen.left, screen.top});
        }
        // The open pop-ups, outermost first.
        std::vector<std::shared_ptr<PopupView>> open;
        {
            std::lock_guard lock(viewsMutex);
            for (auto& [h, v] : views)
                open.push_back(v);
        }
        std::sort(open.begin(), open.end(), [](const auto& a, const auto& b) { return a->level < b->level; });
        for (const auto& v : open) {
            char line[128];
            std::snprintf(line, sizeof line, "popup %zu %llx\n", v->level,
                          static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(v->wnd)));
            out += line;
            std::vector<RECT> rects;
            std::lock_guard lock(viewsMutex);
            rects = v->rects;
            // A scrolling pop-up's strips, and whether there is more that way.
            if (v->scrolls)
                for (int dir : {-1, 1}) {
                    RECT r = scrollStrip(*v, dir);
                    OffsetRect(&r, v->screen.left, v->screen.top);
                    std::snprintf(line, sizeof line, "scroll %s %d %d %d %d %d\n", dir < 0 ? "up" : "down",
                                  static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
                                  static_cast<int>(r.bottom), canScroll(*v, dir) ? 1 : 0);
                    out += line;
                }
            items(v->items, rects, POINT{v->screen.left, v->screen.top});
        }
        return out;
    }

    void trackBar(HWND hWnd, HMENU menu, POINT screen, bool mouse, UINT ch) override
    {
        if (current)
            return;
        Tracker t;
        t.owner = hWnd;
        t.bar = menu;
        SendMessageA(hWnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
        if (mouse) {
            int level = -2;
            int item = -1;
            t.where(screen, level, item);
            if (level != -1 || item < 0)
                return;
            auto items = t.barItems();
            t.byMouse = true;
            if (items[static_cast<size_t>(item)].flags & MF_POPUP)
                t.openBarItem(item, false);
            else
                t.setBarHot(item);
        } else if (ch == 0) {
            if (t.barItems().empty())
                return;
            t.setBarHot(0);
        } else {
            t.letter(static_cast<char>(std::toupper(static_cast<int>(ch & 0xFF))));
            if (t.hotBar < 0)
                return;
        }
        current = &t;
        if (!t.done)
            t.run();
        current = nullptr;
        UINT cmd = t.command;
        HWND owner = t.owner;
        if (cmd != 0)
            PostMessageA(owner, WM_COMMAND, MAKEWPARAM(cmd, 0), 0);
    }
};

PopupClass popupClass;
Host host;

}  // namespace

}  // namespace win32::menus

using namespace win32;
using namespace win32::menus;

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*)
{
    if (!IsMenu(hMenu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (current)
        return FALSE;
    Tracker t;
    t.owner = hWnd;
    t.rightButton = (uFlags & TPM_RIGHTBUTTON) != 0;
    SendMessageA(hWnd, WM_INITMENU, reinterpret_cast<WPARAM>(hMenu), 0);
    SIZE s{};
    layOutPopup(itemsOf(hMenu), s);
    POINT at{x, y};
    if (uFlags & TPM_CENTERALIGN)
        at.x -= s.cx / 2;
    else if (uFlags & TPM_RIGHTALIGN)
        at.x -= s.cx;
    if (uFlags & TPM_VCENTERALIGN)
        at.y -= s.cy / 2;
    else if (uFlags & TPM_BOTTOMALIGN)
        at.y -= s.cy;
    t.open(hMenu, 0, at, -1, false);
    current = &t;
    t.run();
    current = nullptr;
    if (uFlags & TPM_RETURNCMD)
        return static_cast<BOOL>(t.command);
    if (t.command != 0)
        PostMessageA(hWnd, WM_COMMAND, MAKEWPARAM(t.command, 0), 0);
    return TRUE;
}

BOOL EndMenu()
{
    if (!current)
        return FALSE;
    current->done = true;
    return TRUE;
}
