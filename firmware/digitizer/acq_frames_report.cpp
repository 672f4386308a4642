#include "digitizer/acq_frames_report.h"

#include "mapper/up_data_sender.h"
#include "shellSym.h"

int32_t ebitsDebug = 0;

namespace {

constexpr uint32_t acqMgr_trevanishAcquiredFrames = 0x014F0054;
// The last count sent.
int32_t lastFramesSent = 0;

}  // namespace

void upMapAcqFrames(int32_t frames)
{
    if (frames == lastFramesSent)
        return;
    lastFramesSent = frames;
    MapperUpDataSender* queue = UpMapperQueues[UPQ_IMMEDIATE];
    queue->lock(1);
    queue->sendLong(acqMgr_trevanishAcquiredFrames, frames);
    queue->sendEot();
    queue->unlock(1);
}

// The measurement itself belongs to the digitizer's calibrations; with none
// running the record is not wanted.
void ebitsOfNormalAcq(int32_t, const int16_t*, int32_t, int32_t, int32_t, int32_t) {}

SHELL_VAR(ebitsDebug);
