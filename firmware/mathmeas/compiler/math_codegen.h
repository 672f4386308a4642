// The longest record the waveform memory still holds beside what is in use.
#pragma once
#include <cstdint>

#include "paramdb/dbms_records.h"

// maxRecordLength := the longest record (calculateMaxPossibleRecordLength) held
// within [minimum, maximum]. Returns the constraint result, 0.
int32_t setMaxPossibleRecordLength(int32_t* maxRecordLength, int32_t minimum, int32_t maximum,
                                   int32_t wfmMemory, const dbmsBlock* resourceTable,
                                   const int16_t* activationStates, int32_t frameCount);
