// The histogram display: the box the histogram is taken over (a box glyph in the
// main window and one in the zoom window) and the histogram itself drawn as bars
// in text plane 1: a horizontal histogram hangs one bar per column down from the
// top of its window, a vertical one grows one bar per half percent of the height
// to the right. Each draw changes only the bars whose length changed. Also the
// colour number (trace number 1-12) of a waveform source, which the cursors,
// markers and zoom boxes share. Display executor's task only.
#pragma once
#include <cstdint>

#include "platform/int_geometry.h"

class Histogram;
class WfmFacade;
struct DsyHistoModeRecord;

constexpr int32_t DSY_HIST_HORIZONTAL = 0;
constexpr int32_t DSY_HIST_VERTICAL = 1;

// ---- Colour number of a waveform source: WFMch1-4 give 1-4, WFMmath1-4 5-8,
// WFMref1-4 9-12. Any other value logs the error and fails an assertion.
int32_t dsyGetCursorColor(uint32_t source);

// ---- C entries (a null histogram is accepted where said) ----
Histogram* GetHorizHistogram(uint8_t colour, uint32_t displayType, Point offset, Point zoomOffset, float divisions);
Histogram* GetVerticalHistogram(uint8_t colour, uint32_t displayType, Point offset, Point zoomOffset, uint16_t height,
                                float divisions);
void DeleteHistogram(Histogram* h);                                // null: nothing
void HistSetDivisions(Histogram* h, float divisions);             // null: nothing
void HistSetDisplayType(Histogram* h, uint32_t displayType);      // null: nothing
int32_t HistGetDisplayType(const Histogram* h);                    // null: -1
int32_t HistGetZoomMode(const Histogram* h);                       // null: 0
int32_t HistGetZoomWinSize(const Histogram* h);                    // null: 0
int32_t HistZoomChanged(const Histogram* h);                       // null: 0
int32_t HistType(const Histogram* h);                              // null: 2
void VertHistSetHeight(Histogram* vertical, uint16_t height);      // vertical only (assertion)
// Draws the counts: 64-bit counts when the curve data type is 3, else 32-bit.
void dsyHistDisplay(Histogram* h, const void* data, int32_t dataType);

// ---- The box (percentages of the graticule) ----
void dsyRedrawHistBox(int32_t trace, double left, double right, double top, double bottom);
void dsyTurnOffHistBox();
// The main box glyph's state (ON or OFF).
uint32_t dsyHistBoxState();
// (dsyTurnOffHistLines, called by the glyph manager's full redraw: dsy_hist_lines.h.)

// ---- Settings and the trace pipeline ----
// The sync of the histogram record (declared with the other syncs in dsy_sync.h).
void dsySyncHistoMode(int32_t identifier, void* received);
// The histogram step of the work list, given the histogram waveform.
void dsyUpdateHistoDispBox(const WfmFacade* waveform);

// ExecHM: the display's copy of the histogram record (what the last sync took).
DsyHistoModeRecord* dsyExecHM();

// The two histograms (null until the first histogram sync) and the histogram
// step's call count.
extern Histogram* pHHistogram;
extern Histogram* pVHistogram;
extern int32_t dsyHistoCount;
