// What the waveform records keep of a measurement result: its value, NaN until
// measured, and its quality word, which only the measurement code interprets.
#pragma once
#include <cstdint>

// Quality (validity) of a measurement result; 0 in a new record.
typedef int32_t Qual;

// The qualities the conversions and the run time report.
constexpr Qual QUAL_GOOD = 1;
constexpr Qual QUAL_CLIP_POSITIVE = 11;      // "Measurement warning, Clipping positive"
constexpr Qual QUAL_CLIP_NEGATIVE = 12;      // "Measurement warning, Clipping negative"
constexpr Qual QUAL_CLIP_BOTH = 13;          // "Measurement warning, Clipping positive/negative"
constexpr Qual QUAL_NO_WAVEFORM = 14;        // "Measurement error, No waveform to measure"
constexpr Qual QUAL_SYSTEM_ERROR = 15;       // "Measurement error, Measurement system error"
constexpr Qual QUAL_NO_ARM_SAMPLE = 34;      // "Measurement error, No valid edge - No arm sample"
constexpr Qual QUAL_NO_ARM_CROSS = 35;       // "Measurement error, No valid edge - No arm cross"
constexpr Qual QUAL_NO_TRIGGER_CROSS = 36;   // "Measurement error, No valid edge - No trigger cross"
constexpr Qual QUAL_NULL_WAVEFORM = 39;      // "Measurement error, Null Waveform"

// The quiet NaN a measurement value starts with: sign set, exponent all ones,
// only the top mantissa bit set (0xFFF8000000000000).
double dblNAN();
