// The calibration voltage reference (CVR): a signed DC source of up to 10 V in
// three decade ranges, applied to the channel inputs in CAL coupling, and the
// choice of what the probe-compensation output carries. No lock: during a
// calibration only the calibration server's task or the one calibration task
// calls it.
#pragma once
#include <cstdint>

#include "platform/hw/rax_types.h"

constexpr int32_t CVR_RANGE_GND = 3;

// Upper end of ranges 0..2 in volts.
extern const float cvrRangeMagnitudes[3];
// Code of the "NCVR" register for ranges 0..3 (100X, 10X, 1X, GND).
extern const uint8_t cvrAttenRanges[4];
// Setting while a range change is under way.
constexpr float CVR_SETTING_CHANGING = 12345.6f;

// Sets the CVR to volts (clamped to +-10 V; NaN is taken as 0 V); returns the
// volts delivered.
float setCVR(float volts);
float getCVRsetting();   // the last request after clamping
float getCVRoutput();    // what it delivered
float cvrSign();         // -1.0 for a negative setting, else 1.0
// Writes the range register now; returns the range's full scale (0 for GND).
float selectCVRRange(int32_t range);
// "ProbeComp": on -> "1KHz", off -> "CVR" (deferred variant through list).
void selectProbeCompDeferred(int32_t on, RaxDeferredList* list);
void selectProbeComp(int32_t on);
// Shell: parses one number and sets the CVR to it.
void dbgSetCVR(const char* text);
// Tests: back to the start-up state (setting, output, previous magnitude 0).
void cvrResetState();
