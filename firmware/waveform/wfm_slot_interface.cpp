/*
 * Translates slot ids into kinds with numbers and into database waveform codes, and both of them
 * back, and derives a waveform table index from a slot id. The code table covers ids 1 to 12 by
 * position, and the histogram has a constant of its own. The index is reached by first splitting
 * the id into kind and number, so a change to the numbering there shifts the indexes too. The
 * functions keep no state between calls.
 */
#include "waveform/wfm_slot_interface.h"

#include "platform/sys_assert.h"
#include "shellSym.h"

namespace {

// The database's waveform codes by slot id 1-12; those of a kind step by 16384,
// except math 4, whose code was added later.
constexpr uint32_t kSlotCodes[12] = {0x00448004, 0x0044C004, 0x00450004, 0x00454004,   // WFMch1-4
                                     0x00484004, 0x00488004, 0x0048C004, 0x006AC004,   // WFMmath1-4
                                     0x004A0004, 0x004A4004, 0x004A8004, 0x004AC004};  // WFMref1-4
constexpr uint32_t MEAShistogram = 0x004F0004;

constexpr WfmSlotIdType kFirstMath = 5;
constexpr WfmSlotIdType kFirstRef = 9;
constexpr WfmSlotIdType kFirstMeas = 13;

// Measurements 1-8 follow the references; the immediate measurement takes the
// place after the histogram, so that every index stays below 26.
constexpr int32_t kFirstNumberedMeasIndex = 12;
constexpr int32_t kImmediateMeasIndex = 21;
constexpr int32_t kHistogramIndex = 20;

}  // namespace

void slotIdToIdAndNumber(WfmSlotIdType slot, WfmSlotType* type, int32_t* number)
{
    // As unsigned, a negative id becomes a huge number, so one comparison rejects it together with
    // ids above 23.
    const uint32_t id = static_cast<uint32_t>(slot);
    if (id > static_cast<uint32_t>(WFM_SLOT_ID_LAST))
        __assert("Assertion failed: 0, file ../src/WFM_Slot_Interface, line 686\n");
    // The branches go by rising id and each relies on the ones before it: 7 is math 3 (7 - 5 + 1),
    // 12 is reference 4, 13 is measurement 0 and 21 is measurement 8.
    if (id == 0) {
        *type = WFM_SLOT_NONE;
        *number = 0;
    } else if (slot < kFirstMath) {
        *type = WFM_SLOT_CH;
        *number = slot;
    } else if (slot < kFirstRef) {
        *type = WFM_SLOT_MATH;
        *number = slot - kFirstMath + 1;
    } else if (slot < kFirstMeas) {
        *type = WFM_SLOT_REF;
        *number = slot - kFirstRef + 1;
    } else if (slot < WFM_SLOT_HISTO1) {
        *type = WFM_SLOT_MEAS;
        *number = slot - kFirstMeas;
    } else if (slot == WFM_SLOT_HISTO1) {
        *type = WFM_SLOT_HISTO;
        *number = 0;
    } else {
        *type = WFM_SLOT_MAX;
        *number = 0;
    }
}

WfmSlotIdType slotIdFromIdAndNumber(WfmSlotType type, int32_t number)
{
    // Undoes slotIdToIdAndNumber. The number is only shifted, so it must lie within its kind:
    // channel 5 would give id 5, which is math 1.
    switch (type) {
    case WFM_SLOT_NONE: return 0;
    case WFM_SLOT_CH: return number;
    case WFM_SLOT_MATH: return number + kFirstMath - 1;
    case WFM_SLOT_REF: return number + kFirstRef - 1;
    case WFM_SLOT_MEAS: return number + kFirstMeas;
    case WFM_SLOT_HISTO: return WFM_SLOT_HISTO1;
    case WFM_SLOT_MAX: return WFM_SLOT_ID_LAST;
    default: break;
    }
    __assert("Assertion failed: 0, file ../src/WFM_Slot_Interface, line 788\n");
}

WfmSlotIdType slotIdFromDbWfmEnum(uint32_t code)
{
    // Place k holds the code of slot k + 1: 0x0048C004 at k = 6 gives slot 7, math 3.
    for (WfmSlotIdType k = 0; k < 12; ++k)
        if (kSlotCodes[k] == code)
            return k + 1;
    if (code == MEAShistogram)
        return WFM_SLOT_HISTO1;
    __assert("Assertion failed: 0, file ../src/WFM_Slot_Interface, line 1066\n");
}

uint32_t slotIdToDbWfmEnum(WfmSlotIdType slot)
{
    if (slot >= 1 && slot <= 12)
        return kSlotCodes[slot - 1];
    if (slot == WFM_SLOT_HISTO1)
        return MEAShistogram;
    __assert("Assertion failed: 0, file ../src/WFM_Slot_Interface, line 1256\n");
}

int32_t slotIdToWaveformIndex(WfmSlotIdType slot)
{
    WfmSlotType type = WFM_SLOT_NONE;
    int32_t number = 0;
    slotIdToIdAndNumber(slot, &type, &number);
    // Slot 5 is math 1 and gives 4; slot 14 is measurement 1 and gives 12; slot 13 is measurement
    // 0 and gives 21.
    switch (type) {
    case WFM_SLOT_CH: return number - 1;
    case WFM_SLOT_MATH: return number + 3;
    case WFM_SLOT_REF: return number + 7;
    case WFM_SLOT_MEAS: return number == 0 ? kImmediateMeasIndex : kFirstNumberedMeasIndex + number - 1;
    case WFM_SLOT_HISTO: return kHistogramIndex;
    default: return -1;
    }
}

SHELL_FUNC(slotIdToIdAndNumber);
SHELL_FUNC(slotIdFromIdAndNumber);
SHELL_FUNC(slotIdFromDbWfmEnum);
SHELL_FUNC(slotIdToDbWfmEnum);
SHELL_FUNC(slotIdToWaveformIndex);
