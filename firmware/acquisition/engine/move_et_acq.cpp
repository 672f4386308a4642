#include "acquisition/move_et_acq.h"

void moveETacqToSlot(int32_t channel, WfmFacade* waveform)
{
    (void)channel;
    (void)waveform;
}
