// Internal: how the trigger model (trigger_sim.cpp) meets the shift-register ports and
// the acquisition side of the board simulation.
#pragma once
#include <cstdint>

namespace acqboard {

// From the shift-register ports, under their lock: a bit shifted into a port, a
// store to the strobe word.
void triggerPortBit(unsigned word, unsigned bit);
void triggerStrobeStore(unsigned oldValue, unsigned newValue);

// Where a completing frame triggers, decided by the trigger model.
struct TriggerPlacement {
    bool modelled = false;        // false: the board's own placement
    bool autoTriggered = false;   // no trigger found: an auto trigger at the own placement
    double time = 0.0;            // trigger time after the input's origin, 0.4 ns units
};
// Asked once per completing frame, with the demux lock held. `unit` is the sampling
// interval (0.4 ns units), `frameBytes` the frame's length, `patterned` the channels
// (bit k) whose input a pattern replaces.
TriggerPlacement triggerPlaceFrame(double unit, uint32_t frameBytes, unsigned patterned);

// Puts the model's GTL words (status, latch reset, force) on the bus (once).
void triggerSimInstall();

}  // namespace acqboard
