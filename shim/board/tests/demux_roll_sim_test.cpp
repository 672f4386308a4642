// The demultiplexers in roll driven through the bus as the processor drives them:
// the address generators round the ring, the B-register banks, the programmed read
// of the ring, the point-available interrupt on the PAI, and leaving roll.
#include "demux_roll_sim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../src/demux_board.h"
#include "acqboard.h"
#include "demux_acq_sim.h"
#include "pai_sim.h"

namespace {

using acqboard::demuxField;
using acqboard::FieldPlace;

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

void set(int demux, FieldPlace f, UINT32 value)
{
    const UINT32 a = demuxAddress(demux == kAll ? 0 : demux, f.word);
    busStore(demuxAddress(demux, f.word), (busLoad(a) & ~f.mask()) | ((value << f.bit) & f.mask()));
}

void acqInit(bool high) { busStore(ACQBOARD_GTL_BASE + 4 * 0x45, high ? 1 : 0); }

// The ring word of code c: the code with its top bit inverted, in the high byte.
UINT32 ringWord(UINT32 code) { return ((code & 0xFF) ^ 0x80) << 8; }

UINT32 ag(int demux) { return get(demux, demuxField("AGMSB")) << 16 | get(demux, demuxField("AGLSB")); }

class DemuxRoll : public ::testing::Test {
protected:
    void SetUp() override
    {
        paiSimInstall();
        paiSimReset();
        demuxAcqSimReset();
        demuxRollSimSetAutoAdvance(false);
        demuxAcqSimSetPattern(kAll, 3, 1, 0);   // sample t of every channel: 3 + t
        set(kAll, demuxField("AGSTARTMSB"), 0);
        set(kAll, demuxField("AGSTARTLSB"), 0);
        set(kAll, demuxField("AGSTOPMSB"), 0);
        set(kAll, demuxField("AGSTOPLSB"), 0x3FFF);
    }
    void TearDown() override
    {
        acqInit(true);
        demuxAcqSimReset();
        paiSimReset();
    }
    // The roll set-up's order: ring bounds, go strobe, B-register roll, then the release.
    static void enterRoll()
    {
        set(kAll, demuxField("RUNIGN"), 1);
        set(kAll, demuxField("FGO"), 1);
        set(kAll, demuxField("BREGROLL"), 1);
        acqInit(true);
        acqInit(false);
    }
};

TEST_F(DemuxRoll, TheAddressGeneratorsGoRoundTheRingAndTheBanksHoldTheNewestSamples)
{
    enterRoll();
    EXPECT_EQ(0u, ag(1));
    EXPECT_EQ(0, demuxAcqSimFramesAcquired()) << "the release rolls instead of arming a frame";
    demuxRollSimAdvance(37);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(37u, ag(k));
        for (UINT32 m = 0; m < 16; ++m)   // element 15 the newest: sample 36
            EXPECT_EQ(ringWord(3u + 21 + m), get(k, demuxField("BREG"), m)) << m;
    }
    // Round the ring: 0x80000 samples later the generator is back where it was.
    demuxRollSimAdvance(0x80000 - 37 + 5);
    EXPECT_EQ(5u, ag(2));
    EXPECT_EQ(ringWord(3 + 0x80004), get(2, demuxField("BREG"), 15));
}

TEST_F(DemuxRoll, SamplesComeAtTheDecimatedRate)
{
    enterRoll();
    demuxRollSimSetDecimation(2500000);   // 1 ms a sample
    const auto start = std::chrono::steady_clock::now();
    demuxRollSimSetAutoAdvance(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const int64_t taken = demuxRollSimSamples(0);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_GE(taken, 50);
    EXPECT_LE(taken, ms.count() + 1);
}

TEST_F(DemuxRoll, AProgrammedReadUnderTheSynchLockReadsTheRingAndWraps)
{
    enterRoll();
    demuxRollSimAdvance(0x80000 + 8);   // the ring's first 8 samples were written twice
    struct Case {
        UINT32 start, count;
    } cases[] = {{0x7FFF0, 32}, {100, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        set(1, demuxField("DMACOUNTMSBS"), (c.count - 1) >> 16);
        set(1, demuxField("DMACOUNT"), (c.count - 1) & 0xFFFF);
        set(1, demuxField("DMASTARTMSBS"), c.start >> 16);
        set(1, demuxField("DMASTART"), c.start & 0xFFFF);
        set(1, demuxField("SYNCHLOCK"), 1);
        for (UINT32 i = 0; i < c.count; ++i) {
            const int64_t a = (c.start + i) % 0x80000;
            const int64_t t = a < 8 ? 0x80000 + a : a;   // the newest sample at that address
            EXPECT_EQ(demuxRollSimWord(1, t), get(1, demuxField("DMADATA"))) << i;
        }
        set(1, demuxField("SYNCHLOCK"), 0);
    }
    EXPECT_EQ(ringWord(3 + 0x80000), demuxRollSimWord(1, 0x80000))
        << "address 0 holds the newer of the two samples written there";
}

TEST_F(DemuxRoll, APointAvailableInterruptReachesThePaiOnlyWhileEnabled)
{
    enterRoll();
    auto bit1 = [] { return (paiSimRegister(240) & 0x02) != 0; };
    auto pending = [] { return (paiSimRegister(240) & (1u << 22)) != 0; };
    demuxRollSimAdvance(1);
    EXPECT_FALSE(bit1()) << "interrupt not enabled";
    set(2, demuxField("PTAVAIL_INTEN"), 1);
    demuxRollSimAdvance(1);
    EXPECT_TRUE(bit1());
    EXPECT_TRUE(pending());
    // The handler's order: clear the request, then disable.
    set(2, demuxField("PTAVAIL_INT"), 1);
    set(2, demuxField("PTAVAIL_INTEN"), 0);
    EXPECT_FALSE(bit1());
    EXPECT_FALSE(pending());
    set(2, demuxField("PTAVAIL_INTEN"), 1);
    EXPECT_FALSE(bit1()) << "no new sample since the clear";
    demuxRollSimAdvance(3);
    EXPECT_TRUE(bit1());
    EXPECT_EQ(0xF0u, paiSimRegister(240) & 0xF0) << "no acquisition done";
}

TEST_F(DemuxRoll, LeavingRollStopsTheRingAndTheNextReleaseArmsAFrameAgain)
{
    enterRoll();
    demuxRollSimAdvance(10);
    set(kAll, demuxField("RUNIGN"), 0);
    set(kAll, demuxField("FGO"), 0);
    set(kAll, demuxField("BREGROLL"), 0);
    EXPECT_FALSE(demuxRollSimRolling(0));
    demuxRollSimAdvance(10);
    EXPECT_EQ(10, demuxRollSimSamples(0));
    demuxAcqSimSetAutoFrames(false);
    acqInit(true);
    acqInit(false);
    EXPECT_TRUE(demuxAcqSimTrigger()) << "a frame was armed";
    // Back in roll: a new ring from its start.
    acqInit(true);
    set(kAll, demuxField("FGO"), 1);
    set(kAll, demuxField("BREGROLL"), 1);
    acqInit(false);
    EXPECT_TRUE(demuxRollSimRolling(3));
    EXPECT_EQ(0u, ag(3));
}

}  // namespace
