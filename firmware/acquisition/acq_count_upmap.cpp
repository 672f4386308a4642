/*
 * Zeroes the acquisition count, then sends that zero and DONE for acqMgr_acqCountGet through the
 * immediate up-map queue, holding its lock from the first send to the end marker.
 */
#include "acquisition/acq_engine.h"
#include "acquisition/move_acq.h"
#include "mapper/up_data_sender.h"

namespace {
constexpr uint32_t acqMgr_acqCount = 0x00004058;      // long long
constexpr uint32_t acqMgr_acqCountGet = 0x01394070;   // enumerator
constexpr uint32_t DONE = 0x000B8004;
}  // namespace

void resetToZeroAndUpmapAcqCount()
{
    acqStats.acqCount = 0;
    MapperUpDataSender* q = UpMapperQueues[UPQ_IMMEDIATE];
    q->lock(1);
    q->sendLongLong(acqMgr_acqCount, static_cast<int64_t>(acqStats.acqCount));
    q->sendLong(acqMgr_acqCountGet, static_cast<int32_t>(DONE));
    q->sendEot();
    q->unlock(1);
}
