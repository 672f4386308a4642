#include "vertical/vert_time_skew.h"

#include "platform/sys_assert.h"
#include "vertical/vert_signal_path.h"

const GainRange gainRanges[GAIN_RANGES] = {
    {0.001f, 0.00199f, 2, 0, 0, 0},  {0.002f, 0.00498f, 2, 1, 0, 0}, {0.005f, 0.00995f, 2, 2, 0, 0},
    {0.01f, 0.0199f, 2, 3, 0, 0},    {0.02f, 0.0498f, 2, 4, 0, 0},   {0.05f, 0.1f, 2, 5, 0, 0},
    {0.101f, 0.199f, 1, 3, 0, 0},    {0.2f, 0.498f, 1, 4, 0, 0},     {0.5f, 1.0f, 1, 5, 0, 0},
    {1.01f, 1.99f, 0, 3, 0, 0},      {2.0f, 4.98f, 0, 4, 0, 0},      {5.0f, 10.0f, 0, 5, GAIN_RANGE_LAST, 0},
};

// Range index = offset of the attenuation setting (100X, 10X, 1X) + step-gain setting.
const uint8_t attenRangeOffsets[3] = {6, 3, 0};

const double timeSkewTable[GAIN_RANGES] = {2.26e-10, 1.3e-10, 2.4e-11, -3e-12, 9e-12,  0.0,
                                           1.85e-10, 2.05e-10, 1.97e-10, 2.4e-10, 2.4e-10, 2.4e-10};

// Reads the path record directly: the timebase asks before and after the paths
// are installed, and the record holds the operating state from load.
double verticalTimeSkew(int channel)
{
    SYS_ASSERT(channel >= 0 && channel < CHANNELMAX);
    return timeSkewTable[Paths[channel].state->gainRange];
}
