// Service dumps of the DSPs, the trigger logic's time-interpolator and GTL II
// compensation state and the demultiplexers' time stamps and phase registers,
// printed on the console.
#pragma once
#include "vxWorks.h"

void readAllIcs();
void readAllR1s();
// Cache lines 0 to n - 1 of every DSP (64 when n is not 1 to 255).
void readAllCache(int n);
void dumpAllAddressRegisters();
void dspStat(int id);
void allDspStat();
void trigStuff();
// Element i (0 to 3) of GTLCOMPRESULT; 7 with a message for any other i.
int gtlIIcompResult(int i);
void gtlIIcompRes();
void dumpAllTimeStamps();
// count ticks of 1 us (prescale bit 15) or 16 ns x 2^prescale, in the unit that fits.
void spitTickedTime(UINT32 count, UINT32 prescale);
void showPhaseRegs();
// The raster machines, map and buffer bases and sequencer times of demux id (1, 2, 4, 8).
void showRast(int id);
void gtlIIcRamDump();
void gtlIImRamDump();
void gtlIIaRamDump();
