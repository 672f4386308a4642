#include "executive/upmap_eot.h"

#include "mapper/up_data_sender.h"

namespace {

void endOfTransmission(int32_t whichQ)
{
    upQueueLock(whichQ);
    UpMapperQueues[whichQ]->sendEot();
    upQueueUnlock(whichQ);
}

}  // namespace

void upmapFastEot() { endOfTransmission(UPQ_FAST); }

void upmapSlowEot() { endOfTransmission(UPQ_SLOW); }
