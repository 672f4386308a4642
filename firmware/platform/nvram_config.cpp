#include "platform/nvram_config.h"

#include <cstdio>
#include <cstring>

#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "sysLib.h"
#include "vxfs.h"

namespace {

const char* const kSerialBackup = "C:/vxBoot/.sn";

void encodeBlock(const NvramConfigBlock* block, uint8_t* raw)
{
    raw[0] = static_cast<uint8_t>(block->serialLength >> 24);
    raw[1] = static_cast<uint8_t>(block->serialLength >> 16);
    raw[2] = static_cast<uint8_t>(block->serialLength >> 8);
    raw[3] = static_cast<uint8_t>(block->serialLength);
    std::memcpy(raw + 4, block->serialNumber, NVRAM_SERIAL_MAX);
    std::memcpy(raw + 4 + NVRAM_SERIAL_MAX, block->rest, sizeof block->rest);
}

void decodeBlock(const uint8_t* raw, NvramConfigBlock* block)
{
    block->serialLength = (static_cast<uint32_t>(raw[0]) << 24) |
                          (static_cast<uint32_t>(raw[1]) << 16) |
                          (static_cast<uint32_t>(raw[2]) << 8) | raw[3];
    std::memcpy(block->serialNumber, raw + 4, NVRAM_SERIAL_MAX);
    std::memcpy(block->rest, raw + 4 + NVRAM_SERIAL_MAX, sizeof block->rest);
}

// Table-region checksum: the 16-bit sum of the region's bytes.
uint16_t tableChecksum(const uint8_t* region, int length)
{
    uint16_t sum = 0;
    for (int i = 0; i < length; ++i)
        sum = static_cast<uint16_t>(sum + region[i]);
    return sum;
}

}  // namespace

void nvramConfigChecksumValues()
{
    const int length = NVRAM_CHECKSUM_LAST - NVRAM_CHECKSUM_FIRST + 1;
    uint8_t region[length];
    uint8_t field[2];
    if (sysNvRamGet(reinterpret_cast<char*>(region), length, NVRAM_CHECKSUM_FIRST) == OK) {
        uint16_t sum = tableChecksum(region, length);
        field[0] = static_cast<uint8_t>(sum >> 8);
        field[1] = static_cast<uint8_t>(sum);
        if (sysNvRamSet(reinterpret_cast<const char*>(field), 2, NVRAM_CHECKSUM_OFFSET) == OK)
            return;
    }
    SYS_logMsg("nvramConfigChecksumValues: sysNvRamSet failed\n");
}

void nvramConfigCommitValuesToNvram(const NvramConfigBlock* block)
{
    uint8_t raw[NVRAM_CONFIG_BLOCK_SIZE];
    encodeBlock(block, raw);
    if (sysNvRamSet(reinterpret_cast<const char*>(raw), sizeof raw, NVRAM_CONFIG_OFFSET) != OK) {
        SYS_logMsg("nvramConfigCommitValuesToNvram: sysNvRamSet failed\n");
        return;
    }
    nvramConfigChecksumValues();
    if (block->serialLength > NVRAM_SERIAL_MAX)
        return;
    FILE* backup = vxfsFopen(kSerialBackup, "wb");
    if (backup == nullptr)
        return;
    bool ok = std::fwrite(raw, 4, 1, backup) == 1;
    if (ok && block->serialLength != 0)
        ok = std::fwrite(block->serialNumber, block->serialLength, 1, backup) == 1;
    if (!ok) {
        SYS_logMsg("Problem writing serial number to disk!!\n");
        std::fclose(backup);
        vxfsRemove(kSerialBackup);
        return;
    }
    std::fclose(backup);
}

void nvramConfigCommitValue(uint32_t paramId, const void* value)
{
    uint8_t raw[NVRAM_CONFIG_BLOCK_SIZE];
    NvramConfigBlock block;
    sysNvRamGet(reinterpret_cast<char*>(raw), sizeof raw, NVRAM_CONFIG_OFFSET);
    decodeBlock(raw, &block);
    SYS_ASSERT(paramId == NVRAM_SERIAL_NUMBER_ID);
    int32_t length;
    std::memcpy(&length, value, sizeof length);
    if (length < 0)
        length = 0;
    if (length > NVRAM_SERIAL_MAX)
        length = NVRAM_SERIAL_MAX;
    std::memcpy(block.serialNumber, static_cast<const char*>(value) + sizeof length, length);
    block.serialLength = static_cast<uint32_t>(length);
    nvramConfigCommitValuesToNvram(&block);
}
