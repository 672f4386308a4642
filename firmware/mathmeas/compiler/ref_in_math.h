// Whether a math waveform's expression reads a reference waveform, directly or
// through the other users it reads, as the resource table holds the definitions.
#pragma once
#include <cstdint>

#include "paramdb/dbms_records.h"

// mathSlot 5-8 (Math 1-4), refSlot 9-12 (Ref 1-4); false for other slots and a
// table shorter than the resource table.
bool isRefInMathExpression(int32_t mathSlot, int32_t refSlot, const dbmsBlock* resourceTable);
