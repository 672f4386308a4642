#include "mathmeas/compiler/ref_in_math.h"

#include "mathmeas/compiler/code_gen_order.h"
#include "mathmeas/compiler/resource_table.h"
#include "platform/log/sys_assert.h"

bool isRefInMathExpression(int32_t mathSlot, int32_t refSlot, const dbmsBlock* resourceTable)
{
    const int32_t mathRow = slotIdToResourceTableRow(static_cast<WfmSlotIdType>(mathSlot));
    const int32_t refRow = slotIdToResourceTableRow(static_cast<WfmSlotIdType>(refSlot));
    if (mathRow < 4 || mathRow > 7 || refRow < 8 || refRow > 11 || resourceTable == nullptr ||
        resourceTable->data == nullptr || resourceTable->length < RESOURCE_TABLE_BYTES)
        return false;
    // Every user that reads the reference, directly or through other users, on
    // the way to the math lands in a local order.
    uint8_t order[2 * MATHMEAS_NUM_Possible_RTL_Executors] = {};
    checkForRecompile(resourceTable->data, resourceTableRowToColumn(mathRow), 1, refRow, order);
    const int8_t curCount = static_cast<int8_t>(order[0]);
    const int32_t used = curCount < 0 ? -curCount : curCount;
    SYS_ASSERT(used < (MATHMEAS_NUM_Possible_RTL_Executors * 2));
    for (int32_t i = 0; i + 1 < used; i += 2)
        if (order[1 + i] == mathRow)
            return true;
    return false;
}
