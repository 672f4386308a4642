// The configuration element: how much of an accessory's memory to read, as
// partitions, each a run of bytes from the start of one IIC device.
#pragma once
#include <cstdint>
#include <vector>

#include "vertical/kv_element.h"

class KvRomReadConfig : public KvElement {
public:
    struct Partition {
        int device;      // IIC address
        int byteCount;
    };

    KvRomReadConfig() = default;
    MvlConnectTags getTag() const override { return kvTagRomReadConfig; }

    int getNumBytes() const { return memorySize; }
    const std::vector<Partition>& getPartitions() const { return partitions; }

private:
    int memorySize = 0;
    std::vector<Partition> partitions;
};
