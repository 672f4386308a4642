#include "executive/upmap_eot.h"

#include "mapper/up_data_sender.h"

namespace {

// The execution timer's task is never interrupted: it locks without holding the
// interruption signal back.
void endOfTransmission(int32_t whichQ)
{
    MapperUpDataSender* sender = UpMapperQueues[whichQ];
    sender->lock(0);
    sender->sendEot();
    sender->unlock(0);
}

}  // namespace

void upmapFastEot() { endOfTransmission(UPQ_FAST); }

void upmapSlowEot() { endOfTransmission(UPQ_SLOW); }
