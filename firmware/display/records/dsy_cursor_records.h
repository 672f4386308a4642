// The cursor and gate records (items 0x300000-0x300002): no change mask, the
// display compares each field with its own copy.
#pragma once
#include <cstddef>
#include <cstdint>

#include "display/records/dsy_items.h"

// Cursor state, bar type, sources, tick types and the measurement gate (element 0).
struct CursorGeneralRecord {
    uint32_t state;            // enumerator
    uint32_t function;         // enumerator
    uint32_t source1;          // enumerator
    uint32_t source2;          // enumerator
    uint32_t gating;           // enumerator
    double gateStart;
    double gateEnd;
    uint32_t tickType;         // enumerator; paired and split bars
    uint32_t screenTickType;   // enumerator; screen bars
};
static_assert(offsetof(CursorGeneralRecord, gateStart) == 24);
static_assert(sizeof(CursorGeneralRecord) == dsyItemSize(DSY_CURSOR_GENERAL_ITEM), "the catalogue's size");

// Bar positions in the parameters' own units, unscaled.
struct CursorPosRecord {
    double hBar1;
    double hBar2;
    double vBar1;
    double vBar2;
};
static_assert(sizeof(CursorPosRecord) == dsyItemSize(DSY_CURSOR_POS_ITEM), "the catalogue's size");

constexpr int SPECTRAL_GATES = 4;

// The spectral gates of a math waveform; the tail is reserved and never written.
struct SpectralGateRecord {
    uint32_t state;       // enumerator
    int32_t source;
    uint32_t whichMath;   // enumerator
    double position[SPECTRAL_GATES];
    double width[SPECTRAL_GATES];
    uint32_t gateOn;      // 1 while the state is ON
    uint32_t reserved[3];
};
static_assert(offsetof(SpectralGateRecord, position) == 16);
static_assert(offsetof(SpectralGateRecord, gateOn) == 80);
static_assert(sizeof(SpectralGateRecord) == dsyItemSize(DSY_SPECTRAL_GATE_ITEM), "the catalogue's size");

extern CursorGeneralRecord* CursorGeneralDataRTLPtr;
extern CursorPosRecord* CursorPosDataRTLPtr;
extern SpectralGateRecord* SpectralGateDataRTLPtr;
