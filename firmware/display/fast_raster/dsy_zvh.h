// The display's share of a fast-raster frame: the raster channel set-up, moving one
// raster set per cycle from acquisition memory to the display controller's raster
// engine (in one transfer or in stages that skip blank images), stopping it, the
// pad wait, and the display's answers to the acquisition executor. The transfer's
// end is reported by the display interrupt as dsyDIMDone.
#pragma once
#include <cstdint>

struct DsyTraceSetup;

// Busy-wait of the pad after a transfer start, microseconds (100 at load).
extern int32_t dsyProcessZVHPad;
// Staged transfers in YT [1]; their debugging prints [0].
extern int32_t zvhMulti;
extern int32_t zvhMultiDebug;
extern int32_t zvhMultiEmptyPrint;
// The raster engine's one-time set-up was done.
extern int16_t dsyPrelluxInited;
// The highest display-lock count seen at a transfer start.
extern int32_t dsyMaxSem;

// Nonzero while a fast-raster frame is in progress: the rasters run.
int32_t dsyZVHActive();
// 1 when the frame is a fast-raster one and the set-up is a channel's (0-3).
int32_t dsyIsZVHChan(const DsyTraceSetup* setup);
void dsySetupForZVH();
void dsyZVHSetupChanEnable();
void dsyStartDIM();
void dsyZVHRunDIM();
// The staged transfer; the second and third arguments are kept for the callers'
// sake and do not enter the computation.
void multiStageZVHDMA(int32_t headerWords, int32_t imageWords, int32_t imageStep, int32_t demuxesOn,
                      int32_t images, int32_t transferCount, int32_t tags);
void dsyAbortDIM(int16_t reason);
void dsyZVHKillDIM(int16_t reason);
void dsyWasteMicroseconds();
void dsySendAcqInputAvailable();
void dsySendAcqZVHDsyAborted();

// The interrupt handler's share: an ended image transfer that was started is
// reported (dsyDIMDone); true when it was.
bool dsyDIMTransferEnded();

// What the display did so far: set-ups, transfer starts, transfers ended, aborts
// and the reason of the last.
int32_t dsyZvhSetups();
int32_t dsyDIMStarts();
int32_t dsyDIMEnds();
int32_t dsyDIMAborts();
int32_t dsyDIMLastAbortReason();
// The blank count of the last staged transfer's headers, -1 for a bad header.
int32_t dsyDIMLastProbe();
// Raster positions the last set-up enabled, and words the last set moved.
int32_t dsyZVHPositionsShown();
int32_t dsyDIMLastWords();
