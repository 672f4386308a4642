// Whether a signal-path or probe calibration sequence runs: set when the
// calibration task starts, cleared by announceCalComplete. Read by other tasks.
#pragma once

bool calIsUnderway();
// The calibration task's start and end.
void announceCalStart();
void announceCalComplete();
