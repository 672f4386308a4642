// The configuration element: how much of an accessory's memory to read, as
// partitions, each a run of bytes from the start of one IIC device.
#pragma once
#include <cstdint>
#include <vector>

#include "vertical/kv_element.h"

class KvRomReadConfig : public KvElement {
public:
    static constexpr int kFirstDevice = 0xA0;
    static constexpr int kMaxPartitions = 8;

    struct Partition {
        int device;      // IIC address
        int byteCount;
    };

    KvRomReadConfig() = default;
    // A memory of that many bytes over devices 0xA0, 0xA2, ... of 256 bytes
    // each; the size must stay below 2048 (assertion).
    explicit KvRomReadConfig(int memorySize);
    MvlConnectTags getTag() const override { return kvTagRomReadConfig; }
    bool parseParametersFrom(KvChecksumBlock* block, int length) override;
    void writeTo(KvChecksumBlock* block) override;

    int getNumBytes() const { return memorySize; }
    const std::vector<Partition>& getPartitions() const { return partitions; }

private:
    int memorySize = 0;
    std::vector<Partition> partitions;
};
