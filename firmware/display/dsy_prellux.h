// The display's share of the fast raster set-up: the intensity break points of the
// raster's grey scale and the display set-up for raster image transfers.
#pragma once
#include <cstdint>

constexpr int DSY_BREAK_POINTS = 15;

// Fills 15 ascending break points between minimum and maximum from the brightness
// (percent, 0 to 100; outside that range it is held at the nearer end) and the
// break-point ratio table: the brighter, the lower the points sit.
void calculateBreakPoints(int32_t* breakPoints, int32_t brightness, int32_t minimum, int32_t maximum);
// Sets the display up for raster image transfers: the rasters and 16-bit words one
// map brings, as the fast raster mode reports them (zvh_hw.h).
void dsyPrelluxSetupEnableTx();
// Rasters and words of the last dsyPrelluxSetupEnableTx, and how many ran.
int32_t dsyPrelluxRasters();
int32_t dsyPrelluxMapWords();
int32_t dsyPrelluxSetups();
