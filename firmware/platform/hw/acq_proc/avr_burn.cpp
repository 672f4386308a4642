/*
 * Compares a chip's memory with an image and burns flash or EEPROM from one. Flash is erased
 * first, then written page by page, with one byte of each page polled until it reads back; EEPROM
 * is written and checked byte by byte without an erase. The entry points open their own SPI
 * transaction, while flash_AVR works inside burnFlash's. A failure stops the work where it stands,
 * leaving what was already written in place.
 */
#include "platform/hw/avr_program.h"

#include "platform/hw/avr_serial.h"
#include "platform/hw/spi_channel.h"
#include "platform/time_tag.h"

namespace {

constexpr int kBurnEchoReads = 40;

bool hasData(uint16_t entry) { return entry <= 0xFF; }
// An erased chip reads 0xFF, so only other values need burning.
bool needsBurning(uint16_t entry) { return entry <= 0xFE; }

}  // namespace

int verifyAVR(const uint16_t* buffer, const AvrType* type, int channel, int isEEPROM)
{
    uint32_t size = isEEPROM ? type->eepromSize : type->flashSize;
    spiStartTransactionWith(channel);
    int result = 1;
    for (uint32_t a = 0; a < size; ++a) {
        if (!hasData(buffer[a]))
            continue;
        uint8_t value;
        if (isEEPROM) {
            value = readEEPROMByte(a);
        } else {
            value = readFlashByte(a);
            avrLog(3, "Read 0x%02x from %s byte of address 0x%x:\n", value,
                   (a & 1) ? "High" : "Low", static_cast<unsigned>(a >> 1));
        }
        if (value != buffer[a]) {
            avrLog(0, "Device failed to verify at address 0x%04x.\n", static_cast<unsigned>(a));
            result = 0;
            break;
        }
    }
    spiEndTransaction();
    return result;
}

// Expects an erased chip, since pages without data other than 0xFF are skipped. Going downwards, a
// failed burn leaves the pages below the failing one erased, the one at address 0 included.
int flash_AVR(const uint16_t* buffer, const AvrType* type)
{
    const uint32_t page = 1u << type->pageSizeLog2;
    // A pageSizeLog2 of 0 makes a page one byte, which is burned by its own load instruction and
    // needs no page write.
    const bool paged = type->pageSizeLog2 != 0;
    // The address is signed so that the loop can end below zero: with 8192 bytes and 64-byte pages
    // it runs from 8128 down to 0 and stops at -64.
    for (int32_t base = static_cast<int32_t>(type->flashSize - page); base >= 0;
         base -= static_cast<int32_t>(page)) {
        // Finds the highest byte of the page that is not 0xFF, for polling later. An 0xFF would
        // match the erased state and prove nothing.
        int32_t last = -1;
        for (uint32_t k = 0; k < page; ++k) {
            if (needsBurning(buffer[base + k]))
                last = base + static_cast<int32_t>(k);
        }
        if (last < 0)
            continue;
        // The whole page is loaded; entries without data (0xFFFF) go out as 0xFF, which leaves
        // those cells erased.
        for (uint32_t k = 0; k < page; ++k)
            putFlashByte(static_cast<uint8_t>(buffer[base + k] & 0xFF), base + k);
        if (paged) {
            uint32_t word = static_cast<uint32_t>(base) >> 1;
            avrLog(2, "Sending `Write Program Memory' command for page at address $%04x:\n",
                   static_cast<unsigned>(word));
            avrInstruction(0x4C, (word >> 8) & 0xFF, word & 0xFF, 0x00);
        }
        wasteMicroseconds(500);
        bool echoed = false;
        // Polls instead of waiting a fixed time: the page counts as burned once its chosen byte
        // reads back, and as failed after 40 reads.
        for (int n = 0; n < kBurnEchoReads && !echoed; ++n)
            echoed = readFlashByte(last) == buffer[last];
        if (!echoed) {
            avrLog(0, "Byte at address 0x%04x didn't echo during burn\n",
                   static_cast<unsigned>(last));
            return 0;
        }
    }
    return 1;
}

int burnFlash(const uint16_t* buffer, const AvrType* type, int channel)
{
    // Runs before the transaction below because eraseAVR opens and closes its own; it also leaves
    // the chip back in programming mode.
    if (!eraseAVR(channel, type)) {
        avrLog(0, "%s wouldn't erase; no programming done.\n", type->name);
        return 0;
    }
    spiStartTransactionWith(channel);
    avrLog(0, "Burning new code into %s processor.\n", type->name);
    int result = flash_AVR(buffer, type);
    spiEndTransaction();
    return result;
}

int burnEEPROM(const uint16_t* buffer, const AvrType* type, int channel)
{
    spiStartTransactionWith(channel);
    avrLog(0, "Loading new data into EEPROM of %s processor.\n", type->name);
    int result = 1;
    // Nothing erases the EEPROM first, so a 0xFF of the file is written like any byte.
    for (uint32_t a = 0; a < type->eepromSize; ++a) {
        if (!hasData(buffer[a]))
            continue;
        if (!storeEEPROMByte(static_cast<uint8_t>(buffer[a]), a)) {
            avrLog(0, "Failure to program eeprom byte at address 0x%03X.\n",
                   static_cast<unsigned>(a));
            result = 0;
            break;
        }
    }
    spiEndTransaction();
    return result;
}
