// The display's share of the fast raster set-up: the intensity break points of the
// raster's grey scale and the display set-up for raster image transfers.
#pragma once
#include <cstdint>

constexpr int DSY_BREAK_POINTS = 15;

// Fills 15 break points for the count range low..high from the intensity level
// (percent; held to 1..100) and its row of the break-point ratio table: the
// brighter, the lower the points sit. Built with the intensity-accumulation tables
// (display/driver/dsy_sornel_tables.cpp).
void calculateBreakPoints(int32_t* breakPoints, int32_t level, int32_t low, int32_t high);
// Sets the display up for raster image transfers: the rasters and 16-bit words one
// map brings, as the fast raster mode reports them (zvh_hw.h).
void dsyPrelluxSetupEnableTx();
// Rasters and words of the last dsyPrelluxSetupEnableTx, and how many ran.
int32_t dsyPrelluxRasters();
int32_t dsyPrelluxMapWords();
int32_t dsyPrelluxSetups();

// Least forms until the raster display mode is built: stopping a raster's
// display-image transfer (none runs outside it) and the raster's pixel combination
// rule, kept for the next raster.
void dsyPrelluxKillDimTx();
void dsyPrelluxSetPixComb(uint16_t rule);
extern uint16_t dsyPrelluxPixComb;
