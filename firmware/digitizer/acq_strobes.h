// Acquisition strobes of the trigger logic and the digitizer defaults.
#pragma once

// Freezes the acquisition: GTL ACQINIT := HI; once a GTL II comparator program
// was loaded it also resets the compensation engine.
void freezeAcq();
// Starts the fast acquisition: ACQINIT := HI, HASTLUMEEN := ENABLE, ACQINIT := LO.
void startHastlume();
// Puts the digitizers into their default state; callers' arguments are ignored.
void setupDigSupervisor();
