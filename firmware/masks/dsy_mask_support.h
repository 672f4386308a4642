// The display side of the mask: the syncs of the mask settings, the segment
// vertices and the autoset status, and applying a trace of the mask source to the
// mask. A vector trace is rendered into the mask template first and counted only
// when the hardware saw it touch the mask; a pixel map is counted directly. Autofit
// moves the waveform to the shift of the mask that leaves the fewest hits. An
// acquisition that added hits is a violation, handed to the running test. The
// display executor's task only, except the task that publishes a reference's
// deferred vertical move.
#pragma once
#include <cstdint>

#include "display/dsy_tx.h"

class WfmFacade;
struct DsyTraceSetup;

void dsyApplyWfmToMask(const WfmFacade* wfm, const DsyTraceSetup* trace, int16_t* hShift, double* vShift,
                       const WfmFacade* second);
void dsyApplyPixmapToMask(const WfmFacade* wfm, const DsyTraceSetup* trace, int16_t* hShift, double* vShift);

// Clears the hit highlights when the source's display transform or the filter
// option changed since they were drawn, or the display's acquisition reset
// cleared the counts.
void dsyClearMaskViolationHighlights(const WfmFacade* wfm, const DsyTraceSetup* trace);

// The autofit search and move; the shift pair is the trace's (columns, divisions).
void dsyAutofitTrace(WfmFacade* wfm, const DsyTraceSetup* trace, DsyTxEntry* transform, int16_t* hShift,
                     double* vShift);
// Hits of the mask shifted h columns left and v rows up, or limit when not fewer.
int32_t maskCountAutofitHits(WfmFacade* wfm, int32_t limit, int16_t h, int16_t v, int16_t* hShift, double* vShift,
                             double scale);
void dsySetAutofitPixel(int16_t h, int16_t v);
bool dsyIsAutofitPixeSet(int16_t h, int16_t v);

// A reference's vertical position to publish once no meta transaction is in
// progress, by the task "refVPosUpmap"; a newer value of a reference replaces the
// pending one and one task serves them all.
void upmapRefVertPos(int32_t parameterId, int32_t traceIndex, double value);
// Whether the task has a value still to publish.
bool refVPosUpmapPending();

// The source's unzoomed display transform the hit highlights were drawn under;
// vertical scale 0.0: not captured yet.
struct DsyHitTraceParams {
    double vertScale;
    double vertOffset;
    double horzScale;
    double horzOffset;
    uint32_t filterOption;
};
extern DsyHitTraceParams dsyHitTraceParams;

constexpr int32_t AUTOFIT_MAX_RANGE = 101;      // rows of the tried-shifts bitmap (v -50 to 50)
constexpr int32_t AUTOFIT_MAX_BIT_RANGE = 14;   // bytes a row (h -50 to 61)
constexpr int16_t kAutofitMaxReach = 50;        // rows or columns either way
extern uint8_t ucPixel[AUTOFIT_MAX_RANGE][AUTOFIT_MAX_BIT_RANGE];
