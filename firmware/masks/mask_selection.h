// What the horizontal constraints and autoset use of the mask module: the selected
// standard mask and the standard-dependent horizontal settings. Standard masks
// come with the mask module's standard table; until it is there no index names a
// standard.
#pragma once
#include <cstdint>

// Table index of the selected standard mask (0: none), and the one kept for
// autoset and the standard-dependent settings.
extern int32_t maskEnumId;
extern int32_t maskEnumIdForAutoset;

// Record length of an optical standard: 500 for every standard.
int32_t getOpticalStanRecLen(int32_t index);
// Time/div of a standard; 0 while no index names one.
double getStanMaskTimePerDiv(int32_t index);
