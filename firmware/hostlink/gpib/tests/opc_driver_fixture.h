// A command channel for the GPIB system's event and operation-complete tests: a
// driver without I/O whose operation-complete event blocks like a real driver's,
// and a processor of its own.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "remote/parser/cp_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/stub_driver_srun.h"
#include "remote/parser/status_handler_srun.h"

class OpcDriver : public StubDriverSrun {
public:
    void signalOPCSrun() override
    {
        std::lock_guard<std::mutex> hold(m);
        signalled = true;
        changed.notify_all();
    }
    void waitOnOPCSrun() override
    {
        std::unique_lock<std::mutex> hold(m);
        changed.wait(hold, [this] { return signalled; });
        signalled = false;
    }
    bool isSignalled()
    {
        std::lock_guard<std::mutex> hold(m);
        return signalled;
    }

private:
    std::mutex m;
    std::condition_variable changed;
    bool signalled = false;
};

struct TestChannel {
    OpcDriver driver;
    CPSrun processor{nullptr, 0, nullptr, nullptr, 0, 0};

    // The queued event codes, oldest first; empties the queue.
    std::vector<int32_t> events()
    {
        std::vector<int32_t> codes;
        EEInfoSrun info;
        processor.getStatusHandler()->syncQueueSESR(&driver);
        for (;;) {
            processor.getStatusHandler()->getEvent(info, &driver);
            if (info.errorCode() == kEventQueueEmpty)
                return codes;
            codes.push_back(info.errorCode());
        }
    }
};

// Polls until the condition holds or the bound (ms) has passed.
template <typename F>
bool eventually(F condition, int boundMs = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
