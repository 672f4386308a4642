// The acquisition's interpolation record: where the first real sample lands in the
// slot's lead-in, what the timebase's update makes of a ratio, the type, the style
// and the segment count (a bridge-overrunning count is refused), the per-call
// set-up of the driver (plain first acquisition, merged later ones) and the
// diagnostic prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acquisition/acq_interp.h"
#include "acquisition/acq_interp_filter.h"
#include "acquisition/interp_lib.h"
#include "acquisition/move_acq.h"

namespace {

constexpr int32_t DSYsincFilter = 0x000D0004;
constexpr int32_t DSYlinearFilter = 0x000CC004;
constexpr int32_t DSYvectorStyle = 0x000D8004;
constexpr int32_t DSYintensifiedRealStyle = 0x000C8004;

class AcqInterp : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (acqSinxFilter[0] == nullptr)
            initForAcqDeskewInterp();
        initAcqInterp(&acqInterpArgs);
        for (uint32_t& c : rtTrigCnt)
            c = 0;
    }
};

TEST_F(AcqInterp, OutputStartIndexPutsTheTriggerOnTheLeadInEnd)
{
    struct Case {
        double tfraction;
        float pNorm, ratio;
        int16_t preBuf, index, subtract;
    } cases[] = {
        {0.5, 0.0f, 4.0f, 800, 798, 0},
        {1.0, 0.0f, 4.0f, 800, 800, 0},
        {0.75, -0.5f, 8.0f, 800, 794, 1},   // 2 + (-4): one sample taken off
        {1.5, 0.0f, 4.0f, 800, 794, 0},     // negative total with pNorm >= 0
        {0.0, 0.0f, 4.0f, 2, 0, 0},         // clamped at the buffer's start
    };
    for (const Case& c : cases) {
        int16_t subtract = 7;
        EXPECT_EQ(c.index, acqInterpGetOutputStartIndex(&subtract, c.preBuf, c.tfraction, c.pNorm, c.ratio))
            << c.tfraction << " " << c.pNorm << " " << c.ratio;
        EXPECT_EQ(c.subtract, subtract) << c.tfraction << " " << c.pNorm;
    }
}

TEST_F(AcqInterp, UpdateDecomposesTheRatioAndChoosesTheFilter)
{
    struct Case {
        float ratio;
        int32_t type, style;
        int16_t segments;
        int16_t L, D, isInterp, isSinx, S, precharge, realsOnly;
    } cases[] = {
        {2.5f, DSYsincFilter, DSYvectorStyle, 10, 5, 2, 1, 1, 10, 4, 0},
        {1.0f, DSYsincFilter, DSYvectorStyle, 10, 1, 1, 0, 1, 10, 4, 0},
        {1.75f, DSYlinearFilter, DSYvectorStyle, 10, 7, 4, 1, 0, 10, 4, 0},
        {1.1f, DSYsincFilter, DSYvectorStyle, 10, 11, 10, 1, 1, 12, 5, 0},    // D 10: 12 segments
        {1.05f, DSYsincFilter, DSYvectorStyle, 10, 21, 20, 1, 0, 10, 4, 0},   // D above 16: linear
        {4.0f, DSYsincFilter, DSYintensifiedRealStyle, 4, 4, 1, 1, 1, 4, 1, 1},
        {4.0f, DSYsincFilter, DSYvectorStyle, 32, 4, 1, 1, 1, 32, 15, 0},      // the bridge's largest
        {4.0f, DSYsincFilter, DSYvectorStyle, 34, 4, 1, 1, 1, 10, 4, 0},       // refused: overruns the bridge
        {4.0f, DSYsincFilter, DSYvectorStyle, 2, 4, 1, 1, 1, 10, 4, 0},        // refused: no look-back
        {4.0f, DSYlinearFilter, DSYvectorStyle, -6, 4, 1, 1, 0, 10, 4, 0},
    };
    for (const Case& c : cases) {
        InterpParams& p = acqInterpArgs;
        updateAcqInterpParams(&p, c.type, c.style, 0, 1, c.segments, c.ratio);
        const std::string what = std::to_string(c.ratio) + " segments " + std::to_string(c.segments);
        EXPECT_EQ(c.L, p.horZoomFactor) << what;
        EXPECT_EQ(c.D, p.decRatio) << what;
        EXPECT_EQ(c.isInterp, p.isInterp) << what;
        EXPECT_EQ(c.isSinx, p.isSinx) << what;
        EXPECT_EQ(c.S, p.filterSegments) << what;
        EXPECT_EQ(c.precharge, p.precharge) << what;
        EXPECT_EQ(c.realsOnly, p.isShowRealsOnly) << what;
        EXPECT_FLOAT_EQ(c.ratio, p.interpFactorFloat) << what;
        EXPECT_LE(4 * p.precharge + 2, ACQ_BRIDGE_WINDOW) << what;
    }
}

TEST_F(AcqInterp, SinxUpdateDesignsEveryChannelsTableForL)
{
    updateAcqInterpParams(&acqInterpArgs, DSYsincFilter, DSYvectorStyle, 0, 1, 10, 2.5f);
    std::vector<float> expected(5 * 10 / 2 + 1);
    computeSinxCoeffs(expected.data(), 5, 10, static_cast<int16_t>(isScale));
    EXPECT_EQ(5, acqInterpArgs.sinxCoeffsForInterp);
    EXPECT_DOUBLE_EQ(-1.75, acqInterpArgs.filterCoefFactor);
    for (int c = 0; c < 4; ++c) {
        ASSERT_EQ(acqSinxFilter[c], acqInterpArgs.chanFilterPtr[c]);
        EXPECT_EQ(10, acqInterpArgs.chanFilterSegments[c]);
        EXPECT_EQ(4, acqInterpArgs.chanPrecharge[c]);
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(expected[i], acqSinxFilter[c][i]) << "channel " << c << " coefficient " << i;
    }
    // Interleave picks the four-segment window: 2 gives -2.0, others -2.75.
    updateAcqInterpParams(&acqInterpArgs, DSYsincFilter, DSYvectorStyle, 0, 2, 4, 2.5f);
    EXPECT_DOUBLE_EQ(-2.0, acqInterpArgs.filterCoefFactor);
    updateAcqInterpParams(&acqInterpArgs, DSYsincFilter, DSYvectorStyle, 0, 4, 4, 2.5f);
    EXPECT_DOUBLE_EQ(-2.75, acqInterpArgs.filterCoefFactor);
}

TEST_F(AcqInterp, RatioOneWritesNothing)
{
    updateAcqInterpParams(&acqInterpArgs, DSYsincFilter, DSYvectorStyle, 0, 1, 10, 1.0f);
    std::vector<int16_t> in(64, 1000), out(64, 0x1234);
    doAcqInterp(in.data(), out.data(), 0, 50, INTERP_DIGsample, &acqInterpArgs, 0, 0);
    EXPECT_EQ(std::vector<int16_t>(64, 0x1234), out);
}

TEST_F(AcqInterp, FirstAverageIsWrittenPlainlyTheSecondMergedWithWeightTwo)
{
    updateAcqInterpParams(&acqInterpArgs, DSYlinearFilter, DSYvectorStyle, 0, 1, 10, 2.0f);
    acqInterpArgs.dither = 0.0;
    const int32_t n = 16;
    std::vector<int16_t> first(n + 10, 100), second(n + 10, 201);
    std::vector<int16_t> slot(2 * n + 8, 0);

    rtTrigCnt[1] = 1;
    acqInterpArgs.rtTrigCnt = 1;
    doAcqInterp(first.data(), slot.data(), 0, n, INTERP_DIGaverage, &acqInterpArgs, 0, 1);
    EXPECT_EQ(INTERP_DIGsample, acqInterpArgs.acqMode);
    for (int i = 0; i < 2 * n; ++i)
        ASSERT_EQ(100, slot[i]) << i;

    rtTrigCnt[1] = 2;
    acqInterpArgs.rtTrigCnt = 2;
    doAcqInterp(second.data(), slot.data(), 0, n, INTERP_DIGaverage, &acqInterpArgs, 0, 1);
    EXPECT_EQ(INTERP_DIGaverage, acqInterpArgs.acqMode);
    EXPECT_EQ(slot.data(), acqInterpArgs.prevDataPtr);
    // 100 + (201 - 100) / 2 = 150.5, rounded half away from zero.
    for (int i = 0; i < 2 * n; ++i)
        ASSERT_EQ(151, slot[i]) << i;
}

TEST_F(AcqInterp, SkewFractionIsKeptPerChannel)
{
    updateAcqInterpParam_acqSkewFrac(&acqInterpArgs, 2, 0.25f);
    updateAcqInterpParam_acqSkewFrac(&acqInterpArgs, 4, 0.5f);   // no such channel
    EXPECT_FLOAT_EQ(0.25f, acqInterpArgs.acqSkewFrac[2]);
    EXPECT_FLOAT_EQ(0.0f, acqInterpArgs.acqSkewFrac[3]);
}

TEST_F(AcqInterp, EnvelopeMergeKeepsTheOuterPairs)
{
    const std::vector<int16_t> src = {-5, 9, 3, 4, -1, 20};
    std::vector<int16_t> dst = {-2, 10, 1, 2, -7, 7};
    envelopeWfms(src.data(), dst.data(), 6);
    EXPECT_EQ((std::vector<int16_t>{-5, 10, 1, 4, -7, 20}), dst);

    rtTrigCnt[0] = 1;   // the first acquisition is copied
    std::vector<int16_t> copy(6, 0);
    moveEnvelopingDataInterp(src.data(), copy.data(), 6, 0);
    EXPECT_EQ(src, copy);
    moveAveragingDataInterp(src.data(), copy.data(), 5, 0);
    EXPECT_EQ(src, copy);
}

TEST_F(AcqInterp, PrintsShowTheRecord)
{
    updateAcqInterpParams(&acqInterpArgs, DSYsincFilter, DSYvectorStyle, 0, 1, 10, 2.5f);
    testing::internal::CaptureStdout();
    printInterpParams(&acqInterpArgs);
    readFactor();
    const std::string text = testing::internal::GetCapturedStdout();
    for (const char* line : {" interpParams->isInterp= 1\n", " interpParams->horZoomFactor= 5\n",
                             " interpParams->decRatio= 2\n", " interpParams->isSinx= 1\n",
                             " interpParams->filterSegments= 10\n", " interpParams->precharge= 4\n",
                             " interpParams->interpFactorFloat= 2.500000\n",
                             " FILTER FACTORinterpParams->filterCoefFactor= -1.75\n", "factor = -1.750000 \n",
                             " acqInterpParams->filterCoefFactor= -1.750000 \n"})
        EXPECT_NE(std::string::npos, text.find(line)) << line << "in\n" << text;
}

}  // namespace
