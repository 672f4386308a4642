// The batches the mask test sends up on the immediate queue, recorded at a sender
// of the test's own in place of the mapper's.
#pragma once
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "mapper/up_data/up_data_sender.h"

namespace masktest {

struct Sent {
    int32_t id, elem;
    int64_t value;
};
using Batch = std::vector<Sent>;

// The batches sent on the immediate queue, each closed by its end of transmission.
class Recorder {
public:
    static void install()
    {
        static MapperUpDataSender* sender = [] {
            auto* s = new MapperUpDataSender();
            s->registerReceiveData(receive);
            s->registerEndOfTransmission(eot);
            return s;
        }();
        saved = UpMapperQueues[UPQ_IMMEDIATE];
        UpMapperQueues[UPQ_IMMEDIATE] = sender;
        forget();
    }
    static void uninstall() { UpMapperQueues[UPQ_IMMEDIATE] = saved; }
    // Whether a finished batch carried the parameter.
    static bool carried(int32_t id)
    {
        std::lock_guard<std::mutex> hold(lock);
        for (const Batch& b : batches)
            for (const Sent& s : b)
                if (s.id == id)
                    return true;
        return false;
    }
    static void forget()
    {
        std::lock_guard<std::mutex> hold(lock);
        batches.clear();
        open.clear();
    }
    static std::vector<Batch> drain()
    {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<Batch> out;
        out.swap(batches);
        return out;
    }
    // Values sent for the parameter, in order, over the batches.
    static std::vector<int64_t> values(const std::vector<Batch>& bs, int32_t id)
    {
        std::vector<int64_t> v;
        for (const Batch& b : bs)
            for (const Sent& s : b)
                if (s.id == id)
                    v.push_back(s.value);
        return v;
    }

private:
    static void receive(MapperUpDataReceiver*, int32_t id, int32_t elem, int32_t size, const void* data)
    {
        int64_t v = 0;
        if (size == 4) {
            int32_t x;
            std::memcpy(&x, data, 4);
            v = x;
        } else if (size == 8) {
            std::memcpy(&v, data, 8);
        }
        std::lock_guard<std::mutex> hold(lock);
        open.push_back({id, elem, v});
    }
    static void eot(MapperUpDataReceiver*)
    {
        std::lock_guard<std::mutex> hold(lock);
        batches.push_back(open);
        open.clear();
    }
    static inline std::mutex lock;
    static inline std::vector<Batch> batches;
    static inline Batch open;
    static inline MapperUpDataSender* saved = nullptr;
};

}  // namespace masktest
