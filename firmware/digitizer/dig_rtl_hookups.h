// The digitizer's receivers in the acquisition block: acquisition control,
// segmented acquisition and fast raster (the last two in trevanish_receivers.cpp,
// read through trevanish_receivers.h). The receivers keep what arrives.
#pragma once
#include <cstdint>

void rtlAcquireHookup();
void rtlTrevanishHookup();
void rtlZvhHookup();

// A word of acquisition control as the block last received it.
struct DigReceivedWord {
    uint32_t value;
    uint32_t deliveries;   // passes that brought it
};
DigReceivedWord acqCountRequestReceived();   // 0x200006: 1 asks for the count
DigReceivedWord refOscReceived();            // 0x200007: the source's enumerator
