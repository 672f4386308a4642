// The fast raster mode of the acquisition hardware as the fast-raster acquisition
// executor and the display use it: the demultiplexers rasterise the signal into
// bitmaps, one of three bitmap buffers after the other; every start and stop of the
// rasters goes through an abort handshake with the display executor, and each
// completed buffer reaches the display as a display-image transfer whose start the
// display is told of here (sendReadyForDIMStartToDisplay).
#pragma once
#include <cstdint>

class WfmFacade;

constexpr int ZVH_CHANNELS = 4;
constexpr int ZVH_BITMAP_BUFFERS = 3;
// Pixels of a channel's bitmap (a small raster: 32 columns of 16 rows).
constexpr int ZVH_BITMAP_PIXELS = 32 * 16;

// The four header templates of the fast-raster channel slots (pixmap waveforms),
// made at the first call; non-zero zvhManualXfer: display-image transfers are manual.
extern WfmFacade* zvhLocalWfmHeader[ZVH_CHANNELS];
extern int32_t zvhManualXfer;
// Non-zero: due bitmaps are moved into the slots (1 at load).
extern int32_t zvhSlotUpdatesEnabled;
// Non-zero: sdtStartZVH posts dsy_modeChange to the display (0 at load).
extern int32_t zvhModeChangeSwitch;

void zvhCreateWfmHeaderTemplates();
void sdtEnableZvh();
void sdtDisableZvh();
void sdtStartZVH();
void sdtStopZVH();
void sdtAbortZvh();
void sendZvhDsyAbort();
void sendZvhAcqAborted();
int32_t sendReadyForDIMStartToDisplay();
int32_t zvhTimeToUnpackBitMap();
void zvhCycleBitMapBuffers();
void zvhLockMoveBitMap();
void zvhUnlockMoveBitMap();
void moveZvhAcq(int32_t channel, WfmFacade* waveform);
void zvhClearFlagsIfReset();
void updateZvhAcqInfo();

// What the mode did so far: whether it is switched on, the buffer index, the
// dsyReadyForDIMStart and zvhDsyAbort posted to the display and the zvhDsyAborted
// answered here, the bitmaps moved into slots (one per channel), the buffers that
// were due to be moved.
bool zvhEnabled();
int32_t zvhBufferIndex();
int32_t zvhReadiesSent();
int32_t zvhAbortsSentToDisplay();
int32_t zvhAbortsAnsweredHere();
int32_t zvhBitmapMoves();
int32_t zvhDueBuffers();
