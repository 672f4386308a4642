// The CRC-16/ARC of display pixels (software) and the controller's own CRC engine.
#pragma once
#include <cstdint>

#include "display/driver/dsy_access.h"

constexpr uint16_t DSY_CRC_NORM = 0;
// Sources of the controller's CRC engine (DGCRCSel).
enum DsyCrcSource : uint16_t {
    DSYDI_VGA_TIME = 0,
    DSYDI_VGA_DATA = 1,
    DSYDI_TEXT = 2,
    DSYDI_WFM = 3,
    DSYDI_TFT_TIME = 4,
    DSYDI_TFT_RED = 5,
    DSYDI_TFT_GREEN = 6,
    DSYDI_TFT_BLUE = 7,
};

// Ticks dsyPAHwCRC waits for the engine before giving up (120 at load).
extern int32_t dsyCRCTimeoutTicks;
// Hardware CRCs that timed out.
extern volatile int32_t dsyCRCTimeouts;

uint16_t dsyCRC16(uint8_t byte, uint16_t crc);
uint16_t dsyCRCmem(const void* data, uint32_t length);
uint16_t dsyPACRC(const DsyArea* area, uint16_t mode);
// The engine's CRC of source (0-0xFFFF), or -1 when it never finished: the
// engine is then stopped and the time-out logged.
int32_t dsyPAHwCRC(uint16_t source);

// Interrupt level, at each vertical interval: releases one task that waits for
// a CRC; false when none waits.
bool dsyCRCReleaseWaiter();
// Tasks waiting for a CRC now.
int32_t dsyCRCWaiting();
