// Conversions of vertical positions between a waveform's floating-point position and
// the 16-bit form (1/50 division) of the simulated acquisition executor.
#pragma once
#include <cstdint>

class WfmFacade;

struct ChanPosition {
    int32_t reserved;
    float position;   // divisions
};
// One record per channel; nothing in the firmware writes them.
extern ChanPosition chanPositions[4];

int16_t convertToShortVertPos(int channel);   // channel 0-3
int16_t getShortVertPos(const WfmFacade* waveform);
void writeVertPos(WfmFacade* waveform, int16_t position);
// Shell diagnostic: logs the channel's position.
void consumeVertSettings(int channel);
