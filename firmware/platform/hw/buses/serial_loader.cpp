/*
 * Shifts a value out bit by bit, one store to the port per bit with a wait after it.
 */
#include "platform/hw/serial_loader.h"

#include "platform/hw/bus_access.h"
#include "platform/time_tag.h"

void shiftLeftToHW(uint32_t port, uint32_t value, int n)
{
    if (n <= 0)
        return;
    // Moves the first bit to bit 31: 0xAC with n 8 becomes 0xAC000000, and bits above the low n
    // fall off.
    uint32_t v = n >= 32 ? value : value << (32 - n);
    for (int k = 0; k < n; ++k) {
        busStore32(port, v);
        wasteMicroseconds(1);
        v <<= 1;
    }
}

void byteLeftShiftRegLoader(uint32_t port, uint32_t value) { shiftLeftToHW(port, value & 0xFF, 8); }

void shortLeftShiftRegLoader(uint32_t port, uint32_t value)
{
    shiftLeftToHW(port, value & 0xFFFF, 16);
}

void longLeftShiftRegLoader(uint32_t port, uint32_t value) { shiftLeftToHW(port, value, 32); }
