// Delay, gain and phase between two sources, each with its own library and
// environment, on generated sines whose shifts give the expected values.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "measurements/meas_library.h"
#include "waveform/wfm_facade.h"

namespace {

constexpr double kNs = 1e-9;
constexpr int kPeriod = 100;    // samples of the measuring sine
constexpr int kLength = 1000;   // ten whole periods: every shift sees the same samples
constexpr double kFirst = 10.3; // the measuring sine's first (rising) crossing

// amplitude x sin of 2 pi (t - at) / period, sample i at offset + i x interval
// (in nanoseconds), as doubles.
class Sine {
public:
    Sine(double amplitude, double at, double interval = 1.0, double offset = 0.0, double period = kPeriod)
        : samples(kLength)
    {
        for (int i = 0; i < kLength; ++i)
            samples[static_cast<size_t>(i)] = amplitude * std::sin(2.0 * M_PI * (offset + i * interval - at) / period);
        wfm.setWaveformSizeAndOffsets(EXPLICIT_FP64, 0, kLength, 0, 0, 0, 0, 0);
        wfm.setExplicitDimensionScale(1.0, 0, 0);
        wfm.setExplicitDimensionOffset(0.0, 0, 0);
        wfm.setExplicitDimensionUserViewScale(1.0, 0, 0);
        wfm.setImpDimUserViewPointDensity(1, 0, 0);
        wfm.setImplicitDimensionScale(interval * kNs, 0, 0);
        wfm.setImplicitDimensionOffset(offset * kNs, 0, 0);
        wfm.setBegOfCurveStorage(samples.data(), 0, 0);
        wfm.setAccumulatedWfmCnt(1, 0);
        conversion.reset(MathMeas_Select_Conversion_Strategy(&wfm, 0, 0));
    }
    WfmFacade wfm{WFMDATA_VECTOR, 1};
    std::vector<double> samples;
    std::unique_ptr<Conversions_Strategy> conversion;
};

// A source: its environment and a library on it in a new pass.
struct Source {
    explicit Source(Sine& sine)
    {
        env.setHLMethod(HL_MINMAX);
        env.setHysteresis(0.1f);
        env.setCrossSearchDirection(1);
        env.setCrossSearchPolarity('+');
        env.qmlSrcGet(0).init();
        lib = std::make_unique<Lib>(sine, env);
    }
    class Lib : public Measurements {
    public:
        Lib(Sine& s, MathMeas_Environment& e) : Measurements(s.conversion.get(), &e, nullptr, nullptr, 1) {}
        static void* operator new(size_t size) { return ::operator new(size); }
        static void operator delete(void* p) { ::operator delete(p); }
    };
    MathMeas_Environment env;
    std::unique_ptr<Lib> lib;
};

double measure(Source& measuring, Source& other, MathMeas_MeasName name, Qual& q)
{
    q = QUAL_NOTYETCOMPUTED;
    return measuring.lib->calcMeasurement(name, &q, other.lib.get());
}

TEST(TwoSourceMeasurements, IdenticalRecords)
{
    Sine a(1.0, kFirst), b(1.0, kFirst);
    Source m(a), o(b);
    Qual q;
    EXPECT_EQ(measure(m, o, MEAS_DELAY, q), 0.0);
    EXPECT_EQ(q, QUAL_LOW_RESOLUTION);
    EXPECT_DOUBLE_EQ(measure(m, o, MEAS_GAIN, q), 1.0);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_EQ(measure(m, o, MEAS_PHASE, q), 0.0);
    EXPECT_EQ(q, QUAL_GOOD);
    // Stored in the measuring library's list only.
    EXPECT_EQ(m.lib->fetchMeasQuals(MEAS_PHASE), QUAL_GOOD);
    EXPECT_EQ(o.lib->fetchMeasQuals(MEAS_PHASE), QUAL_NOTYETCOMPUTED);
}

// The other sine later by a share of the period: the delay of its first
// rising crossing, the phase in (-180, 180], and the gain of its amplitude.
TEST(TwoSourceMeasurements, ShiftedSines)
{
    struct Case {
        int shift;           // samples
        double amplitude;
        double phase;
    } cases[] = {
        {25, 2.0, 90.0}, {75, 0.5, -90.0}, {50, 1.0, 180.0}, {10, 3.0, 36.0}, {90, 1.0, -36.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift);
        Sine a(1.0, kFirst), b(c.amplitude, kFirst + c.shift);
        Source m(a), o(b);
        Qual q;
        EXPECT_NEAR(measure(m, o, MEAS_DELAY, q), c.shift * kNs, 1e-6 * kNs);
        EXPECT_EQ(q, QUAL_GOOD);
        EXPECT_NEAR(measure(m, o, MEAS_GAIN, q), c.amplitude, 1e-9);
        EXPECT_EQ(q, QUAL_GOOD);
        const double phase = measure(m, o, MEAS_PHASE, q);
        EXPECT_NEAR(phase, c.phase, 1e-6);
        EXPECT_EQ(q, QUAL_GOOD);
        if (c.phase == 180.0) {
            EXPECT_GT(phase, 0.0) << "half a period is +180, never -180";
        }
    }
}

// The other record inverted: its first crossing falls, so its second (rising)
// one is measured, and its list afterwards holds that crossing as its first
// with the measuring record's polarity; its later crossings are searched anew.
TEST(TwoSourceMeasurements, InvertedRecordRealignsTheOtherList)
{
    Sine a(1.0, kFirst), b(-1.0, kFirst);
    Source m(a), o(b);
    Qual q;
    // The other's own crossings first, as another measurement of the pass would.
    const double otherFirst = o.lib->calcMeasurement(MEAS_MCROSS1, &q, nullptr);
    const double otherSecond = o.lib->calcMeasurement(MEAS_MCROSS2, &q, nullptr);
    o.lib->calcMeasurement(MEAS_MCROSS3, &q, nullptr);
    EXPECT_EQ(o.lib->getCross1Polarity(), '-');
    EXPECT_NEAR(otherFirst, kFirst, 1e-3);
    EXPECT_NEAR(otherSecond, kFirst + kPeriod / 2, 1e-3);

    EXPECT_NEAR(measure(m, o, MEAS_PHASE, q), 180.0, 1e-6);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_EQ(m.lib->getCross1Polarity(), '+');
    EXPECT_EQ(o.lib->getCross1Polarity(), '+');
    EXPECT_EQ(o.lib->fetchMeasValues(MEAS_MCROSS1), otherSecond);
    EXPECT_EQ(o.lib->fetchMeasQuals(MEAS_MCROSS1), QUAL_GOOD);
    EXPECT_EQ(o.lib->fetchMeasQuals(MEAS_MCROSS2), QUAL_NOTYETCOMPUTED);
    EXPECT_EQ(o.lib->fetchMeasQuals(MEAS_MCROSS3), QUAL_NOTYETCOMPUTED);
    // Searched again from the aligned first crossing: the next falling one.
    EXPECT_NEAR(o.lib->calcMeasurement(MEAS_MCROSS2, &q, nullptr), kFirst + kPeriod, 1e-3);
}

TEST(TwoSourceMeasurements, ErrorsOfEachSource)
{
    Qual q;
    {
        SCOPED_TRACE("zero amplitude of the measuring record");
        Sine flat(0.0, kFirst), b(1.0, kFirst);
        Source m(flat), o(b);
        EXPECT_TRUE(std::isnan(measure(m, o, MEAS_GAIN, q)));
        EXPECT_EQ(q, QUAL_LOW_AMPLITUDE_SECOND);
        // The other's amplitude does not matter.
        Sine flat2(0.0, kFirst);
        Source o2(flat2);
        Source m2(flat);
        EXPECT_TRUE(std::isnan(measure(m2, o2, MEAS_GAIN, q)));
        EXPECT_EQ(q, QUAL_LOW_AMPLITUDE_SECOND);
    }
    struct NoCross {
        const char* what;
        double measuringAmplitude;
        Qual delay;
    };
    for (const NoCross& c : {NoCross{"no crossings in either record", 0.0, QUAL_NO_CROSS_SECOND},
                             NoCross{"no crossing in the other record", 1.0, QUAL_NO_CROSS_TARGET}}) {
        SCOPED_TRACE(c.what);
        Sine a(c.measuringAmplitude, kFirst), flat(0.0, kFirst);
        Source m(a), o(flat);
        EXPECT_TRUE(std::isnan(measure(m, o, MEAS_DELAY, q)));
        EXPECT_EQ(q, c.delay);
        EXPECT_TRUE(std::isnan(measure(m, o, MEAS_PHASE, q)));
        EXPECT_EQ(q, QUAL_NO_BACKWARDS_MIDREF_CROSS);
    }
    {
        SCOPED_TRACE("no period of the measuring record");
        // One crossing alone: a sine of a period longer than the record.
        Sine slow(1.0, 500.0, 1.0, 0.0, 20000.0), b(1.0, 500.0, 1.0, 0.0, 20000.0);
        Source m(slow), o(b);
        EXPECT_TRUE(std::isnan(measure(m, o, MEAS_PHASE, q)));
        EXPECT_EQ(q, QUAL_NO_PERIOD_SECOND);
    }
}

// The inputs' qualifiers: phase takes the first warning among them, gain the
// quotient's (an error amplitude of either record carries its error).
TEST(TwoSourceMeasurements, QualifiersOfTheInputsPassThrough)
{
    Qual q;
    {
        SCOPED_TRACE("a period under 16 samples: the frequency's low-resolution warning");
        Sine a(1.0, 3.3, 1.0, 0.0, 12.0), b(1.0, 6.3, 1.0, 0.0, 12.0);
        Source m(a), o(b);
        Qual qf = QUAL_NOTYETCOMPUTED;
        m.lib->calcMeasurement(MEAS_FREQUENCY, &qf, nullptr);
        ASSERT_EQ(qf, QUAL_LOW_RESOLUTION);
        EXPECT_NEAR(measure(m, o, MEAS_PHASE, q), 90.0, 0.5);
        EXPECT_EQ(q, QUAL_LOW_RESOLUTION);
    }
    {
        SCOPED_TRACE("a record of nulls on either side");
        Sine a(1.0, kFirst), nulls(1.0, kFirst);
        for (double& s : nulls.samples)
            s = std::nan("");
        Source m(a), o(nulls);
        Qual qa = QUAL_NOTYETCOMPUTED;
        o.lib->calcMeasurement(MEAS_AMPLITUDE, &qa, nullptr);
        ASSERT_TRUE(qualIsError(qa)) << qa;
        EXPECT_TRUE(std::isnan(measure(m, o, MEAS_GAIN, q)));
        EXPECT_EQ(q, qa);
        Source m2(nulls), o2(a);
        EXPECT_TRUE(std::isnan(measure(m2, o2, MEAS_GAIN, q)));
        EXPECT_EQ(q, qa);
    }
}

// Records of different horizontal scales 2 samples apart: no resolution test.
TEST(TwoSourceMeasurements, DifferentScalesHaveNoResolutionTest)
{
    // The other record samples the same sine every 1.5 ns, 2 ns later.
    Sine a(1.0, kFirst), b(1.0, kFirst + 2.0, 1.5);
    Source m(a), o(b);
    Qual q;
    EXPECT_NEAR(measure(m, o, MEAS_DELAY, q), 2.0 * kNs, 0.01 * kNs);
    EXPECT_EQ(q, QUAL_GOOD);
    // The same scale and delay: the warning.
    Sine c(1.0, kFirst + 2.0);
    Source o2(c);
    Source m2(a);
    EXPECT_NEAR(measure(m2, o2, MEAS_DELAY, q), 2.0 * kNs, 1e-6 * kNs);
    EXPECT_EQ(q, QUAL_LOW_RESOLUTION);
}

}  // namespace
