// The digitizer's receivers in the acquisition block: segmented acquisition and
// fast raster (in trevanish_receivers.cpp, read through trevanish_receivers.h).
#pragma once
#include <cstdint>

void rtlTrevanishHookup();
void rtlZvhHookup();
