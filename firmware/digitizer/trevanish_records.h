// Items of the segmented-frame, clock-offset and fast-raster display map layers as
// the acquisition block receives them: 32-bit fields in the layer's field order,
// enumerators as the database's enumerator identifiers.
#pragma once
#include <cstdint>

constexpr int32_t TREVANISH_CONTROLS_ITEM = 0x250001;
constexpr int32_t TREVANISH_TABLE_ITEM = 0x250002;
constexpr int32_t TREVANISH_COUNT_ITEM = 0x250003;
constexpr int32_t TREVANISH_ACQ_DATA_ITEM = 0x250004;
constexpr int32_t ZVH_DSY_INFO_ITEM = 0x280001;

struct TrevanishControls {
    uint32_t mode;           // acqMgr_trevanishMode
    int32_t count;           // trevanish_count
    uint32_t refWfm;         // trevanish_refWfmR
    int32_t refFrame;        // trevanish_refFrameR (from 0)
    int32_t selFrameLive;    // trevanish_selFrameLiveR
    int32_t selFrameRef;     // trevanish_selFrameRefR
    uint32_t track;          // trevanish_trackR
    uint32_t readouts;       // trevanish_readouts
};

struct TrevanishControlsTable {
    uint32_t tableWfm;   // trevanish_tableWfm
    int32_t from;        // trevanish_tableFrom
    int32_t to;          // trevanish_tableTo
};

struct ZvhDsyInfo {
    uint32_t autoBright;    // dsyMgr_autoBright
    uint32_t format;        // dsyMgr_format
    uint32_t persistence;   // dsyMgr_persistence
    uint32_t style;         // dsyMgr_style
    float traceIntensity;   // dsyMgr_traceIntensity, element 1
};

// The time stamps' synchronisation: the offset item's value and the reference pair
// the real-time move takes when a synchronisation is requested.
struct TrevanishAcqData {
    int32_t ppcOffset;      // seconds added to the processor's clock for GMT (item 0x250004)
    int32_t syncGmtSec;     // GMT seconds at the last synchronisation
    uint64_t syncCounter;   // the 48-bit trigger time-stamp counter then
    int16_t syncRequest;    // 1: synchronise at the next move; 0: synchronised
};
extern TrevanishAcqData trevanishAcqData;

// Frames of a segmented acquisition: the record of item 0x250003 itself.
extern int32_t trevanishCount;

// The fast-raster display settings: the map layer's record and, the same object,
// the fast-raster receiver's destination.
extern ZvhDsyInfo zvhDsyInfo;
