// Whether a math waveform's expression reads a reference waveform, as the
// compiler left it in the resource table (the math's column, the reference's row).
#pragma once
#include <cstdint>

#include "paramdb/dbms_records.h"

// mathSlot 5-8 (Math 1-4), refSlot 9-12 (Ref 1-4); false for other slots and a
// table too short to hold the cell.
bool isRefInMathExpression(int32_t mathSlot, int32_t refSlot, const dbmsBlock* resourceTable);
