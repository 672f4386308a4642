// Host-side controls of the simulated board, for rtboard and tests.
#pragma once
#include <string>
#include "vxWorks.h"

// NVRAM is kept in this file (created zero-filled when missing); "" keeps it in memory.
void boardsimSetNvramFile(const std::string& path);
void boardsimFlushNvram();

// Identity of the simulated board (defaults: an acquisition board the firmware accepts).
void boardsimSetBoardId(int id);
void boardsimSetBoardOptionId(int id);
void boardsimSetDipSwitches(int bits);
void boardsimSetAmbientTemp(int celsius);
