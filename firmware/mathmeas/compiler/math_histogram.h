// The histogram's definition: its program (by handle of the program table) and
// the source it reads (its column of the resource table).
#pragma once
#include <cstdint>

#include "mathmeas/compiler/math_activation.h"
#include "paramdb/dbms_records.h"

#define MATH_HISTOGRAM_ROW 20
#define MATH_HISTOGRAM_COLUMN 12

// Compiles the histogram for its function (horizontal or vertical) into a program
// of the handle table; *programHandle gets its handle, 0 when the table is full.
// Returns 1 then, else 0.
int32_t newHistoFunction(bool vertical, int32_t* programHandle);

// The source of the user of resource row `row` changed. For the histogram (row
// 20) its column of the resource table reads only the source's row (a waveform
// 0-11; another row reads nothing) and what is in use is recounted. Rows of
// other users are not kept here: 1.
int32_t new_Histo_ZizIR_MaskC_Source(int32_t row, int32_t sourceRow, dbmsBlock* resourceTable,
                                     const MathResourceView& view);
