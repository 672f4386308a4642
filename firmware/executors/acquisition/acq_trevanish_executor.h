// The segmented acquisition executor ("aAcqTrevanishexecutor"), an acqExecutor for
// the segmented acquire type: one acquisition is a series of frames. It differs only
// in how it stops the hardware: when the run/stop setting stops a running series, the
// engine ends it and reports the frames completed so far, which the executor then
// moves like any acquisition.
#pragma once
#include "sdt.h"

extern xProcessType acqTrevanishexecutorType;
extern const xInstanceSet aAcqTrevanishexecutorSet;
