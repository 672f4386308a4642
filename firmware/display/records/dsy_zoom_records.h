// The zoom records: the general record (item 0x200000), one record per zoom window
// and waveform (0x200001 + 12 x window + waveform) and one per zoom window
// (0x200031 + window). No change mask.
#pragma once
#include <cstddef>
#include <cstdint>

#include "display/records/dsy_items.h"

constexpr int32_t ZOOM_WINDOWS = 4;
constexpr int32_t ZOOM_WAVEFORMS = 12;   // per window: channels, maths, references
static_assert(ZOOM_WINDOWS == DSY_ZOOM_MULTI_ITEMS && ZOOM_WINDOWS * ZOOM_WAVEFORMS == DSY_ZOOM_WAVEFORM_ITEMS);

struct ZoomGeneralRecord {
    uint32_t state;             // enumerator
    int32_t windowSize;         // percent of the graticule: 50, 80 or 100
    uint32_t scrollState;       // enumerator
    int32_t scrollSpeed;
    uint32_t scrollDirection;   // enumerator
};
static_assert(sizeof(ZoomGeneralRecord) == dsyItemSize(DSY_ZOOM_GENERAL_ITEM), "the catalogue's size");

// The horizontal fields are the same in the twelve records of a window.
struct ZoomWaveformRecord {
    int32_t horzScale;
    float horzPos;
    float vertScale;
    double vertPos;
};
static_assert(offsetof(ZoomWaveformRecord, vertPos) == 16);
static_assert(sizeof(ZoomWaveformRecord) == dsyItemSize(DSY_ZOOM_WAVEFORM_FIRST_ITEM), "the catalogue's size");

struct ZoomMultiRecord {
    uint32_t state;        // enumerator
    uint32_t scrollLock;   // enumerator
    int32_t sourceIndex;   // -1 the acquisition, 0 to 3 another zoom window
    uint32_t reserved;
};
static_assert(sizeof(ZoomMultiRecord) == dsyItemSize(DSY_ZOOM_MULTI_FIRST_ITEM), "the catalogue's size");

extern ZoomGeneralRecord* ZoomGeneralDataRTLPtr;
extern ZoomWaveformRecord* ZoomWaveformDataRTLPtr[DSY_ZOOM_WAVEFORM_ITEMS];
extern ZoomMultiRecord* ZoomMultiDataRTLPtr[DSY_ZOOM_MULTI_ITEMS];
