// What the register layer's DAC writer and reader kinds hand to the DAC chains and
// the co-processor's analog control voltages; defined with those.
#pragma once
#include <cstdint>

// Sends a 12-bit value to analog control voltage acvsNumber (0-8).
void changeACVS(int acvsNumber, uint32_t value);
// DAC value index = chain number x 256 + channel index in the chain.
void raxSetDaculatorValue(uint32_t valueIndex, uint32_t value);
uint32_t raxGetDaculatorValue(uint32_t valueIndex);
