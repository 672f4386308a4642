// The demultiplexers' acquisition side driven through the bus as the processor
// drives it: per-frame arming and trigger latching, the done interrupt and its
// enable, DSP program 10 over a dealt sequence, its abort, and the DMA window.
#include "demux_acq_sim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "../src/demux_board.h"
#include "acq_trigger_sim.h"
#include "acqboard.h"
#include "demux_clock_sim.h"
#include "demux_dsp_sim.h"
#include "pai_sim.h"
#include "sysLib.h"
#include "tickLib.h"
#include "vMemLib.h"
#include "vxsim.h"

namespace {

using acqboard::btlField;
using acqboard::demuxField;
using acqboard::FieldPlace;
using namespace std::chrono_literals;

constexpr UINT32 kGtl = ACQBOARD_GTL_BASE;
constexpr int kAll = -1;

UINT32 swap(UINT32 v) { return __builtin_bswap32(v); }
UINT32 busLoad(UINT32 a) { return swap(acqboardBusLoad(a)); }
void busStore(UINT32 a, UINT32 v) { acqboardBusStore(a, swap(v)); }

UINT32 demuxAddress(int demux, UINT32 word)
{
    return (demux == kAll ? ACQBOARD_DEMUX_BROADCAST : ACQBOARD_DIGA_BASE + 0x1000u * demux) + 4 * word;
}

UINT32 get(int demux, FieldPlace f, UINT32 member = 0)
{
    return (busLoad(demuxAddress(demux, f.word + member)) & f.mask()) >> f.bit;
}

void set(int demux, FieldPlace f, UINT32 value, UINT32 member = 0)
{
    const UINT32 a = demuxAddress(demux == kAll ? 0 : demux, f.word + member);
    const UINT32 word = (busLoad(a) & ~f.mask()) | ((value << f.bit) & f.mask());
    busStore(demuxAddress(demux, f.word + member), word);
}

UINT32 btl(FieldPlace f) { return (busLoad(ACQBOARD_BTL_BASE + 4 * f.word) & f.mask()) >> f.bit; }
UINT32 gtl(UINT32 word) { return busLoad(kGtl + 4 * word); }
void acqInit(bool high) { busStore(kGtl + 4 * 0x45, high ? 1 : 0); }

constexpr UINT32 kStatusWord = 0x16;
UINT32 status(int demux) { return busLoad(demuxAddress(demux, kStatusWord)) & 0xFFFF; }

// DSP port words on one demultiplexer (or all).
void port(int demux, UINT32 word) { busStore(demuxAddress(demux, 0x11), word); }
UINT32 portRead(int demux) { return busLoad(demuxAddress(demux, 0x11)) & 0xFFFF; }
void dspReg(int demux, int reg, UINT32 value)
{
    port(demux, static_cast<UINT32>(reg) << 8 | ((value >> 16) & 0xFF));
    port(demux, value & 0xFFFF);
}
// R1 entry r through the pointer register 0x1F: P1 selects what register 0x24
// writes, P2 what it reads.
void r1Set(int demux, int r, UINT32 value)
{
    dspReg(demux, 0x1F, static_cast<UINT32>(r << 8 | r));
    dspReg(demux, 0x24, value);
}
UINT32 r1Get(int demux, int r)
{
    dspReg(demux, 0x1F, static_cast<UINT32>(r));
    port(demux, 0xA400);
    const UINT32 high = portRead(demux) & 0xFF;
    return high << 16 | portRead(demux);
}
void dspControl(int demux, UINT32 v) { busStore(demuxAddress(demux, 0x10), v); }

const FieldPlace kAgStartMsb = demuxField("AGSTARTMSB"), kAgStartLsb = demuxField("AGSTARTLSB");
const FieldPlace kAgStopMsb = demuxField("AGSTOPMSB"), kAgStopLsb = demuxField("AGSTOPLSB");
const FieldPlace kAgMsb = demuxField("AGMSB"), kAgLsb = demuxField("AGLSB");
const FieldPlace kIntReg = demuxField("INT_REG"), kDoneInt = demuxField("ACQDONE_INT");
const FieldPlace kDoneIntEn = demuxField("ACQDONE_INTEN"), kSem2 = demuxField("SEM2_INT");
const FieldPlace kRastEvent = demuxField("RASTEVENTW");
const FieldPlace kRastKill = demuxField("RASTKILL");
const FieldPlace kDmaStart = demuxField("DMASTART"), kDmaStartMsbs = demuxField("DMASTARTMSBS");
const FieldPlace kDmaCount = demuxField("DMACOUNT"), kDmaCountMsbs = demuxField("DMACOUNTMSBS");
const FieldPlace kDmaData = demuxField("DMADATA"), kDmaEmpty = demuxField("DMAEMPTY");

void gate(UINT32 startByte, UINT32 stopByte)
{
    set(kAll, kAgStartMsb, (startByte / 32) >> 16);
    set(kAll, kAgStartLsb, (startByte / 32) & 0xFFFF);
    set(kAll, kAgStopMsb, (stopByte / 32) >> 16);
    set(kAll, kAgStopLsb, (stopByte / 32) & 0xFFFF);
}

bool doneOnPai() { return (paiSimRegister(240) & 0xF0) == 0 && ((paiSimRegister(240) >> 22) & 1); }

class DemuxAcqSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        vxsimClockManual(false);
        demuxDspSimReset();
        demuxAcqSimReset();
        demuxAcqSimSetAutoFrames(false);
        paiSimReset();
        acqInit(true);
    }
    void TearDown() override
    {
        acqInit(true);
        vxsimClockManual(false);
    }
};

}  // namespace

// A per-frame arming: the gate of frame n, the trigger where the back door puts it,
// registers latched, memory filled only inside the gate.
TEST_F(DemuxAcqSim, ArmedFrameLatchesItsTriggerPointAndStatus)
{
    constexpr UINT32 kFrame = 768;
    struct Case {
        int frame;
        int32_t sample;   // -1: the default (middle)
        double fraction;
        DemuxFrameKind kind;
        UINT32 pms, autoTrig, freeRun;
    } cases[] = {
        {0, -1, 0.0, DemuxFrameKind::Normal, 0, 0, 0},
        {2, 5, 0.25, DemuxFrameKind::Auto, 0, 1, 1},
        {1, 700, 0.999, DemuxFrameKind::Metastable, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        demuxDspSimReset();   // memory cleared
        if (c.sample >= 0)
            demuxAcqSimSetTriggerPoint(c.frame, c.sample, c.fraction);
        demuxAcqSimSetFrameKind(c.frame, c.kind);
        const UINT32 start = 1024 + c.frame * kFrame;
        gate(start, start + kFrame - 32);
        acqInit(true);
        acqInit(false);
        EXPECT_TRUE(acqTriggerSimArmed());
        EXPECT_EQ(4u, status(0) & 7) << "GO while armed";
        ASSERT_TRUE(demuxAcqSimTrigger());
        EXPECT_FALSE(demuxAcqSimTrigger()) << "one frame per arming";

        const UINT32 sample = c.sample >= 0 ? static_cast<UINT32>(c.sample) : kFrame / 2;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(3u, status(k) & 7) << "point available, acquisition off, not GO";
            EXPECT_EQ(start + sample, get(k, kAgMsb) << 16 | get(k, kAgLsb));
        }
        const UINT32 counts = static_cast<UINT32>(std::min(799L, std::max(1L, std::lround((1 - c.fraction) * 800))));
        EXPECT_EQ(counts & 0xFF, gtl(0x40) & 0xFF);
        EXPECT_EQ(counts >> 8, gtl(0x41) & 0x1F);
        EXPECT_EQ(counts, (gtl(0x43) & 0x1F) << 8 | (gtl(0x42) & 0xFF));
        EXPECT_EQ(1u, btl(btlField("MAINBTLBITS")));
        EXPECT_EQ(1u, btl(btlField("DELAYBTLBITS")));
        EXPECT_EQ(c.pms, btl(btlField("PMS")));
        EXPECT_EQ(c.autoTrig, (gtl(0xF7) >> 7) & 1);
        EXPECT_EQ(c.freeRun, (gtl(0x84) >> 3) & 1);

        // The input crosses its middle rising at the trigger sample; nothing written
        // outside the gate.
        const UINT16 atTrigger = demuxAcqSimPeek(1, (start + sample) & ~1u);
        EXPECT_NEAR(128, ((sample & 1) ? (atTrigger & 0xFF) : (atTrigger >> 8)) ^ 0x80, 1);
        EXPECT_EQ(0, demuxAcqSimPeek(1, start + kFrame));
        EXPECT_EQ(0, demuxAcqSimPeek(1, start - 2));
    }
    EXPECT_EQ(3, demuxAcqSimFramesAcquired());

    // A metastable frame is so once: the same frame armed again is normal.
    gate(1024 + kFrame, 1024 + 2 * kFrame - 32);
    acqInit(true);
    acqInit(false);
    ASSERT_TRUE(demuxAcqSimTrigger());
    EXPECT_EQ(0u, btl(btlField("PMS")));
}

TEST_F(DemuxAcqSim, TimestampCountsTheBoardsClockAndFreezeStopsTheFrame)
{
    gate(1024, 1024 + 768 - 32);
    auto stamp = [] {
        const FieldPlace ts = demuxField("TIMESTAMP");
        return static_cast<uint64_t>(get(0, ts, 2)) << 32 | get(0, ts, 1) << 16 | get(0, ts, 0);
    };
    acqInit(false);
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(demuxAcqSimTrigger());
    const uint64_t first = stamp();
    std::this_thread::sleep_for(2ms);   // a lower bound only
    acqInit(true);
    acqInit(false);
    ASSERT_TRUE(demuxAcqSimTrigger());
    const auto elapsed = std::chrono::steady_clock::now() - before;
    const uint64_t second = stamp();
    constexpr uint64_t kRate = DEMUX_CLOCK_SIM_COUNTS_PER_SECOND;
    EXPECT_GE(second - first, kRate / 500);
    const auto elapsedNs = static_cast<uint64_t>(std::chrono::nanoseconds(elapsed).count());
    EXPECT_LE(second - first, elapsedNs * kRate / 1000000000 + 1);

    // The freeze ends an armed frame: nothing to trigger, GO off.
    acqInit(true);
    acqInit(false);
    acqInit(true);
    EXPECT_FALSE(demuxAcqSimTrigger());
    EXPECT_EQ(0u, status(0) & 4);
}

// The done report reaches the PAI only while the enable is set and the frame's
// interrupt is not withheld; each way of taking it back takes it back.
TEST_F(DemuxAcqSim, DoneInterruptFollowsItsEnableAndIsTakenBack)
{
    enum Clear { IntRegZero, DoneBitOne, Freeze };
    struct Case {
        bool enable;
        int withheld;
        Clear clear;
        bool reported;
    } cases[] = {
        {true, -1, IntRegZero, true},
        {true, -1, DoneBitOne, true},
        {true, -1, Freeze, true},
        {false, -1, IntRegZero, false},
        {true, 0, IntRegZero, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(&c - cases));
        demuxAcqSimWithholdDoneInterrupt(c.withheld);
        gate(1024, 1024 + 768 - 32);
        set(0, kDoneInt, 1);
        set(0, kDoneInt, 0);
        set(0, kDoneIntEn, c.enable ? 1 : 0);
        const int raised = paiSimInterruptsRaised();
        acqInit(true);
        acqInit(false);
        EXPECT_FALSE(doneOnPai());
        ASSERT_TRUE(demuxAcqSimTrigger());
        EXPECT_EQ(c.reported, doneOnPai());
        EXPECT_EQ(3u, status(0) & 3) << "the frame is done either way";
        if (!c.enable) {
            set(0, kDoneIntEn, 1);   // a late enable still reports the done frame
            EXPECT_TRUE(doneOnPai());
        }
        switch (c.clear) {
        case IntRegZero:
            set(kAll, kIntReg, 0);
            break;
        case DoneBitOne:
            set(0, kDoneInt, 1);
            break;
        case Freeze:
            acqInit(true);
            break;
        }
        EXPECT_FALSE(doneOnPai());
        EXPECT_EQ(0xF0u, paiSimRegister(240) & 0xF0);
        EXPECT_GE(paiSimInterruptsRaised(), raised);
        set(kAll, kIntReg, 0);
    }
}

// Frames that trigger by themselves follow one another while the firmware re-arms.
TEST_F(DemuxAcqSim, AutoFramesCompleteByThemselves)
{
    set(0, kDoneIntEn, 1);
    demuxAcqSimSetAutoFrames(true, 500);
    gate(1024, 1024 + 768 - 32);
    for (int n = 1; n <= 3; ++n) {
        acqInit(true);
        acqInit(false);
        bool done = false;
        for (int k = 0; k < 5000 && !done; ++k) {
            done = doneOnPai();
            if (!done)
                std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(done) << "frame " << n;
        EXPECT_EQ(n, demuxAcqSimFramesAcquired());
        set(0, kIntReg, 0);
        set(0, kDoneIntEn, 1);
    }
}

// Acquisition restarted again and again, faster than a frame takes: no frame
// completes meanwhile (an earlier arming's time is no completion of the frame armed
// now), and the last arming's frame completes one frame time after it. The board's
// clock is not told of every restart, so this is what keeps it honest.
TEST_F(DemuxAcqSim, RestartsFasterThanAFrameCompleteOnlyTheLastArmedFrame)
{
    constexpr auto kFrameTime = 200ms;
    gate(1024, 1024 + 768 - 32);
    demuxAcqSimSetAutoFrames(true, static_cast<int>(std::chrono::microseconds(kFrameTime).count()));
    const auto burstEnd = std::chrono::steady_clock::now() + 3 * kFrameTime / 2;
    auto lastArming = std::chrono::steady_clock::now();
    int restarts = 0;
    while (std::chrono::steady_clock::now() < burstEnd) {
        acqInit(true);
        lastArming = std::chrono::steady_clock::now();
        acqInit(false);
        ++restarts;
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(0, demuxAcqSimFramesAcquired()) << "a frame completed during " << restarts << " restarts";
    const auto deadline = lastArming + 30s;
    while (demuxAcqSimFramesAcquired() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    const auto completed = std::chrono::steady_clock::now();
    ASSERT_EQ(1, demuxAcqSimFramesAcquired()) << "the last armed frame did not complete";
    EXPECT_GE(completed - lastArming, kFrameTime) << "it completed before its frame time";
}

// The board's clock makes a frame's words without the board's lock, and writes them a
// piece at a time: while it completes a long frame (a megabyte on each
// demultiplexer) the lock, which the processor's every access, interrupt routine and
// task needs, is free nearly all the time, and the frame still completes with its
// words.
TEST_F(DemuxAcqSim, FrameClockKeepsTheBoardFreeWhileItMakesALongFrame)
{
    constexpr UINT32 kBytes = 1u << 20;
    constexpr UINT32 kLastWord = 1024 + kBytes - 2;
    constexpr UINT16 kMark = 0x7F7F;   // two codes of 255: the plain sine stays within 32..224
    gate(1024, 1024 + kBytes - 32);
    for (int k = 0; k < 4; ++k)   // the memories in place before (they grow on their first write)
        demuxAcqSimPoke(k, kLastWord, kMark);
    demuxAcqSimSetAutoFrames(true, 500);
    acqInit(true);
    acqInit(false);
    std::recursive_mutex& board = acqboard::demuxLock();
    int free = 0, held = 0;
    bool done = false;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        if (board.try_lock()) {
            ++free;
            done = demuxAcqSimFramesAcquired() == 1;
            board.unlock();
        } else {
            ++held;
        }
        std::this_thread::sleep_for(100us);
    }
    ASSERT_TRUE(done) << "the frame did not complete";
    EXPECT_NE(kMark, demuxAcqSimPeek(3, kLastWord)) << "the frame's last word was not written";
    EXPECT_GT(free, 10) << "the frame completed too soon to tell";
    EXPECT_LT(held * 4, free) << "the lock was held " << held << " times of " << held + free;
}

TEST_F(DemuxAcqSim, DspPortKeepsR1RegistersAndTellsSyncFromReset)
{
    for (UINT32 v : {0u, 0x123456u, 0xFFFFFFu}) {
        r1Set(2, 21, v);
        EXPECT_EQ(v, r1Get(2, 21));
        EXPECT_EQ(v, demuxDspSimR1(2, 21));
    }
    r1Set(kAll, 63, 0xABCDEF);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(0xABCDEFu, demuxDspSimR1(k, 63));
    EXPECT_EQ(0x123u, (r1Set(1, 7, 0x1000123), r1Get(1, 7))) << "24 bits kept";

    const int resets = demuxDspSimResetCount(0);
    dspControl(kAll, 2);
    dspControl(kAll, 0);
    EXPECT_EQ(resets, demuxDspSimResetCount(0));
    EXPECT_EQ(1, demuxDspSimSyncCount(0));
    dspControl(kAll, 1);
    dspControl(kAll, 0);
    EXPECT_EQ(resets + 1, demuxDspSimResetCount(0));
}

namespace {

// Writes the image of a stored program at byte address 0 with the memory write.
void loadProgram(int demux, int program)
{
    const UINT32 image[] = {0xD5B0, static_cast<UINT32>(program), 2, 0x1234, 0x5678};
    dspReg(demux, 0x18, 0);
    dspReg(demux, 0x19, 5);
    port(demux, 0x0900);
    for (UINT32 w : image)
        port(demux, w);
}

UINT32 dspBusy(int demux) { return busLoad(demuxAddress(demux, 0x10)) & 0xFFFF; }

constexpr UINT32 kFrameSize = 768, kBase = 1024, kTpos = 0x7FFFFE - 4 * 20;

// Program 10 on all four as the one-splat engine sets it up: N places dealt by
// order[k], demultiplexer `governs` asserting the start, `frames` frames.
void armSequence(int places, const int order[4], int governs, UINT32 frames, UINT32 pmsMask = 0)
{
    for (int k = 0; k < 4; ++k)
        loadProgram(k, 10);
    vxsimClockManual(true);
    port(kAll, 0x0500);
    for (int k = 0; k < 4; ++k)
        EXPECT_NE(0u, dspBusy(k)) << "busy within the tick";
    vxsimClockAdvance(1);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(0u, dspBusy(k)) << "idle from the next tick";
    r1Set(kAll, 20, kFrameSize);
    r1Set(kAll, 21, kBase);
    r1Set(kAll, 22, kTpos);
    r1Set(kAll, 23, kBase);
    r1Set(kAll, 24, kBase + kFrameSize - 32);
    r1Set(kAll, 25, frames - 1);
    r1Set(kAll, 26, pmsMask);
    r1Set(kAll, 30, 0);
    r1Set(governs, 30, 1);
    r1Set(kAll, 35, 0);
    dspReg(kAll, 0x20, frames - 1);
    dspReg(kAll, 0x21, static_cast<UINT32>(places - 1));
    for (int k = 0; k < 4; ++k)
        dspReg(k, 0x22, static_cast<UINT32>(places - order[k] - 1) & 0xFFFFFF);
    dspReg(kAll, 0x1F, 5911);
    // The trigger-position raster operation: each store of it is one operation.
    busStore(demuxAddress(kAll, kRastEvent.word), 0x8000u << kRastEvent.bit);
    acqInit(true);
    acqInit(false);
}

// Element k of a DSP's trigger-position array as the firmware reads it back.
std::vector<UINT16> element(int demux, UINT32 k)
{
    std::vector<UINT16> words;
    for (UINT32 w = 0; w < 10; ++w)
        words.push_back(demuxAcqSimPeek(demux, kTpos + 20 * k + 2 * w));
    return words;
}

}  // namespace

// Ten frames dealt over three places (demultiplexers 0, 1, 2 in places 0, 1, 2;
// demultiplexer 3 has no place): 4, 3 and 3 elements, each frame at its own address.
TEST_F(DemuxAcqSim, ProgramTenDealsTheFramesAndWritesTheirElements)
{
    const int order[4] = {0, 1, 2, 5};
    for (int f = 0; f < 10; ++f)
        demuxAcqSimSetTriggerPoint(f, 10 + f, 0.5);
    armSequence(3, order, 0, 10);
    EXPECT_EQ(0x40u, status(0) & 0x50) << "no frame yet, not done";
    EXPECT_EQ(4u, status(0) & 4) << "GO";
    for (int f = 0; f < 10; ++f) {
        ASSERT_TRUE(demuxAcqSimTrigger()) << f;
        EXPECT_EQ(0u, status(0) & 0x40);
        EXPECT_EQ(f == 9 ? 0x10u : 0u, status(0) & 0x10) << f;
    }
    EXPECT_FALSE(demuxAcqSimTrigger()) << "the sequence is over";

    // Each DSP with a place counts every frame of the sequence (the engine takes the
    // count from the one that acquires the last frame); its elements are its own.
    const UINT32 expected[4] = {4, 3, 3, 0};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(k < 3 ? 10u : 0u, r1Get(k, 35)) << k;
        for (UINT32 j = 0; j < expected[k]; ++j) {
            const int f = static_cast<int>(j) * 3 + k;
            const UINT32 address = kBase + j * kFrameSize + 10 + f;
            const std::vector<UINT16> e = element(k, j);
            EXPECT_EQ(address, static_cast<UINT32>(e[0]) << 16 | e[1]) << k << "/" << j;
            EXPECT_EQ(1u, e[5] & 0xFF) << "BTL bits";
            EXPECT_EQ(400u, e[6]) << "interpolator count of fraction 0.5";
        }
        EXPECT_EQ(0u, element(k, expected[k])[0]) << "no element past the DSP's frames";
    }
    EXPECT_EQ(10, demuxAcqSimFramesAcquired());

    // A reset afterwards keeps the count until the engine clears it.
    dspControl(kAll, 1);
    dspControl(kAll, 0);
    EXPECT_EQ(10u, r1Get(0, 35));
    r1Set(kAll, 35, 0);
    EXPECT_EQ(0u, r1Get(0, 35));
}

TEST_F(DemuxAcqSim, ProgramTenRejectsAMetastableFrameOnlyWithAPmsMask)
{
    const int order[4] = {0, 0, 0, 0};
    for (UINT32 mask : {0u, 12u}) {
        SCOPED_TRACE(mask);
        demuxAcqSimReset();
        demuxAcqSimSetAutoFrames(false);
        demuxAcqSimSetFrameKind(1, DemuxFrameKind::Metastable);
        armSequence(1, order, 0, 3, mask);
        int triggers = 0;
        while (demuxAcqSimTrigger())
            ++triggers;
        EXPECT_EQ(mask ? 4 : 3, triggers);
        EXPECT_EQ(3u, r1Get(0, 35));
        EXPECT_EQ(0x10u, status(0) & 0x10);
        acqInit(true);
    }
}

// The abort request ends the sequence at once, or once the DSP's lag has passed on
// the kernel clock; the count is what was acquired until then.
TEST_F(DemuxAcqSim, AbortRequestEndsTheSequenceAfterTheDspsLag)
{
    const int order[4] = {0, 0, 0, 0};
    for (int lag : {0, 3}) {
        SCOPED_TRACE(lag);
        demuxAcqSimReset();
        demuxAcqSimSetAutoFrames(false);
        demuxAcqSimSetAbortLagTicks(lag);
        armSequence(1, order, 2, 100);
        ASSERT_TRUE(demuxAcqSimTrigger());
        ASSERT_TRUE(demuxAcqSimTrigger());
        set(kAll, kSem2, 1);
        for (int t = 0; t < lag; ++t) {
            EXPECT_EQ(0u, status(2) & 0x10) << "tick " << t;
            EXPECT_TRUE(demuxAcqSimTrigger()) << "frames go on during the lag";
            vxsimClockAdvance(1);
        }
        EXPECT_EQ(0x10u, status(2) & 0x10);
        EXPECT_EQ(0u, get(2, kSem2)) << "the DSP took the request";
        EXPECT_FALSE(demuxAcqSimTrigger());
        EXPECT_EQ(static_cast<UINT32>(2 + lag), r1Get(2, 35));
        acqInit(true);
    }
}

// The converters give offset-binary codes (middle 128); the memory holds each with
// its top bit inverted, so a byte-wide transfer gives the signed level code - 128 in
// the word's high byte, as the records take it: no wrap at the middle, code 0 the
// lowest level. The clip conversion turns the two extremes into the under- and
// over-range levels (0x8001, 0x7FFF), so the lowest code never reads as the null
// sample 0x8000.
TEST_F(DemuxAcqSim, AcquiredCodesReachTheByteWindowAsSignedLevels)
{
    const FieldPlace kWordEn = demuxField("WORDEN"), kConvEn = demuxField("CONVEN");
    struct Case {
        int code;
        UINT16 plain, clipped;   // the word without and with the clip conversion
    } cases[] = {
        {0, 0x8000, 0x8001},   {1, 0x8100, 0x8100},   {64, 0xC000, 0xC000},
        {127, 0xFF00, 0xFF00}, {128, 0x0000, 0x0000}, {129, 0x0100, 0x0100},
        {192, 0x4000, 0x4000}, {254, 0x7E00, 0x7E00}, {255, 0x7F00, 0x7FFF},
    };
    constexpr UINT32 kStart = 1024, kFrame = 256;
    set(kAll, kWordEn, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        demuxAcqSimSetStep(kAll, c.code, c.code);
        gate(kStart, kStart + kFrame - 32);
        acqInit(true);
        acqInit(false);
        ASSERT_TRUE(demuxAcqSimTrigger());
        acqInit(true);
        for (UINT32 clip : {0u, 1u}) {
            set(1, kConvEn, clip);
            set(1, kRastKill, 1);
            set(1, kRastKill, 0);
            set(1, kDmaStartMsbs, 0);
            set(1, kDmaStart, kStart + 7);   // byte addresses, both halves of a word
            set(1, kDmaCountMsbs, 0);
            set(1, kDmaCount, 4);
            set(1, kRastEvent, 0x80u);
            for (int i = 0; i < 4; ++i) {
                const auto w = static_cast<UINT16>(get(1, kDmaData));
                EXPECT_EQ(clip ? c.clipped : c.plain, w) << "clip " << clip << ", sample " << i;
                if (c.code > 0 && c.code < 255) {
                    EXPECT_EQ(c.code - 128, static_cast<int16_t>(w) / 256);
                }
            }
        }
    }
    set(1, kRastKill, 1);
    set(1, kRastKill, 0);
    set(kAll, kConvEn, 0);
    set(kAll, kWordEn, 1);
}

// Programmed reads of the DMA window walk the memory from the start address; the
// same window feeds the PAI's channel A; the stuck back doors hold it.
TEST_F(DemuxAcqSim, DmaWindowServesProgrammedReadsAndChannelA)
{
    for (UINT32 w = 0; w < 64; ++w)
        demuxAcqSimPoke(1, 0x20000 + 2 * w, static_cast<UINT16>(0x1100 + w));
    auto open = [](UINT32 startWord, UINT32 count) {
        set(1, kRastKill, 1);   // a kill pulse closes the window
        set(1, kRastKill, 0);
        set(1, kDmaStartMsbs, startWord >> 16);
        set(1, kDmaStart, startWord & 0xFFFF);
        set(1, kDmaCountMsbs, count >> 16);
        set(1, kDmaCount, count & 0xFFFF);
        EXPECT_EQ(1u, get(1, kDmaEmpty)) << "no window yet";
        set(1, kRastEvent, 0x80u);
    };
    open(0x10000 + 4, 3);
    EXPECT_EQ(0u, get(1, kDmaEmpty));
    EXPECT_EQ(0x1104u, get(1, kDmaData));
    EXPECT_EQ(0x1105u, get(kAll, kDmaData)) << "the broadcast window reads the active one";
    EXPECT_EQ(0x1106u, get(1, kDmaData));
    EXPECT_EQ(1u, get(1, kDmaEmpty)) << "drained";

    demuxAcqSimSetDmaEmptyStuck(true);
    open(0x10000, 8);
    EXPECT_EQ(1u, get(1, kDmaEmpty));
    EXPECT_EQ(0x1100u, get(1, kDmaData)) << "the data are there all the same";
    demuxAcqSimSetDmaEmptyStuck(false);

    // Channel A: 16 words into processor memory, in the processor's word order.
    std::vector<UINT16> dest(16, 0xEEEE);
    UINT32 phys = 0;
    ASSERT_EQ(OK, vMemVirtToPhys(dest.data(), 32, &phys));
    auto channelA = [&] {
        sysBusWrite32(PAI_SIM_BASE + 4 * 16, swap(16));
        sysBusWrite32(PAI_SIM_BASE + 4 * 17, swap(phys));
        sysBusWrite32(PAI_SIM_BASE + 4 * 4, swap(1));
    };
    auto running = [] { return swap(sysBusRead32(PAI_SIM_BASE + 4 * 4)) & 1; };
    auto waitIdle = [&] {
        for (int k = 0; k < 5000 && running(); ++k)
            std::this_thread::sleep_for(1ms);
        return !running();
    };
    demuxAcqSimSetDmaBusyStuck(true);
    open(0x10000 + 16, 16);
    channelA();
    for (int k = 0; k < 20; ++k)
        EXPECT_TRUE(running()) << "no data while the window is stuck busy";
    demuxAcqSimSetDmaBusyStuck(false);
    ASSERT_TRUE(waitIdle());
    for (UINT32 w = 0; w < 16; ++w)
        EXPECT_EQ(0x1110 + w, dest[w]);
    EXPECT_EQ(1u, get(1, kDmaEmpty));

    // Half the window, then the rest: words are left in between, none after.
    dest.assign(16, 0xEEEE);
    open(0x10000 + 32, 16);
    sysBusWrite32(PAI_SIM_BASE + 4 * 16, swap(8));
    sysBusWrite32(PAI_SIM_BASE + 4 * 17, swap(phys));
    sysBusWrite32(PAI_SIM_BASE + 4 * 4, swap(1));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(0u, get(1, kDmaEmpty)) << "eight words left";
    sysBusWrite32(PAI_SIM_BASE + 4 * 16, swap(8));
    sysBusWrite32(PAI_SIM_BASE + 4 * 17, swap(phys + 16));
    sysBusWrite32(PAI_SIM_BASE + 4 * 4, swap(1));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(1u, get(1, kDmaEmpty)) << "drained";
    for (UINT32 w = 0; w < 16; ++w)
        EXPECT_EQ(0x1120 + w, dest[w]);

    // The back door's bytes still come first.
    paiSimSetAcqData(std::vector<UINT8>(32, 0x5A));
    open(0x10000, 16);
    channelA();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(std::vector<UINT16>(16, 0x5A5A), dest);
    EXPECT_EQ(0u, get(1, kDmaEmpty) ) << "the window was not touched";
    set(1, kRastKill, 1);
    set(1, kRastKill, 0);
}
