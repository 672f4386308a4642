// What the waveform records keep of a measurement result: its value, NaN until
// measured, and its quality word, which only the measurement code interprets.
#pragma once
#include <cstdint>

// Quality (validity) of a measurement result; 0 in a new record.
typedef int32_t Qual;

// The qualifier codes: an enumerated value, not a set of bits. 0 no result
// yet, 1 exact, 2 and 3 bounds, 4-13 valid with a warning, 14-43 errors whose
// value is NaN. Texts and event codes are in mathmeas_statcross.h.
constexpr Qual QUAL_NOTYETCOMPUTED = 0;
constexpr Qual QUAL_GOOD = 1;
constexpr Qual QUAL_UPPER_BOUND = 2;         // the true value is at most the value
constexpr Qual QUAL_LOWER_BOUND = 3;         // the true value is at least the value
constexpr Qual QUAL_WARNING = 4;
constexpr Qual QUAL_LOW_AMPLITUDE_WARNING = 5;
constexpr Qual QUAL_UNSTABLE_HISTOGRAM = 6;
constexpr Qual QUAL_LOW_RESOLUTION = 7;
constexpr Qual QUAL_UNCERTAIN_EDGE = 8;
constexpr Qual QUAL_INVALID_IN_MINMAX = 9;
constexpr Qual QUAL_NEED_3_EDGES = 10;
constexpr Qual QUAL_CLIP_POSITIVE = 11;      // "Measurement warning, Clipping positive"
constexpr Qual QUAL_CLIP_NEGATIVE = 12;      // "Measurement warning, Clipping negative"
constexpr Qual QUAL_CLIP_BOTH = 13;          // "Measurement warning, Clipping positive/negative"
constexpr Qual QUAL_NO_WAVEFORM = 14;        // "Measurement error, No waveform to measure"
constexpr Qual QUAL_SYSTEM_ERROR = 15;       // "Measurement error, Measurement system error"
constexpr Qual QUAL_ZERO_PERIOD = 16;
constexpr Qual QUAL_NO_PERIOD = 17;
constexpr Qual QUAL_NO_PERIOD_SECOND = 18;
constexpr Qual QUAL_LOW_AMPLITUDE = 19;
constexpr Qual QUAL_LOW_AMPLITUDE_SECOND = 20;
constexpr Qual QUAL_INVALID_GATE = 21;
constexpr Qual QUAL_OVERFLOW = 22;
constexpr Qual QUAL_NO_MIDREF_CROSS = 23;
constexpr Qual QUAL_NO_SECOND_MIDREF_CROSS = 24;
constexpr Qual QUAL_NO_MIDREF_CROSS_SECOND = 25;
constexpr Qual QUAL_NO_BACKWARDS_MIDREF_CROSS = 26;
constexpr Qual QUAL_NO_NEGATIVE_CROSS = 27;
constexpr Qual QUAL_NO_POSITIVE_CROSS = 28;
constexpr Qual QUAL_NO_CROSS = 29;
constexpr Qual QUAL_NO_CROSS_SECOND = 30;
constexpr Qual QUAL_NO_CROSS_TARGET = 31;
constexpr Qual QUAL_CONSTANT_WAVEFORM = 32;
constexpr Qual QUAL_UNUSED = 33;
constexpr Qual QUAL_NO_ARM_SAMPLE = 34;      // "Measurement error, No valid edge - No arm sample"
constexpr Qual QUAL_NO_ARM_CROSS = 35;       // "Measurement error, No valid edge - No arm cross"
constexpr Qual QUAL_NO_TRIGGER_CROSS = 36;   // "Measurement error, No valid edge - No trigger cross"
constexpr Qual QUAL_NO_SECOND_CROSS = 37;
constexpr Qual QUAL_WAVEFORM_MISMATCH = 38;
constexpr Qual QUAL_NULL_WAVEFORM = 39;      // "Measurement error, Null Waveform"
constexpr Qual QUAL_POSITIVE_CLIPPING = 40;
constexpr Qual QUAL_NEGATIVE_CLIPPING = 41;
constexpr Qual QUAL_BOTH_CLIPPING = 42;
constexpr Qual QUAL_HIGHREF_BELOW_LOWREF = 43;
constexpr Qual QUAL_LAST = 43;

constexpr bool qualIsWarning(Qual q) { return q >= QUAL_WARNING && q <= QUAL_CLIP_BOTH; }
constexpr bool qualIsError(Qual q) { return q > QUAL_CLIP_BOTH; }

// The quiet NaN a measurement value starts with: sign set, exponent all ones,
// only the top mantissa bit set (0xFFF8000000000000).
double dblNAN();
