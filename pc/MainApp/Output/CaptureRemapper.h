// The capture's colours for paper: ink saver turns the black background white and
// dark text black, the enhanced setting darkens the bright trace colours, and the
// palette gives gray levels or pure black and white. Region by region, on the
// capture context's pixels.
#pragma once

#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

#include "mfc/gdi.h"

class CView;

// The view's colour map: 200 buckets from a 24-bit colour to its replacement.
class CCaptureColourMap {
public:
    // One of the two built-in tables: 0 the older systems' keys, 1 the newer ones'.
    void Fill(int table);
    // The replacement of colour, or colour itself.
    COLORREF Map(COLORREF colour) const;
    bool Empty() const { return m_count == 0; }
    // The 100 (key, replacement) pairs of a table.
    static std::vector<std::pair<COLORREF, COLORREF>> Table(int table);

private:
    std::array<std::vector<std::pair<COLORREF, COLORREF>>, 200> m_buckets;
    int m_count = 0;
};

// 0 for the first table (operating system major version below 5), else 1.
int CaptureColourTableForSystem();

class CCaptureRemapper {
public:
    explicit CCaptureRemapper(CView* view = nullptr) : m_view(view) {}

    // What the remap works on: the capture context, the display layout (0 to 7),
    // whether a lower control window is shown, the colour map, and whether the
    // instrument's palette (dsyMgr_palette element 0) reads normal.
    void SetCapture(HDC capture) { m_capture = capture; }
    void SetLayout(int layout) { m_layout = layout & 7; }
    void SetLowerWindowShown(bool shown) { m_lowerShown = shown; }
    void SetColourMap(const CCaptureColourMap* map) { m_map = map; }
    void SetPaletteNormal(bool normal) { m_paletteNormal = normal; }

    // palette 0 colour, 1 grayscale, 2 black and white; the full-screen flag does
    // not change the remap.
    void RemapCapture(int inkSaver, int fullScreen, int palette, int& passCounter, int enhanced);

    // The primitives, each over one rectangle of the loaded pixels.
    void MarkWhite(const CRect& r);
    void BlackenNonWhite(const CRect& r);
    void ToGrayscale(const CRect& r);
    void ThresholdBlackWhite(const CRect& r);
    void WhitenScreenColours(const CRect& r, int& counter);
    void RemapReadoutColumn(const CRect& r);
    void RemapBlackWhiteInkSaver(const CRect& full, const CRect& graticule, int& counter);
    void ApplyColourMap(const CRect& r);

    // Loads the capture's pixels for the primitives and writes them back.
    bool Load();
    void Store();
    // Every pixel of r in from takes to.
    void ReplaceColours(const CRect& r, std::initializer_list<COLORREF> from, COLORREF to) { replace(r, from, to); }

private:
    COLORREF& at(int x, int y) { return m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + x]; }
    template <class F>
    void each(const CRect& r, F f);
    void replace(const CRect& r, std::initializer_list<COLORREF> from, COLORREF to);
    // The union of the layout's two graticule rectangles.
    CRect graticuleUnion() const;

    CView* m_view;
    HDC m_capture = nullptr;
    int m_layout = 0;
    bool m_lowerShown = false;
    bool m_paletteNormal = true;
    const CCaptureColourMap* m_map = nullptr;
    int m_width = 0, m_height = 0;
    std::vector<COLORREF> m_pixels;
};
