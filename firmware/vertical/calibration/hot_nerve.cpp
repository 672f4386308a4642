/*
 * A single task blocks for overheat masks and publishes them through the immediate queue. Start
 * and stop share the flags and the semaphore without a lock, so they must not run at the same
 * time. A stop ends the loop through its flag and a wake-up, then waits for the semaphore before
 * another start is possible.
 */
#include "vertical/hot_nerve.h"

#include <atomic>

#include "mapper/immediate_q_access.h"
#include "mapper/up_data_sender.h"
#include "platform/hw/attenuator_relays.h"
#include "platform/sys_assert.h"
#include "semLib.h"
#include "tickLib.h"

namespace {

constexpr uint32_t signalPathMgr_terminationReq = 0x0056C0F0;
constexpr uint32_t signalPathMgr_channelOverload = 0x01634070;
constexpr uint32_t VERT1Mohm = 0x00410004;
constexpr uint32_t ON = 0x00268004;

bool watching = false;          // a watcher task runs
SEM_ID finished = nullptr;      // given as the watcher leaves run()
std::atomic<bool> stopRequested{false};

}  // namespace

FiftyOhmNerve::FiftyOhmNerve() : Spawnable("HotNerve", 1) {}

void FiftyOhmNerve::report(uint32_t mask)
{
    if (mask == 0)
        return;
    openImmediateQ();
    for (int32_t n = 0; n < 4; ++n) {
        // Mask 0x5, for example, publishes for channels 0 and 2.
        if ((mask & (1u << n)) == 0)
            continue;
        UpMapperQueues[UPQ_IMMEDIATE]->sendLongAt(signalPathMgr_terminationReq, n, static_cast<int32_t>(VERT1Mohm));
        UpMapperQueues[UPQ_IMMEDIATE]->sendLongAt(signalPathMgr_channelOverload, n, static_cast<int32_t>(ON));
    }
    closeImmediateQ();
}

void FiftyOhmNerve::run()
{
    // The flag is tested after the report, so a mask returned along with a stop is still
    // published.
    do
        report(getOverheatEvents());
    while (!stopRequested.load());
    semGive(finished);
}

void rtlVertOverdriveStartup()
{
    // One watcher, however often the block starts up.
    if (watching || !overheatEventsAvailable())
        return;
    if (finished == nullptr) {
        finished = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
        SYS_ASSERT(finished != nullptr);
    }
    watching = true;
    (new FiftyOhmNerve)->start(128, 8080);
}

void rtlVertOverdriveStop()
{
    if (!watching)
        return;
    // Set before the wake-up; otherwise the watcher could wake, miss the stop and block again.
    stopRequested.store(true);
    wakeOverheatWaiter();
    // It may be publishing an overheat: wait for it, generously.
    const STATUS ended = semTake(finished, 60 * sysClkRateGet());
    SYS_ASSERT(OK == ended);
    watching = false;
    stopRequested.store(false);
}
