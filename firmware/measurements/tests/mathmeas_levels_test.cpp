// The levels of the measurement library: the middle of the extremes, top and
// base by the extremes and by the user's levels, and the reference levels by
// each method, with the mid crossing they time.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "measurements/meas_library.h"
#include "run_in_task.h"
#include "waveform/wfm_facade.h"

namespace {

// Runs the level operations of a Measurements library over one synthetic 400-sample float pulse,
// which sits at 0.0, steps to 1.0 and returns. The fixture holds the record and an environment; a
// test puts its settings into the environment, builds a library over both and asks it for levels
// by name. Results live in the environment's list for source 0 and outlast the library, so loops
// that change a setting clear that list before building the next library. Requests that must stop
// the measuring task run through a helper that counts the message in the captured log.
class PulseRecord {
public:
    PulseRecord() : wfm(WFMDATA_VECTOR, 1), samples(400, 0.0f)
    {
        // Samples 100 to 299 are the top, 200 in all; with the two edge samples below, 198 samples
        // stay at 0.0.
        for (size_t i = 100; i < 300; ++i)
            samples[i] = 1.0f;
        // The edge samples are unequal on purpose of the crossing checks: 0.2 before the rise and
        // 0.6 after the top put the mid crossings at 99.375 and about 300.167, not halfway between
        // samples.
        samples[99] = 0.2f;
        samples[300] = 0.6f;
        wfm.setWaveformSizeAndOffsets(EXPLICIT_FP32, 0, static_cast<uint32_t>(samples.size()), 0, 0, 0, 0, 0);
        wfm.setExplicitDimensionScale(1.0, 0, 0);
        wfm.setExplicitDimensionOffset(0.0, 0, 0);
        wfm.setExplicitDimensionUserViewScale(1.0, 0, 0);
        wfm.setImpDimUserViewPointDensity(1, 0, 0);
        wfm.setImplicitDimensionScale(1e-3, 0, 0);
        wfm.setImplicitDimensionOffset(0.0, 0, 0);
        // The address handed over is the vector's own buffer, which a later resize of samples
        // would invalidate.
        wfm.setBegOfCurveStorage(samples.data(), 0, 0);
        wfm.setAccumulatedWfmCnt(1, 0);
        // The strategy is selected from the header, so this comes after the type, scales and
        // storage are set.
        conversion.reset(MathMeas_Select_Conversion_Strategy(&wfm, 0, 0));
    }
    // Declaration order matters at destruction: conversion is declared last and so goes first,
    // while the facade and the samples it was made over still exist.
    WfmFacade wfm;
    std::vector<float> samples;
    std::unique_ptr<Conversions_Strategy> conversion;
};

// Runs body as a task, expects the run to end with 1, and returns how many times text occurs in
// the log. The expectation is non-fatal, so the count comes back even when it fails.
int levelAssertionsOf(const char* text, std::function<void()> body)
{
    // The capture must exist before the body starts, or the message would be missed.
    fwtest::LogCapture log;
    EXPECT_EQ(1, fwtest::runInTaskState(std::move(body))) << "the task stops";
    return log.count(text);
}

// The database's reference methods by their enumerators.
constexpr uint32_t kHighDelta = 0x00694004;
constexpr uint32_t kLowDelta = 0x00698004;

class Levels : public ::testing::Test {
protected:
    double run(Measurements& lib, MathMeas_MeasName name, Qual& q)
    {
        // Presetting the qualifier keeps a good one from the previous request from satisfying the
        // next check.
        q = QUAL_NOTYETCOMPUTED;
        return lib.calcMeasurement(name, &q, nullptr);
    }
    // With the extremes method the pulse has high 1.0 and low 0.0, the base for the expected
    // numbers below; tests of other methods override it.
    void SetUp() override { env.setHLMethod(HL_MINMAX); }
    PulseRecord r;
    MathMeas_Environment env;
};

TEST_F(Levels, ExtremesAndPercentReferencesOfAPulse)
{
    Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
    Qual q;
    EXPECT_EQ(run(lib, MEAS_HIGH, q), 1.0);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_EQ(run(lib, MEAS_LOW, q), 0.0);
    EXPECT_EQ(run(lib, MEAS_MID, q), 0.5);
    EXPECT_EQ(run(lib, MEAS_refAmplitude, q), 1.0);
    EXPECT_EQ(q, QUAL_GOOD);
    // These three are fetched without a request of their own: measuring the reference amplitude
    // has stored them.
    EXPECT_EQ(lib.fetchMeasValues(MEAS_refHigh), 1.0);
    EXPECT_EQ(lib.fetchMeasValues(MEAS_refLow), 0.0);
    EXPECT_NEAR(lib.fetchMeasValues(MEAS_REFLEVEL), 0.5, 1e-7);
    // No reference method is set here, so the defaults apply: 90, 50 and 10 percent of the way
    // from low 0.0 to high 1.0.
    EXPECT_NEAR(run(lib, MEAS_HREF, q), 0.9, 1e-7);
    EXPECT_NEAR(run(lib, MEAS_MREF, q), 0.5, 1e-7);
    EXPECT_NEAR(run(lib, MEAS_LREF, q), 0.1, 1e-7);
    EXPECT_EQ(q, QUAL_GOOD);
    // The mid crossing of the record through those levels: between 99 and 100.
    const double a = r.samples[99], b = r.samples[300];
    // The result is a sample position, not a time, so the 1e-3 sample interval plays no part: 99 +
    // (0.5 - 0.2) / (1.0 - 0.2) = 99.375.
    EXPECT_NEAR(run(lib, MEAS_MCROSS1, q), 99.0 + (0.5 - a) / (1.0 - a), 1e-9);
    EXPECT_EQ(q, QUAL_GOOD);
    EXPECT_NEAR(run(lib, MEAS_MCROSS2, q), 300.0 + (0.5 - b) / (0.0 - b), 1e-9);
}

TEST_F(Levels, ReferenceMethods)
{
    // The same three numbers serve as levels or as offsets, depending on the method. From the high
    // level 1.0 they give 0.85, 1.3 and 1.05; from the low level 0.0 they stay as they are. The
    // middle lies above the high one, so the results also show that levels are neither sorted nor
    // clamped.
    env.setHAbs(-0.15f);
    env.setMAbs(0.3f);
    env.setLAbs(0.05f);
    struct Case {
        uint32_t method;
        double high, mid, low;
    } cases[] = {
        {HL_REF_ABSOLUTE, -0.15, 0.3, 0.05},
        {kHighDelta, 1.0 - 0.15, 1.0 + 0.3, 1.0 + 0.05},
        {kLowDelta, -0.15, 0.3, 0.05},
    };
    for (const Case& c : cases) {
        // Without this, levels stored under the previous method could be answered again.
        env.qmlSrcGet(0).init();
        env.setReferenceMethod(static_cast<HL_RefMethod>(c.method));
        Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
        Qual q;
        EXPECT_NEAR(run(lib, MEAS_HREF, q), c.high, 1e-7) << c.method;
        EXPECT_EQ(q, QUAL_GOOD);
        EXPECT_NEAR(run(lib, MEAS_MREF, q), c.mid, 1e-7) << c.method;
        EXPECT_NEAR(run(lib, MEAS_LREF, q), c.low, 1e-7) << c.method;
    }
    // The middle level from the optical mean, which this library never has:
    // the middle reference fails, the others stay percent levels.
    env.qmlSrcGet(0).init();
    env.setReferenceMethod(static_cast<HL_RefMethod>(2));
    Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
    Qual q;
    EXPECT_TRUE(std::isnan(run(lib, MEAS_MREF, q)));
    EXPECT_EQ(q, QUAL_NO_WAVEFORM);
    EXPECT_TRUE(std::isnan(run(lib, MEAS_MCROSS1, q)));
    EXPECT_EQ(q, QUAL_NO_WAVEFORM) << "the crossing reports the level's error";
    EXPECT_NEAR(run(lib, MEAS_HREF, q), 0.9, 1e-7);
    EXPECT_EQ(q, QUAL_GOOD);
}

TEST_F(Levels, UntrackedLevelsAreTheUsersOwn)
{
    // 0.75 and 0.25 are exact in float, which lets the checks below compare for equality. A
    // tracked side takes the measured 1.0 or 0.0, an untracked one takes these.
    env.setHighAbsolute(0.75f);
    env.setLowAbsolute(0.25f);
    struct Case {
        uint32_t tracking;
        double high, low;
    } cases[] = {
        {0x006A8004, 0.75, 0.25},   // neither
        {MEAStrackHigh, 1.0, 0.25},
        {MEAStrackLow, 0.75, 0.0},
        {MEAStrackBoth, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        env.qmlSrcGet(0).init();
        env.setTracking(static_cast<Tracking_Types>(c.tracking));
        Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
        Qual q;
        EXPECT_EQ(run(lib, MEAS_HIGH, q), c.high) << std::hex << c.tracking;
        EXPECT_EQ(q, QUAL_GOOD);
        EXPECT_EQ(run(lib, MEAS_LOW, q), c.low) << std::hex << c.tracking;
        EXPECT_EQ(q, QUAL_GOOD);
    }
}

// The environment hands only the defined methods; another one stops the
// measuring task with the library's message.
TEST_F(Levels, UnknownMethodsAreFatal)
{
    env.setHLMethod(static_cast<HL_Method>(7));
    EXPECT_EQ(levelAssertionsOf("\"unknown HLmethod type\\n\", 0), file measurements/mathmeas_measurements",
                                [&] {
                                    // The library is built inside the body, so both its
                                    // construction and the request run in the task that stops.
                                    Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
                                    Qual q;
                                    lib.meas_high(&q);
                                }),
              1);
    // The high and low method must be valid again, so that the second body is stopped by the
    // reference method.
    env.setHLMethod(HL_MINMAX);
    env.setReferenceMethod(static_cast<HL_RefMethod>(9));
    EXPECT_EQ(levelAssertionsOf("\"unknown refmethod type\\n\", 0), file measurements/mathmeas_measurements",
                                [&] {
                                    Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
                                    Qual q;
                                    lib.meas_mref(&q);
                                }),
              1);
}

TEST(MeasurementBounds, IndexChecks)
{
    // A histogram index from -129 to 130 is shifted by 129 into 0 to 259; a waveform index from 0
    // to the given last one comes back unchanged. The calls further down go one step past each
    // end.
    EXPECT_EQ(histbound(-129), 0);
    EXPECT_EQ(histbound(130), 259);
    EXPECT_EQ(wfmbound(0, 9), 0);
    EXPECT_EQ(wfmbound(9, 9), 9);
    const char* hist = "histogram index out of bounds\", 0), file measurements/mathmeas_bounds";
    const char* wfm = "waveform index out of bounds\", 0), file measurements/mathmeas_bounds";
    EXPECT_EQ(levelAssertionsOf(hist, [] { histbound(131); }), 1);
    EXPECT_EQ(levelAssertionsOf(hist, [] { histbound(-130); }), 1);
    EXPECT_EQ(levelAssertionsOf(wfm, [] { wfmbound(10, 9); }), 1);
    EXPECT_EQ(levelAssertionsOf(wfm, [] { wfmbound(-1, 9); }), 1);
}

}  // namespace

namespace {

// The histogram's levels of a float pulse are its two levels exactly.
TEST_F(Levels, FloatPulseHistogramLevelsAreExact)
{
    // Both methods must settle on the two crowded levels; the single samples at 0.2 and 0.6 must
    // not move them.
    for (HL_Method m : {HL_AUTO, HL_HISTOGRAM}) {
        env.qmlSrcGet(0).init();
        env.setHLMethod(m);
        Measurements lib(r.conversion.get(), &env, nullptr, nullptr, 1);
        Qual q;
        EXPECT_EQ(run(lib, MEAS_HIGH, q), 1.0) << m;
        EXPECT_EQ(q, QUAL_GOOD) << m;
        EXPECT_EQ(run(lib, MEAS_LOW, q), 0.0) << m;
        EXPECT_EQ(q, QUAL_GOOD) << m;
    }
}

}  // namespace
