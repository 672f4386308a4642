#include "platform/hw/vert_position.h"

#include <cmath>

#include "platform/sys_log.h"
#include "shellSym.h"
#include "waveform/wfm_access.h"

ChanPosition chanPositions[4] = {};

namespace {

// Truncates toward zero and keeps the low 16 bits, as the board's conversion
// (saturating at the 32-bit limits) followed by a 16-bit store does.
int16_t truncateTo16(double value)
{
    double t = std::trunc(value);
    int32_t whole;
    if (!(t == t))
        whole = 0;
    else if (t >= 2147483647.0)
        whole = INT32_MAX;
    else if (t <= -2147483648.0)
        whole = INT32_MIN;
    else
        whole = static_cast<int32_t>(t);
    return static_cast<int16_t>(static_cast<uint16_t>(whole));
}

}  // namespace

int16_t convertToShortVertPos(int channel)
{
    return truncateTo16(chanPositions[channel].position * 50.0f);
}

int16_t getShortVertPos(const WfmFacade* waveform)
{
    return truncateTo16(wfmGetVerticalPosition(waveform));
}

void writeVertPos(WfmFacade* waveform, int16_t position)
{
    wfmSetVerticalPosition(waveform, static_cast<double>(position));
}

void consumeVertSettings(int channel)
{
    int slot = channel % 4;   // negative from the shell: reported as given, read in range
    float position = chanPositions[slot < 0 ? slot + 4 : slot].position;
    SYS_logMsg("RTL: New position received by channel %d: %f.\n", slot + 1,
               static_cast<double>(position));
}
SHELL_FUNC(consumeVertSettings);
