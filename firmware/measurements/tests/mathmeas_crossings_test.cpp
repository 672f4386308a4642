// The crossing search of the measurement library: the hysteresis band, the
// crossing times and the mid crossings against a linear interpolation of each
// level crossing computed here, their failures and how they mark each other,
// and the sample kind of a double.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "measurements/meas_library.h"
#include "waveform/wfm_facade.h"

namespace {

constexpr double kInterval = 1e-3;
constexpr double kOffset = -0.25;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A header that may report another data type once its strategy is chosen.
class Header : public WfmFacade {
public:
    Header() : WfmFacade(WFMDATA_VECTOR, 1) {}
    WfmDataType getWaveformDataType(uint32_t w) const override
    {
        return reported ? *reported : WfmFacade::getWaveformDataType(w);
    }
    const WfmDataType* reported = nullptr;
};

// A float record, unit vertical scale, 1 ms per sample from -0.25 s.
class Record {
public:
    explicit Record(std::vector<float> values) : samples(std::move(values))
    {
        wfm.setWaveformSizeAndOffsets(EXPLICIT_FP32, 0, static_cast<uint32_t>(samples.size()), 0, 0, 0, 0, 0);
        wfm.setExplicitDimensionScale(1.0, 0, 0);
        wfm.setExplicitDimensionOffset(0.0, 0, 0);
        wfm.setExplicitDimensionUserViewScale(1.0, 0, 0);
        wfm.setExplicitDimensionResolution(1e-4, 0, 0);
        wfm.setImpDimUserViewPointDensity(1, 0, 0);
        wfm.setImplicitDimensionScale(kInterval, 0, 0);
        wfm.setImplicitDimensionOffset(kOffset, 0, 0);
        wfm.setBegOfCurveStorage(samples.data(), 0, 0);
        wfm.setAccumulatedWfmCnt(1, 0);
        conversion.reset(MathMeas_Select_Conversion_Strategy(&wfm, 0, 0));
    }
    Header wfm;
    std::vector<float> samples;
    std::unique_ptr<Conversions_Strategy> conversion;
};

double timeAt(double position) { return kOffset + position * kInterval; }

// Each crossing of level between neighbouring samples, linearly interpolated,
// with its slope.
struct Crossing {
    double at;
    char slope;
};
std::vector<Crossing> crossingsOf(const std::vector<float>& y, double level)
{
    std::vector<Crossing> out;
    for (size_t i = 1; i < y.size(); ++i) {
        const double a = y[i - 1] - level, b = y[i] - level;
        if ((a < 0) != (b < 0))
            out.push_back({static_cast<double>(i - 1) + a / (a - b), b > a ? '+' : '-'});
    }
    return out;
}

std::vector<float> sine(int n, double cycles, double phase)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = static_cast<float>(std::sin(2 * std::numbers::pi * cycles * i / n + phase));
    return v;
}

// Counts the edge searches the library starts.
class Counting : public Measurements {
public:
    using Measurements::Measurements;
    using Measurements::genxcross;
    double genxcross(char* polarity, double level, double start, double end, int32_t direction, Qual levelQual,
                     Qual* qual) override
    {
        ++searches;
        return Measurements::genxcross(polarity, level, start, end, direction, levelQual, qual);
    }
    int searches = 0;
};

class Crossings : public ::testing::Test {
protected:
    // A new pass with the levels the reference levels would give.
    void pass(Measurements& lib, double mid, double amplitude, Qual midQual = QUAL_GOOD)
    {
        env.qmlSrcGet(0).init();
        lib.setMeasurement(MEAS_MREF, mid, midQual);
        lib.setMeasurement(MEAS_refAmplitude, amplitude, QUAL_GOOD);
    }
    double run(Measurements& lib, MathMeas_MeasName name, Qual& q)
    {
        q = QUAL_NOTYETCOMPUTED;
        return lib.calcMeasurement(name, &q, nullptr);
    }
    void SetUp() override
    {
        env.setHysteresis(0.1f);
        env.setCrossSearchDirection(1);
    }
    MathMeas_Environment env;
};

TEST(FancyPoints, SampleKindAndClassWordOfADouble)
{
    const double signalling = std::numeric_limits<double>::signaling_NaN();
    struct Case {
        double x;
        SampleCode kind;
        uint32_t word;
    } cases[] = {
        {1.0, SC_VALID, 0x4000},   {-1.0, SC_VALID, 0x8000},  {0.0, SC_VALID, 0x2000},
        {-0.0, SC_VALID, 0x12000}, {1e-310, SC_VALID, 0x14000}, {kInf, SC_OVER, 0x5000},
        {-kInf, SC_UNDER, 0x9000}, {kNaN, SC_NULL, 0x11000},  {signalling, SC_NULL, 0x11000},
        {std::ldexp(1.0, 1023), SC_OVER, 0x5000},   // its double overflows
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FancyPoints::dbl2SampleCode(c.x), c.kind) << c.x;
        EXPECT_EQ(FancyPoints::dbl2FpscrCode(c.x), c.word) << c.x;
    }
}

TEST_F(Crossings, InterpolationBetweenTwoSamples)
{
    Record r({0, 1, 1, NAN, 3, NAN, NAN, 2, 4});
    Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
    struct Case {
        uint32_t index;
        double level;
        int32_t direction;
        double expected;
    } cases[] = {
        {1, 0.25, 1, 0.25},   // 0 -> 1
        {2, 0.5, 1, 2.0},     // equal neighbours: the index
        {4, 2.0, 1, 4.0},     // the earlier one null: this one
        {3, 2.0, 1, 2.0},     // this one null: the other
        {6, 2.0, 1, 5.5},     // both null: the midpoint
        {7, 3.0, -1, 7.5},    // backward: between 8 and 7
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(lib.intrplatXing(c.index, c.level, c.direction), c.expected) << c.index;
}

// A sine of 4.5 cycles: the first three mid crossings alternate, the last one
// is found backward, and the crossing times follow the search direction.
TEST_F(Crossings, SineMidCrossingsAndTimes)
{
    Record r(sine(1000, 4.5, 0.3));
    const std::vector<Crossing> ref = crossingsOf(r.samples, 0.0);
    ASSERT_EQ(ref.size(), 9u);
    Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
    pass(lib, 0.0, 2.0);
    Qual q;
    const MathMeas_MeasName mids[] = {MEAS_MCROSS1, MEAS_MCROSS2, MEAS_MCROSS3};
    for (int k = 0; k < 3; ++k) {
        const MathMeas_MeasName name = mids[k];
        EXPECT_NEAR(run(lib, name, q), ref[static_cast<size_t>(k)].at, 1e-9) << k;
        EXPECT_EQ(q, QUAL_GOOD) << k;
    }
    EXPECT_EQ(lib.getCross1Polarity(), ref[0].slope);
    EXPECT_NE(ref[0].slope, ref[1].slope);
    EXPECT_NEAR(run(lib, MEAS_MCROSS1BACK, q), ref.back().at, 1e-9);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_NEAR(run(lib, MEAS_CROSS, q), timeAt(ref[0].at), 1e-12);
    const Crossing* rise = ref[0].slope == '+' ? &ref[0] : &ref[1];
    const Crossing* fall = ref[0].slope == '-' ? &ref[0] : &ref[1];
    EXPECT_NEAR(run(lib, MEAS_PCROSS, q), timeAt(rise->at), 1e-12);
    EXPECT_NEAR(run(lib, MEAS_NCROSS, q), timeAt(fall->at), 1e-12);

    env.setCrossSearchDirection(-1);
    pass(lib, 0.0, 2.0);
    EXPECT_NEAR(run(lib, MEAS_CROSS, q), timeAt(ref.back().at), 1e-12);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_NEAR(run(lib, MEAS_MCROSS1, q), ref[0].at, 1e-9) << "the mid crossings always walk forward";
    const Crossing* lastRise = ref.back().slope == '+' ? &ref[8] : &ref[7];
    EXPECT_NEAR(run(lib, MEAS_PCROSS, q), timeAt(lastRise->at), 1e-12);
}

// A step up with a wiggle around the mid level and a step down: a wiggle
// inside the band is no crossing, one from the far band edge is two.
TEST_F(Crossings, HysteresisBand)
{
    // The wiggle on the rising edge: 0.55, dip, 0.55 before the top.
    for (float dip : {0.45f, 0.35f}) {
        const bool reaches = dip < 0.4f;
        std::vector<float> y(300, 0.0f);
        for (size_t i = 52; i < 250; ++i)
            y[i] = 1.0f;
        y[49] = reaches ? 0.65f : 0.55f;
        y[50] = dip;
        y[51] = 0.55f;
        y[250] = 0.7f;
        Record r(y);
        const std::vector<Crossing> ref = crossingsOf(r.samples, 0.5);
        ASSERT_EQ(ref.size(), 4u);
        Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
        pass(lib, 0.5, 1.0);   // band 0.4 to 0.6
        Qual q;
        EXPECT_NEAR(run(lib, MEAS_MCROSS1, q), ref[0].at, 1e-9);
        const double second = run(lib, MEAS_MCROSS2, q);
        const double third = run(lib, MEAS_MCROSS3, q);
        if (!reaches) {
            EXPECT_NEAR(second, ref[3].at, 1e-9) << "the wiggle stays inside the band";
            EXPECT_TRUE(std::isnan(third));
            EXPECT_EQ(q, QUAL_NO_ARM_CROSS) << "low to the end: it never leaves the arm side";
        } else {
            EXPECT_NEAR(second, ref[1].at, 1e-9) << "the wiggle starts beyond the far band edge";
            EXPECT_NEAR(third, ref[2].at, 1e-9);
        }
    }
}

TEST_F(Crossings, ChosenPolarityUsesTheForwardCrossingsWithoutASearch)
{
    Record r(sine(1000, 4.5, -0.3));   // rising first
    const std::vector<Crossing> ref = crossingsOf(r.samples, 0.0);
    ASSERT_EQ(ref[0].slope, '+');
    Counting lib(r.conversion.get(), &env, nullptr, nullptr, 1);
    struct Case {
        uint32_t polarity;
        double expected;
    } cases[] = {{'-', ref[1].at}, {'+', ref[0].at}, {'?', ref[0].at}};
    Qual q;
    for (const Case& c : cases) {
        pass(lib, 0.0, 2.0);
        run(lib, MEAS_MCROSS1, q);
        run(lib, MEAS_MCROSS2, q);
        env.setCrossSearchPolarity(c.polarity);
        const int before = lib.searches;
        EXPECT_NEAR(run(lib, MEAS_MCROSSX, q), c.expected, 1e-9) << static_cast<char>(c.polarity);
        EXPECT_EQ(lib.searches, before) << static_cast<char>(c.polarity);
    }
    env.setCrossSearchDirection(-1);
    env.setCrossSearchPolarity('-');
    pass(lib, 0.0, 2.0);
    run(lib, MEAS_MCROSS1, q);
    const int before = lib.searches;
    const Crossing* lastFall = ref.back().slope == '-' ? &ref[8] : &ref[7];
    EXPECT_NEAR(run(lib, MEAS_MCROSSX, q), lastFall->at, 1e-9);
    EXPECT_EQ(lib.searches, before + 1) << "backward it searches";
}

TEST_F(Crossings, ConstantRecordAndFailedLevels)
{
    Record r(std::vector<float>(200, 0.25f));
    Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
    Qual q;
    // Asked first, the first crossing keeps the constant waveform's error;
    // the second then rewrites it.
    pass(lib, 0.25, 0.0);
    for (MathMeas_MeasName n : {MEAS_CROSS, MEAS_PCROSS, MEAS_NCROSS, MEAS_MCROSS1}) {
        EXPECT_TRUE(std::isnan(run(lib, n, q))) << n;
        EXPECT_EQ(q, QUAL_CONSTANT_WAVEFORM) << n;
    }
    EXPECT_EQ(lib.getCross1Polarity(), '?');
    EXPECT_EQ(lib.fetchMeasQuals(MEAS_MCROSS2), QUAL_NO_MIDREF_CROSS);
    EXPECT_EQ(lib.fetchMeasQuals(MEAS_MCROSS3), QUAL_NO_MIDREF_CROSS);
    Qual q2 = QUAL_NOTYETCOMPUTED;
    EXPECT_TRUE(std::isnan(lib.meas_mcross2(&q2)));
    EXPECT_EQ(q2, QUAL_NO_MIDREF_CROSS);
    EXPECT_EQ(lib.fetchMeasQuals(MEAS_MCROSS1), QUAL_NO_MIDREF_CROSS);

    pass(lib, 0.25, 0.0);
    EXPECT_TRUE(std::isnan(run(lib, MEAS_MCROSS2, q)));
    EXPECT_EQ(q, QUAL_NO_MIDREF_CROSS);
    EXPECT_EQ(lib.fetchMeasQuals(MEAS_MCROSS1), QUAL_NO_MIDREF_CROSS);
    EXPECT_EQ(lib.fetchMeasQuals(MEAS_MCROSS3), QUAL_NO_MIDREF_CROSS);

    // A failed mid level is reported as it is, with no search.
    Record s(sine(1000, 4.5, 0.3));
    Counting other(s.conversion.get(), &env, nullptr, nullptr, 1);
    pass(other, kNaN, 2.0, QUAL_HIGHREF_BELOW_LOWREF);
    for (MathMeas_MeasName n : {MEAS_CROSS, MEAS_MCROSS1, MEAS_MCROSS1BACK}) {
        EXPECT_TRUE(std::isnan(run(other, n, q))) << n;
        EXPECT_EQ(q, QUAL_HIGHREF_BELOW_LOWREF) << n;
    }
    EXPECT_EQ(other.getCross1Polarity(), '?');
    // A band edge beyond the doubles: no arm crossing.
    pass(other, kInf, 2.0);
    EXPECT_TRUE(std::isnan(run(other, MEAS_CROSS, q)));
    EXPECT_EQ(q, QUAL_NO_ARM_CROSS);
}

TEST_F(Crossings, NoReferenceAmplitudeNarrowsTheBandAndWarns)
{
    Record r(sine(1000, 4.5, 0.3));
    const std::vector<Crossing> ref = crossingsOf(r.samples, 0.0);
    double max = -kInf, min = kInf;
    for (float v : r.samples) {
        max = std::max(max, static_cast<double>(v));
        min = std::min(min, static_cast<double>(v));
    }
    Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
    // A float record has no digitizing level (0 units per level): only a
    // negative amplitude is under 50 of them.
    struct Case {
        double amplitude;
        Qual qual;
    } cases[] = {{0.0, QUAL_GOOD}, {-1.0, QUAL_LOW_AMPLITUDE_WARNING}};
    for (const Case& c : cases) {
        pass(lib, 0.0, c.amplitude);
        Qual hq = QUAL_NOTYETCOMPUTED;
        EXPECT_NEAR(lib.getHysteresis(hq), static_cast<double>(0.1f) * 0.001 * (max - min), 1e-15) << c.amplitude;
        EXPECT_EQ(hq, QUAL_GOOD);
        Qual q;
        EXPECT_NEAR(run(lib, MEAS_MCROSS1, q), ref[0].at, 1e-9);
        EXPECT_EQ(q, c.qual) << c.amplitude;
    }
    pass(lib, 0.0, 2.0);
    Qual hq = QUAL_NOTYETCOMPUTED;
    EXPECT_NEAR(lib.getHysteresis(hq), static_cast<double>(0.1f) * 2.0, 1e-15);
}

// An int16 record digitized at 10 mV a level: a reference amplitude under 50
// levels warns on a crossing found, as found; 50 levels and more do not.
TEST_F(Crossings, AmplitudeUnderFiftyDigitizingLevelsWarns)
{
    const std::vector<float> y = sine(1000, 4.5, 0.3);
    std::vector<short> codes(y.size());
    for (size_t i = 0; i < y.size(); ++i)
        codes[i] = static_cast<short>(std::lround(1000.0 * y[i]));   // 1 mV a code
    Header wfm;
    wfm.setWaveformSizeAndOffsets(EXPLICIT_INT16, 0, static_cast<uint32_t>(codes.size()), 0, 0, 0, 0, 0);
    wfm.setExplicitDimensionScale(1e-3, 0, 0);
    wfm.setExplicitDimensionOffset(0.0, 0, 0);
    wfm.setExplicitDimensionUserViewScale(1.0, 0, 0);
    wfm.setExplicitDimensionResolution(0.01, 0, 0);
    wfm.setImpDimUserViewPointDensity(1, 0, 0);
    wfm.setImplicitDimensionScale(kInterval, 0, 0);
    wfm.setImplicitDimensionOffset(kOffset, 0, 0);
    wfm.setBegOfCurveStorage(codes.data(), 0, 0);
    wfm.setAccumulatedWfmCnt(1, 0);
    std::unique_ptr<Conversions_Strategy> conversion(MathMeas_Select_Conversion_Strategy(&wfm, 0, 0));
    ASSERT_DOUBLE_EQ(conversion->getY_UnitsPerDL(), 0.01);
    std::vector<float> volts(codes.size());
    for (size_t i = 0; i < codes.size(); ++i)
        volts[i] = static_cast<float>(codes[i]);
    const std::vector<Crossing> ref = crossingsOf(volts, 0.0);
    Measurements lib(conversion.get(), &env, nullptr, nullptr, 1);
    struct Case {
        double amplitude;
        Qual qual;
    } cases[] = {{2.0, QUAL_GOOD}, {0.5, QUAL_GOOD}, {0.49, QUAL_LOW_AMPLITUDE_WARNING}};
    for (const Case& c : cases) {
        pass(lib, 0.0, c.amplitude);
        Qual q;
        EXPECT_NEAR(run(lib, MEAS_MCROSS1, q), ref[0].at, 1e-9) << c.amplitude;
        EXPECT_EQ(q, c.qual) << c.amplitude;
    }
}

TEST_F(Crossings, OneCrossingOnly)
{
    std::vector<float> y(200, 0.0f);
    for (size_t i = 120; i < y.size(); ++i)
        y[i] = 1.0f;
    y[119] = 0.25f;
    Record r(y);
    const std::vector<Crossing> ref = crossingsOf(r.samples, 0.5);
    Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
    pass(lib, 0.5, 1.0);
    Qual q;
    EXPECT_NEAR(run(lib, MEAS_MCROSS1, q), ref[0].at, 1e-9);
    EXPECT_EQ(lib.getCross1Polarity(), '+');
    EXPECT_TRUE(std::isnan(run(lib, MEAS_MCROSS2, q)));
    EXPECT_TRUE(q == QUAL_NO_ARM_SAMPLE || q == QUAL_NO_ARM_CROSS || q == QUAL_NO_TRIGGER_CROSS) << q;
    EXPECT_EQ(lib.fetchMeasQuals(MEAS_MCROSS3), QUAL_NO_SECOND_MIDREF_CROSS);
    EXPECT_TRUE(std::isnan(run(lib, MEAS_MCROSS3, q)));
    EXPECT_EQ(q, QUAL_NO_SECOND_MIDREF_CROSS);
    EXPECT_TRUE(std::isnan(run(lib, MEAS_NCROSS, q)));
    EXPECT_TRUE(std::isnan(lib.fetchMeasValues(MEAS_NCROSS)));
}

// A record made from pixel-map columns: the slope crossings move back by half
// the columns its point density leaves unused; the crossing of either slope
// never moves.
TEST_F(Crossings, PixelMapRecordShiftsTheSlopeCrossings)
{
    Record r(sine(1000, 4.5, -0.3));
    const std::vector<Crossing> ref = crossingsOf(r.samples, 0.0);
    const WfmDataType zizir = WFMDATA_ZIZIR;
    r.wfm.reported = &zizir;
    Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
    struct Case {
        uint32_t density;
        double shift;
    } cases[] = {{1, 0.0}, {4, 248.0}, {2, 249.0}};
    Qual q;
    for (const Case& c : cases) {
        r.wfm.setImpDimUserViewPointDensity(c.density, 0, 0);
        pass(lib, 0.0, 2.0);
        EXPECT_NEAR(run(lib, MEAS_PCROSS, q), timeAt(ref[0].at - c.shift), 1e-12) << c.density;
        EXPECT_NEAR(run(lib, MEAS_NCROSS, q), timeAt(ref[1].at - c.shift), 1e-12) << c.density;
        EXPECT_NEAR(run(lib, MEAS_CROSS, q), timeAt(ref[0].at), 1e-12) << c.density;
    }
}

}  // namespace
