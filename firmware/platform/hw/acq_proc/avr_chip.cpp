/*
 * Identifies a chip by its signature and erases it, each in one SPI transaction that is closed on
 * success and failure alike. Both begin by entering programming mode, without which the chip's
 * instructions cannot be used.
 */
#include "platform/hw/avr_program.h"

#include <cstdio>
#include <cstring>

#include "platform/hw/avr_serial.h"
#include "platform/hw/spi_channel.h"
#include "shellSym.h"

const AvrType* avrType(int channel)
{
    spiStartTransactionWith(channel);
    const AvrType* found = nullptr;
    if (initAVRforProgramming()) {
        uint8_t code[3];
        for (int i = 0; i < 3; ++i) {
            avrLog(3, "Reading device code byte #%d\n", i + 1);
            // The third instruction byte selects the signature byte, 0 to 2; all three must match
            // an entry of supportedTypes.
            code[i] = avrInstruction(0x30, 0x00, static_cast<uint8_t>(i), 0x00);
        }
        avrLog(2, "DevCode = $%02X, $%02X, $%02X.\n", code[0], code[1], code[2]);
        for (const AvrType& type : supportedTypes) {
            if (std::memcmp(type.signature, code, sizeof code) == 0) {
                found = &type;
                break;
            }
        }
        if (found == nullptr)
            avrLog(0, "No AVR processor recognized.\n");
    }
    spiEndTransaction();
    return found;
}

int reportAVRtype(int channel)
{
    const AvrType* type = avrType(channel);
    if (type == nullptr)
        return 0;
    std::printf("Type %s AVR processor found.\n", type->name);
    return 1;
}

int eraseAVR(int channel, const AvrType* type)
{
    spiStartTransactionWith(channel);
    int result = 0;
    if (initAVRforProgramming()) {
        programFuses(type);
        avrLog(2, "Sending 'chip erase' command to an AVR\n");
        avrInstruction(0xAC, 0x80, 0x00, 0x00);
        avrSleepMs(20);
        // Programming mode is entered again after the erase, and the chip's echo decides the
        // result: without it the caller must not burn.
        if (initAVRforProgramming()) {
            avrLog(1, "%s AVR chip successfully erased.\n", type->name);
            result = 1;
        }
    }
    spiEndTransaction();
    return result;
}

SHELL_FUNC(reportAVRtype);
