// The user palette record (item 0x100019): hue, lightness and saturation of the
// 18 user colours; entry k of each array is element k of its parameter.
#pragma once
#include <cstdint>

#include "display/records/dsy_items.h"

constexpr int DSY_USER_PALETTE_COLORS = 18;

struct DsyUserPaletteRecord {
    int16_t hue[DSY_USER_PALETTE_COLORS];
    int16_t lightness[DSY_USER_PALETTE_COLORS];
    int16_t saturation[DSY_USER_PALETTE_COLORS];
};
static_assert(sizeof(DsyUserPaletteRecord) == dsyItemSize(DSY_USER_PALETTE_ITEM), "the catalogue's size");
