/*
 * Sends the acquired segmented-frame count up the immediate queue, only when it has changed.
 */
#include "digitizer/acq_frames_report.h"

#include "mapper/up_data_sender.h"
#include "shellSym.h"

int32_t ebitsDebug = 0;

namespace {

constexpr uint32_t trevanish_acqFrames = 0x014F0054;

}  // namespace

int32_t trevanishAcqFrames = -1;

void upMapAcqFrames(int32_t frames)
{
    if (frames == trevanishAcqFrames)
        return;
    // Noted before the send, so a repeated count returns above without touching the queue.
    trevanishAcqFrames = frames;
    MapperUpDataSender* queue = UpMapperQueues[UPQ_IMMEDIATE];
    queue->lock(1);
    queue->sendLong(trevanish_acqFrames, frames);
    eotImmediate();
    queue->unlock(1);
}

SHELL_VAR(ebitsDebug);
SHELL_VAR(trevanishAcqFrames);
