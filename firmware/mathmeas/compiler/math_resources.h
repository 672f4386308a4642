// The waveform memory budget: how long a record, or how many frames of one, still
// fit beside the references, channels and math waveforms that are active, from
// the resource table (laid out as dumpResourceTable shows it), the activation
// states and the working values of the settings.
#pragma once
#include <cstdint>

#include "paramdb/dbms_records.h"

// Activation states (wfmMgr_activationState, 26 elements): 0-3 channels, 4-7 math, 8-11
// references, 12-19 measurements, 20 the histogram; non-zero is active.
#define MATH_ACTIVATION_MEAS_FIRST 12
#define MATH_ACTIVATION_HISTOGRAM 20

// What the calculations answer when nothing records: no limit.
#define MATH_MEMORY_UNLIMITED 1000000000
// Bytes kept back from every estimate.
#define MATH_MEMORY_RESERVED 100000

// The longest record (points per frame) that fits in available bytes with frames
// frames each (below 1 counts as 1); MATH_MEMORY_UNLIMITED when no channel or math
// is active, negative when even the fixed part does not fit. ignoreTemps leaves
// the math temporaries out.
int32_t calculateMaxPossibleRecordLength(int32_t available, const dbmsBlock* table, const int16_t* states,
                                         int32_t frames);
int32_t xBool_calculateMaxPossibleRecordLength(int32_t available, const dbmsBlock* table,
                                               const int16_t* states, int32_t frames, bool ignoreTemps);
// The most frames of recordLength points that fit; the same special answers.
int32_t calculateMaxPossibleTrevanishcount(int32_t available, const dbmsBlock* table, const int16_t* states,
                                           int32_t recordLength);

// A spectral math with temporaries: its work record counts as one more channel,
// it keeps 1 temporary (3 when averaged) and its FFT points take 5 bytes each.
void memAdjustForSpectralTemps(int32_t mathIndex, int32_t& temps, int64_t& remaining, int32_t& channels);

// True when math mathIndex (0-3) reads no channel, directly or through other math
// waveforms; a loop through math is not static. visiting: one flag per math, all
// clear on the first call (recursing false).
bool isThisMathStatic(int32_t mathIndex, bool visiting[4], bool recursing, const dbmsBlock* table);
