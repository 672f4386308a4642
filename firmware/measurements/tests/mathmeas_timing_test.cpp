// The timing measurements of the library: rise and fall between the reference
// levels, period, frequency, widths, duty cycles, burst width and the cycle
// bounds from the mid crossings, and the value at a fractional position; hand
// computed cases and a numpy oracle on random noisy records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "measurements/meas_library.h"
#include "waveform/wfm_facade.h"

namespace {

constexpr double kNs = 1e-9;
const double kNaN = std::nan("");

// A record of float, double or int16 samples, 1 ns a sample; int16 codes are
// scale volts each. Nulls are NaN (float) or -32768 (int16).
template <typename T>
class Rec {
public:
    explicit Rec(std::vector<T> values, double scale = 1.0, double offset = 0.0) : samples(std::move(values))
    {
        const ExpFormatType format = std::is_same_v<T, short>   ? EXPLICIT_INT16
                                     : std::is_same_v<T, float> ? EXPLICIT_FP32
                                                                : EXPLICIT_FP64;
        wfm.setWaveformSizeAndOffsets(format, 0, static_cast<uint32_t>(samples.size()), 0, 0, 0, 0, 0);
        wfm.setExplicitDimensionScale(scale, 0, 0);
        wfm.setExplicitDimensionOffset(offset, 0, 0);
        wfm.setExplicitDimensionUserViewScale(1.0, 0, 0);
        // One digitizing level of an int16 record: 256 codes (a float record
        // has none: its edges never lack amplitude).
        wfm.setExplicitDimensionResolution(256.0 * scale, 0, 0);
        wfm.setImpDimUserViewPointDensity(1, 0, 0);
        wfm.setImplicitDimensionScale(kNs, 0, 0);
        wfm.setImplicitDimensionOffset(0.0, 0, 0);
        wfm.setBegOfCurveStorage(samples.data(), 0, 0);
        wfm.setAccumulatedWfmCnt(1, 0);
        conversion.reset(MathMeas_Select_Conversion_Strategy(&wfm, 0, 0));
    }
    WfmFacade wfm{WFMDATA_VECTOR, 1};
    std::vector<T> samples;
    std::unique_ptr<Conversions_Strategy> conversion;
};

// Levels: value for n samples, then a linear edge of edge samples to the next.
std::vector<float> piecewise(std::initializer_list<std::pair<float, int>> flats, int edge)
{
    std::vector<float> v;
    const auto* prev = flats.begin();
    for (const auto* it = flats.begin(); it != flats.end(); prev = it++) {
        if (it != flats.begin())
            for (int k = 1; k < edge; ++k)
                v.push_back(prev->first + (it->first - prev->first) * static_cast<float>(k) / edge);
        v.insert(v.end(), static_cast<size_t>(it->second), it->first);
    }
    return v;
}

// A square wave between 0 and 1 of period samples, high for high of them.
std::vector<float> square(int n, int period, int high, bool startHigh)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int phase = (i + (startHigh ? 0 : high)) % period;
        v[static_cast<size_t>(i)] = phase < high ? 1.0f : 0.0f;
    }
    return v;
}

// A pulse from the base level to the other one (0 or 1) over [from, to).
std::vector<float> pulseAt(int n, int from, int to, float base)
{
    std::vector<float> v(static_cast<size_t>(n), base);
    for (int i = from; i < to; ++i)
        v[static_cast<size_t>(i)] = 1.0f - base;
    return v;
}

// A library starting a new pass: the environment's list keeps the results of
// the one before otherwise.
class Lib : public Measurements {
public:
    template <typename R>
    Lib(R& record, MathMeas_Environment& env)
        : Measurements((env.qmlSrcGet(0).init(), record.conversion.get()), &env, nullptr, nullptr, 1)
    {
    }
};

class Timing : public ::testing::Test {
protected:
    double run(Measurements& lib, MathMeas_MeasName name, Qual& q)
    {
        q = QUAL_NOTYETCOMPUTED;
        return lib.calcMeasurement(name, &q, nullptr);
    }
    void SetUp() override
    {
        env.setHLMethod(HL_MINMAX);
        env.setHysteresis(0.1f);
        env.setCrossSearchDirection(1);
    }
    void gate(double from, double to)
    {
        env.setGating(mathenv::ON);
        env.setStartGate(from);
        env.setEndGate(to);
    }
    MathMeas_Environment env;
};

// A trapezoid with 100-sample edges: 10 % at 10 samples into each edge, 90 %
// at 90, so both transitions take 80 samples.
TEST_F(Timing, RiseAndFallOfATrapezoid)
{
    Rec<float> r(piecewise({{0.0f, 50}, {1.0f, 100}, {0.0f, 50}}, 100));
    Lib lib(r, env);
    Qual q;
    EXPECT_NEAR(run(lib, MEAS_RISE, q), 80 * kNs, 1e-5 * kNs);
    EXPECT_EQ(q, QUAL_GOOD);
    // The edge rises from sample 49 (0 V) to 149 (1 V).
    EXPECT_NEAR(lib.fetchMeasValues(MEAS_RISE_LOW_INDEX), 59.0, 1e-4);
    EXPECT_NEAR(lib.fetchMeasValues(MEAS_RISE_HIGH_INDEX), 139.0, 1e-4);
    EXPECT_EQ(lib.fetchMeasQuals(MEAS_RISE_LOW_INDEX), QUAL_GOOD);
    EXPECT_NEAR(run(lib, MEAS_FALL, q), 80 * kNs, 1e-5 * kNs);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_LT(lib.fetchMeasValues(MEAS_FALL_HIGH_INDEX), lib.fetchMeasValues(MEAS_FALL_LOW_INDEX));
    EXPECT_NEAR(lib.fetchMeasValues(MEAS_FALL_HIGH_INDEX), 258.0, 1e-4);
    EXPECT_NEAR(lib.fetchMeasValues(MEAS_FALL_LOW_INDEX), 338.0, 1e-4);
    // Read from another source's list the positions are times.
    EXPECT_NEAR(lib.fetchUserMeasValues(MEAS_RISE_LOW_INDEX, 0), 59 * kNs, 1e-4 * kNs);

    // A rising step alone: its fall has no edge.
    Rec<float> step(piecewise({{0.0f, 50}, {1.0f, 50}}, 10));
    Lib s(step, env);
    EXPECT_NEAR(run(s, MEAS_RISE, q), 8 * kNs, 1e-5 * kNs);
    EXPECT_TRUE(std::isnan(run(s, MEAS_FALL, q)));
    EXPECT_TRUE(q == QUAL_NO_ARM_SAMPLE || q == QUAL_NO_ARM_CROSS || q == QUAL_NO_TRIGGER_CROSS) << q;
    EXPECT_TRUE(std::isnan(s.fetchMeasValues(MEAS_FALL_LOW_INDEX)));
    EXPECT_EQ(s.fetchMeasQuals(MEAS_FALL_LOW_INDEX), q);
}

// Two rising edges of 20 and 40 samples: forward the first, backward the
// last, each with the positions of that edge.
TEST_F(Timing, SearchDirectionChoosesTheEdge)
{
    std::vector<float> v = piecewise({{0.0f, 30}, {1.0f, 30}, {0.0f, 30}}, 20);
    const std::vector<float> second = piecewise({{0.0f, 30}, {1.0f, 30}}, 40);
    const auto secondStart = static_cast<double>(v.size()) + 29;
    v.insert(v.end(), second.begin(), second.end());
    Rec<float> both(v);
    for (int direction : {1, -1}) {
        env.qmlSrcGet(0).init();
        env.setCrossSearchDirection(direction);
        Lib lib(both, env);
        Qual q;
        const double rise = run(lib, MEAS_RISE, q);
        EXPECT_EQ(q, QUAL_GOOD) << direction;
        const double edge = direction > 0 ? 20 : 40;
        EXPECT_NEAR(rise, 0.8 * edge * kNs, 1e-4 * kNs) << direction;
        const double low = lib.fetchMeasValues(MEAS_RISE_LOW_INDEX), high = lib.fetchMeasValues(MEAS_RISE_HIGH_INDEX);
        EXPECT_NEAR((high - low) * kNs, rise, 1e-6 * kNs);
        const double edgeStart = direction > 0 ? 29 : secondStart;
        EXPECT_NEAR(low, edgeStart + 0.1 * edge, 1e-3) << direction;
    }
}

// An edge that stalls between the references and falls back re-arms: the
// later complete edge is the one measured.
TEST_F(Timing, StalledEdgeReArms)
{
    Rec<float> r(piecewise({{0.0f, 20}, {0.5f, 10}, {0.0f, 20}, {1.0f, 20}}, 30));
    Lib lib(r, env);
    Qual q;
    EXPECT_NEAR(run(lib, MEAS_RISE, q), 24 * kNs, 1e-4 * kNs);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_GT(lib.fetchMeasValues(MEAS_RISE_LOW_INDEX), 100.0);
}

// Qualifiers of the edge itself and of the reference levels.
TEST_F(Timing, EdgeQualifiers)
{
    Qual q;
    {
        // Both references crossed within 1.5 samples: its value, low resolution.
        Rec<float> fast({0, 0, 0, 0.05f, 0.95f, 1, 1, 1});
        Lib lib(fast, env);
        EXPECT_NEAR(run(lib, MEAS_RISE, q), 0.8 / 0.9 * kNs, 1e-6 * kNs);
        EXPECT_EQ(q, QUAL_LOW_RESOLUTION);
    }
    {
        // The same edge of 1 V in an int16 record of 1 mV codes, under 50
        // digitizing levels of 256 codes: low amplitude, tested first.
        Rec<short> small({0, 0, 0, 50, 950, 1000, 1000, 1000}, 1e-3);
        Lib lib(small, env);
        EXPECT_NEAR(run(lib, MEAS_RISE, q), 0.8 / 0.9 * kNs, 1e-6 * kNs);
        EXPECT_EQ(q, QUAL_LOW_AMPLITUDE_WARNING);
    }
    Rec<float> r(piecewise({{0.0f, 20}, {1.0f, 20}, {0.0f, 20}}, 21));
    env.setReferenceMethod(HL_REF_ABSOLUTE);
    {
        // High equal to low passes the order check: a band of no width.
        env.setHAbs(0.5f);
        env.setLAbs(0.5f);
        Lib lib(r, env);
        const double rise = run(lib, MEAS_RISE, q);
        EXPECT_LT(q, QUAL_NO_WAVEFORM);
        EXPECT_GE(rise, 0.0);
        EXPECT_LT(rise, 2 * kNs);
    }
    // High below low: 43 for both, without touching the positions.
    env.setHAbs(0.2f);
    env.setLAbs(0.8f);
    for (MathMeas_MeasName name : {MEAS_RISE, MEAS_FALL}) {
        env.qmlSrcGet(0).init();
        Lib lib(r, env);
        for (MathMeas_MeasName p : {MEAS_RISE_HIGH_INDEX, MEAS_RISE_LOW_INDEX, MEAS_FALL_HIGH_INDEX,
                                    MEAS_FALL_LOW_INDEX})
            lib.setMeasurement(p, 7.0, QUAL_GOOD);
        EXPECT_TRUE(std::isnan(run(lib, name, q)));
        EXPECT_EQ(q, QUAL_HIGHREF_BELOW_LOWREF);
        for (MathMeas_MeasName p : {MEAS_RISE_HIGH_INDEX, MEAS_RISE_LOW_INDEX, MEAS_FALL_HIGH_INDEX,
                                    MEAS_FALL_LOW_INDEX}) {
            EXPECT_EQ(lib.fetchMeasValues(p), 7.0) << p;
            EXPECT_EQ(lib.fetchMeasQuals(p), QUAL_GOOD) << p;
        }
    }
}

// Five cycles of a square wave of 40 samples, 15 high: the widths between the
// right mid crossings for either starting level, and how they add up.
TEST_F(Timing, SquareWaveCycles)
{
    for (bool startHigh : {false, true}) {
        Rec<float> r(square(200, 40, 15, startHigh));
        Lib lib(r, env);
        Qual q, qp, qn;
        const double period = run(lib, MEAS_PERIOD, q);
        EXPECT_EQ(q, QUAL_GOOD);
        EXPECT_NEAR(period, 40 * kNs, 1e-12 * kNs);
        EXPECT_EQ(lib.getCross1Polarity(), startHigh ? '-' : '+');
        const double c1 = lib.fetchMeasValues(MEAS_MCROSS1), c2 = lib.fetchMeasValues(MEAS_MCROSS2),
                     c3 = lib.fetchMeasValues(MEAS_MCROSS3);
        const double pw = run(lib, MEAS_PWIDTH, qp);
        EXPECT_EQ(lib.fetchMeasValues(MEAS_WIDTH_START_INDEX), startHigh ? c2 : c1);
        EXPECT_EQ(lib.fetchMeasValues(MEAS_WIDTH_END_INDEX), startHigh ? c3 : c2);
        const double nw = run(lib, MEAS_NWIDTH, qn);
        EXPECT_EQ(lib.fetchMeasValues(MEAS_WIDTH_START_INDEX), startHigh ? c1 : c2);
        EXPECT_EQ(qp, QUAL_GOOD);
        EXPECT_EQ(qn, QUAL_GOOD);
        EXPECT_NEAR(pw, 15 * kNs, 1e-12 * kNs) << startHigh;
        EXPECT_NEAR(nw, 25 * kNs, 1e-12 * kNs) << startHigh;
        EXPECT_NEAR(pw + nw, period, 1e-12 * kNs);
        EXPECT_NEAR(run(lib, MEAS_FREQUENCY, q), 1.0 / period, 1e-6);
        EXPECT_EQ(q, QUAL_GOOD);
        const double pd = run(lib, MEAS_PDUTY, qp);
        EXPECT_EQ(lib.fetchMeasValues(MEAS_DUTY_START_INDEX), startHigh ? c2 : c1);
        const double nd = run(lib, MEAS_NDUTY, qn);
        EXPECT_EQ(lib.fetchMeasValues(MEAS_DUTY_START_INDEX), startHigh ? c1 : c2);
        EXPECT_EQ(lib.fetchMeasValues(MEAS_DUTY_END_INDEX), startHigh ? c2 : c3);
        EXPECT_NEAR(pd, 37.5, 1e-9);
        EXPECT_NEAR(pd + nd, 100.0, 1e-9);
        EXPECT_EQ(qp, QUAL_GOOD);
        // The cycle bounds: one period apart, the same slope.
        EXPECT_EQ(run(lib, MEAS_STARTCYCLE, q), c1);
        EXPECT_EQ(run(lib, MEAS_ENDCYCLE, q), c3);
        EXPECT_EQ(q, QUAL_GOOD);
        // The burst: first to last crossing of the record.
        const double burst = run(lib, MEAS_BURSTWIDTH, q);
        EXPECT_NEAR(burst, (lib.fetchMeasValues(MEAS_MCROSS1BACK) - c1) * kNs, 1e-15);
        EXPECT_GT(lib.fetchMeasValues(MEAS_MCROSS1BACK), 170.0);
    }
}

// Missing crossings, each reported with the measurement's own code.
TEST_F(Timing, MissingCrossings)
{
    struct Case {
        MathMeas_MeasName name;
        double value;   // NaN: none
        Qual qual;
    };
    const auto check = [this](Measurements& lib, std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            Qual q;
            const double v = run(lib, c.name, q);
            if (std::isnan(c.value))
                EXPECT_TRUE(std::isnan(v)) << c.name;
            else
                EXPECT_NEAR(v, c.value, 1e-21) << c.name;
            EXPECT_EQ(q, c.qual) << c.name;
        }
    };
    // One pulse: two crossings.
    Rec<float> one(pulseAt(60, 20, 40, 0.0f));
    Lib pulse(one, env);
    check(pulse, {{MEAS_PERIOD, kNaN, QUAL_NO_PERIOD},
                  {MEAS_FREQUENCY, kNaN, QUAL_NO_PERIOD},
                  {MEAS_PWIDTH, 20 * kNs, QUAL_GOOD},
                  {MEAS_NWIDTH, kNaN, QUAL_NO_POSITIVE_CROSS},
                  {MEAS_PDUTY, kNaN, QUAL_NO_PERIOD}});
    Qual q;
    EXPECT_TRUE(std::isnan(run(pulse, MEAS_ENDCYCLE, q)));
    EXPECT_GE(q, QUAL_NO_WAVEFORM);
    // The negative pulse of a record starting high.
    Rec<float> neg(pulseAt(60, 20, 40, 1.0f));
    Lib low(neg, env);
    check(low, {{MEAS_NWIDTH, 20 * kNs, QUAL_GOOD}, {MEAS_PWIDTH, kNaN, QUAL_NO_NEGATIVE_CROSS}});
    // No mid crossing: the record never reaches the middle level.
    Rec<float> flat(piecewise({{0.0f, 30}, {0.2f, 30}, {0.0f, 30}}, 3));
    env.setReferenceMethod(HL_REF_ABSOLUTE);
    env.setMAbs(0.5f);
    env.setHAbs(0.9f);
    env.setLAbs(0.1f);
    Lib none(flat, env);
    check(none, {{MEAS_PERIOD, kNaN, QUAL_NO_MIDREF_CROSS},
                 {MEAS_BURSTWIDTH, kNaN, QUAL_NO_CROSS_TARGET},
                 {MEAS_PWIDTH, kNaN, QUAL_NO_POSITIVE_CROSS},
                 {MEAS_NWIDTH, kNaN, QUAL_NO_NEGATIVE_CROSS}});
}

// Spans under the minimum keep their value with the low-resolution warning;
// a period that is only a lower bound makes an upper-bound frequency and the
// duty cycle's "need 3 edges"; a zero period has no frequency.
TEST_F(Timing, ShortSpansAndBounds)
{
    Qual q;
    Rec<float> r(square(60, 12, 5, false));
    Lib lib(r, env);
    EXPECT_NEAR(run(lib, MEAS_PERIOD, q), 12 * kNs, 1e-12 * kNs);
    EXPECT_EQ(q, QUAL_LOW_RESOLUTION);
    EXPECT_NEAR(run(lib, MEAS_PWIDTH, q), 5 * kNs, 1e-12 * kNs);
    EXPECT_EQ(q, QUAL_LOW_RESOLUTION);
    Rec<float> pulse(pulseAt(40, 10, 20, 0.0f));
    Lib p(pulse, env);
    EXPECT_NEAR(run(p, MEAS_PWIDTH, q), 10 * kNs, 1e-12 * kNs);
    EXPECT_EQ(q, QUAL_LOW_RESOLUTION);
    Rec<float> burst(pulseAt(20, 5, 10, 0.0f));
    Lib b(burst, env);
    EXPECT_NEAR(run(b, MEAS_BURSTWIDTH, q), 5 * kNs, 1e-12 * kNs);
    EXPECT_EQ(q, QUAL_LOW_RESOLUTION);

    Rec<float> wave(square(200, 40, 20, false));
    Lib w(wave, env);
    w.setMeasurement(MEAS_PERIOD, 40 * kNs, QUAL_LOWER_BOUND);
    EXPECT_NEAR(run(w, MEAS_FREQUENCY, q), 25e6, 1e-3);
    EXPECT_EQ(q, QUAL_UPPER_BOUND);
    EXPECT_NEAR(run(w, MEAS_PDUTY, q), 50.0, 1e-9);
    EXPECT_EQ(q, QUAL_NEED_3_EDGES);
    env.qmlSrcGet(0).init();
    w.setMeasurement(MEAS_PERIOD, 0.0, QUAL_GOOD);
    EXPECT_TRUE(std::isnan(run(w, MEAS_FREQUENCY, q)));
    EXPECT_EQ(q, QUAL_ZERO_PERIOD);
    EXPECT_TRUE(std::isnan(run(w, MEAS_NDUTY, q)));
    EXPECT_EQ(q, QUAL_ZERO_PERIOD);
}

// The value between samples: the line through the nearest non-null ones.
TEST_F(Timing, ValueAtAPosition)
{
    for (double offset : {0.0, 0.25}) {
        // Codes of 1 mV with the offset in volts: 1.0 V and 3.0 V at 2 and 3.
        const double o = offset * 1000;
        Rec<short> r({static_cast<short>(500 - o), 0, static_cast<short>(1000 - o), static_cast<short>(3000 - o),
                      static_cast<short>(5000 - o)},
                     1e-3, offset);
        Lib lib(r, env);
        EXPECT_NEAR(lib.valueat(2.5), 2.0, 1e-12) << offset;
        EXPECT_NEAR(lib.valueat(2.0), 1.0, 1e-12);
        EXPECT_NEAR(lib.valueat(-0.5), 0.5, 1e-12);
        EXPECT_NEAR(lib.valueat(7.5), 5.0, 1e-12) << "past the end: the last sample";
        r.samples[3] = -32768;
        EXPECT_NEAR(lib.valueat(2.5), 2.0, 1e-12) << "a quarter of the way from 2 to 4";
        EXPECT_NEAR(lib.valueat(3.0), 3.0, 1e-12);
        r.samples[4] = -32768;
        EXPECT_NEAR(lib.valueat(3.5), 1.0, 1e-12) << "only the sample before";
    }
    Rec<double> nulls({kNaN, kNaN, kNaN});
    Lib lib(nulls, env);
    EXPECT_EQ(lib.valueat(1.5), 0.0);
}

// A pixel map's value at a column: the hit-weighted mean level of that column.
TEST_F(Timing, PixelMapValueIsTheColumnsMean)
{
    WfmFacade wfm(WFMDATA_PIXMAP, 1);
    std::vector<uint64_t> cells(500 * 200, 0);
    wfm.setPixMapBufferSizeValues(EXPLICIT_UINT64, 200, 500, 0);
    wfm.setBegOfCurveStorage(cells.data(), 0, 0);
    // Row r shows (r - 99) * 0.01 V.
    wfm.setImplicitDimensionScale(-0.01, 1, 0);
    wfm.setImplicitDimensionOffset(1.0, 1, 0);
    wfm.setImplicitDimensionScale(1e-9, 0, 0);
    wfm.setImplicitDimensionOffset(0.0, 0, 0);
    std::unique_ptr<Conversions_Strategy> s(MathMeas_Select_Conversion_Strategy(&wfm, 0, 0));
    auto at = [&](int column, int row) -> uint64_t& { return cells[static_cast<size_t>(column) * 200 + (199 - row)]; };
    at(10, 149) = 3;   // 0.5 V
    at(10, 89) = 1;    // -0.1 V
    at(200, 120) = 5;
    MathMeas_Environment_Manager manager;
    PixmapYT_Measurements lib(s.get(), manager.fetchCurrentEnvironment(), &manager, nullptr);
    EXPECT_NEAR(lib.valueat(10.7), (3 * 0.5 + 1 * -0.1) / 4, 1e-9);
    EXPECT_NEAR(lib.valueat(200.0), 0.21, 1e-9);
    EXPECT_TRUE(std::isnan(lib.valueat(300.0))) << "an empty column";
}

// ---- The numpy oracle ----

// Runs the script on the records file and reads one line of numbers per record.
std::vector<std::vector<double>> oracle(const std::string& script, const std::string& path)
{
    const std::string scriptPath = path + ".py";
    {
        std::ofstream out(scriptPath);
        out << script;
    }
    // The Debian interpreter, which has the numpy package.
    FILE* pipe = popen(("/usr/bin/python3 " + scriptPath + " " + path).c_str(), "r");
    std::vector<std::vector<double>> rows;
    if (pipe == nullptr)
        return rows;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream in(line);
        std::vector<double> row;
        std::string cell;
        while (in >> cell)
            row.push_back(cell == "nan" ? kNaN : std::stod(cell));
        rows.push_back(row);
    }
    EXPECT_EQ(pclose(pipe), 0) << "numpy oracle failed";
    std::remove(scriptPath.c_str());
    return rows;
}

// The edge search as the measurements describe it, in numpy: thresholds in the
// sample codes (integers truncated toward zero), a walk armed beyond the band
// and ended at the level, a return past the arm level re-arming, each crossing
// interpolated between the two samples around its level.
const char* const kOracle = R"PY(
import sys
import numpy as np

def edge(s, first, slope, lo, mid, hi, trunc):
    """The first edge of slope from index first: (arm crossing, level crossing) or None."""
    t = (lambda v: float(np.trunc(v))) if trunc else (lambda v: v)
    tlo, tmid, thi = t(lo), t(mid), t(hi)
    n = len(s)
    i = first
    def cross(k, level):
        a, b = s[k - 1], s[k]
        return float(k) if a == b else (k - 1) + (level - a) / (b - a)
    while True:
        if slope == '?':
            while i < n and not (s[i] >= thi or s[i] <= tlo):
                i += 1
            if i >= n:
                return None
            sl = '+' if s[i] <= tlo else '-'
        else:
            sl = slope
            while i < n and not (s[i] <= tlo if sl == '+' else s[i] >= thi):
                i += 1
            if i >= n:
                return None
        while i < n and (s[i] <= tlo if sl == '+' else s[i] >= thi):
            i += 1
        if i >= n:
            return None
        arm = i
        while i < n:
            if (s[i] >= tmid) if sl == '+' else (s[i] <= tmid):
                return cross(arm, lo if sl == '+' else hi), cross(i, mid), sl
            if (s[i] <= tlo) if sl == '+' else (s[i] >= thi):
                break
            i += 1
        if i >= n:
            return None
        slope = sl

data = np.loadtxt(sys.argv[1], ndmin=2)
for row in data:
    trunc, scale, offset, hyst, rh, rm, rl, high, low = row[:9]
    codes = row[9:]
    trunc = bool(trunc)
    code = lambda u: (u - offset) / scale
    amp = high - low
    H, M, L = rh * amp + low, rm * amp + low, rl * amp + low
    out = []
    # Rise: the band from L to H; fall: from H down to L.
    r = edge(codes, 0, '+', code(L), code(H), code(2 * H - L), trunc)
    out.append((r[1] - r[0]) if r else np.nan)
    f = edge(codes, 0, '-', code(2 * L - H), code(L), code(H), trunc)
    out.append((f[1] - f[0]) if f else np.nan)
    # The mid crossings, each search starting at the sample of the last.
    h = hyst * amp
    lo, mid, hi = code(M - h), code(M), code(M + h)
    c1 = edge(codes, 0, '?', lo, mid, hi, trunc)
    c2 = edge(codes, int(np.floor(c1[1])), '-' if c1[2] == '+' else '+', lo, mid, hi, trunc)
    c3 = edge(codes, int(np.floor(c2[1])), c1[2], lo, mid, hi, trunc)
    m1, m2, m3 = c1[1], c2[1], c3[1]
    period = m3 - m1
    pw = (m2 - m1) if c1[2] == '+' else (m3 - m2)
    nw = (m3 - m2) if c1[2] == '+' else (m2 - m1)
    out += [period, 1.0 / period, pw, nw]
    print(" ".join(repr(float(v)) for v in out))
)PY";

// Random noisy sines, square waves and pulses as float64 and int16 records:
// HIGH and LOW from the library, everything else against numpy.
TEST_F(Timing, NoisyRecordsMatchNumpy)
{
    std::mt19937_64 random(201);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 1.0);
    struct Made {
        std::vector<double> volts;
        bool integer;
    };
    std::vector<Made> made;
    for (int k = 0; k < 18; ++k) {
        const int n = 2000;
        const double period = 150 + 250 * u(random), phase = u(random), amp = 0.5 + 2 * u(random),
                     base = -1 + 2 * u(random), sigma = amp * (0.002 + 0.01 * u(random));
        const double duty = 0.2 + 0.6 * u(random), edge = 4 + 20 * u(random);
        std::vector<double> v(n);
        for (int i = 0; i < n; ++i) {
            const double cyc = i / period + phase, frac = cyc - std::floor(cyc);
            double y = 0;
            switch (k % 3) {
            case 0: y = 0.5 + 0.5 * std::sin(2 * M_PI * cyc); break;
            case 1: y = frac < duty ? 1 : 0; break;
            default: {
                // A pulse train with linear edges of edge samples.
                const double t = frac * period, high = duty * period;
                y = t < edge ? t / edge : (t < high ? 1 : (t < high + edge ? 1 - (t - high) / edge : 0));
            }
            }
            v[static_cast<size_t>(i)] = base + amp * y + sigma * noise(random);
        }
        made.push_back({v, k % 2 == 1});
    }
    const std::string path = ::testing::TempDir() + "mathmeas_timing_records.txt";
    std::vector<std::vector<double>> mine;
    {
        std::ofstream out(path);
        out.precision(17);
        for (const Made& m : made) {
            const double scale = 2e-4, offset = 0.0;
            std::vector<double> codes;
            double high = 0, low = 0;
            std::vector<double> results;
            auto measure = [&](Measurements& lib) {
                Qual q;
                high = run(lib, MEAS_HIGH, q);
                low = run(lib, MEAS_LOW, q);
                for (MathMeas_MeasName name : {MEAS_RISE, MEAS_FALL, MEAS_PERIOD, MEAS_FREQUENCY, MEAS_PWIDTH,
                                               MEAS_NWIDTH}) {
                    results.push_back(run(lib, name, q));
                    EXPECT_LE(q, QUAL_CLIP_BOTH) << name;
                }
            };
            env.qmlSrcGet(0).init();
            env.setHLMethod(HL_HISTOGRAM);
            if (m.integer) {
                std::vector<short> s;
                for (double v : m.volts) {
                    s.push_back(static_cast<short>(std::lround((v - offset) / scale)));
                    codes.push_back(s.back());
                }
                Rec<short> r(s, scale, offset);
                Lib lib(r, env);
                measure(lib);
            } else {
                codes = m.volts;
                Rec<double> r(m.volts);
                Lib lib(r, env);
                measure(lib);
            }
            const double s = m.integer ? scale : 1.0;
            out << (m.integer ? 1 : 0) << " " << s << " " << 0.0 << " " << static_cast<double>(env.getHysteresis())
                << " " << static_cast<double>(env.getHRel()) << " " << static_cast<double>(env.getMRel()) << " "
                << static_cast<double>(env.getLRel()) << " " << high << " " << low;
            for (double c : codes)
                out << " " << c;
            out << "\n";
            mine.push_back(results);
        }
    }
    const auto rows = oracle(kOracle, path);
    std::remove(path.c_str());
    ASSERT_EQ(rows.size(), mine.size());
    for (size_t k = 0; k < rows.size(); ++k) {
        ASSERT_EQ(rows[k].size(), 6u) << k;
        for (size_t j = 0; j < 6; ++j) {
            // Numpy's figures are in samples (frequency per sample).
            const double want = j == 3 ? rows[k][j] / kNs : rows[k][j] * kNs;
            const double tol = made[k].integer ? (j == 3 ? 1e-3 * std::fabs(want) * rows[k][j] : 1e-3 * kNs)
                                               : 1e-9 * std::fabs(want);
            EXPECT_NEAR(mine[k][j], want, tol) << "record " << k << " measurement " << j;
        }
    }
}

}  // namespace
