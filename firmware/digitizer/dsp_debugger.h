// Running a DSP program from the shell.
#pragma once
#include "vxWorks.h"

// Starts the program in one DSP's memory at an even byte address: sync pulse,
// acquisition-memory program counter (register 0x58) := address, command 0x0500.
// An odd address prints "Sorry, can't start on an odd address" and starts nothing.
void dspgo(int id, UINT32 address);
