// Records of the zoom items of the display list: the general record, one record per
// zoom window and waveform, one per zoom window. The mapper writes them in "tmgr",
// the display block receives copies. Fields aligned to their own size; enumerations
// are the database's enumerator identifiers.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int ZOOM_WINDOWS = 4;
constexpr int ZOOM_WAVEFORMS = 12;   // per window: channels, maths, references

constexpr int32_t DSY_ZOOM_GENERAL_ITEM = 0x200000;
// Window z, waveform w: DSY_ZOOM_WAVEFORM_ITEM + ZOOM_WAVEFORMS * z + w.
constexpr int32_t DSY_ZOOM_WAVEFORM_ITEM = 0x200001;
// Window z: DSY_ZOOM_MULTI_ITEM + z.
constexpr int32_t DSY_ZOOM_MULTI_ITEM = 0x200031;

struct ZoomGeneralRecord {
    uint32_t state;
    int32_t windowSize;   // percent of the graticule: 50, 80 or 100
    uint32_t scrollState;
    int32_t scrollSpeed;
    uint32_t scrollDirection;
};
static_assert(sizeof(ZoomGeneralRecord) == 20);

// The horizontal fields are the same in the twelve records of a window.
struct ZoomWaveformRecord {
    int32_t horzScale;
    float horzPos;
    float vertScale;
    double vertPos;
};
static_assert(offsetof(ZoomWaveformRecord, vertPos) == 16);
static_assert(sizeof(ZoomWaveformRecord) == 24);

struct ZoomMultiRecord {
    uint32_t state;
    uint32_t scrollLock;
    int32_t sourceIndex;   // -1 the acquisition, 0 to 3 another zoom window
    uint32_t reserved;
};
static_assert(sizeof(ZoomMultiRecord) == 16);
