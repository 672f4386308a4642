// The GPIB port's interface chip on the simulated PCI bus: its byte registers at
// 0x80300100 + offset, read and write registers sharing offsets, with the loop-back
// (wrap) mode of the miscellaneous register (0x15, bit 0x04) in which what the chip
// drives comes back on its inputs; and the four set-up words the board's bridge and
// the interface card take when the GPIB hardware is initialised. The NI-488.2 calls
// (shim/gpib) do not go through these registers.
#pragma once
#include "vxWorks.h"

constexpr UINT32 kGpibChipRegisterBase = 0x80300100;

// Attaches the registers and the set-up words to the board (once).
void gpibChipSimInstall();

// Back doors for tests.
void gpibChipSimPowerOn();                       // every register to its power-on value
void gpibChipSimStuckRead(int offset, int value);   // reads give value; value < 0 frees it
UINT32 gpibChipSimSetupWord(UINT32 address);     // last word written there (0 before)
