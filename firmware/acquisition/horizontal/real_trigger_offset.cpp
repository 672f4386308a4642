#include "acquisition/real_trigger_offset.h"

#include <atomic>

namespace {
// Written by the timebase (and tests), read by the frame checks and the movers.
std::atomic<double> realTriggerOffset{0.0};
}  // namespace

double getRealTriggerOffset() { return realTriggerOffset.load(); }

void setRealTriggerOffset(double seconds) { realTriggerOffset.store(seconds); }
