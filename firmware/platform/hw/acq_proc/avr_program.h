// Steps of programming an AVR-family chip over an SPI channel. Image buffers hold
// one entry per address: 0x00-0xFF a byte of the file, 0xFFFF no data. Each step
// brackets itself in an SPI transaction; the chip stays held in reset afterwards.
// Results are 1 for success and 0 for failure unless said otherwise.
#pragma once
#include <cstdint>

#include "platform/hw/avr_types.h"

// Enters programming mode and identifies the chip by its signature; null when no
// chip answers or the signature is unknown. Leaves the chip in programming mode.
const AvrType* avrType(int channel);
// Prints "Type <name> AVR processor found." when the chip is known.
int reportAVRtype(int channel);
// Fuses (when the type has them), chip erase, then programming mode again.
int eraseAVR(int channel, const AvrType* type);
// Compares every address with data against the chip (the chip in programming mode).
int verifyAVR(const uint16_t* buffer, const AvrType* type, int channel, int isEEPROM);
// Erases the chip and burns every flash page that holds data other than 0xFF.
int burnFlash(const uint16_t* buffer, const AvrType* type, int channel);
// Writes every EEPROM address with data (the chip in programming mode).
int burnEEPROM(const uint16_t* buffer, const AvrType* type, int channel);
// Inside a transaction: burns the flash pages from the last down to address 0.
int flash_AVR(const uint16_t* buffer, const AvrType* type);
