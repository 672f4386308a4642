#include "vertical/kv_rom_read_config.h"

#include "platform/log/sys_assert.h"
#include "vertical/kv_checksum_block.h"

namespace {
constexpr int kDeviceBytes = 256;
constexpr int kMaxMemory = 2048;
}  // namespace

KvRomReadConfig::KvRomReadConfig(int size) : memorySize(size)
{
    SYS_ASSERT(size > 0 && size < kMaxMemory);
    int device = kFirstDevice;
    for (int left = size; left > 0; left -= kDeviceBytes, device += 2)
        partitions.push_back({device, left > kDeviceBytes ? kDeviceBytes : left});
}

bool KvRomReadConfig::parseParametersFrom(KvChecksumBlock* block, int length)
{
    // One byte for the first device, two for each further one: one to eight.
    if (length % 2 == 0 || length > 2 * kMaxPartitions - 1)
        return false;
    partitions.clear();
    memorySize = 0;
    int device = kFirstDevice;
    for (int i = 0; i < length; i += 2) {
        if (i > 0)
            device = block->readByte();
        const int count = block->readByte() + 1;
        partitions.push_back({device, count});
        memorySize += count;
    }
    return true;
}

void KvRomReadConfig::writeTo(KvChecksumBlock* block)
{
    SYS_ASSERT(memorySize < kMaxMemory);
    int n = memorySize;
    int device = kFirstDevice;
    while (n > kDeviceBytes) {
        device += 2;
        block->writeByte(0xFF);
        block->writeByte(static_cast<uint8_t>(device));
        n -= kDeviceBytes;
    }
    block->writeByte(static_cast<uint8_t>(n - 1));
}
