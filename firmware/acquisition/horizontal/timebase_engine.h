// The timebase's set-up of the acquisition engine before a cycle: the engine's
// parameters from the timebase set-up record, then the engine's preparation.
#pragma once
#include <cstdint>

// Bank 1, active bank 0, maximum frames, controlling demultiplexer, metastable
// acceptance, interpolator, time-out ON 50/3, frame size and frame count, then
// acqEngPrepareForStart(15).
void updateTimebaseAcqEngine();
// The horizontal mode's part: updateTimebaseAcqEngine, and for a segmented
// acquisition of frameCount frames also metastables accepted and no time-out.
void horizModeUpdateAcqEngine(bool segmented, int32_t frameCount);
