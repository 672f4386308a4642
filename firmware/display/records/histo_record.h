// Record of the histogram item of the display list (mapper side writes it in
// "tmgr", the display block receives a copy). Fields aligned to their own size;
// enumerations are the database's enumerator identifiers.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int32_t DSY_HISTO_MODE_ITEM = 0x100003;

struct HistoModeRecord {
    uint32_t display;
    uint32_t state;
    uint32_t displayState;
    double size;
    double boxX1Pcnt;   // box edges in percent of the graticule
    double boxX2Pcnt;
    double boxY1Pcnt;
    double boxY2Pcnt;
    uint32_t source;
    int32_t zoomWindow;   // 1 to 4
};
static_assert(offsetof(HistoModeRecord, size) == 16);
static_assert(offsetof(HistoModeRecord, source) == 56);
static_assert(sizeof(HistoModeRecord) == 64);
