/*
 * Copies each delivered autoset request into a second record under a lock, counts it, and then
 * calls the registered starter. Readers get the copy and the count together.
 */
#include <atomic>
#include <mutex>

#include "diagnostics/autoset_request.h"
#include "mapper/acq_rtl_data.h"

namespace {

constexpr SchedPriority START_PRIORITY = 4;

// The net manager's copy writes record; the executor's pass keeps it.
AutosetRequest record;
AutosetRequest kept;
uint32_t deliveries;
std::mutex lock;
std::atomic<AutosetStarter> starter{nullptr};

void keepRequest()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        kept = record;
        ++deliveries;
    }
    // Runs after the lock is released: the mutex is not recursive, so a starter that calls
    // autosetRequestReceived would otherwise lock itself out.
    if (AutosetStarter start = starter.load())
        start();
}

}  // namespace

void rtlAutosetHookup()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        record = kept = AutosetRequest{};
        deliveries = 0;
    }
    TheAcqRtlDataList.addRtlData(*new AcqRtlData(RTL_RESET_ACQ, AUTOSET_REQUEST_ITEM, &record, sizeof record));
    TheAcqConsFuncDataDispatcher.addConsFunc(START_PRIORITY, AUTOSET_REQUEST_ITEM, new ConsFuncObject(&keepRequest));
}

AutosetRequestReceived autosetRequestReceived()
{
    std::lock_guard<std::mutex> hold(lock);
    return AutosetRequestReceived{kept, deliveries};
}

void autosetSetStarter(AutosetStarter start) { starter.store(start); }
