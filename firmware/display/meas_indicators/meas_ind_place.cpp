/*
 * Turns measurement results into level bars, arrows, labels and label shadows on the main
 * graticule (view 0) and the zoom views. Levels, times and label values come from the shared array
 * fMeasIndVals; an update converts them to rows and columns, stores these in the glyph records and
 * passes the records to the glyph manager. In the bar and label updates view 0's states select
 * what the zoom views show, while the eye update goes by each view's own states. An update can
 * turn a view-0 record off, and later updates then skip it until its state is set on again.
 */
#include "display/meas_ind_place.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/fuzzy_compare.h"
#include "display/driver/dsy_blit.h"
#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_glyph_mgr.h"
#include "display/driver/dsy_text_plane.h"
#include "display/dsy_caret.h"
#include "display/dsy_cursors.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_histogram.h"
#include "display/dsy_indicator_tiles.h"
#include "display/dsy_markers.h"
#include "display/dsy_trig_tiles.h"
#include "display/dsy_tx.h"
#include "display/meas_indicators.h"
#include "display/records/dsy_cursor_records.h"
#include "display/records/dsy_histo_mode_record.h"

DsyGlyphLine dglMeasIndHBarGlyphs[MEAS_IND_VIEWS][MEAS_IND_BARS];
DsyGlyphLine dglMeasIndVBarGlyphs[MEAS_IND_VIEWS][MEAS_IND_BARS];
DsyGlyphSimple dglMeasIndUpDnGlyphs[MEAS_IND_VIEWS][MEAS_IND_ARROWS];
DsyGlyphText ptMeasIndTxtGlyphs[MEAS_IND_VIEWS][MEAS_IND_LABELS];
DsyGlyphText ptMeasIndTxt2Glyphs[MEAS_IND_VIEWS][MEAS_IND_LABELS];
// The left and right edge shapes have no view index because they are handed to DrawCaret for the
// main graticule alone; zoom arrows use the plain shape.
DsyGlyphSimple dglMeasIndUpDnLGlyphs[MEAS_IND_ARROWS];
DsyGlyphSimple dglMeasIndUpDnRGlyphs[MEAS_IND_ARROWS];
DsyGlyphMgrHandle* pMeasIndHBarHandles[MEAS_IND_VIEWS][MEAS_IND_BARS];
DsyGlyphMgrHandle* pMeasIndVBarHandles[MEAS_IND_VIEWS][MEAS_IND_BARS];
DsyGlyphMgrHandle* pMeasIndUpDnHandles[MEAS_IND_VIEWS][MEAS_IND_ARROWS];
DsyGlyphMgrHandle* pMeasIndTxtHandles[MEAS_IND_VIEWS][MEAS_IND_LABELS];
DsyGlyphMgrHandle* pMeasIndTxt2Handles[MEAS_IND_VIEWS][MEAS_IND_LABELS];
DsyGlyphMgrHandle* pMeasIndUpDnLHandles[MEAS_IND_ARROWS];
DsyGlyphMgrHandle* pMeasIndUpDnRHandles[MEAS_IND_ARROWS];

using namespace measind;

namespace {

constexpr uint32_t kOn = dsyenum::ON;
constexpr uint32_t kOff = dsyenum::OFF;
constexpr int32_t kColumns = 500;
constexpr char kHalfFill = 29;   // the annotation fonts' filler of half-screen labels

// Slots as read below: 0 to 5 levels, 6 to 11 times, 12 to 15 the numbers printed in labels, 16
// the measurement type, 17 the choice between percent and scaled units. The histogram code reads
// slots 1 and 7 as a spread instead.
float* const vals = fMeasIndVals;

// Common start of the records: off, clipped to the main graticule and offset by its screen
// position, column 24 and row 42. Zoom views replace the clip and the row offset later, in toZoom.
DsyGlyph header(uint16_t type, int32_t x, int32_t y, int32_t hotX, int32_t hotY, uint8_t fg, uint8_t bg)
{
    DsyGlyph g{};
    g.usType = type;
    g.state = kOff;
    g.x = x;
    g.y = y;
    g.hotX = hotX;
    g.hotY = hotY;
    g.offX = 24;
    g.offY = 42;
    g.clip = &DsySglGrClipRect;
    g.fg = fg;
    g.bg = bg;
    return g;
}

DsyGlyphLine bar(uint16_t orientation, int32_t view)
{
    DsyGlyphLine l;
    std::memset(&l, 0, sizeof l);
    l.g = header(DSY_GL_LINE, 0, 0, 0, 0, 15, 14);
    if (view != 0)
        l.g.clip = &DsyDualGrLwClipRect;
    l.bits = DsyIndLine;
    l.period = 16;
    l.length = kColumns;
    l.orientation = orientation;
    l.device = FORM_DT_TEXT0;
    return l;
}

// hotY decides on which side of its row the 6-row tile lies: 6 puts it just above the row, 0
// starts it on the row.
DsyGlyphSimple arrow(int32_t x, int32_t y, int32_t hotY, const uint16_t* bits, int32_t width)
{
    DsyGlyphSimple s;
    std::memset(&s, 0, sizeof s);
    s.g = header(DSY_GL_SIMPLE, x, y, 5, hotY, 15, 0);
    s.bits = bits;
    s.forced = 1;
    s.pExtent = Point{width, 6};
    return s;
}

// The caller gives the colour and font together, because label and shadow differ in both: 15 with
// font_anno, 14 with font_anno2.
DsyGlyphText label(uint8_t fg, const DsyFont* font)
{
    DsyGlyphText t;
    std::memset(&t, 0, sizeof t);
    t.g = header(DSY_GL_TEXT, 0, 0, 0, 0, fg, 0);
    t.font = font;
    return t;
}

void initRecords()
{
    for (int32_t v = 0; v < MEAS_IND_VIEWS; ++v) {
        for (int32_t i = 0; i < MEAS_IND_BARS; ++i) {
            dglMeasIndHBarGlyphs[v][i] = bar(0, v);
            dglMeasIndVBarGlyphs[v][i] = bar(1, v);
        }
        dglMeasIndUpDnGlyphs[v][0] = arrow(0, 0, 6, DsyTileCaret, 11);
        dglMeasIndUpDnGlyphs[v][1] = arrow(0, 0, 0, DsyIndUpArrow, 11);
        for (int32_t k = 0; k < MEAS_IND_LABELS; ++k) {
            ptMeasIndTxtGlyphs[v][k] = label(15, &font_anno);
            ptMeasIndTxt2Glyphs[v][k] = label(14, &font_anno2);
        }
    }
    dglMeasIndUpDnLGlyphs[0] = arrow(6, 2, 6, DsyTileCaretLeft, 6);
    dglMeasIndUpDnLGlyphs[1] = arrow(6, 2, 0, DsyIndUpLArrow, 6);
    dglMeasIndUpDnRGlyphs[0] = arrow(499, 2, 6, DsyTileCaretRt, 6);
    dglMeasIndUpDnRGlyphs[1] = arrow(499, 2, 0, DsyIndUpRArrow, 6);
}

// Fills the records during static initialisation, so they are usable before the first reset. It
// must stay below the arrays, since objects in one file are initialised in the order they are
// defined.
[[maybe_unused]] const bool recordsReady = (initRecords(), true);

// Without a handle the record still changes but nothing reaches the manager. This is the normal
// state after measIndPlaceReset, until handles are stored again.
void draw(DsyGlyphMgrHandle* handle, const DsyGlyph& glyph)
{
    if (handle != nullptr)
        dsyGlyphMgrUpdate(handle, &glyph);
}

// A zoom view's glyph sits in the zoom graticule.
void toZoom(DsyGlyph& g)
{
    g.clip = zoomLowerClip;
    g.offY = zoomLowerClip->top;
}

// Both helpers take the waveform before the view, as the dsyTx calls do. A level's row depends on
// the waveform's scaling, so the wrong w moves a bar even when the value is right.
int32_t row(double value, int32_t w, int32_t v) { return dsyTxVUnitsToRow(w, v, value); }
int32_t column(double time, int32_t w, int32_t v) { return dsyTxTimeToColumn(w, v, time); }

int32_t type() { return static_cast<int32_t>(vals[16]); }

bool delayLike(int32_t t) { return t == DELAY || t == PHASE; }

// The level and waveform of level bar i.
void barLevel(int32_t i, int32_t w1, int32_t w2, double* level, int32_t* w)
{
    // Two-waveform types keep three levels per waveform: slots 0 to 2 for w1 and 3 to 5 for w2.
    // The bars take the outer ones and skip slots 1 and 4, where UpdateMeasIndArrows puts the
    // labels. Bar 2 therefore reads slot 3 on w2's scale.
    if (delayLike(type())) {
        static const int32_t levels[4] = {0, 2, 3, 5};
        *level = vals[levels[i]];
        *w = i < 2 ? w1 : w2;
    } else {
        *level = vals[i];
        *w = w1;
    }
}

// The horizontal extent of a level bar in a view: the measurement gate, or all 500 columns.
void barExtent(int32_t w1, int32_t v, int32_t* start, int32_t* length)
{
    // The gate is stored in percent and converted to a fraction, so 25 becomes 0.25. The end must
    // not lie left of the start, because callers store the difference as an unsigned 16-bit
    // length.
    if (ExecCGD.gating != dsycursor::MEASgatingOff) {
        *start = dsyTxPctToScreenColumn(w1, v, ExecCGD.gateStart / 100.0);
        *length = dsyTxPctToScreenColumn(w1, v, ExecCGD.gateEnd / 100.0) - *start;
    } else {
        *start = 0;
        *length = kColumns;
    }
}

// Zoom views share one graticule, so two bars on the same row would be drawn over each other and
// cancel. The lower-numbered view keeps its bar; views must therefore be handled in rising order,
// and view 1 never finds a match.
bool earlierZoomBarOnRow(int32_t v, int32_t y)
{
    for (int32_t u = 1; u < v; ++u)
        for (const DsyGlyphLine& b : dglMeasIndHBarGlyphs[u])
            if (b.g.state == kOn && b.g.y == y)
                return true;
    return false;
}

// Same rule as for bars, but an arrow clashes only when both column and row agree.
bool earlierZoomArrowAt(int32_t v, int32_t x, int32_t y)
{
    for (int32_t u = 1; u < v; ++u)
        for (const DsyGlyphSimple& a : dglMeasIndUpDnGlyphs[u])
            if (a.g.state == kOn && a.g.x == x && a.g.y == y)
                return true;
    return false;
}

void setText(DsyGlyphText& t, const char* text)
{
    // Clearing first removes the tail of a longer earlier text, and copying one character less
    // than the buffer holds leaves the terminator in place.
    std::memset(t.text, 0, sizeof t.text);
    std::strncpy(t.text, text, sizeof t.text - 1);
}

// Shadow from its label: state, clip, row, text; one column left of a label that
// sits left of its point.
void shadowFrom(DsyGlyphText& shadow, const DsyGlyphText& label, bool leftOfPoint)
{
    // The state is copied too, so call this after the label's range and duplicate tests; otherwise
    // a shadow could stay on without its label.
    shadow.g.state = label.g.state;
    shadow.g.clip = label.g.clip;
    shadow.g.offY = label.g.offY;
    shadow.g.y = label.g.y;
    shadow.g.x = label.g.x - (leftOfPoint ? 1 : 0);
    std::memcpy(shadow.text, label.text, sizeof shadow.text);
}

// Allows 50 columns of overhang on either side of the 500-column graticule, so a partly visible
// label is kept: -50 and 550 pass, -51 and 551 do not.
bool outsideLabelRange(int32_t x) { return x < -50 || x > 550; }

}  // namespace

// Restores the start records and forgets the handles without deleting them, so the glyphs behind
// them have to be released separately, through the manager.
void measIndPlaceReset()
{
    initRecords();
    std::memset(pMeasIndHBarHandles, 0, sizeof pMeasIndHBarHandles);
    std::memset(pMeasIndVBarHandles, 0, sizeof pMeasIndVBarHandles);
    std::memset(pMeasIndUpDnHandles, 0, sizeof pMeasIndUpDnHandles);
    std::memset(pMeasIndTxtHandles, 0, sizeof pMeasIndTxtHandles);
    std::memset(pMeasIndTxt2Handles, 0, sizeof pMeasIndTxt2Handles);
    std::memset(pMeasIndUpDnLHandles, 0, sizeof pMeasIndUpDnLHandles);
    std::memset(pMeasIndUpDnRHandles, 0, sizeof pMeasIndUpDnRHandles);
}

bool measIndViewServed(int32_t view)
{
    // A zoom of 100 percent leaves the main graticule no room. At 80 percent view 0 is still
    // served, beside the zoom views that are on.
    if (view == 0)
        return !(dsyZoomOn() && dsyZoomGratSize() == 100);
    // Zoom records count from 0 and views from 1, so view 1 asks record 0. The overall zoom switch
    // is tested first and overrides a record that is on.
    return dsyZoomOn() && dsyExecMultiZGD(view - 1)->state == kOn;
}

// Scales a value to its unit prefix: the steps run from large to small and the first limit reached
// wins. 2500 gives 2.5 with 'k', 0.0025 gives 2.5 with 'm'. The sign survives because only the
// choice uses the magnitude. Zero and values below 1e-12 come back unscaled with '~', the same
// suffix as for values from 1 to below 1000.
float formatTextGlyph(float value, char* suffix)
{
    struct Step {
        float limit, divisor;
        char prefix;
    };
    static const Step steps[] = {{1e6f, 1e6f, 'M'},   {1000.0f, 1000.0f, 'k'}, {1.0f, 1.0f, '~'},
                                 {0.001f, 0.001f, 'm'}, {1e-6f, 1e-6f, 'u'},   {1e-9f, 1e-9f, 'n'},
                                 {1e-12f, 1e-12f, 'p'}};
    const float magnitude = std::fabs(value);
    for (const Step& s : steps) {
        if (fuzzyFloatCompare(magnitude, s.limit) >= 0) {
            *suffix = s.prefix;
            return value / s.divisor;
        }
    }
    *suffix = '~';
    return value;
}

int32_t dsyTxtGlyphLength(const DsyGlyphText* text)
{
    const DsyFont* f = text->font;
    int32_t width = 0;
    for (size_t k = 0; k < sizeof text->text && text->text[k] != 0; ++k) {
        // The cast keeps codes above 127 positive where char is signed, so the range test and the
        // table index stay valid. Codes outside the font add no width.
        const int32_t code = static_cast<unsigned char>(text->text[k]);
        if (code >= f->first && code <= f->last)
            width += f->widths[code - f->first];
    }
    return width;
}

// Places the level bars, then the up and down arrows. Within one bar the zoom views come before
// view 0, since view 0's state is the selection they follow and may be turned off at the end of
// the same pass.
void UpdateMeasIndHBars(int32_t w1, int32_t w2)
{
    int32_t start[MEAS_IND_VIEWS], length[MEAS_IND_VIEWS];
    for (int32_t v = 0; v < MEAS_IND_VIEWS; ++v) {
        start[v] = 0;
        length[v] = kColumns;
        // The gate is read on w1 for all bars, even for those whose level belongs to w2.
        if (measIndViewServed(v))
            barExtent(w1, v, &start[v], &length[v]);
    }
    for (int32_t i = 0; i < MEAS_IND_BARS; ++i) {
        if (dglMeasIndHBarGlyphs[0][i].g.state != kOn)
            continue;
        double level = 0.0;
        int32_t w = w1;
        barLevel(i, w1, w2, &level, &w);
        for (int32_t v = 1; v < MEAS_IND_VIEWS; ++v) {
            if (!measIndViewServed(v))
                continue;
            DsyGlyphLine& b = dglMeasIndHBarGlyphs[v][i];
            // Switched on afresh each time, because an earlier call may have turned this bar off
            // for sharing a row that it has since left.
            b.g.state = kOn;
            toZoom(b.g);
            b.g.x = start[v];
            b.length = static_cast<uint16_t>(length[v]);
            b.g.y = row(level, w, v);
            if (earlierZoomBarOnRow(v, b.g.y))
                b.g.state = kOff;
            draw(pMeasIndHBarHandles[v][i], b.g);
        }
        if (measIndViewServed(0)) {
            DsyGlyphLine& b = dglMeasIndHBarGlyphs[0][i];
            b.g.x = start[0];
            b.length = static_cast<uint16_t>(length[0]);
            b.g.y = row(level, w, 0);
            // Bars 2 and 3 on the row of bar 0 or 1 would cancel it (XOR).
            if (i >= 2) {
                // Bar 2 is compared with bar 0 and bar 3 with bar 1. If bars 0 and 2 both land on
                // row 150, bar 2 goes off and one line remains visible.
                const DsyGlyphLine& twin = dglMeasIndHBarGlyphs[0][i - 2];
                if (twin.g.state == kOn && twin.g.y == b.g.y)
                    b.g.state = kOff;
            }
            draw(pMeasIndHBarHandles[0][i], b.g);
        }
    }
    for (int32_t j = 0; j < MEAS_IND_ARROWS; ++j) {
        if (dglMeasIndUpDnGlyphs[0][j].g.state != kOn)
            continue;
        // By default arrow j points at level j and time 6 + j. The exceptions reuse time slot 6:
        // one type puts either arrow on level 0, the other puts arrow 1 on level 2.
        int32_t levelIndex = j, timeIndex = 6 + j;
        if (type() == MENIMUM) {
            levelIndex = 0;
            timeIndex = 6;
        } else if (type() == NOVERSHOOT && j == 1) {
            levelIndex = 2;
            timeIndex = 6;
        }
        double level = 0.0;
        int32_t w = w1;
        barLevel(levelIndex, w1, w2, &level, &w);
        // Arrow times and levels are placed on w1's scale, whatever waveform barLevel returned.
        w = w1;
        for (int32_t v = 1; v < MEAS_IND_VIEWS; ++v) {
            if (!measIndViewServed(v))
                continue;
            DsyGlyphSimple& a = dglMeasIndUpDnGlyphs[v][j];
            a.g.state = kOn;
            toZoom(a.g);
            a.g.x = column(vals[timeIndex], w, v);
            a.g.y = row(level, w, v);
            if (earlierZoomArrowAt(v, a.g.x, a.g.y))
                a.g.state = kOff;
            draw(pMeasIndUpDnHandles[v][j], a.g);
        }
        if (measIndViewServed(0)) {
            DsyGlyphSimple& a = dglMeasIndUpDnGlyphs[0][j];
            a.g.x = column(vals[timeIndex], w, 0);
            a.g.y = row(level, w, 0);
            // The edge shapes have fixed columns from initRecords, so just their row has to follow
            // the arrow.
            dglMeasIndUpDnLGlyphs[j].g.y = a.g.y;
            dglMeasIndUpDnRGlyphs[j].g.y = a.g.y;
            // DrawCaret gets a screen column: graticule column plus offset less hot spot, so
            // column 100 becomes 100 + 24 - 5 = 119.
            DrawCaret(a.g.x + a.g.offX - a.g.hotX, &a.g, &dglMeasIndUpDnRGlyphs[j].g, &dglMeasIndUpDnLGlyphs[j].g,
                      pMeasIndUpDnHandles[0][j], pMeasIndUpDnRHandles[j], pMeasIndUpDnLHandles[j]);
        }
    }
}

// Places up to five value labels with their shadows. View 0's record is worked out first, as its
// text, width and side are reused for the zoom views.
void UpdateMeasIndArrows(int32_t w1, int32_t w2)
{
    const int32_t t = type();
    for (int32_t k = 0; k < 5; ++k) {
        DsyGlyphText& main = ptMeasIndTxtGlyphs[0][k];
        if (main.g.state != kOn) {
            // A shadow still on beside a label that is off shows that the label was deselected
            // after the last draw. Turning the shadow off here makes this clean-up run once; the
            // next call passes straight on.
            if (ptMeasIndTxt2Glyphs[0][k].g.state == kOn) {
                ptMeasIndTxt2Glyphs[0][k].g.state = kOff;
                ptMeasIndTxtGlyphs[1][k].g.state = kOff;
                ptMeasIndTxt2Glyphs[1][k].g.state = kOff;
                draw(pMeasIndTxtHandles[0][k], main.g);
                draw(pMeasIndTxt2Handles[0][k], ptMeasIndTxt2Glyphs[0][k].g);
                draw(pMeasIndTxtHandles[1][k], ptMeasIndTxtGlyphs[1][k].g);
                draw(pMeasIndTxt2Handles[1][k], ptMeasIndTxt2Glyphs[1][k].g);
            }
            continue;
        }
        int32_t levelIndex = 1;
        if ((t == RISE && k == 1) || (t == FALL && k == 0))
            levelIndex = 0;
        else if (t == CMEAN || t == CRMS)
            levelIndex = 2;
        else if (delayLike(t) && k == 1)
            levelIndex = 4;
        // Labels normally use times 6, 7, 8 and so on. Where one edge carries two labels the index
        // steps back by one: for the duty types labels 1 and 2 both use slot 7, one on each side
        // of the edge.
        int32_t timeIndex = 6 + k;
        if (((t == PDUTY || t == NDUTY) && (k == 2 || k == 3)) || (t == PHASE && k == 3))
            timeIndex = 5 + k;
        const int32_t w = delayLike(t) && k == 1 ? w2 : w1;

        // The printed number has to match the level chosen above: slot 12 goes with level 0 and
        // slot 14 with level 1. RISE and FALL swap which label gets which, so change both choices
        // together.
        int32_t valueIndex = 13;
        if (t == RISE)
            valueIndex = k == 0 ? 14 : 12;
        else if (t == FALL)
            valueIndex = k == 0 ? 12 : 14;
        else if (delayLike(t) && k == 1)
            valueIndex = 15;
        float value = vals[valueIndex];
        char suffix = '%';
        if (vals[17] == 1.0f)
            value = formatTextGlyph(value, &suffix);
        const float magnitude = std::fabs(value);
        // Significant digits grow with the size so that two decimals stay up to 999: 123.456
        // prints as 123.46 and 5.678 as 5.68. Below 1 the 0 is taken as one digit by %g.
        const int precision = magnitude >= 100.0f ? 5 : magnitude >= 10.0f ? 4 : magnitude >= 1.0f ? 3 : 0;

        const int32_t c0 = column(vals[timeIndex], w1, 0);
        // Even labels sit left of their point and odd ones right, unless the edge is too near: an
        // even label flips at columns up to 4, an odd one beyond 494. The main view's column
        // decides for the zoom views too, as they share the text and its brackets.
        const bool leftOfPoint = (k % 2 == 0 && c0 > 4) || (k % 2 == 1 && c0 > 494);
        char text[DSY_GL_TEXT_CHARS];
        if (dsyTXHalfScreen()) {
            // Half-screen labels carry no number, just brackets around three filler characters.
            const char h[] = {leftOfPoint ? '[' : '(', kHalfFill, kHalfFill, kHalfFill, leftOfPoint ? ')' : ']', 0};
            std::memcpy(text, h, sizeof h);
        } else {
            std::snprintf(text, sizeof text, leftOfPoint ? "[%0.*g%c>" : "<%0.*g%c]", precision,
                          static_cast<double>(value), suffix);
        }
        setText(main, text);
        // Needs the text set above, as the width is measured from it. A left label ends on its
        // point: 40 columns wide at column 200, it starts at 161 and covers 161 to 200.
        const int32_t shift = leftOfPoint ? 1 - dsyTxtGlyphLength(&main) : 0;

        for (int32_t v = 0; v < MEAS_IND_VIEWS; ++v) {
            if (!measIndViewServed(v))
                continue;
            DsyGlyphText& l = ptMeasIndTxtGlyphs[v][k];
            if (v != 0) {
                std::memcpy(l.text, main.text, sizeof l.text);
                toZoom(l.g);
            }
            l.g.state = kOn;
            l.g.y = row(vals[levelIndex], w, v);
            l.g.x = column(vals[timeIndex], w, v) + shift;
            if (outsideLabelRange(l.g.x))
                l.g.state = kOff;
            // A label at the same place as one from an earlier zoom view would be drawn twice, so
            // the later one goes off.
            for (int32_t u = 1; u < v; ++u) {
                const DsyGlyphText& e = ptMeasIndTxtGlyphs[u][k];
                if (e.g.x == l.g.x && e.g.y == l.g.y)
                    l.g.state = kOff;
            }
            if (k > 0) {
                const DsyGlyphText& p = ptMeasIndTxtGlyphs[v][k - 1];
                // Neighbouring labels can meet when one has flipped sides. The first character
                // tells the sides apart, so just a label on the same side and spot is dropped.
                if (p.g.state == kOn && p.g.x == l.g.x && p.g.y == l.g.y && p.text[0] == l.text[0])
                    l.g.state = kOff;
            }
            DsyGlyphText& s = ptMeasIndTxt2Glyphs[v][k];
            shadowFrom(s, l, leftOfPoint);
            // The shadow goes to the manager before its label.
            draw(pMeasIndTxt2Handles[v][k], s.g);
            draw(pMeasIndTxtHandles[v][k], l.g);
        }
        // The view-0 record keeps the text for the zoom views even when the main
        // view is not shown; its state stays the selection's.
    }
}

// Places the eye and noise labels and bars. Positions are computed whether or not a glyph is on;
// states are tested just before drawing, and the zoom views' states are not taken from view 0.
void UpdateMeasIndEyeArrows(int32_t w1, int32_t)
{
    const int32_t t = type();
    const bool half = dsyTXHalfScreen();
    const char second = ptMeasIndTxtGlyphs[0][0].text[1];
    for (int32_t k = 0; k < MEAS_IND_LABELS; ++k) {
        DsyGlyphText& l = ptMeasIndTxtGlyphs[0][k];
        if (l.g.state != kOn)
            continue;
        const bool even = k % 2 == 0;
        if (!half && second != ')')
            setText(l, even ? "[>" : "<]");
        else if (half && second != '>')
            setText(l, even ? "[)" : "(]");
        else if (l.text[1] != (even ? '>' : ']'))
            setText(l, even ? "[>" : "<]");
    }
    // For EYEHEIGHT the labels and bars 0 and 1 use levels 2 and 3, which leaves levels 0 and 1
    // for bars 2 and 3.
    const int32_t L = t == EYEHEIGHT ? 2 : 0;
    const bool noise = t == PKPKNOISE || t == RMSNOISE || t == SNRATIO || t == PKPKJITTER || t == RMSJITTER ||
                       t == SIXSIGMAJIT;
    for (int32_t v = 0; v < MEAS_IND_VIEWS; ++v) {
        if (!measIndViewServed(v))
            continue;
        DsyGlyphText* labels = ptMeasIndTxtGlyphs[v];
        DsyGlyphLine* hb = dglMeasIndHBarGlyphs[v];
        DsyGlyphLine* vb = dglMeasIndVBarGlyphs[v];
        const int32_t c1 = column(vals[6], w1, v), c2 = column(vals[7], w1, v);
        auto put = [&](int32_t k, double level, int32_t x) {
            labels[k].g.y = row(level, w1, v);
            labels[k].g.x = x;
            if (v != 0) {
                toZoom(labels[k].g);
                std::memcpy(labels[k].text, ptMeasIndTxtGlyphs[0][k].text, sizeof labels[k].text);
            }
        };
        // Labels 0 to 3 frame the span between times 6 and 7. Left ones start 8 columns before it,
        // right ones at its end: a span from 100 to 400 puts them at 92 and 400.
        put(0, vals[L], c1 - 8);
        put(1, vals[L], c2);
        put(2, vals[L + 1], c1 - 8);
        put(3, vals[L + 1], c2);
        put(4, vals[2], column(vals[8], w1, v) - 9);
        put(5, vals[2], column(vals[9], w1, v));
        if (t == DISTDUTY62 || t == DISTDUty) {
            put(6, vals[3], column(vals[10], w1, v) - 8);
            put(7, vals[3], column(vals[11], w1, v));
        }
        auto hbar = [&](int32_t i, int32_t y, int32_t x, int32_t len) {
            hb[i].g.y = y;
            hb[i].g.x = x;
            hb[i].length = static_cast<uint16_t>(len);
            if (v != 0)
                toZoom(hb[i].g);
        };
        auto vbar = [&](int32_t i, int32_t x, int32_t y, int32_t len) {
            vb[i].g.x = x;
            vb[i].g.y = y;
            vb[i].length = static_cast<uint16_t>(len);
            if (v != 0)
                toZoom(vb[i].g);
        };
        // Bars 0 and 1 take their rows from labels 0 and 2, so the labels must be placed first.
        hbar(0, labels[0].g.y, c1, c2 - c1);
        hbar(1, labels[2].g.y, c1, c2 - c1);
        if (t == QFACTOR) {
            // The extra bars move in from the two levels by slots 2 and 3: levels 3.0 and 1.0 with
            // 0.2 and 0.1 give bars at 2.8 and 1.1.
            hbar(2, row(vals[0] - vals[2], w1, v), c1, c2 - c1);
            hbar(3, row(vals[1] + vals[3], w1, v), c1, c2 - c1);
        } else if (t == EYEHEIGHT) {
            hbar(2, row(vals[0], w1, v), c1, c2 - c1);
            hbar(3, row(vals[1], w1, v), c1, c2 - c1);
        } else if (noise) {
            const int32_t c3 = column(vals[8], w1, v), c4 = column(vals[9], w1, v);
            hbar(2, row(vals[2], w1, v), c3, c4 - c3);
            hbar(3, row(vals[3], w1, v), c3, c4 - c3);
            // The four bars form a box. The vertical ones read the rows of bars 2 and 3, so those
            // must be set first, and bar 2 must not lie below bar 3 or the unsigned length would
            // wrap.
            vbar(0, c3, hb[2].g.y, hb[3].g.y - hb[2].g.y);
            vbar(1, c4, hb[2].g.y, hb[3].g.y - hb[2].g.y);
        } else if (t == EYEWIDTH) {
            // A length of 800 is more than the graticule's height; the clip rectangle cuts the bar
            // to size.
            vbar(0, column(vals[8], w1, v), 0, 800);
            vbar(1, column(vals[9], w1, v), 0, 800);
        }
        // Drawing: bars one row apart where they meet, labels inside their range.
        for (int32_t i = 0; i < MEAS_IND_BARS; ++i) {
            if (hb[i].g.state != kOn)
                continue;
            if (i >= 1 && hb[i].g.y == hb[i - 1].g.y)
                hb[i].g.y += 1;
            draw(pMeasIndHBarHandles[v][i], hb[i].g);
        }
        for (int32_t k = 0; k < MEAS_IND_LABELS; ++k) {
            DsyGlyphText& l = labels[k];
            if (l.g.state != kOn)
                continue;
            if (outsideLabelRange(l.g.x))
                l.g.state = kOff;
            DsyGlyphText& s = ptMeasIndTxt2Glyphs[v][k];
            shadowFrom(s, l, k % 2 == 0);
            draw(pMeasIndTxt2Handles[v][k], s.g);
            draw(pMeasIndTxtHandles[v][k], l.g);
        }
        for (int32_t i = 0; i < MEAS_IND_BARS; ++i) {
            if (vb[i].g.state != kOn)
                continue;
            if (i >= 1 && vb[i].g.x == vb[i - 1].g.x)
                vb[i].g.x += 1;
            draw(pMeasIndVBarHandles[v][i], vb[i].g);
        }
    }
}

// Switches on and draws the histogram bars. The array passed in selects the orientation, and with
// it the handles and the value slots, so it has to be one of the two bar arrays of this file.
void turnOnHistoIndicators(DsyGlyphLine (*bars)[MEAS_IND_BARS])
{
    const int32_t t = type();
    const bool horizontal = bars == dglMeasIndHBarGlyphs;
    DsyGlyphMgrHandle* (*handles)[MEAS_IND_BARS] = horizontal ? pMeasIndHBarHandles : pMeasIndVBarHandles;
    const int32_t k = t == SIGMA3 ? 3 : t == SIGMA2 ? 2 : (t == SIGMA1 || t == STDDEV) ? 1 : 0;
    bars[0][0].g.state = kOn;
    if (t == PK2PK)
        bars[0][1].g.state = kOn;
    if (t == SIGMA1 || t == SIGMA2 || t == SIGMA3 || t == STDDEV)
        bars[0][1].g.state = bars[0][2].g.state = kOn;
    const DsyHistoModeRecord* hm = dsyExecHM();
    // The source's colour number less one serves as the waveform index, so colour 1 means waveform
    // 0.
    const int32_t w = dsyGetCursorColor(hm->source) - 1;
    const double s = hm->size;
    // Bar length follows the histogram size at 50 pixels per unit plus 5: size 2 gives 105.
    const int32_t full = static_cast<int32_t>(s * 50.0 + 5.0);
    const int32_t split = dsyZoomGratSize();
    // Levels 0 and 1 (horizontal) or times 6 and 7 (vertical): the centre and the spread.
    const int32_t base = horizontal ? 0 : 6;
    for (int32_t i = 0; i < 3; ++i) {
        if (bars[0][i].g.state != kOn)
            continue;
        double value = vals[base + i];
        // Bars 1 and 2 lie k spreads below and above the centre: centre 10, spread 1.5 and k = 2
        // give 7 and 13. For PK2PK bar 1 takes its slot as a plain position.
        if (i == 2)
            value = vals[base] + k * vals[base + 1];
        else if (i == 1 && t != PK2PK)
            value = vals[base] - k * vals[base + 1];
        if (dsyZoomOn()) {
            DsyGlyphLine& z = bars[1][i];
            z.g.state = kOn;
            toZoom(z.g);
            if (horizontal) {
                z.g.y = row(value, w, 1);
            } else {
                z.g.x = column(value, w, 1);
                // Zoom and main graticule share the height, so a vertical bar is cut in
                // proportion: of 405 rows at a split of 80, the zoom bar gets 324 and the main bar
                // 81.
                z.length = static_cast<uint16_t>(static_cast<int32_t>(full * split / 100.0));
            }
            draw(handles[1][i], z.g);
        }
        if (measIndViewServed(0)) {
            DsyGlyphLine& m = bars[0][i];
            if (horizontal) {
                m.g.x = 0;
                m.g.y = row(value, w, 0);
                m.length = static_cast<uint16_t>(full);
            } else {
                m.g.x = column(value, w, 0);
                int32_t len = full;
                if (dsyZoomOn())
                    len = static_cast<int32_t>(len * (100 - split) / 100.0);
                m.length = static_cast<uint16_t>(len);
            }
            draw(handles[0][i], m.g);
        }
    }
}
