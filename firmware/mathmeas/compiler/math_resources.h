// What the waveform memory holds beside the acquisition, and switching math and
// the histogram off with everything that reads them. The forms here work on the
// resource table (laid out as dumpResourceTable shows it) and the activation
// states alone; the compiled definitions they are also handed are not read yet.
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

// Math 1-4 whose user state (wfmMgr_state) is ON become OFF and inactive; the
// measurements and the histogram that read one of them go inactive (the histogram
// OFF, with what reads it). The resource table is read, not changed.
void deactivateAllMath(int16_t* activationStates, uint32_t* userStates,
                       const dbmsBlock* resourceTable, uint32_t* histogramState,
                       const dbmsBlock* math1, const dbmsBlock* math2, const dbmsBlock* math3,
                       const dbmsBlock* math4, const int32_t* mathCount);

// The histogram, when ON, becomes OFF and inactive, and the measurements that
// read it inactive.
void deactivateAllHisto(int16_t* activationStates, const dbmsBlock* resourceTable,
                        uint32_t* histogramState, const dbmsBlock* math1, const dbmsBlock* math2,
                        const dbmsBlock* math3, const dbmsBlock* math4, const int32_t* mathCount);
