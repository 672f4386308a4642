// The acquisition sequencing of the simulated board's trigger logic: the firmware
// releases the acquisition init line (GTL word 0x45, bit 0 low) to acquire one frame;
// when the frame is complete the board reports acquisition done on the PAI's
// acquisition-board status (bits 4-7 low) with its interrupt pending. Raising the
// line again (the freeze) ends a frame in progress and clears the done report.
//
// By default an armed frame completes by itself after the frame time, so frames
// follow one another as long as the firmware re-arms; tests can switch that off and
// complete each frame through the back door.
#pragma once
#include "vxWorks.h"

// Attaches the sequencer in front of GTL word 0x45; idempotent (the bus wires it).
void acqTriggerSimInstall();
// Power-on state: line high (frozen), nothing armed, counts 0, frames by themselves
// with the default frame time.
void acqTriggerSimReset();
// On (default): an armed frame completes after the frame time (host microseconds,
// default 2000). Off: only acqTriggerSimTrigger completes it.
void acqTriggerSimSetAutoFrames(bool on, int frameMicroseconds = 2000);
// True while a frame is being acquired (released, not yet done).
bool acqTriggerSimArmed();
// Completes the frame being acquired now; false when none is.
bool acqTriggerSimTrigger();
// Frames completed, and frames armed, since the reset.
int acqTriggerSimFramesDone();
int acqTriggerSimFramesArmed();
