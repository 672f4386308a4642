// Trace cooking: where a waveform lands on the 500 x 400 graticule. Fills the trace
// set-up record (what the trace engine needs for one draw) and the trace's display
// transform entry (what cursors, markers and measurements convert with). The
// display executor's task only; the entry is the caller's copy, written back by it.
#pragma once
#include <cstdint>

class WfmFacade;
struct DsyTraceSetup;
struct DsyTxEntry;

// One record of the graticule layout table (index: 0 zoom off, 2 zoom graticule
// 100 %, 4 80 %, 6 50 %; plus 1 for the zoomed graticule).
struct DsyGratLayout {
    float gain;
    int16_t rowOffset[2];   // by the set-up type (0 normal, 1 Sornel)
    uint16_t topClip, bottomClip;
    int16_t xRowOffset;
    int16_t spare;
};
constexpr int DSY_GRAT_LAYOUTS = 8;
extern const DsyGratLayout dgfOffset[DSY_GRAT_LAYOUTS];
// The layout for the zoom state and graticule size in force (ExecZGD), zoomed or not.
int32_t dsyGratLayoutIndex(bool zoomed);

// Debug copies of the last vertical computation.
extern double dsyReqScale, dsyAttScale, dsyResScale, dsyReqOffset, dsyAttOffset, dsyResOffset;
extern int32_t dsyPtType;
extern int16_t dsyCurvePts[4];
extern float dsyCurvePtsFp[4];
// Forces a vertical scale of 0.1 for floating-point curves (0).
extern int32_t dsyForceFloatScale;

void dsySetupHorzTraceParams(const WfmFacade* wfm, DsyTraceSetup* setup, DsyTxEntry* entry, int16_t zoomed,
                             int16_t horzPixelOffset);
void dsySetupHorzTraceParamsXY(const WfmFacade* wfm, DsyTraceSetup* setup, DsyTxEntry* entry, int16_t zoomed,
                               int16_t horzPixelOffset, const WfmFacade* xWfm);
void dsySetupVertTraceParams(const WfmFacade* wfm, DsyTraceSetup* setup, DsyTxEntry* entry, int16_t zoomed,
                             double vertPixelOffset);
void dsyClipVertTrace(const WfmFacade* wfm, DsyTraceSetup* setup, const DsyTxEntry* entry, int16_t margin,
                      int16_t zoomed);
double dsyAdjustVReqScale(uint16_t curveDataType, double requested, double acquired);
void dsySetupBrightnessParams(DsyTraceSetup* setup, DsyTxEntry* entry);
void updateSetupForInterp(const WfmFacade* wfm, DsyTraceSetup* setup);
// Interpolates the frame and loads it into the trace engine.
void doInterp(const WfmFacade* wfm, uint16_t frame, DsyTraceSetup* setup, uint32_t interpKind, uint32_t style);
// Renders the waveform into template-check plane 0 (dots, no automatic brightness).
void dsyCookTemplateTrace(const WfmFacade* wfm, const DsyTraceSetup* setup, DsyTxEntry* entry, int16_t zoomed,
                          int16_t horzPixelOffset, const WfmFacade* xWfm, double vertPixelOffset);
void dsyDumpVParams();

// The hardware's scale words for a resulting scale (mantissa 1.0 = 0x4000) and the
// offset word for a resulting offset (1.0 = 2 to the power 30).
void dsyScaleToHw(double scale, uint16_t* mantissa, int16_t* exponent);
int32_t dsyOffsetToHw(double offset);
// Where the frame's samples start (curve buffer plus the curve data offset).
const void* dsyFrameData(const WfmFacade* wfm, uint32_t frame);
// The columns of the last interpolated draw of the waveform (floats for a float
// curve, else 16-bit samples); null when its last draw was not interpolated.
const void* dsyInterpOutput(const WfmFacade* wfm);
