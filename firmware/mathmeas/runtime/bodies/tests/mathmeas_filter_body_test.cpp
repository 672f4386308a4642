// FILTER: the boxcar width from the rise time, the running-sum passes against
// a direct mean, the null repair, the span around pre- and post-charge points,
// each frame of a segmented record through the code-block executor, and the
// cost that does not grow with the width.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "code_body_fixture.h"
#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/compiler/mathmeas_resource_adaptors.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/runtime/bodies/mathmeas_accumulating_bodies.h"
#include "mathmeas/runtime/bodies/mathmeas_template_bodies.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "mathmeas/runtime/mathmeas_rtl_code.h"
#include "mathmeas/runtime/mathmeas_templates.h"
#include "run_in_task.h"
#include "waveform/wfm_facade.h"

namespace filtertest {

const float kNaNf = std::numeric_limits<float>::quiet_NaN();

// A float record of pre + points + post samples over its own buffer.
class Record {
public:
    Record(uint32_t points, uint32_t pre = 0, uint32_t post = 0, double dt = 1e-9)
        : wfm(WFMDATA_VECTOR, 1), samples(pre + points + post + 4, -7.0f)
    {
        wfm.setWaveformSizeAndOffsets(EXPLICIT_FP32, pre, points, post, 0, 0, 0, 0);
        wfm.setBegOfCurveStorage(samples.data(), 0, 0);
        wfm.setExplicitDimensionScale(1.0, 0, 0);
        wfm.setExplicitDimensionOffset(0.0, 0, 0);
        wfm.setImplicitDimensionScale(dt, 0, 0);
    }
    WfmFacade wfm;
    std::vector<float> samples;   // from the start of storage
};

// The reference: the mean of src over [i - before, i + after] clipped to the record.
std::vector<float> directMean(const std::vector<float>& src, int before, int after)
{
    const int n = static_cast<int>(src.size());
    std::vector<float> out(src.size());
    for (int i = 0; i < n; ++i) {
        double sum = 0;
        const int lo = std::max(0, i - before), hi = std::min(n - 1, i + after);
        for (int k = lo; k <= hi; ++k)
            sum += src[k];
        out[i] = static_cast<float>(sum / (hi - lo + 1));
    }
    return out;
}

std::vector<float> smooth(const std::vector<float>& src, uint32_t mode, uint32_t h)
{
    std::vector<float> dst(src.size(), -1.0f);
    math_fsmoothFloatToFloat(src.data(), dst.data(), mode, h, static_cast<uint32_t>(src.size()));
    return dst;
}

// Runs the body on source, scratch and output records as the compiled program
// stacks them; rise time and mode through the environment.
class FilterRun {
public:
    FilterRun(double risetime, uint32_t mode) : context(nullptr, nullptr, nullptr), stack(16)
    {
        environment.setFilterRisetime(risetime);
        environment.setFilterMode(mode);
        context.pExecutionStack = &stack;
        context.pCurrentEnvironment = &environment;
        context.ulNumberOfFrames = 1;
    }
    ~FilterRun() { context.pExecutionStack = nullptr; }
    GenericResourceAdaptor* run(Record& source, Record& scratch, Record& output)
    {
        VectorSourceAdaptor src(&context, &source.wfm);
        GenericWaveformAdaptor tmp(&context, &scratch.wfm, nullptr, nullptr);
        GenericWaveformAdaptor out(&context, &output.wfm, nullptr, nullptr);
        stack.push(&src);
        stack.push(&tmp);
        stack.push(&out);
        MathMeasFilter body(MATHMEAS_FILTER_CAPABILITIES);
        body.scNonThreaded(context);
        EXPECT_EQ(stack.MathMeasStackDepth(), 1);
        GenericResourceAdaptor* top = stack.pgraPop();
        EXPECT_EQ(top, &out) << "the output goes back on the stack";
        return top;
    }
    MathMeas_Environment environment;
    SnipletContext context;
    MathMeasStack stack;
};

void put(Record& r, const std::vector<float>& values, uint32_t from = 0)
{
    std::copy(values.begin(), values.end(), r.samples.begin() + from);
}

TEST(Filter, TheWidthComesFromTheRiseTimeAndTheRecord)
{
    struct Case {
        double risetime, dt;
        uint32_t len, width;
    } cases[] = {
        {1.10557e-6, 1e-9, 100000, 1001},      // x = 1000: half-width 500
        {1.4 * 1.10557e-9, 1e-9, 100, 1},      // x < 1.5: no smoothing
        {2.5 * 1.10557e-9, 1e-9, 100, 3},      // half to even, then odd
        {3.5 * 1.10557e-9, 1e-9, 100, 5},
        {20 * 1.10557e-9, 1e-9, 10, 9},        // beyond the record: len - 1
        {0.0, 1e-9, 10, 1},
        {-1e-6, 1e-9, 10, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mathmeasFilterWidth(c.risetime, c.dt, c.len), c.width) << c.risetime;
}

TEST(Filter, APassIsTheClippedMeanOfItsWindowInEitherMode)
{
    std::vector<float> step(40, 0.0f);
    std::fill(step.begin() + 20, step.end(), 1.0f);
    for (uint32_t h : {1u, 3u, 7u}) {
        SCOPED_TRACE(h);
        const std::vector<float> centred = smooth(step, MATHcentered, h);
        const std::vector<float> shifted = smooth(step, MATHshifted, h);
        const std::vector<float> wantCentred = directMean(step, h, h);
        const std::vector<float> wantShifted = directMean(step, 2 * h, 0);
        for (size_t i = 0; i < step.size(); ++i) {
            EXPECT_NEAR(centred[i], wantCentred[i], 1e-6) << i;
            EXPECT_NEAR(shifted[i], wantShifted[i], 1e-6) << i;
        }
        // The first centred output: the mean of the first h + 1 samples.
        std::vector<float> ramp(20);
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = static_cast<float>(i * i);
        double first = 0;
        for (uint32_t k = 0; k <= h; ++k)
            first += ramp[k];
        EXPECT_FLOAT_EQ(smooth(ramp, MATHcentered, h)[0], static_cast<float>(first / (h + 1)));
    }
    // Half-width 0 is 1; a half-width past half the record is capped at n / 2 - 1.
    const std::vector<float> six = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(smooth(six, MATHcentered, 0), smooth(six, MATHcentered, 1));
    EXPECT_EQ(smooth(six, MATHcentered, 50), smooth(six, MATHcentered, 2));
    // Two or three samples leave no room for a window: a copy.
    EXPECT_EQ(smooth({1, 5}, MATHcentered, 4), (std::vector<float>{1, 5}));
    EXPECT_EQ(smooth({1, 5, 9}, MATHshifted, 4), (std::vector<float>{1, 5, 9}));
    EXPECT_EQ(smooth({3}, MATHcentered, 1), (std::vector<float>{3}));
    // No samples: nothing is written.
    float untouched = 42.0f;
    math_fsmoothFloatToFloat(&untouched, &untouched, MATHcentered, 1, 0);
    EXPECT_EQ(untouched, 42.0f);
}

TEST(Filter, AnotherModeStopsTheTaskWithTheFiltersAssertion)
{
    fwtest::LogCapture log;
    const std::vector<float> src = {1, 2, 3, 4, 5, 6};
    std::vector<float> dst(6);
    EXPECT_EQ(1, fwtest::runInTaskState([&] { math_fsmoothFloatToFloat(src.data(), dst.data(), 0x123, 1, 6); }));
    EXPECT_EQ(log.count("Assertion failed: 0, file mathmeas/mathmeas_filter, line 258"), 1);
}

TEST(Filter, InvalidSamplesAreInterpolatedBetweenValidOnes)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::vector<float> in, out;
    } cases[] = {
        {{0, 0, kNaNf, kNaNf, 3}, {0, 0, 1, 2, 3}},
        {{kNaNf, 5, 7}, {5, 5, 7}},
        {{4, kNaNf, kNaNf}, {4, 4, 4}},
        {{2, inf, -inf, 8}, {2, 4, 6, 8}},
        {{-inf, kNaNf, 1, kNaNf, 2, inf}, {1, 1, 1, 1.5, 2, 2}},
    };
    SnipletContext context(nullptr, nullptr, nullptr);
    for (const Case& c : cases) {
        Record r(static_cast<uint32_t>(c.in.size()));
        put(r, c.in);
        VectorSourceAdaptor src(&context, &r.wfm);
        src.setRecordAccessInfo(0, 0);
        std::vector<float> out(c.in.size(), -1.0f), copy(c.in.size(), -1.0f);
        auto* cursor = static_cast<SamplePtr<double>*>(src.pSamplePtrGet());
        math_interpolateSampleToFloat(cursor, out.data(), static_cast<uint32_t>(out.size()));
        EXPECT_EQ(out, c.out);
        // The plain copy keeps every special value.
        math_fsmoothIdentity(cursor, copy.data(), static_cast<uint32_t>(copy.size()));
        for (size_t i = 0; i < copy.size(); ++i)
            EXPECT_TRUE(std::memcmp(&copy[i], &c.in[i], sizeof(float)) == 0 ||
                        (std::isnan(copy[i]) && std::isnan(c.in[i])))
                << i;
    }
    // No valid sample at all: the raw values stay.
    Record none(3);
    put(none, {kNaNf, inf, kNaNf});
    VectorSourceAdaptor src(&context, &none.wfm);
    std::vector<float> out(3, -1.0f);
    math_interpolateSampleToFloat(static_cast<SamplePtr<double>*>(src.pSamplePtrGet()), out.data(), 3);
    EXPECT_TRUE(std::isnan(out[0]) && out[1] == inf && std::isnan(out[2]));
}

TEST(Filter, TheBodySmoothsTheRepairedRecordTwiceAndDelaysByTwoHalfWidthsWhenShifted)
{
    constexpr uint32_t n = 200;
    std::vector<float> step(n, 0.0f);
    std::fill(step.begin() + 100, step.end(), 1.0f);
    step[50] = kNaNf;   // repaired to 0 before smoothing
    const double risetime = 11 * 1.10557e-9;   // W = 11, h = 5
    constexpr int h = 5;
    std::vector<float> centred, shifted;
    for (uint32_t mode : {MATHcentered, MATHshifted}) {
        Record source(n), scratch(n), output(n);
        put(source, step);
        FilterRun(risetime, mode).run(source, scratch, output);
        std::vector<float> repaired = step;
        repaired[50] = 0.0f;
        const std::vector<float> want = mode == MATHcentered
                                            ? directMean(directMean(repaired, h, h), h, h)
                                            : directMean(directMean(repaired, 2 * h, 0), 2 * h, 0);
        for (uint32_t i = 0; i < n; ++i)
            ASSERT_NEAR(output.samples[i], want[i], 1e-6) << i;
        EXPECT_EQ(output.samples[n], -7.0f) << "nothing past the record";
        (mode == MATHcentered ? centred : shifted).assign(output.samples.begin(), output.samples.begin() + n);
    }
    // The centred edge is symmetric about the step; the shifted one is it, 2h later.
    for (int k = 0; k < 2 * h; ++k)
        EXPECT_NEAR(centred[100 + k] + centred[99 - k], 1.0f, 1e-6) << k;
    EXPECT_NEAR(centred[99], 0.5f - 1.0f / 22, 1e-6);
    for (uint32_t i = 4 * h; i + 2 * h < n; ++i)
        EXPECT_NEAR(shifted[i + 2 * h], centred[i], 1e-6) << i;
}

TEST(Filter, TheSpanCoversPreAndPostChargeOnlyWhereTheCountsAgree)
{
    const double risetime = 3 * 1.10557e-9;   // W = 3, h = 1
    // Equal counts: pre, data and post are filtered as one span from the
    // start of both storages.
    {
        Record source(4, 2, 1), scratch(4, 2, 1), output(4, 2, 1);
        put(source, {10, 20, 30, 40, 50, 60, 70});
        FilterRun(risetime, MATHcentered).run(source, scratch, output);
        const std::vector<float> want = directMean(directMean({10, 20, 30, 40, 50, 60, 70}, 1, 1), 1, 1);
        for (int i = 0; i < 7; ++i)
            EXPECT_NEAR(output.samples[i], want[i], 1e-5) << i;
        EXPECT_EQ(output.samples[7], -7.0f);
    }
    // Different pre-charge counts: the output's data starts after its own
    // pre-charge points and lines up with the source's first data sample.
    {
        Record source(4, 3), scratch(4, 1), output(4, 1);
        put(source, {-100, -100, -100, 10, 20, 30, 40});
        FilterRun(risetime, MATHcentered).run(source, scratch, output);
        const std::vector<float> want = directMean(directMean({10, 20, 30, 40}, 1, 1), 1, 1);
        EXPECT_EQ(output.samples[0], -7.0f) << "the output's pre-charge point stays";
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(output.samples[1 + i], want[i], 1e-5) << i;
    }
    // Records of other lengths: the output's record length from the start.
    {
        Record source(6), scratch(4), output(4);
        put(source, {1, 2, 3, 4, 90, 90});
        FilterRun(risetime, MATHcentered).run(source, scratch, output);
        const std::vector<float> want = directMean(directMean({1, 2, 3, 4}, 1, 1), 1, 1);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(output.samples[i], want[i], 1e-5) << i;
    }
}

TEST(Filter, ShortRecordsAreCopiedAndAnEmptySpanIsLeftAlone)
{
    const double risetime = 1e-3;   // far beyond every record
    // One sample: W 0; two: W 1 (a copy, no repair); three: a repaired copy.
    struct Case {
        std::vector<float> in, out;
    } cases[] = {{{5}, {5}}, {{1, 4}, {1, 4}}, {{1, kNaNf, 3}, {1, 2, 3}}};
    for (const Case& c : cases) {
        const uint32_t n = static_cast<uint32_t>(c.in.size());
        Record source(n), scratch(n), output(n);
        put(source, c.in);
        FilterRun(risetime, MATHcentered).run(source, scratch, output);
        EXPECT_EQ(std::vector<float>(output.samples.begin(), output.samples.begin() + n), c.out) << n;
    }
    Record source(0), scratch(0), output(0);
    FilterRun(risetime, MATHcentered).run(source, scratch, output);
    EXPECT_EQ(output.samples[0], -7.0f);
    // A record without a valid sample is smoothed as it is.
    Record bad(8), badScratch(8), badOut(8);
    put(bad, std::vector<float>(8, kNaNf));
    FilterRun(3 * 1.10557e-9, MATHcentered).run(bad, badScratch, badOut);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(std::isnan(badOut.samples[i])) << i;
}

// A segmented float record: frames of pre + points samples, each over its own
// stretch of one buffer (a guard sample after every frame).
class Frames {
public:
    Frames(uint32_t frames, uint32_t points, uint32_t pre, uint32_t acquired)
        : wfm(frames), stride(pre + points + 1), samples(frames * stride, -7.0f)
    {
        for (uint32_t f = 0; f < frames; ++f) {
            wfm.setWaveformSizeAndOffsets(EXPLICIT_FP32, pre, points, 0, 0, 0, f, 0);
            wfm.setBegOfCurveStorage(&samples[f * stride], f, 0);
        }
        wfm.setExplicitDimensionScale(1.0, 0, 0);
        wfm.setExplicitDimensionOffset(0.0, 0, 0);
        wfm.setImplicitDimensionScale(1e-9, 0, 0);
        wfm.setNumberOfAcquiredTrevanishs(acquired, 0);
    }
    std::vector<float> frame(uint32_t f, uint32_t n) const
    {
        return std::vector<float>(samples.begin() + f * stride, samples.begin() + f * stride + n);
    }
    WfmFacade wfm;
    uint32_t stride;
    std::vector<float> samples;
};

// The block a compiled FILTER gets: source, scratch and output pushed per
// acquisition, the body in the non-threaded list; one executor run filters
// every acquired frame of the segmented source into the same frame of the
// output, pre-charge points included where the counts agree, and leaves the
// frames not acquired alone.
TEST(Filter, TheExecutorFiltersEveryAcquiredFrameOnItsOwn)
{
    if (ptcbMathMeasFilter == nullptr)
        MathMeasCreateFilterCB();
    constexpr uint32_t points = 40, pre = 1, frames = 3, acquired = 2;
    constexpr uint32_t span = pre + points;
    constexpr int h = 2;   // W = 5
    Frames source(frames, points, pre, acquired), scratch(frames, points, pre, frames),
        output(frames, points, pre, frames);
    // Frame f: a step at 10 + 10 f from f + 1 to -(f + 1), one null in frame 1.
    for (uint32_t f = 0; f < frames; ++f)
        for (uint32_t i = 0; i < span; ++i)
            source.samples[f * source.stride + i] = i < 10 + 10 * f ? f + 1.0f : -(f + 1.0f);
    source.samples[1 * source.stride + 5] = kNaNf;

    MathMeas_Environment_Manager manager;
    MathMeas_Environment* environment = manager.fetchCurrentEnvironment();
    environment->setFilterRisetime((2 * h + 1) * 1.10557e-9);
    environment->setFilterMode(MATHcentered);
    codetest::Prototypes prototypes;
    MathMeasGenericSource operand(MATHMEAS_OPERAND_CAPABILITIES, 0);
    MathMeasLocalTemp temporary(MATHMEAS_OPERAND_CAPABILITIES, 0);
    const uint16_t ids[] = {prototypes.add(operand.create(0)), prototypes.add(temporary.create(0)),
                            prototypes.add(temporary.create(1)), prototypes.add(ptcbMathMeasFilter->clone())};
    const uint16_t size = 4;
    MathMeasCodeBlockSet* blocks = MathMeasCodeBlockMgr::generateASetOfCodeBlocks(nullptr, &size, 1);
    blocks->generateCode(ids, size, 0, ~0u);
    auto program = std::make_unique<MathMeas_RTL_Data>();
    program->MathMeas_SetTargetNumberOfDimensions(1);
    program->MathMeas_SetTargetRecordLength(points, 0);
    codetest::Header target(WFMSET_TREVANISH, frames, frames);
    WfmFacade* sources[] = {&source.wfm};
    MathMeasSources s(sources, nullptr, 1);
    s.ppwfTemporaries[0] = &scratch.wfm;
    s.ppwfTemporaries[1] = &output.wfm;
    manager.executeCode(&target, &s, nullptr, program.get(), blocks, 5);
    manager.executeCode(&target, &s, nullptr, program.get(), blocks, 0);
    blocks->throwawayCode();
    MathMeasCodeBlockMgr::deleteASetOfCodeBlocks(blocks);

    for (uint32_t f = 0; f < acquired; ++f) {
        SCOPED_TRACE(f);
        std::vector<float> repaired = source.frame(f, span);
        if (f == 1)
            repaired[5] = 2.0f;   // between its neighbours, both 2
        const std::vector<float> want = directMean(directMean(repaired, h, h), h, h);
        const std::vector<float> got = output.frame(f, span + 1);
        for (uint32_t i = 0; i < span; ++i)
            ASSERT_NEAR(got[i], want[i], 1e-5) << i;
        EXPECT_EQ(got[span], -7.0f) << "nothing past the frame";
        // The edge is centred on this frame's own step.
        const uint32_t step = 10 + 10 * f;
        EXPECT_NEAR(got[step] + got[step - 1], 0.0f, 1e-5);
    }
    EXPECT_EQ(output.frame(2, span + 1), std::vector<float>(span + 1, -7.0f)) << "a frame not acquired";
}

TEST(Filter, AWideWindowCostsNoMoreThanANarrowOne)
{
    constexpr uint32_t n = 1000000;
    Record source(n), scratch(n), output(n);
    for (uint32_t i = 0; i < n; ++i)
        source.samples[i] = static_cast<float>(std::sin(i * 1e-3));
    // This thread's processor time: on a busy machine the wall clock also counts
    // the time other processes had the processor.
    auto threadSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
    };
    auto best = [&](uint32_t width) {
        double fastest = 1e9;
        for (int k = 0; k < 3; ++k) {
            const double t0 = threadSeconds();
            FilterRun(width * 1.10557e-9, MATHcentered).run(source, scratch, output);
            fastest = std::min(fastest, threadSeconds() - t0);
        }
        return fastest;
    };
    const double narrow = best(11);
    const double wide = best(100001);
    EXPECT_LE(wide, 2 * narrow) << "W 11: " << narrow << " s, W 100001: " << wide << " s";
}

}  // namespace filtertest
