// Programming the acquisition co-processor's flash and EEPROM from Intel-HEX files.
// Nothing in the firmware calls these: the start-up script or an operator does, by
// name. Each runs in the caller's task and leaves the chip held in reset until the
// co-processor link reboots it. Results are 1 for success and 0 for failure.
#pragma once
#include <cstdint>

// Burns the file into the co-processor's flash when they differ and the chip is of
// the expected type.
int updateAcqProcFirmware(const char* fileName, const char* expectedTypeName);
int progAcqProc(const char* fileName);   // burns without comparing first
uint8_t reportAcqProcType();

// The same on any SPI channel.
int updateAVRfirmware(const char* fileName, int channel, const char* expectedTypeName);
int progAVR(const char* fileName, int channel);
int loadAVRProm(const char* fileName, int channel);   // EEPROM, compared first

// Identifies the chip, refuses another type than expectedTypeName (when given),
// reads the file, and with verifyFirst programs nothing when the chip already holds
// the file's bytes; else burns the EEPROM (isEEPROM) or the flash.
int upd8AVR(const char* fileName, int channel, uint8_t verifyFirst, int isEEPROM,
            const char* expectedTypeName);
