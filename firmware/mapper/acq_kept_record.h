// A record the acquisition block receives and what its consumer function kept of
// it: the net manager's copy writes `record`, the executor's pass keeps it, other
// tasks read the kept value.
#pragma once
#include <cstdint>
#include <mutex>

#include "mapper/acq_received.h"
#include "mapper/acq_rtl_data.h"

template <typename T>
struct AcqKeptRecord {
    T record{};
    T value{};
    uint32_t deliveries = 0;
    std::mutex lock;

    void keep()
    {
        std::lock_guard<std::mutex> hold(lock);
        value = record;
        ++deliveries;
    }
    AcqReceived<T> read()
    {
        std::lock_guard<std::mutex> hold(lock);
        return AcqReceived<T>{value, deliveries};
    }
    void clear()
    {
        std::lock_guard<std::mutex> hold(lock);
        record = value = T{};
        deliveries = 0;
    }
};

// Adds the receiving record at its reset level and the consumer function that keeps it.
template <typename T>
void acqReceiveInto(int32_t identifier, RtlResetLevels level, AcqKeptRecord<T>& kept, ConsFuncObject::Function keep,
                    SchedPriority priority)
{
    kept.clear();
    TheAcqRtlDataList.addRtlData(*new AcqRtlData(level, identifier, &kept.record, sizeof kept.record));
    TheAcqConsFuncDataDispatcher.addConsFunc(priority, identifier, new ConsFuncObject(keep));
}
