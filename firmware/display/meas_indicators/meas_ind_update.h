// Measurement indicators, selection: when the annotated measurement's indicators
// are shown, which of them its type gets (the view-0 glyphs switched on), and when
// all are switched off. The values come from the annotation record fMeasIndVals
// (meas_indicators.h), which measurement tasks write without a lock; its ready
// flag is the only coordination. Placement and drawing: meas_ind_place.h.
// Display executor's task only.
#pragma once
#include <cstdint>

// The display's copy of the annotation settings.
struct DsyExecAnno {
    uint32_t indicatorDetail;   // MEASindicStandard or MEASindicDetailed
    uint32_t allDisplayState;   // ON or OFF
};
extern DsyExecAnno ExecAD;
constexpr uint32_t MEASindicDetailed = 0x016A8004;
constexpr uint32_t MEASindicStandard = 0x016AC004;

// The selection, then the drawing; returns 0. Records its call in the display's
// call log (dsy_draw.h).
int32_t UpdateMeasIndicators();
// The annotation settings arrived (the working record of their item).
void dsySyncAnnotation();
// Puts out every indicator of views first to end - 1 (with the main view's edge
// arrows when first is 0).
void TurnIndicatorsOff(int32_t firstView, int32_t endView);
void CreateMeasIndHandles();
// Remembered selection back at its start, ExecAD cleared. For tests.
void measIndUpdateReset();
