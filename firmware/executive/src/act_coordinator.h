// The activity coordinator ("activityCoordinator"): every net manager registers
// with it after start-up; for diagnostics it tells the named net managers to stop
// their executors, reports to the requester once all are ready, and tells them
// when diagnostics are done.
#pragma once
#include "sdt.h"

extern xProcessType actCoordinatorType;
extern const xInstanceSet activityCoordinatorSet;
