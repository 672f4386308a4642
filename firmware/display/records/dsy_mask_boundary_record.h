// The boundary-point blocks of the mask segments (items 0x100008 + segment, 0 to
// 15): the bytes of the segment's block as the database holds it (a vertex count,
// then up to 51 (x, y) pairs, read by mask testing); a shorter stored block leaves
// the rest zero.
#pragma once
#include <cstdint>

#include "display/records/dsy_items.h"

constexpr int32_t DSY_MASK_BOUNDARY_BLOCK_BYTES = 412;

struct DsyMaskBoundaryBlock {
    uint8_t bytes[DSY_MASK_BOUNDARY_BLOCK_BYTES];
};
static_assert(sizeof(DsyMaskBoundaryBlock) == dsyItemSize(DSY_MASK_BND_BLK_FIRST_ITEM), "the catalogue's size");

extern DsyMaskBoundaryBlock* DsyMaskBndBlkRTLPtr[DSY_MASK_BND_BLK_ITEMS];
