// Acquisition strobes of the trigger logic and the digitizer defaults.
#pragma once

// Freezes the acquisition: GTL ACQINIT := HI.
void freezeAcq();
// Puts the digitizers into their default state; callers' arguments are ignored.
void setupDigSupervisor();
