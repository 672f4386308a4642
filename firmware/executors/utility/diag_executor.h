// The utility block's diagnostic executor ("aDiagExecutor"): takes the calibration
// and diagnostic items of each change list, and runs a requested calibration or
// diagnostic in its own task once the list has been acknowledged; every run ends
// with diagsFinished to the utility net manager.
#pragma once
#include "sdt.h"

extern xProcessType diagExecutorType;
extern const xInstanceSet aDiagExecutorSet;
