#include "acquisition/acq_roll.h"

#include <mutex>

#include "acquisition/acq_engine.h"
#include "acquisition/acq_roll_records.h"
#include "acquisition/acq_setup_records.h"
#include "executive/src/rtl_signal_bridge.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/pai.h"
#include "platform/hw/rax_access.h"
#include "platform/sys_assert.h"
#include "platform/sys_task.h"
#include "shellSym.h"
#include "taskLib.h"
#include "waveform/wfm_facade.h"

std::atomic<int32_t> copyBregsDataFlag{0};
std::atomic<int32_t> copyBregsTaskRunning{0};

namespace {

constexpr int kCopyTaskStack = 2000;

// The copy task's decision to end and its running mark are one step against a start
// request. The task spawned last is the copy task: one whose running mark was taken
// from it (a stop of slot use) ends at its next look, so that a start after it never
// leaves two tasks filling the FIFO.
std::mutex copyTaskLock;
TASK_ID copyTaskId = 0;

void copyBregsDataTask()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(copyTaskLock);
            if (taskIdSelf() != copyTaskId)
                return;
            if (copyBregsDataFlag.load() == 0) {
                copyBregsTaskRunning = 0;
                copyTaskId = 0;
                return;
            }
            copyBregsTaskRunning = 1;
        }
        writeBregsDataToFifo();
        taskDelay(1);
    }
}

void demuxWrite(DemuxRegisterIndex r, int32_t didx, int32_t value) { raxWrite(demuxRegister(r), didx, 0, value, nullptr); }

}  // namespace

void loadRollInfoStruct()
{
    // The point-available interrupt reaches the roll records from now on.
    intSvcPointAvail = ptAvailIntrHdlr;
    paiEnableInterrupt(PAI_INT_ACQ_BOARD);
    setUpRollRecords();
    rollAcqHwOff = false;
}

int32_t isUsingFifo() { return rollUsesFifo(); }

void copyBregsDataStart()
{
    std::lock_guard<std::mutex> hold(copyTaskLock);
    copyBregsDataFlag = 1;
    if (copyBregsTaskRunning.load() != 0)
        return;
    const TASK_ID tid = SYS_taskSpawn("copyBregsData", 0, kCopyTaskStack, &copyBregsDataTask);
    SYS_ASSERT(tid != ERROR);
    taskPrioritySet(tid, copyBregsTaskPriority);
    copyTaskId = tid;
    copyBregsTaskRunning = 1;
}

void turnOffCopyBregsDataFlag() { copyBregsDataFlag = 0; }

void turnOffCopyBregsTaskRunning()
{
    std::lock_guard<std::mutex> hold(copyTaskLock);
    copyBregsTaskRunning = 0;
    copyTaskId = 0;
}

int32_t updateRollInfoForAllChannels()
{
    return isUsingFifo() == 1 ? updateRollInfoStructForAllChannelsWithFifo() : updateRollInfoStructForAllChannels();
}

void moveAcqToSlotRoll(int32_t channel, WfmFacade* waveform)
{
    SYS_ASSERT(channel >= 0 && channel < 4 && waveform != nullptr);
    RollInfo& ri = rollInfo[channel];
    ri.wfmHdrPtr = waveform;
    if (ri.newRecord != 0)
        startRollRecord(channel, waveform);
    int32_t n = ri.minSamplesToMove;
    if (n * bytesPerSample >= rollMemSizeInBytes) {
        // The rest of the batch is skipped: only its remainder fits the slide.
        n = ((n * bytesPerSample) % rollMemSizeInBytes) / bytesPerSample;
        adjustRollInfo(channel, n);
    }
    if (n == 0) {
        enablePtAvailIntrFromAllDemuxs();
        return;
    }
    moveAcqThenRoll(channel);
    if (waveform->waveformCount() > 0)
        waveform->setHoldsData(0, true);
}

void setCopiedToSlot()
{
    if (isUsingFifo() == 1)
        rollFifoInfo.copiedToSlot.store(1, std::memory_order_release);
    else
        enablePtAvailIntrFromAllDemuxs();
}

void stopAcqNow()
{
    raxWrite(gtlRegister(GTL_ACQINIT), 0, 0, 1, nullptr);   // HI
    copyBregsDataFlag = 0;
}

void rollShutDownAcqHw()
{
    disablePtAvailIntrFromAllDemuxs();
    stopAcqNow();
    rollAcqHwOff = true;
}

void rollAcqShutDownNow()
{
    rollShutDownAcqHw();
    sendSdlSignal_acqHwShutDown();
}

int32_t rollAcqShutDownIfWfmFilled()
{
    if (rollUnfillsInWfm > 0)   // a single sequence goes on until the record is full
        return 1;
    rollShutDownAcqHw();
    sendSdlSignal_acqHwShutDown();
    return 0;
}

void rollHandleAcqPauseRequest()
{
    if (acqSetup.singleSequence != 0)
        rollAcqShutDownIfWfmFilled();
    else
        rollAcqShutDownNow();
}

void sendAcqPauseIfSingleSeq()
{
    if (acqSetup.singleSequence != 0)
        sendSdlSignal_acqPause();
}

void disableAcqIntrsFromAllDemuxs()
{
    for (int32_t didx = 1; didx <= 4; ++didx) {
        demuxWrite(DEMUX_PTAVAIL_INT, didx, 1);
        demuxWrite(DEMUX_ACQDONE_INT, didx, 1);
        demuxWrite(DEMUX_PTAVAIL_INTEN, didx, 0);
        demuxWrite(DEMUX_ACQDONE_INTEN, didx, 0);
    }
}

void recallHWSettingsThenExitRoll()
{
    for (int32_t didx = 1; didx <= 4; ++didx) {
        demuxWrite(DEMUX_RUNIGN, didx, 0);   // OR
        demuxWrite(DEMUX_FGO, didx, 0);
    }
    for (int32_t didx = 1; didx <= 4; ++didx)
        demuxWrite(DEMUX_BREGROLL, didx, 0);   // DISABLE
}

SHELL_FUNC(isUsingFifo);
