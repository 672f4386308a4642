// The per-frame engine: task "acqEngine" arms one frame at a time and waits for the
// acquisition-done interrupt of each.
#include <atomic>

#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_engine_core.h"
#include "acquisition/acq_roll.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/ti_limits.h"
#include "digitizer/acq_strobes.h"
#include "digitizer/demux_numbering.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "platform/sys_task.h"
#include "semLib.h"
#include "taskLib.h"
#include "trigger/trigger_logic.h"

namespace {

SEM_ID acq1BeginSignalSem = nullptr;
SEM_ID acqDoneSignalSem = nullptr;
// Stays 0 until the element store, both semaphores and the task exist, so it serves as the ready
// flag and as the guard against a second spawn.
std::atomic<TASK_ID> frameTid{0};
AcqEngTrigPosElement* acqEngArray = nullptr;
std::atomic<bool> clampLogged{false};

// The element store has room for ACQ_ENG_MAX_FRAMES frames: a longer request is
// acquired up to that bound (logged once) rather than written past the store.
int32_t boundedFrameCount(int32_t requested)
{
    if (requested <= ACQ_ENG_MAX_FRAMES)
        return requested;
    // The exchange hands back the old value, so one caller logs and later ones stay quiet. With
    // the bound at 7900, a request for 8000 frames returns 7900.
    if (!clampLogged.exchange(true))
        SYS_logMsg("acqEngine: %d frames requested, acquiring %d\n", requested, ACQ_ENG_MAX_FRAMES);
    return ACQ_ENG_MAX_FRAMES;
}

void runCycle()
{
    const int32_t d = xlateDigIdToIndex(acqEngDemuxControllingAcquisitions);
    // With the time-out switched off (segmented acquisitions, 0 ticks) a later frame
    // is waited for as long as the first: a 0-tick wait would end the series at once.
    const int32_t timeout = acqEngTimeout == ACQ_ENG_OFF ? WAIT_FOREVER
                            : readCurAutoTrig() != 0     ? acqEngShortTimeoutTickCount
                                                         : acqEngLongTimeoutTickCount;
    // Read once, so that the count is cleared and raised in the same bank even if the active bank
    // changes during the cycle.
    const int16_t bank = acqEngActiveBank;
    acqEngAcquiredFrameCount[d][bank].store(0);
    // Drains a give left over from an earlier cycle. The semaphore is binary, so one take empties
    // it; left full, it would end the first frame's wait at once.
    semTake(acqDoneSignalSem, NO_WAIT);

    if (acqEngineStopFlag.load() == 0) {
        forceAutoTrigState(curAutoTriged.load());
        acqEngGtlTrigMode(acqEngWhichTI != 0 ? 2 : 1);
        int32_t start = ACQ_ENG_FRAMES_START;
        // Start address of the frame's last 32 bytes: a 1024-byte frame gives stop = start + 992.
        int32_t stop = start + acqEngFrameSize[d] - 32;
        const int32_t frames = boundedFrameCount(acqEngCurTotalFrameCount[d]);
        bool timedOut = false;
        int32_t flags = 0;
        // The index moves on only when the hardware reports the frame done; a wake-up without that
        // arms the same frame again at the same addresses.
        for (int32_t i = 0; i < frames && acqEngineStopFlag.load() == 0 && !timedOut;) {
            acqEngSetStartAndStop(15, start, stop);
            enableAcqDoneInterrupt(d);
            resetTriggerLogic();
            if (semTake(acqDoneSignalSem, i == 0 ? WAIT_FOREVER : timeout) != OK)
                timedOut = true;
            flags = (flags | readAutoTrigFlag() | getForceTrigFlag()) & 0xFFFF;
            // Asked after a time-out too: a frame that completed just as the wait ran out is still
            // saved and counted before the loop ends.
            const int32_t done = isAcqDone();
            disableAcqIntrsFromAllDemuxs();
            if (done == 1) {
                curAutoTriged.store(readCurAutoTrig());
                // The element is stored before the count goes up, so the count does not run ahead
                // of the stored elements.
                acqEngSaveFrameInfo(tSetup.trigDemuxId[0], i);
                acqEngAcquiredFrameCount[d][bank].fetch_add(1);
                start += acqEngFrameSize[d];
                stop += acqEngFrameSize[d];
                ++i;
            }
        }
        if (acqEngineStopFlag.load() == 0)
            setTIautoTrigFlag(static_cast<int16_t>(flags));
    }
    // A cycle stopped before its first frame comes here as well, so it too is frozen and reports
    // its end.
    freezeAcq();
    acqeng::endCycle();
}

void frameTask()
{
    for (;;) {
        semTake(acq1BeginSignalSem, WAIT_FOREVER);
        runCycle();
    }
}

}  // namespace

namespace acqeng {

AcqEngTrigPosElement* frameArray()
{
    static AcqEngTrigPosElement spare{};
    return acqEngArray != nullptr ? acqEngArray : &spare;
}

void spawnFrameTask()
{
    if (frameTid.load() != 0)
        return;
    // The store and the semaphores must exist before the spawn, because the new task takes the
    // begin semaphore as its first step.
    acqEngArray = new AcqEngTrigPosElement[ACQ_ENG_MAX_FRAMES]();
    acq1BeginSignalSem = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    acqDoneSignalSem = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    SYS_ASSERT(acq1BeginSignalSem != nullptr && acqDoneSignalSem != nullptr);
    const TASK_ID tid = SYS_taskSpawn("acqEngine", 0, ACQ_ENG_STACK, &frameTask);
    SYS_ASSERT(tid != ERROR);
    taskPrioritySet(tid, ACQ_ENG_PRIORITY);
    frameTid.store(tid);
}

bool frameTaskReady() { return frameTid.load() != 0; }

void giveFrameStart() { semGive(acq1BeginSignalSem); }

void giveFrameDone()
{
    // A done signal that arrives before spawnFrameTask has created the semaphore is dropped.
    if (acqDoneSignalSem != nullptr)
        semGive(acqDoneSignalSem);
}

}  // namespace acqeng
