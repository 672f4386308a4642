// Mask templates and the mask-hit display. The controller holds two templates
// (pixel-access spaces 5 and 6) that its trace engine tests traces against; this
// module draws template runs, clears the templates, sets the colour template 1 is
// shown in, and marks hits in colour 2 of text plane 1 in a colour that follows
// the mask's source waveform. Callers are the mask code and the display executor's
// task.
#pragma once
#include <cstdint>

#include "display/driver/dsy_palette.h"

// Template selectors (static-pixel spaces of the two templates).
constexpr uint16_t DSY_TMPL0 = 11;
constexpr uint16_t DSY_TMPL1 = 12;
// A template: 500 columns, rows 0 (bottom) to 399; row r of height h sits on
// plane rows 406 - r - h to 405 - r.
constexpr uint16_t COLUMNS_IN_PIXMAP = 500;
constexpr uint16_t MAX_DISPLAY_LINE = 399;
// DSClrSel values of the template clears.
constexpr uint16_t DSYCLI_WT0_WT1 = 1;
constexpr uint16_t DSYCLI_WT0 = 2;
constexpr uint16_t DSYCLI_WT1 = 3;
// Pixel values the templates show in (colour set 12).
constexpr uint16_t DSY_TMPL0_PIX = 205;
constexpr uint16_t DSY_TMPL1_PIX = 206;
constexpr uint16_t DSY_TMPL1_SELECTED_PIX = 207;

// Hit colours of waveforms 1-12 (channels, maths, references).
extern const DsyHls hitColors[12];

// A vertical run of height template pixels (255) at column from template row
// startRow upwards; 1, or 0 for a selector other than DSY_TMPL0/DSY_TMPL1.
int32_t dsyTmplDrawVLine(uint16_t usTemplSelect, uint16_t usPixCol, uint16_t usStartRow, uint16_t usHeight);
// Starts the hardware clear of template 0, 1 or both (DSYCLI_*); the clear-done
// interrupt gives the display hardware lock back.
void dsyDisClearTemplate(uint16_t selector);
// Template 1 in its selected colour (207) when state is ON, else 206.
void dsyChangeTmpl1Color(uint32_t state);

// Removes every hit mark: the whole of text plane 1 with colour 2's bits cleared.
void dsyClearMaskHitDisplay();
// One hit of graticule 0 (upper) or 1 (lower) at template column and graticule row.
void dsyHighlightMaskHit(uint16_t column, uint16_t row, uint16_t usGrat);
void dsyHighlightUpperGratMaskHits(uint16_t column, uint16_t row);
// Every hit of a width x height block from (column, row) of graticule 0.
void dsyTestHitDisplay(uint16_t column, uint16_t row, uint16_t width, uint16_t height);
// The hit colour of waveform 1-12.
void dsySlotIdHitColor(DsyHls* colour, int32_t waveform);
// Loads the waveform's hit colour into text plane 1 entry 2, unless the user
// palette is current (its colours are the user's).
void dsyAssignMaskHitColor(int32_t waveform);
