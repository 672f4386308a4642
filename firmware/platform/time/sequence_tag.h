// Sequence tags: one time tag per slot, shared by everything one pass of a
// producer makes. Slots: 0 acquisition records, 1 mapper passes, 2 math and
// measurement results (never latches), 3 unused. Each slot has one producing
// task, so the slots are not locked; slot numbers are not checked.
#pragma once
#include "vxWorks.h"

struct SequenceTagSlot {
    UINT64 tag;
    UINT8 latched;
};

constexpr int SEQUENCE_TAG_SLOTS = 4;
extern SequenceTagSlot stArray[SEQUENCE_TAG_SLOTS];

UINT64 newSequenceTag(int slot);    // a fresh tag, stored and latched (not slot 2)
UINT64 getSequenceTag(int slot);    // the latched tag, else a fresh one
UINT64 lastSequenceTag(int slot);   // the stored tag, latched or not
void bumpSequenceTag(int slot);     // clears the latch: the next get is fresh
