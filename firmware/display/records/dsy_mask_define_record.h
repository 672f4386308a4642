// The mask definition record (item 0x100007): mask source and selection, display
// and margin settings, autofit, the scales and positions the mask was defined at
// with the present time base, and the mask editor's state.
#pragma once
#include <cstddef>
#include <cstdint>

#include "display/records/dsy_items.h"

struct DsyMaskDefineRecord {
    uint32_t source;              // enumerators up to autoFitMode
    uint32_t selection;
    uint32_t displayMask;
    uint32_t marginMode;
    uint32_t invertMask;
    uint32_t invertAllowed;
    uint32_t lockToWfm;
    uint32_t autoFitMode;
    float autoFitHorz;            // the database's short, as a float
    float autoFitVert;
    float marginPercentage;
    double preHorzScale;
    double actHorzScale;          // seconds per division now
    float preHorzPosition;
    float preVertScale;
    float preVertPosition;
    float preVertOffset;
    uint32_t reserved[2];         // never written by the mapper
    int16_t selectedSegment;
    int16_t selectedVertex;
    uint32_t highlightHits;
    uint32_t editorWindowOpen;    // ON while one of the two mask editors is open
    uint32_t filterOption;
};
static_assert(sizeof(DsyMaskDefineRecord) == dsyItemSize(DSY_MASK_DEFINE_ITEM), "the catalogue's size");
static_assert(offsetof(DsyMaskDefineRecord, preHorzScale) == 48, "the double is aligned to its size");

extern DsyMaskDefineRecord* DsyMaskDefineRTLPtr;
