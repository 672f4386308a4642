// The extremes of the gate: the clipped and valid minimum and maximum with the
// qualifiers of the sample kinds met, their times (shifted on a record drawn
// from pixel-map columns), the middle and the peak-to-peak they give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "measurements/meas_library.h"
#include "measurements/mathmeas_NRZ_measurements.h"
#include "meas_record_fixture.h"
#include "waveform/wfm_facade.h"

namespace {

constexpr double kInterval = 1e-3;
constexpr double kOffset = -0.25;
constexpr double kVolts = 1e-3;  // per int16 code

class Header : public WfmFacade {
public:
    Header() : WfmFacade(WFMDATA_VECTOR, 1) {}
    WfmDataType getWaveformDataType(uint32_t w) const override
    {
        return reported ? *reported : WfmFacade::getWaveformDataType(w);
    }
    const WfmDataType* reported = nullptr;
};

// An int16 record, 1 mV a code; -32768 null, -32767 under, 32767 over range.
class IntRecord {
public:
    explicit IntRecord(std::vector<short> values) : samples(std::move(values))
    {
        wfm.setWaveformSizeAndOffsets(EXPLICIT_INT16, 0, static_cast<uint32_t>(samples.size()), 0, 0, 0, 0, 0);
        wfm.setExplicitDimensionScale(kVolts, 0, 0);
        wfm.setExplicitDimensionOffset(0.0, 0, 0);
        wfm.setExplicitDimensionUserViewScale(1.0, 0, 0);
        wfm.setImpDimUserViewPointDensity(1, 0, 0);
        wfm.setImplicitDimensionScale(kInterval, 0, 0);
        wfm.setImplicitDimensionOffset(kOffset, 0, 0);
        wfm.setBegOfCurveStorage(samples.data(), 0, 0);
        wfm.setAccumulatedWfmCnt(1, 0);
        conversion.reset(MathMeas_Select_Conversion_Strategy(&wfm, 0, 0));
    }
    Header wfm;
    std::vector<short> samples;
    std::unique_ptr<Conversions_Strategy> conversion;
};

constexpr short kNull = -32768, kUnder = -32767, kOver = 32767;

double timeAt(double position) { return kOffset + position * kInterval; }

class Extremes : public ::testing::Test {
protected:
    double run(Measurements& lib, MathMeas_MeasName name, Qual& q)
    {
        q = QUAL_NOTYETCOMPUTED;
        return lib.calcMeasurement(name, &q, nullptr);
    }
    MathMeas_Environment env;
};

// Each mix of sample kinds: the values, their qualifiers from the tables and,
// on the valid side, the clipping errors when no valid sample is there.
TEST_F(Extremes, KindsOfSamplesGiveTheTableQualifiers)
{
    const double nan = std::nan("");
    struct Case {
        std::vector<short> samples;
        int flags;
        double min, max;        // volts, NaN for none
        Qual qMin, qMax;        // MEAS_MIN, MEAS_MAX
        double minValid, maxValid;
        Qual qMinValid, qMaxValid;
        int minAt, maxAt;
    } cases[] = {
        {{5, -7, 9, 2}, 2, -7e-3, 9e-3, 1, 1, -7e-3, 9e-3, 1, 1, 1, 2},
        {{5, kOver, -7, 2}, 6, -7e-3, kOver * kVolts, 1, 11, -7e-3, kOver * kVolts, 1, 11, 2, 1},
        {{5, kUnder, 9}, 3, kUnder * kVolts, 9e-3, 12, 1, kUnder * kVolts, 9e-3, 12, 1, 1, 2},
        {{kUnder, 5, kOver}, 7, kUnder * kVolts, kOver * kVolts, 12, 11, kUnder * kVolts, kOver * kVolts, 12, 11, 0, 2},
        {{5, kNull, 9}, 10, 5e-3, 9e-3, 2, 3, 5e-3, 9e-3, 2, 3, 0, 2},
        {{kOver, kOver}, 4, kOver * kVolts, kOver * kVolts, 11, 11, kOver * kVolts, kOver * kVolts, 40, 40, 0, 0},
        {{kUnder, kNull}, 9, kUnder * kVolts, kUnder * kVolts, 12, 14, kUnder * kVolts, kUnder * kVolts, 41, 41, 0, 0},
        {{kUnder, kOver}, 5, kUnder * kVolts, kOver * kVolts, 12, 11, kUnder * kVolts, kOver * kVolts, 41, 40, 0, 1},
        {{kNull, kNull, kNull}, 8, nan, nan, 39, 39, nan, nan, 39, 39, -1, -1},
    };
    for (const Case& c : cases) {
        IntRecord r(c.samples);
        env.qmlSrcGet(0).init();
        Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
        double min = 0, max = 0;
        Qual qMin = 0, qMax = 0;
        lib.dominmax(min, max, qMin, qMax);
        const std::string at = "flags " + std::to_string(c.flags);
        EXPECT_EQ(lib.fetchMeasValues(MEAS_SAMPLECODE), c.flags) << at;
        EXPECT_EQ(lib.fetchMeasQuals(MEAS_SAMPLECODE), c.flags == 8 ? 39 : 1) << at;
        EXPECT_EQ(qMin, c.qMin) << at;
        EXPECT_EQ(qMax, c.qMax) << at;
        EXPECT_EQ(lib.fetchMeasQuals(MEAS_MIN), c.qMin) << at;
        EXPECT_EQ(lib.fetchMeasQuals(MEAS_MAX), c.qMax) << at;
        EXPECT_EQ(lib.fetchMeasQuals(MEAS_MINVALID), c.qMinValid) << at;
        EXPECT_EQ(lib.fetchMeasQuals(MEAS_TMIN), c.qMinValid) << at;
        EXPECT_EQ(lib.fetchMeasQuals(MEAS_MAXVALID), c.qMaxValid) << at;
        EXPECT_EQ(lib.fetchMeasQuals(MEAS_TMAX), c.qMaxValid) << at;
        // An error carries no value.
        auto same = [&](double want, double got, Qual q) {
            if (std::isnan(want) || q >= 14)
                EXPECT_TRUE(std::isnan(got)) << at << " got " << got;
            else
                EXPECT_NEAR(got, want, 1e-12) << at;
        };
        same(c.min, min, c.qMin);
        same(c.max, max, c.qMax);
        same(c.min, lib.fetchMeasValues(MEAS_MIN), c.qMin);
        same(c.max, lib.fetchMeasValues(MEAS_MAX), c.qMax);
        same(c.minValid, lib.fetchMeasValues(MEAS_MINVALID), c.qMinValid);
        same(c.maxValid, lib.fetchMeasValues(MEAS_MAXVALID), c.qMaxValid);
        same(c.minAt < 0 ? nan : timeAt(c.minAt), lib.fetchMeasValues(MEAS_TMIN), c.qMinValid);
        same(c.maxAt < 0 ? nan : timeAt(c.maxAt), lib.fetchMeasValues(MEAS_TMAX), c.qMaxValid);
    }
}

// The middle of the valid extremes, 13 when both ends are clipped; the
// peak-to-peak of the clipped ones.
TEST_F(Extremes, MiddleAndPeakToPeakCombineTheExtremesQualifiers)
{
    struct Case {
        std::vector<short> samples;
        Qual mid, p2p;
    } cases[] = {
        {{kUnder, 5, kOver}, QUAL_CLIP_BOTH, QUAL_CLIP_BOTH},
        {{5, kOver, -7}, QUAL_CLIP_POSITIVE, QUAL_CLIP_POSITIVE},
        {{5, -7}, QUAL_GOOD, QUAL_GOOD},
    };
    for (const Case& c : cases) {
        IntRecord r(c.samples);
        env.qmlSrcGet(0).init();
        Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
        Qual q;
        const double lo = *std::min_element(c.samples.begin(), c.samples.end()) * kVolts;
        const double hi = *std::max_element(c.samples.begin(), c.samples.end()) * kVolts;
        EXPECT_NEAR(run(lib, MEAS_MID, q), (lo + hi) / 2, 1e-12);
        EXPECT_EQ(q, c.mid);
        EXPECT_NEAR(run(lib, MEAS_PEAKTOPEAK, q), hi - lo, 1e-12);
        EXPECT_EQ(q, c.p2p);
    }
}

// A record without samples has no gate.
TEST_F(Extremes, AnEmptyRecordIsAnInvalidGate)
{
    IntRecord r({});
    Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
    Qual q;
    EXPECT_TRUE(std::isnan(run(lib, MEAS_MAX, q)));
    EXPECT_EQ(q, QUAL_INVALID_GATE);
    for (MathMeas_MeasName n : {MEAS_MIN, MEAS_MINVALID, MEAS_TMIN, MEAS_MAXVALID, MEAS_TMAX, MEAS_SAMPLECODE})
        EXPECT_EQ(lib.fetchMeasQuals(n), QUAL_INVALID_GATE) << n;
    EXPECT_EQ(lib.fetchMeasValues(MEAS_SAMPLECODE), 0.0);
}

// On a record drawn from pixel-map columns the extreme times move earlier by
// half the unused columns; the values stay.
TEST_F(Extremes, PixelMapRecordShiftsTheExtremeTimes)
{
    IntRecord r({0, 3, -2, 1});
    const WfmDataType zizir = WFMDATA_ZIZIR;
    r.wfm.reported = &zizir;
    struct Case {
        uint32_t density;
        double shift;
    } cases[] = {{1, 0.0}, {2, 249.0}, {4, 248.0}};
    for (const Case& c : cases) {
        r.wfm.setImpDimUserViewPointDensity(c.density, 0, 0);
        env.qmlSrcGet(0).init();
        Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
        Qual q;
        EXPECT_NEAR(run(lib, MEAS_MAX, q), 3e-3, 1e-12);
        EXPECT_NEAR(lib.fetchMeasValues(MEAS_TMAX), timeAt(1) - c.shift * kInterval, 1e-12) << c.density;
        EXPECT_NEAR(lib.fetchMeasValues(MEAS_TMIN), timeAt(2) - c.shift * kInterval, 1e-12) << c.density;
    }
}

}  // namespace

namespace {

// A library of the given signal type over a shared environment.
class Signal : public Measurements {
public:
    Signal(Conversions_Strategy* c, MathMeas_Environment* e, int32_t type)
        : Measurements(c, e, nullptr, nullptr, 1), type(type)
    {
    }
    int32_t getSignalType() override { return type; }
    int32_t type;
};

// The histogram levels of a pulse and of an NRZ signal, against the levels
// and half means computed here from the samples.
class HistogramLevels : public Extremes {
protected:
    static std::vector<short> pulse(short low, short high)
    {
        std::vector<short> v(400, low);
        for (size_t i = 100; i < 300; ++i)
            v[i] = high;
        v[99] = static_cast<short>(low + (high - low) / 5);
        v[300] = static_cast<short>(low + (high - low) * 3 / 5);
        return v;
    }
    // Mean (volts) of the samples above (top) or below the level.
    static double halfMean(const std::vector<short>& v, double level, bool top)
    {
        double sum = 0;
        int n = 0;
        for (short s : v)
            if ((s * kVolts > level) == top) {
                sum += s * kVolts;
                ++n;
            }
        return sum / n;
    }
};

TEST_F(HistogramLevels, PulseTopAndBaseAreTheMostFrequentLevels)
{
    for (HL_Method m : {HL_AUTO, HL_HISTOGRAM}) {
        IntRecord r(pulse(-400, 1200));
        env.qmlSrcGet(0).init();
        env.setHLMethod(m);
        Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
        Qual q;
        const double high = run(lib, MEAS_HIGH, q);
        EXPECT_EQ(q, QUAL_GOOD) << m;
        const double bin = lib.fetchMeasValues(MEAS_HISTBINSIZE);
        EXPECT_EQ(lib.fetchMeasQuals(MEAS_HISTBINSIZE), QUAL_GOOD);
        EXPECT_GT(bin, 0.0);
        EXPECT_NEAR(high, 1.2, bin) << m;
        EXPECT_NEAR(run(lib, MEAS_LOW, q), -0.4, bin) << m;
        EXPECT_EQ(q, QUAL_GOOD) << m;
    }
}

TEST_F(HistogramLevels, MeanMethodAndNrzSignalTakeTheHalfMeans)
{
    // A noisy two-level signal: the half means differ from the levels.
    std::vector<short> v;
    for (int i = 0; i < 600; ++i)
        v.push_back(static_cast<short>(((i / 50) % 2 ? 1000 : -200) + (i * 37) % 41 - 20));
    IntRecord r(v);
    const double mid = (*std::max_element(v.begin(), v.end()) + *std::min_element(v.begin(), v.end())) * kVolts / 2;
    struct Case {
        HL_Method method;
        bool nrz;
    } cases[] = {{HL_MEAN, false}, {HL_AUTO, true}};
    for (const Case& c : cases) {
        env.qmlSrcGet(0).init();
        env.setHLMethod(c.method);
        env.setSignalType(c.nrz ? 1 : 0);
        Signal nrz(r.conversion.get(), &env, 1), yt(r.conversion.get(), &env, 0);
        Measurements* lib = c.nrz ? &nrz : &yt;
        Qual q;
        const double high = run(*lib, MEAS_HIGH, q);
        EXPECT_LE(q, QUAL_CLIP_BOTH) << c.method;
        const double bin = lib->fetchMeasValues(MEAS_HISTBINSIZE);
        EXPECT_NEAR(high, halfMean(v, mid, true), bin) << c.method;
        EXPECT_NEAR(run(*lib, MEAS_LOW, q), halfMean(v, mid, false), bin) << c.method;
        EXPECT_LE(q, QUAL_CLIP_BOTH) << c.method;
    }
}

// A ramp has no convincing peak: a pulse's automatic levels fall back to the
// extremes, an NRZ signal keeps its half means.
TEST_F(HistogramLevels, UnstablePeakFallsBackToTheExtremesOnAPulseOnly)
{
    std::vector<short> v;
    for (int i = 0; i < 512; ++i)
        v.push_back(static_cast<short>(i * 4 - 1000));
    IntRecord r(v);
    env.setHLMethod(HL_AUTO);
    Qual q;
    {
        env.qmlSrcGet(0).init();
        env.setSignalType(0);
        Signal lib(r.conversion.get(), &env, 0);
        run(lib, MEAS_HISTHIGHMODE, q);
        EXPECT_EQ(q, QUAL_UNSTABLE_HISTOGRAM);
        EXPECT_NEAR(run(lib, MEAS_HIGH, q), v.back() * kVolts, 1e-12);
        EXPECT_EQ(q, QUAL_GOOD);
        EXPECT_NEAR(run(lib, MEAS_LOW, q), v.front() * kVolts, 1e-12);
    }
    {
        env.qmlSrcGet(0).init();
        env.setSignalType(1);
        Signal lib(r.conversion.get(), &env, 1);
        const double high = run(lib, MEAS_HIGH, q);
        EXPECT_EQ(high, lib.fetchMeasValues(MEAS_HISTHIGHMEAN));
        EXPECT_LT(high, v.back() * kVolts - 0.1);
    }
}

// A clipped top: the level sits at the upper limit with the clipping warning.
TEST_F(HistogramLevels, ClippedTopGivesTheUpperLimit)
{
    IntRecord r(pulse(-400, kOver));
    env.setHLMethod(HL_HISTOGRAM);
    Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
    Qual q;
    const double high = run(lib, MEAS_HIGH, q);
    EXPECT_EQ(q, QUAL_CLIP_POSITIVE);
    EXPECT_NEAR(high, kOver * kVolts, lib.fetchMeasValues(MEAS_HISTBINSIZE));
    EXPECT_NEAR(run(lib, MEAS_LOW, q), -0.4, lib.fetchMeasValues(MEAS_HISTBINSIZE));
    EXPECT_EQ(q, QUAL_GOOD);
}

// Without a middle level the histogram positions carry its error; the ones
// only an NRZ eye fills answer 14.
using Map = meastest::PixelMap;

// A pulse drawn into a pixel map: its top and base rows hold most of the
// counts, a few lie on the edges between them.
void drawPulse(Map& m, int base, int top)
{
    for (int c = 0; c < 500; ++c)
        m.at(c, (c / 125) % 2 ? top : base) += 20;
    for (int c : {125, 250, 375})
        for (int r = base + 1; r < top; ++r)
            m.at(c, r) += 1;
}

// Mean value of the map's counts above (top) or below the level.
double mapHalfMean(Map& m, double level, bool top, uint64_t* total = nullptr)
{
    double sum = 0;
    uint64_t n = 0;
    for (int r = 0; r < 200; ++r)
        for (int c = 0; c < 500; ++c)
            if ((Map::value(r) > level) == top) {
                sum += static_cast<double>(m.at(c, r)) * Map::value(r);
                n += m.at(c, r);
            }
    if (total != nullptr)
        *total = n;
    return sum / static_cast<double>(n);
}

// The levels of a pixel map come from the histogram of its rows: the peak
// rows by the histogram methods, the half means (split at the middle of the
// extremes) by the mean method.
TEST_F(HistogramLevels, PixelMapTopAndBaseByTheHistogramOfItsRows)
{
    for (HL_Method m : {HL_AUTO, HL_HISTOGRAM, HL_MEAN}) {
        Map map;
        drawPulse(map, 40, 160);
        MathMeas_Environment_Manager manager;
        MathMeas_Environment* e = manager.fetchCurrentEnvironment();
        e->setHLMethod(m);
        PixmapYT_Measurements lib(map.s.get(), e, &manager, nullptr);
        Qual q;
        const double high = run(lib, MEAS_HIGH, q);
        EXPECT_EQ(q, QUAL_GOOD) << m;
        const double low = run(lib, MEAS_LOW, q);
        EXPECT_EQ(q, QUAL_GOOD) << m;
        const double bin = lib.fetchMeasValues(MEAS_HISTBINSIZE);
        EXPECT_NEAR(bin, 0.01, 1e-12) << "a bin is a row";
        const double mid = (Map::value(160) + Map::value(40)) / 2;
        EXPECT_NEAR(lib.fetchMeasValues(MEAS_MID), mid, 1e-12);
        if (m == HL_MEAN) {
            EXPECT_NEAR(high, mapHalfMean(map, mid, true), bin);
            EXPECT_NEAR(low, mapHalfMean(map, mid, false), bin);
        } else {
            EXPECT_NEAR(high, Map::value(160), 1e-9) << m;
            EXPECT_NEAR(low, Map::value(40), 1e-9) << m;
        }
    }
}

// A pulse map's crossings are its vector surrogate's: the column means cross
// the mid level inside the edge columns 125 (rising) and 250 (falling).
TEST_F(HistogramLevels, PixelMapCrossingsAreTheSurrogates)
{
    Map map;
    drawPulse(map, 40, 160);
    MathMeas_Environment_Manager manager;
    MathMeas_Environment* e = manager.fetchCurrentEnvironment();
    e->setHLMethod(HL_AUTO);
    struct Case {
        MathMeas_MeasName name;
        double column;
    } cases[] = {{MEAS_PCROSS, 124.87}, {MEAS_NCROSS, 249.87}};
    for (const Case& c : cases) {
        PixmapYT_Measurements lib(map.s.get(), e, &manager, nullptr);
        Qual q;
        EXPECT_NEAR(run(lib, c.name, q), c.column * 1e-9, 0.05e-9) << c.name;
        EXPECT_EQ(q, QUAL_GOOD) << c.name;
    }
}

// An NRZ eye splits its two levels at the mean of all its counts and gives
// the ratio of the counts above and below that split.
TEST_F(HistogramLevels, NrzPixelMapSplitsAtItsOwnMean)
{
    Map map;
    drawPulse(map, 40, 160);
    for (int c = 0; c < 500; c += 2)
        map.at(c, 160) += 10;   // more ones than zeros: the mean lies above the middle
    MathMeas_Environment_Manager manager;
    MathMeas_Environment* e = manager.fetchCurrentEnvironment();
    e->setHLMethod(HL_AUTO);
    PixmapNRZ_Measurements lib(map.s.get(), e, &manager, nullptr);
    Qual q;
    // The histogram's own levels (the eye's top and base are its populations').
    const double high = run(lib, MEAS_HISTHIGHMEAN, q);
    EXPECT_EQ(q, QUAL_GOOD);
    const double bin = lib.fetchMeasValues(MEAS_HISTBINSIZE);
    uint64_t nHigh = 0, nLow = 0;
    const double all = mapHalfMean(map, -1e9, true);
    EXPECT_NEAR(high, mapHalfMean(map, all, true, &nHigh), bin);
    EXPECT_NEAR(run(lib, MEAS_HISTLOWMEAN, q), mapHalfMean(map, all, false, &nLow), bin);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_EQ(lib.fetchMeasQuals(MEAS_HISTHILORATIO), QUAL_GOOD);
    // Rows on the split's own bin may count to either side: a few edge counts.
    EXPECT_NEAR(lib.fetchMeasValues(MEAS_HISTHILORATIO), static_cast<double>(nHigh) / static_cast<double>(nLow),
                6.0 / static_cast<double>(nLow));
}

TEST_F(HistogramLevels, NullRecordAndUnfilledPositions)
{
    IntRecord r({kNull, kNull});
    Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
    Qual q;
    EXPECT_TRUE(std::isnan(run(lib, MEAS_HISTHIGHMODE, q)));
    EXPECT_EQ(q, QUAL_NULL_WAVEFORM);
    for (MathMeas_MeasName n : {MEAS_HISTLOWMODE, MEAS_HISTLOWMEAN, MEAS_HISTHIGHMEAN, MEAS_HISTBINSIZE})
        EXPECT_EQ(lib.fetchMeasQuals(n), QUAL_NULL_WAVEFORM) << n;
    IntRecord ok(pulse(0, 100));
    env.qmlSrcGet(0).init();
    Measurements plain(ok.conversion.get(), &env, nullptr, nullptr, 1);
    plain.doMeasurement(MEAS_HISTHILORATIO, nullptr);
    EXPECT_EQ(plain.fetchMeasQuals(MEAS_HISTHILORATIO), QUAL_NO_WAVEFORM);
}

}  // namespace
