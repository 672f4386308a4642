/*
 * Moves the configuration block between its in-memory form and NVRAM, and keeps a second copy of
 * the serial number on disk. A load turns to the disk when the length in NVRAM is out of range.
 * Committing a value reads the block, replaces the serial number in it and writes the whole block
 * back; the checksum and then the backup follow that write under the NVRAM lock.
 */
#include "platform/nvram_config.h"

#include <cstdio>
#include <cstring>

#include "platform/nvram_use_lock.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "sysLib.h"
#include "vxfs.h"

namespace {

const char* const kSerialBackup = "C:/vxBoot/.sn";

void putBE32(uint32_t value, uint8_t* raw)
{
    raw[0] = static_cast<uint8_t>(value >> 24);
    raw[1] = static_cast<uint8_t>(value >> 16);
    raw[2] = static_cast<uint8_t>(value >> 8);
    raw[3] = static_cast<uint8_t>(value);
}

uint32_t getBE32(const uint8_t* raw)
{
    return (static_cast<uint32_t>(raw[0]) << 24) | (static_cast<uint32_t>(raw[1]) << 16) |
           (static_cast<uint32_t>(raw[2]) << 8) | raw[3];
}

// Goes field by field because the length is big-endian in NVRAM whatever the processor's byte
// order; 4 + 16 + 68 bytes make up the 88 of the block.
void encodeBlock(const NvramConfigBlock* block, uint8_t* raw)
{
    putBE32(block->serialLength, raw);
    std::memcpy(raw + 4, block->serialNumber, NVRAM_SERIAL_MAX);
    std::memcpy(raw + 4 + NVRAM_SERIAL_MAX, block->rest, sizeof block->rest);
}

void decodeBlock(const uint8_t* raw, NvramConfigBlock* block)
{
    block->serialLength = getBE32(raw);
    std::memcpy(block->serialNumber, raw + 4, NVRAM_SERIAL_MAX);
    std::memcpy(block->rest, raw + 4 + NVRAM_SERIAL_MAX, sizeof block->rest);
}

// A block that cannot be read counts as erased NVRAM: no serial number.
void readBlock(NvramConfigBlock* block)
{
    uint8_t raw[NVRAM_CONFIG_BLOCK_SIZE];
    // If the read leaves the buffer untouched, the length decodes as 0xFFFFFFFF, which is above
    // 16.
    std::memset(raw, 0xFF, sizeof raw);
    sysNvRamGet(reinterpret_cast<char*>(raw), sizeof raw, NVRAM_CONFIG_OFFSET);
    decodeBlock(raw, block);
}

// A short read may already have overwritten some characters of the block; length 0 makes them
// meaningless.
void dropBadBackup(FILE* backup, NvramConfigBlock* block)
{
    SYS_logMsg("Problem reading serial number from disk!!\n");
    std::fclose(backup);
    vxfsRemove(kSerialBackup);
    block->serialLength = 0;
}

}  // namespace

// Takes no lock itself; the commit calls it while holding the lock.
void nvramConfigChecksumValues()
{
    // Both ends are included: 0xFFF - 0x202 + 1 = 3582 bytes. The region starts right after the
    // checksum field, so storing the sum does not alter what it covers, but it includes the
    // configuration block.
    const int length = NVRAM_CHECKSUM_LAST - NVRAM_CHECKSUM_FIRST + 1;
    char region[length];
    if (sysNvRamGet(region, length, NVRAM_CHECKSUM_FIRST) == OK) {
        UINT16 sum = sysNvRamChecksum(region, length);
        const char field[2] = {static_cast<char>(sum >> 8), static_cast<char>(sum & 0xFF)};
        if (sysNvRamSet(field, 2, NVRAM_CHECKSUM_OFFSET) == OK)
            return;
    }
    SYS_logMsg("nvramConfigChecksumValues: sysNvRamSet failed\n");
}

void nvramConfigCommitValuesToNvram(const NvramConfigBlock* block)
{
    // The lock is not recursive: a caller that already holds it would wait here for itself.
    NvramUseGuard hold;
    uint8_t raw[NVRAM_CONFIG_BLOCK_SIZE];
    encodeBlock(block, raw);
    if (sysNvRamSet(reinterpret_cast<const char*>(raw), sizeof raw, NVRAM_CONFIG_OFFSET) != OK) {
        SYS_logMsg("nvramConfigCommitValuesToNvram: sysNvRamSet failed\n");
        return;
    }
    // Has to follow the block write, since the sum is taken over what NVRAM holds now.
    nvramConfigChecksumValues();
    // With no serial number to save, the existing backup is left alone and can still serve a later
    // load.
    if (block->serialLength > NVRAM_SERIAL_MAX)
        return;
    FILE* backup = vxfsFopen(kSerialBackup, "wb");
    if (backup == nullptr)
        return;
    bool ok = std::fwrite(raw, 4, 1, backup) == 1;
    // fwrite returns 0 for a size of 0, which would look like a failure, so an empty serial number
    // writes just the length word.
    if (ok && block->serialLength != 0)
        ok = std::fwrite(block->serialNumber, block->serialLength, 1, backup) == 1;
    // The data reach the disk at the close: a full disk shows up there.
    if (std::fclose(backup) != 0)
        ok = false;
    if (!ok) {
        SYS_logMsg("Problem writing serial number to disk!!\n");
        vxfsRemove(kSerialBackup);
    }
}

void nvramConfigCommitValue(uint32_t paramId, const void* value)
{
    NvramConfigBlock block;
    // Read first so that the rest bytes survive the rewrite of the whole block.
    readBlock(&block);
    SYS_ASSERT(paramId == NVRAM_SERIAL_NUMBER_ID);
    int32_t length;
    std::memcpy(&length, value, sizeof length);
    if (length < 0)
        length = 0;
    if (length > NVRAM_SERIAL_MAX)
        length = NVRAM_SERIAL_MAX;
    // The clamped length keeps the copy inside the field: 20 characters are cut to 16. After a
    // shorter value the old characters remain behind it, so the end is known from serialLength
    // alone.
    std::memcpy(block.serialNumber, static_cast<const char*>(value) + sizeof length, length);
    block.serialLength = static_cast<uint32_t>(length);
    nvramConfigCommitValuesToNvram(&block);
}

void nvramConfigLoadValuesFromNvram(NvramConfigBlock* block)
{
    readBlock(block);
    if (block->serialLength > NVRAM_SERIAL_MAX) {
        SYS_logMsg("NO BACKUP SERIAL NUMBER FOUND, RESTORING VALUE FROM DISK...\n");
        nvramConfigLoadValueFromDisk(NVRAM_SERIAL_NUMBER_ID, block);
    }
}

void nvramConfigLoadValueFromDisk(uint32_t paramId, NvramConfigBlock* block)
{
    SYS_ASSERT(paramId == NVRAM_SERIAL_NUMBER_ID);
    FILE* backup = vxfsFopen(kSerialBackup, "rb");
    if (backup == nullptr) {
        SYS_logMsg("Problem reading serial number from disk!!\n");
        block->serialLength = 0;
        return;
    }
    uint8_t lengthWord[4];
    if (std::fread(lengthWord, 4, 1, backup) != 1) {
        dropBadBackup(backup, block);
        return;
    }
    uint32_t length = getBE32(lengthWord);
    // Checked before the characters are read, because the length sets how much goes into the
    // 16-byte field.
    if (length > NVRAM_SERIAL_MAX) {
        dropBadBackup(backup, block);
        return;
    }
    if (length != 0 && std::fread(block->serialNumber, length, 1, backup) != 1) {
        dropBadBackup(backup, block);
        return;
    }
    block->serialLength = length;
    std::fclose(backup);
}
