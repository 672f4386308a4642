// Acquisition strobes of the trigger logic and the digitizer defaults.
#pragma once

// Freezes the acquisition: GTL ACQINIT := HI; once a GTL II comparator program
// was loaded it also resets the compensation engine.
void freezeAcq();
// One normal acquisition: HASTLUMEEN := DISABLE, then a pulse of ACQINIT.
void startAnAcq();
// HASTLUMEEN := ENABLE.
void enableHastlume();
// Starts the fast acquisition: ACQINIT := HI, HASTLUMEEN := ENABLE, ACQINIT := LO.
void startHastlume();
// Puts the digitizers into their default state: DSPs reset, sample mode at the
// fastest interval, 250 samples before and after the trigger, no interleave, queue
// 0-0x17F8 on each demultiplexer, nominal coarse delays, the fixed input and memory
// timing words. The first call also zeroes the PLL tweak and makes the acquisition
// transfer buffers unless they exist; during the phase calibration every call zeroes
// the tweak. Callers' arguments are ignored.
void setupDigSupervisor();
