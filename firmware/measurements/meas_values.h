// What the waveform records keep of a measurement result: its value, NaN until
// measured, and its quality word, which only the measurement code interprets.
#pragma once
#include <cstdint>

// Quality (validity) of a measurement result; 0 in a new record.
typedef int32_t Qual;

// The quiet NaN a measurement value starts with: sign set, exponent all ones,
// only the top mantissa bit set (0xFFF8000000000000).
double dblNAN();
