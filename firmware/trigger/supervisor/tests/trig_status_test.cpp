// Status reads, polls, auto-trigger programming and the period measurement against
// a board whose status, interpolator and delta-counter words the test scripts.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <mutex>

#include "acqboard.h"
#include "boardsim.h"
#include "trig_test_board.h"
#include "trigger/trig_counters.h"
#include "trigger/trig_source.h"
#include "trigger/trig_status.h"
#include "trigger/trig_supervisor.h"
#include "trigger/trigger_status.h"

using namespace trigtest;

// Replaces three ranges of board words with an in-memory table that serves scripted values and
// counts reads, then checks status decoding, poll limits, auto-trigger programming, count assembly
// and the period measurement. A test sets a word through script(), which also pins it against the
// program's own stores, and learns how often it was polled from readsOf(). The device handlers
// stay attached for the whole run, while SetUp empties the table before each test. One mutex
// guards the table in the handlers and in the helpers.
const auto* environment = ::testing::AddGlobalTestEnvironment(new BoardEnvironment);

namespace {

// Words the test decides: BTL 24 (COUNTERDIAG), 25 (LSBDELTA, MAINORDELAY), 27
// (status), GTL 0x40-0x44 (interpolators, status) and 0x6B-0x70 (DELCNTR).
struct ScriptedWords {
    std::mutex m;
    // Keyed by word index, not byte address. A word that was never scripted or stored reads as
    // zero, because the map creates it on first use.
    std::map<uint32_t, uint32_t> value;
    // Counts accesses, so a one-byte read adds one just as a full-word read does.
    std::map<uint32_t, int> reads;
    std::map<uint32_t, bool> fixed;   // scripted: the board's own stores leave it alone
};
ScriptedWords& scripted()
{
    // Allocated once and never deleted, so the attached handlers can still use it during static
    // destruction at exit.
    static auto* s = new ScriptedWords;
    return *s;
}

// Takes word indices and converts them to byte addresses for the simulator, whose callbacks
// receive offsets relative to the start of the range.
void attachScripted(uint32_t firstWord, uint32_t words)
{
    boardsimAttachDevice(ACQBOARD_GTL_BASE + 4 * firstWord, 4 * words,
                         {[firstWord](uint32_t offset, int size) {
                              ScriptedWords& s = scripted();
                              std::lock_guard<std::mutex> hold(s.m);
                              const uint32_t w = firstWord + offset / 4;
                              ++s.reads[w];
                              // A four-byte access is handled apart because shifting a 32-bit
                              // value by 32 is undefined. For a one-byte read at offset 5 of the
                              // range starting at word 24, the word is 25 and bits 8 to 15 are
                              // returned.
                              const uint32_t mask = size >= 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1;
                              return (s.value[w] >> (8 * (offset & 3))) & mask;
                          },
                          [firstWord](uint32_t offset, int size, uint32_t v) {
                              ScriptedWords& s = scripted();
                              std::lock_guard<std::mutex> hold(s.m);
                              const uint32_t w = firstWord + offset / 4;
                              // Drops stores to a scripted word, so the hardware state a test has
                              // set up holds until the test scripts it again.
                              if (s.fixed[w])
                                  return;
                              const uint32_t shift = 8 * (offset & 3);
                              const uint32_t mask = size >= 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1;
                              // Merges just the bytes addressed: storing 0xAB at byte 1 of
                              // 0x11223344 gives 0x1122AB44.
                              s.value[w] = (s.value[w] & ~(mask << shift)) | ((v & mask) << shift);
                          }});
}

constexpr uint32_t COUNTERDIAG_WORD = 24, DELTA_WORD = 25, STATUS_WORD = 27;
// These positions apply to BTL word 27. GTL word 0x44 carries similar flags at other positions, so
// the masks are not interchangeable.
constexpr uint32_t MUT_BIT = 1u << 4, DUT_BIT = 1u << 5, EPTHO_BIT = 1u << 3;

class TrigStatus : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Guards against attaching the same ranges twice if googletest runs the suite setup again
        // in one process, as it does when tests are repeated.
        static bool attached = false;
        if (!attached) {
            attachScripted(24, 4);
            attachScripted(0x40, 5);
            attachScripted(0x6B, 6);
            attached = true;
        }
    }
    // Makes all scripted ranges read zero, accept stores again and start their read counts from
    // nothing. Registers outside those ranges keep what earlier tests left.
    void SetUp() override
    {
        std::lock_guard<std::mutex> hold(scripted().m);
        scripted().value.clear();
        scripted().reads.clear();
        scripted().fixed.clear();
    }
    // Value and pin change under one lock, so a store from another task cannot slip in between
    // them.
    static void script(uint32_t word, uint32_t v)
    {
        std::lock_guard<std::mutex> hold(scripted().m);
        scripted().value[word] = v;
        scripted().fixed[word] = true;
    }
    // The count runs from SetUp, so a test with several cases has to subtract an earlier reading.
    static int readsOf(uint32_t word)
    {
        std::lock_guard<std::mutex> hold(scripted().m);
        return scripted().reads[word];
    }
};

TEST_F(TrigStatus, StatusTypesReadTheirBitsAndOthersReadNothing)
{
    struct Case {
        int32_t type;
        uint32_t word, bits;
    };
    const Case cases[] = {
        {0, STATUS_WORD, MUT_BIT},  {1, STATUS_WORD, DUT_BIT},      {2, STATUS_WORD, EPTHO_BIT},
        {3, STATUS_WORD, 1},        {3, STATUS_WORD, 2},            {4, STATUS_WORD, 4},
        {5, COUNTERDIAG_WORD, 0x10}, {6, COUNTERDIAG_WORD, 1},      {9, COUNTERDIAG_WORD, 8},
    };
    // Tries three patterns per type: both words zero, the type's own bit set, and the other five
    // or four of the six low bits set. Type 3 answers to bit 0 or bit 1, so both are left out of
    // its last pattern, which is 0x3C.
    for (const Case& c : cases) {
        script(STATUS_WORD, 0);
        script(COUNTERDIAG_WORD, 0);
        EXPECT_EQ(readTrigStatus(c.type), 0) << c.type << " " << c.bits;
        script(c.word, c.bits);
        EXPECT_EQ(readTrigStatus(c.type), 1) << c.type << " " << c.bits;
        // Every other bit of the word leaves this type clear.
        script(c.word, 0x3F & ~c.bits & (c.type == 3 ? ~3u : ~0u));
        EXPECT_EQ(readTrigStatus(c.type), 0) << c.type << " " << c.bits;
    }
    // With all six bits set in both words, a result of 0 for types 10 and -1 cannot come from
    // clear hardware, and the unchanged read count shows that neither word was consulted.
    script(STATUS_WORD, 0x3F);
    script(COUNTERDIAG_WORD, 0x3F);
    const int before = readsOf(STATUS_WORD) + readsOf(COUNTERDIAG_WORD);
    EXPECT_EQ(readTrigStatus(10), 0);
    EXPECT_EQ(readTrigStatus(-1), 0);
    EXPECT_EQ(readsOf(STATUS_WORD) + readsOf(COUNTERDIAG_WORD), before);
}

// A count of n allows n + 1 polls and stops at the first hit: n = 4 gives five polls without a
// trigger and one with it. A negative n returns 0 without polling, even when the bit is set. The
// other event's bit does not end the wait.
TEST_F(TrigStatus, TriggersWithinForPollsNPlusOneTimes)
{
    struct Case {
        int32_t n, event;
        uint32_t status;
        int32_t result;
        int polls;
    };
    const Case cases[] = {
        {-1, TRIG_EVENT_MAIN, MUT_BIT, 0, 0}, {0, TRIG_EVENT_MAIN, 0, 0, 1}, {4, TRIG_EVENT_MAIN, 0, 0, 5},
        {4, TRIG_EVENT_MAIN, MUT_BIT, 1, 1}, {4, TRIG_EVENT_MAIN, DUT_BIT, 0, 5}, {3, TRIG_EVENT_DELAYED, DUT_BIT, 1, 1},
        {3, TRIG_EVENT_DELAYED, MUT_BIT, 0, 4},
    };
    for (const Case& c : cases) {
        script(STATUS_WORD, c.status);
        const int before = readsOf(STATUS_WORD);
        EXPECT_EQ(triggersWithinFor(c.n, c.event), c.result) << c.n << " " << c.event;
        EXPECT_EQ(readsOf(STATUS_WORD) - before, c.polls) << c.n << " " << c.event;
    }
}

// Bits 5 to 7 are ORed onto bits 0 to 2, so 0x40 becomes 0x42 and 0xE0 becomes 0xE7. In
// trigStatus, done takes precedence: 0x28 has both flags and gives 2, while end of holdoff without
// done gives 4.
TEST_F(TrigStatus, GtlStatusFoldsCurrentBitsOntoLatchedAndTrigStatusReadsEpthoAndDone)
{
    struct Case {
        uint32_t status;
        int32_t folded, trig;
    };
    // GTL bits: 3 MTIDONE, 5 EPTHO, 6 main, 7 delayed trigger.
    const Case cases[] = {{0x40, 0x42, 0}, {0x20, 0x21, 4}, {0xE0, 0xE7, 4}, {0x28, 0x29, 2}, {0x08, 0x08, 2}};
    for (const Case& c : cases) {
        script(0x44, c.status);
        EXPECT_EQ(triggerStatusFromGTL(), c.folded) << std::hex << c.status;
        EXPECT_EQ(trigStatus(), c.trig) << std::hex << c.status;
    }
}

TEST_F(TrigStatus, HoldoffCompleteStopsOnBitFourAndGivesUpAfter101Polls)
{
    // Sets the four bits below bit 4, which must not end the wait.
    script(COUNTERDIAG_WORD, 0x0F);
    EXPECT_EQ(holdoffComplete(), 0);
    EXPECT_EQ(readsOf(COUNTERDIAG_WORD), 101);
    script(COUNTERDIAG_WORD, 0x10);
    // The hit comes on the first poll, so the running total rises by one, from 101 to 102.
    EXPECT_EQ(holdoffComplete(), 1);
    EXPECT_EQ(readsOf(COUNTERDIAG_WORD), 102);
}

// Times are cut down to whole units, not rounded: 1 ms is 31250 units, 0x7A12, stored as 12, 7A,
// and 31.9 ns gives zero.
TEST_F(TrigStatus, AutoTimersHoldWhole32nsUnitsLeastSignificantByteFirst)
{
    struct Case {
        double seconds;
        int32_t bytes[5];
    };
    const Case cases[] = {
        {1e-3, {0x12, 0x7A, 0, 0, 0}},
        {31.9e-9, {0, 0, 0, 0, 0}},
        {10.0, {0x20, 0x5F, 0xA0, 0x12, 0}},   // 312500000 units
        {0.0, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        setGtlIIshortAutoTimer(c.seconds);
        setGtlIIlongAutoTimer(c.seconds * 2);
        // The long timer gets twice the time, so 31.9 ns becomes 63.8 ns and one unit. A mix-up of
        // the two timers' registers therefore shows.
        int64_t longUnits = static_cast<int64_t>(c.seconds * 2 * 1e9 / 32.0);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(gtl(GTL_SHAUTOCNTR, i), c.bytes[i]) << c.seconds << " byte " << i;
            EXPECT_EQ(gtl(GTL_LNGAUTOCNTR, i), longUnits & 0xFF) << c.seconds << " byte " << i;
            longUnits >>= 8;
        }
    }
}

TEST_F(TrigStatus, AutoTriggerOffTouchesOnlyItsEnableAndOnArmsTheForcePath)
{
    // Presets values that differ from what switching on would write, so any register touched by
    // switching off stands out.
    setGtl(GTL_AUTOTRIGEN, 1);
    setGtl(GTL_BITLOC, 1);
    setGtl(GTL_BTLFORCETRIGADDR, 5);
    setGtl(GTL_FORCETRIGSHADOW, 0x11);
    setAutoTrigger(TRIG_AUTO_OFF);
    EXPECT_EQ(gtl(GTL_AUTOTRIGEN), 0);
    EXPECT_EQ(gtl(GTL_BITLOC), 1);
    EXPECT_EQ(gtl(GTL_BTLFORCETRIGADDR), 5);
    EXPECT_EQ(gtl(GTL_FORCETRIGSHADOW), 0x11);

    // 0x25 differs from the 0x11 still in the shadow, which proves that switching on copies the
    // control word.
    setBtl(BTL_MTRIGCTRL, 0x25);
    setAutoTrigger(TRIG_AUTO_ON);
    EXPECT_EQ(gtl(GTL_AUTOTRIGEN), 1);
    EXPECT_EQ(gtl(GTL_BITLOC), 3);
    EXPECT_EQ(gtl(GTL_BTLFORCETRIGADDR), 8);
    EXPECT_EQ(gtl(GTL_FORCETRIGSHADOW), btl(BTL_MTRIGCTRL));
    setAutoTrigger(TRIG_AUTO_OFF);
}

TEST_F(TrigStatus, AutoTriggerLatchReadsOnceAndPllLatchNever)
{
    triggerSystemAutoTriggerLatch = 0;
    EXPECT_EQ(readTriggerSystemAutoTriggerLatch(), 0);
    // A nonzero latch is reported as TRIG_AUTO_LATCHED, not as its raw value, and the read clears
    // it, so the next read gives 0.
    triggerSystemAutoTriggerLatch = 3;
    EXPECT_EQ(readTriggerSystemAutoTriggerLatch(), TRIG_AUTO_LATCHED);
    EXPECT_EQ(triggerSystemAutoTriggerLatch, 0);
    EXPECT_EQ(readTriggerSystemAutoTriggerLatch(), 0);
    EXPECT_EQ(readTriggerSystemPLLTriggerLatch(), 0);
}

TEST_F(TrigStatus, InterpolatorsAndDeltaCounterComposeTheirCounts)
{
    script(0x40, 0x34);
    script(0x41, 0xFF);   // only 5 bits count
    script(0x42, 0x01);
    script(0x43, 0x02);
    // The high byte contributes just its low five bits: 0xFF becomes 0x1F, giving 0x1F34.
    EXPECT_EQ(rdMainTimeInterpHwAction(), 0x1F34);
    EXPECT_EQ(rdDelayTimeInterpHwAction(), 0x201);
    double t = 0.0;
    readMainTimeInterp(&t);
    EXPECT_DOUBLE_EQ(t, 0x1F34 * 3.2e-12);

    struct Case {
        uint32_t lsbWord;   // LSBDELTA bits 0-3, MAINORDELAY bit 4
        uint32_t d[6];
        int64_t count;
        bool negative;
    };
    // The count is built from the four LSBDELTA bits, then the six bytes from bit 4 upward: 5,
    // 0x12, 0x34 and 0x56 give 0x5634125, and byte 3 starts at bit 28. Bit 4 of the first word
    // makes the time negative but leaves the returned count positive.
    const Case cases[] = {
        {0x5, {0x12, 0x34, 0x56, 0, 0, 0}, 0x5634125, false},
        {0x15, {0x12, 0x34, 0x56, 0, 0, 0}, 0x5634125, true},
        {0x0, {0, 0, 0, 0x01, 0x02, 0x03}, int64_t{0x030201} << 28, false},
        {0xF, {0xFF, 0xFF, 0xFF, 0x01, 0, 0}, (int64_t{1} << 29) - 1, false},
    };
    for (const Case& c : cases) {
        script(DELTA_WORD, c.lsbWord);
        for (int i = 0; i < 6; ++i)
            script(0x6B + static_cast<uint32_t>(i), c.d[i]);
        double delta = 0.0;
        // The return value holds the low 28 bits, so the third case returns 0 while the time still
        // reflects the full count.
        EXPECT_EQ(rdDeltaCtrHwAction(&delta), static_cast<int32_t>(c.count & 0xFFFFFFF)) << std::hex << c.count;
        EXPECT_DOUBLE_EQ(delta, (c.negative ? -1.0 : 1.0) * static_cast<double>(c.count) * 3.2e-9);
    }
}

struct DelayedSetup {
    int32_t shadow, denSrc, dtrigSrc, dmode;
};
DelayedSetup delayedSetup()
{
    return {gtl(GTL_FORCETRIGSHADOW), btl(BTL_DENSRC), btl(BTL_DTRIGSRC), btl(BTL_DMODE)};
}
// Loads distinct values, nearly all nonzero, so a measurement that fails to put back a register is
// noticed. The shadow is set equal to the main control word.
void callerSetup()
{
    setBtl(BTL_MTRIGCTRL, 0x21);
    setGtl(GTL_FORCETRIGSHADOW, 0x21);
    setBtl(BTL_DENSRC, 3);
    setBtl(BTL_DTRIGSRC, 1);
    setBtl(BTL_DMODE, 0);
}
void expectCallerSetup()
{
    const DelayedSetup s = delayedSetup();
    EXPECT_EQ(s.shadow, 0x21);
    EXPECT_EQ(btl(BTL_MTRIGCTRL), 0x21);
    EXPECT_EQ(s.denSrc, 3);
    EXPECT_EQ(s.dtrigSrc, 1);
    EXPECT_EQ(s.dmode, 0);
}

// The counter gives 4 + 16 + 4096 = 4116 counts of 3.2 ns, or 13171.2 ns. The interpolators add
// (100 - 40) * 3.2 ps = 0.192 ns, for 13171.392 ns in total.
TEST_F(TrigStatus, PeriodIsDeltaPlusMainMinusDelayedInterpolator)
{
    callerSetup();
    script(STATUS_WORD, EPTHO_BIT | DUT_BIT);
    script(DELTA_WORD, 0x4);                 // 4 counts
    script(0x6B, 0x01);                      // + 16 counts
    script(0x6C, 0x01);                      // + 4096 counts
    script(0x40, 100);
    script(0x42, 40);
    const double expected = (4 + 16 + 4096) * 3.2e-9 + 60 * 3.2e-12;
    EXPECT_NEAR(doPeriodMeas(trigcode::WFMch1), expected, 1e-15);
    expectCallerSetup();
}

TEST_F(TrigStatus, DelayedEventThatNeverComesMakesNineAttemptsThenAverages)
{
    callerSetup();
    // End of holdoff is reported but the delayed trigger bit stays clear, so the attempts run
    // through all their polls.
    script(STATUS_WORD, EPTHO_BIT);
    EXPECT_EQ(doPeriodMeas(trigcode::WFMch2), 0.0);
    // Each attempt: one end-of-holdoff read and e + 1 polls, e = 52, 59 ... 108;
    // then the average: two end-of-holdoff reads, 43 and 23 polls.
    int expected = 0;
    // From 52 to 108 in steps of 7 makes nine attempts with 738 reads in total, and the averaging
    // adds 68, for 806.
    for (int e = 52; e <= 108; e += 7)
        expected += 1 + e + 1;
    expected += 1 + 43 + 1 + 23;
    EXPECT_EQ(readsOf(STATUS_WORD), expected);
    expectCallerSetup();
}

TEST_F(TrigStatus, PeriodMeasurementWithoutEndOfHoldoffRestoresAndReturnsZero)
{
    callerSetup();
    // End of holdoff never appears, so the measurement has to give up by itself. That takes at
    // least ten seconds of real time, which this test spends on each run.
    script(STATUS_WORD, 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(doPeriodMeas(trigcode::WFMch4), 0.0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // The caller's registers must come back on this early exit too, not just after a completed
    // measurement.
    expectCallerSetup();
}

}  // namespace
