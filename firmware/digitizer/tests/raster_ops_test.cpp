// Raster operations and the sequencer's control against the simulated demultiplexers'
// raster, map, acquisition and sequencer machines.
#include "digitizer/raster_ops.h"

#include <gtest/gtest.h>

#include "acqboard_registers.h"
#include "acquisition/horizontal/acq_setup_records.h"
#include "demux_dsp_sim.h"
#include "demux_raster_sim.h"
#include "digitizer/zvh_state.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/system_stability.h"

namespace {

constexpr uint32_t kOn = 0x00268004;
constexpr uint32_t kOff = 0x00264004;
constexpr uint32_t kYt = 0x000E0004;
constexpr uint32_t kXy = 0x000DC004;

using Ops = std::vector<RasterOpSeen>;

// The index k numbers the demuxes from 1, while the demuxRasterSim calls number them from 0:
// rd(DEMUX_GSSACTIVE, 1) and demuxRasterSimKills(0) look at the same demux.
int32_t rd(DemuxRegisterIndex r, int k) { return raxRead(demuxRegister(r), k, 0); }

// The register layer, the simulator and the globals outlive a single test, so SetUp puts back what
// the tests change and TearDown releases what could hang or mislead the next one.
class RasterOps : public ::testing::Test {
protected:
    void SetUp() override
    {
        raxInit();
        initSysWaiter();
        acqboardRegistersInstall();
        demuxDspSimInstall();
        rastKill(15);   // no demux left held in a kill by an earlier start
        demuxRasterSimReset();
        // Bit 13 of GSSCTRL switches etGssActive to its ET rule. SequencerActivityByMachineState
        // sets it, so it is cleared on each demux here.
        for (int k = 1; k <= 4; ++k)
            raxWrite(demuxRegister(DEMUX_GSSCTRL), k, 0, 0, nullptr);
        // One digitizer per channel; channel 1 on, YT at 40 us/div.
        for (int ch = 0; ch < 4; ++ch)
            for (int j = 0; j < TSETUP_DEMUX_IDS; ++j)
                tSetup.chanDemuxIds[ch][j] = j == 0 ? 1 << ch : 0;
        zvhState.dsyMode = static_cast<int32_t>(kYt);
        zvhState.chansOn = 1;
        zvhState.timePerDiv = 18;
        fastZvhOpWrites = 0;
        // While powerKill is nonzero, startZvh without a set-up issues its kick sequence; at 0 it
        // issues nothing. StartZvhNeedsASetUp clears it, so it has to be set again here.
        powerKill = 1;
    }
    // A held machine state stays until it is released with -1. Without this a raster machine held
    // at 2 would look busy to the next test's stop, and a flush bound of 200 passes would stay in
    // force.
    void TearDown() override
    {
        fastZvhOpWrites = 0;
        zvhFlushMaxPasses = 100000;
        for (int d = 0; d < 4; ++d) {
            for (RasterMachine m : {RasterMachine::Raster, RasterMachine::Map, RasterMachine::Acquisition})
                demuxRasterSimHold(d, m, -1);
            demuxRasterSimKeepRequesting(d, false);
        }
    }
    // Returns the operations logged after the first n. Callers take n just before the action, so
    // earlier traffic doesn't count: with n = 7 and two new operations, entries 7 and 8 come back.
    // The min keeps the start iterator inside the log if it has become shorter than n.
    static Ops opsSince(size_t n)
    {
        const Ops all = demuxRasterSimOps();
        return Ops(all.begin() + static_cast<long>(std::min(n, all.size())), all.end());
    }
    // The kill counts are running totals, so tests compare a snapshot from before with one from
    // after. Element d belongs to demux d + 1.
    static std::vector<int32_t> kills()
    {
        return {demuxRasterSimKills(0), demuxRasterSimKills(1), demuxRasterSimKills(2), demuxRasterSimKills(3)};
    }
};

// Mask 15 is one broadcast store; any other mask stores on each selected demux only,
// through the register layer or, with fastZvhOpWrites, directly at the demux block.
TEST_F(RasterOps, OperationsReachTheSelectedDemuxesOnly)
{
    // Bit k - 1 of the mask selects demux k. Each expected entry is {demux, code}, where demux 0
    // means the broadcast store: mask 10 is binary 1010 and gives entries for demuxes 2 and 4,
    // while mask 15 gives a single entry for 0.
    struct Case {
        int32_t mask, code, fast;
        Ops seen;
    };
    const Case cases[] = {
        {15, 0x0100, 0, {{0, 0x0100}}},
        {15, 0x0003, 1, {{0, 0x0003}}},
        {5, 0x1000, 0, {{1, 0x1000}, {3, 0x1000}}},
        {10, 0x0080, 0, {{2, 0x0080}, {4, 0x0080}}},
        {5, 0x2000, 1, {{1, 0x2000}, {3, 0x2000}}},
        {8, 0x8000, 1, {{4, 0x8000}}},
        {0, 0x0001, 0, {}},
    };
    for (const Case& c : cases) {
        fastZvhOpWrites = c.fast;
        const size_t n = demuxRasterSimOps().size();
        rastOp(c.mask, c.code);
        EXPECT_EQ(c.seen, opsSince(n)) << "mask " << c.mask << " fast " << c.fast;
    }

    // The named operations carry their codes.
    struct Named {
        void (*op)(int32_t);
        uint16_t code;
    };
    const Named named[] = {{startRast, 0x1},      {clearRast, 0x3},     {decayRast, 0x5},
                           {startMap, 0x8},       {startDma, 0x80},     {stopGss, 0x400},
                           {callMapPoints, 0x1000}, {callBankSwitch, 0x2000}, {callEatNibs, 0x4000},
                           {callTpos, 0x8000}};
    fastZvhOpWrites = 0;
    for (const Named& op : named) {
        const size_t n = demuxRasterSimOps().size();
        // Mask 2 selects demux 2 alone, so each named operation must log exactly one entry.
        op.op(2);
        EXPECT_EQ(Ops({{2, op.code}}), opsSince(n)) << std::hex << op.code;
    }
}

TEST_F(RasterOps, KillPulsesTheSelectedDemuxesInBothForms)
{
    for (int32_t fast : {0, 1}) {
        fastZvhOpWrites = fast;
        // All four raster machines are started first, so that a demux the kill reaches (state 0)
        // can be told from one it leaves alone (state 1).
        startRast(15);
        const auto before = kills();
        rastKill(6);
        const auto after = kills();
        // Mask 6 is binary 0110: demuxes 2 and 3, which are elements 1 and 2 of the snapshot.
        EXPECT_EQ(std::vector<int32_t>({before[0], before[1] + 1, before[2] + 1, before[3]}), after) << fast;
        EXPECT_EQ(1, rd(DEMUX_RMSTATE, 1));
        EXPECT_EQ(0, rd(DEMUX_RMSTATE, 2));
        EXPECT_EQ(0, rd(DEMUX_RASTKILL, 2)) << "the pulse ends low";
        rastKill(15);
    }
}

// startGss kills the demuxes outside the mask, loads the acquisition counters, then
// starts every sequencer with one broadcast.
TEST_F(RasterOps, StartGssKillsTheOthersThenBroadcasts)
{
    zvhState.maxAcqCount = 80000;
    const auto before = kills();
    const size_t n = demuxRasterSimOps().size();
    startGss(5);
    const auto after = kills();
    // The demuxes outside mask 5 are those of mask 10, numbers 2 and 4, hence one more kill in
    // elements 1 and 3.
    EXPECT_EQ(std::vector<int32_t>({before[0], before[1] + 1, before[2], before[3] + 1}), after);
    EXPECT_EQ(Ops({{0, 0x0100}}), opsSince(n));
    for (int k = 1; k <= 4; ++k) {
        // The start is a broadcast and reaches all four demuxes, so only the kill before it keeps
        // 2 and 4 idle. The acquisition counter is loaded in all four, killed or not.
        EXPECT_EQ(k % 2, rd(DEMUX_GSSACTIVE, k)) << "a killed demux stays idle: " << k;
        EXPECT_EQ(80000u, demuxDspSimRegister(k - 1, 0x22)) << "acquisition counter " << k;
    }
    // The start leaves demuxes 2 and 4 held in their kill; a full pulse, which ends low, frees
    // them and stops 1 and 3.
    rastKill(15);
}

TEST_F(RasterOps, RunningStopTouchesNothingWhenIdleAndGivesUpAfterTenPasses)
{
    rastKill(15);
    size_t n = demuxRasterSimOps().size();
    auto before = kills();
    // The result tells whether anything was running: 0 here, with no operation and no kill, and 1
    // below, even when the wait is given up.
    EXPECT_EQ(0, runningStopGss());
    EXPECT_EQ(Ops{}, opsSince(n));
    EXPECT_EQ(before, kills());

    // A running sequencer on the participant (demux 1): stopped, then killed.
    startGss(1);
    n = demuxRasterSimOps().size();
    before = kills();
    EXPECT_EQ(1, runningStopGss());
    EXPECT_EQ(Ops({{1, 0x0400}}), opsSince(n));
    EXPECT_EQ(before[0] + 1, kills()[0]);
    EXPECT_EQ(0, rd(DEMUX_GSSACTIVE, 1));

    // In the ET range a raster machine that never goes idle: ten waits, then the kill.
    zvhState.timePerDiv = 3;
    startGss(1);
    // Raster state 2 never changes while held, so only the limit on the waits lets runningStopGss
    // return.
    demuxRasterSimHold(0, RasterMachine::Raster, 2);
    before = kills();
    EXPECT_EQ(1, runningStopGss());
    EXPECT_EQ(before[0] + 1, kills()[0]);
}

TEST_F(RasterOps, SequencerActivityByMachineState)
{
    struct Case {
        bool etSequencing;
        int32_t rm, am;
        int32_t active;
    };
    // Without ET sequencing the raster machine decides: 0 and 0x81 are idle, 2 and 0x80 active,
    // and acquisition state 5 is ignored. With it the acquisition machine decides: raster state 2
    // with acquisition 0 is idle, raster 0 with acquisition 3 active.
    const Case cases[] = {
        {false, 0, 5, 0}, {false, 0x81, 0, 0}, {false, 2, 0, 1}, {false, 0x80, 0, 1},
        {true, 2, 0, 0},  {true, 0, 3, 1},
    };
    for (const Case& c : cases) {
        raxWrite(demuxRegister(DEMUX_GSSCTRL), 2, 0, c.etSequencing ? 1 << 13 : 0, nullptr);
        demuxRasterSimHold(1, RasterMachine::Raster, c.rm);
        demuxRasterSimHold(1, RasterMachine::Acquisition, c.am);
        EXPECT_EQ(c.rm, syncdRastMachState(2));
        EXPECT_EQ(c.active, etGssActive(2)) << "rm " << c.rm << " am " << c.am << " et " << c.etSequencing;
        EXPECT_EQ(c.active, etStillRunning());
    }
    // Demuxes 3 and 4 count only when present.
    demuxRasterSimHold(1, RasterMachine::Raster, 0);
    // Demux 2 is made idle under the non-ET rule, so that the answer below depends on demux 4
    // alone.
    demuxRasterSimHold(1, RasterMachine::Acquisition, 0);
    raxWrite(demuxRegister(DEMUX_GSSCTRL), 2, 0, 0, nullptr);
    demuxRasterSimHold(3, RasterMachine::Raster, 2);
    EXPECT_EQ(1, etStillRunning());
    // Setting this flag takes demuxes 3 and 4 out of the count. Neither SetUp nor TearDown resets
    // it, so it is cleared again right after the check.
    prellux2Plus2Present = 1;
    EXPECT_EQ(0, etStillRunning());
    prellux2Plus2Present = 0;
}

TEST_F(RasterOps, StopAfterSetsTheMapDeadline)
{
    struct Case {
        uint32_t mode;
        int32_t count, deadline;
    };
    // In mode kOn the deadline is ten times the count: 20 gives 200 and 3 gives 30. With kOff or
    // mode 0 a count of 20 gives 150.
    const Case cases[] = {{kOn, 20, 200}, {kOff, 20, 150}, {kOn, 3, 30}, {0, 20, 150}};
    for (const Case& c : cases) {
        // No case expects 0x1234, so a deadline that setupStopAfter fails to write cannot pass by
        // being left over.
        raxWrite(demuxRegister(DEMUX_GSSMAPDEADLINE), 0, 0, 0x1234, nullptr);
        startGss(1);
        setupStopAfter(c.mode, c.count);
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(c.deadline, rd(DEMUX_GSSMAPDEADLINE, k)) << c.mode << " " << c.count;
        EXPECT_EQ(c.count, zvhState.stopAfterCount);
        EXPECT_EQ(static_cast<int32_t>(c.mode), zvhState.stopAfterMode);
        EXPECT_EQ(0, rd(DEMUX_GSSACTIVE, 1)) << "stopped";
        EXPECT_EQ(1, raxRead(gtlRegister(GTL_ACQINIT), 0, 0)) << "frozen";
    }
}

// Without a set-up the kick sequence still runs, then nothing starts.
TEST_F(RasterOps, StartZvhNeedsASetUp)
{
    // A null usedBufs is how startZvh sees that there is no set-up.
    usedBufs = nullptr;
    size_t n = demuxRasterSimOps().size();
    startZvh(kYt, 0);
    EXPECT_EQ(Ops({{0, 0x100}, {0, 0x1}, {0, 0x8}, {0, 0x80}}), opsSince(n));
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(0, rd(DEMUX_GSSACTIVE, k)) << k;
        EXPECT_EQ(0, rd(DEMUX_RMSTATE, k)) << k;
    }

    powerKill = 0;
    n = demuxRasterSimOps().size();
    startZvh(kYt, 0);
    EXPECT_EQ(Ops{}, opsSince(n));

    // With a set-up: YT starts the participants' sequencers and the fast acquisition;
    // XY starts them and one forced acquisition.
    ASSERT_TRUE(findUsedBufsUsedTimes(18, 0, 6336, 5000, 1));
    // Channels 1 and 2 are on, and SetUp gave each channel the demux of its own number, so demuxes
    // 1 and 2 take part.
    zvhState.chansOn = 0x3;
    n = demuxRasterSimOps().size();
    startZvh(kYt, 0);
    EXPECT_EQ(Ops({{0, 0x100}}), opsSince(n));
    EXPECT_EQ(1, rd(DEMUX_GSSACTIVE, 1));
    EXPECT_EQ(1, rd(DEMUX_GSSACTIVE, 2));
    EXPECT_EQ(0, rd(DEMUX_GSSACTIVE, 3)) << "killed before the broadcast";
    EXPECT_EQ(1, raxRead(gtlRegister(GTL_HASTLUMEEN), 0, 0));
    EXPECT_EQ(8408, rd(DEMUX_AGSTARTLSB, 1));
    // The stop address is inclusive: 6336 / 32 = 198 locations from 8408 end at 8605.
    EXPECT_EQ(6336 / 32 + 8408 - 1, rd(DEMUX_AGSTOPLSB, 1));
    EXPECT_EQ(9, raxRead(gtlRegister(GTL_DRAVOCREG), 0, 0));

    zvhState.dsyMode = static_cast<int32_t>(kXy);
    zvhState.chansOn = 0x1;
    startZvh(kXy, 1);
    EXPECT_EQ(1, zvhState.numXys);
    EXPECT_EQ(1, rd(DEMUX_GSSACTIVE, 1));
    // Demux 2 was running after the YT start, so this also shows that a new start ends a sequencer
    // no longer taking part.
    EXPECT_EQ(0, rd(DEMUX_GSSACTIVE, 2));
    EXPECT_EQ(0, raxRead(gtlRegister(GTL_HASTLUMEEN), 0, 0)) << "one normal acquisition";
    rastKill(15);
    // The set-up made above is dropped because SetUp does not touch usedBufs.
    usedBufs = nullptr;
}

// The flush drains a requesting DMA; a map machine kept in DMA with nobody
// requesting ends at the pass bound instead of polling for ever.
TEST_F(RasterOps, FlushDrainsTheDmaAndIsBounded)
{
    startRast(1);
    demuxRasterSimSetDmaWords(5);
    startDma(1);
    EXPECT_EQ(1, checkDmaEmpty(1));
    EXPECT_EQ(0, checkDmaEmpty(2));
    EXPECT_EQ(1, checkForADemuxRequesting(0xF));
    const int32_t flushes = flushCnt;
    // The flush returns the number of words it read, 0 when no DMA is going and -1 when it reaches
    // zvhFlushMaxPasses.
    EXPECT_EQ(5, zvhFlushDmaBuffer());
    EXPECT_EQ(flushes + 1, flushCnt);
    EXPECT_EQ(0, rd(DEMUX_MMSTATE, 1));
    EXPECT_EQ(0, checkForADemuxRequesting(0xF));
    EXPECT_EQ(0, zvhFlushDmaBuffer()) << "nothing going, nothing flushed";
    demuxRasterSimSetDmaWords(16);

    zvhFlushMaxPasses = 200;
    // Map state 7 is the DMA state; held there, the machine never finishes, so only the bound of
    // 200 passes ends the flush.
    demuxRasterSimHold(0, RasterMachine::Map, 7);
    const int32_t read = demuxRasterSimDmaWordsRead(0);
    EXPECT_EQ(-1, zvhFlushDmaBuffer());
    EXPECT_EQ(read, demuxRasterSimDmaWordsRead(0)) << "no request, no reads";

    demuxRasterSimKeepRequesting(0, true);
    EXPECT_EQ(-1, zvhFlushDmaBuffer()) << "requesting but never leaving DMA";
}

TEST_F(RasterOps, EventRingWrapsAfterAHundred)
{
    checkRecording = 0;
    const int32_t at = circleCheck;
    recordEvents(1);
    EXPECT_EQ(at, circleCheck);
    checkRecording = 1;
    // Two events from index 98 fill entries 98 and 99, and the index then wraps to 0.
    circleCheck = 98;
    demuxRasterSimHold(1, RasterMachine::Raster, 0x81);
    recordEvents(2);
    EXPECT_EQ(2, zvhEventRing[98].whoChecked);
    // The raster machine's state sits above the low eight bits of rastMapCheck.
    EXPECT_EQ(0x81, zvhEventRing[98].rastMapCheck >> 8);
    recordEvents(2);
    EXPECT_EQ(0, circleCheck);
    checkRecording = 0;
}

}  // namespace
