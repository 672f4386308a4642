// The display's share of a fast-raster frame: setting the display up for the frame,
// the display-image transfer (a channel B transfer of the PAI in its display-image
// mode, whose end the display's interrupt handler reports as dsyDIMDone), its
// abort, the pad wait, and the display's answers to the acquisition executor.
#pragma once
#include <cstdint>

// Busy-wait of the pad after a transfer start, microseconds (100 at load).
extern int32_t dsyProcessZVHPad;

// Nonzero while a fast-raster frame is in progress: the rasters run.
int32_t dsyZVHActive();
void dsySetupForZVH();
void dsyStartDIM();
void dsyAbortDIM(int16_t reason);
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
// The header probe of the last map transferred: blank streams, -1 for a bad header.
int32_t dsyDIMLastProbe();
