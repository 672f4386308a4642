// The timebase's first-sample time: seconds from the trigger to the first point of
// the record (negative when the record starts before the trigger). Until the
// timebase computes it from the user units it holds what was last set.
#pragma once

double getRealTriggerOffset();
void setRealTriggerOffset(double seconds);
