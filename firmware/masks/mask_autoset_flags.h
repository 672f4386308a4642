// Flags the autoset and the mask display share about a standard-mask autoset.
#pragma once
#include <cstdint>

// Set by the autoset executor: measure the base line or peak on the record and
// correct the offset.
extern uint8_t doingMaskOffsetAdjust;
// Set by the autoset task when it waits for the mask display to fit the mask once;
// the display clears it when it has.
extern volatile int32_t waitingForAutofitOnce;
