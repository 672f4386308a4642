// Amplitude, mean, RMS and overshoot: the degenerate cases that give values or
// errors, and every one against a numpy oracle on random records.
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
#include "measurements/meas_library.h"
#include "meas_record_fixture.h"

namespace {

using meastest::kNull16;
using meastest::kOver16;
using meastest::kUnder16;
using meastest::Record;

constexpr double kDt = 1e-3;

class Amplitude : public ::testing::Test {
protected:
    double run(Measurements& lib, MathMeas_MeasName name, Qual& q)
    {
        q = QUAL_NOTYETCOMPUTED;
        return lib.calcMeasurement(name, &q, nullptr);
    }
    MathMeas_Environment env;
};

// A constant record: RMS is the level's size, AC RMS nothing.
TEST_F(Amplitude, ConstantRecordsHaveTheirLevelAsRms)
{
    for (double level : {0.7, -0.7, 0.0}) {
        Record<double> r(std::vector<double>(50, level), kDt);
        env.qmlSrcGet(0).init();
        Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
        Qual q;
        EXPECT_EQ(run(lib, MEAS_RMS, q), std::fabs(level));
        EXPECT_EQ(q, QUAL_GOOD);
        EXPECT_EQ(run(lib, MEAS_ACRMS, q), 0.0);
        EXPECT_EQ(q, QUAL_GOOD);
        EXPECT_NEAR(run(lib, MEAS_MEAN, q), level, 1e-15);
    }
}

// A gate of one sample: the mean is that sample, with qualifier 1.
TEST_F(Amplitude, OneSampleGateMeansTheSample)
{
    Record<short> r({100, 250, -400, 900}, kDt, 1e-3);
    Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
    lib.setMeasurement(MEAS_STARTGATE, 2.0, QUAL_GOOD);
    lib.setMeasurement(MEAS_ENDGATE, 2.0, QUAL_GOOD);
    Qual q;
    EXPECT_DOUBLE_EQ(run(lib, MEAS_MEAN, q), -0.4);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_DOUBLE_EQ(run(lib, MEAS_RMS, q), 0.4);
    EXPECT_EQ(q, QUAL_GOOD);
}

// The mean taken in watts: 1 mW is 0 dBm; no mean has no logarithm, a
// negative one gives NaN with a low-resolution warning.
TEST_F(Amplitude, MeanInDbmOfEachKindOfMean)
{
    const double nan = std::nan("");
    struct Case {
        double mean, dbm;
        Qual q;
    } cases[] = {{1e-3, 0.0, QUAL_GOOD}, {1e-2, 10.0, QUAL_GOOD}, {0.0, nan, QUAL_NO_WAVEFORM},
                 {-1e-3, nan, QUAL_LOW_RESOLUTION}};
    for (const Case& c : cases) {
        Record<double> r(std::vector<double>(20, c.mean), kDt);
        env.qmlSrcGet(0).init();
        Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
        Qual q;
        const double v = run(lib, MEAS_MEANDBM, q);
        EXPECT_EQ(q, c.q) << c.mean;
        if (std::isnan(c.dbm))
            EXPECT_TRUE(std::isnan(v)) << c.mean;
        else
            EXPECT_NEAR(v, c.dbm, 1e-12) << c.mean;
    }
}

// Clipped at both ends: the amplitude and the peak-to-peak warn of it; levels
// set upside down give no amplitude and no overshoot.
TEST_F(Amplitude, ClippedAndInvertedLevels)
{
    env.setHLMethod(HL_MINMAX);
    Record<short> clipped({kUnder16, 5, kOver16}, kDt, 1e-3);
    Measurements lib(clipped.conversion.get(), &env, nullptr, nullptr, 1);
    Qual q;
    EXPECT_NEAR(run(lib, MEAS_AMPLITUDE, q), (kOver16 - kUnder16) * 1e-3, 1e-12);
    EXPECT_EQ(q, QUAL_CLIP_BOTH);
    EXPECT_NEAR(run(lib, MEAS_PEAKTOPEAK, q), (kOver16 - kUnder16) * 1e-3, 1e-12);
    EXPECT_EQ(q, QUAL_CLIP_BOTH);

    env.setTracking(static_cast<Tracking_Types>(0));  // neither level tracked: the user's
    env.setUserHigh(0.2f);
    env.setUserLow(0.5f);
    Record<double> r({0.0, 1.0, 0.0, 1.0}, kDt);
    env.qmlSrcGet(0).init();
    Measurements inverted(r.conversion.get(), &env, nullptr, nullptr, 1);
    EXPECT_TRUE(std::isnan(run(inverted, MEAS_AMPLITUDE, q)));
    EXPECT_EQ(q, QUAL_LOW_AMPLITUDE);
    EXPECT_TRUE(std::isnan(run(inverted, MEAS_POVERSHOOT, q)));
    EXPECT_EQ(q, QUAL_LOW_AMPLITUDE);

    env.setUserHigh(0.5f);  // equal levels: no amplitude to measure against
    env.qmlSrcGet(0).init();
    EXPECT_EQ(run(inverted, MEAS_AMPLITUDE, q), 0.0);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_TRUE(std::isnan(run(inverted, MEAS_NOVERSHOOT, q)));
    EXPECT_EQ(q, QUAL_LOW_AMPLITUDE);
}

// A pulse with a spike above its top and a dip below its base.
std::vector<double> pulseWithOvershoot(double spike, double dip)
{
    std::vector<double> v(400, 0.0);
    for (int i = 100; i < 300; ++i)
        v[i] = 1.0;
    v[101] += spike;
    v[301] -= dip;
    return v;
}

TEST_F(Amplitude, OvershootByMethodAndResolution)
{
    Qual q;
    // The extremes are the levels: nothing to measure beyond them.
    env.setHLMethod(HL_MINMAX);
    Record<double> spiky(pulseWithOvershoot(0.3, 0.2), kDt);
    {
        Measurements lib(spiky.conversion.get(), &env, nullptr, nullptr, 1);
        EXPECT_EQ(run(lib, MEAS_POVERSHOOT, q), 0.0);
        EXPECT_EQ(q, QUAL_INVALID_IN_MINMAX);
        EXPECT_EQ(run(lib, MEAS_NOVERSHOOT, q), 0.0);
        EXPECT_EQ(q, QUAL_INVALID_IN_MINMAX);
    }
    env.setHLMethod(HL_HISTOGRAM);
    // A clean pulse: the peaks lie on the levels, within half a histogram bin.
    Record<double> clean(pulseWithOvershoot(0.0, 0.0), kDt);
    {
        env.qmlSrcGet(0).init();
        Measurements lib(clean.conversion.get(), &env, nullptr, nullptr, 1);
        EXPECT_EQ(run(lib, MEAS_POVERSHOOT, q), 0.0);
        EXPECT_EQ(q, QUAL_LOW_RESOLUTION);
    }
    {
        env.qmlSrcGet(0).init();
        Measurements lib(spiky.conversion.get(), &env, nullptr, nullptr, 1);
        const double high = run(lib, MEAS_HIGH, q), low = run(lib, MEAS_LOW, q);
        ASSERT_NEAR(high, 1.0, 0.01);
        ASSERT_NEAR(low, 0.0, 0.01);
        EXPECT_NEAR(run(lib, MEAS_POVERSHOOT, q), (1.3 - high) * 100 / (high - low), 1e-9);
        EXPECT_EQ(q, QUAL_GOOD);
        EXPECT_NEAR(run(lib, MEAS_NOVERSHOOT, q), (low + 0.2) * 100 / (high - low), 1e-9);
        EXPECT_EQ(q, QUAL_GOOD);
    }
}

TEST_F(Amplitude, OpticalPowerHasNothingToMeasure)
{
    Record<double> r({1, 2, 3}, kDt);
    Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
    Qual q;
    EXPECT_TRUE(std::isnan(run(lib, MEAS_AOPT, q)));
    EXPECT_EQ(q, QUAL_NO_WAVEFORM);
    EXPECT_EQ(lib.fetchMeasQuals(MEAS_AOPTDBM), QUAL_NO_WAVEFORM);
    EXPECT_TRUE(std::isnan(lib.fetchMeasValues(MEAS_AOPTDBM)));
}

// ---- Against numpy ----

// What numpy computes for one record: pulse records integrate the
// piecewise-linear record (null samples filled on the line between their
// neighbours), eye-pattern records sum their non-null samples.
struct Oracle {
    double area, energy, mean, rms, acrms, pk2pk, pover, nover;
};

const char* kOracleScript = R"PY(
import sys
import numpy as np
rows = [l.split() for l in open(sys.argv[1])]
dt, signal, high, low = (float(x) for x in rows[0])
x = np.array([float(v) for v in rows[1]])
ok = ~np.isnan(x)
i = np.arange(len(x))
n = len(x) - 1
if signal == 0:
    y = np.interp(i, i[ok], x[ok])
    a, b = y[:-1], y[1:]
    area = np.trapz(y) * dt
    energy = np.sum((a * a + a * b + b * b) / 3.0) * dt
else:
    area = np.sum(x[ok]) * dt
    energy = np.sum(x[ok] ** 2) * dt
mean = area / (n * dt)
rms = np.sqrt(energy / (n * dt))
acrms = np.sqrt(rms ** 2 - mean ** 2)
v = x[ok]
amp = high - low
print(repr(area), repr(energy), repr(mean), repr(rms), repr(acrms), repr(float(np.ptp(v))),
      repr((v.max() - high) / amp * 100), repr((low - v.min()) / amp * 100))
)PY";

Oracle numpyOracle(const std::vector<double>& volts, uint32_t signal, double high, double low)
{
    char path[] = "/tmp/meas_amplitude_oracle_XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    close(fd);
    {
        std::ofstream out(path);
        out.precision(17);
        out << kDt << " " << signal << " " << high << " " << low << "\n";
        for (double v : volts)
            out << v << " ";
        out << "\n";
    }
    const std::string script = std::string(path) + ".py";
    std::ofstream(script) << kOracleScript;
    // The Debian interpreter, which has the numpy package.
    FILE* pipe = popen(("/usr/bin/python3 " + script + " " + path).c_str(), "r");
    Oracle o{};
    EXPECT_NE(pipe, nullptr);
    const int got = std::fscanf(pipe, "%lf %lf %lf %lf %lf %lf %lf %lf", &o.area, &o.energy, &o.mean, &o.rms,
                                &o.acrms, &o.pk2pk, &o.pover, &o.nover);
    EXPECT_EQ(pclose(pipe), 0) << "numpy oracle failed";
    EXPECT_EQ(got, 8);
    std::remove(path);
    std::remove(script.c_str());
    return o;
}

// Noisy sines and pulses of random parameters, a few null samples in some,
// as doubles and as int16 codes, pulse and eye-pattern records.
TEST_F(Amplitude, AgreesWithNumpyOnRandomRecords)
{
    std::mt19937 rng(20101);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 1.0);
    env.setHLMethod(HL_HISTOGRAM);
    for (int round = 0; round < 12; ++round) {
        const bool pulse = round % 2 == 1, asShort = round % 3 == 0, nulls = round % 4 == 2;
        const uint32_t signal = round % 5 == 4 ? 1u : 0u;
        const int n = 200 + static_cast<int>(u(rng) * 800);
        const double amplitude = 0.2 + u(rng), offset = u(rng) - 0.5, cycles = 1.5 + u(rng) * 6;
        std::vector<double> volts(n);
        for (int i = 0; i < n; ++i) {
            const double phase = std::fmod(i * cycles / n, 1.0);
            const double clean = pulse ? (phase < 0.4 ? amplitude : -amplitude)
                                       : amplitude * std::sin(2 * M_PI * i * cycles / n);
            volts[i] = offset + clean + 0.02 * amplitude * noise(rng);
        }
        if (nulls)
            for (int k = 0; k < 5; ++k)
                volts[1 + static_cast<int>(u(rng) * (n - 2))] = std::nan("");
        std::vector<short> codes;
        if (asShort) {
            // 1 mV codes; the oracle sees the same quantised volts.
            for (double& v : volts) {
                codes.push_back(std::isnan(v) ? kNull16 : static_cast<short>(std::lround(v * 1000)));
                if (!std::isnan(v))
                    v = codes.back() * 1e-3;
            }
        }
        Record<double> fp(volts, kDt);
        Record<short> i16(codes, kDt, 1e-3);
        Conversions_Strategy* s = asShort ? i16.conversion.get() : fp.conversion.get();
        env.setSignalType(signal);
        env.qmlSrcGet(0).init();
        Measurements lib(s, &env, nullptr, nullptr, 1);
        Qual q;
        const double high = run(lib, MEAS_HIGH, q), low = run(lib, MEAS_LOW, q);
        const Oracle o = numpyOracle(volts, signal, high, low);
        // float64 records to 1e-9 relative, int16 ones to a code's volts.
        const auto tol = [&](double v) { return asShort ? 1e-3 : 1e-9 * std::max(1e-3, std::fabs(v)); };
        std::ostringstream what;
        what << "round " << round << (asShort ? " int16" : " float64") << (pulse ? " pulse" : " sine")
             << (nulls ? " with nulls" : "") << " signal " << signal;
        SCOPED_TRACE(what.str());
        EXPECT_NEAR(run(lib, MEAS_AREA, q), o.area, asShort ? 1e-9 : 1e-9 * std::fabs(o.area) + 1e-15);
        EXPECT_NEAR(run(lib, MEAS_ENERGY, q), o.energy, 1e-9 * o.energy);
        EXPECT_NEAR(run(lib, MEAS_MEAN, q), o.mean, tol(o.mean));
        EXPECT_NEAR(run(lib, MEAS_RMS, q), o.rms, tol(o.rms));
        EXPECT_EQ(q, nulls ? QUAL_WARNING : QUAL_GOOD);
        EXPECT_NEAR(run(lib, MEAS_ACRMS, q), o.acrms, tol(o.acrms));
        EXPECT_NEAR(run(lib, MEAS_PEAKTOPEAK, q), o.pk2pk, tol(o.pk2pk));
        EXPECT_NEAR(run(lib, MEAS_AMPLITUDE, q), high - low, 1e-12);
        if (pulse && signal == 0) {
            EXPECT_NEAR(run(lib, MEAS_POVERSHOOT, q), o.pover, 1e-9 * std::fabs(o.pover) + 1e-12);
            EXPECT_NEAR(run(lib, MEAS_NOVERSHOOT, q), o.nover, 1e-9 * std::fabs(o.nover) + 1e-12);
        }
    }
}

}  // namespace
