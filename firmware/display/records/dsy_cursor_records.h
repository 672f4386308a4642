// The cursor and gate records (items 0x300000-0x300002): no change mask, the
// display compares each field with its own copy.
#pragma once
#include <algorithm>
#include <array>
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

    CursorGeneralRecord() = default;
    CursorGeneralRecord(uint32_t state, uint32_t function, uint32_t source1, uint32_t source2, uint32_t gating,
                        double gateStart, double gateEnd, uint32_t tickType, uint32_t screenTickType)
        : state(state),
          function(function),
          source1(source1),
          source2(source2),
          gating(gating),
          gateStart(gateStart),
          gateEnd(gateEnd),
          tickType(tickType),
          screenTickType(screenTickType)
    {
    }
    friend bool operator==(const CursorGeneralRecord&, const CursorGeneralRecord&) = default;
};
static_assert(offsetof(CursorGeneralRecord, gateStart) == 24);
static_assert(sizeof(CursorGeneralRecord) == dsyItemSize(DSY_CURSOR_GENERAL_ITEM), "the catalogue's size");

// Bar positions in the parameters' own units, unscaled.
struct CursorPosRecord {
    double hBar1;
    double hBar2;
    double vBar1;
    double vBar2;

    CursorPosRecord() = default;
    CursorPosRecord(double hBar1, double hBar2, double vBar1, double vBar2)
        : hBar1(hBar1), hBar2(hBar2), vBar1(vBar1), vBar2(vBar2)
    {
    }
    friend bool operator==(const CursorPosRecord&, const CursorPosRecord&) = default;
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
    uint32_t pad;         // aligns the reserved word; not part of the record's value
    int64_t reserved;

    SpectralGateRecord() = default;
    SpectralGateRecord(uint32_t state, int32_t source, uint32_t whichMath,
                       const std::array<double, SPECTRAL_GATES>& position,
                       const std::array<double, SPECTRAL_GATES>& width, uint32_t gateOn, int64_t reserved)
        : state(state), source(source), whichMath(whichMath), position{}, width{}, gateOn(gateOn), pad(0),
          reserved(reserved)
    {
        std::copy(position.begin(), position.end(), this->position);
        std::copy(width.begin(), width.end(), this->width);
    }
    friend bool operator==(const SpectralGateRecord& a, const SpectralGateRecord& b)
    {
        return a.state == b.state && a.source == b.source && a.whichMath == b.whichMath &&
               std::equal(a.position, a.position + SPECTRAL_GATES, b.position) &&
               std::equal(a.width, a.width + SPECTRAL_GATES, b.width) && a.gateOn == b.gateOn &&
               a.reserved == b.reserved;
    }
};
static_assert(offsetof(SpectralGateRecord, position) == 16);
static_assert(offsetof(SpectralGateRecord, gateOn) == 80);
static_assert(offsetof(SpectralGateRecord, reserved) == 88);
static_assert(sizeof(SpectralGateRecord) == dsyItemSize(DSY_SPECTRAL_GATE_ITEM), "the catalogue's size");

// The values under the cursor bars that the display executor shows as ticks:
// cursor 1 and 2 in the main graticule, then cursor 1 and 2 in the zoom.
struct CursorTickValues {
    double value[4];

    CursorTickValues() = default;
    CursorTickValues(double main1, double main2, double zoom1, double zoom2) : value{main1, main2, zoom1, zoom2} {}
    friend bool operator==(const CursorTickValues&, const CursorTickValues&) = default;
};
static_assert(sizeof(CursorTickValues) == 32);

extern CursorGeneralRecord* CursorGeneralDataRTLPtr;
extern CursorPosRecord* CursorPosDataRTLPtr;
extern SpectralGateRecord* SpectralGateDataRTLPtr;
