// What the display reports through an up-mapper queue, captured at a sender of the
// test's own, and running display code in a task until the engine is idle again.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <ostream>
#include <utility>
#include <vector>

#include "display/driver/dsy_sems.h"
#include "display/driver/tests/driver_board.h"
#include "mapper/up_data/up_data_sender.h"
#include "platform/tests/run_in_task.h"

namespace dsytest {

// One report: parameter, element and its value (0 when the size is not T's).
template <typename T>
struct Sent {
    int32_t id, elem;
    T value;
    bool operator==(const Sent&) const = default;
};
template <typename T>
std::ostream& operator<<(std::ostream& os, const Sent<T>& s)
{
    return os << std::hex << "{0x" << s.id << std::dec << ", " << s.elem << ", " << s.value << '}';
}

// The reports of values of type T, one capture per type and program: its sender
// lives until the end, as the board's do.
template <typename T>
class UpCapture {
public:
    // The queue's reports go to the capture from now on.
    static void install(int32_t queue = UPQ_IMMEDIATE)
    {
        static MapperUpDataSender* sender = [] {
            auto* s = new MapperUpDataSender();
            s->registerReceiveData(receive);
            s->registerEndOfTransmission(endOfTransmission);
            return s;
        }();
        UpMapperQueues[queue] = sender;
    }
    static void forget()
    {
        std::lock_guard<std::mutex> hold(lock);
        sent.clear();
        eots = 0;
    }
    static std::vector<Sent<T>> taken()
    {
        std::lock_guard<std::mutex> hold(lock);
        return sent;
    }
    // The reports so far, forgotten.
    static std::vector<Sent<T>> drain()
    {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<Sent<T>> out;
        out.swap(sent);
        return out;
    }
    // The last value reported for a parameter's element (any element when elem < 0),
    // or `none`.
    static T last(int32_t id, int32_t elem, T none)
    {
        std::lock_guard<std::mutex> hold(lock);
        T v = none;
        for (const Sent<T>& s : sent)
            if (s.id == id && (elem < 0 || s.elem == elem))
                v = s.value;
        return v;
    }
    static int endsOfTransmission()
    {
        std::lock_guard<std::mutex> hold(lock);
        return eots;
    }

private:
    static void receive(MapperUpDataReceiver*, int32_t id, int32_t elem, int32_t size, const void* data)
    {
        T v{};
        if (size == static_cast<int32_t>(sizeof v))
            std::memcpy(&v, data, sizeof v);
        std::lock_guard<std::mutex> hold(lock);
        sent.push_back({id, elem, v});
    }
    static void endOfTransmission(MapperUpDataReceiver*)
    {
        std::lock_guard<std::mutex> hold(lock);
        ++eots;
    }

    static inline std::mutex lock;
    static inline std::vector<Sent<T>> sent;
    static inline int eots = 0;
};

// Runs the body in a task and waits until the drawing engine is idle again.
inline void inTask(std::function<void()> body)
{
    ASSERT_TRUE(fwtest::runInTask(std::move(body), 20000));
    ASSERT_TRUE(eventually([] { return sem_count(semBlit) == 1; }, std::chrono::milliseconds(10000)));
}

}  // namespace dsytest
