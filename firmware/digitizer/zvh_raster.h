// Run control of the fast raster: the procedures the fast-raster acquisition executor
// calls at its transitions (start, stop, abort of the raster hardware, the abort
// hand-shakes with the display executor, the per-input display hand-shake), the
// acquisition counts the demux DSPs keep and the shell's debugger hand-shake. The
// bitmap buffers and the moves into the slots are zvh_bitmap.h.
#pragma once
#include <atomic>
#include <cstdint>

#include "digitizer/zvh_bitmap.h"

class WfmFacade;

constexpr int ZVH_CHANNELS = 4;

// The four header templates of the fast-raster channel slots (pixmap waveforms),
// made at the first call unless the horizontal mode made them.
extern WfmFacade* zvhLocalWfmHeader[ZVH_CHANNELS];
void zvhCreateWfmHeaderTemplates();

// The display drives the map transfers [1]; send the display mode change after a
// start [0]; drain a stuck bitmap DMA before each hand-shake [1]; log a hand-shake
// that found no demux requesting [0].
extern int32_t zvhManualXfer;
extern int32_t zvhSendModeChange;
extern int32_t zvhEnableDmaFlush;
extern int32_t zvhDeadmanTimeoutDebug;
// Shared between the executor's, the display's and the shell's tasks.
extern std::atomic<int32_t> enableZvh;
// Debugger hand-shake: 0 idle, 1 armed, 2 caught in the display hand-shake, 3
// released for good.
extern std::atomic<int32_t> zvhSpinLock;

void acqZvhEnable();
void acqZvhDisable();
int32_t acqZvhActive();
void sdtEnableZvh();
void sdtDisableZvh();
int32_t sdtAcqZvhActive();

void sdtStartZVH();
void sdtStopZVH();
void sdtAbortZvh();
void sendZvhDsyAbort();
void sendZvhAcqAborted();
// 1 when the display was told to start (or transfers are not manual), 0 when input
// available was signalled instead.
int32_t sendReadyForDIMStartToDisplay();
void updateZvhAcqInfo();
void zvhClearFlagsIfReset();

// Acquisition counting.
int32_t checkSemaphoreThenReturnAcqCountForDmux(int32_t id, int32_t maxCount);
void updateZvhAcqCounts();
int32_t readAcqCount(int32_t id, int32_t maxCount);
void updateZvhAcqCountsAtStop();
int32_t readAcqCountForDmux(int32_t mask, int32_t lsbs);

// Debugger hand-shake (shell).
void armZvhRast();
void getZvhRast();
void exitZvhRast();

// What the run did so far, for tests and the shell: whether the mode is on, the
// dsyReadyForDIMStart and zvhDsyAbort sent to the display, the zvhDsyAborted answered
// here.
bool zvhEnabled();
int32_t zvhReadiesSent();
int32_t zvhAbortsSentToDisplay();
int32_t zvhAbortsAnsweredHere();
