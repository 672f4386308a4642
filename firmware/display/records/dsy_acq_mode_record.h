// The acquisition-mode record (item 0x100002): acquisition type and the frame
// selection of segmented acquisitions, then a change mask. The mapper only ORs
// bits in; the display side clears the mask while it holds the list lock.
#pragma once
#include <cstdint>

#include "display/records/dsy_items.h"

struct DsyAcqModeRecord {
    uint32_t acqType;            // enumerator
    uint32_t reserved;           // never written by the mapper
    int32_t selFrameLive;
    int32_t selFrameRef;
    uint32_t lastSelectedWfm;    // enumerator
    uint32_t selWfm;             // enumerator
    uint32_t refWfm;             // enumerator
    int32_t refFrame;
    uint32_t multipleFrames;     // enumerator
    int32_t startFrameLive;
    int32_t startFrameRef;
    int32_t numFramesLive;
    int32_t numFramesRef;
    uint32_t changeMask;
};
static_assert(sizeof(DsyAcqModeRecord) == dsyItemSize(DSY_ACQ_MODE_ITEM), "the catalogue's size");

// Change-mask bits. They do not follow the word order (selWfm 0x0080, refWfm
// 0x0020); 0x0002 and 0x4000 upward are never set.
constexpr uint32_t DSY_ACQ_CHG_ACQ_TYPE = 0x0001;
constexpr uint32_t DSY_ACQ_CHG_SEL_FRAME_LIVE = 0x0004;
constexpr uint32_t DSY_ACQ_CHG_SEL_FRAME_REF = 0x0008;
constexpr uint32_t DSY_ACQ_CHG_LAST_SELECTED_WFM = 0x0010;
constexpr uint32_t DSY_ACQ_CHG_REF_WFM = 0x0020;
constexpr uint32_t DSY_ACQ_CHG_REF_FRAME = 0x0040;
constexpr uint32_t DSY_ACQ_CHG_SEL_WFM = 0x0080;
constexpr uint32_t DSY_ACQ_CHG_TRACE_STATE = 0x0100;   // set by the trace layer
constexpr uint32_t DSY_ACQ_CHG_MULTIPLE_FRAMES = 0x0200;
constexpr uint32_t DSY_ACQ_CHG_START_FRAME_LIVE = 0x0400;
constexpr uint32_t DSY_ACQ_CHG_START_FRAME_REF = 0x0800;
constexpr uint32_t DSY_ACQ_CHG_NUM_FRAMES_LIVE = 0x1000;
constexpr uint32_t DSY_ACQ_CHG_NUM_FRAMES_REF = 0x2000;

// The mapper's record, set by the layer's hookup; null before.
extern DsyAcqModeRecord* DsyAcqModeRTLPtr;
