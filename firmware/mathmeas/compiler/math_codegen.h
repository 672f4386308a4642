// The longest record the waveform memory still holds, for the waveform manager's
// constraint.
#pragma once
#include <cstdint>

#include "paramdb/dbms_records.h"

#define MATH_ERR_NO_WFM_MEMORY 100   // "Not enough Waveform memory available."

// outMax := the longest record (one frame, temporaries counted). Negative: posts
// error 100 and returns 1. When it is below currentRecordLength the first byte of
// outBlock's data (when it has one) becomes 0. Returns 0 otherwise.
int32_t setMaxPossibleRecordLength(int32_t available, const dbmsBlock* table, const int16_t* states,
                                   int32_t currentRecordLength, int32_t* outMax, dbmsBlock* outBlock);
int32_t xBool_setMaxPossibleRecordLength(int32_t available, const dbmsBlock* table, const int16_t* states,
                                         int32_t currentRecordLength, int32_t* outMax, dbmsBlock* outBlock,
                                         int32_t frames, bool ignoreTemps);
