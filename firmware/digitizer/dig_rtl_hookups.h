// The digitizer's receivers in the acquisition block: acquisition control,
// segmented acquisition and fast raster (the last two in trevanish_receivers.cpp,
// read through trevanish_receivers.h). The receivers keep what arrives.
#pragma once
#include <cstdint>

#include "mapper/acq_received.h"

void rtlAcquireHookup();
void rtlTrevanishHookup();
void rtlZvhHookup();

// A word of acquisition control as the block last received it.
using DigReceivedWord = AcqReceived<uint32_t>;
DigReceivedWord acqCountRequestReceived();   // 0x200006: 1 asks for the count
DigReceivedWord refOscReceived();            // 0x200007: the source's enumerator

// Who switches the sample-clock reference when 0x200007 arrives: the timebase, which
// builds on the digitizer and installs itself at its hookup.
using RefOscHandler = void (*)(uint32_t source);
void setRefOscHandler(RefOscHandler handler);
