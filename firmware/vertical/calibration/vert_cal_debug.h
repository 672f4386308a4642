// Shell entries for debugging the calibrations: the debug switches, releasing a
// task stopped at a breakpoint, and one measurement of an A/D converter or channel.
#pragma once
#include <cstdint>

// ID 1..8 sets switch ((ID - 1) mod 8) and returns ID; ID 0 prints the usage.
int32_t spcDbgControl(int32_t id, uint32_t indexMask, uint32_t phaseMask);
void spcDbgHelp();
void vertDbgCalResume();
void vertDbgMeasure(int32_t digitizer);
void vertDbgMeasureChan(int32_t channel);
