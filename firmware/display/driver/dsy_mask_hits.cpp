/*
 * Turns template and hit coordinates into plane coordinates and hands them to the pixel-access,
 * register and blit layers. Template runs go out as byte writes, while hit marks are pattern fills
 * that set or clear the bits of one colour index. The colour behind that index is a palette entry,
 * so assigning another one recolours marks already drawn. Register writes for the templates start
 * only once semWfm is held.
 */
#include "display/driver/dsy_mask_hits.h"

#include <cmath>

#include "display/driver/dsy_access.h"
#include "display/driver/dsy_hw.h"
#include "display/driver/dsy_intr.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/dsy_text_plane.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_tx.h"
#include "display/records/dsy_global_modes_record.h"
#include "platform/sys_assert.h"
#include "shellSym.h"

#define DSY_TMPL_ASSERT(text) __assert("Assertion failed: " text ", file dsyDrTemplate\n")

// Hue, lightness, saturation, with hue 0 at blue, 120 at red and 240 at green. The channels come
// out yellow, cyan, magenta and green, the maths red, and the references white because their
// lightness is 100.
const DsyHls hitColors[12] = {
    {180, 80, 100}, {300, 80, 100}, {60, 80, 100}, {240, 80, 100},   // channels
    {120, 80, 100}, {120, 80, 100}, {120, 80, 100}, {120, 80, 100},  // maths
    {0, 100, 0},    {0, 100, 0},    {0, 100, 0},    {0, 100, 0},     // references
};

namespace {

constexpr uint16_t kTemplateSpace0 = DSYPI_TMPL0, kTemplateSpace1 = DSYPI_TMPL1;
// Row-first sequence, both directions increasing: a run goes down its column.
constexpr uint16_t kColumnScan = 7;
constexpr uint8_t kTemplatePixel = 255;
constexpr uint32_t kStartClear = 2;
constexpr int32_t kPlaneRows = DSY_WFM_ROWS + 1;   // a run from row r ends on plane row 405 - r
constexpr int32_t kWfmOriginCol = 24, kWfmOriginRow = 42;
constexpr int32_t kLowerGratRowBase = 429;
constexpr uint8_t kHitColour = 2;
constexpr int32_t kRuleSetBits = 7;
constexpr int16_t kUserPalette = 1;

void fillText1(const Rect& rect, int32_t rule)
{
    // The source is all ones, so the rule alone decides whether the rectangle gains or loses the
    // colour's bits.
    DsyBlitForm ones{DsyFormOnes, 16, 16, 0, 0, 2, FORM_DT_MEMORY, 0, 0};
    dsyFillRectPatternRule(FORM_DT_TEXT1, &rect, &ones, kHitColour, 0, rule, 0);
}

}  // namespace

int32_t dsyTmplDrawVLine(uint16_t usTemplSelect, uint16_t usPixCol, uint16_t usStartRow, uint16_t usHeight)
{
    if (!((DSY_TMPL0 == usTemplSelect) || (DSY_TMPL1 == usTemplSelect)))
        DSY_TMPL_ASSERT("(DSY_TMPL0 == usTemplSelect) || (DSY_TMPL1 == usTemplSelect)");
    if (!(COLUMNS_IN_PIXMAP > usPixCol))
        DSY_TMPL_ASSERT("COLUMNS_IN_PIXMAP > usPixCol");
    if (!(MAX_DISPLAY_LINE >= usStartRow))
        DSY_TMPL_ASSERT("MAX_DISPLAY_LINE >= usStartRow");
    if (!((MAX_DISPLAY_LINE + 1) >= usHeight))
        DSY_TMPL_ASSERT("(MAX_DISPLAY_LINE + 1) >= usHeight");
    if (usHeight == 0)
        return 1;   // nothing to draw; an empty area is no access
    // Template rows count upwards and plane rows downwards, so the run is flipped: start row 0
    // with height 400 gives top 6 and an exclusive bottom of 406.
    const int32_t top = kPlaneRows - usHeight - usStartRow;
    const DsyArea area{{usPixCol, top},
                       {usPixCol + 1, kPlaneRows - usStartRow},
                       usTemplSelect == DSY_TMPL0 ? kTemplateSpace0 : kTemplateSpace1};
    uint8_t run[MAX_DISPLAY_LINE + 1];
    for (uint16_t k = 0; k < usHeight; ++k)
        run[k] = kTemplatePixel;
    dsyPASetCustomAccess(&area, kColumnScan);
    const DsyPosition at{static_cast<uint16_t>(top), usPixCol};
    dsyPAWrite(run, usHeight, &at);
    return 1;
}

void dsyDisClearTemplate(uint16_t selector)
{
    if (!(selector >= DSYCLI_WT0_WT1 && selector <= DSYCLI_WT1))
        DSY_TMPL_ASSERT("(DSYCLI_WT0_WT1 <= usSelect) && (DSYCLI_WT1 >= usSelect)");
    // The semaphore is still taken on return, so a call to dsyChangeTmpl1Color straight afterwards
    // blocks until the clear has finished.
    vx_sem_wait(semWfm);
    dsyRegWrite(DSY_DSClrSel, selector);
    dsyRegWrite(DSY_DSStrtCCD, kStartClear);
}

void dsyChangeTmpl1Color(uint32_t state)
{
    vx_sem_wait(semWfm);
    dsyRegWrite(DSY_DSTmpl1Pix, state == dsyenum::ON ? DSY_TMPL1_SELECTED_PIX : DSY_TMPL1_PIX);
    vx_sem_post(semWfm);
}

void dsyClearMaskHitDisplay()
{
    fillText1(Rect{0, 0, DSY_MAX_TEXT_COLUMN, DSY_MAX_TEXT_ROW}, DSY_RULE_ERASE);
}

void dsyHighlightMaskHit(uint16_t column, uint16_t row, uint16_t usGrat)
{
    if (!(usGrat == 0 || usGrat == 1))
        DSY_TMPL_ASSERT("usGrat == 0 || usGrat == 1");
    const DsyGratTxRecord grat = dsyTxGetGrat(usGrat);
    // The mark scales with the graticule: 400 rows give 2.5, cut to 2, and 200 rows give 1. At 50
    // rows the result is 0, which the minimum below raises to one row so that the hit still shows.
    int32_t height = static_cast<int32_t>(grat.height / 400.0 * 2 + 0.5);
    if (height < 1)
        height = 1;
    const int32_t x = column + kWfmOriginCol;
    // The upper graticule counts from text row 42. The lower one is placed by its far end: with a
    // height of 200, row 200 lands on text row 429 and row 0 on 229.
    const int32_t y = usGrat == 0 ? row + kWfmOriginRow : row - grat.height + kLowerGratRowBase;
    fillText1(Rect{x, y, x + 1, y + height}, kRuleSetBits);
}

void dsyHighlightUpperGratMaskHits(uint16_t column, uint16_t row) { dsyHighlightMaskHit(column, row, 0); }

void dsyTestHitDisplay(uint16_t column, uint16_t row, uint16_t width, uint16_t height)
{
    // Each point is a separate fill with its own graticule lookup; a zero width or height draws
    // nothing.
    for (uint16_t c = 0; c < width; ++c)
        for (uint16_t r = 0; r < height; ++r)
            dsyHighlightUpperGratMaskHits(static_cast<uint16_t>(column + c), static_cast<uint16_t>(row + r));
}

void dsySlotIdHitColor(DsyHls* colour, int32_t waveform)
{
    if (!(waveform >= 1 && waveform <= 12)) {
        *colour = hitColors[0];
        DSY_TMPL_ASSERT("0");
    }
    *colour = hitColors[waveform - 1];
}

void dsyAssignMaskHitColor(int32_t waveform)
{
    if (dsyGetSpecPalette(dsyExecGM()->paletteInUse) == kUserPalette)
        return;   // the user chose every colour, the hit colour too
    DsyHls colour{};
    dsySlotIdHitColor(&colour, waveform);
    // The colour goes into the table without text brightness scaling and shows after the next
    // palette load. dsySetWaveformPalette rewrites the whole of text plane 1's colours, this entry
    // included, so the hit colour has to be assigned again after it.
    dsyLoadTextHLSToIdx(&colour, HISTOGRAM_PLANE, kHitColour);
}

SHELL_FUNC(dsyTmplDrawVLine);
SHELL_FUNC(dsyDisClearTemplate);
SHELL_FUNC(dsyChangeTmpl1Color);
SHELL_FUNC(dsyClearMaskHitDisplay);
SHELL_FUNC(dsyHighlightMaskHit);
SHELL_FUNC(dsyHighlightUpperGratMaskHits);
SHELL_FUNC(dsyTestHitDisplay);
SHELL_FUNC(dsyAssignMaskHitColor);
SHELL_VAR(usTmpl0HitDetected);
SHELL_VAR(usTmpl0LimitRow);
SHELL_VAR(usTmpl0LimitCol);
SHELL_VAR(usTmpl1HitDetected);
SHELL_VAR(usTmpl1LimitRow);
SHELL_VAR(usTmpl1LimitCol);
