// Levels, noise, jitter and bit rate of pixel maps: the noise and jitter of an
// RZ eye against numpy's reading of the same map, their failures and
// qualifiers, the bit rate, and the pulse map's levels and noise.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "measurements/meas_library.h"
#include "measurements/tests/meas_record_fixture.h"
#include "measurements/tests/pixmap_oracle.h"
#include "measurements/tests/rz_eye_map.h"

namespace {

using meastest::measure;
using meastest::PixelMap;
using meastest::renderRz;
using meastest::RzShape;
using RZ = meastest::MapLibrary<PixmapRZ_Measurements>;
using YT = meastest::MapLibrary<PixmapYT_Measurements>;

constexpr double kRow = 0.01;
const double kNaN = std::nan("");

class PixmapNoise : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.setSignalType(2);
        env.setGating(mathenv::ON);
        env.setStartGate(0.0);
        env.setEndGate(1.0);
        env.setEyeMeasOffset(0.5f);
        env.setEyeMeasWindow(0.2f);
        env.setHysteresis(0.1f);
    }
    static RzShape noisy()
    {
        RzShape s;
        s.sigma = 1.5;
        return s;
    }
    MathMeas_Environment env;
};

// numpy over the window a library stored: columns lo..hi, the rows from
// bottom's to top's (whole rows, as the map's boxes take them); the hit-weighted spread across rows (axis 0) or
// columns (axis 1) and the count.
const char* kSpread =
    "def spread(lo, hi, bottom, top, axis):\n"
    "    rows = np.arange(200); cols = np.arange(500)\n"
    "    lo_r = int(np.trunc(bottom / 0.01 + 99 + 1e-6)); hi_r = int(np.trunc(top / 0.01 + 99 + 1e-6))\n"
    "    sel = (rows >= lo_r) & (rows <= hi_r)\n"
    "    w = a[lo:hi + 1][:, sel]\n"
    "    if axis == 0:\n"
    "        h = w.sum(axis=0); x = value(rows[sel])\n"
    "    else:\n"
    "        h = w.sum(axis=1); x = cols[lo:hi + 1] * 1e-9\n"
    "    n = h.sum(); m = (h * x).sum() / n\n"
    "    s = np.sqrt((h * (x - m) ** 2).sum() / (n - 1))\n"
    "    occ = x[h > 0]\n"
    "    return [s, n, occ.max() - occ.min()]\n";

std::vector<double> spread(PixelMap& m, Measurements& lib, int axis)
{
    std::ostringstream py;
    py.precision(17);
    py << kSpread << "print(*spread(" << static_cast<int>(lib.fetchMeasValues(MEAS_CROSS1_WIN_LEFT)) << ", "
       << static_cast<int>(lib.fetchMeasValues(MEAS_CROSS1_WIN_RIGHT)) << ", "
       << lib.fetchMeasValues(MEAS_CROSS1_BAND_BOTTOM) << ", " << lib.fetchMeasValues(MEAS_CROSS1_BAND_TOP) << ", "
       << axis << "))\n";
    return meastest::numpyOnMap(m, py.str());
}

TEST_F(PixmapNoise, RzNoiseAndJitterAgreeWithNumpy)
{
    PixelMap m;
    renderRz(m, noisy());
    RZ l(m, env);
    Qual q;
    // The top's noise at the pulse's centre, between the crossings.
    const double pkpk = measure(l.lib, MEAS_PKPK_NOISE, q);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_NEAR(l.lib.fetchMeasValues(MEAS_CROSS1_WIN_LEFT), 200, 2);
    EXPECT_EQ(l.lib.fetchMeasValues(MEAS_CROSS1_WIN_LEFT), l.lib.fetchMeasValues(MEAS_CROSS1_WIN_RIGHT));
    EXPECT_GT(l.lib.fetchMeasValues(MEAS_CROSS1_BAND_BOTTOM), 0.3);
    std::vector<double> ref = spread(m, l.lib, 0);
    ASSERT_EQ(ref.size(), 3u);
    const double rms = measure(l.lib, MEAS_RMS_NOISE, q);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_NEAR(rms, ref[0], 0.1 * ref[0]);
    EXPECT_NEAR(rms, 1.5 * kRow, 0.15 * kRow);
    EXPECT_EQ(measure(l.lib, MEAS_NPTS_NOISE, q), ref[1]);
    EXPECT_NEAR(pkpk, ref[2], kRow + 1e-9);
    const double snr = measure(l.lib, MEAS_SNR, q);
    EXPECT_EQ(q, QUAL_GOOD);
    Qual qa;
    EXPECT_NEAR(snr, measure(l.lib, MEAS_AMPLITUDE, qa) / rms, 1e-9 * snr);

    // The jitter of the first crossing found, at the mid reference.
    const float hysteresis = env.getHysteresis();
    const double pkpkJitter = measure(l.lib, MEAS_PKPK_JITTER, q);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_EQ(env.getHysteresis(), hysteresis);
    const double mref = l.lib.fetchMeasValues(MEAS_MREF);
    EXPECT_NEAR(l.lib.fetchMeasValues(MEAS_CROSS1_BAND_TOP), mref + kRow, 1e-12);
    EXPECT_NEAR(l.lib.fetchMeasValues(MEAS_CROSS1_BAND_BOTTOM), mref - kRow, 1e-12);
    ref = spread(m, l.lib, 1);
    ASSERT_EQ(ref.size(), 3u);
    const double rmsJitter = measure(l.lib, MEAS_RMS_JITTER, q);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_NEAR(rmsJitter, ref[0], 0.1 * ref[0]);
    // The rendered jitter, widened a little by the edge's noise.
    EXPECT_NEAR(rmsJitter, 1.6e-9, 0.2e-9);
    EXPECT_NEAR(measure(l.lib, MEAS_sixSigmaJitter, q), 6 * rmsJitter, 1e-18);
    EXPECT_EQ(measure(l.lib, MEAS_NPTS_JITTER, q), ref[1]);
    EXPECT_NEAR(pkpkJitter, std::max(ref[2] + 1e-9, 6 * rmsJitter), 1e-9);
}

// The noise column holds what the case puts there: the eye's crossings at
// 160 and 240 put it at 200.
TEST_F(PixmapNoise, NoiseQualifiers)
{
    struct Case {
        const char* what;
        bool secondCrossing;
        std::vector<int> rows;   // the hits of column 200, top rows; empty: as rendered
        double pkpk;
        Qual pkpkQual;
        double rms;
        Qual rmsQual, snrQual;
    } cases[] = {
        {"one crossing", false, {}, kNaN, QUAL_INVALID_GATE, kNaN, QUAL_INVALID_GATE, QUAL_INVALID_GATE},
        {"one hit", true, {179}, kRow, QUAL_GOOD, kNaN, QUAL_NO_WAVEFORM, QUAL_NO_WAVEFORM},
        {"spread below a row", true, {179, 179, 179, 179, 179, 179, 179, 179, 179, 180}, 2 * kRow, QUAL_GOOD,
         std::sqrt(0.1 * 0.9 * 10 / 9) * kRow, QUAL_LOW_RESOLUTION, QUAL_LOW_RESOLUTION},
        // No spread: no finite signal-to-noise ratio.
        {"all on one row", true, {179, 179, 179}, kRow, QUAL_GOOD, 0.0, QUAL_LOW_RESOLUTION, QUAL_OVERFLOW},
    };
    for (const Case& c : cases) {
        PixelMap m;
        renderRz(m, noisy());
        if (!c.rows.empty()) {
            for (int r = 0; r < 200; ++r)
                m.at(200, r) = 0;
            for (int r : c.rows)
                ++m.at(200, r);
        }
        RZ l(m, env);
        l.lib.setMeasurement(MEAS_tCross1Mean, 160e-9, QUAL_GOOD);
        if (c.secondCrossing)
            l.lib.setMeasurement(MEAS_tCross2Mean, 240e-9, QUAL_GOOD);
        else
            l.lib.setMeasurement(MEAS_tCross2Mean, kNaN, QUAL_NO_SECOND_MIDREF_CROSS);
        Qual q;
        const double pkpk = measure(l.lib, MEAS_PKPK_NOISE, q);
        EXPECT_EQ(q, c.pkpkQual) << c.what;
        if (std::isnan(c.pkpk))
            EXPECT_TRUE(std::isnan(pkpk)) << c.what;
        else
            EXPECT_NEAR(pkpk, c.pkpk, 1e-9) << c.what;
        const double rms = measure(l.lib, MEAS_RMS_NOISE, q);
        EXPECT_EQ(q, c.rmsQual) << c.what;
        if (std::isnan(c.rms))
            EXPECT_TRUE(std::isnan(rms)) << c.what;
        else
            EXPECT_NEAR(rms, c.rms, 1e-9) << c.what;
        const double snr = measure(l.lib, MEAS_SNR, q);
        EXPECT_EQ(q, c.snrQual) << c.what;
        if (qualIsError(c.snrQual)) {
            EXPECT_TRUE(std::isnan(snr)) << c.what << ": " << snr;
        }
        if (c.secondCrossing) {
            EXPECT_EQ(measure(l.lib, MEAS_NPTS_NOISE, q), static_cast<double>(c.rows.size())) << c.what;
        }
    }
}

// A hysteresis band wider than the way from the mid reference to an extreme
// of the surrogate has no crossing (a small reference amplitude lets the
// search itself through); a failed mid reference passes its qualifier on. The
// hysteresis is the environment's again afterwards.
TEST_F(PixmapNoise, JitterFailures)
{
    struct Case {
        const char* what;
        float hysteresis;
        bool failedReference;
        Qual qual;
    } cases[] = {
        {"wide hysteresis", 1.2f, false, QUAL_NO_CROSS},
        {"failed reference", 0.1f, true, QUAL_NO_MIDREF_CROSS},
    };
    PixelMap m;
    renderRz(m, noisy());
    for (const Case& c : cases) {
        env.setHysteresis(c.hysteresis);
        RZ l(m, env);
        if (c.failedReference) {
            l.lib.setMeasurement(MEAS_MREF, kNaN, QUAL_NO_MIDREF_CROSS);
        } else {
            l.lib.setMeasurement(MEAS_refAmplitude, 0.05, QUAL_GOOD);
            l.lib.setMeasurement(MEAS_MREF, 0.4, QUAL_GOOD);
        }
        Qual q;
        EXPECT_TRUE(std::isnan(measure(l.lib, MEAS_PKPK_JITTER, q))) << c.what;
        EXPECT_EQ(q, c.qual) << c.what;
        for (MathMeas_MeasName n : {MEAS_RMS_JITTER, MEAS_sixSigmaJitter, MEAS_NPTS_JITTER, MEAS_CROSS1_WIN_LEFT,
                                    MEAS_CROSS1_WIN_RIGHT, MEAS_CROSS1_BAND_TOP, MEAS_CROSS1_BAND_BOTTOM}) {
            EXPECT_EQ(l.lib.fetchMeasQuals(n), c.qual) << c.what << " " << n;
            EXPECT_TRUE(std::isnan(l.lib.fetchMeasValues(n))) << c.what << " " << n;
        }
        EXPECT_EQ(env.getHysteresis(), c.hysteresis) << c.what;
    }
}

TEST_F(PixmapNoise, BitRate)
{
    struct Case {
        double interval;
        Qual intervalQual;
        double rate;
        Qual qual;
    } cases[] = {
        {200e-9, QUAL_GOOD, 5e6, QUAL_GOOD},
        {200e-9, QUAL_LOW_RESOLUTION, 5e6, QUAL_LOW_RESOLUTION},
        {0.0, QUAL_GOOD, kNaN, QUAL_ZERO_PERIOD},
        {kNaN, QUAL_NO_MIDREF_CROSS, kNaN, QUAL_NO_MIDREF_CROSS},
    };
    PixelMap m;
    for (const Case& c : cases) {
        RZ l(m, env);
        l.lib.setMeasurement(MEAS_bitInterval, c.interval, c.intervalQual);
        Qual q;
        const double v = measure(l.lib, MEAS_bitRate, q);
        EXPECT_EQ(q, c.qual) << c.interval;
        if (std::isnan(c.rate))
            EXPECT_TRUE(std::isnan(v)) << c.interval;
        else
            EXPECT_NEAR(v, c.rate, 1e-6) << c.interval;
    }
}

// A pulse train: low 60 before column 150 and from 350, high 140 between,
// with a row of noise.
void renderPulse(PixelMap& m)
{
    std::mt19937 rng(11);
    std::normal_distribution<double> noise(0.0, 1.0);
    for (int t = 0; t < 500; ++t)
        for (int c = 0; c < 500; ++c) {
            const double level = c < 140 || c >= 360 ? 60 : c < 160 ? 60 + 4 * (c - 140) : c < 340 ? 140
                                                                                          : 140 - 4 * (c - 340);
            ++m.at(c, static_cast<int>(std::lround(level + noise(rng))));
        }
}

// A pulse map's top and base are the record's, whatever the method.
TEST_F(PixmapNoise, PulseMapLevelsAreTheRecords)
{
    env.setSignalType(0);
    PixelMap m;
    renderPulse(m);
    for (HL_Method method : {HL_AUTO, HL_HISTOGRAM, HL_MEAN, HL_MINMAX}) {
        env.setHLMethod(method);
        Qual q, qPlain;
        double high, low, plainHigh, plainLow;
        {
            YT l(m, env);
            high = measure(l.lib, MEAS_HIGH, q);
            EXPECT_EQ(q, QUAL_GOOD) << method;
            low = measure(l.lib, MEAS_LOW, q);
        }
        {
            YT l(m, env);
            plainHigh = l.lib.Measurements::meas_high(&qPlain);
            plainLow = l.lib.Measurements::meas_low(&qPlain);
        }
        EXPECT_EQ(high, plainHigh) << method;
        EXPECT_EQ(low, plainLow) << method;
    }
}

// The pulse map's noise at the gate's centre, with levels that leave the
// histogram's top peak uncomputed (measured on demand).
TEST_F(PixmapNoise, PulseMapNoiseWithoutTrackedPeaks)
{
    env.setSignalType(0);
    PixelMap m;
    renderPulse(m);
    for (bool tracked : {true, false}) {
        env.setHLMethod(HL_MINMAX);
        env.setTracking(tracked ? MEAStrackBoth : MEAStrackHigh);
        YT l(m, env);
        Qual q;
        const double pkpk = measure(l.lib, MEAS_PKPK_NOISE, q);
        EXPECT_EQ(q, QUAL_GOOD) << tracked;
        EXPECT_EQ(l.lib.fetchMeasValues(MEAS_CROSS1_WIN_LEFT), 249) << tracked;
        const std::vector<double> ref = spread(m, l.lib, 0);
        ASSERT_EQ(ref.size(), 3u);
        EXPECT_NEAR(measure(l.lib, MEAS_RMS_NOISE, q), ref[0], 0.1 * ref[0]) << tracked;
        EXPECT_NEAR(ref[0], kRow, 0.1 * kRow);
        EXPECT_NEAR(pkpk, ref[2], kRow + 1e-9) << tracked;
    }
    env.setTracking(MEAStrackBoth);
}

}  // namespace
