#include "acquisition/acq_engine.h"

#include <atomic>

#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_engine_core.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/horiz_selector.h"
#include "acquisition/move_acq.h"
#include "acquisition/time_stamp.h"
#include "acquisition/timebase.h"
#include "digitizer/acq_strobes.h"
#include "executive/src/rtl_signal_bridge.h"
#include "mapper/up_data_sender.h"
#include "platform/sequence_tag.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "taskLib.h"
#include "waveform/wfm_facade.h"

uint32_t activeChannelList[ACQ_CHANNELS] = {ACQ_CHANNEL_OFF, ACQ_CHANNEL_OFF, ACQ_CHANNEL_OFF, ACQ_CHANNEL_OFF};
int32_t chanAttributeList[ACQ_CHANNELS] = {};
int32_t acqChanToSlotIdConverter[ACQ_CHANNELS] = {};
AcqLocalWfmHeader acqLocalWfmHeader[ACQ_CHANNELS] = {};
WfmFacade* currentChanWfmHdrPtr[ACQ_CHANNELS] = {};
bool rollAcqHwOff = false;

int32_t acqBlockingState = 0;

namespace {

// Parameters and enumerators of the status up-maps.
constexpr uint32_t acqMgr_acqCount = 0x00004058;
constexpr uint32_t acqMgr_stopped = 0x00020070;
constexpr uint32_t acqMgr_runStop = 0x00938070;
constexpr uint32_t acqMgr_acqStatus = 0x009A8070;
constexpr uint32_t acqMgr_sequenceComplete = 0x0114C070;
constexpr uint32_t acqMgr_rollAllowsMathMeasToRun = 0x01360070;
constexpr uint32_t wfmMgr_newTransactionCountToRTL = 0x0169C070;
constexpr uint32_t ACQbuttonStop = 0x00004004;
constexpr uint32_t ACQsingleSeq = 0x00014004;
constexpr uint32_t ACQrun = 0x00660004;
constexpr uint32_t ACQstop = 0x00664004;
constexpr uint32_t ACQzvhing = 0x004E8004;
constexpr uint32_t ACQrolling = 0x006BC004;
constexpr uint32_t ACQrunning = 0x006C4004;
constexpr uint32_t ACQstopped = 0x006C8004;
constexpr uint32_t ACQpreviewing = 0x00BD0004;
constexpr uint32_t ACQtrevanishing = 0x00BCC004;
constexpr uint32_t DBMSfalse = 0x008B0004;
constexpr uint32_t DBMStrue = 0x008B4004;

constexpr int kDelayEvery = 32;

std::atomic<uint8_t> killPending{0};
std::atomic<int32_t> acqRunning{0};
uint64_t timeOfCreation = 0;
int32_t delayCalls = 0;
uint32_t lastStatus = ACQstopped;
bool previewState = false;

bool singleSeqSetUp() { return acqSetup.singleSequence != 0; }

// The status up-maps bracket their values with the immediate queue's lock, the
// interruption signal held back meanwhile, and end the transaction at once.
class ImmediateBatch {
public:
    ImmediateBatch() { UpMapperQueues[UPQ_IMMEDIATE]->lock(1); }
    ~ImmediateBatch()
    {
        UpMapperQueues[UPQ_IMMEDIATE]->sendEot();
        UpMapperQueues[UPQ_IMMEDIATE]->unlock(1);
    }
    ImmediateBatch(const ImmediateBatch&) = delete;
    ImmediateBatch& operator=(const ImmediateBatch&) = delete;
    void send(uint32_t id, uint32_t value) { UpMapperQueues[UPQ_IMMEDIATE]->sendLong(id, static_cast<int32_t>(value)); }
    void sendCount() { UpMapperQueues[UPQ_IMMEDIATE]->sendLongLong(acqMgr_acqCount, static_cast<int64_t>(acqStats.acqCount)); }
};

uint32_t runningStatus(uint32_t acqType)
{
    switch (acqType) {
    case ACQ_TYPE_TREVANISH:
        return ACQtrevanishing;
    case ACQ_TYPE_ZVH:
        return ACQzvhing;
    case ACQ_TYPE_ROLL:
        return ACQrolling;
    default:
        return ACQrunning;
    }
}

}  // namespace

// ---- Acquire type and run state ----

uint32_t getMappedAcquireType()
{
    return mainHorizAcquireType == 0 ? ACQ_TYPE_RT : mainHorizAcquireType;
}

bool getMappedAcquireRunState() { return mainHorizRunStop.runState == ACQrun; }

int32_t getTimebaseRunStopState() { return returnAcquireRunStopState(); }

int32_t getAcqRunState() { return acqRunning.load(); }

void setAcqExecutorKillPending(bool pending) { killPending.store(pending ? 1 : 0); }

bool isAcqExecutorKillPending() { return killPending.load() != 0; }

// ---- Engine ----

bool continueAcquisition() { return !(singleSeqSetUp() && acqSetup.sequenceComplete != 0); }

bool continueBlockingAcquisition() { return acqBlockingState == 2; }

void delayAcqProcess()
{
    if (delayCalls++ % kDelayEvery == 0)
        taskDelay(1);
}

void acqSdtWaitForStability() {}

void acqExecutorAssert()
{
    SYS_syncLogMsg("AcqExecutor Assert\n");
    SYS_ASSERT(false);
    for (;;)
        taskSuspend(0);
}

void acqFastTimerHandler()
{
    UpMapperQueues[UPQ_FAST]->lock(1);
    UpMapperQueues[UPQ_FAST]->unlock(1);
}

void acqSlowTimerHandler()
{
    // The trigger status up-map's result goes here once the trigger system sends it;
    // the synchronisation check does not use it.
    acqSyncTimeStampEval(0);
}

// ---- Creation time ----

void initTimeOfCreation() { timeOfCreation = newSequenceTag(0); }

uint64_t nextTimeOfCreation()
{
    timeOfCreation = newSequenceTag(0);
    return timeOfCreation;
}

uint64_t currTimeOfCreation() { return timeOfCreation; }

// ---- Header templates ----

int32_t getHeaderChangeFlag(int32_t channel) { return acqLocalWfmHeader[channel].headerChangeFlag; }

void setHeaderChangeFlag(int32_t channel, int32_t value) { acqLocalWfmHeader[channel].headerChangeFlag = value; }

int32_t getAnyHeaderChange()
{
    int32_t any = 0;
    for (int ch = 0; ch < ACQ_CHANNELS; ++ch)
        if (activeChannelList[ch] == ACQ_CHANNEL_ON)
            any |= acqLocalWfmHeader[ch].headerChangeFlag;
    return any;
}

void moveUserViewToSlot(int32_t channel, WfmFacade* waveform)
{
    AcqLocalWfmHeader& local = acqLocalWfmHeader[channel];
    if (local.headerChangeFlag == ACQ_HEADER_UNCHANGED)
        return;
    waveform->setAccumulatedCount(0);
    if (local.header)
        waveform->setUserView(local.header->userView());
    local.headerChangeFlag = ACQ_HEADER_VIEW_WRITTEN;
}

void moveScalingInfoToSlot(int32_t channel, WfmFacade* waveform)
{
    AcqLocalWfmHeader& local = acqLocalWfmHeader[channel];
    if (local.headerChangeFlag != ACQ_HEADER_UNCHANGED && local.header)
        waveform->setScaling(local.header->scaling());
    local.headerChangeFlag = ACQ_HEADER_UNCHANGED;
}

// ---- Status up-maps ----

void upMapAcqRunning()
{
    acqRunning.store(1);
    acqSetup.sequenceComplete = 0;
    const uint32_t type = getMappedAcquireType();
    const uint32_t status = runningStatus(type);
    {
        ImmediateBatch batch;
        batch.send(acqMgr_acqStatus, status);
        if (type == ACQ_TYPE_ROLL)
            batch.send(acqMgr_rollAllowsMathMeasToRun, DBMSfalse);
    }
    lastStatus = status;
    previewState = false;
}

void upMapAcqRunningForInit()
{
    upMapAcqRunning();
    if (getMappedAcquireType() == ACQ_TYPE_ROLL && singleSeqSetUp())
        sendSdlSignal_acqRun();
}

void upMapWhyStop(int32_t buttonStop)
{
    {
        ImmediateBatch batch;
        batch.send(acqMgr_stopped, buttonStop != 0 ? ACQbuttonStop : ACQsingleSeq);
        batch.send(acqMgr_acqStatus, ACQstopped);
        if (getMappedAcquireType() == ACQ_TYPE_ROLL) {
            batch.send(acqMgr_rollAllowsMathMeasToRun, DBMStrue);
            acqStats.acqCount = 1;
        }
        batch.sendCount();
    }
    lastStatus = ACQstopped;
    previewState = false;
}

void upMapAcqPreview(bool on)
{
    if (getMappedAcquireType() == ACQ_TYPE_ZVH || previewState == on)
        return;
    previewState = on;
    ImmediateBatch batch;
    batch.send(acqMgr_acqStatus, on ? ACQpreviewing : lastStatus);
    acqStats.acqCount = 0;
    batch.sendCount();
}

void issueAcqOPC()
{
    acqRunning.store(0);
    if (!getTimebaseRunStopState())
        return;
    ImmediateBatch batch;
    batch.send(acqMgr_sequenceComplete, DBMStrue);
    batch.send(acqMgr_runStop, ACQstop);
}

void acqUpmapWfmMgr_newTransactionCountToRTL()
{
    ImmediateBatch batch;
    batch.send(wfmMgr_newTransactionCountToRTL, DBMStrue);
}

SHELL_FUNC(getMappedAcquireType);
SHELL_FUNC(getAcqRunState);
SHELL_FUNC(currTimeOfCreation);
