// The mask selection as the mask constraints, the time base and autoset share it:
// the selected standard, the one kept for autoset and the standard-dependent
// settings, the family menus and the trigger pulse form of a standard.
#pragma once
#include <cstdint>

#include "masks/standard_masks.h"
#include "paramdb/dbms_records.h"

// Table index of the selected standard mask (0: none or the user mask), the one
// kept for autoset and the standard-dependent settings, and its value before the
// selection being applied.
extern int32_t maskEnumId;
extern int32_t maskEnumIdForAutoset;
extern int32_t maskEnumIdForAutosetBackup;
// The selection came from a remote command, a user-mask recall or a recall: the
// selection does not start the mask test.
extern uint8_t maskSelectionFromGPIB;

// The enable words of the standard-mask selection list per family (list record
// order: the word for positions 128-191 first); unset while the first two are -1.
struct MaskMenuBits {
    uint64_t word[3];
};
extern MaskMenuBits maskMenuBits_Ethernet, maskMenuBits_SONET, maskMenuBits_FCOptical, maskMenuBits_FCE,
    maskMenuBits_USB, maskMenuBits_IOF, maskMenuBits_3GIO, maskMenuBits_RapidIO, maskMenuBits_RIOSerial,
    maskMenuBits_Infiniband, maskMenuBits_SerialATA, maskMenuBits_1394b, maskMenuBits_T1_102, maskMenuBits_ITU,
    maskMenuBits_User;
inline bool maskMenuBitsUnset(const MaskMenuBits& b)
{
    return b.word[0] == ~uint64_t{0} && b.word[1] == ~uint64_t{0};
}

// Computes every computed family's menu from list (the selection list record),
// by the acquisition bandwidth of the hardware account; list keeps the last family's set.
void powerupCalculationOfMaskMenuBits(dbmsRWEnumListType* list);

// The pulse form of maskEnumIdForAutoset's line code: ternary codes write
// pulseForm, CMI writes cmiPulseForm, other codes nothing.
void maskSetTrigPulseForm(uint32_t pulseTrigger, uint32_t polarity, uint32_t* pulseForm, uint32_t* cmiPulseForm);

// The refusal action of the high-priority selection: value is the previous
// maskEnumId plus one.
void maskSelectionFailed(int32_t value);
