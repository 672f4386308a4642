// The digitizers' sample intervals in seconds, ascending, indexed by the
// sample-interval index: one table for the setting constraints, the digitizer
// set-up and the timebase.
#pragma once

constexpr int NUM_SAMPLE_INTERVALS = 67;
extern const float validSampleIntervals[NUM_SAMPLE_INTERVALS];
