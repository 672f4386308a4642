// The fast raster mode's share of the channel header templates: a written bitmap
// takes the channel's user view and scaling as a record does, but keeps its
// accumulated count, and its scaling comes from the fast-raster template too.
#pragma once
#include <cstdint>

class WfmFacade;

void moveZvhUserViewToSlot(int32_t channel, WfmFacade* waveform);
void moveZvhScalingInfoToSlot(int32_t channel, WfmFacade* waveform);
