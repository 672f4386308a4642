// Edge finding with hysteresis: the states of the search on small records
// (arming, glitches, confirmation, either slope, min/max records, windows given
// end-first or between samples, nulls, a step of 0), the thresholds of each sample
// type and the assertions.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "mathmeas/conversions/mathmeas_typed_conversions.h"
#include "memLib.h"
#include "run_in_task.h"
#include "waveform/wfm_facade.h"

namespace edgetest {

// Expected value for a crossing the search did not find. It equals nothing, itself included, so
// expected positions go through expectSame rather than a plain comparison.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double N = -32768;   // the short null code

// Runs body as a task, expects that the task is stopped, and returns how often text was logged.
// The capture has to exist before the task starts, or the message would be missed.
int assertionsOf(const char* text, std::function<void()> body)
{
    fwtest::LogCapture log;
    EXPECT_EQ(1, fwtest::runInTaskState(std::move(body))) << "the task stops";
    return log.count(text);
}

struct Deleter {
    void operator()(Conversions_Strategy* s) const { delete s; }
};
using Strategy = std::unique_ptr<Conversions_Strategy, Deleter>;

// A record of one unit per code, so that levels in units are codes.
class Record {
public:
    // The facade is given the address of bytes before the samples are written, so the buffer must
    // keep its size and place for as long as the record is used. The 16 extra bytes leave room
    // beyond the last sample.
    Record(ExpFormatType format, const std::vector<double>& values, bool minMax = false)
        : wfm(WFMDATA_VECTOR, 1), bytes(values.size() * WfmFacade::bytesPerSample(format) + 16)
    {
        wfm.setWaveformSizeAndOffsets(format, 0, static_cast<uint32_t>(values.size()), 0, 0, 0, 0, 0);
        wfm.setBegOfCurveStorage(bytes.data(), 0, 0);
        wfm.setExplicitDimensionScale(1.0, 0, 0);
        wfm.setExplicitDimensionOffset(0.0, 0, 0);
        if (minMax)
            wfm.setExplicitDimensionStorageType(EXPLICIT_MIN_MAX, 0, 0);
        // The cast chooses the type that put() writes, and with it the stride. It has to match the
        // width the facade expects for the format, or the samples land at the wrong positions. The
        // default case stores doubles.
        for (size_t i = 0; i < values.size(); ++i)
            switch (format) {
            case EXPLICIT_INT16: put(i, static_cast<short>(values[i])); break;
            case EXPLICIT_INT32: put(i, static_cast<int32_t>(values[i])); break;
            case EXPLICIT_UINT64: put(i, static_cast<unsigned long long>(values[i])); break;
            case EXPLICIT_FP32: put(i, static_cast<float>(values[i])); break;
            default: put(i, values[i]); break;
            }
    }
    // The strategy is built on a pointer to wfm, so the record must outlive it. The tests declare
    // the record first, which makes the strategy go away before it.
    Strategy strategy() { return Strategy(MathMeas_Select_Conversion_Strategy(&wfm, 0, 0)); }
    WfmFacade wfm;

private:
    template <typename T>
    void put(size_t i, T v)
    {
        std::memcpy(bytes.data() + wfm.getCurveDataOffsetInBytes(0, 0) + i * sizeof(T), &v, sizeof(T));
    }
    std::vector<char> bytes;
};

struct Edge {
    // The slope found, '+' or '-'. Without an edge the cases expect the requested slope back, but
    // '?' for a step of 0 and for an arm level outside the sample type.
    char result;
    // Positions in samples from the start of the record, interpolated between neighbours. For 0,
    // 0, 10, 10 with lo 2 and mid 5, the rise from sample 1 to sample 2 gives arm 1 + 2/10 = 1.2
    // and trig 1 + 5/10 = 1.5.
    double arm, trig;
    Qual qual;
};

// The defaults give a search without confirmation, band offset or null test. The quality passed in
// is QUAL_GOOD in every search, so another quality in the result comes from the search itself.
Edge find(Conversions_Strategy* s, double start, double end, int32_t step, char slope, double level,
          double hysteresis, unsigned char confirm = 0, double bandOffset = 0, int32_t fancy = SC_VALID)
{
    // The outputs start at 0, so a NaN expected by a test must have been written by findEdge.
    Edge e{0, 0, 0, 0};
    e.result = s->findEdge(fancy, start, end, step, slope, level, QUAL_GOOD, hysteresis, e.arm, e.trig, e.qual,
                           confirm, bandOffset);
    return e;
}

void expectSame(double want, double got, const char* what)
{
    if (std::isnan(want))
        EXPECT_TRUE(std::isnan(got)) << what << ": " << got;
    else
        EXPECT_NEAR(want, got, 1e-12) << what;
}

// Level 5 and hysteresis 3 unless a case says otherwise: lo 2, mid 5, hi 8.
TEST(FindEdge, StatesOfTheSearch)
{
    // Positions follow the record even when the walk runs backward. With 0, 0, 10, 10 and step -1,
    // the walk arms on falling through hi 8 at 1.8 and triggers at 1.5, yet the result is '+',
    // because the record rises there.
    struct Case {
        const char* what;
        std::vector<double> samples;
        double start, end;
        int32_t step;
        char slope;
        double level, hysteresis;
        // Non-zero asks for confirmation: the band is then half the hysteresis to each side, and a
        // crossing of mid counts only once hi (lo when falling) is reached. In 0, 6, 4, 6, 9 the
        // first crossing is dropped at 4, and the one at 2.5 is confirmed by 9. If the record ends
        // before that, trig still holds the crossing but the quality is QUAL_NO_TRIGGER_CROSS.
        unsigned char confirm;
        // With pairs, a rising search looks at the odd samples and a falling one at the even
        // samples. The expected positions are whole numbers: the falling case interpolates to 2.8
        // between samples 2 and 4 and wants 3.
        bool minMax;
        // SC_NULL adds the null test. Interpolation then spans the skipped samples: in 0, N, N, 10
        // the line runs from sample 0 to sample 3, so lo 2 lies at 0.6 and mid 5 at 1.5.
        int32_t fancy;
        Edge want;
    } cases[] = {
        {"starts above the level, never below lo", {10, 10, 9, 10}, 0, 3, 1, '+', 5, 3, 0, false, SC_VALID,
         {'+', kNaN, kNaN, QUAL_NO_ARM_SAMPLE}},
        {"goes below lo and stays", {10, 1, 0, 0}, 0, 3, 1, '+', 5, 3, 0, false, SC_VALID,
         {'+', kNaN, kNaN, QUAL_NO_ARM_CROSS}},
        {"leaves lo without reaching mid", {0, 0, 3, 4, 4}, 0, 4, 1, '+', 5, 3, 0, false, SC_VALID,
         {'+', 2 - 1.0 / 3, kNaN, QUAL_NO_TRIGGER_CROSS}},
        {"a glitch above lo re-arms; the next full edge counts", {0, 3, 0, 0, 10, 10}, 0, 5, 1, '+', 5, 3, 0, false,
         SC_VALID, {'+', 3.2, 3.5, QUAL_GOOD}},
        {"one step from below lo to above mid", {0, 0, 10, 10}, 0, 3, 1, '+', 5, 3, 0, false, SC_VALID,
         {'+', 1.2, 1.5, QUAL_GOOD}},
        {"falling edge", {10, 10, 0, 0}, 0, 3, 1, '-', 5, 3, 0, false, SC_VALID, {'-', 1.2, 1.5, QUAL_GOOD}},
        {"either slope reaching hi first, forward", {10, 10, 0, 0}, 0, 3, 1, '?', 5, 3, 0, false, SC_VALID,
         {'-', 1.2, 1.5, QUAL_GOOD}},
        {"either slope reaching hi first, backward", {0, 0, 10, 10}, 0, 3, -1, '?', 5, 3, 0, false, SC_VALID,
         {'+', 1.8, 1.5, QUAL_GOOD}},
        {"either slope arming low forward", {0, 0, 10, 10}, 0, 3, 1, '?', 5, 3, 0, false, SC_VALID,
         {'+', 1.2, 1.5, QUAL_GOOD}},
        {"either slope without an edge", {5, 5, 5}, 0, 2, 1, '?', 5, 3, 0, false, SC_VALID,
         {'?', kNaN, kNaN, QUAL_NO_ARM_SAMPLE}},
        // Confirmation: band 2..8 about 5 (hysteresis 6 halved).
        {"confirm: a crossing that falls back to mid is not reported", {0, 6, 4, 6, 9}, 0, 4, 1, '+', 5, 6, 1, false,
         SC_VALID, {'+', 1.0 / 3, 2.5, QUAL_GOOD}},
        {"confirm: ending between mid and hi", {0, 6, 7}, 0, 2, 1, '+', 5, 6, 1, false, SC_VALID,
         {'+', 1.0 / 3, 1 - 1.0 / 6, QUAL_NO_TRIGGER_CROSS}},
        {"confirm: a falling crossing that rises back to mid is not reported", {10, 4, 6, 4, 1}, 0, 4, 1, '-', 5, 6, 1,
         false, SC_VALID, {'-', 1.0 / 3, 2.5, QUAL_GOOD}},
        // Min/max pairs: lo 2, mid 6, hi 10; the even samples' step at 2 is not
        // a rising edge.
        {"min/max rising edge on the odd samples", {0, 0, 9, 0, 0, 10, 10, 10}, 0, 7, 1, '+', 6, 4, 0, true, SC_VALID,
         {'+', 3, 4, QUAL_GOOD}},
        {"min/max either slope arms low on an odd sample and walks the odd ones", {0, 0, 0, 0, 0, 10, 10, 10}, 0, 7,
         1, '?', 6, 4, 0, true, SC_VALID, {'+', 3, 4, QUAL_GOOD}},
        {"min/max falling edge on the even samples", {10, 10, 10, 10, 0, 10, 0, 0}, 0, 7, 1, '-', 6, 4, 0, true,
         SC_VALID, {'-', 2, 3, QUAL_GOOD}},
        {"window given end-first", {0, 3, 0, 0, 10, 10}, 5, 0, 1, '+', 5, 3, 0, false, SC_VALID,
         {'+', 3.2, 3.5, QUAL_GOOD}},
        {"window starting between two samples", {0, 0, 10, 10}, 0.5, 3, 1, '+', 5, 3, 0, false, SC_VALID,
         {'+', 1.2, 1.5, QUAL_GOOD}},
        {"nulls match no test", {10, N, 10, 10}, 0, 3, 1, '+', 5, 3, 0, false, SC_VALID | SC_NULL,
         {'+', kNaN, kNaN, QUAL_NO_ARM_SAMPLE}},
        {"nulls are walked over", {0, N, N, 10}, 0, 3, 1, '+', 5, 3, 0, false, SC_VALID | SC_NULL,
         {'+', 0.6, 1.5, QUAL_GOOD}},
        {"a step of 0 walks nowhere", {0, 0, 10, 10}, 0, 3, 0, '+', 5, 3, 0, false, SC_VALID,
         {'?', kNaN, kNaN, QUAL_NO_ARM_CROSS}},
        {"an arm level beyond the over code", {0, 0, 10, 10}, 0, 3, 1, '-', 40000, 3, 0, false, SC_VALID,
         {'?', kNaN, kNaN, QUAL_NO_ARM_CROSS}},
    };
    for (const Case& c : cases) {
        Record r(EXPLICIT_INT16, c.samples, c.minMax);
        Strategy s = r.strategy();
        const Edge e = find(s.get(), c.start, c.end, c.step, c.slope, c.level, c.hysteresis, c.confirm, 0, c.fancy);
        // Names the case in the failures of the checks below, which all share the same lines.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(e.result, c.want.result);
        expectSame(c.want.arm, e.arm, "armCross");
        expectSame(c.want.trig, e.trig, "trigCross");
        EXPECT_EQ(e.qual, c.want.qual);
    }
}

// Without the null test a null code is a very low sample: it arms the search.
TEST(FindEdge, WithoutTheNullTestANullArms)
{
    Record r(EXPLICIT_INT16, {10, N, 10, 10});
    Strategy s = r.strategy();
    const Edge e = find(s.get(), 0, 3, 1, '+', 5, 3);
    EXPECT_EQ(e.qual, QUAL_GOOD);
    // Exactly 2.0, the sample that reached mid. A line drawn from the null code at sample 1 up to
    // 10 would cross 5 at about 1.99985, so the null's value must not enter the position.
    EXPECT_EQ(e.trig, 2.0);
}

// The band is re-centred by the offset only with confirmation.
TEST(FindEdge, BandOffsetMovesTheConfirmingBand)
{
    // Band 4..10 about 7 (level 5, offset 2, hysteresis 6): 3 does not arm-leave
    // low, 9 never confirms.
    Record r(EXPLICIT_INT16, {0, 3, 9, 9});
    Strategy s = r.strategy();
    const Edge e = find(s.get(), 0, 3, 1, '+', 5, 6, 1, 2);
    EXPECT_EQ(e.qual, QUAL_NO_TRIGGER_CROSS);
    EXPECT_NEAR(e.arm, 2 - 5.0 / 6, 1e-12);   // the crossing of 4 between 3 and 9
    // The trigger level stays at 5 although the band is centred on 7: between 3 and 9 it is
    // crossed at 1 + 2/6. The position is reported even though the edge is not confirmed.
    EXPECT_NEAR(e.trig, 2 - 4.0 / 6, 1e-12);
    // Here the hysteresis is not halved either. Were the offset applied, the band would be 1..13
    // and the first sample, 0, would arm the search, so the expected quality tells the two apart.
    const Edge plain = find(s.get(), 0, 3, 1, '+', 5, 6, 0, 2);   // band -1..11: never armed
    EXPECT_EQ(plain.qual, QUAL_NO_ARM_SAMPLE);
}

// Thresholds in the sample type: integers truncate, float rounds, double keeps.
TEST(FindEdge, ThresholdsOfEachSampleType)
{
    // The samples go from 0 to exactly 5, so the trigger is met only if the threshold becomes 5 or
    // less in the sample type. 5.7 truncates to 5 in the integer types. 5.0000001 is nearer to 5
    // than to the next float, but stays above 5 as a double.
    struct Case {
        ExpFormatType format;
        double level;
        Qual qual;   // good: the trigger level met 5 at sample 1
    } cases[] = {
        {EXPLICIT_INT16, 5.7, QUAL_GOOD},
        {EXPLICIT_INT32, 5.7, QUAL_GOOD},
        {EXPLICIT_UINT64, 5.7, QUAL_GOOD},
        {EXPLICIT_FP32, 5.7, QUAL_NO_TRIGGER_CROSS},
        {EXPLICIT_FP64, 5.7, QUAL_NO_TRIGGER_CROSS},
        {EXPLICIT_FP32, 5.0000001, QUAL_GOOD},
        {EXPLICIT_FP64, 5.0000001, QUAL_NO_TRIGGER_CROSS},
    };
    for (const Case& c : cases) {
        Record r(c.format, {0, 5, 5, 5});
        Strategy s = r.strategy();
        const Edge e = find(s.get(), 0, 3, 1, '+', c.level, 3);
        SCOPED_TRACE(testing::Message() << "format " << c.format << " level " << c.level);
        EXPECT_EQ(e.qual, c.qual);
        // The position uses the level as given, not the converted threshold: for 5.7 the arm level
        // is 2.7 and the crossing lies at 2.7 / 5 = 0.54, where a truncated 2 would give 0.4.
        EXPECT_NEAR(e.arm, 1 - (5 - (c.level - 3)) / 5, 1e-6);
        // For an integer type the trigger may therefore lie past the sample that met it: level 5.7
        // gives 1 + 0.7 / 5 = 1.14, although sample 1 is only 5.
        if (c.qual == QUAL_GOOD)
            EXPECT_NEAR(e.trig, 1 - (5 - c.level) / 5, 1e-6);
        else
            EXPECT_TRUE(std::isnan(e.trig));
    }
}

TEST(FindEdge, AssertionsStopTheTask)
{
    Record r(EXPLICIT_INT16, {0, 0, 10, 10});
    EXPECT_EQ(assertionsOf("Assertion failed: 0, file mathmeas/mathmeas_conversions",
                           [&] {
                               Strategy s = r.strategy();
                               // 'x' is none of the slopes '+', '-' and '?'.
                               find(s.get(), 0, 3, 1, 'x', 5, 3);
                           }),
              1);
    Record counts(EXPLICIT_UINT64, {0, 0, 10, 10});
    EXPECT_EQ(assertionsOf("Assertion failed: 0, file mathmeas/mathmeas_conversions",
                           [&] {
                               Strategy s = counts.strategy();
                               // The null test is what this type refuses: the same format is
                               // searched with SC_VALID alone in the threshold test and finds its
                               // edge.
                               find(s.get(), 0, 3, 1, '+', 5, 3, 0, 0, SC_VALID | SC_NULL);
                           }),
              1);
    // This waveform gets a size but no curve storage, which is enough because the call must stop
    // before any sample is read.
    WfmFacade none(WFMDATA_VECTOR, 1);
    none.setWaveformSizeAndOffsets(EXPLICIT_INT16, 0, 4, 0, 0, 0, 0, 0);
    EXPECT_EQ(assertionsOf("Assertion failed: 0, file mathmeas/mathmeas_conversions",
                           [&] {
                               Conversions_Strategy* s = nullptr;
                               // The base class has no edges.
                               struct Bare : Conversions_Strategy {
                                   using Conversions_Strategy::Conversions_Strategy;
                                   int32_t possibleFancyPoints() const override { return 0; }
                                   int32_t dominmax(int32_t, int32_t, double&, int32_t&, double&, int32_t&) override
                                   {
                                       return 0;
                                   }
                                   void setupSamplePtr(GenericSamplePtr&) const override {}
                                   void* getBaseAdrs(unsigned char, uint32_t) const override { return nullptr; }
                               } bare(&none, 0, 0);
                               // Bare does not override findEdge, so the call through the base
                               // pointer reaches the base class's own version, which has to
                               // assert.
                               s = &bare;
                               find(s, 0, 3, 1, '+', 5, 3);
                           }),
              1);
}

}  // namespace edgetest
