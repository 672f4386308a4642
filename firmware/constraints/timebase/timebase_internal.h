// What the time-base constraints share among themselves.
#pragma once
#include <cstdint>

// Seconds per division of a node: the row's, scaled by the node's divisions for
// the very long records that do not span ten.
double tbNodeTDiv(uint32_t chanComb, uint32_t row, uint32_t node, uint32_t zvh);

// Optical filtering is on and this is neither a mask recall nor a set-up recall:
// time/div, record length and channels are fixed.
bool tbOpticalFilteringFixed(uint32_t filterOption);

// The selected standard mask: maskEnumId, or maskEnumIdForAutoset when that is 0.
int32_t tbSelectedStandardMask();
