// The tick glyphs where a vertical cursor bar crosses its waveform (X marks or
// horizontal lines, in the main graticule and the zooms 1-4), the measurement of
// the level under a bar, the work-list jobs that measure it while the source is
// drawn, and the tick values the slow timer sends up as the cursor read-outs.
// The display executor's task only.
#pragma once
#include <cstdint>

#include "display/records/dsy_cursor_records.h"

struct DsyGlyphSimple;
struct DsyGlyphLine;
struct DsyGlyphMgrHandle;
struct DsyWorkList;
class WfmFacade;

// Cursor 1 at 0-8, cursor 2 at 9-17; in each group entry 0 is the main graticule,
// 1-4 the zooms 1-4, 5-8 spare.
constexpr int DSY_TICK_GLYPHS = 18;
constexpr int DSY_TICK_GROUP = 9;
extern DsyGlyphSimple dgsCursorXGlyphNexts[DSY_TICK_GLYPHS];
extern DsyGlyphLine dgsCursorLineGlyphNexts[DSY_TICK_GLYPHS];
extern DsyGlyphMgrHandle* cursorXGlyphHandles[DSY_TICK_GLYPHS];
extern DsyGlyphMgrHandle* cursorLineGlyphHandles[DSY_TICK_GLYPHS];

// Value 1 and 2 (the levels under cursor 1's and 2's bars in the main graticule,
// in the waveform's vertical units), values 3 and 4 (the same for the zoom ticks).
extern CursorTickValues ExecCTD;
// 1 while the split or paired function is on, so that each live frame measures
// again; cleared when the ticks are redrawn after a measurement.
extern int32_t dsyCursorVoltUpdateNeeded;

// ---- Ticks ----
// Redraws both cursors' ticks from ExecCTD (or, for the screen function, from the
// horizontal bars).
void dsyRedrawCursorTicks();
// One cursor's five X glyphs (main, zooms 1-4): bar position v in percent of the
// record, the main and zoom values in vertical units (screen function: percent
// of the graticule height).
void dsyUpdateCursorXs(int32_t trace, DsyGlyphSimple* glyphs, double v, double mainValue, double zoomValue);
// The same with the five line glyphs.
void dsyUpdateCursorLines(int32_t trace, DsyGlyphLine* glyphs, double v, double mainValue, double zoomValue);
// One zoom's tick of a trace (zoom 1-4).
void dsyPositionZCursorX(int32_t trace, int32_t zoom, DsyGlyphSimple* glyph, double v, double zoomValue,
                         double mainValue);
void dsyPositionZCursorLines(int32_t trace, int32_t zoom, DsyGlyphLine* glyph, double v, double zoomValue,
                             double mainValue);
// Pins a simple glyph that leaves its clip rectangle to the rectangle's edge.
void dsyLimitTickLocation(DsyGlyphSimple* glyph);
// Sets the main and zoom-1 tick glyphs of both cursors ON or OFF: the X group
// unless the effective tick type is CURSORbarLong, then the line group.
void dsyUpdateTickState(uint32_t state);

// ---- Measurement, frame by frame ----
// Arms the measurement for the split and paired functions (a reference source
// is asked to be drawn again so that it is measured too).
void dsySyncCursorTicks();
// At the start of each live frame: arms the tick switches and the segmented
// read-out switches.
void dsyCheckWLAdds();
// While a waveform's list is planned: the tick jobs of the cursors whose source
// it is.
void dsyCursorTicksWorkListAddsHook(DsyWorkList* list, const WfmFacade* waveform);
// Jobs 1 and 2: measures one cursor (1 or 2); the ticks are redrawn once both
// are measured, or at once when the other source is a reference. buffer: the
// interpolated columns of the drawn zoom trace (null when none).
void dsyCondRedrawCursorTicks(const WfmFacade* waveform, int16_t cursor, const void* buffer);

// ---- Levels of a waveform ----
enum : int32_t { DSY_VOLT_VALID = 0, DSY_VOLT_OUTSIDE = 1, DSY_VOLT_FORMAT = 2 };
// The level at fraction x (0-1) of the record: 16-bit, float or pixmap samples of
// the frame shown. status: DSY_VOLT_...
double dsyCalculateVoltage(const WfmFacade* waveform, int32_t* status, double x);
// The level at one column (0-499) of an interpolated trace buffer (floats for a
// float waveform, else 16-bit samples where -32768 is no sample).
double dsyCalculateVoltageFromInterpBuf(const WfmFacade* waveform, const void* buffer, int32_t column,
                                        int32_t* status);

// Descriptors OFF with their load-time geometry, no handles, values and switches
// cleared (the glyph manager's list is the caller's to empty). For tests.
void dsyCursorTicksReset();
