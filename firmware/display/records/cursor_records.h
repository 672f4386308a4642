// Records of the cursor and gate items of the display list: the mapper writes them
// in "tmgr", the display block receives copies under the same identifiers and
// sizes. Fields follow each other aligned to their own size; enumerations are the
// database's enumerator identifiers.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int32_t DSY_CURSOR_GENERAL_ITEM = 0x300000;
constexpr int32_t DSY_CURSOR_POS_ITEM = 0x300001;
constexpr int32_t DSY_SPECTRAL_GATE_ITEM = 0x300002;

// Cursor state, bar type, sources, tick types and measurement gate (element 0).
struct CursorGeneralRecord {
    uint32_t state;
    uint32_t function;
    uint32_t source1;
    uint32_t source2;
    uint32_t gating;
    double gateStart;
    double gateEnd;
    uint32_t tickType;         // preference, paired and split bars
    uint32_t screenTickType;   // screen bars
};
static_assert(offsetof(CursorGeneralRecord, gateStart) == 24);
static_assert(offsetof(CursorGeneralRecord, screenTickType) == 44);
static_assert(sizeof(CursorGeneralRecord) == 48);

// Bar positions in the parameters' own units.
struct CursorPosRecord {
    double hBar1;
    double hBar2;
    double vBar1;
    double vBar2;
};
static_assert(sizeof(CursorPosRecord) == 32);

constexpr int SPECTRAL_GATES = 4;

// Spectral gates of the math waveforms; the tail is reserved and never written.
struct SpectralGateRecord {
    uint32_t state;
    int32_t source;
    uint32_t whichMath;
    double position[SPECTRAL_GATES];
    double width[SPECTRAL_GATES];
    uint32_t gateOn;   // 1 while the state is ON
    uint32_t reserved[3];
};
static_assert(offsetof(SpectralGateRecord, position) == 16);
static_assert(offsetof(SpectralGateRecord, width) == 48);
static_assert(offsetof(SpectralGateRecord, gateOn) == 80);
static_assert(sizeof(SpectralGateRecord) == 96);
