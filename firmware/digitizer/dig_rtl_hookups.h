// The digitizer's receivers in the acquisition block: acquisition control,
// segmented acquisition and fast raster. Empty until their map layers exist.
#pragma once

void rtlAcquireHookup();
void rtlTrevanishHookup();
void rtlZvhHookup();
