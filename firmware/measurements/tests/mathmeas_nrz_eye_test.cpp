// The NRZ eye of a pixel map: crossing level, crossing times, bit interval,
// crossing columns, period and jitter against numpy's reading of the same
// rendered map, the search's sparse, merged and folded cases, and the derived
// measurements (crossing percent, duty-cycle distortion, OMA, rise, fall, duty).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "measurements/mathmeas_NRZ_measurements.h"
#include "measurements/mathmeas_statcross.h"
#include "measurements/tests/meas_record_fixture.h"
#include "measurements/tests/pixmap_oracle.h"
#include "run_in_task.h"

namespace nrz_eye_test {

using meastest::PixelMap;

constexpr double kRow = 0.01;    // the fixture's units per row
constexpr double kCol = 1e-9;    // and seconds per column
const double kNaN = std::nan("");

struct Library {
    Library(PixelMap& map, MathMeas_Environment& env)
        : lib((env.qmlSrcGet(0).init(), map.s.get()), &env, &manager, nullptr)
    {
    }
    MathMeas_Environment_Manager manager;
    PixmapNRZ_Measurements lib;
};

double run(Measurements& lib, MathMeas_MeasName name, Qual& q)
{
    q = QUAL_NOTYETCOMPUTED;
    return lib.calcMeasurement(name, &q, nullptr);
}

// An NRZ eye: transitions (where a bit changes) at first, first + ui, ... with
// ramps of ramp columns, Gaussian jitter of jitter columns on each, levels at
// rows high and low with Gaussian noise of noise rows; ones with probability
// ones. Rising edges are centred rise columns later than the falling ones.
struct Eye {
    int high = 150, low = 50;
    double first = 70, ui = 180, ramp = 40, noise = 2.0, jitter = 3.0, ones = 0.5, rise = 0.0;
    int traces = 3000;
    unsigned seed = 1;
    int blankFrom = -1, blankTo = -1;   // columns left empty
};

void render(PixelMap& m, const Eye& e)
{
    std::mt19937 rng(e.seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::bernoulli_distribution one(e.ones);
    std::vector<double> at;
    for (double t = e.first; t < 500.0 + e.ramp; t += e.ui)
        at.push_back(t);
    for (int t = 0; t < e.traces; ++t) {
        std::vector<int> bits(at.size() + 1);
        for (int& b : bits)
            b = one(rng) ? 1 : 0;
        std::vector<double> centre(at.size());
        for (size_t k = 0; k < at.size(); ++k)
            centre[k] = at[k] + (e.jitter > 0.0 ? e.jitter * noise(rng) : 0.0) +
                        (bits[k + 1] > bits[k] ? e.rise : 0.0);
        for (int c = 0; c < 500; ++c) {
            if (c >= e.blankFrom && c <= e.blankTo)
                continue;
            auto lv = [&](int b) { return b ? static_cast<double>(e.high) : static_cast<double>(e.low); };
            double level = lv(bits[0]);
            for (size_t k = 0; k < at.size(); ++k) {
                const double a = centre[k] - e.ramp / 2.0;
                if (c < a)
                    break;
                const double f = std::min(1.0, (c - a) / e.ramp);
                level = lv(bits[k]) + (lv(bits[k + 1]) - lv(bits[k])) * f;
            }
            const int r = static_cast<int>(std::lround(level + (e.noise > 0.0 ? e.noise * noise(rng) : 0.0)));
            if (r >= 0 && r < 200)
                ++m.at(c, r);
        }
    }
}

// numpy's reading of the map; the script prints numbers.
std::vector<double> numpy(PixelMap& m, const std::string& script) { return meastest::numpyOnMap(m, script); }

// The crossing level: the narrowest well-filled column of the hits between the
// levels, the hit-weighted row of its cluster; then the crossing column of each
// half of the first unit interval's window as the hit-weighted column of the
// rows within one of the crossing row, with its spread. Prints the level, the
// two mean columns and the two sigmas in columns.
std::string crossingScript(int low, int high, int w1, int m, int w2)
{
    return "rows = np.arange(200)\n"
           "band = a[:, " + std::to_string(low + 12) + ":" + std::to_string(high - 12) + "]\n"
           "r = rows[" + std::to_string(low + 12) + ":" + std::to_string(high - 12) + "]\n"
           "n = band.sum(axis=1)\n"
           "mean = (band * r).sum(axis=1) / np.maximum(n, 1)\n"
           "var = (band * (r - mean[:, None]) ** 2).sum(axis=1) / np.maximum(n - 1, 1)\n"
           "var[n < 0.75 * n.max()] = np.inf\n"
           "cx = int(np.argmin(var))\n"
           "cl = a[cx - 1:cx + 2].sum(axis=0)\n"
           "sel = (rows > " + std::to_string(low + 8) + ") & (rows < " + std::to_string(high - 8) + ")\n"
           "xrow = (cl[sel] * rows[sel]).sum() / cl[sel].sum()\n"
           "xr = int(np.floor(xrow + 0.5))\n"
           "def cross(lo, hi):\n"
           "    h = a[lo:hi + 1, xr - 1:xr + 2].sum(axis=1); c = np.arange(lo, hi + 1)\n"
           "    mc = (h * c).sum() / h.sum()\n"
           "    return mc, np.sqrt((h * (c - mc) ** 2).sum() / (h.sum() - 1))\n"
           "m1, s1 = cross(" + std::to_string(w1) + ", " + std::to_string(m) + ")\n"
           "m2, s2 = cross(" + std::to_string(m) + ", " + std::to_string(w2) + ")\n"
           "print(value(xrow), m1, m2, s1, s2)\n";
}

class NrzEye : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.setSignalType(1);
        env.setGating(mathenv::ON);
        env.setStartGate(0.0);
        env.setEndGate(1.0);
        env.setEyeMeasOffset(0.5f);
        env.setEyeMeasWindow(0.2f);
    }
    MathMeas_Environment env;
};

// ---- Crossing level and times ----

TEST_F(NrzEye, CrossingLevelTimesBitIntervalAndJitterAgreeWithNumpy)
{
    PixelMap m;
    Eye e;
    render(m, e);
    Library l(m, env);
    Qual q;
    const double mref = run(l.lib, MEAS_MREF, q);
    ASSERT_EQ(q, QUAL_GOOD);
    // Both crossings and their window halves: 0..160 and 160..340.
    const double t1 = run(l.lib, MEAS_tCross1Mean, q);
    ASSERT_EQ(q, QUAL_GOOD);
    const double t2 = run(l.lib, MEAS_tCross2Mean, q);
    ASSERT_EQ(q, QUAL_GOOD);
    EXPECT_EQ(l.lib.fetchMeasValues(MEAS_CROSS1_WIN_LEFT), 0.0);
    EXPECT_EQ(l.lib.fetchMeasValues(MEAS_CROSS1_WIN_RIGHT), 160.0);
    const std::vector<double> ref = numpy(m, crossingScript(e.low, e.high, 0, 160, 340));
    ASSERT_EQ(ref.size(), 5u);
    EXPECT_NEAR(mref, ref[0], kRow);
    EXPECT_NEAR(mref, (100 - 99) * kRow, kRow);   // the eye's own crossing level
    EXPECT_EQ(l.lib.fetchMeasValues(MEAS_pCross1Mean), mref);
    EXPECT_NEAR(t1 / kCol, ref[1], 0.5);
    EXPECT_NEAR(t2 / kCol, ref[2], 0.5);
    EXPECT_NEAR(run(l.lib, MEAS_tCross1Sigma, q) / kCol, ref[3], 0.1 * ref[3]);
    EXPECT_NEAR(l.lib.fetchMeasValues(MEAS_tCross2Sigma) / kCol, ref[4], 0.1 * ref[4]);

    const double bit = run(l.lib, MEAS_bitInterval, q);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_DOUBLE_EQ(bit, t2 - t1);
    EXPECT_NEAR(bit / kCol, e.ui, 0.5);
    const double m1 = run(l.lib, MEAS_MCROSS1, q);
    EXPECT_EQ(q, QUAL_GOOD);
    const double m2 = run(l.lib, MEAS_MCROSS2, q);
    EXPECT_EQ(q, QUAL_GOOD);
    const double m3 = run(l.lib, MEAS_MCROSS3, q);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_NEAR(m1, ref[1], 0.5);
    EXPECT_NEAR(m2, ref[2], 0.5);
    EXPECT_NEAR(m3, e.first + 2 * e.ui, 2.0);
    const double period = run(l.lib, MEAS_PERIOD, q);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_NEAR(period, (m3 - m1) * kCol, 1e-15);

    // The jitter of the first crossing, whose window lies before its column.
    const double rms = run(l.lib, MEAS_RMS_JITTER, q);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_NEAR(rms / kCol, ref[3], 0.1 * ref[3]);
    EXPECT_DOUBLE_EQ(l.lib.fetchMeasValues(MEAS_sixSigmaJitter), 6.0 * rms);
    EXPECT_EQ(l.lib.fetchMeasValues(MEAS_PKPK_JITTER), l.lib.fetchMeasValues(MEAS_tCross1PkPk));
    EXPECT_EQ(l.lib.fetchMeasValues(MEAS_NPTS_JITTER), l.lib.fetchMeasValues(MEAS_tCross1Npts));
}

TEST_F(NrzEye, JitterAtTheReferenceLevelOnlyBeyondARowFromTheCrossing)
{
    PixelMap m;
    render(m, Eye{});
    env.setJitterLocation(1);
    struct Case {
        const char* what;
        double rowsAway;
        bool atReference;
    } cases[] = {{"within a row", 0.5, false}, {"twenty rows above", 20.0, true}};
    for (const Case& c : cases) {
        Library l(m, env);
        Qual q;
        const double mref = run(l.lib, MEAS_MREF, q);
        run(l.lib, MEAS_refAmplitude, q);
        const double reference = mref + c.rowsAway * kRow;
        l.lib.setMeasurement(MEAS_REFLEVEL, reference, QUAL_GOOD);
        const double rms = run(l.lib, MEAS_RMS_JITTER, q);
        EXPECT_EQ(q, QUAL_GOOD) << c.what;
        if (!c.atReference) {
            EXPECT_EQ(rms, l.lib.fetchMeasValues(MEAS_tCross1Sigma)) << c.what;
            continue;
        }
        // numpy: the column spread of the reference's own row in the window.
        const int row = static_cast<int>(std::floor(reference / kRow + 99 + 1e-9));
        const std::vector<double> ref = numpy(m, "h = a[0:161, " + std::to_string(row) +
                                                     "]; c = np.arange(161); mc = (h * c).sum() / h.sum()\n"
                                                     "print(np.sqrt((h * (c - mc) ** 2).sum() / (h.sum() - 1)))\n");
        ASSERT_EQ(ref.size(), 1u);
        EXPECT_NEAR(rms / kCol, ref[0], 0.1 * ref[0]) << c.what;
        EXPECT_EQ(l.lib.fetchMeasValues(MEAS_CROSS1_BAND_TOP), reference) << c.what;
    }
}

// A map sparse enough to need a window of columns, with 40 empty leading
// columns that widen the window past 32 columns while it grows; slow edges
// keep the window's last column inside the crossing.
TEST_F(NrzEye, SparseMapWithEmptyLeadingColumnsStillFindsTheCrossingLevel)
{
    PixelMap m;
    Eye e;
    e.traces = 100;
    e.first = 125;
    e.ui = 250;
    e.ramp = 120;
    e.blankFrom = 0;
    e.blankTo = 39;
    render(m, e);
    Library l(m, env);
    Qual q;
    const double mref = run(l.lib, MEAS_MREF, q);
    EXPECT_TRUE(q == QUAL_GOOD || q == QUAL_LOW_RESOLUTION) << q;
    const std::vector<double> ref = numpy(
        m, "rows = np.arange(200); h = a[115:136, 62:138].sum(axis=0)\n"
           "print(value((h * rows[62:138]).sum() / h.sum()))\n");
    ASSERT_EQ(ref.size(), 1u);
    EXPECT_NEAR(mref, ref[0], kRow);
}

TEST_F(NrzEye, TooFewHitsOrOneHitColumnsGiveNoCrossingLevel)
{
    // 4 traces: H / 32 is below the span of rows although hits are there.
    PixelMap sparse;
    Eye e;
    e.traces = 4;
    render(sparse, e);
    // One hit a column on one row: no column has a spread.
    PixelMap flat;
    for (int c = 0; c < 500; ++c)
        flat.at(c, 100) = 1;
    for (PixelMap* m : {&sparse, &flat}) {
        Library l(*m, env);
        Qual q;
        EXPECT_TRUE(std::isnan(run(l.lib, MEAS_MREF, q)));
        EXPECT_EQ(q, QUAL_NO_WAVEFORM);
        EXPECT_EQ(l.lib.fetchMeasQuals(MEAS_pCross1Sigma), QUAL_NO_WAVEFORM);
        // Nothing to cross: the crossing times pass it on.
        EXPECT_TRUE(std::isnan(run(l.lib, MEAS_tCross1Mean, q)));
        EXPECT_EQ(q, QUAL_NO_WAVEFORM);
        EXPECT_TRUE(std::isnan(run(l.lib, MEAS_bitInterval, q)));
        EXPECT_EQ(q, QUAL_NO_WAVEFORM);
    }
}

TEST_F(NrzEye, NoiselessEyeMeasuresItsCrossingLevel)
{
    PixelMap m;
    Eye e;
    e.noise = 0.0;
    e.jitter = 0.0;
    e.traces = 400;
    render(m, e);
    Library l(m, env);
    Qual q;
    const double mref = run(l.lib, MEAS_MREF, q);
    EXPECT_TRUE(q == QUAL_GOOD || q == QUAL_LOW_RESOLUTION) << q;
    EXPECT_NEAR(mref, (100 - 99) * kRow, kRow);
}

// Twice as many ones as zeros: the ratio's virtual hits at the lower level
// keep the crossing where numpy finds it.
TEST_F(NrzEye, UnbalancedLevelsAreBalancedBeforeTheSpreadSearch)
{
    PixelMap m;
    Eye e;
    e.ones = 2.0 / 3.0;
    render(m, e);
    Library l(m, env);
    Qual q;
    const double ratio = run(l.lib, MEAS_HISTHILORATIO, q);
    EXPECT_GT(ratio, 1.6);
    const double mref = run(l.lib, MEAS_MREF, q);
    EXPECT_EQ(q, QUAL_GOOD);
    const std::vector<double> ref = numpy(m, crossingScript(e.low, e.high, 0, 160, 340));
    ASSERT_EQ(ref.size(), 5u);
    EXPECT_NEAR(mref, ref[0], kRow);
}

// Columns 440 to 460 hold only the upper level, as narrow as a level is: with
// the statistics unbalanced they are the narrowest columns and hold nothing
// between the levels; a ratio that weighs the lower level adds its virtual hits
// there and the crossing is found again.
TEST_F(NrzEye, LevelRatioBalancesOnlyOutsideItsBand)
{
    PixelMap m;
    Eye e;
    render(m, e);
    std::mt19937 rng(5);
    std::normal_distribution<double> noise(0.0, 2.0);
    for (int c = 440; c <= 460; ++c) {
        for (int r = 0; r < 200; ++r)
            m.at(c, r) = 0;
        for (int t = 0; t < e.traces; ++t)
            ++m.at(c, static_cast<int>(std::lround(e.high + noise(rng))));
    }
    struct Case {
        const char* what;
        double ratio;
        bool found;
    } cases[] = {{"1.0: unbalanced", 1.0, false}, {"1.6: still unbalanced", 1.6, false}, {"2.0: balanced", 2.0, true}};
    for (const Case& c : cases) {
        Library l(m, env);
        Qual q;
        run(l.lib, MEAS_HISTHIGHPEAKMEAN, q);
        run(l.lib, MEAS_MAXVALID, q);
        l.lib.setMeasurement(MEAS_HISTHILORATIO, c.ratio, QUAL_GOOD);
        const double mref = run(l.lib, MEAS_MREF, q);
        if (c.found) {
            EXPECT_EQ(q, QUAL_GOOD) << c.what;
            EXPECT_NEAR(mref, (100 - 99) * kRow, kRow) << c.what;
        } else {
            EXPECT_EQ(q, QUAL_NO_WAVEFORM) << c.what;
        }
    }
}

// Rising edges 30 columns after the falling ones cross 12.5 rows above the
// lower level: the cluster merges with that level.
TEST_F(NrzEye, CrossingMergedWithALevelIsLowResolution)
{
    PixelMap m;
    Eye e;
    e.rise = 30.0;
    render(m, e);
    Library l(m, env);
    Qual q;
    const double mref = run(l.lib, MEAS_MREF, q);
    EXPECT_EQ(q, QUAL_LOW_RESOLUTION);
    EXPECT_NEAR(mref, (62.5 - 99) * kRow, 3 * kRow);
    EXPECT_EQ(l.lib.fetchMeasQuals(MEAS_pCross1Mean), QUAL_LOW_RESOLUTION);
}

// The first crossing at column 8, cut by the gate's start, the second at 188:
// the first comes from the folded histogram, the window record and the jitter
// from the second.
TEST_F(NrzEye, FirstCrossingAtTheWindowEdgeIsFoldedFromTheSecond)
{
    PixelMap m;
    Eye e;
    e.first = 8;
    e.ui = 180;
    render(m, e);
    Library l(m, env);
    Qual q;
    const double t1 = run(l.lib, MEAS_tCross1Mean, q);
    EXPECT_EQ(q, QUAL_UNCERTAIN_EDGE);
    const double t2 = run(l.lib, MEAS_tCross2Mean, q);
    EXPECT_TRUE(q >= QUAL_GOOD && q <= QUAL_CLIP_BOTH) << q;
    EXPECT_NEAR(t2 / kCol, 188.0, 1.0);
    // Shifted back by the fold: the cut crossing's own place.
    EXPECT_NEAR(t1 / kCol, 8.0, 2.0);
    EXPECT_GT(l.lib.fetchMeasValues(MEAS_CROSS1_WIN_LEFT), t1 / kCol + 50);
    const double rms = run(l.lib, MEAS_RMS_JITTER, q);
    EXPECT_EQ(rms, l.lib.fetchMeasValues(MEAS_tCross2Sigma));
}

// The crossing lobes of the band histogram are found at fractions of its peak.
// Counts so large that the peak lies above a third of their 64-bit range (a map
// of such counts) give the crossings of small ones, the first lobe's start
// inside the gate, and no stopped task.
TEST_F(NrzEye, CrossingLobesOfVeryLargeCountsAreThoseOfSmallOnes)
{
    struct Found {
        int32_t start = 0, mid = 0, end = 0, p1 = 0, p2 = 0;
        bool edge1 = true, edge2 = false;
    };
    // The gate's first bins hold a crossing's tail at 30 % of the peak; whole
    // crossings follow at 100..119 and 280..299.
    auto search = [&](uint64_t scale) {
        PixelMap m;
        Library l(m, env);
        Statware_Histogram h(m.s.get());
        h.makeHistogram(0, 499, PixelMap::value(199), PixelMap::value(0), 1, HISTmode_horizontal);
        std::fill(std::begin(h.counts), std::end(h.counts), uint64_t{0});
        for (int32_t c = 0; c < 5; ++c)
            h.counts[c] = 30 * scale;
        for (int32_t c : {100, 280})
            for (int32_t k = 0; k < 20; ++k)
                h.counts[c + k] = 100 * scale;
        h.firstBin = 0;
        h.lastBin = 499;
        h.ullMaxHits = 100 * scale;
        Found f;
        fwtest::LogCapture log;
        EXPECT_EQ(fwtest::runInTaskState([&] {
                      l.lib.findEyeCrossings(h, f.start, f.mid, f.end, f.p1, f.edge1, f.p2, f.edge2);
                  }),
                  0);
        EXPECT_EQ(log.count("Assertion failed"), 0);
        return f;
    };
    const Found small = search(1);
    EXPECT_GT(small.p1, 0);
    EXPECT_GT(small.p2, 0);
    // A peak of 100 << 56 is above a third of the range, 2^64 / 3.
    const Found large = search(uint64_t{1} << 56);
    EXPECT_EQ(large.start, small.start);
    EXPECT_EQ(large.mid, small.mid);
    EXPECT_EQ(large.end, small.end);
    EXPECT_EQ(large.p1, small.p1);
    EXPECT_EQ(large.p2, small.p2);
    EXPECT_EQ(large.edge1, small.edge1);
    EXPECT_EQ(large.edge2, small.edge2);
}

// ---- Timing from given crossing columns ----

TEST_F(NrzEye, PeriodFromTheCrossingColumns)
{
    struct Case {
        const char* what;
        double m1;
        Qual q1;
        double m2;
        Qual q2;
        double m3;
        Qual q3;
        double value;   // in columns
        Qual qual;
    } cases[] = {
        {"three crossings 16 apart", 100, 1, 108, 1, 116, 1, 16, QUAL_GOOD},
        {"three crossings 15 apart", 100, 1, 108, 1, 115, 1, 15, QUAL_LOW_RESOLUTION},
        {"three crossings, an uncertain one", 100, 1, 150, 1, 200, QUAL_UNCERTAIN_EDGE, 100, QUAL_UNCERTAIN_EDGE},
        {"two crossings 7 apart", 100, 1, 107, 1, kNaN, QUAL_NO_PERIOD, 14, QUAL_LOW_RESOLUTION},
        {"two crossings 8 apart", 100, 1, 108, 1, kNaN, QUAL_NO_PERIOD, 16, QUAL_GOOD},
        {"one crossing", 100, 1, kNaN, QUAL_NO_SECOND_MIDREF_CROSS, kNaN, QUAL_NO_PERIOD, kNaN, QUAL_NO_PERIOD},
        {"none", kNaN, QUAL_NO_MIDREF_CROSS, kNaN, QUAL_NO_MIDREF_CROSS, kNaN, QUAL_NO_MIDREF_CROSS, kNaN,
         QUAL_NO_MIDREF_CROSS},
    };
    PixelMap m;
    for (const Case& c : cases) {
        Library l(m, env);
        l.lib.setMeasurement(MEAS_MCROSS1, c.m1, c.q1);
        l.lib.setMeasurement(MEAS_MCROSS2, c.m2, c.q2);
        l.lib.setMeasurement(MEAS_MCROSS3, c.m3, c.q3);
        Qual q;
        const double v = run(l.lib, MEAS_PERIOD, q);
        EXPECT_EQ(q, c.qual) << c.what;
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(v)) << c.what;
        else
            EXPECT_NEAR(v, c.value * kCol, 1e-18) << c.what;
    }
}

// ---- Crossing percent, duty-cycle distortion, OMA, duty ----

TEST_F(NrzEye, CrossingPercentAndItsQualifiers)
{
    struct Case {
        const char* what;
        Qual top, base, cross;
        double value;
        Qual qual;
    } cases[] = {
        {"levels good", 1, 1, 1, 25.0, QUAL_GOOD},
        {"top clipping", QUAL_CLIP_POSITIVE, 1, 1, 25.0, QUAL_CLIP_POSITIVE},
        // The divisor's qualifier is 13; the base's own warning comes first.
        {"both clipping", QUAL_CLIP_POSITIVE, QUAL_CLIP_NEGATIVE, 1, 25.0, QUAL_CLIP_NEGATIVE},
        {"no crossing level", 1, 1, QUAL_NO_WAVEFORM, kNaN, QUAL_NO_WAVEFORM},
        {"no base", 1, QUAL_NO_WAVEFORM, 1, kNaN, QUAL_NO_WAVEFORM},
    };
    PixelMap m;
    for (const Case& c : cases) {
        Library l(m, env);
        l.lib.setMeasurement(MEAS_PTOP, 0.9, c.top);
        l.lib.setMeasurement(MEAS_PBASE, 0.1, c.base);
        l.lib.setMeasurement(MEAS_MREF, 0.3, c.cross);
        l.lib.setMeasurement(MEAS_pCross1Mean, 0.3, c.cross);
        Qual q;
        const double v = run(l.lib, MEAS_CROSSING_PERCENT, q);
        EXPECT_EQ(q, c.qual) << c.what;
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(v)) << c.what;
        else
            EXPECT_NEAR(v, c.value, 1e-9) << c.what;
    }
}

TEST_F(NrzEye, DutyCycleDistortionAtTheCrossingLevelIsZero)
{
    PixelMap m;
    render(m, Eye{});
    Library l(m, env);
    Qual q;
    const double mref = run(l.lib, MEAS_MREF, q);
    l.lib.setMeasurement(MEAS_REFLEVEL, mref, QUAL_GOOD);
    const double dcd = run(l.lib, MEAS_DCD_TIME, q);
    const Qual q2 = l.lib.fetchMeasQuals(MEAS_tCross2Mean);
    EXPECT_EQ(dcd, 0.0);
    EXPECT_EQ(q, q2);
    EXPECT_EQ(run(l.lib, MEAS_DCD_PERCENT, q), 0.0);
    EXPECT_EQ(q, q2);
    EXPECT_EQ(l.lib.fetchMeasValues(MEAS_DCD_RISE_CROSS), l.lib.fetchMeasValues(MEAS_tCross1Mean));
}

// Rising edges 6 columns later than falling ones: at a level 20 rows above the
// crossing the falling edge crosses before the rising one.
TEST_F(NrzEye, DutyCycleDistortionAwayFromTheCrossingAndItsLimits)
{
    PixelMap m;
    Eye e;
    e.rise = 6.0;
    e.jitter = 1.0;
    render(m, e);
    {
        Library l(m, env);
        Qual q;
        const double mref = run(l.lib, MEAS_MREF, q);
        ASSERT_EQ(q, QUAL_GOOD);
        run(l.lib, MEAS_refAmplitude, q);
        l.lib.setMeasurement(MEAS_REFLEVEL, mref + 20 * kRow, QUAL_GOOD);
        const double dcd = run(l.lib, MEAS_DCD_TIME, q);
        ASSERT_TRUE(q >= QUAL_GOOD && q <= QUAL_CLIP_BOTH) << q;
        // At 20 rows above the crossing of 40-column ramps over 100 rows the two
        // edges lie 6 + 2 * 8 columns apart less the crossing's own 6.
        EXPECT_NEAR(std::fabs(dcd) / kCol, 16.0, 3.0);
        const double pct = run(l.lib, MEAS_DCD_PERCENT, q);
        const double ui = l.lib.fetchMeasValues(MEAS_tCross2Mean) - l.lib.fetchMeasValues(MEAS_tCross1Mean);
        EXPECT_NEAR(pct, dcd / ui * 100.0, 1e-9);
        // The falling edge crosses first at a level above the crossing.
        EXPECT_LT(l.lib.fetchMeasValues(MEAS_DCD_FALL_CROSS), l.lib.fetchMeasValues(MEAS_DCD_RISE_CROSS));
    }
    {
        // The cluster reaches the high reference level: no value.
        Library l(m, env);
        Qual q;
        const double mref = run(l.lib, MEAS_MREF, q);
        run(l.lib, MEAS_refAmplitude, q);
        l.lib.setMeasurement(MEAS_REFLEVEL, mref + 20 * kRow, QUAL_GOOD);
        l.lib.setMeasurement(MEAS_refHigh, mref + 2 * kRow, QUAL_GOOD);
        EXPECT_TRUE(std::isnan(run(l.lib, MEAS_DCD_TIME, q)));
        EXPECT_EQ(q, l.lib.fetchMeasQuals(MEAS_tCross2Mean));
        EXPECT_TRUE(std::isnan(l.lib.fetchMeasValues(MEAS_DCD_PERCENT)));
    }
}

TEST_F(NrzEye, OmaLevelsComeFromTheCrossingColumns)
{
    PixelMap m;
    Eye e;
    e.first = 125;
    e.ui = 250;
    render(m, e);
    Library l(m, env);
    Qual q;
    const double oma = run(l.lib, MEAS_OMA, q);
    EXPECT_EQ(q, QUAL_GOOD);
    const double t1 = l.lib.fetchMeasValues(MEAS_tCross1Mean), t2 = l.lib.fetchMeasValues(MEAS_tCross2Mean);
    const double w = (t2 - t1) * 0.01 * 0.5;
    const int a = static_cast<int>(t1 / kCol - w / kCol), b = static_cast<int>(t1 / kCol + w / kCol);
    // numpy: the hits above the valley over the crossing cluster and below the
    // one under it.
    const std::vector<double> ref = numpy(
        m, "rows = np.arange(200); h = a[" + std::to_string(a) + ":" + std::to_string(b + 1) +
               "].sum(axis=0)\n"
               "up = 100 + int(np.argmin(h[100:140])) ; dn = 60 + int(np.argmin(h[60:101]))\n"
               "t = (h[up:] * rows[up:]).sum() / h[up:].sum(); b = (h[:dn + 1] * rows[:dn + 1]).sum() / h[:dn + 1].sum()\n"
               "print(value(t), value(b))\n");
    ASSERT_EQ(ref.size(), 2u);
    EXPECT_NEAR(l.lib.fetchMeasValues(MEAS_PTOP), ref[0], kRow);
    EXPECT_NEAR(l.lib.fetchMeasValues(MEAS_PBASE), ref[1], kRow);
    EXPECT_NEAR(oma, ref[0] - ref[1], 2 * kRow);
    EXPECT_EQ(l.lib.fetchMeasValues(MEAS_omaTop), l.lib.fetchMeasValues(MEAS_PTOP));
}

TEST_F(NrzEye, DutyCyclesOfAnEyeAreAHalf)
{
    PixelMap m;
    render(m, Eye{});
    for (MathMeas_MeasName name : {MEAS_PDUTY, MEAS_NDUTY}) {
        Library l(m, env);
        Qual q;
        EXPECT_EQ(run(l.lib, name, q), 50.0);
        EXPECT_EQ(q, QUAL_GOOD);
    }
    // Without a second crossing there is no duty cycle.
    PixelMap one;
    Eye e;
    e.first = 250;
    e.ui = 400;
    render(one, e);
    Library l(one, env);
    Qual q;
    EXPECT_TRUE(std::isnan(run(l.lib, MEAS_PDUTY, q)));
    EXPECT_EQ(q, QUAL_NO_WAVEFORM);
    EXPECT_EQ(l.lib.fetchMeasQuals(MEAS_tCross2Mean), QUAL_NO_SECOND_MIDREF_CROSS);
}

// ---- Rise and fall on the eye ----

TEST_F(NrzEye, RiseAndFallOfARenderedEye)
{
    PixelMap m;
    Eye e;
    e.jitter = 1.0;
    render(m, e);
    Library l(m, env);
    Qual q;
    const double rise = run(l.lib, MEAS_RISE, q);
    EXPECT_EQ(q, QUAL_GOOD);
    const double fall = run(l.lib, MEAS_FALL, q);
    EXPECT_EQ(q, QUAL_GOOD);
    // 10 % to 90 % of a 40-column ramp.
    EXPECT_NEAR(rise / kCol, 32.0, 4.0);
    EXPECT_NEAR(fall / kCol, 32.0, 4.0);
    // The edge pass kept the columns it found: the rising edge's low one first.
    EXPECT_EQ(l.lib.fetchMeasQuals(MEAS_RISE_LOW_INDEX), QUAL_GOOD);
    EXPECT_LT(l.lib.fetchMeasValues(MEAS_RISE_LOW_INDEX), l.lib.fetchMeasValues(MEAS_RISE_HIGH_INDEX));
}

TEST_F(NrzEye, RiseAndFallFromGivenEdgeColumns)
{
    struct Case {
        const char* what;
        MathMeas_MeasName name;
        double from, to;
        Qual crossings;
        double amplitude;
        double value;   // columns
        Qual qual;
    } cases[] = {
        {"rising edge", MEAS_RISE, 100, 130, 1, 1.0, 30, QUAL_GOOD},
        {"falling edge", MEAS_FALL, 200, 232, 1, 1.0, 32, QUAL_GOOD},
        {"one column", MEAS_RISE, 100, 101, 1, 1.0, 1, QUAL_LOW_RESOLUTION},
        {"high before low: the next unit interval's", MEAS_RISE, 300, 120, 1, 1.0, 70, QUAL_LOW_RESOLUTION},
        {"high before low without a bit interval", MEAS_RISE, 300, 120, QUAL_NO_SECOND_MIDREF_CROSS, 1.0, kNaN,
         QUAL_NO_WAVEFORM},
        {"low amplitude", MEAS_FALL, 200, 232, 1, 1e-6, 32, QUAL_LOW_AMPLITUDE_WARNING},
        {"no start", MEAS_RISE, kNaN, 130, 1, 1.0, kNaN, QUAL_NO_ARM_CROSS},
        {"no end", MEAS_FALL, 200, kNaN, 1, 1.0, kNaN, QUAL_NO_TRIGGER_CROSS},
    };
    PixelMap m;
    for (const Case& c : cases) {
        Library l(m, env);
        // A crossing column already measured: the edge pass leaves the slots given.
        l.lib.setMeasurement(MEAS_MCROSS1, 80, QUAL_GOOD);
        const bool rising = c.name == MEAS_RISE;
        l.lib.setMeasurement(rising ? MEAS_RISE_LOW_INDEX : MEAS_FALL_HIGH_INDEX, c.from,
                             std::isnan(c.from) ? QUAL_NO_WAVEFORM : QUAL_GOOD);
        l.lib.setMeasurement(rising ? MEAS_RISE_HIGH_INDEX : MEAS_FALL_LOW_INDEX, c.to,
                             std::isnan(c.to) ? QUAL_NO_WAVEFORM : QUAL_GOOD);
        l.lib.setMeasurement(MEAS_HREF, 0.9, QUAL_GOOD);
        l.lib.setMeasurement(MEAS_LREF, 0.1, QUAL_GOOD);
        l.lib.setMeasurement(MEAS_refAmplitude, c.amplitude, QUAL_GOOD);
        l.lib.setMeasurement(MEAS_tCross1Mean, 80 * kCol, QUAL_GOOD);
        l.lib.setMeasurement(MEAS_tCross2Mean, 330 * kCol, c.crossings);
        Qual q;
        const double v = run(l.lib, c.name, q);
        EXPECT_EQ(q, c.qual) << c.what;
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(v)) << c.what;
        else
            EXPECT_NEAR(v, c.value * kCol, 1e-15) << c.what;
    }
    // References out of order.
    Library l(m, env);
    l.lib.setMeasurement(MEAS_MCROSS1, 80, QUAL_GOOD);
    l.lib.setMeasurement(MEAS_HREF, 0.1, QUAL_GOOD);
    l.lib.setMeasurement(MEAS_LREF, 0.9, QUAL_GOOD);
    Qual q;
    EXPECT_TRUE(std::isnan(run(l.lib, MEAS_RISE, q)));
    EXPECT_EQ(q, QUAL_HIGHREF_BELOW_LOWREF);
}

TEST_F(NrzEye, ClassSetsAndTheVectorMeasurementThatAPixelMapRefuses)
{
    PixelMap m;
    Library l(m, env);
    for (MathMeas_MeasName n : {MEAS_CROSSING_PERCENT, MEAS_DCD_TIME, MEAS_DCD_PERCENT, MEAS_HISTHILORATIO,
                                MEAS_EYE_HEIGHT, MEAS_MREF})
        EXPECT_TRUE(PixmapNRZ_Measurements::measurementSet.has(n)) << n;
    for (MathMeas_MeasName n : {MEAS_RISE, MEAS_MCROSS1, MEAS_PDUTY, MEAS_RMS_JITTER, MEAS_SNR})
        EXPECT_TRUE(PixmapNRZ_Measurements::DKmeasurementSet.has(n)) << n;
    EXPECT_FALSE(PixmapNRZ_Measurements::DKmeasurementSet.has(MEAS_MREF));
    EXPECT_EQ(&l.lib.getMeasurementSet(), &PixmapNRZ_Measurements::measurementSet);
    Qual q = QUAL_NOTYETCOMPUTED;
    EXPECT_TRUE(std::isnan(l.lib.meas_vecp(nullptr, &q)));
    EXPECT_EQ(q, QUAL_NO_WAVEFORM);
    EXPECT_EQ(l.lib.getpmeasVectorSurrogate(1), nullptr);
    EXPECT_EQ(l.lib.getSignalType(), 1);
}

// A record's trigger-time offset moves the columns that the crossing times
// come back to, not the histograms that found them: a crossing it puts beyond
// the map is none to search from, and the measurements built on it report so
// instead of stopping the task.
TEST_F(NrzEye, CrossingsTheTriggerOffsetMovesBeyondTheMapAreNotSearchedFrom)
{
    struct Case {
        const char* what;
        double ttOffset;   // in columns
        bool firstInside;
    } cases[] = {{"both crossings beyond the map", -600.0, false}, {"the second beyond the map", -300.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PixelMap m;
        Eye e;
        render(m, e);
        m.wfm.setTTOffset(c.ttOffset, 0, 0);
        Library edges(m, env);
        Qual qRise = QUAL_NOTYETCOMPUTED, qLow = QUAL_NOTYETCOMPUTED, qDcd = QUAL_NOTYETCOMPUTED;
        double rise = 0.0, dcd = 0.0;
        fwtest::LogCapture log;
        EXPECT_EQ(fwtest::runInTaskState(
                      [&] {
                          rise = run(edges.lib, MEAS_RISE, qRise);
                          qLow = edges.lib.fetchMeasQuals(MEAS_RISE_LOW_INDEX);
                      },
                      5000, 1 << 20),
                  0);
        // With the first crossing inside, the edges are searched from it alone.
        if (!c.firstInside) {
            EXPECT_TRUE(std::isnan(rise));
            EXPECT_TRUE(qualIsError(qRise)) << qRise;
            EXPECT_EQ(qLow, QUAL_NO_WAVEFORM);
        }

        // Away from the crossing level the distortion searches about the crossings.
        Library distortion(m, env);
        Qual q;
        const double mref = run(distortion.lib, MEAS_MREF, q);
        ASSERT_EQ(q, QUAL_GOOD);
        run(distortion.lib, MEAS_refAmplitude, q);
        distortion.lib.setMeasurement(MEAS_REFLEVEL, mref + 20 * kRow, QUAL_GOOD);
        EXPECT_EQ(fwtest::runInTaskState([&] { dcd = run(distortion.lib, MEAS_DCD_TIME, qDcd); }, 5000, 1 << 20),
                  0);
        EXPECT_TRUE(std::isnan(dcd));
        EXPECT_EQ(qDcd, distortion.lib.fetchMeasQuals(MEAS_tCross2Mean));
        EXPECT_EQ(log.count("Assertion failed"), 0);
    }
}
}  // namespace nrz_eye_test
