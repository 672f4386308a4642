/*
 * Constant tables for chip detection and programming: a row's signature identifies the chip, and
 * its sizes, page exponent and fuse instructions steer how it is burned.
 */
#include "platform/hw/avr_types.h"

const uint8_t atMega8SI[2][4] = {{0xAC, 0xA8, 0x00, 0xC9}, {0xAC, 0xA0, 0x00, 0x10}};

// A page exponent of 6 means 1 << 6 = 64-byte pages and 7 means 128. The AT90S rows have exponent
// 0, a null fuse pointer and count 0, so they are byte-wise chips without fuse instructions.
const AvrType supportedTypes[kSupportedAvrTypes] = {
    {"AT90S2333", 2048, 128, {0x1E, 0x91, 0x05}, 0, nullptr, 0},
    {"AT90S4433", 4096, 256, {0x1E, 0x92, 0x03}, 0, nullptr, 0},
    {"AT90S4434", 4096, 256, {0x1E, 0x92, 0x02}, 0, nullptr, 0},
    {"AT90S8535", 8192, 512, {0x1E, 0x93, 0x03}, 0, nullptr, 0},
    {"ATmega8535", 8192, 512, {0x1E, 0x93, 0x08}, 6, atMega8SI, 2},
    {"ATmega8", 8192, 512, {0x1E, 0x93, 0x07}, 6, atMega8SI, 2},
    {"ATmega16", 16384, 512, {0x1E, 0x94, 0x03}, 7, atMega8SI, 2},
    {"ATmega32", 32768, 1024, {0x1E, 0x95, 0x02}, 7, atMega8SI, 2},
};
