// The measurement-annotation record (item 0x100006).
#pragma once
#include <cstdint>

#include "display/records/dsy_items.h"

struct DsyMeasAnnoRecord {
    uint32_t indicatorDetail;   // enumerator
    uint32_t allDisplayState;   // enumerator
    int32_t measIdxToAnnotate;
};
static_assert(sizeof(DsyMeasAnnoRecord) == dsyItemSize(DSY_MEAS_ANNO_ITEM), "the catalogue's size");

extern DsyMeasAnnoRecord* DsyMeasAnnoDataRtlPtr;
