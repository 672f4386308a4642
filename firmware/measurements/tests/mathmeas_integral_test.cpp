// Area and energy: integrals between fractional positions, null runs bridged,
// plain sums of eye-pattern records with their pass cache, the cycle
// integrals, and a pixel map's column sums.
#include "measurements/mathmeas_integral.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "measurements/meas_library.h"
#include "meas_record_fixture.h"
#include "run_in_task.h"

namespace {

using meastest::kNull16;
using meastest::Record;

constexpr double kDt = 1e-3;
const double kNaN = std::nan("");

std::vector<double> ramp(int n)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(i);
    return v;
}

class Integral : public ::testing::Test {
protected:
    double run(Measurements& lib, MathMeas_MeasName name, Qual& q)
    {
        q = QUAL_NOTYETCOMPUTED;
        return lib.calcMeasurement(name, &q, nullptr);
    }
    double between(Measurements& lib, double from, double to, IntegrandCode code, Qual& q, int32_t& mask)
    {
        q = QUAL_NOTYETCOMPUTED;
        return lib.integral(from, to, code, &mask, &q);
    }
    MathMeas_Environment env;
};

// The ramp y = i: the exact integrals of the line and of its square, whole or
// fractional ends.
TEST_F(Integral, FractionalEndsIntegrateTheLineExactly)
{
    Record<double> r(ramp(31), kDt);
    Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
    struct Case {
        double from, to;
    } cases[] = {{10.25, 20.75}, {10.0, 20.0}, {10.0, 20.75}, {3.5, 3.75}, {7.0, 7.0}, {0.0, 30.0}};
    for (const Case& c : cases) {
        Qual q;
        int32_t mask = 0;
        EXPECT_NEAR(between(lib, c.from, c.to, INTEGRAND_VALUE, q, mask), (c.to * c.to - c.from * c.from) / 2 * kDt,
                    1e-12)
            << c.from << ".." << c.to;
        EXPECT_EQ(q, QUAL_GOOD);
        EXPECT_EQ(mask, SC_VALID);
        EXPECT_NEAR(between(lib, c.from, c.to, INTEGRAND_SQUARE, q, mask),
                    (std::pow(c.to, 3) - std::pow(c.from, 3)) / 3 * kDt, 1e-9)
            << c.from << ".." << c.to;
    }
    Qual q;
    int32_t mask = 0;
    EXPECT_NEAR(between(lib, 10.25, 20.75, INTEGRAND_VALUE, q, mask), 162.75 * kDt, 1e-12);
    // The pieces at the ends alone.
    EXPECT_DOUBLE_EQ(r.conversion->sliver(10, 10.25, 11, INTEGRAND_VALUE), 7.96875);
    EXPECT_DOUBLE_EQ(r.conversion->sliver(20, 20.75, 21, INTEGRAND_VALUE), 5.21875);
    EXPECT_EQ(r.conversion->sliver(20, 21.0, 21, INTEGRAND_VALUE), 0.0);
}

TEST_F(Integral, OutsideTheGateOrReversedIsAnInvalidGate)
{
    Record<double> r(ramp(31), kDt);
    Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
    lib.setMeasurement(MEAS_STARTGATE, 5.0, QUAL_GOOD);
    lib.setMeasurement(MEAS_ENDGATE, 25.0, QUAL_GOOD);
    for (auto [from, to] : {std::pair{4.5, 10.0}, {10.0, 25.5}, {12.0, 11.0}, {kNaN, 10.0}}) {
        Qual q;
        int32_t mask = 0;
        EXPECT_TRUE(std::isnan(between(lib, from, to, INTEGRAND_VALUE, q, mask)));
        EXPECT_EQ(q, QUAL_INVALID_GATE) << from << ".." << to;
    }
}

// Null runs count as the line between their neighbours, in both sample types;
// a null at an end extends the nearest value flat.
TEST_F(Integral, NullRunsAreBridgedByTheLineBetweenTheirNeighbours)
{
    const double n = kNaN;
    struct Case {
        std::vector<double> volts;
        double area, energy;  // in units (squared) x samples over the whole record
    } cases[] = {
        // 1, (1.5, 2, 2.5), 3: the line 1 + x/2 over 0..4
        {{1, n, n, n, 3}, 8.0, 2.0 / 3 * (27 - 1)},
        // 1, (2), 3, (4), 5: the line 1 + x over 0..4
        {{1, n, 3, n, 5}, 12.0, (125 - 1) / 3.0},
        // a null first sample: flat from sample 1 back to 0
        {{n, 2, 4}, 2 + 3, 4 + (16 + 8 + 4) / 3.0},
    };
    for (const Case& c : cases) {
        std::vector<short> codes;
        for (double v : c.volts)
            codes.push_back(std::isnan(v) ? kNull16 : static_cast<short>(v * 1000));
        Record<double> fp(c.volts, kDt);
        Record<short> i16(codes, kDt, 1e-3);
        for (Conversions_Strategy* s : {fp.conversion.get(), i16.conversion.get()}) {
            env.qmlSrcGet(0).init();
            Measurements lib(s, &env, nullptr, nullptr, 1);
            Qual q;
            EXPECT_NEAR(run(lib, MEAS_AREA, q), c.area * kDt, 1e-12) << c.volts.size();
            EXPECT_EQ(q, QUAL_WARNING) << "nulls met";
            EXPECT_EQ(static_cast<int>(lib.fetchMeasValues(MEAS_SAMPLECODE)) & SC_NULL, SC_NULL);
            EXPECT_NEAR(run(lib, MEAS_ENERGY, q), c.energy * kDt, 1e-9);
            EXPECT_EQ(q, QUAL_WARNING);
        }
    }
}

TEST_F(Integral, OnlyNullSamplesAreANullWaveform)
{
    Record<short> r({kNull16, kNull16, kNull16, kNull16});
    for (uint32_t signal : {0u, 1u}) {
        env.setSignalType(signal);
        env.qmlSrcGet(0).init();
        Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
        Qual q;
        for (MathMeas_MeasName name : {MEAS_AREA, MEAS_ENERGY, MEAS_MEAN, MEAS_RMS}) {
            EXPECT_TRUE(std::isnan(run(lib, name, q)));
            EXPECT_EQ(q, QUAL_NULL_WAVEFORM) << name;
        }
    }
}

// A constant 1 V over samples 0..100: the trapezoid of a pulse record, the
// plain sum of an eye-pattern record with both ends in full (and so a mean one
// sample's worth high, as the eye-pattern mean is defined).
TEST_F(Integral, PulseRecordsTrapezoidEyePatternRecordsSum)
{
    Record<double> r(std::vector<double>(101, 1.0), kDt);
    struct Case {
        uint32_t signal;
        double area, mean;
    } cases[] = {{0, 100, 1.0}, {1, 101, 1.01}, {2, 101, 1.01}};
    for (const Case& c : cases) {
        env.setSignalType(c.signal);
        env.qmlSrcGet(0).init();
        Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
        Qual q;
        EXPECT_NEAR(run(lib, MEAS_AREA, q), c.area * kDt, 1e-12) << c.signal;
        EXPECT_EQ(q, QUAL_GOOD);
        EXPECT_NEAR(run(lib, MEAS_ENERGY, q), c.area * kDt, 1e-12) << c.signal;
        EXPECT_NEAR(run(lib, MEAS_MEAN, q), c.mean, 1e-12) << c.signal;
        EXPECT_EQ(q, QUAL_GOOD);
        EXPECT_EQ(run(lib, MEAS_RMS, q), 1.0) << "a constant: its level";
        EXPECT_EQ(run(lib, MEAS_ACRMS, q), 0.0);
    }
}

// The gate's sums of an eye-pattern record are computed once a pass: the
// energy after the area reads the cached pair, not the samples again.
TEST_F(Integral, EyePatternGateSumsAreCachedForThePass)
{
    Record<double> r({1, 2, 3, 4}, kDt);
    env.setSignalType(1);
    Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
    Qual q;
    EXPECT_NEAR(run(lib, MEAS_AREA, q), 10 * kDt, 1e-12);
    EXPECT_EQ(lib.fetchMeasQuals(MEAS_GATESUM), QUAL_GOOD);
    EXPECT_EQ(lib.fetchMeasValues(MEAS_GATESUM), 10.0);
    EXPECT_EQ(lib.fetchMeasValues(MEAS_GATESUMSQ), 30.0);
    EXPECT_EQ(lib.fetchMeasQuals(MEAS_GATESUMSQ), SC_VALID) << "the sample kinds met";
    r.samples[2] = 100.0;
    EXPECT_NEAR(run(lib, MEAS_ENERGY, q), 30 * kDt, 1e-12) << "served from the pass's sums";
    env.qmlSrcGet(0).init();
    EXPECT_NEAR(run(lib, MEAS_ENERGY, q), (1 + 4 + 10000 + 16) * kDt, 1e-9) << "a new pass sums again";
}

// The cycle integrals run between the first and third mid crossing; the
// cycle means divide by the period between them.
TEST_F(Integral, CycleIntegralsMeansAndTheirMissingCycle)
{
    Record<double> r(ramp(41), kDt);
    Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
    lib.setMeasurement(MEAS_MCROSS1, 10.5, QUAL_GOOD);
    lib.setMeasurement(MEAS_MCROSS3, 30.5, QUAL_GOOD);
    Qual q;
    const double area = (30.5 * 30.5 - 10.5 * 10.5) / 2, energy = (std::pow(30.5, 3) - std::pow(10.5, 3)) / 3;
    EXPECT_NEAR(run(lib, MEAS_CAREA, q), area * kDt, 1e-12);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_NEAR(run(lib, MEAS_CENERGY, q), energy * kDt, 1e-9);
    EXPECT_NEAR(run(lib, MEAS_CMEAN, q), area / 20, 1e-12);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_NEAR(run(lib, MEAS_CRMS, q), std::sqrt(energy / 20), 1e-9);
    EXPECT_NEAR(run(lib, MEAS_CACRMS, q), std::sqrt(energy / 20 - area * area / 400), 1e-6);
    EXPECT_EQ(q, QUAL_GOOD);

    // No third crossing: no period for any of them.
    env.qmlSrcGet(0).init();
    lib.setMeasurement(MEAS_MCROSS1, 10.5, QUAL_GOOD);
    lib.setMeasurement(MEAS_MCROSS3, kNaN, QUAL_NO_MIDREF_CROSS);
    for (MathMeas_MeasName name : {MEAS_CAREA, MEAS_CENERGY, MEAS_CMEAN, MEAS_CRMS, MEAS_CACRMS}) {
        EXPECT_TRUE(std::isnan(run(lib, name, q)));
        EXPECT_EQ(q, QUAL_NO_PERIOD) << name;
    }

    // A zero period: the cycle mean is the value at the cycle's start.
    env.qmlSrcGet(0).init();
    lib.setMeasurement(MEAS_MCROSS1, 12.25, QUAL_GOOD);
    lib.setMeasurement(MEAS_MCROSS3, 12.25, QUAL_GOOD);
    EXPECT_DOUBLE_EQ(run(lib, MEAS_CMEAN, q), 12.25);
    EXPECT_EQ(q, QUAL_GOOD);
    for (MathMeas_MeasName name : {MEAS_CRMS, MEAS_CACRMS}) {
        EXPECT_TRUE(std::isnan(run(lib, name, q)));
        EXPECT_EQ(q, QUAL_NO_PERIOD) << name;
    }
}

// A pixel map sums its column means, the two end columns at half weight;
// columns without hits are made up for by scaling to the full width, and the
// sums then say samples were missing.
TEST_F(Integral, PixelMapColumnsAreSamplesEmptyOnesScaledFor)
{
    constexpr int kRow = 120;
    for (int every : {1, 2}) {
        meastest::PixelMap map;
        for (int c = 0; c < 500; c += every)
            map.at(c, kRow) = 7;
        MathMeas_Environment_Manager manager;
        PixmapYT_Measurements lib(map.s.get(), manager.fetchCurrentEnvironment(), &manager, nullptr);
        Qual q;
        const double level = meastest::PixelMap::value(kRow), dt = 1e-9;
        EXPECT_NEAR(run(lib, MEAS_AREA, q), level * 499 * dt, 1e-20) << every;
        EXPECT_EQ(q, every == 1 ? QUAL_GOOD : QUAL_WARNING) << every;
        EXPECT_NEAR(run(lib, MEAS_ENERGY, q), level * level * 499 * dt, 1e-20) << every;
        EXPECT_NEAR(run(lib, MEAS_MEAN, q), level, 1e-12) << every;
        EXPECT_NE(lib.fetchMeasQuals(MEAS_GATESUM), QUAL_NOTYETCOMPUTED) << "the pass keeps the gate's sums";
    }
    // A one-column gate: the mean is that column's hit-weighted level.
    {
        meastest::PixelMap map;
        map.at(40, kRow) = 3;
        map.at(40, 80) = 1;
        MathMeas_Environment_Manager manager;
        PixmapYT_Measurements lib(map.s.get(), manager.fetchCurrentEnvironment(), &manager, nullptr);
        lib.setMeasurement(MEAS_STARTGATE, 40.0, QUAL_GOOD);
        lib.setMeasurement(MEAS_ENDGATE, 40.0, QUAL_GOOD);
        Qual q;
        const double expected = (3 * meastest::PixelMap::value(kRow) + meastest::PixelMap::value(80)) / 4;
        EXPECT_NEAR(run(lib, MEAS_MEAN, q), expected, 1e-12);
        EXPECT_EQ(q, QUAL_GOOD);
    }
    // No hits at all: nothing to sum.
    meastest::PixelMap empty;
    MathMeas_Environment_Manager manager;
    PixmapYT_Measurements lib(empty.s.get(), manager.fetchCurrentEnvironment(), &manager, nullptr);
    Qual q;
    EXPECT_TRUE(std::isnan(run(lib, MEAS_AREA, q)));
    EXPECT_TRUE(qualIsError(q)) << q;
}

TEST_F(Integral, AnUnknownIntegrandStopsTheTask)
{
    Record<double> r(ramp(4), kDt);
    fwtest::LogCapture log;
    EXPECT_EQ(1, fwtest::runInTaskState([&] { r.conversion->sliver(0, 0.5, 1, static_cast<IntegrandCode>(2)); }))
        << "the task stops";
    EXPECT_EQ(log.count("file measurements/mathmeas_integral, line"), 1);
}

}  // namespace
