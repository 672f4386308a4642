/*
 * Turns the code of a set-up slot into its table position, and from there into a file name. Both
 * entry points share one search, so an unknown code meets the assertion before the table is
 * indexed.
 */
#include "platform/setup_slot_names.h"

#include <cstring>

#include "platform/sys_assert.h"

namespace {

struct SetupSlot {
    uint32_t code;
    const char* fileName;
};

// Indexed by slot. The enumerator of slot 10 sorts between those of slots 1 and 2.
const SetupSlot kSlots[SETUP_SLOT_COUNT] = {
    {0xA38004, "Qrs0.DBS"}, {0x280004, "Qrs1.DBS"}, {0x288004, "Qrs2.DBS"},
    {0x28C004, "Qrs3.DBS"}, {0x290004, "Qrs4.DBS"}, {0x294004, "Qrs5.DBS"},
    {0x298004, "Qrs6.DBS"}, {0x29C004, "Qrs7.DBS"}, {0x2A0004, "Qrs8.DBS"},
    {0x2A4004, "Qrs9.DBS"}, {0x284004, "Qrs10.DBS"},
};

// Searches linearly because the codes do not ascend with the slot number; -1 means unknown.
int findSlot(uint32_t slotCode)
{
    for (int slot = 0; slot < SETUP_SLOT_COUNT; ++slot)
        if (kSlots[slot].code == slotCode)
            return slot;
    return -1;
}

}  // namespace

int setupEnum2ArrayPos(uint32_t slotCode)
{
    int slot = findSlot(slotCode);
    SYS_ASSERT(slot >= 0);
    return slot;
}

void setupGetName(uint32_t slotCode, char* destination)
{
    std::strcpy(destination, kSlots[setupEnum2ArrayPos(slotCode)].fileName);
}
