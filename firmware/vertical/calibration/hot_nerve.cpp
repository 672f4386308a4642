#include "vertical/hot_nerve.h"

#include <atomic>

#include "mapper/immediate_q_access.h"
#include "mapper/up_data_sender.h"
#include "platform/hw/attenuator_relays.h"

namespace {

constexpr uint32_t signalPathMgr_terminationReq = 0x0056C0F0;
constexpr uint32_t signalPathMgr_channelOverload = 0x01634070;
constexpr uint32_t VERT1Mohm = 0x00410004;
constexpr uint32_t ON = 0x00268004;

}  // namespace

FiftyOhmNerve::FiftyOhmNerve() : Spawnable("HotNerve", 1) {}

void FiftyOhmNerve::report(uint32_t mask)
{
    if (mask == 0)
        return;
    openImmediateQ();
    for (int32_t n = 0; n < 4; ++n) {
        if ((mask & (1u << n)) == 0)
            continue;
        UpMapperQueues[UPQ_IMMEDIATE]->sendLongAt(signalPathMgr_terminationReq, n, static_cast<int32_t>(VERT1Mohm));
        UpMapperQueues[UPQ_IMMEDIATE]->sendLongAt(signalPathMgr_channelOverload, n, static_cast<int32_t>(ON));
    }
    closeImmediateQ();
}

void FiftyOhmNerve::run()
{
    for (;;)
        report(getOverheatEvents());
}

void rtlVertOverdriveStartup()
{
    // One watcher for the life of the system, however often the block starts up.
    static std::atomic<bool> started{false};
    if (!started.exchange(true))
        (new FiftyOhmNerve)->start(128, 8080);
}
