// The interpolating and deskewing movers on the simulated board's acquisition
// transfers: a record of a sine comes through the PAI in 6000-word pieces and the
// slot must follow the sine at every output point, across the piece seams too,
// for ratios whose D does not divide the pieces (the kernels' phase stays
// continuous) and with a sub-sample skew. Also where the first point lands and
// how averages and envelopes merge into the slot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "acquisition/acq_dma.h"
#include "acquisition/acq_interp.h"
#include "acquisition/acq_interp_filter.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/move_acq.h"
#include "pai_sim.h"
#include "platform/hw/pai.h"
#include "platform/hw/rax_init.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

namespace {

constexpr int32_t DSYsincFilter = 0x000D0004;
constexpr int32_t DSYlinearFilter = 0x000CC004;
constexpr int32_t DSYvectorStyle = 0x000D8004;
constexpr double kPi = 3.14159265358979323846;
constexpr double kAmplitude = 12000.0, kPeriod = 50.3;
// The null sample: the kernels clamp to +-32767 and never write it.
constexpr int16_t kUntouched = INT16_MIN;
const int32_t kDemuxA[4] = {1, 0, 0, 0};

class BoardEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        raxInit();
        paiSimInstall();
        paiSimReset();
        paiInit();
        paiEnableTimeoutMessages = 0;
        acqWfmDmaInit();
        initForAcqDeskewInterp();
    }
};
const auto* environment = ::testing::AddGlobalTestEnvironment(new BoardEnvironment);

double sine(double t) { return kAmplitude * std::sin(2 * kPi * t / kPeriod); }

// The transfer's words: the sine, or a constant.
void offer(int32_t count, bool constant = false, int16_t value = 0)
{
    std::vector<uint16_t> words(static_cast<size_t>(count));
    for (int32_t t = 0; t < count; ++t)
        words[static_cast<size_t>(t)] =
            static_cast<uint16_t>(constant ? value : static_cast<int16_t>(std::lround(sine(t))));
    std::vector<UINT8> bytes(words.size() * 2);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    paiSimSetAcqData(bytes);
    acqWfmDmaSetup(ACQDMA_DOUBLE_BUFFERED, 0, 0, 0x400, count, kDemuxA);
}

struct Slot {
    explicit Slot(int32_t points, int16_t fill = kUntouched)
        : storage(static_cast<size_t>(points), fill), wfm(WFMDATA_VECTOR, 1)
    {
        wfm.setWaveformSizeAndOffsets(EXPLICIT_INT16, 0, static_cast<uint32_t>(points), 0, 0, 0, 0, 0);
        wfm.layOutCurveBuffers(storage.data(), static_cast<uint32_t>(storage.size() * 2));
        wfm.setCurveStorage(storage.data(), static_cast<unsigned>(storage.size() * 2));
    }
    std::vector<int16_t> storage;
    WfmFacade wfm;
};

class BoardInterp : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedT_ = tSetup;
        savedA_ = acqSetup;
        tSetup.hiResScale = 0;
        acqSetup.singleSequence = 0;
        initAcqInterp(&acqInterpArgs);
        initAcqDeskewParams(acqDeskewParams);
        for (uint32_t& c : rtTrigCnt)
            c = 0;
    }
    void TearDown() override
    {
        if (acqDmaMode != ACQDMA_INACTIVE || paiSimAcqDataLeft() != 0)
            ADD_FAILURE() << "the transfer was not taken whole";
        acqWfmDmaStop();
        tSetup = savedT_;
        acqSetup = savedA_;
    }

private:
    TimebaseSetup savedT_;
    AcqSetup savedA_;
};

// Checks slot points first .. first + count against the sine: point m lies at
// stream sample start + (m - first) / ratio + shift. Returns the worst error at
// the piece seams (within two cycles of a multiple of 6000 samples) and elsewhere.
struct Errors {
    double seams = 0.0, elsewhere = 0.0;
    int32_t untouched = 0;
};
Errors compare(const std::vector<int16_t>& slot, int32_t first, int32_t count, double start, double ratio,
               double shift, int32_t cycle)
{
    Errors e;
    for (int32_t m = first; m < first + count; ++m) {
        const double t = start + (m - first) / ratio + shift;
        const int16_t got = slot[static_cast<size_t>(m)];
        if (got == kUntouched)
            ++e.untouched;
        const double error = std::fabs(got - sine(t));
        const double seam = std::fabs(t - 6000.0 * std::round(t / 6000.0));
        double& worst = t > 100 && seam < 2.0 * cycle + 12 ? e.seams : e.elsewhere;
        worst = std::max(worst, error);
    }
    return e;
}

TEST_F(BoardInterp, InterpolatedSineHasNoSeamAtThePieces)
{
    struct Case {
        float ratio;
        int32_t type;
        int32_t D;
        double tolerance;   // counts of 12000
    } cases[] = {
        {2.5f, DSYsincFilter, 2, 60},      // 5 points per 2 inputs
        {1.75f, DSYsincFilter, 4, 60},     // L 7, D 4
        {11.0f / 6.0f, DSYsincFilter, 6, 60},  // D 6 divides neither 5992-sample calls nor an 8-sample bridge
        {4.0f, DSYsincFilter, 1, 60},
        {4.0f / 3.0f, DSYsincFilter, 3, 80},   // odd D: interpolated linearly
        {2.5f, DSYlinearFilter, 2, 80},
        {0.25f * 41, DSYlinearFilter, 4, 80},  // L 41, D 4
    };
    const int32_t words = 20000;   // pieces of 6000, 6000, 6000, 2000
    for (const Case& c : cases) {
        updateAcqInterpParams(acqInterpParams, c.type, DSYvectorStyle, 0, 1, 10, c.ratio);
        ASSERT_EQ(c.D, acqInterpArgs.decRatio) << c.ratio;
        tSetup.fInterpRatio = c.ratio;
        const int32_t p = acqInterpArgs.precharge;
        const int32_t span = static_cast<int32_t>((words - 2 * p - 2 - c.D) * c.ratio);
        Slot slot(800 + span + 64);
        offer(words);
        int32_t frameLast = -1, frameIndex = 0;
        moveAcqInterp(&slot.wfm, words, 0, INTERP_DIGsample, acqInterpParams, &frameLast, &frameIndex, 1, c.ratio,
                      1.0);
        const std::string what = std::to_string(c.ratio) + (c.type == DSYsincFilter ? " sinx" : " linear");
        EXPECT_EQ(0, frameIndex) << what << ": a sample record ends no frame loop";
        // tfraction 1.0: the first real sample (stream sample p) lands on point 800.
        EXPECT_EQ(kUntouched, slot.storage[799]) << what;
        const Errors e = compare(slot.storage, 800, span, p, c.ratio, 0.0, c.D);
        EXPECT_EQ(0, e.untouched) << what << ": points never written";
        EXPECT_LT(e.elsewhere, c.tolerance) << what;
        EXPECT_LT(e.seams, c.tolerance) << what << " at the piece seams";
        EXPECT_FLOAT_EQ(1.0f / c.ratio, static_cast<float>(wfmGetTToffset(&slot.wfm, 0, 0))) << what;
        acqWfmDmaStop();
    }
}

TEST_F(BoardInterp, DeskewedSineIsShiftedByTheFraction)
{
    const double tps = 50e-12;
    struct Case {
        float ratio;
        int32_t type;
        double frac;
        double tolerance;
    } cases[] = {
        {2.5f, DSYsincFilter, 0.3, 60},     // polyphase table from phase 30 of 100
        {2.75f, DSYsincFilter, 0.3, 60},    // L 11, D 4
        {4.0f, DSYsincFilter, 0.3, 60},
        {4.0f / 3.0f, DSYlinearFilter, 0.3, 80},   // the linear phase walk, D 3
        {1.0f, DSYlinearFilter, 0.3, 80},   // not stretched: the linear shift
    };
    const int32_t words = 14000;
    for (const Case& c : cases) {
        tSetup.siVal = static_cast<float>(2 * tps);
        tSetup.fInterpRatio = c.ratio;
        InterpFilterParams* P = acqDeskewParams;
        initAcqDeskewParams(P);
        P->subSampleDeskewOnOff = 1;
        updateAcqDeskewParams(P, c.type, 0, 0, 2, 0, 0, 0.0f, tps / c.ratio);
        setupForSubSampleDeskew(1, c.frac * tps, 0.0, tps, tps / c.ratio, 0.0);
        const int16_t k = P->indexToSkewedPoint[1];
        const std::string what = std::to_string(c.ratio) + (c.type == DSYsincFilter ? " sinx" : " linear") +
                                 " k " + std::to_string(k);
        ASSERT_NE(0, k) << what;
        double shift = static_cast<double>(P->decimateByFractInterp) * k / P->deskewMaxInterpFactor;
        if (P->isInterpolating != 0 && P->decimateByFractInterp <= 1 && P->isSinx == 0)
            shift = static_cast<double>(k) / P->deskewMaxInterpFactorIsSampleInterval;

        const int32_t p = P->precharge;
        const int32_t D = P->isInterpolating != 0 ? P->decimateByFractInterp : 1;
        const int32_t span = static_cast<int32_t>((words - 2 * p - 2 - D) * c.ratio);
        Slot slot(800 + span + 64);
        offer(words);
        int32_t frameLast = -1, frameIndex = 0;
        moveAcqInterpFilter(&slot.wfm, words, 1, INTERP_DIGsample, P, &frameLast, &frameIndex, 1, c.ratio, 1.0);
        // Stretched: the first real sample's point is where the start index puts it
        // (the skew's whole output intervals move it back); not stretched: from the
        // slot's start, the look-back copied unfiltered.
        int16_t unused = 0;
        const int32_t first = c.ratio > 1.0f ? acqInterpGetOutputStartIndex(&unused, 800, 1.0,
                                                                            acqInterpArgs.acqSkewFrac[1], c.ratio)
                                             : p;
        if (c.ratio < 1.1f) {
            for (int32_t i = 0; i < p; ++i)
                EXPECT_EQ(std::lround(sine(i)), slot.storage[static_cast<size_t>(i)]) << what << " lead-in " << i;
        }
        const Errors e = compare(slot.storage, first, span, p, c.ratio, shift, D);
        EXPECT_EQ(0, e.untouched) << what;
        EXPECT_LT(e.elsewhere, c.tolerance) << what;
        EXPECT_LT(e.seams, c.tolerance) << what << " at the piece seams";
        // The record is skewed: against the unskewed sine it is off by about 0.3 sample.
        const int32_t unskewed = c.ratio > 1.0f ? 800 : p;
        EXPECT_GT(compare(slot.storage, unskewed, span - 8, p, c.ratio, 0.0, D).elsewhere, 300.0) << what;
        acqWfmDmaStop();
    }
}

TEST_F(BoardInterp, EnvelopeStartingAtAnOddPointKeepsMaximaThere)
{
    updateAcqInterpParams(acqInterpParams, DSYlinearFilter, DSYvectorStyle, 0, 1, 10, 4.0f);
    tSetup.fInterpRatio = 4.0f;
    struct Case {
        double tfraction;
        int32_t index;
    } cases[] = {{0.75, 799}, {0.5, 798}};
    for (const Case& c : cases) {
        Slot slot(2000, 0);
        rtTrigCnt[2] = 2;   // a second acquisition merges into the envelope
        offer(200, true, 100);
        int32_t frameLast = -1, frameIndex = 0;
        moveAcqInterp(&slot.wfm, 200, 2, INTERP_DIGenvelope, acqInterpParams, &frameLast, &frameIndex, 3, 4.0f,
                      c.tfraction);
        EXPECT_EQ(INTERP_DIGenvelope, acqInterpArgs.acqMode);
        EXPECT_EQ(0, slot.storage[static_cast<size_t>(c.index) - 1]) << c.index;
        for (int32_t m = c.index; m < c.index + 40; ++m)
            // Even slot points keep minima (the 0 already there), odd ones maxima.
            EXPECT_EQ(m % 2 != 0 ? 100 : 0, slot.storage[static_cast<size_t>(m)])
                << "start " << c.index << " point " << m;
        acqWfmDmaStop();
    }
}

TEST_F(BoardInterp, AverageMergesTheSecondAcquisitionAndEndsTheFrames)
{
    updateAcqInterpParams(acqInterpParams, DSYsincFilter, DSYvectorStyle, 0, 1, 10, 2.5f);
    tSetup.fInterpRatio = 2.5f;
    acqSetup.singleSequence = 1;
    const uint32_t savedMax = rtTrigMax;
    rtTrigMax = 2;
    Slot slot(1400);
    const int32_t count[2] = {1, 2};
    const int16_t level[2] = {100, 200};
    int32_t frameLast = -1, frameIndex = 0;
    for (int a = 0; a < 2; ++a) {
        rtTrigCnt[3] = static_cast<uint32_t>(count[a]);
        offer(200, true, level[a]);
        frameIndex = 0;
        moveAcqInterp(&slot.wfm, 200, 3, INTERP_DIGaverage, acqInterpParams, &frameLast, &frameIndex, 5, 2.5f, 1.0);
        EXPECT_EQ(static_cast<uint32_t>(count[a]), acqInterpArgs.rtTrigCnt);
        for (int32_t m = 800; m < 800 + 400; ++m) {
            const int16_t v = slot.storage[static_cast<size_t>(m)];
            // Within a count of truncation of the constant; the second merged with weight 2
            // and a dither of at most one count.
            if (a == 0)
                ASSERT_TRUE(v >= 99 && v <= 100) << "first acquisition, point " << m << ": " << v;
            else
                ASSERT_TRUE(v >= 148 && v <= 151) << "merged with weight 2, point " << m << ": " << v;
        }
        acqWfmDmaStop();
    }
    // The second completes the average: the caller's frame loop ends.
    EXPECT_EQ(5, frameIndex);
    EXPECT_EQ(0, frameLast);
    rtTrigMax = savedMax;
}

}  // namespace
