/*
 * Keeps one time tag per slot: the first get after a bump draws and latches a tag, later gets
 * return it, and a bump leaves the stored tag readable.
 */
#include "platform/sequence_tag.h"

#include "platform/time_tag.h"

SequenceTagSlot stArray[SEQUENCE_TAG_SLOTS] = {};

namespace {
constexpr int kNeverLatchedSlot = 2;
}

UINT64 newSequenceTag(int slot)
{
    // Slot 2 stays unlatched, so each get there draws afresh.
    if (slot != kNeverLatchedSlot)
        stArray[slot].latched = 1;
    stArray[slot].tag = timetag();
    return stArray[slot].tag;
}

UINT64 getSequenceTag(int slot)
{
    return stArray[slot].latched ? stArray[slot].tag : newSequenceTag(slot);
}

UINT64 lastSequenceTag(int slot)
{
    return stArray[slot].tag;
}

void bumpSequenceTag(int slot)
{
    stArray[slot].latched = 0;
}
