#include "digitizer/raster_ops.h"

#include <cstdio>
#include <vector>

#include "digitizer/acq_strobes.h"
#include "digitizer/demux_numbering.h"
#include "digitizer/demux_reg_io.h"
#include "digitizer/dsp_dumps.h"
#include "digitizer/dsp_port.h"
#include "digitizer/zvh_state.h"
#include "platform/hw/bus_access.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_dsy.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/pai.h"
#include "platform/hw/rax_access.h"
#include "platform/sys_log.h"
#include "platform/time_tag.h"
#include "shellSym.h"
#include "taskLib.h"
#include "trigger/supervisor/trig_supervisor.h"

int32_t fastZvhOpWrites = 0;
int32_t powerKill = 1;
int32_t zvhFlushDebug = 0;
int32_t zvhFlushUsingHwDma = 0;
int32_t zvhFlushWords = 1;
int32_t zvhFlushPrint = 0;
int32_t flushCnt = 0;
int32_t zvhBlankDebugIt = 0;
int32_t checkRecording = 0;
int32_t zvhFlushMaxPasses = 100000;
int32_t zvhSyncdMaxReads = 1000;

ZvhEventRecord zvhEventRing[ZVH_EVENT_RING] = {};
int32_t circleCheck = 0;

namespace {

constexpr int32_t kAllDemuxes = 15;
constexpr uint32_t kOn = 0x00268004;
constexpr uint32_t kYt = 0x000E0004;
constexpr uint32_t kXy = 0x000DC004;
constexpr uint32_t kXyz = 0x0058C004;
constexpr int32_t kDmaGoing = 7;
constexpr int32_t kRastIdleAfterStop = 0x81;
constexpr int32_t kRequestingBit = 1 << 6;
constexpr int32_t kEtSequencing = 1 << 13;

// Direct-store addresses of demux k (1 to 4): its 4 KB block, RASTEVENTW and RASTCTRL.
constexpr uint32_t kDemuxBlock = 0x80104000u;
constexpr uint32_t kRastEventWOffset = 0xDC;
constexpr uint32_t kRastCtrlOffset = 0x158;

uint32_t blockOf(int k) { return kDemuxBlock + 0x1000u * static_cast<uint32_t>(k - 1); }

using demuxio::rd;
using demuxio::wr;

bool selected(int32_t mask, int k) { return (mask & (1 << (k - 1))) != 0; }

int instanceOf(int32_t id) { return demuxInstanceOf(id); }

bool reportedSyncdLimit = false;
bool reportedFlushLimit = false;

// Reads a machine state field until two consecutive reads agree.
int32_t syncdRead(DemuxRegisterIndex r, int32_t id)
{
    const int instance = instanceOf(id);
    int32_t last = rd(r, instance);
    for (int32_t n = 0; n < zvhSyncdMaxReads; ++n) {
        const int32_t now = rd(r, instance);
        if (now == last)
            return now;
        last = now;
    }
    if (!reportedSyncdLimit) {
        reportedSyncdLimit = true;
        SYS_logMsg("zvh: machine state of demux id 0x%x never read the same twice in %d reads\n", id,
                   zvhSyncdMaxReads);
    }
    return -1;
}

bool ytEtRange()
{
    return zvhState.dsyMode == static_cast<int32_t>(kYt) && zvhState.timePerDiv >= 0 &&
           zvhState.timePerDiv <= ZVH_LAST_ET_INDEX;
}

void participantsDspSetup()
{
    const bool realTime = zvhState.timePerDiv > ZVH_LAST_ET_INDEX;
    dspR1Set(kAllDemuxes, 26, realTime ? 0x41B00 : 0x43000);
    dspRegSet(kAllDemuxes, 0x1F00, 0x1919);
    if (realTime) {
        dspRegSet(kAllDemuxes, 0x2100, 1);
    } else {
        const int32_t count = (usedBufs ? usedBufs->count : 0) & 0xFE;
        wr(DEMUX_BUFSPERBANK, 0, count);
        dspRegSet(kAllDemuxes, 0x2100, static_cast<UINT32>(count));
    }
    zvhSetAgStartStop(zvhState.timePerDiv);
}

}  // namespace

void zvhWait() { wasteMicroseconds(static_cast<UINT32>(pdWait)); }

void zvhTaskDelay(int32_t ticks) { taskDelay(ticks); }

void zvhForceTrigger() { forceTrigger(); }

void rastOp(int32_t mask, int32_t code)
{
    if ((mask & kAllDemuxes) == kAllDemuxes) {
        wr(DEMUX_RASTEVENTW, 0, code & 0xFFFF);
        return;
    }
    if (fastZvhOpWrites) {
        for (int k = 1; k <= 4; ++k)
            if (selected(mask, k))
                storeToPCI(blockOf(k) + kRastEventWOffset, static_cast<uint32_t>(code & 0xFFFF));
        return;
    }
    if ((mask & kAllDemuxes) == 0)
        return;
    for (int k = getBeginLoop(mask); k <= getEndLoop(mask); ++k)
        if (selected(mask, k))
            wr(DEMUX_RASTEVENTW, k, code & 0xFFFF);
}

void startRast(int32_t mask) { rastOp(mask, RAST_OP_START_RAST); }
void clearRast(int32_t mask) { rastOp(mask, RAST_OP_CLEAR); }
void decayRast(int32_t mask) { rastOp(mask, RAST_OP_DECAY); }
void startMap(int32_t mask) { rastOp(mask, RAST_OP_START_MAP); }
void startDma(int32_t mask) { rastOp(mask, RAST_OP_DMA); }
void stopGss(int32_t mask) { rastOp(mask, RAST_OP_STOP_GSS); }
void callMapPoints(int32_t mask) { rastOp(mask, RAST_OP_MAP_POINTS); }
void callBankSwitch(int32_t mask) { rastOp(mask, RAST_OP_BANK_SWITCH); }
void callEatNibs(int32_t mask) { rastOp(mask, RAST_OP_EAT_NIBS); }
void callTpos(int32_t mask) { rastOp(mask, RAST_OP_TPOS); }

void loadMaxCountToAcqCounter(int32_t count)
{
    wr(DEMUX_INT_REG, 0, 64);   // clears the acquisition-count semaphore
    dspRegSet(kAllDemuxes, 0x2200, static_cast<UINT32>(count));
}

void startGss(int32_t mask)
{
    for (int k = 1; k <= 4; ++k)
        if (!selected(mask, k))
            wr(DEMUX_RASTKILL, k, 1);
    zvhWait();
    loadMaxCountToAcqCounter(zvhState.maxAcqCount);
    rastOp(kAllDemuxes, RAST_OP_START_GSS);
}

void rastKill(int32_t mask)
{
    if (fastZvhOpWrites) {
        std::vector<std::pair<int, uint32_t>> kept;
        for (int k = 1; k <= 4; ++k) {
            if (!selected(mask, k))
                continue;
            const uint32_t word = readFromPCI(blockOf(k) + kRastCtrlOffset);
            storeToPCI(blockOf(k) + kRastCtrlOffset, word | 1u);
            kept.emplace_back(k, word);
        }
        zvhWait();
        for (const auto& [k, word] : kept)
            storeToPCI(blockOf(k) + kRastCtrlOffset, word & 0xFFFEu);
        return;
    }
    for (int k = 1; k <= 4; ++k)
        if (selected(mask, k))
            wr(DEMUX_RASTKILL, k, 1);
    zvhWait();
    for (int k = 1; k <= 4; ++k)
        if (selected(mask, k))
            wr(DEMUX_RASTKILL, k, 0);
}

int32_t syncdRastMachState(int32_t id) { return syncdRead(DEMUX_RMSTATE, id); }

int32_t syncdAcqMachState(int32_t id) { return syncdRead(DEMUX_AMSTATE, id); }

int32_t etGssActive(int32_t id)
{
    if (rd(DEMUX_GSSCTRL, instanceOf(id)) & kEtSequencing)
        return syncdAcqMachState(id) != 0;
    const int32_t rm = syncdRastMachState(id);
    return rm != 0 && rm != kRastIdleAfterStop;
}

int32_t etStillRunning()
{
    if (etGssActive(1) || etGssActive(2))
        return 1;
    if (!prellux2Plus2Present && (etGssActive(4) || etGssActive(8)))
        return 1;
    return 0;
}

int32_t orOfGssActives()
{
    const int32_t mask = onDMUXS();
    for (int k = 1; k <= 4; ++k)
        if (selected(mask, k) && rd(DEMUX_GSSACTIVE, k))
            return 1;
    return 0;
}

int32_t runningStopGss()
{
    if (!orOfGssActives())
        return 0;
    const int32_t participants = onDMUXS();
    stopGss(participants);
    for (int pass = 0; pass < 10; ++pass) {
        zvhTaskDelay(5);
        const bool idle = ytEtRange() ? etStillRunning() == 0 : orOfGssActives() == 0;
        if (idle)
            break;
    }
    rastKill(participants);
    return 1;
}

void zvhSetAgStartStop(int32_t index)
{
    const int32_t start = index <= ZVH_LAST_ET_INDEX ? 8576 : 8408;
    const int32_t end = (usedBufs ? usedBufs->size : 0) / 32 + start - 1;
    wr(DEMUX_AGSTARTMSB, 0, 0);
    wr(DEMUX_AGSTARTLSB, 0, start);
    wr(DEMUX_AGSTOPMSB, 0, (end >> 16) & 7);
    wr(DEMUX_AGSTOPLSB, 0, end & 0xFFFF);
}

void runningStartGss()
{
    participantsDspSetup();
    startGss(onDMUXS());
}

void setupStopAfter(uint32_t mode, int32_t count)
{
    zvhState.stopAfterCount = count;
    zvhState.stopAfterMode = static_cast<int32_t>(mode);
    runningStopGss();
    rastKill(onDMUXS());
    freezeAcq();
    wr(DEMUX_GSSMAPDEADLINE, 0, mode == kOn ? count * 10 : 150);
}

// Element 2 (most significant) over element 1, read until two readings agree.
uint32_t getMsbsTimeStamp(int32_t id)
{
    const int instance = instanceOf(id);
    auto once = [instance] {
        return (static_cast<uint32_t>(rd(DEMUX_TIMESTAMP, instance, 2) & 0xFFFF) << 16) |
               static_cast<uint32_t>(rd(DEMUX_TIMESTAMP, instance, 1) & 0xFFFF);
    };
    uint32_t last = once();
    for (int32_t n = 0; n < zvhSyncdMaxReads; ++n) {
        const uint32_t now = once();
        if (now == last)
            return now;
        last = now;
    }
    return last;   // a time marker only: the latest reading serves
}

void recordEvents(int32_t id)
{
    if (!checkRecording)
        return;
    const int instance = instanceOf(id);
    ZvhEventRecord& e = zvhEventRing[circleCheck];
    e.whoChecked = static_cast<uint16_t>(id);
    e.whenChecked = static_cast<uint16_t>(getMsbsTimeStamp(id));
    e.rastEvCheck = static_cast<uint16_t>(rd(DEMUX_RASTEVENTR, instance));
    e.gssOtherCheck = static_cast<uint16_t>(rd(DEMUX_GSSOTHERDIAG, instance));
    e.rastMapCheck = static_cast<uint16_t>(rd(DEMUX_RASTMAPMACHDIAGREG, instance));
    e.acqCheck = static_cast<uint16_t>(rd(DEMUX_ACQMACHDIAG, instance));
    circleCheck = circleCheck >= ZVH_EVENT_RING - 1 ? 0 : circleCheck + 1;
}

int32_t checkDmaEmpty(int32_t mask)
{
    int32_t going = 0;
    for (int k = 1; k <= 4; ++k) {
        if (!selected(mask, k) || rd(DEMUX_MMSTATE, k) != kDmaGoing)
            continue;
        going = 1;
        if (zvhFlushDebug) {
            const long bit = 1L << (k - 1);
            std::printf("Demux %ld mmDmaGoing, ", bit);
            if (rd(DEMUX_RASTEVENTR, k) & kRequestingBit)
                std::printf("Demux %ld requesting, ", bit);
            else
                std::printf("Demux %ld *NOT* requesting, ", bit);
        }
    }
    return going;
}

int32_t checkForADemuxRequesting(int32_t mask)
{
    for (int k = 1; k <= 4; ++k)
        if (selected(mask, k) && (rd(DEMUX_RASTEVENTR, k) & kRequestingBit))
            return 1;
    return 0;
}

int32_t zvhFlushDmaBuffer()
{
    const int32_t mask = onDMUXS();
    int32_t count = 0;
    int32_t last = 0;
    int32_t passes = 0;
    std::vector<uint16_t> scratch;
    while (checkDmaEmpty(mask)) {
        // A map machine left in DMA with no demux requesting would keep this loop
        // polling for ever: give up after a bound and say so.
        if (passes++ >= zvhFlushMaxPasses) {
            SYS_logMsg("zvhFlushDmaBuffer: DMA still going after %d passes, %d words flushed; given up\n",
                       zvhFlushMaxPasses, count);
            if (!reportedFlushLimit)
                std::printf("zvhFlushDmaBuffer: DMA still going after %ld passes; given up\n",
                            static_cast<long>(zvhFlushMaxPasses));
            reportedFlushLimit = true;
            return -1;
        }
        if (zvhFlushUsingHwDma) {
            const int32_t words = zvhFlushWords > 0 ? zvhFlushWords : 1;
            scratch.assign(static_cast<size_t>(words), 0);
            paiDmaFromDemuxLinear(scratch.data(), words, 1);
            last = scratch.back();
            ++count;
        } else if (checkForADemuxRequesting(mask)) {
            last = rd(DEMUX_DMADATA, 0) & 0xFFFF;
            ++count;
        }
        if (zvhFlushDebug)
            std::printf("DmaData[%ld]: %4x\n", static_cast<long>(count), static_cast<unsigned>(last));
    }
    if (count > 0) {
        ++flushCnt;
        if (zvhFlushPrint)
            std::printf("* %ld Flush %ld Words  *****\n\n", static_cast<long>(flushCnt), static_cast<long>(count));
    }
    return count;
}

int32_t zvhGetDMABufferFullCount(int32_t mask)
{
    int32_t n = 0;
    for (int k = 1; k <= 4; ++k)
        if (selected(mask, k) && rd(DEMUX_DMABUFFERFULL, k) == 1)
            ++n;
    return n;
}

int32_t zvhNumberOfBlankMaps(int32_t mask)
{
    int32_t n = 0;
    for (int k = 1; k <= 4; ++k)
        if (selected(mask, k) && rd(DEMUX_DOINGANULL, k) == 1)
            ++n;
    if (zvhBlankDebugIt)
        std::printf("#blanks: %ld\n", static_cast<long>(n));
    return n;
}

void rastAtHalf(int32_t id)
{
    const int instance = instanceOf(id);
    wr(DEMUX_RAMCONFIG, instance, 0x4200);
    wr(DEMUX_PIPECONTROL, instance, 0);
    wr(DEMUX_DIAGREG, instance, 0x1200);
    wr(DEMUX_RASTCTRL, instance, 0xE8);
    raxWrite(gtlRegister(GTL_DRAVOCREG), 0, 0, 9, nullptr);
}

void rastAtFull(int32_t id)
{
    const int instance = instanceOf(id);
    wr(DEMUX_DIAGREG, instance, 0x200);
    wr(DEMUX_PIPECONTROL, instance, 0);
    wr(DEMUX_RAMCONFIG, instance, 0x7000);
    wr(DEMUX_RASTCTRL, instance, 0x8080);
    raxWrite(gtlRegister(GTL_DRAVOCREG), 0, 0, 3, nullptr);
}

void setupAcqDravoc()
{
    raxWrite(gtlRegister(GTL_DRAVOCREG), 0, 0, 9, nullptr);
    raxWrite(gtlRegister(GTL_FASTBRAT), 0, 0, 1, nullptr);
}

void startZvh(uint32_t format, int32_t numXys)
{
    rastKill(onDMUXS());
    freezeAcq();
    setupAcqDravoc();
    if (powerKill) {
        void (*const kick[])(int32_t) = {startGss, rastKill, startRast, rastKill,
                                         startMap, rastKill, startDma,  rastKill};
        for (auto step : kick) {
            zvhWait();
            step(kAllDemuxes);
            zvhWait();
        }
    }
    if (!usedBufs) {
        SYS_logMsg("SDT error: handleAcqRun() called before processChanges()\n");
        return;
    }
    zvhState.numXys = numXys;
    if (format == kYt) {
        runningStartGss();
        startHastlume();
    } else if (format == kXy || format == kXyz) {
        startGss(onDMUXS());
        startAnAcq();
        zvhForceTrigger();
    }
}

void startZvhUsingMode() { startZvh(static_cast<uint32_t>(zvhState.dsyMode), zvhState.numXys); }

void singleTrigTrack()
{
    freezeAcq();
    participantsDspSetup();
    // rollingBruskMapSeq belongs to the raster set-up; a single run starts it at 0.
    startGss(onDMUXS());
    startAnAcq();
    const RaxRegister* counter = dsyRegister(DSY_DMAXfrCntLo);
    const bool atFull = raxRead(counter, 0, 0) == 25200;
    for (int polls = 0; polls < 10000; ++polls) {
        zvhTaskDelay(5);
        if ((raxRead(counter, 0, 0) == 25200) != atFull)
            break;
    }
    rastKill(onDMUXS());
    trigStuff();
    gtlIIcompRes();
}

SHELL_FUNC(zvhWait);
SHELL_FUNC(zvhTaskDelay);
SHELL_FUNC(zvhForceTrigger);
SHELL_FUNC(rastOp);
SHELL_FUNC(startRast);
SHELL_FUNC(clearRast);
SHELL_FUNC(decayRast);
SHELL_FUNC(startMap);
SHELL_FUNC(startDma);
SHELL_FUNC(startGss);
SHELL_FUNC(stopGss);
SHELL_FUNC(callMapPoints);
SHELL_FUNC(callBankSwitch);
SHELL_FUNC(callEatNibs);
SHELL_FUNC(callTpos);
SHELL_FUNC(loadMaxCountToAcqCounter);
SHELL_FUNC(rastKill);
SHELL_FUNC(syncdRastMachState);
SHELL_FUNC(syncdAcqMachState);
SHELL_FUNC(etGssActive);
SHELL_FUNC(etStillRunning);
SHELL_FUNC(orOfGssActives);
SHELL_FUNC(runningStopGss);
SHELL_FUNC(runningStartGss);
SHELL_FUNC(setupStopAfter);
SHELL_FUNC(zvhSetAgStartStop);
SHELL_FUNC(getMsbsTimeStamp);
SHELL_FUNC(recordEvents);
SHELL_FUNC(checkDmaEmpty);
SHELL_FUNC(checkForADemuxRequesting);
SHELL_FUNC(zvhFlushDmaBuffer);
SHELL_FUNC(zvhGetDMABufferFullCount);
SHELL_FUNC(zvhNumberOfBlankMaps);
SHELL_FUNC(rastAtHalf);
SHELL_FUNC(rastAtFull);
SHELL_FUNC(setupAcqDravoc);
SHELL_FUNC(startZvh);
SHELL_FUNC(startZvhUsingMode);
SHELL_FUNC(singleTrigTrack);
SHELL_VAR(fastZvhOpWrites);
SHELL_VAR(powerKill);
SHELL_VAR(zvhFlushDebug);
SHELL_VAR(zvhFlushUsingHwDma);
SHELL_VAR(zvhFlushWords);
SHELL_VAR(zvhFlushPrint);
SHELL_VAR(flushCnt);
SHELL_VAR(zvhBlankDebugIt);
SHELL_VAR(checkRecording);
SHELL_VAR(zvhFlushMaxPasses);
SHELL_VAR(zvhSyncdMaxReads);
SHELL_VAR(circleCheck);
