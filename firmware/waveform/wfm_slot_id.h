// Waveform slot ids: the buffers the slot manager owns, named by one 32-bit word.
//   0      none
//   1-4    channels 1-4
//   5-8    math 1-4
//   9-12   references 1-4
//   13     the immediate and snapshot measurement; 14-21 measurements 1-8
//   22     the histogram
//   23     one further kind
// The slot manager serves 1 to 22.
#pragma once
#include <cstdint>

typedef int32_t WfmSlotIdType;

// The kind of a slot; a slot id is a kind and a number within it (see
// wfm_slot_interface.h). The names are the ones the set's dump prints.
enum WfmSlotType : int32_t {
    WFM_SLOT_NONE = 0,
    WFM_SLOT_CH = 1,
    WFM_SLOT_MATH = 2,
    WFM_SLOT_REF = 3,
    WFM_SLOT_MEAS = 4,
    WFM_SLOT_MASK = 5,
    WFM_SLOT_HISTO = 6,
    WFM_SLOT_MAG1_CH = 7,
    WFM_SLOT_MAG2_CH = 8,
    WFM_SLOT_MAG1_MATH = 9,
    WFM_SLOT_MAG2_MATH = 10,
    WFM_SLOT_MAG1_REF = 11,
    WFM_SLOT_MAG2_REF = 12,
    WFM_SLOT_ZIZIR = 13,
    WFM_SLOT_MAX = 14,
};

constexpr WfmSlotIdType WFM_SLOT_HISTO1 = 22;
// Ids 0 to WFM_SLOT_ID_LAST are slots.
constexpr WfmSlotIdType WFM_SLOT_ID_LAST = 23;
