// File names of the set-up slots, by the enumerator codes of the database's slot
// selection. Slots 0 to 8 live on "/nvram", 9 and 10 on the boot disk.
#pragma once
#include <cstdint>

#define SETUP_SLOT_COUNT 11
#define SETUP_SLOT_NAME_MAX 10   // "Qrs10.DBS" and its terminator

// Slot index 0 to 10 of the code; any other code is an assertion.
int setupEnum2ArrayPos(uint32_t slotCode);
// Copies the slot's file name (at most SETUP_SLOT_NAME_MAX bytes) to destination.
void setupGetName(uint32_t slotCode, char* destination);
