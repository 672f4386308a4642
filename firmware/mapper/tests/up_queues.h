// Up-data queues for tests whose code sends up: each queue a sender that takes
// data and ends of transmission without looking, until the test registers its own
// receiver on the queue it reads. The senders live until the process ends, as the
// board's do.
#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <vector>

#include "mapper/up_data/up_data_sender.h"

namespace uptest {

inline void installQuietUpQueues(std::initializer_list<int32_t> queues = {UPQ_IMMEDIATE, UPQ_FAST, UPQ_SLOW})
{
    for (int32_t q : queues) {
        UpMapperQueues[q] = new MapperUpDataSender();
        UpMapperQueues[q]->registerEndOfTransmission([](MapperUpDataReceiver*) {});
        UpMapperQueues[q]->registerReceiveData([](MapperUpDataReceiver*, int32_t, int32_t, int32_t, const void*) {});
    }
}

// A value sent up on the immediate queue, as a float; an end of transmission is
// recorded as the identifier kUpEot.
struct UpValue {
    int32_t id;
    float value;
};
constexpr int32_t kUpEot = -1;

namespace detail {
inline std::mutex& upLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}
inline std::vector<UpValue>& upValues()
{
    static auto* values = new std::vector<UpValue>;
    return *values;
}
}  // namespace detail

// Quiet queues, made once, the immediate one recording what is sent on it.
inline void recordImmediateFloats()
{
    static const bool made = [] {
        installQuietUpQueues();
        UpMapperQueues[UPQ_IMMEDIATE]->registerReceiveData(
            [](MapperUpDataReceiver*, int32_t id, int32_t, int32_t size, const void* data) {
                float f = 0;
                if (size == 4)
                    std::memcpy(&f, data, 4);
                std::lock_guard<std::mutex> hold(detail::upLock());
                detail::upValues().push_back({id, f});
            });
        UpMapperQueues[UPQ_IMMEDIATE]->registerEndOfTransmission([](MapperUpDataReceiver*) {
            std::lock_guard<std::mutex> hold(detail::upLock());
            detail::upValues().push_back({kUpEot, 0});
        });
        return true;
    }();
    (void)made;
}

// What the immediate queue recorded since the last take.
inline std::vector<UpValue> takeImmediateFloats()
{
    std::lock_guard<std::mutex> hold(detail::upLock());
    std::vector<UpValue> taken;
    taken.swap(detail::upValues());
    return taken;
}

}  // namespace uptest
