// Eye levels on pixel maps and records: the level windows, the top and base
// populations against numpy's reading of the same map, the qualifiers of the
// amplitudes built on them, the histogram characterization and folding, the
// vector surrogate's refresh and the pixel-map crossing searches.
#include <gtest/gtest.h>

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
#include "measurements/mathmeas_statcross.h"
#include "measurements/meas_library.h"
#include "measurements/mathmeas_NRZ_measurements.h"
#include "measurements/tests/meas_record_fixture.h"
#include "measurements/tests/pixmap_oracle.h"

namespace {

using meastest::PixelMap;

constexpr double kRow = 0.01;   // the fixture's units per row
const double kNaN = std::nan("");


// A pixel-map library over a fresh pass of the environment's list; the
// manager lends the environment, which the library would delete otherwise.
template <typename L>
struct Library {
    Library(PixelMap& map, MathMeas_Environment& env)
        : lib((env.qmlSrcGet(0).init(), map.s.get()), &env, &manager, nullptr)
    {
    }
    MathMeas_Environment_Manager manager;
    L lib;
};

double run(Measurements& lib, MathMeas_MeasName name, Qual& q)
{
    q = QUAL_NOTYETCOMPUTED;
    return lib.calcMeasurement(name, &q, nullptr);
}

// ---- Rendered maps ----

// An NRZ PRBS eye: three bits across the screen, crossings at columns 125 and
// 375 with 40-column edges, levels at rows high and low with Gaussian noise of
// sigma rows.
void renderEye(PixelMap& m, int high, int low, double sigma, unsigned seed, int traces = 3000)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    uint32_t prbs = 0x5A5Au;
    auto bit = [&prbs] {
        // x^7 + x^6 + 1
        const uint32_t b = ((prbs >> 6) ^ (prbs >> 5)) & 1u;
        prbs = ((prbs << 1) | b) & 0x7Fu;
        return static_cast<int>(b);
    };
    for (int t = 0; t < traces; ++t) {
        const int bits[3] = {bit(), bit(), bit()};
        for (int c = 0; c < 500; ++c) {
            double level;
            auto lv = [&](int b) { return b ? static_cast<double>(high) : static_cast<double>(low); };
            if (c < 105)
                level = lv(bits[0]);
            else if (c < 145)
                level = lv(bits[0]) + (lv(bits[1]) - lv(bits[0])) * (c - 105) / 40.0;
            else if (c < 355)
                level = lv(bits[1]);
            else if (c < 395)
                level = lv(bits[1]) + (lv(bits[2]) - lv(bits[1])) * (c - 355) / 40.0;
            else
                level = lv(bits[2]);
            const int r = static_cast<int>(std::lround(level + (sigma > 0.0 ? noise(rng) : 0.0)));
            if (r >= 0 && r < 200)
                ++m.at(c, r);
        }
    }
}

// A pulse train: level a before the first edge, b after it, switching at each
// edge column (40-column ramps), with Gaussian noise of sigma rows.
void renderPulse(PixelMap& m, int a, int b, const std::vector<int>& edges, double sigma, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    for (int t = 0; t < 400; ++t)
        for (int c = 0; c < 500; ++c) {
            double level = a;
            int from = a, to = b;
            for (int e : edges) {
                if (c >= e + 20)
                    level = to;
                else if (c > e - 20)
                    level = from + (to - from) * (c - (e - 20)) / 40.0;
                else
                    break;
                std::swap(from, to);
            }
            const int r = static_cast<int>(std::lround(level + noise(rng)));
            if (r >= 0 && r < 200)
                ++m.at(c, r);
        }
}

// ---- numpy's reading of a map ----

// numpy's reading of the map; the script prints numbers.
std::vector<double> numpy(PixelMap& m, const std::string& script) { return meastest::numpyOnMap(m, script); }

// The two populations of columns lo..hi split at the valley between their
// peaks: top mean, sigma, base mean, sigma.
const char* kPopulations =
    "def pops(lo, hi):\n"
    "    h = a[lo:hi + 1].sum(axis=0)\n"
    "    rows = np.arange(200)\n"
    "    centre = int(round((h * rows).sum() / h.sum()))\n"
    "    lowPeak = int(np.argmax(h[:centre])); highPeak = centre + int(np.argmax(h[centre:]))\n"
    "    valley = lowPeak + int(np.argmin(h[lowPeak:highPeak + 1]))\n"
    "    out = []\n"
    "    for sel in (rows >= valley, rows <= valley):\n"
    "        w = h[sel]; v = value(rows[sel])\n"
    "        m = (w * v).sum() / w.sum()\n"
    "        s = np.sqrt((w * (v - m) ** 2).sum() / (w.sum() - 1))\n"
    "        out += [m, s]\n"
    "    return out\n"
    "def one(lo, hi):\n"
    "    h = a[lo:hi + 1].sum(axis=0); v = value(np.arange(200))\n"
    "    m = (h * v).sum() / h.sum()\n"
    "    return [m, np.sqrt((h * (v - m) ** 2).sum() / (h.sum() - 1))]\n";

class EyeLevels : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.setSignalType(1);
        env.setGating(mathenv::ON);
        env.setStartGate(0.0);
        env.setEndGate(1.0);
        env.setEyeMeasOffset(0.5f);
        env.setEyeMeasWindow(0.2f);
        env.setHysteresis(0.1f);
    }
    // The crossing statistics of the eye, as its characterization would store them.
    void crossings(Measurements& lib, double c1, double c2, double sigma1 = 2e-9, double sigma2 = 2e-9)
    {
        lib.setMeasurement(MEAS_tCross1Mean, c1 * 1e-9, QUAL_GOOD);
        lib.setMeasurement(MEAS_tCross2Mean, c2 * 1e-9, QUAL_GOOD);
        lib.setMeasurement(MEAS_tCross1Sigma, sigma1, QUAL_GOOD);
        lib.setMeasurement(MEAS_tCross2Sigma, sigma2, QUAL_GOOD);
    }
    MathMeas_Environment env;
};

// ---- The top and base of an NRZ eye ----

TEST_F(EyeLevels, NrzEyeLevelsAndTheirAmplitudesAgreeWithNumpy)
{
    PixelMap m;
    renderEye(m, 170, 120, 3.0, 7);
    Library<PixmapNRZ_Measurements> l(m, env);
    crossings(l.lib, 125, 375);
    Qual q;
    const double top = run(l.lib, MEAS_PTOP, q);
    ASSERT_EQ(q, QUAL_GOOD);
    // The default window: a fifth of the bit about its centre.
    int32_t start = 0, end = 0;
    EXPECT_EQ(l.lib.getEyeMeasurementWindow(start, end, MEAS_PBASE), QUAL_GOOD);
    EXPECT_NEAR(start, 225, 1);
    EXPECT_NEAR(end, 275, 1);
    const std::vector<double> ref = numpy(
        m, std::string(kPopulations) + "print(*pops(" + std::to_string(start) + ", " + std::to_string(end) + "))\n");
    ASSERT_EQ(ref.size(), 4u);
    const double tm = ref[0], ts = ref[1], bm = ref[2], bs = ref[3];
    EXPECT_NEAR(top, tm, kRow);
    EXPECT_EQ(top, l.lib.fetchMeasValues(MEAS_pTopMean));
    EXPECT_NEAR(run(l.lib, MEAS_PBASE, q), bm, kRow);
    EXPECT_EQ(l.lib.fetchMeasValues(MEAS_PBASE), l.lib.fetchMeasValues(MEAS_pBaseMean));
    EXPECT_NEAR(run(l.lib, MEAS_pTopSigma, q), ts, 0.02 * ts);
    EXPECT_NEAR(run(l.lib, MEAS_pBaseSigma, q), bs, 0.02 * bs);
    EXPECT_NEAR(run(l.lib, MEAS_pTopMode, q), 0.71, kRow);
    EXPECT_NEAR(run(l.lib, MEAS_pBaseMode, q), 0.21, kRow);
    EXPECT_GT(run(l.lib, MEAS_pTopMax, q), tm + 2 * ts);
    EXPECT_LT(run(l.lib, MEAS_pBaseMin, q), bm - 2 * bs);

    const double height = run(l.lib, MEAS_EYE_HEIGHT, q);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_NEAR(height, (tm - 3 * ts) - (bm + 3 * bs), kRow);
    EXPECT_NEAR(l.lib.fetchMeasValues(MEAS_eyeInnerTop), tm - 3 * ts, kRow);
    const double opening = run(l.lib, MEAS_eyeOpenFactor, q);
    EXPECT_NEAR(opening, ((tm - ts) - (bm + bs)) / (top - l.lib.fetchMeasValues(MEAS_PBASE)), 0.02 * opening);
    const double qf = run(l.lib, MEAS_QFACTOR, q);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_NEAR(qf, (tm - bm) / (ts + bs), 0.02 * qf);
    const double ratio = run(l.lib, MEAS_EXTINCTIONRATIO, q);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_NEAR(ratio, tm / bm, 0.02 * ratio);
    EXPECT_NEAR(run(l.lib, MEAS_EXTINCTIONDB, q), 10 * std::log10(tm / bm), 0.02 * 10 * std::log10(ratio));
    EXPECT_NEAR(run(l.lib, MEAS_EXTINCTIONPERCENT, q), 100 * bm / tm, 0.02 * 100 * bm / tm);
    EXPECT_NEAR(run(l.lib, MEAS_OMA, q), tm - bm, 2 * kRow);
    // Eye width between the crossings widened by three sigmas.
    EXPECT_NEAR(run(l.lib, MEAS_EYE_WIDTH, q), (375 - 6) * 1e-9 - (125 + 6) * 1e-9, 1e-12);
}

TEST_F(EyeLevels, EyeWindowOfAPixelMap)
{
    PixelMap m;
    renderEye(m, 170, 120, 2.0, 3, 300);
    struct Case {
        float offset, window;
        int32_t start, end;
    } cases[] = {
        {0.5f, 1.0f, 125, 375},   // the whole bit
        {0.5f, 0.0f, 250, 250},   // one point, the centre
        {0.6f, 0.2f, 275, 325},
        {0.9f, 0.0f, 450, 375},   // a centre beyond the bit keeps the inverted pair
    };
    for (const Case& c : cases) {
        env.setEyeMeasOffset(c.offset);
        env.setEyeMeasWindow(c.window);
        Library<PixmapNRZ_Measurements> l(m, env);
        crossings(l.lib, 125, 375);
        int32_t start = -1, end = -1;
        EXPECT_EQ(l.lib.getEyeMeasurementWindow(start, end, MEAS_PTOP), QUAL_GOOD) << c.offset << " " << c.window;
        // Times to columns may round down by one.
        EXPECT_NEAR(start, c.start, 1) << c.offset << " " << c.window;
        EXPECT_NEAR(end, c.end, 1) << c.offset << " " << c.window;
        // A second request answers from the list, whatever the crossings say now.
        crossings(l.lib, 10, 20);
        int32_t again = -1, againEnd = -1;
        EXPECT_EQ(l.lib.getEyeMeasurementWindow(again, againEnd, MEAS_PBASE), QUAL_GOOD);
        EXPECT_EQ(again, start);
        EXPECT_EQ(againEnd, end);
    }
    // One crossing failed: the gate with that crossing's qualifier; both: the gate.
    Library<PixmapNRZ_Measurements> l(m, env);
    crossings(l.lib, 125, 375);
    l.lib.setMeasurement(MEAS_tCross2Mean, kNaN, QUAL_NO_SECOND_MIDREF_CROSS);
    int32_t start = -1, end = -1;
    EXPECT_EQ(l.lib.getEyeMeasurementWindow(start, end, MEAS_PTOP), QUAL_NO_SECOND_MIDREF_CROSS);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 499);
    env.setGating(mathenv::OFF);
    Library<PixmapNRZ_Measurements> off(m, env);
    off.lib.setMeasurement(MEAS_tCross1Mean, kNaN, QUAL_NO_MIDREF_CROSS);
    off.lib.setMeasurement(MEAS_tCross2Mean, kNaN, QUAL_NO_MIDREF_CROSS);
    EXPECT_EQ(off.lib.getEyeMeasurementWindow(start, end, MEAS_PTOP), QUAL_INVALID_GATE);
    // Without crossing times the eye's levels take the gate, only with gating on.
    Library<PixmapNRZ_Measurements> none(m, env);
    none.lib.setMeasurement(MEAS_tCross1Mean, kNaN, QUAL_NO_MIDREF_CROSS);
    none.lib.setMeasurement(MEAS_tCross2Mean, kNaN, QUAL_NO_MIDREF_CROSS);
    Qual q;
    EXPECT_TRUE(std::isnan(run(none.lib, MEAS_PTOP, q)));
    EXPECT_EQ(q, QUAL_INVALID_GATE);
    env.setGating(mathenv::ON);
    Library<PixmapNRZ_Measurements> gate(m, env);
    EXPECT_NEAR(run(gate.lib, MEAS_PTOP, q), 0.71, 2 * kRow);
    EXPECT_EQ(q, QUAL_GOOD);
}

// A noiseless eye on exact rows: an opening factor of 1 and no Q factor.
TEST_F(EyeLevels, NoiselessEye)
{
    PixelMap m;
    renderEye(m, 174, 124, 0.0, 5, 200);   // 0.75 V and 0.25 V
    Library<PixmapNRZ_Measurements> l(m, env);
    crossings(l.lib, 125, 375);
    Qual q;
    EXPECT_NEAR(run(l.lib, MEAS_PTOP, q), 0.75, 1e-9);
    EXPECT_NEAR(run(l.lib, MEAS_PBASE, q), 0.25, 1e-9);
    EXPECT_EQ(run(l.lib, MEAS_pTopSigma, q), 0.0);
    EXPECT_DOUBLE_EQ(run(l.lib, MEAS_eyeOpenFactor, q), 1.0);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_NEAR(run(l.lib, MEAS_EYE_HEIGHT, q), 0.5, 1e-9);
    EXPECT_TRUE(std::isnan(run(l.lib, MEAS_QFACTOR, q)));
    EXPECT_EQ(q, QUAL_OVERFLOW);
    // The measuring goes on after it.
    EXPECT_NEAR(run(l.lib, MEAS_EXTINCTIONRATIO, q), 3.0, 1e-9);
}

// Asking for a statistic first runs the whole computation once; PTOP then
// reads the list.
TEST_F(EyeLevels, ModeFirstThenTopFromTheList)
{
    PixelMap m;
    renderEye(m, 170, 120, 3.0, 11, 500);
    Library<PixmapNRZ_Measurements> l(m, env);
    crossings(l.lib, 125, 375);
    Qual q;
    run(l.lib, MEAS_pBaseMode, q);
    EXPECT_EQ(q, QUAL_GOOD);
    for (int n = MEAS_pTopMean; n <= MEAS_PBASE; ++n)
        EXPECT_NE(l.lib.fetchMeasQuals(static_cast<MathMeas_MeasName>(n)), QUAL_NOTYETCOMPUTED) << n;
    const double top = l.lib.fetchMeasValues(MEAS_PTOP);
    for (uint64_t& c : m.cells)
        c = 0;
    l.lib.doMeasurement(MEAS_PTOP, nullptr);
    EXPECT_EQ(l.lib.fetchMeasValues(MEAS_PTOP), top);
    EXPECT_EQ(l.lib.fetchMeasQuals(MEAS_PTOP), QUAL_GOOD);
}

// ---- Pulse trains ----

TEST_F(EyeLevels, PulseLevelsFromTheirOwnBits)
{
    env.setSignalType(0);
    env.setHLMethod(HL_MINMAX);
    for (bool rising : {true, false}) {
        PixelMap m;
        const int first = rising ? 60 : 140, second = rising ? 140 : 60;
        renderPulse(m, first, second, {100, 250, 400}, 2.0, rising ? 1 : 2);
        Library<PixmapYT_Measurements> l(m, env);
        Qual q;
        const double top = run(l.lib, MEAS_PTOP, q);
        EXPECT_EQ(q, QUAL_GOOD) << rising;
        const double base = run(l.lib, MEAS_PBASE, q);
        EXPECT_EQ(q, QUAL_GOOD) << rising;
        // The crossings the windows lie between.
        EXPECT_NEAR(l.lib.fetchMeasValues(MEAS_MCROSS1), 100, 2) << rising;
        EXPECT_NEAR(l.lib.fetchMeasValues(MEAS_MCROSS2), 250, 2) << rising;
        EXPECT_NEAR(l.lib.fetchMeasValues(MEAS_MCROSS3), 400, 2) << rising;
        const MathMeas_MeasName firstFrom = rising ? MEAS_topWindowStart : MEAS_baseWindowStart;
        const MathMeas_MeasName secondFrom = rising ? MEAS_baseWindowStart : MEAS_topWindowStart;
        const auto w1 = static_cast<int>(l.lib.fetchMeasValues(firstFrom));
        const auto w1e = static_cast<int>(l.lib.fetchMeasValues(static_cast<MathMeas_MeasName>(firstFrom + 1)));
        const auto w2 = static_cast<int>(l.lib.fetchMeasValues(secondFrom));
        const auto w2e = static_cast<int>(l.lib.fetchMeasValues(static_cast<MathMeas_MeasName>(secondFrom + 1)));
        EXPECT_NEAR(w1, 160, 2) << rising;
        EXPECT_NEAR(w1e, 190, 2) << rising;
        EXPECT_NEAR(w2, 310, 2) << rising;
        EXPECT_NEAR(w2e, 340, 2) << rising;
        std::ostringstream py;
        py << kPopulations << "print(*one(" << w1 << ", " << w1e << "), *one(" << w2 << ", " << w2e << "))\n";
        const std::vector<double> ref = numpy(m, py.str());
        ASSERT_EQ(ref.size(), 4u);
        EXPECT_NEAR(rising ? top : base, ref[0], kRow) << rising;
        EXPECT_NEAR(rising ? base : top, ref[2], kRow) << rising;
        EXPECT_NEAR(l.lib.fetchMeasValues(rising ? MEAS_pTopSigma : MEAS_pBaseSigma), ref[1], 0.02 * ref[1]);
        EXPECT_NEAR(top, 0.41, 2 * kRow);
        EXPECT_NEAR(base, -0.39, 2 * kRow);
    }
}

// A crossing heavier than the others where the next search begins (on it):
// the window's first smoothed bins, which repeat it, do not set the limit that
// the following crossings must reach.
TEST_F(EyeLevels, SearchFromAHeavyCrossing)
{
    env.setSignalType(0);
    env.setHLMethod(HL_MINMAX);
    PixelMap m;
    for (int c = 0; c < 500; ++c) {
        const int t = (c + 190) % 200;   // rising about 20, 220 and 420, falling about 120 and 320
        const double r = t < 20 ? 60 + 79.0 * t / 20 : t < 100 ? 139 : t < 120 ? 139 - 79.0 * (t - 100) / 20 : 60;
        m.at(c, static_cast<int>(std::lround(r))) += c < 30 ? 60 : 30;
    }
    Library<PixmapYT_Measurements> l(m, env);
    Qual q;
    EXPECT_NEAR(run(l.lib, MEAS_MCROSS2, q), 120, 2);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_NEAR(l.lib.fetchMeasValues(MEAS_MCROSS1), 20, 2);
    EXPECT_NEAR(run(l.lib, MEAS_MCROSS3, q), 220, 2);
    EXPECT_NEAR(run(l.lib, MEAS_PTOP, q), PixelMap::value(139), kRow);
    EXPECT_NEAR(run(l.lib, MEAS_PBASE, q), PixelMap::value(60), kRow);
}

TEST_F(EyeLevels, PulseWithTwoCrossingsAndEyesOnRecords)
{
    env.setSignalType(0);
    env.setHLMethod(HL_MINMAX);
    PixelMap m;
    renderPulse(m, 60, 140, {100, 300}, 2.0, 4);
    Library<PixmapYT_Measurements> l(m, env);
    Qual q;
    EXPECT_NEAR(run(l.lib, MEAS_PTOP, q), 0.41, 2 * kRow);
    EXPECT_EQ(q, QUAL_GOOD);
    run(l.lib, MEAS_PBASE, q);
    const Qual q3 = l.lib.fetchMeasQuals(MEAS_MCROSS3);
    EXPECT_TRUE(qualIsError(q3));
    EXPECT_EQ(q, q3);
    EXPECT_EQ(l.lib.fetchMeasQuals(MEAS_baseWindowStart), q3);

    // An NRZ record: its levels over the gate, only with gating on.
    std::vector<double> square(1000);
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = (i / 100) % 2 ? 1.0 : -1.0;
    meastest::Record<double> r(square);
    for (uint32_t gating : {mathenv::OFF, mathenv::ON}) {
        env.setSignalType(1);
        env.setGating(gating);
        env.qmlSrcGet(0).init();
        Measurements v(r.conversion.get(), &env, nullptr, nullptr, 1);
        const double top = run(v, MEAS_PTOP, q);
        if (gating == mathenv::OFF) {
            EXPECT_EQ(q, QUAL_INVALID_GATE);
            EXPECT_EQ(v.fetchMeasQuals(MEAS_PBASE), QUAL_INVALID_GATE);
            EXPECT_TRUE(std::isnan(top));
        } else {
            EXPECT_EQ(q, QUAL_GOOD);
            EXPECT_NEAR(top, 1.0, 0.01);
            EXPECT_NEAR(v.fetchMeasValues(MEAS_PBASE), -1.0, 0.01);
        }
    }
}

// ---- Qualifiers of the amplitudes, on stored levels ----

TEST_F(EyeLevels, AmplitudeQualifiers)
{
    struct Case {
        const char* what;
        double top, base, topSigma, baseSigma;
        Qual topQual, baseQual;
        MathMeas_MeasName name;
        double value;
        Qual qual;
    } cases[] = {
        {"3 sigma overlap", 0.5, 0.3, 0.05, 0.05, 1, 1, MEAS_EYE_HEIGHT, 0.0, QUAL_LOW_RESOLUTION},
        {"open eye", 0.5, 0.1, 0.01, 0.02, 1, 1, MEAS_EYE_HEIGHT, 0.31, QUAL_GOOD},
        {"opening of equal levels", 0.5, 0.5, 0.0, 0.0, 1, 1, MEAS_eyeOpenFactor, kNaN, QUAL_NO_WAVEFORM},
        {"base 0", 0.5, 0.0, 0, 0, 1, 1, MEAS_EXTINCTIONRATIO, 0.5 / (0.01 * kRow), QUAL_LOW_RESOLUTION},
        {"ratio 1000", 1.0, 0.001, 0, 0, 1, 1, MEAS_EXTINCTIONRATIO, 1000.0, QUAL_LOW_RESOLUTION},
        {"percent of 1000", 1.0, 0.001, 0, 0, 1, 1, MEAS_EXTINCTIONPERCENT, 0.1, QUAL_LOW_RESOLUTION},
        {"dB of 1000", 1.0, 0.001, 0, 0, 1, 1, MEAS_EXTINCTIONDB, 30.0, QUAL_LOW_RESOLUTION},
        {"ratio 100", 0.78125, 0.0078125, 0, 0, 1, 1, MEAS_EXTINCTIONRATIO, 100.0, QUAL_GOOD},
        {"dB of 100", 0.78125, 0.0078125, 0, 0, 1, 1, MEAS_EXTINCTIONDB, 20.0, QUAL_GOOD},
        {"top below base", 0.1, 0.2, 0, 0, 1, 1, MEAS_EXTINCTIONRATIO, 1.0, QUAL_LOW_RESOLUTION},
        {"base below a row", 0.5, -0.011, 0, 0, 1, 1, MEAS_EXTINCTIONRATIO, kNaN, QUAL_NEGATIVE_CLIPPING},
        {"base below, top failed", 0.5, -0.011, 0, 0, QUAL_NO_CROSS, 1, MEAS_EXTINCTIONRATIO, kNaN, QUAL_NO_CROSS},
        {"OMA negative", 0.1, 0.2, 0, 0, 1, 1, MEAS_OMA, kNaN, QUAL_LOW_AMPLITUDE},
        {"OMA clipped both ways", 0.6, -0.4, 0, 0, QUAL_CLIP_POSITIVE, QUAL_CLIP_NEGATIVE, MEAS_OMA, 1.0,
         QUAL_CLIP_BOTH},
        {"Q", 0.6, 0.2, 0.01, 0.03, 1, 1, MEAS_QFACTOR, 10.0, QUAL_GOOD},
    };
    PixelMap m;
    for (const Case& c : cases) {
        // The NRZ eye takes its OMA's levels from the crossing: the pulse's
        // library shows the amplitude's own rules.
        Library<PixmapNRZ_Measurements> nrz(m, env);
        Library<PixmapYT_Measurements> pulse(m, env);
        Pixmap_Measurements& lib = c.name == MEAS_OMA ? static_cast<Pixmap_Measurements&>(pulse.lib) : nrz.lib;
        lib.setMeasurement(MEAS_PTOP, c.top, c.topQual);
        lib.setMeasurement(MEAS_PBASE, c.base, c.baseQual);
        lib.setMeasurement(MEAS_pTopSigma, c.topSigma, QUAL_GOOD);
        lib.setMeasurement(MEAS_pBaseSigma, c.baseSigma, QUAL_GOOD);
        Qual q;
        const double v = run(lib, c.name, q);
        EXPECT_EQ(q, c.qual) << c.what;
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(v)) << c.what << ": " << v;
        else
            EXPECT_NEAR(v, c.value, 1e-9 * std::max(1.0, std::fabs(c.value))) << c.what;
    }
    // The edges of an eye height that does not open are still kept.
    Library<PixmapNRZ_Measurements> l(m, env);
    l.lib.setMeasurement(MEAS_PTOP, 0.5, QUAL_GOOD);
    l.lib.setMeasurement(MEAS_PBASE, 0.3, QUAL_GOOD);
    l.lib.setMeasurement(MEAS_pTopSigma, 0.05, QUAL_GOOD);
    l.lib.setMeasurement(MEAS_pBaseSigma, 0.05, QUAL_GOOD);
    Qual q;
    run(l.lib, MEAS_EYE_HEIGHT, q);
    EXPECT_NEAR(l.lib.fetchMeasValues(MEAS_eyeInnerTop), 0.35, 1e-12);
    EXPECT_NEAR(l.lib.fetchMeasValues(MEAS_eyeInnerBase), 0.45, 1e-12);
    EXPECT_EQ(l.lib.fetchMeasQuals(MEAS_eyeInnerBase), QUAL_GOOD);
    // The OMA keeps the levels it used.
    Library<PixmapYT_Measurements> pulse(m, env);
    pulse.lib.setMeasurement(MEAS_PTOP, 0.5, QUAL_GOOD);
    pulse.lib.setMeasurement(MEAS_PBASE, 0.3, QUAL_GOOD);
    run(pulse.lib, MEAS_OMA, q);
    EXPECT_EQ(pulse.lib.fetchMeasValues(MEAS_omaTop), 0.5);
    EXPECT_EQ(pulse.lib.fetchMeasValues(MEAS_omaBase), 0.3);
}

// ---- Characterization and folding ----

// A histogram set by hand, its counts cleared, beside a pixel-map library.
class HandHistogram : public ::testing::Test {
protected:
    HandHistogram()
    {
        for (uint64_t& c : h.counts)
            c = 0;
    }
    PixelMap m;
    MathMeas_Environment env;
    Library<PixmapYT_Measurements> l{m, env};
    PixmapYT_Measurements& lib = l.lib;
    Statware_Histogram h{m.s.get()};
};

TEST_F(HandHistogram, Characterization)
{
    h.unitsPerBin = 0.5;
    h.unitsAtBinZero = 0.0;
    h.countOutOfRange = 0;
    h.firstBin = 10;
    h.lastBin = 30;
    double mean = 0, span = 0, sigma = 0, count = 0;
    EXPECT_EQ(lib.doHistogramCharacterization(h, 2, 10, 30, mean, span, sigma, count, QUAL_GOOD), QUAL_NO_WAVEFORM);
    EXPECT_TRUE(std::isnan(mean));
    EXPECT_EQ(span, 0.0);
    EXPECT_EQ(count, 0.0);
    h.counts[20] = 1;
    EXPECT_EQ(lib.doHistogramCharacterization(h, 2, 10, 30, mean, span, sigma, count, QUAL_GOOD),
              QUAL_UNSTABLE_HISTOGRAM);
    EXPECT_EQ(mean, 10.0);
    EXPECT_EQ(span, 0.5);
    EXPECT_EQ(sigma, 0.0);
    // A population cut off at the range's upper end; its outer neighbour full too.
    h.counts[18] = 4;
    h.counts[19] = 8;
    h.counts[20] = 8;
    h.counts[21] = 8;
    h.counts[22] = 4;
    EXPECT_EQ(lib.doHistogramCharacterization(h, 2, 17, 20, mean, span, sigma, count, QUAL_NOTYETCOMPUTED),
              QUAL_GOOD);
    EXPECT_EQ(lib.doHistogramCharacterization(h, 2, 17, 20, mean, span, sigma, count, QUAL_GOOD),
              QUAL_UNSTABLE_HISTOGRAM);
    EXPECT_EQ(lib.doHistogramCharacterization(h, 2, 17, 20, mean, span, sigma, QUAL_NO_CROSS), QUAL_NO_CROSS);
    // The whole population, trimmed to its occupied bins.
    EXPECT_EQ(lib.doHistogramCharacterization(h, 2, 10, 30, mean, span, sigma, count, QUAL_GOOD), QUAL_GOOD);
    EXPECT_EQ(count, 32.0);
    EXPECT_EQ(span, 2.5);
    const double values[] = {9.0, 9.5, 10.0, 10.5, 11.0}, weights[] = {4, 8, 8, 8, 4};
    double m0 = 0, var = 0;
    for (int i = 0; i < 5; ++i)
        m0 += weights[i] * values[i] / 32;
    for (int i = 0; i < 5; ++i)
        var += weights[i] * (values[i] - m0) * (values[i] - m0) / 31;
    EXPECT_NEAR(mean, m0, 1e-12);
    EXPECT_NEAR(sigma, std::sqrt(var), 1e-12);
    // An empty end of the range is not its cut: the neighbour outside is smaller.
    h.counts[21] = h.counts[22] = 0;
    EXPECT_EQ(lib.doHistogramCharacterization(h, 2, 17, 20, mean, span, sigma, count, QUAL_GOOD), QUAL_GOOD);
}

TEST_F(HandHistogram, SynthesizeEdge)
{
    auto reset = [&] {
        for (uint64_t& c : h.counts)
            c = 0;
        h.unitsPerBin = 1e-9;
        h.sampleTotal = 0;
    };
    // Shift 0: every bin lands on itself, the middle one averaged with itself.
    reset();
    for (int b = 10; b <= 20; ++b)
        h.sampleTotal += h.counts[b] = static_cast<uint64_t>(b);
    const uint64_t total = h.sampleTotal;
    EXPECT_EQ(lib.synthesizeEdge(h, 10, 20, 0), 0.0);
    for (int b = 10; b <= 20; ++b)
        EXPECT_EQ(h.counts[b], static_cast<uint64_t>(b)) << b;
    EXPECT_EQ(h.sampleTotal, total - 15);
    EXPECT_EQ(h.firstBin, 10);
    EXPECT_EQ(h.lastBin, 20);
    // A crossing cut in two at the window's ends folded onto the middle.
    reset();
    h.counts[10] = 6;
    h.counts[11] = 2;
    h.counts[28] = 4;
    h.counts[29] = 8;
    h.sampleTotal = 20;
    EXPECT_DOUBLE_EQ(lib.synthesizeEdge(h, 10, 29, 17), 8.5e-9);
    // Lower half up by 8, upper down by 9: 28 -> 19 and 29 -> 20 beside 10 -> 18, 11 -> 19.
    EXPECT_EQ(h.counts[18], 6u);
    EXPECT_EQ(h.counts[19], 3u);   // (2 + 4) / 2
    EXPECT_EQ(h.counts[20], 8u);
    EXPECT_EQ(h.sampleTotal, 17u);
    EXPECT_EQ(h.firstBin, 18);
    EXPECT_EQ(h.lastBin, 20);
    // A shift that would carry bins off the histogram drops them.
    reset();
    for (int b = 480; b <= 514; ++b)
        h.counts[b] = 1;
    lib.synthesizeEdge(h, 480, 514, 100);
    lib.synthesizeEdge(h, 0, 40, -100);
    SUCCEED();
}

// ---- The vector surrogate ----

TEST(EyeSurrogate, RefreshedOncePerAcquisition)
{
    PixelMap m;
    for (int c = 0; c < 500; ++c)
        m.at(c, 149) = 2;   // 0.5 V
    m.wfm.setAcquisitionCounter(7);
    MathMeas_Environment env;
    Library<PixmapYT_Measurements> l(m, env);
    PixmapYT_Measurements& lib = l.lib;
    EXPECT_EQ(lib.getpmeasVectorSurrogate(0), nullptr);
    Measurements* s = lib.getpmeasVectorSurrogate(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(lib.getpmeasVectorSurrogate(1), s);
    Conversions_Strategy* conv = s->pconvConversionGet();
    EXPECT_NEAR(conv->getUnitsAt(10), 0.5, 1e-6);
    EXPECT_NE(lib.fetchMeasQuals(MEAS_refAmplitude), QUAL_NOTYETCOMPUTED);
    m.at(10, 149) = 0;
    m.at(10, 89) = 2;   // -0.1 V
    EXPECT_EQ(lib.updateVectorSurrogate(conv, 0), conv);
    EXPECT_NEAR(conv->getUnitsAt(10), 0.5, 1e-6) << "same acquisition";
    EXPECT_EQ(lib.updateVectorSurrogate(conv, 1), conv);
    EXPECT_NEAR(conv->getUnitsAt(10), -0.1, 1e-6) << "forced";
    m.at(10, 89) = 0;
    m.at(10, 129) = 2;   // 0.3 V
    lib.updateVectorSurrogate(conv, 1);
    EXPECT_NEAR(conv->getUnitsAt(10), 0.3, 1e-6) << "forced again";
    m.at(10, 129) = 0;
    m.at(10, 119) = 2;   // 0.2 V
    lib.updateVectorSurrogate(conv, 0);
    EXPECT_NEAR(conv->getUnitsAt(10), 0.3, 1e-6);
    m.wfm.setAcquisitionCounter(8);
    lib.updateVectorSurrogate(conv, 0);
    EXPECT_NEAR(conv->getUnitsAt(10), 0.2, 1e-6) << "a new acquisition";
}

// ---- Crossing searches ----

class EyeSearch : public EyeLevels {
protected:
    // A short stroke of hits at column c over rows r - 1..r + 1.
    static void stroke(PixelMap& m, int c, int r, int width = 3, uint64_t n = 10)
    {
        for (int x = c - width / 2; x <= c + width / 2; ++x)
            for (int y = r - 1; y <= r + 1; ++y)
                m.at(x, y) = n;
    }
};

TEST_F(EyeSearch, SlopeProbesIgnoreFarPeaks)
{
    // The crossing at 200, a stroke below it at 210 (falling) and one above at
    // 260 or 240: the far one is no answer.
    for (int above : {260, 240}) {
        PixelMap m;
        stroke(m, 200, 100);
        stroke(m, 210, 95);
        stroke(m, above, 105);
        env.setSignalType(0);
        Library<PixmapYT_Measurements> l(m, env);
        char slope = '?';
        const int32_t at = l.lib.findSlopePeak(&slope, 1, 0, 499, PixelMap::value(100), 0.0, 0.0, 2 * kRow, 1, 4);
        EXPECT_NEAR(at, 200, 1) << above;
        EXPECT_EQ(slope, above == 260 ? '-' : '+') << above;
    }
}

TEST_F(EyeSearch, BandSearchesAndCrossings)
{
    env.setSignalType(0);
    env.setHLMethod(HL_MINMAX);
    PixelMap m;
    renderPulse(m, 60, 140, {200}, 1.0, 9);
    Library<PixmapYT_Measurements> l(m, env);
    Statware_Histogram h(m.s.get());
    int32_t next = 0;
    // k so large that the floor is 0: no peak.
    EXPECT_EQ(l.lib.find1Peak(h, 0, 499, 1, 0.01, kRow, 5, 1000000, next), -1);
    EXPECT_NEAR(l.lib.find1Peak(h, 0, 499, 1, 0.01, kRow, 5, 4, next), 200, 1);
    // One mid crossing: lMid2 negative, the edge's low and high crossings found.
    Pixmap_Measurements::HML_DATA d{};
    l.lib.hmlCrossings(d, 0, 499, PixelMap::value(120), 0.01, PixelMap::value(80), kRow, 5, 4);
    EXPECT_NEAR(d.lMid1, 200, 1);
    EXPECT_LT(d.lMid2, 0);
    EXPECT_EQ(d.lFrom, 0);
    EXPECT_EQ(d.sEdgeType, 1);
    // The ramp rises from row 60 at 180 to row 140 at 220.
    EXPECT_NEAR(d.lLowRise, 190, 2);
    EXPECT_NEAR(d.lHighRise, 210, 2);
    EXPECT_EQ(d.lHighFall, -1);
    // No crossing in the window: qualifier 14 (the map's own band search; the
    // pulse class searches its surrogate).
    Qual q;
    char slope = '+';
    EXPECT_TRUE(std::isnan(l.lib.Pixmap_Measurements::genxcross(&slope, 0.01, 300.0, 499.0, 1, QUAL_GOOD, &q)));
    EXPECT_EQ(q, QUAL_NO_WAVEFORM);
    slope = '?';
    EXPECT_NEAR(l.lib.Pixmap_Measurements::genxcross(&slope, 0.01, 0.0, 499.0, 1, QUAL_GOOD, &q), 200, 1);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_EQ(slope, '+');
    // An eye measurement without a usable first crossing fills nothing else.
    Library<PixmapNRZ_Measurements> eye(m, env);
    eye.lib.setMeasurement(MEAS_tCross1Mean, kNaN, QUAL_NO_MIDREF_CROSS);
    eye.lib.setMeasurement(MEAS_tCross2Mean, kNaN, QUAL_NO_MIDREF_CROSS);
    eye.lib.hmlCrossings(d, 5, 499, 0.2, 0.0, -0.2, kRow, 5, 4);
    EXPECT_EQ(d.lFrom, 5);
    EXPECT_TRUE(d.bBothEdges);
    EXPECT_EQ(d.lMid1, -1);
    EXPECT_EQ(d.lLowRise, -1);
}

TEST_F(EyeSearch, EyePeakFallsBackOnTheCrossing)
{
    // Two edges crossing at column 150, row 100: (100, 50)-(200, 150) and back.
    PixelMap m;
    for (int c = 100; c <= 200; ++c) {
        m.at(c, c - 50) += 20;
        m.at(c, 250 - c) += 20;
    }
    Library<PixmapNRZ_Measurements> l(m, env);
    Statware_Histogram h(m.s.get());
    // Found directly in the band.
    EXPECT_NEAR(l.lib.findEyePeak(h, 100, 150, 200, 1, PixelMap::value(120), kRow, 5, 4), 130, 2);
    // Nothing in a narrow band window, and no crossing level to fall back on.
    l.lib.setMeasurement(MEAS_pCross1Mean, kNaN, QUAL_NO_WAVEFORM);
    EXPECT_EQ(l.lib.findEyePeak(h, 145, 150, 155, 1, PixelMap::value(120), kRow, 5, 4), -1);
    // With the crossing level: the edge through it.
    Library<PixmapNRZ_Measurements> c(m, env);
    c.lib.setMeasurement(MEAS_pCross1Mean, PixelMap::value(100), QUAL_GOOD);
    c.lib.setMeasurement(MEAS_HISTHIGHPEAKMEAN, PixelMap::value(150), QUAL_GOOD);
    c.lib.setMeasurement(MEAS_HISTLOWPEAKMEAN, PixelMap::value(50), QUAL_GOOD);
    c.lib.setMeasurement(MEAS_HISTHIGHSIGMA, 0.02, QUAL_GOOD);
    c.lib.setMeasurement(MEAS_HISTLOWSIGMA, 0.02, QUAL_GOOD);
    const int32_t at = c.lib.findEyePeak(h, 145, 150, 155, 1, PixelMap::value(102), kRow, 5, 4);
    EXPECT_GE(at, 145);
    EXPECT_LE(at, 155);
}

// A level beyond the crossing's valley whose band holds nothing: the edge is
// followed column by column through the mean rows of its hits.
TEST_F(EyeSearch, EyePeakFollowsTheEdgeBeyondTheValley)
{
    PixelMap m;
    for (int r = 99; r <= 101; ++r)
        for (int c = 149; c <= 151; ++c)
            m.at(c, r) = 30;
    // Rising two rows a column from (150, 100) to (190, 180), with a gap about row 140.
    for (int c = 151; c <= 190; ++c)
        for (int r = 2 * (c - 150) + 100 - 1; r <= 2 * (c - 150) + 100; ++r)
            if (r < 137 || r > 143)
                m.at(c, r) = 20;
    Library<PixmapNRZ_Measurements> l(m, env);
    l.lib.setMeasurement(MEAS_pCross1Mean, PixelMap::value(100), QUAL_GOOD);
    l.lib.setMeasurement(MEAS_HISTHIGHPEAKMEAN, PixelMap::value(180), QUAL_GOOD);
    l.lib.setMeasurement(MEAS_HISTHIGHSIGMA, kNaN, QUAL_NO_WAVEFORM);
    l.lib.setMeasurement(MEAS_MAX, PixelMap::value(180), QUAL_GOOD);
    Statware_Histogram h(m.s.get());
    int32_t next = 0;
    EXPECT_EQ(l.lib.find1Peak(h, 100, 200, 1, PixelMap::value(140), kRow, 5, 4, next), -1) << "the gap";
    EXPECT_NEAR(l.lib.findEyePeak(h, 100, 150, 200, 1, PixelMap::value(140), kRow, 5, 4), 170, 1);
    // With a sigma the level beyond the valley is refused.
    l.lib.setMeasurement(MEAS_HISTHIGHSIGMA, 0.02, QUAL_GOOD);
    EXPECT_EQ(l.lib.findEyePeak(h, 100, 150, 200, 1, PixelMap::value(140), kRow, 5, 4), -1);
    // No column beyond the edge reaches the level: none found, the window's end respected.
    l.lib.setMeasurement(MEAS_HISTHIGHSIGMA, kNaN, QUAL_NO_WAVEFORM);
    EXPECT_EQ(l.lib.findEyePeak(h, 100, 150, 160, 1, PixelMap::value(140), kRow, 5, 4), -1);
}

TEST_F(HandHistogram, ValleyBetweenPopulations)
{
    for (int b = 40; b <= 60; ++b)
        h.counts[b] = 100 - 4 * std::abs(b - 50);
    for (int b = 130; b <= 150; ++b)
        h.counts[b] = 100 - 4 * std::abs(b - 140);
    h.firstBin = 40;
    h.lastBin = 150;
    h.unitsPerBin = kRow;
    h.unitsAtBinZero = PixelMap::value(0);
    h.lowLimit = PixelMap::value(0);
    h.highLimit = PixelMap::value(199);
    h.underCodeBin = 0;
    h.overCodeBin = 199;
    // A level in the empty stretch is the valley itself.
    lib.setMeasurement(MEAS_MREF, PixelMap::value(97) + 0.001, QUAL_GOOD);
    EXPECT_EQ(lib.findEyeMinima(h, MEAS_MREF), PixelMap::value(97) + 0.001);
    // Near a population: a bin of the gap between the two centroids.
    lib.setMeasurement(MEAS_MREF, PixelMap::value(58), QUAL_GOOD);
    const double v = lib.findEyeMinima(h, MEAS_MREF);
    EXPECT_GT(v, PixelMap::value(62));
    EXPECT_LT(v, PixelMap::value(128));
    // A level outside the occupied bins reads smoothed bins only.
    lib.setMeasurement(MEAS_MREF, PixelMap::value(190), QUAL_GOOD);
    const double beyond = lib.findEyeMinima(h, MEAS_MREF);
    EXPECT_GT(beyond, PixelMap::value(62));
    EXPECT_LT(beyond, PixelMap::value(128));
    // Without a usable level: the histogram's mean.
    lib.setMeasurement(MEAS_MREF, kNaN, QUAL_NO_WAVEFORM);
    EXPECT_NEAR(lib.findEyeMinima(h, MEAS_MREF), (PixelMap::value(50) + PixelMap::value(140)) / 2, 1e-9);
}

}  // namespace
