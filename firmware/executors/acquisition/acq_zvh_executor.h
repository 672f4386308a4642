// The fast-raster acquisition executor ("aAcqZvhExecutor"), an acqExecutor for the
// fast raster acquire type: the rasters run on once started; each completed bitmap
// buffer arrives as inputAvailable (from the display executor at the end of the
// frame's display-image transfer, or from the fast-raster code when the hardware
// gave nothing), the display is told that the next transfer may start, and every
// third buffer is written into the channel slots. Every start and stop of the
// rasters goes through an abort handshake with the display executor.
#pragma once
#include "executors/acquisition/acq_executor_process.h"
#include "sdt.h"

struct AcqZvhExecutorVars : AcqExecutorVars {
    // Only its transaction id is used: the settings transaction for which the last
    // preview ran after the fast-raster code gave up waiting for the hardware.
    TimestampStructType lastPreviewStamp;
};

extern xProcessType acqZvhExecutorType;
extern const xInstanceSet aAcqZvhExecutorSet;
