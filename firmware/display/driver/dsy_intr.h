// The display controller's interrupt: its eight sources, the handler that
// releases the tasks waiting for the hardware, the semaphores' start-up and the
// interrupt statistics.
#pragma once
#include <cstdint>

// Pending sources (high byte of the interrupt status word).
enum DsyIntrSource : uint32_t {
    DSY_INT_TMPL0_HIT = 0x01,
    DSY_INT_TMPL1_HIT = 0x02,
    DSY_INT_PRELLUX_DONE = 0x04,
    DSY_INT_SORNEL_DONE = 0x08,
    DSY_INT_CCD_DONE = 0x10,
    DSY_INT_BLIT_DONE = 0x20,
    DSY_INT_WFM_DONE = 0x40,
    DSY_INT_VTI = 0x80,
};

// Statistics entries (dsyIntrStrings).
enum DsyIntrStat {
    DSY_STAT_TRACE_CMP0,
    DSY_STAT_TRACE_CMP1,
    DSY_STAT_PRELLUX_DONE,
    DSY_STAT_SORNEL_DONE,
    DSY_STAT_CCD_DONE,
    DSY_STAT_BLIT_DONE,
    DSY_STAT_SBLIT_DONE,
    DSY_STAT_WFM_DONE,
    DSY_STAT_VTI,
    DSY_STAT_VTI_FRAME,
    DSY_STAT_SPURIOUS,
    DSY_STAT_ZVH_STARTS,
    DSY_STAT_BARE_CCD,
    DSY_INTR_STATS
};

extern const char* const dsyIntrStrings[DSY_INTR_STATS];
extern uint32_t dsyIntCounts[DSY_INTR_STATS];
extern uint32_t dsyIntCountsPrev[DSY_INTR_STATS];

extern int32_t dsyIntrHldrActive;   // 0: the next interrupt masks every source
extern volatile uint16_t usDsyFrameReady;   // swap the planes at the next interval
extern volatile uint16_t usGiveSubBlit;
extern volatile int32_t iDsyNeedPalupdate;
// Palette loads asked of "dsySyncPaletteLoad" (its first at its start, then one for
// each vertical interval that found an update) and loads it has finished.
extern uint32_t dsyPaletteLoadsAsked;
extern uint32_t dsyPaletteLoadsDone;
extern volatile int32_t dsyPrelluxStarted;
extern volatile int32_t dsyZvhDroppedIntPending;
extern volatile int32_t dsyZvhDroppedIntCount;
extern int32_t dsyZvhDroppedDebug;
extern volatile int32_t dsyZVHRastersAreBlank;
extern volatile int32_t dsyVAInUpdate;
extern volatile uint16_t usTmpl0HitDetected, usTmpl0LimitRow, usTmpl0LimitCol;
extern volatile uint16_t usTmpl1HitDetected, usTmpl1LimitRow, usTmpl1LimitCol;
extern volatile uint32_t vtiCycles;
extern volatile int32_t dsyUnhIntCount;
extern int32_t dsySendVTIEventEnable;
extern int32_t dsyTimeInterval;   // seconds, dsyTimedStats(0)

// Creates the semaphores (semPalUpdt only once), zeroes the statistics,
// acknowledges every source and unmasks them all.
void dsyInitISRs();
int32_t dsyIntLock();     // masks every source; 0
void dsyIntUnlock();      // unmasks every source
// Acknowledges exactly the pending sources (the mask kept); the pending byte.
uint32_t dsySTIntrClear();
void dsyDumpIntrStats();
void dsyTimedStats(int32_t seconds);
void dsySendVTIEvent();
int32_t dsySTRunStatus(int32_t x);

// The palette task has written a load into the palette RAM.
void dsyPaletteLoaded();
// 1 while a palette change waits for its vertical interval or its load, else 0.
int32_t dsyPaletteLoadPending();
