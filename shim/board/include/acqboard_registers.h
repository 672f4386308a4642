// The register files of the display controller, the digitizers and the second
// trigger logic on the acquisition-board bus, built from the same rows as the
// firmware's device tables (acqboard_dsy_regs.h, acqboard_demux_regs.h,
// acqboard_btl_regs.h). Each word latches what is stored; the bits of the visible
// read-only registers read the device's status instead. A store to the digitizers'
// broadcast window reaches all four digitizers; a load there reads DIGA. Words that
// other simulated devices serve (the display's interrupt status and trace data, the
// digitizers' DSP words) are left to them.
//
// The register files are put on the bus by the first back-door call; before that the
// words are plain window memory.
#pragma once
#include "vxWorks.h"

void acqboardRegistersInstall();
// Status bits of the word at the bus address (register bit order); only the bits of
// read-only registers show.
void acqboardRegistersSetStatus(UINT32 busAddress, UINT32 status);
// The mask also names the trigger-logic bits the acquisition side drives
// (demux_acq_sim.h).
UINT32 acqboardRegistersStatusMask(UINT32 busAddress);
