// The one-splat engine: the demultiplexer DSPs, running digitizer program 10, take
// every frame of the cycle and write each frame's trigger-position element into
// their acquisition memory; task "acqEngineOneSplat" starts them and polls once per
// clock tick.
#include <atomic>

#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_engine_core.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/ti_limits.h"
#include "digitizer/acq_strobes.h"
#include "digitizer/demux_numbering.h"
#include "digitizer/dsp_port.h"
#include "digitizer/gtl_comp.h"
#include "digitizer/raster_ops.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/hw_account.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "platform/sys_task.h"
#include "semLib.h"
#include "shellSym.h"
#include "taskLib.h"

// The GTL II comparator programs of the two interpolators (32 words each).
uint32_t acqEngGtlProgMain[32] = {0x00000006, 0x2018253B, 0x0000020B, 0x200C2C19,
                                  0x603E3409, 0x60103C09, 0x00000007};
uint32_t acqEngGtlProgDelay[32] = {0x00000004, 0x2A37053B, 0x0000010B, 0x200C2C29,
                                   0x403E3409, 0x40103C09, 0x00000007};

namespace {

// prepareSplat loads this program. The kR1 numbers below are the R1 slots through which the engine
// hands it parameters and reads back its frame count.
constexpr int32_t kAcqEngineProgram = 10;   // acqEngineAllSegs
constexpr int32_t kR1FrameSize = 20;
constexpr int32_t kR1BaseOfFrames = 21;
constexpr int32_t kR1TrigPosArray = 22;
constexpr int32_t kR1Start = 23;
constexpr int32_t kR1Stop = 24;
constexpr int32_t kR1FrameCount = 25;
constexpr int32_t kR1Metastables = 26;
constexpr int32_t kR1AssertStart = 30;
// Written by the engine only to zero it; runCycle reads it once at the end as the number of frames
// acquired.
constexpr int32_t kR1Acquired = 35;
constexpr int32_t kStatusSequenceDone = 0x10;
// While this bit is set the time-out of runCycle does not advance.
constexpr int32_t kStatusNoFrameYet = 0x40;

SEM_ID acq2BeginSignalSem = nullptr;
std::atomic<TASK_ID> splatTid{0};

void demuxWrite(DemuxRegisterIndex reg, int32_t index, int32_t value)
{
    raxWrite(demuxRegister(reg), index, 0, value, nullptr);
}

void syncAndReset()
{
    dspSync(15);
    dspInit(15);
}

// Besides the two semaphore registers of one demultiplexer, this zeroes the acquired count in all
// four DSPs (mask 15). Anyone who needs that count must read it before calling.
void acqEngClearSemaphores(int32_t id)
{
    const int32_t index = xlateDigIdToIndex(id);
    demuxWrite(DEMUX_SEM1_INT, index, 1);
    demuxWrite(DEMUX_SEM4_INT, index, 1);
    dspR1Set(15, kR1Acquired, 0);
}

// Both places take the count less one, so 500 frames are written as 499 and a single frame as 0. A
// count of 0 would wrap to a huge unsigned value, hence the assertion.
void acqEngSetFrameCount(int32_t id, int32_t n)
{
    SYS_ASSERT(n > 0);
    dspR1Set(id, kR1FrameCount, static_cast<UINT32>(n - 1));
    dspRegSet(id, 0x2000, static_cast<UINT32>(n - 1));
}

// With one group every demultiplexer gets the full count. With several, a demultiplexer whose
// order number is below that of the controlling one gets fewer by the difference. For 10 frames
// and a controlling order of 2, orders 0, 1, 2 and 3 get 8, 9, 10 and 10.
void acqEngSetFramesToAcquire(int32_t c, int32_t frames)
{
    const int32_t groups = tSetup.frameDemuxCount;
    if (groups <= 1) {
        for (int32_t e = 1; e <= 4; ++e)
            acqEngSetFrameCount(xlateIndexToDigId(e), frames);
        return;
    }
    const int32_t o = tSetup.demuxFrameOrder[xlateDigIdToIndex(c)];
    for (int32_t e = 1; e <= 4; ++e) {
        int32_t n = frames;
        const int16_t ahead = static_cast<int16_t>(o - tSetup.demuxFrameOrder[e]);
        if (ahead > 0) {
            n = frames - ahead;
            // Keeps the assertion in acqEngSetFrameCount satisfied for short cycles: 2 frames with
            // a difference of 3 would give -1 and become 1.
            if (n < 1)
                n = 1;
        }
        acqEngSetFrameCount(xlateIndexToDigId(e), n);
    }
}

void acqEngGtlSettings(int32_t mode)
{
    raxWrite(gtlRegister(GTL_DRAVOCREG), 0, 0, 1, nullptr);
    raxWrite(gtlRegister(GTL_BRATCTRL), 0, 0, mode == 2 ? 0x3E : 0x3D, nullptr);
    acqEngGtlTrigMode(mode);
    raxWrite(btlRegister(BTL_FORCETRIG), 0, 0, 0, nullptr);
}

// Places the first frame. The same pair goes to the hardware and to the DSP program's R1 slots, so
// the two must be changed together. A 2048-byte frame gives stop = start + 2016.
void acqEngInitializeStartAndStop(int32_t mask)
{
    const int32_t start = ACQ_ENG_FRAMES_START;
    const int32_t stop = start + acqEngFrameSize[tSetup.trigDemuxIndex[0]] - 32;
    acqEngSetStartAndStop(mask, start, stop);
    dspR1Set(mask, kR1Start, static_cast<UINT32>(start));
    dspR1Set(mask, kR1Stop, static_cast<UINT32>(stop));
    gtlIIcompOn();
    zvhWait();
}

void acqEngSetupAcqSequence()
{
    const int32_t groups = tSetup.frameDemuxCount;
    if (groups <= 1) {
        dspRegSet(15, 0x2100, 0);
        dspRegSet(15, 0x2200, 0);
        return;
    }
    // For four groups 0x2100 gets 3, and the demultiplexers of order 0, 1, 2 and 3 get 3, 2, 1 and
    // 0 in 0x2200.
    dspRegSet(15, 0x2100, static_cast<UINT32>(groups - 1));
    for (int32_t index = 1; index <= 4; ++index)
        dspRegSet(xlateIndexToDigId(index), 0x2200,
                  static_cast<UINT32>(groups - tSetup.demuxFrameOrder[index] - 1) & 0xFFFFFF);
}

void acqEngSetBufferPointer() { dspRegSet(15, 0x1F00, 5911); }

void acqEngSetDemuxToAssertStart(int32_t id)
{
    // Cleared in all four DSPs first, so that a demultiplexer chosen by an earlier preparation
    // does not keep the flag beside the new one.
    dspR1Set(15, kR1AssertStart, 0);
    dspR1Set(id, kR1AssertStart, 1);
    const int32_t index = xlateDigIdToIndex(id);
    demuxWrite(DEMUX_SEM4_INT, index, 1);
    demuxWrite(DEMUX_SEM1_INT, index, 1);
    demuxWrite(DEMUX_SEM4_INTEN, index, 1);
}

bool sequenceDone(int32_t index) { return (acqEngDemuxStatus(index) & kStatusSequenceDone) != 0; }

// Runs one cycle from the begin signal to endCycle. It relies on prepareSplat having loaded the
// program and its addresses, and sets the frame counts itself. Both ways out report the end
// exactly once.
void runCycle()
{
    const int32_t c = acqEngDemuxControllingAcquisitions;
    const int32_t d = xlateDigIdToIndex(c);
    const int16_t bank = acqEngActiveBank;
    acqEngAcquiredFrameCount[d][bank].store(0);
    acqEngClearSemaphores(c);
    acqEngSetFramesToAcquire(c, acqEngCurTotalFrameCount[d]);

    // A stop that came before the start leaves the count at 0 and never starts the DSPs, but the
    // hardware is still frozen and the end still reported.
    if (acqEngineStopFlag.load() != 0) {
        freezeAcq();
        syncAndReset();
        disableAcqInitDravoc();
        acqeng::endCycle();
        return;
    }

    forceAutoTrigState(curAutoTriged.load());
    acqEngGtlSettings(acqEngWhichTI != 0 ? 2 : 1);
    syncAndReset();
    acqEngInitializeStartAndStop(15);
    acqEngSetupAcqSequence();
    acqEngSetBufferPointer();
    // The operation is issued by setting its code: one still set from the last
    // sequence (no transfer has stopped it since) is stopped first.
    rastKill(15);
    callTpos(15);
    startHastlume();

    // Ticks count only once a frame was acquired: the first trigger may take forever.
    int32_t ticks = 0;
    bool timedOut = false;
    while (!sequenceDone(d) && acqEngineStopFlag.load() == 0 && !timedOut) {
        taskDelay(1);
        // The tick count is not reset between frames, so the limit covers the sequence after its
        // first frame and not each frame. Waiting 100 ticks for the first trigger leaves it at 0.
        if ((acqEngDemuxStatus(d) & kStatusNoFrameYet) == 0)
            ++ticks;
        // The limit is chosen anew on each pass, so a change of the auto-trigger flag during the
        // cycle takes effect at the next tick.
        if (acqEngTimeout == ACQ_ENG_ON &&
            ticks >= (readCurAutoTrig() != 0 ? acqEngShortTimeoutTickCount : acqEngLongTimeoutTickCount))
            timedOut = true;
    }
    // The status is read again because the sequence may have finished since the loop's last look;
    // then no abort is sent.
    if ((acqEngineStopFlag.load() != 0 || timedOut) && !sequenceDone(d)) {
        demuxWrite(DEMUX_SEM2_INT, 0, 1);   // abort request to every DSP
        // Gives the DSPs up to two ticks to finish after the abort, then goes on whether or not
        // they did.
        for (int k = 0; k < 2 && !sequenceDone(d); ++k)
            taskDelay(1);
    }

    curAutoTriged.store(readCurAutoTrig());
    freezeAcq();
    gtlIIcompOff();
    disableAcqInitDravoc();
    // Must come before acqEngClearSemaphores below, which zeroes this slot. Only the controlling
    // demultiplexer's count is taken.
    const int32_t acquired = static_cast<int32_t>(dspR1Get(c, kR1Acquired));
    acqEngAcquiredFrameCount[d][bank].store(acquired);
    syncAndReset();
    acqEngClearSemaphores(c);
    // Marks the cached elements stale before the end is reported, so that a reader woken by
    // endCycle fetches this cycle's trigger positions.
    finishedAcq(acquired);
    setTIautoTrigFlag(static_cast<int16_t>(readAutoTrigFlag() | getForceTrigFlag()));
    syncAndReset();
    acqeng::endCycle();
}

void splatTask()
{
    for (;;) {
        semTake(acq2BeginSignalSem, WAIT_FOREVER);
        runCycle();
    }
}

// Below the trigger-position arrays' space: each bank moves down from the top of
// acquisition memory by the frames one demultiplexer holds.
void placeTrigPosArrays(int32_t index)
{
    // The memory size is probed only while it is still unknown.
    if (hwAccount.Acq_memActual == NOTINIT)
        probeAcq_memActual();
    int32_t address = hwAccount.Acq_memActual - 2;
    // Sized by the maximum count rather than the current one, so the arrays stay put when a
    // shorter acquisition follows.
    const int32_t bytes = framesInEachDemux(acqEngMaxTotalFrameCount[index]) * ACQ_ENG_TRIG_POS_ELEMENT_BYTES;
    for (int32_t bank = 0; bank < acqEngNumberOfBanks && bank < ACQ_ENG_BANKS; ++bank) {
        // With a top of 1048574 and 5000 bytes per bank, bank 0 starts at 1043574 and bank 1 at
        // 1038574. The frames of both banks start at the same base.
        address -= bytes;
        acqEngPointerToTrigPosArray[index][bank] = address;
        acqEngPointerToBaseOfFrames[index][bank] = ACQ_ENG_FRAMES_START;
    }
}

}  // namespace

namespace acqeng {

// Does its work once; a later call returns at the first test. The task id is stored last, so
// splatTaskReady turns true only when the semaphore and the task exist.
void spawnSplatTask()
{
    if (splatTid.load() != 0)
        return;
    acq2BeginSignalSem = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    SYS_ASSERT(acq2BeginSignalSem != nullptr);
    const TASK_ID tid = SYS_taskSpawn("acqEngineOneSplat", 0, ACQ_ENG_STACK, &splatTask);
    SYS_ASSERT(tid != ERROR);
    taskPrioritySet(tid, ACQ_ENG_PRIORITY);
    splatTid.store(tid);
}

bool splatTaskReady() { return splatTid.load() != 0; }

void giveSplatStart() { semGive(acq2BeginSignalSem); }

// Stops the hardware, settles the frame counts, hands each selected DSP its parameters and loads
// the program. It must run before giveSplatStart, since runCycle loads neither the program nor the
// array addresses.
void prepareSplat(int32_t mask)
{
    freezeAcq();
    gtlIIcompOff();
    disableAcqInitDravoc();
    dspInitForProgLoad(mask);

    // Limits the messages below to the first selected demultiplexer; the counts are corrected for
    // each selected one.
    bool first = true;
    for (int32_t index = getBeginLoop(mask); index <= getEndLoop(mask); ++index) {
        if ((mask & xlateIndexToDigId(index)) == 0)
            continue;
        dspSync(15);
        // The maximum sizes the arrays in placeTrigPosArrays, so a larger request raises it: 500
        // against 400 makes it 500.
        if (acqEngCurTotalFrameCount[index] > acqEngMaxTotalFrameCount[index]) {
            if (first) {
                SYS_logMsg("AcqEng Start:  Current frame count request > Max, setting max to cur\n");
                SYS_logMsg("AcqEng Start:  Max = %d  Cur = %d\n", acqEngMaxTotalFrameCount[index],
                           acqEngCurTotalFrameCount[index]);
            }
            acqEngMaxTotalFrameCount[index] = acqEngCurTotalFrameCount[index];
        }
        if (acqEngCurTotalFrameCount[index] != tSetup.curFrameCount) {
            if (first) {
                SYS_logMsg("AcqEng Start:  Mismatch between tSetup.curFrameCount and\n");
                SYS_logMsg("AcqEng Start:  acqEngCurTotalFrameCount[ctr]\n");
                SYS_logMsg("AcqEng Start:  tSetup.curFrameCount = %d acqEngCurTotalFrameCount[ctr] = %d \n",
                           tSetup.curFrameCount, acqEngCurTotalFrameCount[index]);
                SYS_logMsg("AcqEng Start:  Setting acqEngCurTotalFrameCount[ctr] = tSetup.curFrameCount\n");
            }
            acqEngCurTotalFrameCount[index] = tSetup.curFrameCount;
        }
        first = false;
        placeTrigPosArrays(index);
        const int32_t id = xlateIndexToDigId(index);
        dspR1Set(id, kR1FrameSize, static_cast<UINT32>(acqEngFrameSize[index]));
        // Addresses of the bank active at this moment. A later change of bank does not reach the
        // DSPs until they are written again.
        dspR1Set(id, kR1BaseOfFrames, static_cast<UINT32>(acqEngPointerToBaseOfFrames[index][acqEngActiveBank]));
        dspR1Set(id, kR1TrigPosArray, static_cast<UINT32>(acqEngPointerToTrigPosArray[index][acqEngActiveBank]));
        dspR1Set(id, kR1Metastables,
                 acqEngAcceptMetaStables[index] != 0 ? 0u : (acqEngWhichTI != 0 ? 28u : 12u));
    }

    acqEngSetDemuxToAssertStart(acqEngDemuxControllingAcquisitions);
    loadGtlIIcompOnly(acqEngWhichTI != 0 ? acqEngGtlProgDelay : acqEngGtlProgMain, 32);
    setGtlIImultiplierRam(1, 2);
    setGtlIImultiplierRam(0, 1);
    setGtlIIadderRam(0, 0);

    dspLoadNamedProgToAcqMem(mask, kAcqEngineProgram);
    dspRegSet(15, 0x5800, 0);
    dspCommand(15, 0x500);
    wait4DSPsToFinish(15);
}

}  // namespace acqeng
