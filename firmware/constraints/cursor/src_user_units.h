// A source waveform's quantities in user units, read from the bound argument
// blocks that the cursor and histogram readouts share. Each block is a run of
// consecutive arguments whose layout the definition binds in this order.
#pragma once
#include <cstdint>

#include "display/cursor_constraint_lib.h"
#include "paramdb/dbms_records.h"

// Vertical block: 21 arguments from `first`. Strings come one element each (the
// pseudo-function manager takes no whole string arrays).
//   +0..+2  scale: signalPathMgr_gain (float[4]), mathMgr_vertScale, refMgr_vertScale
//   +3..+5  position: signalPathMgr_position (float[4]), mathMgr_vertPosition, refMgr_vertPosition
//   +6..+8  offset: signalPathMgr_offset (float[4]), mathMgr_vertOffset, refMgr_vertOffset
//   +9..+20 units: signalPathMgr_units[0..3], mathMgr_vertUnits[0..3], refMgr_vertUnits[0..3]
// The set functions bind the first 9 only.
constexpr int32_t kVertBlockArgs = 21;
constexpr int32_t kVertBlockArgsNoUnits = 9;

struct SrcVertical {
    double scale, position, offset;
};
SrcVertical srcVertical(void** args, int32_t first, uint32_t source);
// The source's vertical units from a whole vertical block.
const dbmsNString& srcVerticalUnits(void** args, int32_t first, uint32_t source);

// Horizontal block: 34 arguments from `first`.
//   +0 horzCmdr_mainRLen, +1 acqMgr_mainViewSize, +2 horzCmdr_mainTDiv,
//   +3 tposMgr_mainDelayMode, +4 horzCmdr_mainTPos, +5 horzCmdr_mainDTPos,
//   +6 tposMgr_mainDelayHRef, +7 horzCmdr_timeUnits,
//   +8 mathMgr_recordLength[4], +9..+12 mathMgr_viewSize[0..3], +13 mathMgr_horzTDiv[4],
//   +14 mathMgr_baseType[4], +15 spectral_centerFreq[4], +16 spectral_freqSpan[4],
//   +17..+20 mathMgr_horzUnits[0..3],
//   +21 refMgr_recordLength[4], +22..+25 refMgr_viewSize[0..3], +26 refMgr_horzTDiv[4],
//   +27 refMgr_trigPositionDelay[4], +28 refMgr_hRef[4], +29 refMgr_horzPosition[4],
//   +30..+33 refMgr_horzUnits[0..3]
constexpr int32_t kHorzBlockArgs = 34;

struct SrcHorizontal {
    int32_t recordLength;
    double viewSize;       // divisions the record spans
    double duration;       // 10 divisions of the source's time/div
    double reference;      // horizontal reference point, percent
    double offset;         // time at the reference point
    const dbmsNString* units;
};
// spectralViewIs10: a spectral-magnitude math spans the screen (the readouts'
// get functions); the set functions take the math's view size as it is.
SrcHorizontal srcHorizontal(void** args, int32_t first, uint32_t source, bool spectralViewIs10);

// Copies a units text into a units attribute (8 characters and the terminator).
void copyUnits(unsigned char* units, const char* text, int32_t length);

// Zoom block: 7 arguments from `first`: zoomMgr_state, zoomMgr_multiState[4],
// zoomMgr_source[4], zoomMgr_horzScale[4], zoomMgr_horzPos[4], zoomMgr_vertScale[48],
// zoomMgr_vertPos[48]; what a knob step looks at to move a bar one column or row
// of the zoom that shows it.
constexpr int32_t kZoomBlockArgs = 7;
// The horizontal part only (the first 5): no vertical factors or positions.
constexpr int32_t kZoomBlockArgsHorz = 5;
CursorZoomSettings srcZoom(void** args, int32_t first, bool vertical = true);

// No zoom shown: a knob step is the plain screen step.
extern const CursorZoomSettings kNoZoom;
// The resolution factors that make one knob step `percent` of the screen.
inline float horzResolution(double percent) { return static_cast<float>(percent / 0.2); }
inline float vertResolution(double percent) { return static_cast<float>(percent / 0.25); }
// A level of the source in percent of the graticule (steps 0), or the percent of
// `steps` knob steps, with no zoom.
double vertPct(int32_t steps, float resolution, double value, const SrcVertical& v);
