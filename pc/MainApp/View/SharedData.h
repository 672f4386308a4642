// The display record the main program owns and the readout manager library reads
// by its layout: both are built from this header, so the order, the widths and the
// reserved blocks are fixed (natural alignment, no packing).
#pragma once

#include <cstdint>

#include "mfc/string.h"

struct LayoutRect {
    int32_t left, top, right, bottom;
};

struct LayoutRecord {
    int32_t layout;   // its own position 0..7
    LayoutRect upper;  // upper graticule, view pixels
    LayoutRect lower;  // lower (zoom) graticule; all zero when there is none
    float horzPixPerDiv;
    float horzPixPerMinor;
    float upperVertPixPerDiv;
    float lowerVertPixPerDiv;
    float upperVertPixPerMinor;
    float lowerVertPixPerMinor;
};
static_assert(sizeof(LayoutRecord) == 60);

// One waveform's readout: the manager's own bytes, then its text.
struct ReadoutSlot {
    unsigned char data[124];
    CString text;
};

// Waveform slots: channels 0-3, maths 4-7, references 8-11.
constexpr int kWaveformSlots = 12;
constexpr int kLayouts = 8;

struct SharedData {
    double refHorzPosition[4];
    ReadoutSlot readouts[kWaveformSlots];
    double mainViewSize;
    float zoomHorzPos[4];
    unsigned char reserved1[176];
    int32_t zoomHorzFactor[4];
    unsigned char reserved2[176];
    float zoomVertFactor[kWaveformSlots];
    unsigned char reserved3[144];
    double zoomVertPos[kWaveformSlots];
    unsigned char reserved4[288];
    double vertScale[kWaveformSlots];
    int32_t cleared;  // 0 once the record is built
    int32_t reserved5;
    double horzScale[kWaveformSlots];  // seconds per division
    int32_t twoChannel;
    LayoutRecord layouts[kLayouts];
    int32_t DisplayLayout;  // the current layout 0..7
};
