#include "acquisition/acq_roll.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "acquisition/acq_engine.h"
#include "acquisition/acq_roll_records.h"
#include "acquisition/acq_setup_records.h"
#include "digitizer/acq_strobes.h"
#include "executive/src/rtl_signal_bridge.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/pai.h"
#include "platform/hw/rax_access.h"
#include "platform/sys_assert.h"
#include "platform/test_signal.h"
#include "shellSym.h"
#include "taskLib.h"
#include "waveform/wfm_facade.h"

int32_t rollSimPortionPoints = 25;
int32_t rollSimPortionTicks = 2;
int32_t rollSimAutoPortions = 1;

namespace {

constexpr int kCopyTaskStack = 2000;

// One lock for the roll state: the copy task and the executor's task share it.
std::mutex rollLock;
bool hwRunning = false;
bool pointIntsEnabled = false;
bool copied = true;            // the last portion was copied into the slots
int32_t fifoPoints = 0;        // delivered, not yet taken
int32_t newPoints = 0;         // taken by the last update
int32_t filled = 0;
bool newRecord[ACQ_CHANNELS] = {};
std::atomic<bool> copyFlag{false};
std::atomic<bool> copyTaskRunning{false};
std::atomic<uint32_t> copyTaskGeneration{0};

bool singleSeqSetUp() { return acqSetup.singleSequence != 0; }

// Under the lock: post PtAvail when the FIFO holds points and the last portion was
// copied; the next portion waits until then.
bool takePostLocked()
{
    if (!copied || fifoPoints == 0 || !pointIntsEnabled)
        return false;
    copied = false;
    return true;
}

// The copy task: portions while its flag is set; an older task whose mark was
// cleared and renewed ends too.
void copyBregsData(uint32_t generation)
{
    for (;;) {
        taskDelay(rollSimPortionTicks > 0 ? rollSimPortionTicks : 1);
        bool post = false;
        {
            std::lock_guard<std::mutex> hold(rollLock);
            if (!copyFlag.load() || copyTaskGeneration.load() != generation) {
                if (copyTaskGeneration.load() == generation)
                    copyTaskRunning = false;
                return;
            }
            if (rollSimAutoPortions && hwRunning)
                fifoPoints += std::max<int32_t>(rollSimPortionPoints, 0);
            post = takePostLocked();
        }
        if (post)
            sendSdlSignalPtAvail();
    }
}

}  // namespace

void loadRollInfoStruct()
{
    // The point-available interrupt reaches the roll records from now on.
    intSvcPointAvail = ptAvailIntrHdlr;
    setUpRollRecords();
    std::lock_guard<std::mutex> hold(rollLock);
    // Roll mode on: the demultiplexers' rasters are killed and the record starts empty.
    fifoPoints = 0;
    newPoints = 0;
    filled = 0;
    rollUnfillsInWfm = ACQ_RECORD_POINTS;
    for (bool& n : newRecord)
        n = true;
    rollAcqHwOff = false;
    copied = true;
    // With the FIFO the copy task posts; point-available interrupts stay off.
    pointIntsEnabled = true;
    hwRunning = true;
}

bool isUsingFifo() { return true; }

void copyBregsDataStart()
{
    std::lock_guard<std::mutex> hold(rollLock);
    copyFlag = true;
    if (copyTaskRunning.load())
        return;
    const uint32_t generation = ++copyTaskGeneration;
    copyTaskRunning = true;
    const TASK_ID tid = taskSpawn("copyBregsData", copyBregsTaskPriority, VX_FP_TASK, kCopyTaskStack, &copyBregsData,
                                  static_cast<_Vx_usr_arg_t>(generation));
    SYS_ASSERT(tid != ERROR);
}

void turnOffCopyBregsDataFlag() { copyFlag = false; }

void turnOffCopyBregsTaskRunning()
{
    std::lock_guard<std::mutex> hold(rollLock);
    copyTaskRunning = false;
    ++copyTaskGeneration;   // a task still in its delay ends at its next look
}

void updateRollInfoForAllChannels()
{
    std::lock_guard<std::mutex> hold(rollLock);
    const int32_t take = std::min(fifoPoints, rollUnfillsInWfm);
    fifoPoints = 0;   // points beyond a full record are dropped
    newPoints = take;
    filled += take;
    rollUnfillsInWfm -= take;
}

void moveAcqToSlotRoll(int32_t channel, WfmFacade* waveform)
{
    int32_t from = 0;
    int32_t count = 0;
    bool restart = false;
    {
        std::lock_guard<std::mutex> hold(rollLock);
        count = newPoints;
        from = filled - newPoints;
        restart = newRecord[channel];
        newRecord[channel] = false;
    }
    auto* start = static_cast<int16_t*>(waveform->getCurveBufferStartPtr());
    auto* end = static_cast<int16_t*>(waveform->getCurveBufferEndPtr());
    if (start == nullptr || end <= start)
        return;
    const int32_t size = static_cast<int32_t>(end - start);
    if (restart) {
        // A new record starts the waveform afresh: nothing rolled yet.
        std::memset(start, 0, static_cast<size_t>(size) * sizeof(int16_t));
        waveform->setAccumulatedCount(0);
    }
    if (from >= size)
        return;
    count = std::min(count, size - from);
    if (count > 0) {
        // The signal goes on from the record's start: the new points are its tail.
        std::vector<int16_t> record(static_cast<size_t>(from + count));
        wfmGet(record.data(), from + count, channel * (Signal::kRecordPeriod / ACQ_CHANNELS));
        std::memcpy(start + from, record.data() + from, static_cast<size_t>(count) * sizeof(int16_t));
    }
    if (waveform->waveformCount() > 0)
        waveform->setHoldsData(0, true);
    waveform->setAccumulatedCount(waveform->accumulatedCount() + 1);
}

void setCopiedToSlot()
{
    bool post = false;
    {
        std::lock_guard<std::mutex> hold(rollLock);
        copied = true;
        // Points that came meanwhile are the next portion.
        post = copyFlag.load() && takePostLocked();
    }
    if (post)
        sendSdlSignalPtAvail();
}

void stopAcqNow()
{
    freezeAcq();
    std::lock_guard<std::mutex> hold(rollLock);
    hwRunning = false;
    pointIntsEnabled = false;
    copyFlag = false;
}

void rollShutDownAcqHw()
{
    {
        std::lock_guard<std::mutex> hold(rollLock);
        pointIntsEnabled = false;
    }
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
    if (rollUnfilledPoints() > 0)   // a single sequence goes on until the record is full
        return 1;
    rollShutDownAcqHw();
    sendSdlSignal_acqHwShutDown();
    return 0;
}

void rollHandleAcqPauseRequest()
{
    if (singleSeqSetUp())
        rollAcqShutDownIfWfmFilled();
    else
        rollAcqShutDownNow();
}

void sendAcqPauseIfSingleSeq()
{
    if (singleSeqSetUp())
        sendSdlSignal_acqPause();
}

void disableAcqIntrsFromAllDemuxs()
{
    for (int didx = 1; didx <= 4; ++didx) {
        raxWrite(demuxRegister(DEMUX_PTAVAIL_INT), didx, 0, 1, nullptr);
        raxWrite(demuxRegister(DEMUX_ACQDONE_INT), didx, 0, 1, nullptr);
        raxWrite(demuxRegister(DEMUX_PTAVAIL_INTEN), didx, 0, 0, nullptr);
        raxWrite(demuxRegister(DEMUX_ACQDONE_INTEN), didx, 0, 0, nullptr);
    }
}

void recallHWSettingsThenExitRoll()
{
    for (int didx = 1; didx <= 4; ++didx) {
        raxWrite(demuxRegister(DEMUX_RUNIGN), didx, 0, 0, nullptr);   // OR
        raxWrite(demuxRegister(DEMUX_FGO), didx, 0, 0, nullptr);
    }
    for (int didx = 1; didx <= 4; ++didx)
        raxWrite(demuxRegister(DEMUX_BREGROLL), didx, 0, 0, nullptr);   // DISABLE
}

int32_t rollUnfilledPoints()
{
    std::lock_guard<std::mutex> hold(rollLock);
    return rollUnfillsInWfm;
}

int32_t rollNewPoints()
{
    std::lock_guard<std::mutex> hold(rollLock);
    return newPoints;
}

bool rollHwRunning()
{
    std::lock_guard<std::mutex> hold(rollLock);
    return hwRunning;
}

bool rollCopyTaskRunning() { return copyTaskRunning.load(); }

void rollSimDeliver(int32_t points)
{
    {
        std::lock_guard<std::mutex> hold(rollLock);
        fifoPoints += std::max<int32_t>(points, 0);
    }
    sendSdlSignalPtAvail();
}

int32_t rollFifoPoints()
{
    std::lock_guard<std::mutex> hold(rollLock);
    return fifoPoints;
}

SHELL_FUNC(rollUnfilledPoints);
SHELL_FUNC(rollSimDeliver);
SHELL_VAR(rollSimPortionPoints);
SHELL_VAR(rollSimPortionTicks);
SHELL_VAR(rollSimAutoPortions);
