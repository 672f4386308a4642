// Records of the mask drawing layer, as the mapper writes them and the display
// block receives them. Words are in the processor's order; enumerations are the
// database's enumerator identifiers.
#pragma once
#include <cstdint>

constexpr int32_t DSY_MASK_DEFINE_ITEM = 0x100007;
constexpr int32_t DSY_MASK_BOUNDARY_FIRST_ITEM = 0x100008;   // + segment number
constexpr int32_t DSY_AUTOSET_ITEM = 0x100018;
constexpr int DSY_MASK_SEGMENTS = 16;
constexpr int32_t DSY_MASK_BOUNDARY_BLOCK_BYTES = 412;   // vertex count and 51 (x, y) pairs

// Item 0x100007. The reserved words are never written.
struct DsyMaskDefine {
    uint32_t source;
    uint32_t selection;
    uint32_t displayMask;
    uint32_t marginMode;
    uint32_t invertMask;
    uint32_t invertAllowed;
    uint32_t lockToWfm;
    uint32_t autoFitMode;
    float autoFitHorz;
    float autoFitVert;
    float marginPercentage;
    double preHorzScale;
    double actHorzScale;   // seconds per division now
    float preHorzPosition;
    float preVertScale;
    float preVertPosition;
    float preVertOffset;
    uint32_t reserved[2];
    int16_t selectedSegment;
    int16_t selectedVertex;
    uint32_t highlightHits;
    uint32_t editorWindowOpen;   // ON while one of the two mask editors is open
    uint32_t filterOption;
};
static_assert(sizeof(DsyMaskDefine) == 104, "item 0x100007 size");

// Items 0x100008-0x100017: one segment's boundary block, bytes as the database holds
// them (mask testing reads the vertex count and vertices); a shorter stored block
// leaves the rest zero.
struct DsyMaskBoundaryBlock {
    uint8_t bytes[DSY_MASK_BOUNDARY_BLOCK_BYTES];
};
static_assert(sizeof(DsyMaskBoundaryBlock) == 412, "items 0x100008-0x100017 size");

// Item 0x100018.
struct DsyAutosetData {
    uint32_t autosetInProgress;
    uint32_t oneAutofit;
    uint32_t horzScale;
    uint32_t horzPosition;
    uint32_t vertScale;
    uint32_t vertPosition;
};
static_assert(sizeof(DsyAutosetData) == 24, "item 0x100018 size");

extern DsyMaskDefine* DsyMaskDefineRTLPtr;
extern DsyMaskBoundaryBlock* DsyMaskBndBlkRTLPtr[DSY_MASK_SEGMENTS];
extern DsyAutosetData* DsyAutosetRTLPtr;
