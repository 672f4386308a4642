// The display work list: the jobs the trace pipeline plans for one waveform and
// then runs in order. Build it with dsyWLClear, dsyWLAppend..., dsyWLCapOff, then
// dsyWLReset and dsyWLGet until it returns -1. Display executor's task only.
#pragma once
#include <cstdint>

#include "display/records/dsy_work_list_flags.h"

constexpr int DSY_WL_MAX = 28;
constexpr uint16_t DSY_WL_END = 0xFFFF;   // read back as -1

// Item codes: bits 0-3 the job; bits 4-7 a zoom number (1-8) for the draw-trace
// job, and for the draw-pixmap job a non-zero value selects the first zoom entry.
enum : uint16_t {
    DSY_WL_DRAW_TRACE = 0,          // + 16 x zoom: in zoom 1 to 8
    DSY_WL_CURSOR1_TICKS = 1,
    DSY_WL_CURSOR2_TICKS = 2,
    DSY_WL_TIME_STAMP1 = 3,         // segmented time-stamp read-out 1
    DSY_WL_TIME_STAMP2 = 4,
    DSY_WL_MARKERS = 5,             // channel and vertical-limit markers, measurement indicators
    DSY_WL_TRIG_T_MARKER = 6,
    DSY_WL_MATH_REF_SOURCES = 7,
    DSY_WL_HISTOGRAM = 8,
    DSY_WL_DRAW_PIXMAP = 9,
    DSY_WL_TRIG_LEVEL = 10,
    DSY_WL_ZOOM_BOX = 11,
    DSY_WL_SPECTRAL_GATES = 12,
    DSY_WL_ALL_CURSORS = 13,
    DSY_WL_APPLY_MASK = 14,
    DSY_WL_LOCKED_MASK = 15,
};
constexpr uint16_t DSY_WL_JOB_MASK = 0x000F;
constexpr int DSY_WL_ZOOM_SHIFT = 4;

struct DsyWorkList {
    uint16_t index;   // items appended while built; the read position while run
    uint16_t item[DSY_WL_MAX];
};

extern DsyWorkList DsyWList;

// The switches that add optional jobs to the next waveforms' lists (0 cursor 1
// ticks, 1 cursor 2 ticks, 2 read-out 1, 3 read-out 2, 4 trigger T item, 5 trigger
// level item), all 0 at start; the Parts that run the jobs clear them.
enum : int {
    DSY_WL_SW_CURSOR1_TICKS = 0,
    DSY_WL_SW_CURSOR2_TICKS = 1,
    DSY_WL_SW_TIME_STAMP1 = 2,
    DSY_WL_SW_TIME_STAMP2 = 3,
    DSY_WL_SW_TRIG_T = 4,
    DSY_WL_SW_TRIG_LEVEL = 5,
};
extern WorkListAdditionFlags DsyAddToWorkList;

// The list then holds only the end marker.
void dsyWLClear(DsyWorkList* pDWL);
void dsyWLAppend(DsyWorkList* pDWL, uint16_t item);
void dsyWLCapOff(DsyWorkList* pDWL);
void dsyWLReset(DsyWorkList* pDWL);
// 1 when the item at the read position is the end marker.
int32_t dsyWLTestEOL(DsyWorkList* pDWL);
// The item at the read position (signed: the end marker is -1), then the next.
int16_t dsyWLGet(DsyWorkList* pDWL);
// An index of DSY_WL_MAX or more in dsyWLAppend, dsyWLTestEOL or dsyWLGet fails
// the assertion "DSY_WL_MAX > pDWL->index".
