// The trigger logic's test mode (trigger_board.h): while GTL TSTEN is DIAGEN the
// time interpolators and the 48-bit counters step only on test clocks.
#include <cstdint>
#include <mutex>

#include "acqboard.h"
#include "run_once.h"
#include "acqboard_internal.h"
#include "boardsim.h"
#include "demux_board.h"
#include "sysLib.h"
#include "ti_interp_board.h"
#include "trigger_board.h"
#include "trigger_test_mode_sim.h"

namespace {

constexpr uint32_t kTestWord = 0x76;      // TSTEN bit 1, TSTRES bit 0
constexpr uint32_t kTestClockWord = 0x7D; // TSTCLKREG
constexpr uint32_t kTestEnable = 1u << 1;
// A test clock steps both stages of each interpolator's count once: bits 5-7 and
// bits 9-12 (0x220 in all, carries included).
constexpr uint32_t kTiStep = 0x220;
// The down-counters (pre-trigger, delayed and main post-trigger, delay by events,
// delay by time) and the delta counter, six bytes each, least significant first.
constexpr uint32_t kDownCounters[5] = {0x47, 0x4D, 0x53, 0x5F, 0x65};
constexpr uint32_t kDeltaCounter = 0x6B;

// Guards testClocks, clocksLost and stuckNibble, and is released before a register is touched.
std::mutex lock;
uint32_t testClockLatch = 0;
uint32_t testClocks = 0;   // since the last re-arm in test mode
bool clocksLost = false;
// Indexed by demux; -1 lets the computed nibble through, 0 to 15 replaces it.
int stuckNibble[4] = {-1, -1, -1, -1};

// w is a word index, and both helpers swap bytes so callers work with plain values whose low byte
// is the counter byte.
uint32_t gtlWord(uint32_t w) { return __builtin_bswap32(sysBusRead32(ACQBOARD_GTL_BASE + 4 * w)); }
void setGtlWord(uint32_t w, uint32_t v) { sysBusWrite32(ACQBOARD_GTL_BASE + 4 * w, __builtin_bswap32(v)); }

uint64_t counter(uint32_t first)
{
    uint64_t v = 0;
    // Starts at the most significant byte, so the byte at first ends up lowest.
    for (int k = 5; k >= 0; --k)
        v = v << 8 | (gtlWord(first + static_cast<uint32_t>(k)) & 0xFF);
    return v;
}

// Replaces only the low byte of each word and keeps the upper 24 bits as read.
void setCounter(uint32_t first, uint64_t v)
{
    for (uint32_t k = 0; k < 6; ++k)
        setGtlWord(first + k, (gtlWord(first + k) & ~0xFFu) | static_cast<uint32_t>((v >> (8 * k)) & 0xFF));
}

void testClock()
{
    uint32_t n;
    {
        std::lock_guard<std::mutex> hold(lock);
        // A lost clock is not counted, so stepping later resumes from the same n.
        if (clocksLost)
            return;
        n = ++testClocks;
    }
    // The count is derived from n, not read back: n = 1 gives 0x220, n = 8 gives 0x1100, and n =
    // 16 wraps from 0x2200 to 0x200.
    const uint32_t count = (n * kTiStep) & 0x1FFF;
    acqboard::acqSideSetTiCounts(count, count, false, false);
    // The mask keeps 48 bits, so a counter at 0 goes to 0xFFFFFFFFFFFF.
    for (uint32_t first : kDownCounters)
        setCounter(first, (counter(first) - 1) & 0xFFFFFFFFFFFFull);
    setCounter(kDeltaCounter, (counter(kDeltaCounter) + 1) & 0xFFFFFFFFFFFFull);
}

}  // namespace

namespace acqboard {

bool triggerTestMode() { return (gtlWord(kTestWord) & kTestEnable) != 0; }

// Restarts n, so the next test clock gives 0x220 again; the 48-bit counters keep their values.
void triggerTestModeRearm()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        testClocks = 0;
    }
    acqSideSetTiCounts(0, 0, false, false);
}

void latchTriggerNibble(int demux)
{
    constexpr uint32_t kCompOnWord = 0x140, kAdderWord = 0x150, kMultiplierWord = 0x160;
    uint32_t nibble = 0;
    if (gtlWord(kCompOnWord) & 1) {
        const uint32_t adder = (gtlWord(kAdderWord + 2) & 0xFF) | (gtlWord(kAdderWord + 3) & 0xFF) << 8;
        const uint32_t multiplier = (gtlWord(kMultiplierWord + 2) & 0xFF) | (gtlWord(kMultiplierWord + 3) & 0xFF) << 8;
        const uint32_t v = (adder * multiplier) & 0xFFFF;
        // Bits 6-8 of the product, with bit 8 as the sign copied into bit 3: 0x50 * 4 = 0x140
        // gives 5, stored as 0xD, which is -3 in four bits.
        nibble = (v >> 6) & 7;
        if (nibble & 4)
            nibble |= 8;
    }
    {
        std::lock_guard<std::mutex> hold(lock);
        // A stuck value wins even when the computed nibble was left at 0.
        if (stuckNibble[demux & 3] >= 0)
            nibble = static_cast<uint32_t>(stuckNibble[demux & 3]);
    }
    constexpr FieldPlace kStartLsb = demuxField("AGSTARTLSB");
    demuxFieldSet(demux, kStartLsb, (demuxFieldGet(demux, kStartLsb) & ~0xFu) | nibble);
}

void triggerTestModeInstall()
{
    static boardsim::RunOnce once;
    once([] {
        boardsimAttachDevice(ACQBOARD_GTL_BASE + 4 * kTestClockWord, 4,
                             {[](uint32_t offset, int size) { return laneRead(testClockLatch, offset, size); },
                              [](uint32_t offset, int size, uint32_t value) {
                                  testClockLatch = laneWrite(testClockLatch, offset, size, value);
                                  // Any write clocks, whatever its value, but outside test mode it
                                  // only updates the latch.
                                  if (triggerTestMode())
                                      testClock();
                              }});
    });
}

}  // namespace acqboard

void triggerTestModeSimLoseClocks(int on)
{
    std::lock_guard<std::mutex> hold(lock);
    clocksLost = on != 0;
}

int triggerNibbleSimSetStuck(int demux, int nibble)
{
    if (demux < 0 || demux > 3)
        return -1;
    std::lock_guard<std::mutex> hold(lock);
    // Keeps the low four bits, so 0x1F sticks at 0xF; it shows from the next latchTriggerNibble
    // call.
    stuckNibble[demux] = nibble < 0 ? -1 : (nibble & 0xF);
    return 0;
}

// Resets only the model's own state; the interpolator counts and counter registers stay as they
// are.
void triggerTestModeSimReset()
{
    std::lock_guard<std::mutex> hold(lock);
    clocksLost = false;
    for (int& n : stuckNibble)
        n = -1;
    testClocks = 0;
}
