// The auxiliary trigger output: which event's edge (or the software strobe) drives
// it, from the setting word the mapper delivers, and a gate the shell can close.
#pragma once
#include <cstdint>

// The delivered setting: bits 0-1 source (0 main, 1 delayed, 2 software),
// bit 2 polarity (0 positive, 1 negative); higher bits unused.
extern uint32_t auxTrigOutSetting;
// AuxSource code for the setting's bits 0-2.
extern const uint8_t auxSourceModes[8];

// Registers the setting item (0x380000) and setAuxSource as its consumer.
void rtlAuxTrigHookup();
// AuxSource and AuxStrobe from auxTrigOutSetting, in one expander commit; the
// gate is left as it is.
void setAuxSource();
void freezeAuxTrigOut();
void thawAuxTrigOut();
