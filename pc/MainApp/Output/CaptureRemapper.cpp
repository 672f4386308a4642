/*
 * Recolours a captured screen for output, in ink-saving colours, greys or plain black and white.
 * Load copies the bitmap of the capture into m_pixels, RemapCapture runs its passes over
 * rectangles of that buffer, and Store copies the result back. Many passes depend on their order:
 * white pixels are first marked, then dark screen colours become white, and then the marks can be
 * turned black. A counter passed along by reference keeps one step from running twice. The colour
 * map replaces trace colours and greys near the end.
 */
#include "CaptureRemapper.h"

#include <algorithm>
#include <cmath>

#include "ScreenScale.h"
#include "SharedDisplayData.h"
#include "kernel/system.h"
#include "user/paint.h"
#include "user/window.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// Markers between steps: pixels that were white, pixels chosen for whitening.
constexpr COLORREF kWasWhite = RGB(255, 0, 0);
// Markers are stored in m_pixels as ordinary colours, so later steps find them by plain
// comparison.
constexpr COLORREF kToWhiten = RGB(0, 255, 0);

// Screen darks D, menu blues M, light blues L, light greys G.
constexpr COLORREF kDarks[] = {RGB(0, 0, 0),    RGB(15, 15, 15),  RGB(15, 31, 47),  RGB(16, 31, 47),
                               RGB(15, 32, 47), RGB(16, 32, 47),  RGB(15, 31, 48),  RGB(16, 31, 48),
                               RGB(15, 32, 48), RGB(16, 32, 48),  RGB(17, 34, 51)};
constexpr COLORREF kMenuBlues[] = {RGB(31, 72, 111), RGB(32, 72, 111), RGB(32, 72, 112), RGB(32, 79, 112),
                                   RGB(39, 78, 117)};
constexpr COLORREF kLightBlues[] = {RGB(47, 104, 159), RGB(48, 104, 159), RGB(48, 104, 160), RGB(54, 108, 161)};
constexpr COLORREF kLightGreys[] = {RGB(191, 191, 191), RGB(192, 192, 192)};

// Compares exactly, with no tolerance, which is why the sets list close neighbours such as 47 and
// 48 separately.
template <size_t N>
bool in(const COLORREF (&set)[N], COLORREF c)
{
    return std::find(std::begin(set), std::end(set), c) != std::end(set);
}
bool in(std::initializer_list<COLORREF> set, COLORREF c) { return std::find(set.begin(), set.end(), c) != set.end(); }

// Layout numbers are given for a 640 by 480 screen and scaled here; X(640) and Y(480) are the full
// size.
int X(double n) { return ScaleX(n); }
int Y(double n) { return ScaleY(n); }

struct Rgb {
    int r, g, b;
};
// Blends each channel linearly and rounds: step 0 gives the first colour, step equal to steps the
// last. From {153, 76, 0} to {248, 243, 237}, step 7 of 14 gives RGB(201, 160, 119). The number of
// steps must not be zero.
COLORREF ramp(Rgb from, Rgb to, int step, int steps)
{
    auto v = [&](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * static_cast<double>(step) / steps)); };
    return RGB(v(from.r, to.r), v(from.g, to.g), v(from.b, to.b));
}

}  // namespace

// ---- the colour map ----

std::vector<std::pair<COLORREF, COLORREF>> CCaptureColourMap::Table(int table)
{
    // Builds four trace runs of 16 pairs, 15 reds and 17 greys, 96 in all, before the filling. The
    // order matters to Fill, which keeps the first pair of a key.
    std::vector<std::pair<COLORREF, COLORREF>> pairs;
    const bool second = table != 0;
    // A trace colour's run: 15 intensity levels from the brightest down, then one
    // extra key of the same hue that takes the brightest replacement again.
    auto trace = [&](Rgb hue, Rgb brightest, Rgb palest, COLORREF extraKey, std::initializer_list<COLORREF> given) {
        for (int k = 0; k < 15; ++k) {
            // A channel that is zero in the hue stays zero; a full one falls by 16 per level, from
            // 255 to 31 at level 14.
            auto level = [&](int c) { return c == 0 ? 0 : std::max(0, c - 16 * k); };
            // The newer systems' driver gives the dimmer levels one step more blue.
            const int blueStep = second && k > 0 && hue.b == 0 ? 1 : 0;
            // Keys must equal the captured pixel exactly. For yellow at level 1 the key is
            // RGB(239, 239, 0) in the first table and RGB(239, 239, 1) in the second.
            const COLORREF key = RGB(level(hue.r), level(hue.g), level(hue.b) + blueStep);
            COLORREF replacement = ramp(brightest, palest, k, 14);
            // Listed values win over the ramp, which can differ by rounding: yellow level 1 is
            // given as RGB(159, 87, 17), where the ramp yields RGB(160, 88, 17).
            if (static_cast<size_t>(k) < given.size()) replacement = given.begin()[k];
            pairs.emplace_back(key, replacement);
        }
        pairs.emplace_back(extraKey, RGB(brightest.r, brightest.g, brightest.b));
    };
    trace({255, 255, 0}, {153, 76, 0}, {248, 243, 237}, second ? RGB(214, 215, 24) : RGB(208, 215, 31),
          {RGB(153, 76, 0), RGB(159, 87, 17), RGB(166, 99, 33)});
    trace({0, 255, 255}, {0, 76, 179}, {237, 243, 249}, second ? RGB(24, 214, 215) : RGB(31, 208, 215), {});
    trace({255, 0, 255}, {153, 0, 153}, {248, 237, 248}, second ? RGB(214, 24, 215) : RGB(208, 31, 215), {});
    trace({0, 255, 0}, {0, 128, 0}, {237, 246, 237}, second ? RGB(24, 214, 24) : RGB(31, 208, 31), {});
    // Red has neither the extra key nor the additional blue step, so its keys are the same in both
    // tables.
    for (int k = 0; k < 15; ++k)
        pairs.emplace_back(RGB(255 - 16 * k, 0, 0), ramp({179, 0, 0}, {249, 237, 237}, k, 14));
    // The greys invert: light grid greys print dark.
    for (int k = 0; k < 17; ++k) {
        // Keys fall from 239 to 134 in steps of 7, and the seventeenth is a fixed colour. Grey 239
        // becomes 51, and grey 183, at step 8, becomes 153.
        const int v = 239 - 7 * k;
        const COLORREF key = k < 16 ? RGB(v, v, v) : second ? RGB(132, 130, 132) : RGB(128, 135, 128);
        pairs.emplace_back(key, ramp({51, 51, 51}, {255, 255, 255}, k, 16));
    }
    // Zero pairs fill the table to its 100 pairs.
    while (pairs.size() < 100) pairs.emplace_back(kBlack, kBlack);
    return pairs;
}

// Spreads the pairs over buckets so that Map searches a short list for each pixel. Key RGB(255,
// 255, 0) is 65535; shifted by 4 it is 4095, and modulo 200 that gives bucket 95. Map must use the
// same formula.
void CCaptureColourMap::Fill(int table)
{
    for (auto& b : m_buckets) b.clear();
    m_count = 0;
    for (const auto& [key, value] : Table(table)) {
        auto& bucket = m_buckets[(key >> 4) % 200];
        // The first pair of a key wins. Of the four filling pairs only one black entry remains, so
        // m_count ends at 97.
        if (std::none_of(bucket.begin(), bucket.end(), [key = key](const auto& p) { return p.first == key; })) {
            bucket.emplace_back(key, value);
            ++m_count;
        }
    }
}

// The top byte is masked off because the keys have it zero. A colour without an entry comes back
// unchanged.
COLORREF CCaptureColourMap::Map(COLORREF colour) const
{
    const auto& bucket = m_buckets[((colour & 0xFFFFFF) >> 4) % 200];
    for (const auto& [key, value] : bucket)
        if (key == (colour & 0xFFFFFF)) return value;
    return colour;
}

// Picks the table by Windows major version: below 5 gives table 0, from 5 on table 1. If the
// version cannot be read, table 1 is used.
int CaptureColourTableForSystem()
{
    OSVERSIONINFOA v{};
    // GetVersionExA fails unless the structure states its own size.
    v.dwOSVersionInfoSize = sizeof v;
    if (!::GetVersionExA(&v)) return 1;
    return v.dwMajorVersion < 5 ? 0 : 1;
}

// ---- the pixels ----

bool CCaptureRemapper::Load()
{
    // The buffer is emptied first, so after a failed load it holds nothing and Store has nothing
    // to write.
    m_pixels.clear();
    m_width = m_height = 0;
    if (!m_capture) return false;
    HGDIOBJ bitmap = ::GetCurrentObject(m_capture, OBJ_BITMAP);
    BITMAP bm{};
    if (!bitmap || ::GetObjectA(bitmap, sizeof bm, &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0) return false;
    m_width = bm.bmWidth;
    m_height = std::abs(bm.bmHeight);
    BITMAPINFO info{};
    // A negative height makes the section top-down, so its first row is the top of the screen.
    // With 32 bits per pixel the rows have no padding, and one running index covers the image.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), m_width, -m_height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP copy = ::CreateDIBSection(m_capture, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = ::CreateCompatibleDC(m_capture);
    // Either creation can fail on its own, so whichever succeeded is released here.
    if (!copy || !memory) {
        if (copy) ::DeleteObject(copy);
        if (memory) ::DeleteDC(memory);
        return false;
    }
    // The previous bitmap is kept and selected back, because GDI does not delete a bitmap that is
    // still selected into a device context.
    HGDIOBJ old = ::SelectObject(memory, copy);
    ::BitBlt(memory, 0, 0, m_width, m_height, m_capture, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::GdiFlush();
    m_pixels.resize(static_cast<size_t>(m_width) * static_cast<size_t>(m_height));
    // Reading the bits directly is valid only after GdiFlush, since GDI may batch the copy.
    const auto* px = static_cast<const uint32_t*>(bits);
    // 0x00RRGGBB in the section, 0x00BBGGRR as a colour.
    for (size_t k = 0; k < m_pixels.size(); ++k)
        m_pixels[k] = RGB((px[k] >> 16) & 255, (px[k] >> 8) & 255, px[k] & 255);
    ::DeleteDC(memory);
    ::DeleteObject(copy);
    return true;
}

// Reverses Load through a section of the same layout. If the section or the memory context cannot
// be created, the capture keeps its old pixels.
void CCaptureRemapper::Store()
{
    if (!m_capture || m_pixels.empty()) return;
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), m_width, -m_height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP copy = ::CreateDIBSection(m_capture, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = ::CreateCompatibleDC(m_capture);
    if (copy && memory) {
        auto* px = static_cast<uint32_t*>(bits);
        // Red and blue swap places again: RGB(153, 76, 0) is 0x00004C99 as a colour and 0x00994C00
        // in the section.
        for (size_t k = 0; k < m_pixels.size(); ++k)
            px[k] = (static_cast<uint32_t>(GetRValue(m_pixels[k])) << 16) |
                    (static_cast<uint32_t>(GetGValue(m_pixels[k])) << 8) | GetBValue(m_pixels[k]);
        HGDIOBJ old = ::SelectObject(memory, copy);
        ::BitBlt(m_capture, 0, 0, m_width, m_height, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
    }
    if (memory) ::DeleteDC(memory);
    if (copy) ::DeleteObject(copy);
}

// Runs f over the pixels of r, clipped to the image, and stores what it returns. Right and bottom
// are exclusive, and an empty or fully outside rectangle does nothing, so callers can pass
// rectangles that reach past the edge.
template <class F>
void CCaptureRemapper::each(const CRect& r, F f)
{
    const int left = std::max(0, static_cast<int>(r.left)), top = std::max(0, static_cast<int>(r.top));
    const int right = std::min(m_width, static_cast<int>(r.right)), bottom = std::min(m_height, static_cast<int>(r.bottom));
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            COLORREF& c = at(x, y);
            c = f(c);
        }
}

// Each pixel is tested once against its old colour, so a replacement is not replaced again within
// the same call.
void CCaptureRemapper::replace(const CRect& r, std::initializer_list<COLORREF> from, COLORREF to)
{
    each(r, [&](COLORREF c) { return in(from, c) ? to : c; });
}

// Gives the area covered by the graticules of the current layout. An empty lower rectangle is left
// out, and the upper one then stands alone.
CRect CCaptureRemapper::graticuleUnion() const
{
    const LayoutRecord& l = g_sharedData.layouts[m_layout];
    CRect u(l.upper.left, l.upper.top, l.upper.right, l.upper.bottom);
    const CRect lower(l.lower.left, l.lower.top, l.lower.right, l.lower.bottom);
    if (!lower.IsRectEmpty()) u.UnionRect(&u, &lower);
    return u;
}

// ---- the primitives ----

void CCaptureRemapper::MarkWhite(const CRect& r) { replace(r, {kWhite}, kWasWhite); }

// Markers are not white either, so pixels set aside by MarkWhite end black here.
void CCaptureRemapper::BlackenNonWhite(const CRect& r)
{
    each(r, [](COLORREF c) { return c == kWhite ? c : kBlack; });
}

// The weights add up to 1000, so white stays 255 and nothing overflows a channel. RGB(255, 255, 0)
// gives 225930 / 1000, which is 225.
void CCaptureRemapper::ToGrayscale(const CRect& r)
{
    each(r, [](COLORREF c) {
        const int v = (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c)) / 1000;
        return RGB(v, v, v);
    });
}

void CCaptureRemapper::ThresholdBlackWhite(const CRect& r)
{
    each(r, [](COLORREF c) {
        // The light blues of the menu strip count as dark.
        if (in(kLightBlues, c) || in({RGB(47, 104, 160), RGB(127, 160, 192), RGB(125, 162, 197)}, c))
            c = RGB(15, 31, 47);
        // One channel above its limit is enough for white. Menu blue RGB(32, 79, 112) stays under
        // all three limits and turns black, while pure blue turns white by its 255 alone.
        return GetRValue(c) > 48 || GetGValue(c) > 80 || GetBValue(c) > 128 ? kWhite : kBlack;
    });
}

// Turns the dark and blue screen colours in r white. White pixels have to be marked beforehand, or
// they can no longer be told from the new ones. The passes after the first work on the menu and
// strip rows at the top, whatever r is.
void CCaptureRemapper::WhitenScreenColours(const CRect& r, int& counter)
{
    const int W = X(640), Y40 = Y(26) + Y(14);
    each(r, [](COLORREF c) { return in(kDarks, c) || in(kMenuBlues, c) || in(kLightBlues, c) ? kWhite : c; });
    // The menu colour is a system setting, so it is read at run time and added to the fixed
    // colours.
    const COLORREF menu = ::GetSysColor(COLOR_MENU) & 0xFFFFFF;
    each(CRect(0, 0, W, Y(27)), [menu](COLORREF c) {
        return c == menu || in({RGB(47, 104, 159), RGB(48, 104, 159), RGB(48, 104, 160), RGB(54, 108, 161),
                                RGB(191, 191, 191), RGB(192, 192, 192), RGB(159, 183, 192)},
                               c)
                   ? kWhite
                   : c;
    });
    // This inversion of the strip may run only once per remap. A second run would take the blues
    // it had just whitened for original whites and turn them black, so the counter blocks it after
    // the first call.
    if (counter == 0) {
        each(CRect(0, Y(27) - 2, X(524), Y40), [](COLORREF c) { return in(kLightGreys, c) || c == kWhite ? kWasWhite : c; });
        ++counter;
        // The marks from the pass above become black and two of the menu blues become white, which
        // swaps text and background.
        each(CRect(0, Y(26), W, Y40), [](COLORREF c) {
            if (c == kWasWhite) return kBlack;
            return in({RGB(32, 79, 112), RGB(39, 78, 117)}, c) ? kWhite : c;
        });
    }
    replace(CRect(0, Y(27) - 2, W, Y40), {RGB(31, 72, 111), RGB(32, 72, 111), RGB(32, 72, 112)}, kWhite);
    replace(CRect(0, Y(24), W, Y(26)), {kBlack}, kWhite);
}

// Decides each pixel from its original colour c, not from the interim result, so the order of the
// tests sets the priority. RGB(116, 195, 242) is first set to white and then to black by the last
// list, and ends black.
void CCaptureRemapper::RemapReadoutColumn(const CRect& r)
{
    each(r, [](COLORREF c) {
        // A later match overrides an earlier one; the markers and 143/144/143 are final.
        COLORREF out = c;
        if (in({RGB(127, 160, 192), RGB(125, 162, 197), RGB(224, 224, 224), RGB(228, 228, 228), kWhite}, c)) out = kBlack;
        if (in(kMenuBlues, c) || in(kLightBlues, c) ||
            in({RGB(32, 72, 96), RGB(32, 104, 128), RGB(31, 79, 111), RGB(32, 79, 111), RGB(31, 79, 112),
                RGB(47, 104, 160)},
               c))
            out = kWhite;
        if (in({RGB(207, 0, 0), RGB(0, 231, 0), RGB(223, 231, 0), RGB(223, 0, 223), RGB(0, 231, 223)}, c)) out = kBlack;
        // Plain black is left out on purpose of the condition and stays black, while the other
        // screen darks become white.
        if (in(kLightGreys, c) || (in(kDarks, c) && c != kBlack) || c == RGB(112, 159, 191)) out = kWhite;
        if (c == kWasWhite) return kBlack;
        if (c == kToWhiten) return kWhite;
        if (c == RGB(143, 144, 143)) return kBlack;
        if (in({RGB(127, 159, 192), RGB(127, 127, 0), RGB(112, 0, 111), RGB(112, 159, 191), RGB(255, 255, 0),
                RGB(116, 195, 242), RGB(240, 79, 239), RGB(79, 160, 240), RGB(116, 2, 110), RGB(3, 65, 125),
                RGB(249, 80, 240), RGB(80, 165, 249), RGB(128, 0, 0), RGB(252, 76, 76), RGB(255, 72, 79)},
               c))
            out = kWhite;
        if (in({RGB(80, 255, 16), RGB(112, 192, 239), RGB(85, 255, 24), RGB(125, 162, 197), RGB(116, 195, 242)}, c))
            out = kBlack;
        return out;
    });
}

void CCaptureRemapper::ApplyColourMap(const CRect& r)
{
    // Without a map the pixels stay as they are.
    if (!m_map) return;
    each(r, [this](COLORREF c) { return m_map->Map(c); });
}

// Reduces the capture to black on white area by area: the graticule block, the menu strip, the
// readouts and the edges. Odd layouts have a block of limited height with readouts below it; in
// even ones the block reaches the bottom.
void CCaptureRemapper::RemapBlackWhiteInkSaver(const CRect& F, const CRect& S, int& counter)
{
    const bool odd = (m_layout & 1) != 0;
    // Y40 adds two separately scaled parts, so it can differ from Y(40) by rounding. The
    // rectangles that meet at this row must all use the same sum.
    const int W = X(640), H = Y(480), Y40 = Y(26) + Y(14), GR = X(501) + X(23) + 1;
    const CRect block = odd ? CRect(0, Y40, GR, Y40 + Y(200) + 4) : CRect(0, Y40, GR, H);
    // These three steps belong together in this order. White is marked and ends black, a dark such
    // as RGB(15, 31, 47) becomes white and stays so, and other colours such as a yellow trace end
    // black.
    MarkWhite(block);
    WhitenScreenColours(block, counter);
    BlackenNonWhite(block);

    replace(CRect(0, 0, W, Y(27)), {RGB(191, 191, 191), RGB(192, 192, 192)}, kWhite);
    const CRect strip(0, Y(27) - 2, X(524), Y40);
    replace(strip, {RGB(191, 191, 191), RGB(192, 192, 192)}, kBlack);
    replace(strip, {RGB(32, 72, 96), RGB(32, 79, 112), RGB(39, 78, 117), RGB(32, 104, 128)}, kWhite);
    replace(strip, {kWhite}, kBlack);
    replace(strip, {RGB(31, 79, 111), RGB(32, 79, 111), RGB(31, 79, 112), RGB(32, 79, 112)}, kWhite);

    replace(CRect(0, Y(24), W, Y(26)), {kBlack}, kWhite);
    replace(CRect(0, Y40 - 2, W, Y40), {kBlack}, kWhite);

    CRect T;
    if (odd) {
        // In the 30 rows below the graticule even plain black is background. The marker makes
        // RemapReadoutColumn turn it white; without it, black would stay black there.
        each(CRect(0, S.bottom + 1, W, S.bottom + 31),
             [](COLORREF c) { return in(kDarks, c) || c == RGB(54, 108, 161) ? kToWhiten : c; });
        RemapReadoutColumn(CRect(F.left, S.bottom + 1, W, H));
        T = CRect(X(524), Y(14) + Y(26) - 2, W, 40 + Y(200));
    } else {
        T = CRect(X(524), Y40 - 2, W, H);
    }
    MarkWhite(T);
    // RemapCapture sets the counter to 1 before this method, so neither call here runs the
    // one-time strip step.
    WhitenScreenColours(T, counter);
    BlackenNonWhite(T);
    each(CRect(T.left, Y(26), T.right, Y40 + 1), [](COLORREF c) {
        if (in(kMenuBlues, c) || in(kLightGreys, c)) return kWhite;
        return in({RGB(143, 144, 143), RGB(159, 183, 192)}, c) ? kBlack : c;
    });
    replace(CRect(T.left, Y40 - 2, T.right - 50, Y40 + 1), {kBlack}, kWhite);

    replace(CRect(0, Y(24), W, Y(26)), {kBlack}, kWhite);
    // Leaves only black and white in the left part from row 38 down. The blackened column at GR is
    // whitened straight after, so the order of the two matters.
    BlackenNonWhite(CRect(0, 38, S.right + 1, H));
    replace(CRect(GR, Y40, GR + 1, Y40 + Y(400)), {kBlack}, kWhite);

    if (odd) {
        const CRect U = graticuleUnion();
        replace(CRect(W - 1, 0, W, Y(14) + U.bottom + Y(26)), {kBlack}, kWhite);
        replace(CRect(X(501), U.bottom + Y(14), W, U.bottom + Y(14) + Y(26)),
                {RGB(15, 31, 47), RGB(15, 32, 47), RGB(15, 32, 48), RGB(17, 34, 51), RGB(54, 108, 161)}, kWhite);
    } else {
        // Removes the dark line in the last column and, below, in the last row.
        replace(CRect(W - 1, 0, W, H), {kBlack}, kWhite);
        replace(CRect(0, H - 1, W, H), {kBlack}, kWhite);
    }
}

// ---- the remap ----

void CCaptureRemapper::RemapCapture(int inkSaver, int, int palette, int& passCounter, int enhanced)
{
    // With neither ink saver nor a palette change the capture is left untouched, without even
    // being loaded.
    if (!inkSaver && palette == 0) return;
    if (!Load()) return;
    const bool odd = (m_layout & 1) != 0;
    const int W = X(640), H = Y(480), Y40 = Y(26) + Y(14), GR = X(501) + X(23) + 1;
    const bool colourMap = enhanced && m_paletteNormal;

    // Palettes 0 and 1 share these steps; the greys of palette 1 are made afterwards from the
    // result.
    if (inkSaver && (palette == 0 || palette == 1)) {
        const CRect R1 = odd ? CRect(0, 40, GR, 40 + Y(200)) : CRect(0, Y40, X(524), H - 1);
        // White and near-white drawing becomes almost black before the background is whitened.
        // RGB(8, 8, 8) is in none of the sets, so WhitenScreenColours leaves it dark.
        replace(R1, {kWhite, RGB(228, 228, 228)}, RGB(8, 8, 8));
        if (!odd && !m_lowerShown)
            replace(CRect(X(524), Y(14) + Y(83) + Y(26) + Y(34), W - 1, H - 1), {kWhite, RGB(228, 228, 228)},
                    RGB(154, 154, 154));
        // Whatever the caller passed in is overwritten. The first WhitenScreenColours below runs
        // its strip step and raises the counter to 1, and the later calls skip it.
        passCounter = 0;
        const CRect S = odd ? CRect(0, 40, GR, 42 + Y(200)) : CRect(0, 40, GR, 444);
        MarkWhite(CRect(0, 40, X(23), S.bottom));
        WhitenScreenColours(S, passCounter);
        if (odd) {
            const CRect P(0, S.bottom, W, H);
            MarkWhite(P);
            WhitenScreenColours(P, passCounter);
            each(P, [](COLORREF c) { return in(kLightGreys, c) || c == kWhite ? c : kBlack; });
        } else {
            WhitenScreenColours(CRect(0, S.bottom, GR, H), passCounter);
        }
        // Marked pixels are neither grey nor white, so this turns them black too.
        const auto notGreyOrWhiteToBlack = [](COLORREF c) { return in(kLightGreys, c) || c == kWhite ? c : kBlack; };
        if (odd) {
            const CRect U = graticuleUnion();
            const CRect A(X(524), 10 + Y(24) + Y(14), W - 1, U.bottom + Y(14) + 13);
            MarkWhite(A);
            WhitenScreenColours(A, passCounter);
            const int top = Y(24) + Y(14);
            each(CRect(X(524), top, W, top + 10), [](COLORREF c) { return in(kMenuBlues, c) ? kWhite : c; });
            // Marks in the top rows go back to white before the next pass. That pass starts at
            // A.top + 10, which is top + 20, exactly where this range ends, so only marks further
            // down turn black.
            replace(CRect(X(524), top, W, top + 20), {kWasWhite}, kWhite);
            each(CRect(A.left, A.top + 10, A.right, A.bottom), notGreyOrWhiteToBlack);
            replace(CRect(W - 1, 0, W, Y(14) + U.bottom + Y(26)), {kBlack}, kWhite);
            replace(CRect(X(501), U.bottom + Y(14), W, U.bottom + Y(14) + Y(26)),
                    {RGB(15, 15, 15), RGB(15, 31, 47), RGB(16, 31, 47), RGB(15, 32, 47), RGB(16, 32, 47),
                     RGB(16, 31, 48), RGB(15, 32, 48), RGB(16, 32, 48), RGB(17, 34, 51), RGB(54, 108, 161)},
                    kWhite);
        } else {
            const CRect A(1 + X(524), Y(14) + Y(24) + 10, W - 1, H);
            MarkWhite(A);
            WhitenScreenColours(A, passCounter);
            const int top = Y(24) + Y(14);
            each(CRect(X(524), top, W - 1, top + 10), [](COLORREF c) { return in(kMenuBlues, c) ? kWhite : c; });
            replace(CRect(X(524), top, W, top + 20), {kWasWhite}, kWhite);
            each(CRect(A.left, A.top + 10, A.right, A.top + 105), notGreyOrWhiteToBlack);
            replace(CRect(A.left, A.bottom - 1, A.right, A.bottom), {kWasWhite}, kWhite);
            replace(CRect(W - 1, 0, W, H), {kBlack, kWasWhite}, kWhite);
            // Has to follow the three replacements above, which give some marks back their white;
            // every mark still left in this column becomes black.
            replace(CRect(1 + X(524), 0, W, H), {kWasWhite}, kBlack);
            replace(CRect(0, H - 1, W, H), {kBlack}, kWhite);
        }
        // Leaves out the last column and row, the edge lines treated above.
        if (colourMap) ApplyColourMap(CRect(0, 0, W - 1, H - 1));
    }
    // Greys are computed after the colour map. Mapped yellow RGB(153, 76, 0) gives grey 90, where
    // unmapped yellow would give a pale 225.
    if (palette == 1) ToGrayscale(CRect(0, 0, W, H));
    if (palette == 2) {
        // Starting at 1 keeps the one-time strip step of WhitenScreenColours from running, as
        // RemapBlackWhiteInkSaver inverts that strip with its own replacements.
        passCounter = 1;
        if (!inkSaver) {
            // Without ink saver a plain threshold over the full screen is enough, and light areas
            // stay light.
            ThresholdBlackWhite(CRect(0, 0, W, H));
        } else {
            // The left edge takes the vertical factor.
            const CRect S = odd ? CRect(Y(24), 41, GR, 40 + Y(200)) : CRect(Y(24), 41, GR, 440);
            MarkWhite(CRect(0, 41, X(23), S.bottom));
            if (!odd) MarkWhite(CRect(0, S.bottom + 1, X(524), H));
            RemapBlackWhiteInkSaver(CRect(0, 0, W, H), S, passCounter);
            if (colourMap) ApplyColourMap(CRect(0, 0, W - 1, H - 1));
        }
    }
    // The passes above touched only the buffer, so the capture changes here in one go.
    Store();
}
