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
// The raster engine's driver (set-up, transfers, per-position operations).
#include "display/driver/dsy_zvh_raster.h"
