// The earlier back door of the trigger logic's frame sequencing: the same frames as
// the demultiplexers' acquisition side (demux_acq_sim.cpp), with the done report
// given whether or not the firmware enabled the done interrupt.
#include "acq_trigger_sim.h"

#include "demux_acq_sim.h"
#include "demux_board.h"
#include "demux_dsp_sim.h"
#include "ti_interp_board.h"
#include "trigger_board.h"

// The trigger model's own GTL words come with it; it places each frame's trigger
// (trigger_sim.h) through the acquisition side's frame completion.
void acqTriggerSimInstall()
{
    demuxDspSimInstall();
    acqboard::triggerSimInstall();
    acqboard::tiInterpSimInstall();
    acqboard::triggerTestModeInstall();
}

void acqTriggerSimReset() { acqboard::acqSideReset(true); }

void acqTriggerSimSetAutoFrames(bool on, int frameMicroseconds) { demuxAcqSimSetAutoFrames(on, frameMicroseconds); }

bool acqTriggerSimArmed() { return acqboard::acqSideArmed(); }

bool acqTriggerSimTrigger() { return acqboard::acqSideCompleteFrame(); }

int acqTriggerSimFramesDone() { return demuxAcqSimFramesAcquired(); }

int acqTriggerSimFramesArmed() { return acqboard::acqSideFramesArmed(); }
