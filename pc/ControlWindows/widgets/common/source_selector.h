// What the waveform source selectors share: the twelve sources (four channels,
// four maths, four references) with their enumerators and pictures, the card and
// plate outlines in layout units and the rule that turns them into pixels, the
// source buttons' rectangles, which sources a parameter lets the user choose and
// the grey wash of the ones it does not.
#pragma once

#include <functional>
#include <vector>

#include "gdi/gdi.h"
#include "mfc/collections.h"
#include "mfc/gdi.h"

namespace sources {

struct Source {
    const char* enumerator;
    long id;
    UINT bitmapReleased;
    UINT bitmapPressed;
    COLORREF marker;
};

constexpr int kSourceCount = 12;
extern const Source kSources[kSourceCount];

// The source index (0 to 11) of an enumerator identifier, -1 for any other.
int SourceOf(long id);
// The first source of the index's tab: 0, 4 or 8.
inline int TabOf(int source) { return source / 4 * 4; }

// ---- geometry, in layout units -------------------------------------------------
constexpr double kCard = 10.17;                 // C: card width, plate side
constexpr double kCardHeight = 12.24;
constexpr double kTabRow = 2.2;                 // A
constexpr double kGap = 0.013 * kCard;          // g
constexpr double kTabWidth = kCard / 3 - 2 * kGap / 3;   // w
constexpr double kCut = 0.015 * kCard;          // k
constexpr double kShadow = 0.01 * kCard;        // s
constexpr double kLabelBand = 2.0;

struct Point {
    double x, y;
};
using Outline = std::vector<Point>;

// Tab j (0, 1, 2) with the page.
Outline TabOutline(int j);
// All three tabs with the page.
Outline CardOutline();
// The band under the tab row, from x = s.
Outline BandOutline(double s = kShadow);
// The live channel selector's plate: a square of side C with cut corners.
Outline PlateOutline();

// (x, y) shifted by d: (X0 + trunc(u (x + d) + 0.5), Y0 + trunc(u (y + d) + 0.5)).
POINT ToPixel(long x0, long y0, double u, Point p, double d);
// The outline's polygon, filled by the winding rule; the caller deletes it.
HRGN MakeRegion(const Outline& outline, long x0, long y0, double u, double d);

// The card's left edge centred in the bounds.
long CardLeft(const CRect& bounds, double u);

// Button i (0 to 3, two to a row) with its top row `firstRow` units below y0
// (4.6 under the tab row, 2.4 on the plate), s the card's shadow step.
CRect ButtonRect(long x0, long y0, double u, int i, double firstRow, double s = kShadow);

// The source is offered by the list and the availability bit of its first
// occurrence is set (only positions 0 to 191 have one).
bool Selectable(int source, const CArray<long, long>& list, const long mask[6]);

// The grey of one pixel: (v, v, v), v = min(255, 154 + 101 Y / 255),
// Y = (299 R + 587 G + 114 B) / 1000.
COLORREF GreyOf(COLORREF c);
// Every pixel of the rectangle replaced by its grey, one at a time.
void GreyRect(CDC& dc, const CRect& r);

// A button face: white when pressed, else (192, 192, 192), framed by one-pixel
// edges (raised: white top and left, black bottom and right; pressed the other way).
void DrawButtonFace(CDC& dc, const CRect& r, bool pressed);

// What a button face shows, clipped to its inside: the icon or the bitmap
// centred (either destroyed after), else `number` in the selected font, whose
// height is `textHeight`.
void DrawButtonPicture(CDC& dc, const CRect& b, HICON icon, HBITMAP bitmap, int number, long textHeight);
// The source's bitmap of the module for its state, null outside the table.
HBITMAP LoadSourceBitmap(HINSTANCE module, int source, bool pressed);

// The button count of the instrument: 4 with four channels, else 2, from the
// model's features (read once per process).
int InstrumentButtonCount();

// The live channel selectors' raised plate titled "Channel" with one button per
// input channel, each with its icon pair (201 + 2 i released, + 1 pressed) from
// the widget's module, else its number. The regions follow the control's size:
// Drop() at a size change, they are made again at the next paint.
class ChannelPlate {
public:
    struct Colours {
        COLORREF background, edge, face;
    };
    ChannelPlate() = default;
    ChannelPlate(const ChannelPlate&) = delete;
    ChannelPlate& operator=(const ChannelPlate&) = delete;
    ~ChannelPlate() { Drop(); }

    void Drop();
    // `greyed(i)` washes button i grey after it is drawn.
    void Paint(CDC& dc, const CRect& r, HINSTANCE module, const Colours& colours, int buttons, int pressed,
               const std::function<bool(int)>& greyed = {});
    // The button under p as last painted, -1 for none.
    int ButtonAt(CPoint p, int buttons) const;

private:
    enum Region { kShadowRegion, kEdgeRegion, kFaceRegion, kRegions };
    void Fill(CDC& dc, int region, COLORREF c);
    HRGN m_regions[kRegions] = {};
    CRect m_rects[4];
};

}  // namespace sources
