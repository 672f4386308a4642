// The two service banks of the calibration-constant store in the board's EEPROM:
// "service" (bank 4) at offset 0, "service2" (bank 17) right behind it, each its
// data in id order (big-endian) and a 4-byte checksum.
#pragma once
#include <cstdint>

constexpr int32_t CC_SERVICE_BANK = 4;
constexpr int32_t CC_SERVICE2_BANK_NUMBER = 17;

// Loads one service bank at start-up (cal_bank_store.h: cc_init modes): 0, or
// 1 << bank when the bank was reset to factory or could not be read.
int32_t initServiceBank(int32_t mode, int32_t bank, uint32_t offset, int32_t length);
// Reads the image into the bank: 1 valid, 0 checksum wrong, -1 the EEPROM did
// not answer (the bank's values untouched).
int32_t cc_extendedInit(int32_t bank, uint32_t offset, int32_t length);
// Writes the bank's image: 1 when it reads back identically, 0 otherwise.
int32_t cc_extCommitBank(int32_t bank, uint32_t offset, int32_t length);
// Stamps CC_FACTORYCALDATE and commits both banks: 0 when both were verified.
int32_t cc_extendedCommit();
