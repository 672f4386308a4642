// Records of the trace and display-mode layers, as the mapper writes them and the
// display block receives them (same identifiers, same sizes). Words are in the
// processor's order; enumerations are the database's enumerator identifiers.
#pragma once
#include <cstdint>

constexpr int32_t DSY_TRACE_DATA_ITEM = 0x100000;
constexpr int32_t DSY_GLOBAL_MODES_ITEM = 0x100001;
constexpr int32_t DSY_TRACE_VLIMIT_ITEM = 0x100005;
constexpr int32_t DSY_USER_PALETTE_ITEM = 0x100019;

constexpr int DSY_NUM_TRACES = 12;         // waveform indexes 0-11; 4-7 are the maths
constexpr int DSY_NUM_ACTIVATIONS = 13;    // entries 0-11 the waveforms, 12 the histogram
constexpr int DSY_USER_PALETTE_COLORS = 18;
constexpr int DSY_NUM_CHANNELS = 4;

// Item 0x100000. The changed-trace mask is only ever ORed by the mapper: a delivery
// carries every bit set since hookup, and the display clears bits in its own copy.
struct DsyTraceData {
    uint32_t traceState[DSY_NUM_TRACES];
    int16_t activationState[DSY_NUM_ACTIVATIONS];
    uint16_t changedTraces;   // bit i: waveform index i
};
static_assert(sizeof(DsyTraceData) == 76, "item 0x100000 size");

// Item 0x100001. The reserved words are never written.
struct DsyGlobalModes {
    uint32_t trigTState;
    uint32_t reserved1;
    uint32_t format;
    uint32_t uiStyle;
    uint32_t interpolationFilter;
    uint32_t persistence;
    float persistenceTime;
    uint32_t persistenceResetCount;   // the display clears the persistence when it moves
    uint32_t reserved2;
    float traceIntensityInUse;
    float traceIntensity[2];
    uint8_t autoBright;   // 1 when ON
    uint32_t gratType;
    uint32_t paletteInUse;
    uint32_t palette[2];
    uint32_t mathColor;
    uint32_t refColor;
    int32_t refUpdate;   // non-zero: redraw the references
    uint32_t hardcopyState;
    uint32_t gratSize;
    int32_t refImpDimCnt[4];
};
static_assert(sizeof(DsyGlobalModes) == 104, "item 0x100001 size");

// Item 0x100019: entry k of each array is element k of its parameter.
struct DsyUserPalette {
    int16_t hue[DSY_USER_PALETTE_COLORS];
    int16_t lightness[DSY_USER_PALETTE_COLORS];
    int16_t saturation[DSY_USER_PALETTE_COLORS];
};
static_assert(sizeof(DsyUserPalette) == 108, "item 0x100019 size");

// Item 0x100005: valid input range of channels 1-4, in the parameters' units.
struct DsyTraceVLimitData {
    float maxValidInput[DSY_NUM_CHANNELS];
    float minValidInput[DSY_NUM_CHANNELS];
};
static_assert(sizeof(DsyTraceVLimitData) == 32, "item 0x100005 size");

// Waveform index -> its bit of the changed-trace mask.
extern const uint16_t DsyIndToBPos[16];

// The mapper's data areas (made by the hookups; the display may read them directly).
extern DsyTraceData* DsyTraceDataRTLPtr;
extern DsyGlobalModes* DsyGlobalModesRTLPtr;
extern DsyTraceVLimitData* DsyTraceVLimitDataRtlPtr;
