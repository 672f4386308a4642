// What the waveform memory holds beside the acquisition, from the resource table
// (laid out as dumpResourceTable shows it) and the activation states.
#pragma once
#include <cstdint>

#include "paramdb/dbms_records.h"

// Activation states (wfmMgr_activationState, 26 elements): 0-3 channels, 4-7 math, 8-11
// references, 12-19 measurements, 20 the histogram; non-zero is active.
#define MATH_ACTIVATION_MEAS_FIRST 12
#define MATH_ACTIVATION_HISTOGRAM 20

// Bytes of waveform memory a point of one record takes beside the acquisition:
// 2 per channel acquired (at least one, and any an active math reads), 4 per
// active math plus 4 per temporary record it needs, 2 per active reference.
int32_t mathMemoryBytesPerPoint(const dbmsBlock* resourceTable, const int16_t* activationStates);

// The longest record the waveform memory (bytes) holds for that frame count
// (below 1 counts as 1), and the most frames it holds at that record length (0
// for a length below 1).
int32_t calculateMaxPossibleRecordLength(int32_t wfmMemory, const dbmsBlock* resourceTable,
                                         const int16_t* activationStates, int32_t frameCount);
int32_t calculateMaxPossibleTrevanishcount(int32_t wfmMemory, const dbmsBlock* resourceTable,
                                           const int16_t* activationStates, int32_t recordLength);
