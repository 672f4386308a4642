// Seconds per division of the 37 time/div rows (index 0 = 200 ps/div to 36 = 40 s/div),
// one table for the horizontal constraints and the digitizer's fast raster alike.
// Indexes 0 to 8 (up to 20 ns/div) are the equivalent-time range.
#pragma once

constexpr int TIME_DIV_ROWS = 37;

extern const double timeDivs[TIME_DIV_ROWS];
