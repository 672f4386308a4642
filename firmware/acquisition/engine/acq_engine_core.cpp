#include "acquisition/acq_engine_core.h"

#include <cstdio>
#include <mutex>

#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_running.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/ti_limits.h"
#include "digitizer/acq_strobes.h"
#include "digitizer/demux_numbering.h"
#include "digitizer/raster_ops.h"
#include "executive/src/rtl_signal_bridge.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/pai.h"
#include "platform/hw/rax_access.h"
#include "shellSym.h"
#include "taskLib.h"
#include "trigger/trigger_logic.h"
#include "trigger/trigger_status.h"

std::atomic<int32_t> acqEngineState{ACQ_ENG_IDLE};
std::atomic<int32_t> acqEngineStopFlag{0};
std::atomic<int32_t> acqEngineInitialized{0};
std::atomic<int32_t> curAutoTriged{0};
std::atomic<int32_t> acqEngAcquiredFrameCount[5][ACQ_ENG_BANKS] = {};
int32_t acqEngPointerToTrigPosArray[5][ACQ_ENG_BANKS] = {};
int32_t acqEngPointerToBaseOfFrames[5][ACQ_ENG_BANKS] = {};
int32_t aepseudo_acq_dma = 1;

static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t) && std::atomic<int32_t>::is_always_lock_free,
              "the shell reads the engine's words in place");

namespace {

std::atomic<int32_t> forceTrigFlag{0};
std::atomic<int32_t> executorStarts{0};
std::atomic<int32_t> executorStops{0};
// A segmented stop's frames, posted with inputAvailable and not yet taken by the
// executor's frame checks: the executor's next start waits for them.
std::atomic<bool> keptFramesPending{false};

// State and stop request change together only under this lock: the start, the
// stops and the end of a cycle (never at interrupt level).
std::mutex& cycleLock()
{
    static std::mutex& lock = *new std::mutex();
    return lock;
}

int32_t demuxRead(DemuxRegisterIndex reg, int32_t index, int member = 0)
{
    return raxRead(demuxRegister(reg), index, member);
}

void demuxWrite(DemuxRegisterIndex reg, int32_t index, int32_t value)
{
    raxWrite(demuxRegister(reg), index, 0, value, nullptr);
}

int32_t gtlRead(GtlRegisterIndex reg, int member = 0) { return raxRead(gtlRegister(reg), 0, member); }
void gtlWrite(GtlRegisterIndex reg, int32_t value) { raxWrite(gtlRegister(reg), 0, 0, value, nullptr); }

bool engineInUse() { return use_acq_engine == 1 || use_acq_engine == 2; }

}  // namespace

// ---- Preparation and cycle ----

void acqEngPrepareForStart(int32_t mask)
{
    acqEngineInitialized.store(1);
    if (acqEngineState.load() == ACQ_ENG_RUNNING)
        return;
    if (use_acq_engine == 1) {
        acqeng::spawnFrameTask();
        intSvcAcqDone = acqDoneInterrupt;
        paiEnableInterrupt(PAI_INT_ACQ_BOARD);
        freezeAcq();
        disableAcqInitDravoc();
        triggerStatusReset();
    } else if (use_acq_engine == 2) {
        acqeng::spawnSplatTask();
        acqeng::prepareSplat(mask);
    }
}

void acqEngStart(int32_t)
{
    if (acqEngineInitialized.load() == 0)
        return;
    const int32_t kind = use_acq_engine;
    if ((kind == 1 && !acqeng::frameTaskReady()) || (kind == 2 && !acqeng::splatTaskReady()))
        return;   // this engine was never prepared
    {
        std::lock_guard<std::mutex> hold(cycleLock());
        if (acqEngineState.load() == ACQ_ENG_RUNNING)
            return;
        acqEngineState.store(ACQ_ENG_RUNNING);
    }
    if (kind == 2) {
        freezeAcq();
        zvhWait();
        acqeng::giveSplatStart();
    } else {
        acqeng::giveFrameStart();
    }
}

void startAcqEngine()
{
    if (keptFramesPending.load()) {
        taskDelay(0);
        return;   // the kept frames are moved first; the executor then starts again
    }
    ++executorStarts;
    if (engineInUse()) {
        acqEngStart(15);
    } else {
        if (isAcqRunning() == 0)
            startAcqEnable();
        sendSdlSignal_inputAvailable();
    }
    taskDelay(0);
}

void startAcqEnable()
{
    resetTriggerLogic();
    taskDelay(0);
}

int32_t acqEngineCheckIfDone() { return acqEngineState.load() != ACQ_ENG_RUNNING ? 1 : 0; }

int32_t isAcqEngineDone() { return engineInUse() ? acqEngineCheckIfDone() : (isAcqDone() == 1 ? 1 : 0); }

namespace {

void requestStop(int32_t request)
{
    bool running = false;
    {
        std::lock_guard<std::mutex> hold(cycleLock());
        running = acqEngineState.load() == ACQ_ENG_RUNNING;
        if (running)
            acqEngineStopFlag.store(request);
    }
    if (!running)
        sendSdlSignal_acqHwShutDown();
    // A give, not a flush, for either request: a flush finds no waiter when the
    // task is just about to wait for a frame, and the stop would then wait for it.
    if (use_acq_engine == 1)
        acqeng::giveFrameDone();
}

}  // namespace

void acqEngStopNow(int32_t) { requestStop(ACQ_ENG_STOP_NOW); }

void acqEngTrevanishStop(int32_t) { requestStop(ACQ_ENG_STOP_KEEP_FRAMES); }

void sdtAcqEngStopNow()
{
    ++executorStops;
    keptFramesPending.store(false);   // a stop now forgets them
    if (engineInUse()) {
        acqEngStopNow(15);
        return;
    }
    freezeAcq();
    sendSdlSignal_acqHwShutDown();
}

void sdtAcqEngTrevanishStop()
{
    ++executorStops;
    if (engineInUse()) {
        acqEngTrevanishStop(15);
        return;
    }
    freezeAcq();
    sendSdlSignal_acqHwShutDown();
}

int32_t acqEngGetAcquiredFrameCount(int32_t bank)
{
    const int32_t d = xlateDigIdToIndex(acqEngDemuxControllingAcquisitions);
    if (d < 1 || d > 4 || bank < 0 || bank >= ACQ_ENG_BANKS)
        return 0;
    return acqEngAcquiredFrameCount[d][bank].load();
}

int32_t acqEngTakeKeptFrames()
{
    keptFramesPending.store(false);
    return acqEngGetAcquiredFrameCount(acqEngActiveBank);
}

int32_t acqEngineStartCount() { return executorStarts.load(); }

int32_t acqEngineStopCount() { return executorStops.load(); }

namespace acqeng {

// The cycle's signals are posted under the lock too: a stop that finds the cycle
// done must post its shutdown after them, never between the state change and them.
int32_t endCycle()
{
    std::lock_guard<std::mutex> hold(cycleLock());
    const int32_t request = acqEngineStopFlag.exchange(0);
    acqEngineState.store(ACQ_ENG_DONE);
    if (request == ACQ_ENG_STOP_KEEP_FRAMES)
        keptFramesPending.store(true);
    if (request != 0)
        sendSdlSignal_acqHwShutDown();
    if (request == 0 || request == ACQ_ENG_STOP_KEEP_FRAMES)
        sendSdlSignal_inputAvailable();
    return request;
}

}  // namespace acqeng

// ---- Trigger flags ----

void setForceTrigFlag(int32_t flag) { forceTrigFlag.store(flag); }

int32_t getForceTrigFlag() { return forceTrigFlag.exchange(0); }

int32_t readAutoTrigFlag() { return gtlRead(GTL_PKDTFREE) & 0xFFFF; }

int32_t readCurAutoTrig() { return gtlRead(GTL_FREERUNR); }

void forceAutoTrigState(int32_t state)
{
    gtlWrite(GTL_ACQDIAG4W, state | 0x10);
    gtlWrite(GTL_ACQDIAG4W, 0);
}

// ---- Hardware access ----

int32_t acqEngDemuxStatus(int32_t index) { return demuxRead(DEMUX_STATUS, index); }

void enableAcqDoneInterrupt(int32_t index)
{
    demuxWrite(DEMUX_ACQDONE_INT, index, 1);
    demuxWrite(DEMUX_ACQDONE_INT, index, 0);
    demuxWrite(DEMUX_ACQDONE_INTEN, index, 1);
}

int32_t checkDemuxAcquisitionDone(int32_t index, int32_t retries)
{
    for (int32_t k = 0; k <= retries; ++k)
        if (acqEngDemuxStatus(index) & 2)
            return 0;
    return -1;
}

int32_t checkDemuxForAcqDn(int32_t index) { return checkDemuxAcquisitionDone(index, 10); }

int32_t digInterrupt(int32_t index, int32_t mask)
{
    const int32_t want = (mask >> 8) & 0xFFFF;
    return (acqEngDemuxStatus(index) & want) == want ? 1 : 0;
}

int32_t checkAcqDnInterrupt() { return (acqEngDemuxStatus(tSetup.trigDemuxIndex[0]) & 3) == 3 ? 0 : -1; }

int32_t checkMetastable()
{
    const int32_t pms = raxRead(btlRegister(BTL_PMS), 0, 0) & (tSetup.tiSelect != 0 ? 7 : 3);
    const int32_t autoTrig = gtlRead(GTL_PKDTFREE);
    setTIautoTrigFlag(static_cast<int16_t>(autoTrig));
    if (pms != 0 && autoTrig == 0) {
        startAcqEnable();
        return -1;
    }
    return 0;
}

int32_t isAcqDone()
{
    if (tSetup.acqRecordPoints == 0 || checkAcqDnInterrupt() != 0 ||
        checkDemuxAcquisitionDone(tSetup.trigDemuxIndex[0], 0) != 0)
        return 0;
    return checkMetastable() == 0 ? 1 : 0;
}

void acqDoneInterrupt()
{
    demuxWrite(DEMUX_INT_REG, 0, 0);
    if (use_acq_engine == 1)
        acqeng::giveFrameDone();
}

void disableAcqInitDravoc()
{
    gtlWrite(GTL_DRAVOCREG, 0x20);
    zvhWait();
    gtlWrite(GTL_DRAVOCREG, 0);
    gtlWrite(GTL_FASTBRAT, 0);
    gtlWrite(GTL_HASTLUMEEN, 0);
}

void putChannelOnPAbus(int32_t value) { demuxWrite(DEMUX_VERSION, 0, value & 0xFFFF); }

void acqEngGtlTrigMode(int32_t mode) { gtlWrite(GTL_DRAVOCCTRLREG, mode == 2 ? 0x41 : 0x82); }

void acqEngSetStartAndStop(int32_t, int32_t start, int32_t stop)
{
    const int32_t startBlock = start / 32;
    const int32_t stopBlock = stop / 32;
    demuxWrite(DEMUX_AGSTARTMSB, 0, (startBlock >> 16) & 7);
    demuxWrite(DEMUX_AGSTARTLSB, 0, startBlock & 0xFFFF);
    demuxWrite(DEMUX_AGSTOPMSB, 0, (stopBlock >> 16) & 7);
    demuxWrite(DEMUX_AGSTOPLSB, 0, stopBlock & 0xFFFF);
}

void acqEngSaveFrameInfo(int32_t id, int32_t frame)
{
    if (frame < 0 || frame >= ACQ_ENG_MAX_FRAMES)
        return;
    const int32_t d = xlateDigIdToIndex(id);
    const bool delayed = acqEngWhichTI != 0;
    AcqEngTrigPosElement& e = acqeng::frameArray()[frame];
    e.w[0] = static_cast<uint16_t>(demuxRead(DEMUX_AGMSB, d));
    e.w[1] = static_cast<uint16_t>(demuxRead(DEMUX_AGLSB, d));
    e.w[2] = static_cast<uint16_t>(demuxRead(DEMUX_DCNTR, d, 0));
    e.w[3] = static_cast<uint16_t>(demuxRead(DEMUX_DCNTR, d, 1));
    e.w[4] = static_cast<uint16_t>(demuxRead(DEMUX_DSTATE, d));
    const int32_t btl = raxRead(btlRegister(delayed ? BTL_DELAYBTLBITS : BTL_MAINBTLBITS), 0, 0);
    e.w[5] = static_cast<uint16_t>((e.w[5] & 0xFF00) | (btl & 0xFF));
    const int32_t high = gtlRead(delayed ? GTL_DTICOUNTH : GTL_MTICOUNTH);
    const int32_t low = gtlRead(delayed ? GTL_DTICOUNTL : GTL_MTICOUNTL);
    e.w[6] = static_cast<uint16_t>(((high & 0xFF) << 8) | (low & 0xFF));
    for (int k = 0; k < 3; ++k)
        e.w[7 + k] = static_cast<uint16_t>(demuxRead(DEMUX_TIMESTAMP, d, k));
}

int32_t acqEngStat(int32_t id)
{
    const int32_t index = xlateDigIdToIndex(id != 0 ? id : acqEngDemuxControllingAcquisitions);
    printf("acqEngineState = %d  acqEngineStopFlag = %d  acqEngineInitialized = %d  use_acq_engine = %d\n",
           acqEngineState.load(), acqEngineStopFlag.load(), acqEngineInitialized.load(), use_acq_engine);
    printf("keptFramesPending = %d  executorStarts = %d  executorStops = %d  inputAvailAck = %d\n",
           keptFramesPending.load() ? 1 : 0, executorStarts.load(), executorStops.load(),
           RDT_inputAvailAck.load());
    if (index >= 1 && index <= 4)
        printf("demux %d: STATUS 0x%x  frames %d/%d  acquired %d  frame size %d\n", index,
               acqEngDemuxStatus(index), acqEngCurTotalFrameCount[index], acqEngMaxTotalFrameCount[index],
               acqEngAcquiredFrameCount[index][acqEngActiveBank].load(), acqEngFrameSize[index]);
    return index;
}

namespace {
const bool publishedWords = [] {
    shellSymRegisterVar("acqEngineState", &acqEngineState, ShellVarType::Int32);
    shellSymRegisterVar("acqEngineStopFlag", &acqEngineStopFlag, ShellVarType::Int32);
    shellSymRegisterVar("acqEngineInitialized", &acqEngineInitialized, ShellVarType::Int32);
    shellSymRegisterVar("curAutoTriged", &curAutoTriged, ShellVarType::Int32);
    return true;
}();
}  // namespace

SHELL_VAR(aepseudo_acq_dma);
SHELL_FUNC(acqEngPrepareForStart);
SHELL_FUNC(acqEngStart);
SHELL_FUNC(startAcqEngine);
SHELL_FUNC(isAcqEngineDone);
SHELL_FUNC(acqEngStopNow);
SHELL_FUNC(acqEngTrevanishStop);
SHELL_FUNC(acqEngGetAcquiredFrameCount);
SHELL_FUNC(readAutoTrigFlag);
SHELL_FUNC(readCurAutoTrig);
SHELL_FUNC(forceAutoTrigState);
SHELL_FUNC(checkDemuxForAcqDn);
SHELL_FUNC(checkAcqDnInterrupt);
SHELL_FUNC(isAcqDone);
SHELL_FUNC(disableAcqInitDravoc);
SHELL_FUNC(putChannelOnPAbus);
SHELL_FUNC(acqEngStat);
SHELL_FUNC(acqEngineStartCount);
SHELL_FUNC(acqEngineStopCount);
