// The AVR-family chips whose flash and EEPROM the firmware can program in the
// instrument, identified by their three signature bytes.
#pragma once
#include <cstdint>

struct AvrType {
    const char* name;
    uint16_t flashSize;    // bytes
    uint16_t eepromSize;   // bytes
    uint8_t signature[3];
    uint8_t pageSizeLog2;   // base-2 logarithm of the flash page's bytes; 0 = byte-wise
    const uint8_t (*fuseCommands)[4];
    int fuseCommandCount;
};

constexpr int kSupportedAvrTypes = 8;
// Searched in this order.
extern const AvrType supportedTypes[kSupportedAvrTypes];
// High fuse byte 0xC9, low fuse byte 0x10.
extern const uint8_t atMega8SI[2][4];
