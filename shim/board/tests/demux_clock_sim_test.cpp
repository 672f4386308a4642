// The demultiplexers' time-stamp counters driven through the bus: their rate from
// the reset, their wrap, and the strobe (FGO falling while RUNIGN is IGNORE) that
// latches all four, each with its spread.
#include "demux_clock_sim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <vector>

#include "../src/demux_board.h"
#include "acqboard.h"
#include "demux_acq_sim.h"
#include "taskLib.h"
#include "tickLib.h"
#include "wdLib.h"

namespace {

using acqboard::demuxField;
using acqboard::FieldPlace;

constexpr uint64_t kRate = DEMUX_CLOCK_SIM_COUNTS_PER_SECOND;
constexpr uint64_t kMask = 0xFFFFFFFFFFFFull;
constexpr int kAll = -1;
const FieldPlace kGo = demuxField("FGO");
const FieldPlace kRunIgnore = demuxField("RUNIGN");
const FieldPlace kTimestamp = demuxField("TIMESTAMP");

UINT32 swap(UINT32 v) { return __builtin_bswap32(v); }
UINT32 busLoad(UINT32 a) { return swap(acqboardBusLoad(a)); }
void busStore(UINT32 a, UINT32 v) { acqboardBusStore(a, swap(v)); }
UINT32 demuxAddress(int demux, UINT32 word)
{
    return (demux == kAll ? ACQBOARD_DEMUX_BROADCAST : ACQBOARD_DIGA_BASE + 0x1000u * demux) + 4 * word;
}
void set(int demux, FieldPlace f, UINT32 value)
{
    const UINT32 a = demuxAddress(demux == kAll ? 0 : demux, f.word);
    busStore(demuxAddress(demux, f.word), (busLoad(a) & ~f.mask()) | ((value << f.bit) & f.mask()));
}
uint64_t stamp(int demux)
{
    uint64_t v = 0;
    for (int m = 2; m >= 0; --m)
        v = v << 16 | ((busLoad(demuxAddress(demux, kTimestamp.word + m)) & kTimestamp.mask()) >> kTimestamp.bit);
    return v;
}
uint64_t counter() { return static_cast<uint64_t>(demuxClockSimCounter()); }
uint64_t ticksIn(std::chrono::steady_clock::duration d)
{
    return static_cast<uint64_t>(std::chrono::nanoseconds(d).count()) * kRate / 1000000000u;
}

class DemuxClockSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        demuxAcqSimReset();
        demuxAcqSimSetAutoFrames(false);
        set(kAll, kGo, 0);
        set(kAll, kRunIgnore, 0);
    }
};

}  // namespace

TEST_F(DemuxClockSim, CountersRunAtTheirRateFromWhereTheyArePlacedAndWrapAt48Bits)
{
    const auto placed = std::chrono::steady_clock::now();
    demuxClockSimSetCounter(1000);
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(20)) {
    }
    const auto before = std::chrono::steady_clock::now();
    const uint64_t c = counter();
    const auto after = std::chrono::steady_clock::now();
    EXPECT_GE(c, 1000 + ticksIn(before - start));
    EXPECT_LE(c, 1000 + ticksIn(after - placed) + 1);

    demuxClockSimSetCounter(static_cast<int64_t>(kMask - 100));
    const auto wrapStart = std::chrono::steady_clock::now();
    uint64_t v = counter();
    while (v >= kMask - 100 && std::chrono::steady_clock::now() - wrapStart < std::chrono::seconds(10))
        v = counter();
    EXPECT_LT(v, kRate) << "the counter wraps to 0 and counts on";

    // The reset starts again from 0.
    demuxAcqSimReset();
    EXPECT_LT(counter(), kRate * 10);
}

// Only the end of the pulse with RUNIGN set latches: the roll set-up's RUNIGN then
// FGO high, and leaving roll with RUNIGN cleared first, do not.
TEST_F(DemuxClockSim, TheStrobeLatchesAllFourCountersOnlyWhenFgoFallsUnderRunIgnore)
{
    struct Store {
        FieldPlace field;
        UINT32 value;
    };
    const struct {
        const char* what;
        int demux;
        std::vector<Store> stores;
        int strobes;
    } cases[] = {
        {"synchronisation on demultiplexer 1", 1, {{kRunIgnore, 1}, {kGo, 1}, {kGo, 0}, {kRunIgnore, 0}}, 1},
        {"through the broadcast window", kAll, {{kRunIgnore, 1}, {kGo, 1}, {kGo, 0}, {kRunIgnore, 0}}, 4},
        {"pulse without RUNIGN", 2, {{kGo, 1}, {kGo, 0}}, 0},
        {"roll set-up", 0, {{kRunIgnore, 1}, {kGo, 1}}, 0},
        {"leaving roll", 0, {{kRunIgnore, 0}, {kGo, 0}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int k = 0; k < 4; ++k)
            demuxClockSimSetSpread(k, 3 * k);
        const int strobesBefore = demuxClockSimStrobes();
        const uint64_t stampBefore = stamp(0);
        demuxClockSimSetCounter(static_cast<int64_t>(stampBefore + 0x10000000ull));
        const uint64_t low = counter();
        for (const Store& s : c.stores)
            set(c.demux, s.field, s.value);
        const uint64_t high = counter();
        EXPECT_EQ(demuxClockSimStrobes() - strobesBefore, c.strobes);
        if (c.strobes == 0) {
            EXPECT_EQ(stamp(0), stampBefore);
            continue;
        }
        EXPECT_GE(stamp(0), low);
        EXPECT_LE(stamp(0), high);
        for (int k = 1; k < 4; ++k)
            EXPECT_EQ(stamp(k), stamp(0) + 3 * k) << k;
    }
}

// A watchdog routine reaches the counters at the tick it serves, however much processor
// time the host spends in it first: a run from one routine's FGO rise to a later
// routine's strobe counts whole ticks (the clock-rate diagnostic's timed run).
namespace {

struct TimedRun {
    WDOG_ID wd = nullptr;
    std::atomic<int> left{0};
};
TimedRun timedRun;

int64_t threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void timedRunRoutine(_Vx_usr_arg_t ticks)
{
    if (timedRun.left == 0) {
        set(0, kGo, 1);
        timedRun.left = static_cast<int>(ticks);
    } else if (--timedRun.left == 0) {
        // The last routine is slow to get to the strobe.
        for (const int64_t until = threadCpuMs() + 5; threadCpuMs() < until;) {
        }
        set(0, kGo, 0);
        return;
    }
    wdStart(timedRun.wd, 1, timedRunRoutine, ticks);
}

}  // namespace

TEST_F(DemuxClockSim, ARoutinesStrobeCountsFromTheTickItServes)
{
    // Held by a strobe first, so the routine's rise restarts the counters.
    set(0, kRunIgnore, 1);
    set(0, kGo, 1);
    set(0, kGo, 0);
    const uint64_t start = stamp(0);
    timedRun.wd = wdCreate();
    ASSERT_NE(timedRun.wd, nullptr);
    timedRun.left = 0;
    const int strobes = demuxClockSimStrobes();
    ASSERT_EQ(wdStart(timedRun.wd, 1, timedRunRoutine, 5), OK);
    const auto begun = std::chrono::steady_clock::now();
    while (demuxClockSimStrobes() == strobes && std::chrono::steady_clock::now() - begun < std::chrono::seconds(10))
        taskDelay(1);
    ASSERT_EQ(demuxClockSimStrobes(), strobes + 1);
    // Five ticks; the last routine's 5 ms would add 0.3 ticks.
    const double ticks = static_cast<double>((stamp(0) - start) & kMask) * sysClkRateGet() / kRate;
    EXPECT_NEAR(5.0, ticks, 0.01);
    set(0, kRunIgnore, 0);
    wdDelete(timedRun.wd);
}
