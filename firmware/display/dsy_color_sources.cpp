/*
 * Keeps eight source slots at -1: the table starts that way and initialization writes the same
 * value again; a lookup asserts its index before reading.
 */
#include "display/dsy_color_sources.h"

#include "display/dsy_draw.h"
#include "platform/sys_assert.h"

namespace {
int32_t sourceSlots[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
}  // namespace

void InitializeSourceSlots()
{
    dsyRecordCall("InitializeSourceSlots");
    for (int32_t& s : sourceSlots)
        s = -1;
}

void UpdateMathRefColors(int16_t palette) { dsyRecordCall("UpdateMathRefColors", palette); }

int32_t dsySourceSlot(int32_t k)
{
    SYS_ASSERT(0 <= k && k < 8);
    return sourceSlots[k];
}
