// Start-up of the display driver: semaphores and interrupt, intensities, palette,
// the planes cleared, the pattern tiles and intensity tables loaded, and the
// palette-load task that moves palette changes to the controller during the
// vertical interval.
#pragma once
#include <cstdint>

#include "taskLib.h"

constexpr int DSY_PALETTE_TASK_PRIORITY = 120;
constexpr int DSY_PALETTE_TASK_STACK = 5000;

// The palette-load task's id when this call spawned it, else dsyInitSpaces's result.
intptr_t dsyInit();
void dsyInitVars();
void dsyInitRegs();
void dsyInitTiming();
void dsyVIDTFTSetTiming();
void dsyVIDVGASetTiming();
void dsyVIDTFTSetCustomTiming();
// Clears every plane to its start value, loads the tiles and intensity tables; 0.
int32_t dsyInitSpaces();
// Body of "dsySyncPaletteLoad".
void dsySyncPaletteLoad();
