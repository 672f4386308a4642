// The demultiplexers' time-stamp counters and the strobe that latches them. The
// counter is board time (vxsimBoardNanos, vxsimBoardTime.h: host time, but a watchdog routine's from
// the tick it serves, as the time base is) since the reset scaled to the counter's
// rate, plus a base the back door sets; all of it under the board's demux lock.
#include "demux_clock_sim.h"

#include <mutex>

#include "demux_board.h"
#include "shellSym.h"
#include "vxsimBoardTime.h"

using acqboard::demuxField;
using acqboard::FieldPlace;

namespace {

constexpr uint64_t kMask = 0xFFFFFFFFFFFFull;
constexpr uint64_t kRate = DEMUX_CLOCK_SIM_COUNTS_PER_SECOND;
constexpr FieldPlace kTimestamp = demuxField("TIMESTAMP");
constexpr FieldPlace kGo = demuxField("FGO");
constexpr FieldPlace kRunIgnore = demuxField("RUNIGN");

struct CounterState {
    int64_t epoch = vxsimBoardNanos();   // board nanoseconds
    uint64_t base = 0;
    uint64_t spread[4] = {};
    int strobes = 0;
    int perMille = 1000;   // the sample clock's rate against nominal
    bool held = false;     // a strobe stopped the counters
    int heldBy = -1;       // the demultiplexer whose strobe it was
    uint64_t heldAt = 0;
};

CounterState& state()
{
    static auto* c = new CounterState;   // outlives the board's threads
    return *c;
}

uint64_t countsSince(int64_t epoch, int perMille = 1000)
{
    const int64_t ns = vxsimBoardNanos() - epoch;
    const uint64_t n = ns < 0 ? 0 : static_cast<uint64_t>(ns);
    if (perMille == 1000)
        return n / 1000000000u * kRate + n % 1000000000u * kRate / 1000000000u;
    const auto r = static_cast<unsigned __int128>(n) * kRate * static_cast<unsigned>(perMille) / 1000u / 1000000000u;
    return static_cast<uint64_t>(r);
}

uint64_t running(const CounterState& c) { return (c.base + countsSince(c.epoch, c.perMille)) & kMask; }

// The counters run on from `value` now.
void restartAt(CounterState& c, uint64_t value)
{
    c.epoch = vxsimBoardNanos();
    c.base = value;
}

using Hold = std::lock_guard<std::recursive_mutex>;

}  // namespace

namespace acqboard {

uint64_t demuxClockNow()
{
    const CounterState& c = state();
    return c.held ? c.heldAt : running(c);
}

void demuxClockReset()
{
    state() = CounterState{};
}

void demuxClockStored(int demux, uint32_t word, uint32_t before, uint32_t after)
{
    if (word != kGo.word)
        return;
    CounterState& c = state();
    const bool goRose = !(before & kGo.mask()) && (after & kGo.mask());
    const bool ignoreEnded = (before & kRunIgnore.mask()) && !(after & kRunIgnore.mask());
    if (c.held && demux == c.heldBy && (goRose || ignoreEnded)) {
        restartAt(c, c.heldAt);
        c.held = false;
    }
    if (!(before & kGo.mask()) || (after & kGo.mask()) || !(after & kRunIgnore.mask()))
        return;
    ++c.strobes;
    const uint64_t now = demuxClockNow();
    c.held = true;
    c.heldAt = now;
    c.heldBy = demux;
    for (int k = 0; k < 4; ++k) {
        const uint64_t latched = (now + c.spread[k]) & kMask;
        for (uint32_t m = 0; m < 3; ++m)
            demuxFieldSet(k, kTimestamp, static_cast<uint16_t>(latched >> (16 * m)), m);
    }
}

}  // namespace acqboard

void demuxClockSimSetCounter(int64_t counts)
{
    Hold hold(acqboard::demuxLock());
    CounterState& c = state();
    if (c.held)
        c.heldAt = static_cast<uint64_t>(counts) & kMask;
    else
        c.base = (static_cast<uint64_t>(counts) - countsSince(c.epoch, c.perMille)) & kMask;
}

void demuxClockSimSetRatePerMille(int perMille)
{
    Hold hold(acqboard::demuxLock());
    CounterState& c = state();
    if (!c.held)
        restartAt(c, running(c));
    c.perMille = perMille > 0 ? perMille : 1000;
}

int64_t demuxClockSimCounter()
{
    Hold hold(acqboard::demuxLock());
    return static_cast<int64_t>(acqboard::demuxClockNow());
}

void demuxClockSimSetSpread(int demux, int64_t counts)
{
    Hold hold(acqboard::demuxLock());
    state().spread[demux & 3] = static_cast<uint64_t>(counts);
}

int demuxClockSimStrobes()
{
    Hold hold(acqboard::demuxLock());
    return state().strobes;
}

SHELL_FUNC(demuxClockSimSetCounter);
SHELL_FUNC(demuxClockSimCounter);
SHELL_FUNC(demuxClockSimSetSpread);
SHELL_FUNC(demuxClockSimStrobes);
SHELL_FUNC(demuxClockSimSetRatePerMille);
