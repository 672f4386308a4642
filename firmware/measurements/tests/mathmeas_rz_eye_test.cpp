// The RZ eye on rendered maps: its first three crossings, bit interval and
// reference levels, the crossings confirmed on the map, rise and fall, the
// suppression ratio against numpy's reading of the same map, and the pulse
// symmetry.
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

constexpr double kRowUnits = 0.01;

class RzEye : public ::testing::Test {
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
    MathMeas_Environment env;
};

// The default eye: a falling crossing about column 40, then rising about 160
// and falling about 240; one bit is 200 columns.
TEST_F(RzEye, CrossingsLevelsAndBitInterval)
{
    PixelMap m;
    renderRz(m, RzShape{});
    RZ l(m, env);
    Qual q;
    EXPECT_NEAR(measure(l.lib, MEAS_MCROSS1, q), 41, 2);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_EQ(l.lib.getCross1Polarity(), '-');
    EXPECT_NEAR(measure(l.lib, MEAS_MCROSS2, q), 159, 2);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_NEAR(measure(l.lib, MEAS_MCROSS3, q), 241, 2);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_NEAR(measure(l.lib, MEAS_bitInterval, q), 200e-9, 1e-9);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_NEAR(measure(l.lib, MEAS_bitRate, q), 5e6, 5e6 * 0.005);
    EXPECT_EQ(q, QUAL_GOOD);
    // The reference levels are the high and low bits' levels.
    EXPECT_NEAR(measure(l.lib, MEAS_refHigh, q), PixelMap::value(179), kRowUnits);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_NEAR(l.lib.fetchMeasValues(MEAS_refLow), PixelMap::value(99), kRowUnits);
    EXPECT_EQ(l.lib.fetchMeasValues(MEAS_pHiBit), l.lib.fetchMeasValues(MEAS_refHigh));
    EXPECT_EQ(l.lib.fetchMeasValues(MEAS_pLoBit), l.lib.fetchMeasValues(MEAS_refLow));
    EXPECT_NEAR(l.lib.fetchMeasValues(MEAS_refAmplitude), 0.8, kRowUnits);
    EXPECT_NEAR(measure(l.lib, MEAS_MREF, q), 0.4, kRowUnits);
    // The pulse's crossing times, and a symmetric pulse.
    EXPECT_NEAR(measure(l.lib, MEAS_tCross1Mean, q), 159e-9, 1.5e-9);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_NEAR(measure(l.lib, MEAS_tCross2Mean, q), 241e-9, 1.5e-9);
    EXPECT_NEAR(measure(l.lib, MEAS_tCross1Sigma, q), 1.55e-9, 0.2e-9);
    EXPECT_NEAR(l.lib.fetchMeasValues(MEAS_sixSigmaJitter), 6 * l.lib.fetchMeasValues(MEAS_tCross1Sigma), 1e-18);
    // Rise and fall between 10 % and 90 % of the ramps from the gap level
    // (0.04 V) to the top (0.8 V) over 20 columns: 16.8 columns.
    EXPECT_NEAR(measure(l.lib, MEAS_RISE, q), 16.8e-9, 1e-9);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_LT(l.lib.fetchMeasValues(MEAS_RISE_LOW_INDEX), l.lib.fetchMeasValues(MEAS_RISE_HIGH_INDEX));
    EXPECT_NEAR(measure(l.lib, MEAS_FALL, q), 16.8e-9, 1e-9);
    EXPECT_EQ(q, QUAL_GOOD);
}

// A pulse whose highest part sits midway between its crossings, and one
// whose peak comes at a quarter of the way from the rising crossing.
TEST_F(RzEye, PulseSymmetry)
{
    for (bool symmetric : {true, false}) {
        PixelMap m;
        RzShape shape;
        shape.peaked = true;
        renderRz(m, shape);
        RZ l(m, env);
        Qual q;
        if (!symmetric) {
            // The falling crossing moved on by twice the rise's half: the peak
            // at 200 now lies a quarter of the way from 175 to 275.
            measure(l.lib, MEAS_tCross2Mean, q);
            l.lib.setMeasurement(MEAS_tCross2Mean, 275e-9, QUAL_GOOD);
            l.lib.setMeasurement(MEAS_tCross1Mean, 175e-9, QUAL_GOOD);
        }
        const double t1 = measure(l.lib, MEAS_tCross1Mean, q);
        const double t2 = measure(l.lib, MEAS_tCross2Mean, q);
        EXPECT_NEAR(measure(l.lib, MEAS_pulseSym, q), symmetric ? 50.0 : 25.0, 2.0) << t1 << " " << t2;
        EXPECT_EQ(q, QUAL_GOOD);
        EXPECT_NEAR(l.lib.fetchMeasValues(MEAS_PULSE_CENTER), 200e-9, 2e-9);
    }
    // Without a falling crossing: its qualifier.
    PixelMap m;
    renderRz(m, RzShape{});
    RZ l(m, env);
    Qual q;
    measure(l.lib, MEAS_tCross2Mean, q);
    l.lib.setMeasurement(MEAS_tCross2Mean, std::nan(""), QUAL_NO_SECOND_MIDREF_CROSS);
    EXPECT_TRUE(std::isnan(measure(l.lib, MEAS_pulseSym, q)));
    EXPECT_EQ(q, QUAL_NO_SECOND_MIDREF_CROSS);
    EXPECT_EQ(l.lib.fetchMeasQuals(MEAS_PULSE_CENTER), QUAL_NO_SECOND_MIDREF_CROSS);
}

// The eye moved so that its first falling edge sits at the gate's start: the
// map cannot confirm that crossing (8), three clean ones follow.
TEST_F(RzEye, FirstCrossingWithAWarningGivesWay)
{
    PixelMap m;
    RzShape shape;
    shape.phase = 64;
    renderRz(m, shape);
    RZ l(m, env);
    Qual qm;
    const double mref = measure(l.lib, MEAS_MREF, qm);
    char polarity = '?';
    Qual q = QUAL_NOTYETCOMPUTED;
    EXPECT_NEAR(l.lib.genxcross(&polarity, mref, 0.0, 499.0, 1, qm, &q), 5, 2);
    EXPECT_EQ(q, QUAL_UNCERTAIN_EDGE);
    EXPECT_EQ(polarity, '-');
    l.lib.setMeasQuals(MEAS_MCROSS1, QUAL_NOTYETCOMPUTED);
    EXPECT_NEAR(measure(l.lib, MEAS_MCROSS1, q), 123, 2);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_EQ(l.lib.getCross1Polarity(), '+');
    EXPECT_NEAR(measure(l.lib, MEAS_MCROSS2, q), 205, 2);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_NEAR(measure(l.lib, MEAS_MCROSS3, q), 323, 2);
    EXPECT_EQ(q, QUAL_GOOD);
}

// A whole-gate search at the mid reference once the second crossing is known:
// the first crossing, or the second for the other polarity, without a search;
// the RZ class hands back the first crossing's polarity.
TEST_F(RzEye, WholeGateSearchAnswersFromTheList)
{
    PixelMap m;
    renderRz(m, RzShape{});
    RZ l(m, env);
    Qual q;
    measure(l.lib, MEAS_MCROSS2, q);
    const double mref = l.lib.fetchMeasValues(MEAS_MREF);
    // Seeded values no search would find.
    l.lib.setMeasurement(MEAS_MCROSS1, 11.0, QUAL_GOOD);
    l.lib.setMeasurement(MEAS_MCROSS2, 22.0, QUAL_LOW_RESOLUTION);
    struct Case {
        char asked;
        double at;
        Qual qual;
        char after;
    } cases[] = {{'?', 11.0, QUAL_GOOD, '-'}, {'-', 11.0, QUAL_GOOD, '-'}, {'+', 22.0, QUAL_LOW_RESOLUTION, '+'}};
    for (const Case& c : cases) {
        char polarity = c.asked;
        EXPECT_EQ(l.lib.genxcross(&polarity, mref + 0.5 * kRowUnits, 0.0, 499.0, 1, QUAL_GOOD, &q), c.at) << c.asked;
        EXPECT_EQ(q, c.qual) << c.asked;
        EXPECT_EQ(polarity, c.after) << c.asked;
    }
    // Another window, or a level a row away, searches.
    char polarity = '+';
    EXPECT_NEAR(l.lib.genxcross(&polarity, mref, 1.0, 499.0, 1, QUAL_GOOD, &q), 159, 2);
    polarity = '+';
    EXPECT_NEAR(l.lib.genxcross(&polarity, mref + 1.5 * kRowUnits, 0.0, 499.0, 1, QUAL_GOOD, &q), 159, 2);
}

// findEdge: the surrogate's column kept with 8 when the map's crossing lies
// over three deviations away, or when the level is too near a bit level.
TEST_F(RzEye, SurrogateCrossingConfirmedOnTheMap)
{
    PixelMap m;
    renderRz(m, RzShape{});
    RZ l(m, env);
    Qual q;
    const double mref = measure(l.lib, MEAS_MREF, q);
    const double centroid = measure(l.lib, MEAS_tCross1Mean, q) / 1e-9;
    const double sigma = l.lib.fetchMeasValues(MEAS_tCross1Sigma) / 1e-9;
    struct Case {
        double x, level;
        Qual in;
        double answer;
        Qual out;
    } cases[] = {
        {centroid + 1.0, mref, QUAL_GOOD, centroid, QUAL_GOOD},
        {centroid + 1.0, mref, QUAL_LOW_RESOLUTION, centroid, QUAL_LOW_RESOLUTION},
        {centroid - 4.0 * sigma, mref, QUAL_GOOD, centroid - 4.0 * sigma, QUAL_UNCERTAIN_EDGE},
        {centroid, PixelMap::value(178), QUAL_GOOD, centroid, QUAL_UNCERTAIN_EDGE},
        {centroid, mref, QUAL_NO_CROSS, centroid, QUAL_NO_CROSS},
    };
    for (const Case& c : cases) {
        Qual qe = c.in;
        const float before = env.getHysteresis();
        EXPECT_NEAR(l.lib.findEdge('+', 0, 499, qe, c.level, c.x), c.answer, 0.3) << c.x << " " << c.level;
        EXPECT_EQ(qe, c.out) << c.x << " " << c.level;
        EXPECT_EQ(env.getHysteresis(), before);
    }
}

// Most ones dip to the gap level in the middle of their top: at the low
// reference the map's crossings gather about the dips' ramps, past the top's
// crossing at the high reference. The map contradicts the surrogate's edge,
// whose rise time then stands, in doubt.
TEST_F(RzEye, RiseRefinedOutOfOrderKeepsTheSurrogates)
{
    PixelMap m;
    RzShape shape;
    shape.dropout = 0.7;
    shape.dropFrom = 80;
    renderRz(m, shape);
    RZ l(m, env);
    Qual q;
    const double surrogate = l.lib.getpmeasVectorSurrogate(1)->calcMeasurement(MEAS_RISE, &q, nullptr);
    ASSERT_EQ(q, QUAL_GOOD);
    const double high = l.lib.fetchMeasValues(MEAS_RISE_HIGH_INDEX), low = l.lib.fetchMeasValues(MEAS_RISE_LOW_INDEX);
    EXPECT_NEAR(high - low, 17.2, 0.5);
    // The map's own crossings of the two levels, out of order.
    Qual qh = QUAL_GOOD, ql = QUAL_GOOD;
    const double refinedHigh = l.lib.findEdge('+', 0, 499, qh, l.lib.fetchMeasValues(MEAS_HREF), high);
    const double refinedLow = l.lib.findEdge('+', 0, 499, ql, l.lib.fetchMeasValues(MEAS_LREF), low);
    EXPECT_EQ(qh, QUAL_GOOD);
    EXPECT_EQ(ql, QUAL_GOOD);
    EXPECT_LT(refinedHigh + 3.0, refinedLow);

    EXPECT_EQ(measure(l.lib, MEAS_RISE, q), surrogate);
    EXPECT_EQ(q, QUAL_UNCERTAIN_EDGE);
    EXPECT_EQ(l.lib.fetchMeasValues(MEAS_RISE_HIGH_INDEX), high);
    EXPECT_EQ(l.lib.fetchMeasQuals(MEAS_RISE_HIGH_INDEX), QUAL_UNCERTAIN_EDGE);
    EXPECT_EQ(l.lib.fetchMeasValues(MEAS_RISE_LOW_INDEX), low);
    EXPECT_EQ(l.lib.fetchMeasQuals(MEAS_RISE_LOW_INDEX), QUAL_UNCERTAIN_EDGE);
    // References out of order: no edge.
    l.lib.setMeasurement(MEAS_HREF, 0.1, QUAL_GOOD);
    l.lib.setMeasurement(MEAS_LREF, 0.7, QUAL_GOOD);
    EXPECT_TRUE(std::isnan(measure(l.lib, MEAS_RISE, q)));
    EXPECT_EQ(q, QUAL_HIGHREF_BELOW_LOWREF);
    EXPECT_EQ(l.lib.fetchMeasQuals(MEAS_RISE_LOW_INDEX), QUAL_HIGHREF_BELOW_LOWREF);
}

// numpy's suppression ratio: the top's hit-weighted mean in the eye window
// over the gap's ones level, the gap's hits taken as the eye window's share
// of zeros at the base's mean and ones.
const char* kSuppression =
    "def supp(lo, hi, gl, gr):\n"
    "    rows = np.arange(200)\n"
    "    h = a[lo:hi + 1].sum(axis=0)\n"
    "    centre = int(round((h * rows).sum() / h.sum()))\n"
    "    lp = int(np.argmax(h[:centre])); hp = centre + int(np.argmax(h[centre:]))\n"
    "    valley = lp + int(np.argmin(h[lp:hp + 1]))\n"
    "    U = h[valley + 1:].sum(); Z = h[:valley + 1].sum()\n"
    "    top = (h[valley + 1:] * value(rows[valley + 1:])).sum() / U\n"
    "    base = (h[:valley + 1] * value(rows[:valley + 1])).sum() / Z\n"
    "    g = a[gl:gr + 1].sum(axis=0); C = g.sum(); S = (g * value(rows)).sum()\n"
    "    V = (S * (U + Z) / C - Z * base) / U\n"
    "    return [top / V, V]\n";

TEST_F(RzEye, SuppressionRatioAgreesWithNumpy)
{
    PixelMap m;
    renderRz(m, RzShape{});
    RZ l(m, env);
    Qual q;
    const double ratio = measure(l.lib, MEAS_suppressionRatio, q);
    EXPECT_EQ(q, QUAL_GOOD);
    int32_t lo = 0, hi = 0;
    l.lib.getEyeMeasurementWindow(lo, hi, MEAS_PTOP);
    const auto gl = static_cast<int>(l.lib.fetchMeasValues(MEAS_SUPPRESS_WIN_LEFT));
    const auto gr = static_cast<int>(l.lib.fetchMeasValues(MEAS_SUPPRESS_WIN_RIGHT));
    // Half a bit before the eye window.
    const int half = static_cast<int>((l.lib.fetchMeasValues(MEAS_MCROSS3) - l.lib.fetchMeasValues(MEAS_MCROSS1)) * 0.5);
    EXPECT_NEAR(half, 100, 1);
    EXPECT_EQ(gl, lo - half);
    EXPECT_EQ(gr, hi - half);
    std::ostringstream py;
    py << kSuppression << "print(*supp(" << lo << ", " << hi << ", " << gl << ", " << gr << "))\n";
    const std::vector<double> ref = meastest::numpyOnMap(m, py.str());
    ASSERT_EQ(ref.size(), 2u);
    EXPECT_NEAR(ratio, ref[0], 0.02 * ref[0]);
    EXPECT_NEAR(l.lib.fetchMeasValues(MEAS_SUPPRESSED_LEVEL), ref[1], 0.02 * ref[1]);
    // The rendered levels: 0.8 V over 0.04 V.
    EXPECT_NEAR(ratio, 20.0, 1.0);
    EXPECT_NEAR(measure(l.lib, MEAS_suppressionRatiodB, q), 10.0 * std::log10(ratio), 1e-9);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_NEAR(measure(l.lib, MEAS_suppressionRatioPct, q), 100.0 / ratio, 1e-9);
    EXPECT_EQ(q, QUAL_GOOD);
}

// The bounds of the suppression ratio and the gaps it cannot weigh.
TEST_F(RzEye, SuppressionBounds)
{
    const double kNaN = std::nan("");
    struct Case {
        const char* what;
        int gap;
        double sigma;
        double top;          // a stored top, NaN: measured
        bool emptyGap, noOnes;
        double ratio, dB, pct;
        Qual qual, pctQual;
    } cases[] = {
        {"gap at zero", 99, 0.0, kNaN, false, false, 100.0, 20.0, 1.0, QUAL_LOW_RESOLUTION, QUAL_LOW_RESOLUTION},
        {"gap above the top", 103, 0.7, 0.03, false, false, 1.0, 0.0, 100.0, QUAL_GOOD, QUAL_GOOD},
        {"no hits in the gap", 103, 0.7, kNaN, true, false, kNaN, kNaN, kNaN, QUAL_LOW_AMPLITUDE,
         QUAL_LOW_AMPLITUDE},
        {"no ones in the eye", 103, 0.0, 0.8, false, true, kNaN, kNaN, kNaN, QUAL_LOW_AMPLITUDE, QUAL_LOW_AMPLITUDE},
    };
    for (const Case& c : cases) {
        PixelMap m;
        RzShape shape;
        shape.gap = c.gap;
        shape.sigma = c.sigma;
        renderRz(m, shape);
        RZ l(m, env);
        Qual q;
        // The windows as the ratio will find them: the eye window about the
        // pulse's centre, the gap window half a bit before it.
        int32_t lo = 0, hi = 0;
        l.lib.getEyeMeasurementWindow(lo, hi, MEAS_PTOP);
        const int half = static_cast<int>((measure(l.lib, MEAS_MCROSS3, q) - measure(l.lib, MEAS_MCROSS1, q)) * 0.5);
        measure(l.lib, MEAS_PTOP, q);
        measure(l.lib, MEAS_pBaseMean, q);
        if (!std::isnan(c.top))
            l.lib.setMeasurement(MEAS_PTOP, c.top, QUAL_GOOD);
        for (int col = 0; col < 500; ++col)
            for (int row = 0; row < 200; ++row) {
                if (c.emptyGap && col >= lo - half && col <= hi - half)
                    m.at(col, row) = 0;
                if (c.noOnes && col >= lo && col <= hi && row > 120)
                    m.at(col, row) = 0;
            }
        auto check = [&](MathMeas_MeasName name, double v, Qual qual) {
            const double got = measure(l.lib, name, q);
            if (std::isnan(v))
                EXPECT_TRUE(std::isnan(got)) << c.what << " " << name << ": " << got;
            else
                EXPECT_NEAR(got, v, 1e-9) << c.what << " " << name;
            EXPECT_EQ(q, qual) << c.what << " " << name;
        };
        check(MEAS_suppressionRatio, c.ratio, c.qual);
        check(MEAS_suppressionRatiodB, c.dB, c.qual);
        check(MEAS_suppressionRatioPct, c.pct, c.pctQual);
        if (c.gap == 99) {
            EXPECT_NEAR(l.lib.fetchMeasValues(MEAS_SUPPRESSED_LEVEL), 0.01 * kRowUnits, 1e-12);
        }
    }
}

}  // namespace

