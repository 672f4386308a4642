// The trace pipeline's state and steps: the set table, the waveform-state cache, the
// trace set-up record the pipeline reuses for every waveform, the work-list planner
// and runner and the trace cooker. dsyProcessWfmSet (dsy_draw.h) runs them for each
// granted set. The display executor's task only.
#pragma once
#include <cstdint>

#include "display/driver/dsy_trace_setup.h"

class WfmFacade;

constexpr int DSY_TRACES = 12;
constexpr int32_t DSY_HISTOGRAM_TRACE = 21;
constexpr uint16_t DSY_HIGHLIGHT_TRACE_ID = 13;

// The pipeline's set-up record and the position record it points at.
extern DsyTraceSetup dsyTraceMode;
extern DsyTracePosition dsyTracePosition;
// The set being drawn, by trace index (null: not in the set).
extern WfmFacade* dsyWfmSetTable[DSY_TRACES];

struct DsyWfmStateCache {
    uint64_t acqCount[30];   // by waveform index
    uint8_t newData;
    uint8_t zeroAccum;
    int32_t currentIndex;    // -1 after a clear
};
extern DsyWfmStateCache theDsyWfmStateCache;
extern int32_t dsyWfmStateCacheInitNeeded;

struct DsyYXPair {
    uint16_t own;        // 1-based trace number, 0: not a Y trace
    uint16_t xPartner;   // 1-based
};
extern const DsyYXPair dsyYXPair[DSY_TRACES];

extern uint16_t sDsyCurCRC[2];
extern int16_t dsyRedrawFlags[2];   // [0] redraw-all
extern const WfmFacade* dsyBogusHeader;
extern uint64_t ullCurrTransID, ullPrevTransID;
extern int32_t dsyPixMapRefInZoomClear;
extern int32_t dsyRestartBrightAverage;
extern double dsyLiveHpos, dsyStaticHpos;
extern double dsyPreviousZoomHzScale[DSY_TRACES][9];
extern uint32_t dsyPreviousRL[DSY_TRACES][9];
extern uint16_t dsyPreviousFormat[DSY_TRACES][9];
// Frames drawn by the last cooked trace, in order, and whether the last was highlighted.
extern int32_t dsyFramesDrawn[16];
extern int32_t dsyFramesDrawnCount;
extern int32_t dsyLastFrameHighlighted;

// Trace index of a waveform (slot id - 1), -1 for a slot that is not one of the 12.
int32_t dsyTraceIndexOf(const WfmFacade* waveform);
// The frame's settings CRC; clears redraw-all when it matches the stored one.
void dsyPlanPrepWork(int16_t* redrawFlags);
const WfmFacade* dsyGetWfmPtrX(const WfmFacade* yWaveform);
void dsySetupWfm(const WfmFacade* waveform, const int16_t* redrawFlags);
void dsySetupCommonTraceFactors(const WfmFacade* waveform);
void dsyCharacterizeWfmState(const WfmFacade* waveform);
void dsyPlanTraceWork(const WfmFacade* waveform, const int16_t* redrawFlags);
// Runs the next work-list item; 1 when the list is at its end.
int32_t dsyProcessTrace(const WfmFacade* waveform, const WfmFacade* xWaveform);
void dsyCookTrace(const WfmFacade* waveform, DsyTraceSetup* setup, int32_t zoom, int16_t horzPixelOffset,
                  double vertPixelOffset, const WfmFacade* xWaveform);
