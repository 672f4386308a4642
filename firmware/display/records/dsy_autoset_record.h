// The autoset record (item 0x100018): autoset in progress and the mask autoset
// choices, all enumerators.
#pragma once
#include <cstdint>

#include "display/records/dsy_items.h"

struct DsyAutosetRecord {
    uint32_t autosetInProgress;
    uint32_t oneAutofit;
    uint32_t horzScale;
    uint32_t horzPosition;
    uint32_t vertScale;
    uint32_t vertPosition;
};
static_assert(sizeof(DsyAutosetRecord) == dsyItemSize(DSY_AUTOSET_ITEM), "the catalogue's size");

extern DsyAutosetRecord* DsyAutosetRTLPtr;
