// Trigger counters on the simulated board: holdoff and pre-trigger counts from
// times (rounded half up, saturating), the long counters of the delayed event by
// time and by events, and the delayed event's mode bits.
#include "trigger/trig_counters.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "platform/tests/run_in_task.h"
#include "trig_test_board.h"
#include "trigger/trig_supervisor.h"

using namespace trigcode;
using namespace trigtest;

namespace {

// Exercises the trigger counter and delayed-event functions by calling them and reading back the
// register fields they leave on the simulated board. Times and counts go in as seconds or integers
// and come out split into six-bit elements, a nibble plus bytes, or plain bytes, so the expected
// tables spell out each split. The board's registers are shared by all the tests: the fixture
// clears the BTL words before each one, but not the GTL counters. Tests therefore seed a field
// with a marker value first, which shows whether a call wrote it or left it alone.
const auto* environment = ::testing::AddGlobalTestEnvironment(new BoardEnvironment);

using Bytes = std::array<int32_t, 6>;

// Element 0 is the least significant and each holds six bits: 78 counts read back as {14, 1, 0,
// ...}, since 14 + 1 x 64 = 78.
std::array<int32_t, 8> holdoff()
{
    std::array<int32_t, 8> e{};
    for (int k = 0; k < 8; ++k)
        e[k] = btl(BTL_HOBT, k);
    return e;
}

// Byte 0 is the least significant, so the expected arrays read in the opposite order to the hex
// value.
Bytes gtlBytes(GtlRegisterIndex r)
{
    Bytes b{};
    for (int k = 0; k < 6; ++k)
        b[k] = gtl(r, k);
    return b;
}

// Gives all six bytes the same marker, usually 0x55, so a byte that a later call skips stands out
// in the comparison. Note that setGtl takes the value before the index.
void fillGtl(GtlRegisterIndex r, int32_t v)
{
    for (int k = 0; k < 6; ++k)
        setGtl(r, v, k);
}

class TrigCounters : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears words 1 to 23; word 0 keeps whatever it held. The mode tests rely on no bits
        // surviving from an earlier test.
        for (int w = 1; w < 24; ++w)
            setBtl(BTL_ALLBTLREGS, 0, w);
        // The shadow is a GTL register, so the BTL loop above doesn't reach it.
        setGtl(GTL_FORCETRIGSHADOW, 0);
    }
};

TEST_F(TrigCounters, HoldoffTimesBecomeTiClockCountsRoundedHalfUp)
{
    // One count is 3.2 ns. 250 ns is 78.125 counts and gives 78; 1.6 ns is exactly half a count
    // and gives 1, while 1.59 ns falls just short and gives 0. Negative and NaN times both give
    // zero counts.
    struct Case {
        double seconds;
        std::array<int32_t, 8> elements;
    } cases[] = {
        {250e-9, {14, 1, 0, 0, 0, 0, 0, 0}},
        {1.6e-9, {1, 0, 0, 0, 0, 0, 0, 0}},
        {1.59e-9, {0, 0, 0, 0, 0, 0, 0, 0}},
        {1e-3, {52, 18, 12, 1, 0, 0, 0, 0}},              // 312500 counts
        {3e14, {63, 63, 63, 63, 63, 63, 15, 0}},           // saturated
        {1e10, {0, 0, 8, 6, 63, 63, 63, 63}},              // high part beyond 32 bits
        {-1.0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {std::nan(""), {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // A stale 7 in element 3 makes the short times prove that the upper elements are rewritten
        // too, not just the low ones.
        setBtl(BTL_HOBT, 7, 3);
        // Starts the field at 1 so that a load pulse ending in a fixed 0 would be told apart from
        // one that puts the old value back.
        setBtl(BTL_FORCEHOLOAD, 1);
        setHoldoffTime(c.seconds);
        EXPECT_EQ(c.elements, holdoff()) << c.seconds;
        EXPECT_EQ(1, btl(BTL_FORCEHOLOAD)) << "the load pulse restores the field";
    }
    setMinimumHoldoff();
    EXPECT_EQ(14, btl(BTL_HOBT, 0));
    restoreHoldoff(1.6e-9);
    EXPECT_EQ(1, btl(BTL_HOBT, 0));
}

TEST_F(TrigCounters, HoldoffTypeSelectsTheMainHoldoffSourceAndItsShadow)
{
    // 5 sets bits 0 and 2, which must survive the switch: by events adds bit 5 to give 0x25, and
    // by time takes it away to give 5 again.
    setBtl(BTL_MSRC, 5);
    setGtl(GTL_FORCETRIGSHADOW, 5);
    selectTrigHoldoffType(HOLDOFF_BY_EVENTS);
    EXPECT_EQ(1, btl(BTL_MHOBTABE)) << "MTABE";
    EXPECT_EQ(0x25, btl(BTL_MTRIGCTRL));
    EXPECT_EQ(0x25, gtl(GTL_FORCETRIGSHADOW)) << "the GTL's copy of word 8 follows";
    selectTrigHoldoffType(TRIGholdoffByTime);
    EXPECT_EQ(5, btl(BTL_MTRIGCTRL));
    EXPECT_EQ(5, gtl(GTL_FORCETRIGSHADOW));

    // Unlike the load inside setHoldoffTime, a direct forceHOLoad leaves the field at 0 whatever
    // it held, here 2.
    setBtl(BTL_FORCEHOLOAD, 2);
    forceHOLoad();
    EXPECT_EQ(0, btl(BTL_FORCEHOLOAD));
}

TEST_F(TrigCounters, PreTriggerCountsAndTheirRoundTrip)
{
    struct Case {
        double seconds, period;
        Bytes bytes;
    } cases[] = {
        {1e-6, 4e-9, {250, 0, 0, 0, 0, 0}},
        {1.0, 1e-9, {0x00, 0xCA, 0x9A, 0x3B, 0, 0}},      // 1e9 = 0x3B9ACA00
        {3e14, 4e-9, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0}},  // saturated
    };
    // Counts are seconds divided by the period: 1 us at 4 ns is 250. The largest result is 40
    // ones, so the sixth byte is 0 even when saturated, and the 0x55 marker proves it is written.
    for (const Case& c : cases) {
        fillGtl(GTL_PRECNTR, 0x55);
        setTimeForPreTrigger(c.seconds, c.period);
        EXPECT_EQ(c.bytes, gtlBytes(GTL_PRECNTR)) << c.seconds;
    }

    // The zero first member means no load, so the registers must still hold the saturated count
    // from the last case rather than 1 to 6.
    PreTriggerSet idle{0, {1, 2, 3, 4, 5, 6}};
    preTriggerHwAction(&idle);
    EXPECT_EQ((Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0}), gtlBytes(GTL_PRECNTR)) << "no load flag";

    // The low word fills bytes 0 to 3 and the high word bytes 4 and 5. This path carries all 48
    // bits, without the 40-bit ceiling of the time conversion.
    WritePretrigger(0x04030201u, 0x0605u);
    EXPECT_EQ((Bytes{1, 2, 3, 4, 5, 6}), gtlBytes(GTL_PRECNTR));
    uint32_t low = 0, high = 0;
    ReadPretrigger(&low, &high);
    EXPECT_EQ(0x04030201u, low);
    EXPECT_EQ(0x0605u, high);
    EXPECT_EQ(0, gtl(GTL_ACQINIT)) << "acquisition init released";

    WritePretrigger(0xFFFFFFFFu, 0xABCDu);
    ReadPretrigger(&low, &high);
    EXPECT_EQ(0xFFFFFFFFu, low);
    EXPECT_EQ(0xABCDu, high);
}

TEST_F(TrigCounters, DelayByTimeCountsPastThePipeline)
{
    // 16 ns, five clocks of 3.2 ns, is taken off first: 400 ns is 125 clocks, less 5 is 120 =
    // 0x78, so the nibble is 8 and the first byte 7. At 1 us the 307.5 clocks left give 307, not
    // 308.
    struct Case {
        double seconds;
        int32_t nibble;
        Bytes bytes;
    } cases[] = {
        {5e-9, 0, {0, 0, 0, 0, 0, 0}},   // below the minimum: as 16 ns
        {16e-9, 0, {0, 0, 0, 0, 0, 0}},
        {1e-6, 3, {0x13, 0, 0, 0, 0, 0}},                  // 307
        {400e-9, 8, {0x07, 0, 0, 0, 0, 0}},                // 120
        {1.0, 0xB, {0xF1, 0x05, 0x2A, 0x01, 0, 0}},        // 0x12A05F1B
        {1e30, 0xF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}, // saturated
        {std::nan(""), 0, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        setBtl(BTL_DBTX, 9);
        fillGtl(GTL_DBTCNTR, 0x55);
        setDelayTime(c.seconds);
        EXPECT_EQ(c.nibble, btl(BTL_DBTX)) << c.seconds;
        EXPECT_EQ(c.bytes, gtlBytes(GTL_DBTCNTR)) << c.seconds;
    }
}

TEST_F(TrigCounters, LongCounterRowsWriteOnlyTheirRegisters)
{
    fillGtl(GTL_DBTCNTR, 0x55);
    // The arguments are the row, the index of its first byte (six a row in these calls) and the
    // count. 300 is 0x12C: the low nibble 12 goes to the BTL field and 0x12 to the first GTL byte.
    setupLongCounterUsing(1, 6, 300);
    EXPECT_EQ(12, btl(BTL_DBEX3));
    EXPECT_EQ((Bytes{0x12, 0, 0, 0, 0, 0}), gtlBytes(GTL_DBECNTR));
    EXPECT_EQ((Bytes{0x55, 0x55, 0x55, 0x55, 0x55, 0x55}), gtlBytes(GTL_DBTCNTR)) << "row 0 kept";

    // The hexadecimal floating literal passes a 44-bit count exactly: nibble 0xB, then bytes 0x9A
    // up to 0x12.
    setDelayEventCount(0x123456789ABp0);
    EXPECT_EQ(0xB, btl(BTL_DBEX3));
    EXPECT_EQ((Bytes{0x9A, 0x78, 0x56, 0x34, 0x12, 0}), gtlBytes(GTL_DBECNTR));

    setupLongCounterUsing(4, 24, 0x21);
    EXPECT_EQ(1, btl(BTL_HOBEX));
    EXPECT_EQ((Bytes{2, 0, 0, 0, 0, 0}), gtlBytes(GTL_ABENTR));

    // Row 5's nibble is read-only: the register layer refuses it, the bytes go out.
    fwtest::LogCapture log;
    setupLongCounterUsing(5, 30, 0x31);
    EXPECT_EQ((Bytes{3, 0, 0, 0, 0, 0}), gtlBytes(GTL_DELCNTR));
    EXPECT_EQ(1, log.count("Attempt to write to read-only BTL/LSBDELTA register"));

    // Rows and byte indices off the set write nothing.
    fillGtl(GTL_DBECNTR, 0x55);
    setBtl(BTL_DBEX3, 9);
    // Row 5 starts at byte 30 and ends at 35, so a start of 31 would run past the end; {6, 36} is
    // the first row beyond the set.
    for (auto [row, first] : {std::pair{-1, 6}, {6, 36}, {1, 31}, {1, -1}, {100000, 6}})
        setupLongCounterUsing(row, first, 300);
    setupLongCounterUsing(2, 12, 300);   // a row without registers
    EXPECT_EQ(9, btl(BTL_DBEX3));
    EXPECT_EQ((Bytes{0x55, 0x55, 0x55, 0x55, 0x55, 0x55}), gtlBytes(GTL_DBECNTR));

    // Enable and nibble are filled in but the load flag stays zero from the value initialisation,
    // so DBEX3 must keep its 9 and not become 4.
    LongCounterSet idle{};
    idle.enable[1] = 15;
    idle.nibble[1] = 4;
    loadLongCountersHwAction(&idle);
    EXPECT_EQ(9, btl(BTL_DBEX3)) << "no load flag";
}

// Words 6, 9, 10, 12 and 13 after the mode operations, from all-zero words.
struct ModeWords {
    int32_t w6, w9, w10, w12, w13;
    bool operator==(const ModeWords&) const = default;
};
ModeWords modeWords()
{
    auto w = [](int k) { return btl(BTL_ALLBTLREGS, k); };
    return {w(6), w(9), w(10), w(12), w(13)};
}
// Lets a failed EXPECT_EQ print the five words in hex, the form the table uses, instead of raw
// bytes.
std::ostream& operator<<(std::ostream& o, const ModeWords& m)
{
    return o << std::hex << m.w6 << "," << m.w9 << "," << m.w10 << "," << m.w12 << "," << m.w13;
}

TEST_F(TrigCounters, DelayedEventModeBits)
{
    // The captureless lambdas convert to plain function pointers, so each row can carry its own
    // call.
    struct Case {
        const char* what;
        void (*op)();
        ModeWords words;
    } cases[] = {
        {"usage 55", [] { selectDelayTrigUsage(USAGE_DELAY_SETUP); }, {0, 0x21, 0, 0, 0x20}},
        {"usage 670", [] { selectDelayTrigUsage(USAGE_CALIBRATION); }, {0, 0x23, 0, 0, 0}},
        {"usage after time", [] { selectDelayTrigUsage(TRIGafterTime); }, {0x20, 0, 0, 0, 0}},
        {"usage 99", [] { selectDelayTrigUsage(99); }, {0, 0, 0, 0, 0}},
        {"by time, usage 670",
         [] { selectDelayTrigTypeUsage(TRIGdelayByTime, USAGE_CALIBRATION); },
         {0, 0x23, 0, 0, 0}},
        {"by events, usage 55",
         [] { selectDelayTrigTypeUsage(TRIGdelayByEvents, USAGE_DELAY_SETUP); },
         {0, 0, 1, 0, 0x20}},
        {"by time, usage 55",
         [] { selectDelayTrigTypeUsage(TRIGdelayByTime, USAGE_DELAY_SETUP); },
         {0, 0x21, 0, 0, 0x20}},
        {"other type", [] { selectDelayTrigTypeUsage(99, USAGE_DELAY_SETUP); }, {0, 0, 0, 0, 0}},
        {"type by events", [] { selectDelayTrigType(TRIGdelayByEvents, 0); }, {0, 2, 1, 0, 0x20}},
        {"type by time", [] { selectDelayTrigType(TRIGdelayByTime, 0); }, {0, 0x21, 0, 0, 0}},
        {"turn on", [] { turnOnDelayTrigger(); }, {0, 0, 0, 0x20, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The operations change individual bits, so without this reset the bits of one row would
        // show up in the next.
        for (int k : {6, 9, 10, 12, 13})
            setBtl(BTL_ALLBTLREGS, 0, k);
        c.op();
        EXPECT_EQ(c.words, modeWords());
    }

    // The bits each usage clears.
    for (int k : {6, 9, 10, 12, 13})
        setBtl(BTL_ALLBTLREGS, 0x3F, k);
    // Starting from all ones shows the clears that zeroed words would hide: word 9 drops 0x23, the
    // bits USAGE_CALIBRATION sets, to leave 0x1C, and word 13 drops bit 5.
    selectDelayTrigUsage(TRIGafterTime);
    EXPECT_EQ((ModeWords{0x3F, 0x1C, 0x3F, 0x3F, 0x1F}), modeWords());
    mainTriggerOnly();
    EXPECT_EQ(0, btl(BTL_RUNMSRC));
}

TEST_F(TrigCounters, DelayedTriggerSetUpByEventsAndByTime)
{
    // The type decides which argument matters: by events loads the count 300 as 12 and 0x12, while
    // by time below loads 1 us as 307, giving 3 and 0x13.
    selectDelayTriggerSetup(300, TRIGdelayByEvents, 1e-6);
    EXPECT_EQ(12, btl(BTL_DBEX3));
    EXPECT_EQ(0x12, gtl(GTL_DBECNTR, 0));
    EXPECT_EQ(2, btl(BTL_DENSRC)) << "EODBE";
    EXPECT_EQ(1, btl(BTL_RUNMSRC));
    EXPECT_EQ(1, btl(BTL_EVENTD));
    EXPECT_EQ(0, btl(BTL_DMODE)) << "RUNS";

    // Set beforehand so that the 0 expected afterwards shows the by-time setup clearing it.
    setBtl(BTL_DINPUT4, 1);
    selectDelayTriggerSetup(0, TRIGdelayByTime, 1e-6);
    EXPECT_EQ(3, btl(BTL_DBTX));
    EXPECT_EQ(0x13, gtl(GTL_DBTCNTR, 0));
    EXPECT_EQ(1, btl(BTL_DENSRC)) << "EODBT";
    EXPECT_EQ(1, btl(BTL_DMODE)) << "TRIGGERABLE";
    EXPECT_EQ(0, btl(BTL_DINPUT4)) << "EVNT4";
    EXPECT_EQ(1, btl(BTL_RUNMSRC));

    // The setups above left this at 1; clearing it lets the unknown type 99 show that it doesn't
    // set it.
    setBtl(BTL_RUNMSRC, 0);
    selectDelayTriggerSetup(5, 99, 1e-6);
    EXPECT_EQ(0, btl(BTL_RUNMSRC)) << "other types set nothing up";
}

}  // namespace
