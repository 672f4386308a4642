#include "mathmeas/compiler/ref_in_math.h"

#include "mathmeas/compiler/resource_table_dump.h"

bool isRefInMathExpression(int32_t mathSlot, int32_t refSlot, const dbmsBlock* resourceTable)
{
    if (mathSlot < 5 || mathSlot > 8 || refSlot < 9 || refSlot > 12 || resourceTable == nullptr ||
        resourceTable->data == nullptr)
        return false;
    // Rows 0-11 are the waveforms by index (slot - 1); columns 0-3 the maths.
    const int32_t offset = (refSlot - 1) * FIRST_Column_Size + (mathSlot - 5);
    return offset < resourceTable->length && resourceTable->data[offset] != 0;
}
