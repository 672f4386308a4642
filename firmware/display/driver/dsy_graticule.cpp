// Graticule drawing: frames, tick marks, dot grids, the centre cross and the two
// video graticules, all as patterned lines of the text plane.
#include "display/driver/dsy_graticule.h"

#include <array>
#include <cstdlib>

#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_text_plane.h"
#include "platform/sys_assert.h"

// All five graticules have 10 x 8 divisions and are 500 pixels wide, from column 24 to 524; only
// the division height and the top row vary. The single one spans rows 42 to 442. The 80/20 pair
// has 8 x 10 = 80 rows (42 to 122) and 8 x 40 = 320 rows (126 to 446), the 50/50 pair 200 rows
// each (42 to 242 and 246 to 446). kBand8020 and kBand5050 fill the gaps, so they have to follow a
// change here.
const DsyGrat DsySingleGrat = {24, 42, 50, 50, 10, 8, 13, 3};
const DsyGrat DsyDblUpper8020Grat = {24, 42, 50, 10, 10, 8, 13, 3};
const DsyGrat DsyDblLower8020Grat = {24, 126, 50, 40, 10, 8, 13, 3};
const DsyGrat DsyDblUpper5050Grat = {24, 42, 50, 25, 10, 8, 13, 3};
const DsyGrat DsyDblLower5050Grat = {24, 246, 50, 25, 10, 8, 13, 3};

// The index is the level C of dsyTXDrawNTSCGratFrame, 110 - 10 x C IRE, so entry 3 is 80. The
// texts all sit at odd indices, which are the levels a split half draws when it shows every other
// one. Entry 11 is 0 IRE, where the tick line goes instead of a label.
const char* const ntscLabels[DSY_NTSC_LABELS] = {"", "100", "", " 80", "", " 60", "", " 40",
                                                 "", " 20", "", "",    "", "-20", "", "-40"};
// Index C stands for 0.8 - 0.1 x C V; entry 8 is 0 V and has the tick line. Drawing every other
// level takes the even entries.
const char* const palLabels[DSY_PAL_LABELS] = {"0.8", "0.7", "0.6", "0.5", "0.4", "0.3",
                                               "0.2", "0.1", "",    "-.1", "-.2", "-.3"};

namespace {

// ---- Label bitmaps: the label texts in a 3 x 5 digit font, 4 columns a character ----

constexpr uint8_t digitRows(char c, int row)
{
    // Three bits a row, 4 being the left column, rows from top to bottom: 7 is a full bar followed
    // by four rows of the right column.
    constexpr uint8_t digits[10][5] = {
        {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
        {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
    };
    if (c >= '0' && c <= '9')
        return digits[c - '0'][row];
    if (c == '-')
        return row == 2 ? 7 : 0;
    if (c == '.')
        return row == 4 ? 2 : 0;
    // A space, like any character without a pattern, is blank but still takes its columns, so "
    // 80" lines up with "100".
    return 0;
}

// Character k is shifted by 13 - 4 x k: the first fills bits 15-13, the fourth bits 3-1, with a
// blank column after each. A fifth would need a negative shift, hence the limit. For "0.7" row 0
// is 7 << 13 | 7 << 5 = 0xE0E0 and row 4 is 7 << 13 | 2 << 9 | 1 << 5 = 0xE420.
constexpr std::array<uint16_t, 16> labelBitmap(const char* text)
{
    std::array<uint16_t, 16> rows{};
    for (int k = 0; text[k] != '\0' && k < 4; ++k)
        for (int row = 0; row < 5; ++row)
            rows[row] = static_cast<uint16_t>(rows[row] | digitRows(text[k], row) << (13 - 4 * k));
    return rows;
}

}  // namespace

// A plain array cannot be initialised from a std::array, so the five used rows are listed one by
// one, followed by eleven zeros to make 16.
#define DSY_LABEL(text) labelBitmap(text)[0], labelBitmap(text)[1], labelBitmap(text)[2], labelBitmap(text)[3], \
                        labelBitmap(text)[4], 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0

// Runs parallel to ntscLabels: the text decides whether a label is drawn and the bitmap is taken
// at the same index, so both tables must change together.
const uint16_t NTSCLabelGlyphs[DSY_NTSC_LABELS][16] = {
    {}, {DSY_LABEL("100")}, {}, {DSY_LABEL(" 80")}, {}, {DSY_LABEL(" 60")}, {}, {DSY_LABEL(" 40")},
    {}, {DSY_LABEL(" 20")}, {}, {},                 {}, {DSY_LABEL("-20")}, {}, {DSY_LABEL("-40")},
};
const uint16_t PALLabelGlyphs[DSY_PAL_LABELS][16] = {
    {DSY_LABEL("0.8")}, {DSY_LABEL("0.7")}, {DSY_LABEL("0.6")}, {DSY_LABEL("0.5")},
    {DSY_LABEL("0.4")}, {DSY_LABEL("0.3")}, {DSY_LABEL("0.2")}, {DSY_LABEL("0.1")},
    {},                 {DSY_LABEL("-.1")}, {DSY_LABEL("-.2")}, {DSY_LABEL("-.3")},
};
const uint16_t DsyNZP7[16] = {DSY_LABEL("0.7")};
const uint16_t DsyNP35[16] = {DSY_LABEL(".35")};

#undef DSY_LABEL

namespace {

constexpr Rect kBand8020 = {24, 123, 525, 126};
constexpr Rect kBand5050 = {24, 243, 525, 246};

// The edges lie at offsets 0 and width, so a frame covers width + 1 columns, and likewise height +
// 1 rows.
int32_t width(const DsyGrat* g) { return g->nX * g->divW; }
int32_t height(const DsyGrat* g) { return g->nY * g->divH; }
uint8_t colour(const DsyGrat* g) { return static_cast<uint8_t>(g->colour); }

void hDots(int32_t plane, int32_t rule, const DsyGrat* g, int32_t x, int32_t y, int32_t length, int32_t period)
{
    dsyDrawHLinePatternRule(plane, x, y, length, colour(g), 0, DsyTileFirstOn, period, rule, 0, 0);
}
void vDots(int32_t plane, int32_t rule, const DsyGrat* g, int32_t x, int32_t y, int32_t length, int32_t period)
{
    dsyDrawVLinePatternRule(plane, x, y, length, colour(g), 0, DsyTileFirstOn, period, rule);
}
void hSolid(int32_t plane, int32_t rule, const DsyGrat* g, int32_t x, int32_t y, int32_t length)
{
    dsyDrawHLinePatternRule(plane, x, y, length, colour(g), 0, DsyTileOnes, 16, rule, 0, 0);
}
void vSolid(int32_t plane, int32_t rule, const DsyGrat* g, int32_t x, int32_t y, int32_t length)
{
    dsyDrawVLinePatternRule(plane, x, y, length, colour(g), 0, DsyTileOnes, 16, rule);
}
void hDashes(int32_t plane, int32_t rule, const DsyGrat* g, int32_t x, int32_t y, int32_t length)
{
    dsyDrawHLinePatternRule(plane, x, y, length, colour(g), 0, DsyTileThreeOn, 6, rule, 0, 0);
}

// The band goes to text plane 1 whatever plane the graticule itself is drawn in.
void fillBand(const Rect* band, int32_t rule)
{
    DsyBlitForm ones = {};
    ones.bits = DsyTileOnes;
    ones.width = 16;
    ones.height = 16;
    dsyFillRectPatternRule(FORM_DT_TEXT1, band, &ones, DSY_GRAT_BAND_COLOUR, 0, rule, 0);
}

// The four strokes share no pixel: top and bottom stop one short of the right edge, the left one
// omits both corner rows and the right one takes both its corners. Under XOR a corner drawn twice
// would go out again.
void solidEdges(int32_t plane, int32_t rule, const DsyGrat* g)
{
    const int32_t w = width(g), h = height(g);
    hSolid(plane, rule, g, g->x0, g->y0, w);
    hSolid(plane, rule, g, g->x0, g->y0 + h, w);
    vSolid(plane, rule, g, g->x0, g->y0 + 1, h - 1);
    vSolid(plane, rule, g, g->x0 + w, g->y0, h + 1);
}

// A 16 x 5 label as a simple glyph, hot spot (0, 2), clipped to the frame.
void drawLabel(int32_t plane, int32_t rule, const DsyGrat* g, const uint16_t* bits, int32_t x, int32_t y)
{
    // The glyph points to this local rectangle, so it is valid only until this function returns.
    const Rect frame = {g->x0, g->y0, g->x0 + width(g), g->y0 + height(g)};
    DsyGlyphSimple label = {};
    label.g.usType = DSY_GL_SIMPLE;
    label.g.state = DSY_GL_ON;
    label.g.x = x;
    label.g.y = y;
    label.g.hotX = 0;
    // Row 2 is the middle of the five, which centres the label on its level.
    label.g.hotY = 2;
    label.g.clip = &frame;
    label.g.fg = colour(g);
    label.bits = bits;
    label.pExtent = {16, 5};
    dsyTXDrawSimpleGlyph(plane, rule, &label.g);
}

// A level line of a video graticule: solid from x0 + indent + 1, the indent
// leaving room for a label.
void levelLine(int32_t plane, int32_t rule, const DsyGrat* g, int32_t row, bool labelled, int32_t shorten)
{
    // A label starts at offset 2 and is 16 wide, so a line from offset 21 clears it; without a
    // label the line starts at 1, beside the left edge. It ends at offset width - 1 - shorten and
    // never touches the right edge: at width 500, labelled and not shortened, it runs from 21 to
    // 499.
    const int32_t indent = labelled ? 20 : 0;
    hSolid(plane, rule, g, g->x0 + indent + 1, g->y0 + row, width(g) - indent - 1 - shorten);
}

// Video scales on a graticule of few rows a division (a split half) show every
// other level; a 50/50 half, at 25 rows a division, is one of them.
bool everyOtherLevel(const DsyGrat* g) { return g->divH <= 25; }

void drawStyle(int32_t plane, int32_t rule, int32_t style, const DsyGrat* g)
{
    switch (style) {
    case DSY_GRAT_OFF:
        break;
    case DSY_GRAT_FRAME:
        dsyTXDrawGratFrame(plane, rule, g);
        break;
    case DSY_GRAT_CROSSHAIR:
        dsyTXDrawGratFrame(plane, rule, g);
        // The styles that add the centre cross pass skipCentre = 1 to the dots, so that the cross
        // and the dots do not cancel under XOR. The grid has no cross and passes 0.
        dsyTXDrawGratMajDots(plane, rule, 1, g);
        dsyTXDrawGratQuadTicks(plane, rule, g);
        break;
    case DSY_GRAT_GRID:
        dsyTXDrawGratFrame(plane, rule, g);
        dsyTXDrawGratMinDots(plane, rule, 0, g);
        break;
    case DSY_GRAT_FULL:
        dsyTXDrawGratFrame(plane, rule, g);
        dsyTXDrawGratMinDots(plane, rule, 1, g);
        dsyTXDrawGratQuadTicks(plane, rule, g);
        break;
    case DSY_GRAT_NTSC:
        dsyTXDrawNTSCGratFrame(plane, rule, g);
        break;
    case DSY_GRAT_PAL:
        dsyTXDrawPALGratFrame(plane, rule, g);
        break;
    default:
        SYS_ASSERT(DSY_GRAT_PAL >= style);
        break;
    }
}

}  // namespace

// The glyph must be of type DSY_GL_GRAT. A style out of range returns before anything is drawn,
// the bands included.
void dsyTXDrawGratGlyph(int32_t plane, int32_t rule, const DsyGlyph* glyph)
{
    const DsyGlyphGrat* grat = reinterpret_cast<const DsyGlyphGrat*>(glyph);
    SYS_ASSERT(DSY_GL_GRAT == grat->usType);
    if (grat->style < DSY_GRAT_OFF || grat->style > DSY_GRAT_PAL) {
        SYS_ASSERT(DSY_GRAT_PAL >= grat->style && DSY_GRAT_OFF <= grat->style);
        return;
    }
    // Both bands are cleared first, since the previous graticule may have been split at the other
    // ratio; the band in use is then drawn on a blank strip.
    fillBand(&kBand8020, DSY_RULE_ERASE);
    fillBand(&kBand5050, DSY_RULE_ERASE);
    const DsyGrat* upper = &DsySingleGrat;
    const DsyGrat* lower = nullptr;
    // A ratio of 100 means one graticule even when split is set. 80 selects the 80/20 pair, and
    // any other value the 50/50 pair.
    if (grat->split != 0 && grat->splitRatio != 100) {
        const bool eighty = grat->splitRatio == 80;
        upper = eighty ? &DsyDblUpper8020Grat : &DsyDblUpper5050Grat;
        lower = eighty ? &DsyDblLower8020Grat : &DsyDblLower5050Grat;
        fillBand(eighty ? &kBand8020 : &kBand5050, rule);
    }
    drawStyle(plane, rule, grat->style, upper);
    if (lower != nullptr)
        drawStyle(plane, rule, grat->style, lower);
}

void dsyTXDrawGratFrame(int32_t plane, int32_t rule, const DsyGrat* g)
{
    const int32_t w = width(g), h = height(g);
    solidEdges(plane, rule, g);
    // Minor ticks one and three pixels inside each edge, major ticks also at five.
    for (int32_t i = 1; i <= 5; i += 2) {
        // Offsets 1 and 3 get a tick every fifth of a division, offset 5 only every division, so
        // division ticks are three dots long and the others two. Starting one period in with
        // length w - ph keeps the dots off the side edges: for ph = 10 they fall at 10, 20 ...
        // 490.
        const int32_t ph = i < 5 ? g->divW / 5 : g->divW;
        const int32_t pv = i < 5 ? g->divH / 5 : g->divH;
        hDots(plane, rule, g, g->x0 + ph, g->y0 + i, w - ph, ph);
        hDots(plane, rule, g, g->x0 + ph, g->y0 + h - i, w - ph, ph);
        vDots(plane, rule, g, g->x0 + i, g->y0 + ph, h - ph, pv);
        vDots(plane, rule, g, g->x0 + w - i, g->y0 + ph, h - ph, pv);
    }
}

void dsyTXDrawGratMajDots(int32_t plane, int32_t rule, int32_t skipCentre, const DsyGrat* g)
{
    const int32_t w = width(g);
    // For 10 divisions of 50 this is 3 x 50 + 1 = 151, the last pixel being needed for the fourth
    // dot. The two runs put dots at 50 to 200 and 300 to 450, so the centre column stays free
    // whatever skipCentre says.
    const int32_t length = (g->nX / 2 - 2) * g->divW + 1;
    for (int32_t j = 1; j < g->nY; ++j) {
        // Row 4 is the centre because each graticule here has eight divisions of height; the
        // column test against 5 in dsyTXDrawGratMinDots likewise relies on ten across.
        if (skipCentre != 0 && j == 4)
            continue;
        const int32_t y = g->y0 + j * g->divH;
        hDots(plane, rule, g, g->x0 + g->divW, y, length, g->divW);
        hDots(plane, rule, g, g->x0 + g->divW + w / 2, y, length, g->divW);
    }
}

void dsyTXDrawGratMinDots(int32_t plane, int32_t rule, int32_t skipCentre, const DsyGrat* g)
{
    const int32_t w = width(g);
    // With the centre skipped a row is drawn as two halves, dots at 10 to 240 and 260 to 490,
    // leaving column 250 to the cross.
    const int32_t half = skipCentre != 0 ? w / 2 : w;
    const int32_t ph = g->divW / 5, pv = g->divH / 5;
    for (int32_t j = 1; j < g->nY; ++j) {
        if (skipCentre != 0 && j == 4)
            continue;
        const int32_t y = g->y0 + j * g->divH;
        hDots(plane, rule, g, g->x0 + ph, y, half - ph, ph);
        if (skipCentre != 0)
            hDots(plane, rule, g, g->x0 + w / 2 + ph, y, half - ph, ph);
    }
    for (int32_t i = 1; i < g->nX; ++i) {
        if (skipCentre != 0 && i == 5)
            continue;
        const int32_t x = g->x0 + i * g->divW;
        // Each division is drawn separately and starts one period in, so the crossings with the
        // rows, already lit above, are not hit a second time. At 50 rows a division the dots are
        // at 10, 20, 30 and 40.
        for (int32_t k = 0; k < g->nY; ++k)
            vDots(plane, rule, g, x, g->y0 + k * g->divH + pv, g->divH - pv, pv);
    }
}

void dsyTXDrawGratQuadTicks(int32_t plane, int32_t rule, const DsyGrat* g)
{
    const int32_t w = width(g), h = height(g);
    // The odd offsets keep the ticks off the two centre lines, whose dots lie at even offsets.
    for (int32_t d = -5; d <= 5; d += 2) {
        const int32_t ph = std::abs(d) <= 3 ? g->divW / 5 : g->divW;
        const int32_t pv = std::abs(d) <= 3 ? g->divH / 5 : g->divH;
        hDots(plane, rule, g, g->x0 + ph, g->y0 + h / 2 + d, w - ph, ph);
        // As in the frame's ticks, the horizontal period sets the start.
        vDots(plane, rule, g, g->x0 + w / 2 + d, g->y0 + ph, h - ph, pv);
    }
    hDots(plane, rule, g, g->x0 + 2, g->y0 + h / 2, w - 2, 2);
    vDots(plane, rule, g, g->x0 + w / 2, g->y0 + 2, h - 2, 2);
}

void dsyTXDrawVideoQuadTicks(int32_t plane, int32_t rule, const DsyGrat* g, int32_t row)
{
    const int32_t w = width(g);
    for (int32_t d = -5; d <= 5; d += 2) {
        const int32_t p = std::abs(d) <= 3 ? g->divW / 5 : g->divW;
        hDots(plane, rule, g, g->x0 + p, g->y0 + row + d, w - p, p);
    }
    hDots(plane, rule, g, g->x0 + 2, g->y0 + row, w - 2, 2);
}

void dsyTXDrawNTSCGratFrame(int32_t plane, int32_t rule, const DsyGrat* g)
{
    const int32_t w = width(g), h = height(g);
    solidEdges(plane, rule, g);
    // 143 IRE over 7.5 divisions, centred.
    const int32_t b = static_cast<int32_t>((h - g->divH * 1072.5 / 143) / 2 + 0.5);
    // With a step of 2 the loop starts at C = 1, so it meets the labelled levels and C = 11.
    const int32_t step = everyOtherLevel(g) ? 2 : 1;
    // Level C is 110 - 10 x C IRE; 0 IRE is C = 11.
    for (int32_t c = step - 1; c < 16; c += step) {
        // Multiplying before dividing keeps the rounding from adding up: at h = 200, C = 3 gives
        // 600 / 16 = 37, not 3 x 12. With h = 400 and b = 13, 0 IRE falls on row 11 x 25 + 13 =
        // 288.
        const int32_t row = c * h / 16 + b;
        if (c == 11) {
            dsyTXDrawVideoQuadTicks(plane, rule, g, row);
            continue;
        }
        const bool labelled = ntscLabels[c][0] != '\0';
        // Levels 1 and 6 lie next to the 0.7 V and 0.35 V lines and stop 20 pixels early, clear of
        // the labels at the right edge.
        levelLine(plane, rule, g, row, labelled, (c == 1 || c == 6) ? 20 : 0);
        if (labelled)
            drawLabel(plane, rule, g, NTSCLabelGlyphs[c], g->x0 + 2, g->y0 + row);
    }
    // The 0.7 V and 0.35 V levels, and the 7.5 IRE set-up.
    const int32_t row07 = static_cast<int32_t>(h * 11.96078 / 160 + 0.5 + b);
    hDashes(plane, rule, g, g->x0 + 21, g->y0 + row07, w - 41);
    drawLabel(plane, rule, g, DsyNZP7, g->x0 + w - 18, g->y0 + row07);
    const int32_t row035 = static_cast<int32_t>(h * 60.9804 / 160 + 0.5 + b);
    hDashes(plane, rule, g, g->x0 + 1, g->y0 + row035, w - 21);
    drawLabel(plane, rule, g, DsyNP35, g->x0 + w - 18, g->y0 + row035);
    // The factors over 160 are IRE below the 110 of level 0: 110 - 102.5 = 7.5.
    const int32_t rowSetup = static_cast<int32_t>(h * 102.5 / 160 + 0.5 + b);
    hDashes(plane, rule, g, g->x0 + 1, g->y0 + rowSetup, w - 1);
}

void dsyTXDrawPALGratFrame(int32_t plane, int32_t rule, const DsyGrat* g)
{
    const int32_t w = width(g), h = height(g);
    solidEdges(plane, rule, g);
    const int32_t step = everyOtherLevel(g) ? 2 : 1;
    // 1.1 V at 143 mV a division, centred; s pixels a step.
    const int32_t s = static_cast<int32_t>(step * 100.0 * g->divH / 143 + 0.5);
    const int32_t b = static_cast<int32_t>((h - g->divH * 1100.0 / 143) / 2 + 0.5);
    // Level C is 0.8 - 0.1 x C V; 0 V is C = 8.
    for (int32_t c = 0; c < 12; c += step) {
        // For step 2, s already covers two levels, hence the division; C is then even, so nothing
        // is lost. At 50 rows a division s = 35 and b = 8, which puts 0 V on row 8 x 35 + 8 = 288.
        const int32_t row = c * s / step + b;
        if (c == 8) {
            dsyTXDrawVideoQuadTicks(plane, rule, g, row);
            continue;
        }
        const bool labelled = palLabels[c][0] != '\0';
        levelLine(plane, rule, g, row, labelled, 0);
        if (labelled)
            drawLabel(plane, rule, g, PALLabelGlyphs[c], g->x0 + 2, g->y0 + row);
    }
    // 0.35 V is level 4.5, halfway between 0.4 and 0.3 V.
    const int32_t row035 = static_cast<int32_t>(s * 4.5 / step) + b;
    hDashes(plane, rule, g, g->x0 + 1, g->y0 + row035, w - 1);
}
