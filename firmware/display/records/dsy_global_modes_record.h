// The global display-mode record (item 0x100001): format, persistence, intensity,
// palettes, colours, graticule, hard-copy state, and the trigger-T state that the
// trigger layer writes. The trace layer creates the item.
#pragma once
#include <cstddef>
#include <cstdint>

#include "display/records/dsy_items.h"

struct DsyGlobalModesRecord {
    uint32_t trigTState;          // enumerator, OFF while roll forbids math
    uint32_t reserved1;           // never written by the mapper
    uint32_t format;
    uint32_t uiStyle;
    uint32_t interpolationFilter;
    uint32_t persistence;
    float persistenceTime;
    uint32_t persistenceResetCount;
    uint32_t reserved2;           // never written by the mapper
    float intensityInUse;
    float intensity[2];
    uint8_t autoBright;           // 1 when ON
    uint32_t gratType;
    uint32_t paletteInUse;
    uint32_t palette[2];
    uint32_t mathColor;
    uint32_t refColor;
    int32_t refUpdate;
    uint32_t hardcopyToggle;
    uint32_t gratSize;
    int32_t refImpDimCnt[4];
};
static_assert(sizeof(DsyGlobalModesRecord) == dsyItemSize(DSY_GLOBAL_MODES_ITEM), "the catalogue's size");
static_assert(offsetof(DsyGlobalModesRecord, gratType) == 52, "the byte is padded to a word");

extern DsyGlobalModesRecord* DsyGlobalModesRTLPtr;
