// The histogram record (item 0x100003): no change mask.
#pragma once
#include <cstddef>
#include <cstdint>

#include "display/records/dsy_items.h"

struct DsyHistoModeRecord {
    uint32_t display;        // enumerator
    uint32_t state;          // enumerator
    uint32_t displayState;   // enumerator
    double size;
    double boxX1Pcnt;        // box edges in percent of the graticule, unscaled
    double boxX2Pcnt;
    double boxY1Pcnt;
    double boxY2Pcnt;
    uint32_t source;         // enumerator
    int32_t zoomWindow;      // 1 to 4
};
static_assert(offsetof(DsyHistoModeRecord, size) == 16);
static_assert(offsetof(DsyHistoModeRecord, source) == 56);
static_assert(sizeof(DsyHistoModeRecord) == dsyItemSize(DSY_HISTO_MODE_ITEM), "the catalogue's size");

extern DsyHistoModeRecord* DsyHistoModeRTLPtr;
