// The equivalent-time mover: every acquisition of an "ACQet" cycle is placed into
// one of etRatio interleaved phase positions (bins) of the slot's record according
// to where the trigger fell between two samples; the record fills over many cycles.
// Runs in the acquisition executor's task, reached through moveAcqToSlot.
#pragma once
#include <cstdint>

class WfmFacade;

// Moves the cycle's acquisitions of channel (0-3) into the slot waveform.
void moveETacqToSlot(int32_t channel, WfmFacade* waveform);
