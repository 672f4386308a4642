// Where the trigger fell in one frame: the record consumers of the acquisition
// engine receive for each frame (addresses of the frame in 32-byte blocks, then the
// latched trigger-position element).
#pragma once
#include <cstdint>

struct AcqTrigPosRecord {
    uint32_t frameStart;    // acquisition-memory address of the frame, 32-byte blocks
    uint32_t frameStop;     // its last 32-byte block
    uint16_t acqAddrHigh;   // acquisition address at the trigger (AGMSB)
    uint16_t acqAddrLow;    // (AGLSB)
    uint16_t dcntr0;        // decimation counter DCNTR, elements 0 and 1
    uint16_t dcntr1;
    uint16_t dstate;        // DSTATE
    uint8_t reserved;
    uint8_t btlBits;        // BTL bits of the interpolator in use
    uint8_t tiCountHigh;    // interpolator count, high and low parts
    uint8_t tiCountLow;
    uint16_t timeStamp[3];  // TIMESTAMP elements 0 to 2
};
