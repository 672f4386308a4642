/*
 * Chains the steps of programming a chip: identify it, check its type, read the Intel-HEX file
 * into a buffer, optionally compare, then burn. The programming entry points funnel into upd8AVR
 * and differ in channel, memory and whether they compare first. Identification has to come first,
 * because it supplies the memory sizes and leaves the chip in programming mode, which the
 * comparison and the EEPROM burn rely on.
 */
#include "platform/hw/acq_proc_program.h"

#include <cstring>
#include <memory>
#include <new>

#include "platform/hw/avr_program.h"
#include "platform/hw/avr_serial.h"
#include "platform/hw/intel_hex.h"
#include "shellSym.h"

namespace {

constexpr int kAcqProcChannel = 0;

}  // namespace

int upd8AVR(const char* fileName, int channel, uint8_t verifyFirst, int isEEPROM,
            const char* expectedTypeName)
{
    const bool eeprom = isEEPROM != 0;
    const AvrType* type = avrType(channel);
    const char* memory = eeprom ? "EEPROM" : "FLASH";
    if (type == nullptr)
        return 0;
    // A null expectedTypeName accepts whichever known type answered; a mismatch returns before the
    // file is read or the chip changed.
    if (expectedTypeName != nullptr && std::strcmp(expectedTypeName, type->name) != 0) {
        avrLog(0, "AVR chip type is %s; no programming attempted\n", type->name);
        return 0;
    }
    // 16-bit entries leave room for the 0xFFFF no-data mark beside the byte values 0x00-0xFF.
    std::unique_ptr<uint16_t[]> buffer(new (std::nothrow) uint16_t[type->flashSize]);
    if (!buffer) {
        avrLog(0, "Couldn't allocate 0x%x - word buffer\n", static_cast<unsigned>(type->flashSize));
        return 0;
    }
    // EEPROM data past the EEPROM's size could never be written, so it fails the read.
    int bytes = getDataFromHexfile(fileName, buffer.get(),
                                   eeprom ? type->eepromSize : type->flashSize);
    if (bytes == 0) {
        avrLog(0, "Couldn't get data from %s file\n", fileName != nullptr ? fileName : "");
        return 0;
    }
    // The match covers just the addresses for which the file has data; other chip contents do not
    // force a burn.
    if (verifyFirst && verifyAVR(buffer.get(), type, channel, eeprom)) {
        avrLog(0, "AVR %s contents match file %s - no programming needed.\n", memory, fileName);
        return 1;
    }
    int result = eeprom ? burnEEPROM(buffer.get(), type, channel)
                        : burnFlash(buffer.get(), type, channel);
    if (result)
        avrLog(0, "%d bytes successfully programmed.\n", bytes);
    return result;
}

int updateAVRfirmware(const char* fileName, int channel, const char* expectedTypeName)
{
    return upd8AVR(fileName, channel, 1, 0, expectedTypeName);
}

int progAVR(const char* fileName, int channel) { return upd8AVR(fileName, channel, 0, 0, nullptr); }

int loadAVRProm(const char* fileName, int channel)
{
    return upd8AVR(fileName, channel, 1, 1, nullptr);
}

int updateAcqProcFirmware(const char* fileName, const char* expectedTypeName)
{
    return updateAVRfirmware(fileName, kAcqProcChannel, expectedTypeName);
}

int progAcqProc(const char* fileName) { return progAVR(fileName, kAcqProcChannel); }

// The value is 1 for a recognized chip and 0 otherwise; the type's name is only printed.
uint8_t reportAcqProcType() { return static_cast<uint8_t>(reportAVRtype(kAcqProcChannel)); }

SHELL_FUNC(updateAcqProcFirmware);
SHELL_FUNC(progAcqProc);
SHELL_FUNC(reportAcqProcType);
SHELL_FUNC(updateAVRfirmware);
SHELL_FUNC(progAVR);
SHELL_FUNC(loadAVRProm);
SHELL_FUNC(upd8AVR);
