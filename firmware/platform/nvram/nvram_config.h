// Configuration values kept in NVRAM: the instrument's serial number, with a backup
// copy on the boot disk ("C:/vxBoot/.sn").
#pragma once
#include <cstdint>

// NVRAM offsets from the base (usrNvGetBase).
#define NVRAM_CHECKSUM_OFFSET 0x200   // 16-bit table checksum, big-endian
#define NVRAM_CHECKSUM_FIRST 0x202    // the table region it covers
#define NVRAM_CHECKSUM_LAST 0xFFF
#define NVRAM_CONFIG_OFFSET 0x800
#define NVRAM_CONFIG_BLOCK_SIZE 88
#define NVRAM_SERIAL_MAX 16

// Identifier of the database parameter hwAccount_Scope_serial (a string).
#define NVRAM_SERIAL_NUMBER_ID 0x0107C068u

// The configuration block in memory; in NVRAM serialLength is big-endian.
// A serialLength above 16 means no serial number is stored (erased NVRAM).
struct NvramConfigBlock {
    uint32_t serialLength;
    char serialNumber[NVRAM_SERIAL_MAX];   // not terminated when all 16 are used
    uint8_t rest[NVRAM_CONFIG_BLOCK_SIZE - 4 - NVRAM_SERIAL_MAX];   // carried along
};

// Copies the block from NVRAM; when NVRAM holds no serial number it is taken from
// the disk backup (and not written back).
void nvramConfigLoadValuesFromNvram(NvramConfigBlock* block);
// Fills the serial number of the block from the disk backup (length 0 when the
// backup is missing or bad; a bad backup is removed).
void nvramConfigLoadValueFromDisk(uint32_t paramId, NvramConfigBlock* block);
// Stores the value (a database string: 32-bit length, then the characters) of the
// parameter in NVRAM; only the serial number is kept there.
void nvramConfigCommitValue(uint32_t paramId, const void* value);
// Writes the block to NVRAM, then the checksum and the disk backup.
void nvramConfigCommitValuesToNvram(const NvramConfigBlock* block);
// Recomputes the checksum of the table region and stores it.
void nvramConfigChecksumValues();
