// Internal: the step generator's side of the simulated board (demux_step_sim.cpp) as
// the acquisition side reaches it, and back.
#pragma once
#include <cstdint>

namespace acqboard {

// Where one step frame puts the step (sample addresses of the memories).
struct StepFramePlan {
    uint32_t length = 32768;    // samples in the queue the frame fills
    uint32_t address = 0;       // the address generators' latch
    uint32_t btlBits = 0;       // MAINBTLBITS
    uint32_t tiCount = 0;       // the main interpolator's count
    double crossing[4] = {};    // the 50 % point in demux k's memory
    bool stepped[4] = {};       // demux k's channel carries the step
    int low = 0, high = 0;      // levels, 8-bit two's complement
};

// Attaches GTL word 0xFB (the step generator); once.
void stepGenInstall();
// True while channel 1's preamplifier carries the step: an armed frame waits for it.
bool stepHoldsFrames();
// The plan of the frame the step completes now, for a queue of `bytes` samples from
// sample address `first`.
StepFramePlan stepPlanFrame(uint32_t first, uint32_t bytes);
// The byte demux k holds at sample address `address` of that frame.
uint8_t stepSample(const StepFramePlan& plan, int k, int64_t address);
// Told every demultiplexer register store (under the demultiplexers' lock): counts
// the TOGGLEBMP pulses.
void stepDemuxStored(int k, uint32_t word, uint32_t before, uint32_t after);
// Completes the armed frame as the step's (demux_acq_sim.cpp); false when none is.
bool acqSideStepFrame();
// The main (0) or delayed (1) interpolator's count for a trigger at fraction u of its
// clock (ti_interp_sim.cpp).
uint32_t tiInterpCountFor(int interpolator, double u);

}  // namespace acqboard
