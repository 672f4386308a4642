/*
 * Speaks the chip's four-byte serial programming instructions over the SPI channel and provides
 * the logging and delays around them. Entering programming mode must come before the other
 * instructions, and callers hold the SPI transaction throughout. Flash instructions take word
 * addresses with separate opcodes for the low and high byte, while EEPROM is addressed by byte.
 */
#include "platform/hw/avr_serial.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "platform/hw/spi_channel.h"
#include "platform/sys_log.h"
#include "platform/time_tag.h"
#include "shellSym.h"
#include "taskLib.h"
#include "tickLib.h"

// Messages above this level are dropped; at 0 just the level 0 results and failures appear.
int AVRdebugLevel = 0;

namespace {

// The log task formats a message only when it prints it, long after a caller's
// strings may be gone; composed texts wait in this ring instead. It holds far more
// messages than the log queue, so a slot never comes round while still queued.
constexpr unsigned kLogSlots = 256;
constexpr unsigned kLogSlotBytes = 256;

// The atomic counter gives concurrent callers different slots, and its wrap-around keeps the
// sequence intact because 256 divides its range.
char* nextLogSlot()
{
    static char ring[kLogSlots][kLogSlotBytes];
    static std::atomic<unsigned> next{0};
    return ring[next.fetch_add(1, std::memory_order_relaxed) % kLogSlots];
}

}  // namespace

void avrLog(int level, const char* format, ...)
{
    if (AVRdebugLevel < level)
        return;
    char* slot = nextLogSlot();
    va_list args;
    va_start(args, format);
    std::vsnprintf(slot, kLogSlotBytes, format, args);
    va_end(args);
    SYS_logMsg("%s", reinterpret_cast<_Vx_usr_arg_t>(slot));
}

void avrSleepMs(int milliseconds)
{
    int rate = sysClkRateGet();
    // Rounds up to whole ticks: 20 ms at 60 ticks per second gives (1200 + 999) / 1000 = 2 ticks,
    // where plain division would give 1.
    taskDelay((milliseconds * rate + 999) / 1000);
}

uint8_t avrInstruction(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    spiShiftExchange(b0);
    spiShiftExchange(b1);
    spiShiftExchange(b2);
    // The chip's answer is shifted in while the fourth byte goes out; for writes it is ignored.
    return spiShiftExchange(b3);
}

int initAVRforProgramming()
{
    avrLog(2, "Pulsing AVR's RESET off, then on.\n");
    spiPutClock(0);
    putAVRReset(0);
    avrSleepMs(20);
    putAVRReset(1);
    avrSleepMs(20);
    avrLog(2, "Sending `programming enable' command\n");
    spiShiftExchange(0xAC);
    spiShiftExchange(0x53);
    // The chip returns the second byte, 0x53, during the third exchange. Anything else means it is
    // absent or out of step, and the caller gets 0.
    uint8_t echo = spiShiftExchange(0x00);
    spiShiftExchange(0x00);
    if (echo != 0x53) {
        avrLog(0, "Program enable command didn't echo back properly.\n");
        return 0;
    }
    avrLog(1, "`programming enable' command successfully sent\n");
    return 1;
}

void programFuses(const AvrType* type)
{
    if (type->fuseCommandCount <= 0)
        return;
    avrLog(1, "Configuraing AVR 'fuse bits'.\n");
    for (int k = 0; k < type->fuseCommandCount; ++k) {
        const uint8_t* command = type->fuseCommands[k];
        avrLog(2, "Sending 'supplimental' command to an AVR\n");
        avrInstruction(command[0], command[1], command[2], command[3]);
        avrSleepMs(20);
    }
}

uint8_t readFlashByte(uint32_t byteAddress)
{
    uint32_t word = byteAddress >> 1;
    // Byte address 0x1235 is the high byte of word 0x091A, so opcode 0x28 goes out with 0x09 and
    // 0x1A.
    return avrInstruction((byteAddress & 1) ? 0x28 : 0x20, (word >> 8) & 0xFF, word & 0xFF, 0x00);
}

uint8_t readEEPROMByte(uint32_t address)
{
    return avrInstruction(0xA0, (address >> 8) & 0xFF, address & 0xFF, 0x00);
}

// Only loads the byte; waiting for the burn and checking it are left to flash_AVR.
void putFlashByte(uint8_t value, uint32_t byteAddress)
{
    uint32_t word = byteAddress >> 1;
    bool high = byteAddress & 1;
    avrLog(3, "Putting $%02X into the %s byte of address $%04x:\n", value, high ? "high" : "low",
           static_cast<unsigned>(word));
    avrInstruction(high ? 0x48 : 0x40, (word >> 8) & 0xFF, word & 0xFF, value);
}

bool storeEEPROMByte(uint8_t value, uint32_t address)
{
    avrLog(3, "Storing $%02X into EEPROM[$%03x]:\n", value, static_cast<unsigned>(address));
    avrInstruction(0xC0, (address >> 8) & 0xFF, address & 0xFF, value);
    // Gives the write time to finish before the single read-back that decides the result.
    wasteMicroseconds(4200);
    uint8_t readBack = readEEPROMByte(address);
    avrLog(3, "Value read from address $%x of EEPROM is $%2X.\n", static_cast<unsigned>(address),
           readBack);
    return readBack == value;
}

SHELL_VAR(AVRdebugLevel);
