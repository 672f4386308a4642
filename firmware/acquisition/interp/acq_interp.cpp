/*
 * Sets up and runs the interpolation of real-time acquisitions into a curve buffer. The update
 * step turns a ratio into L output points per D inputs and fills the sinc tables, or leaves the
 * record on the non-sinc path. The mover then works out where the output starts and hands a chunk
 * plan to acqMoveChunks, which calls back through runInterp into doAcqInterp for each stretch of
 * samples. Everything passes through one InterpParams record, so the update must come before a
 * move, and dither and trigger count before the first chunk.
 */
#include "acquisition/acq_interp.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "acquisition/acq_interp_chunks.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/move_acq.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "waveform/wfm_access.h"

namespace {
constexpr int32_t DSYsincFilter = 0x000D0004;
// The board's rand() ranged 0 to 32767; the host's is wider.
int32_t boardRand() { return std::rand() & 0x7FFF; }
constexpr int32_t DSYintensifiedRealStyle = 0x000C8004;
constexpr int16_t kDefaultSegments = 10;
// 8000 floats where a float has four bytes, about half of ACQ_SINX_FILTER_FLOATS.
// acqSinxFilterFloats keeps the size in force, so that tablesHold can turn down a filter that
// would overrun the smaller tables.
constexpr int kSmallTableFloats = 32000 / static_cast<int>(sizeof(float));
}  // namespace

InterpParams acqInterpArgs{};
InterpParams* acqInterpParams = &acqInterpArgs;
float* acqSinxFilter[INTERP_CHAN_COUNT] = {};
// Floats each acqSinxFilter table holds (which allocation made them).
int32_t acqSinxFilterFloats = 0;
int16_t tempInterpBuf[ACQ_BRIDGE_SAMPLES];

int32_t filterDbg = 0;
int32_t filterSegmentsDbg = 10;
int32_t acqFSChan0_Dbg = 10, acqFSChan1_Dbg = 10, acqFSChan2_Dbg = 10, acqFSChan3_Dbg = 10;
double factor = -1.75;
int32_t interpSkew = 0;
int32_t userSkewDebug = 0;

void initAcqInterp(InterpParams* r)
{
    acqInterpParams = r;
    r->validOutputPtr = r->outputPtr;
    r->isInterp = 0;
    r->horZoomFactor = 1;
    r->interpFactorFloat = 1.0f;
    r->inputLength = 532;
    r->horizOffset = 0;
    r->isSinx = 0;
    r->isReplicate = 0;
    r->pNorm = 1.0f;
    r->ttoff = 0.0f;
    r->extraPoints = 0;
    r->prebuf = 0;
    r->precharge = 0;
    r->decRatio = 1;
    r->filterSegments = 20;
    r->filterCoefFactor = -1.75;
    // The tables may still be null here; initForAcqDeskewInterp stores the pointers again once it
    // has allocated them.
    for (int c = 0; c < INTERP_CHAN_COUNT; ++c) {
        r->chanFilterPtr[c] = acqSinxFilter[c];
        r->chanFilterSegments[c] = 20;
        r->acqSkewFrac[c] = 0.0f;
    }
    r->is3Fourth = 0;
    r->acqMode = INTERP_DIGsample;
    r->dither = 1.0;
    r->rtTrigCnt = 1;
}

InterpParams* getVerticalBandwith(InterpParams* p)
{
    const int32_t perChannel[INTERP_CHAN_COUNT] = {acqFSChan0_Dbg, acqFSChan1_Dbg, acqFSChan2_Dbg, acqFSChan3_Dbg};
    for (int c = 0; c < INTERP_CHAN_COUNT; ++c)
        p->chanFilterSegments[c] = static_cast<int16_t>(filterDbg == 1 ? filterSegmentsDbg : perChannel[c]);
    return p;
}

namespace {

// A segment count whose look-back and look-ahead around a seam fit the bridge
// (and that gives the four-tap kernels their one sample of look-back).
bool segmentsFitBridge(int32_t s) { return s >= 4 && s <= ACQ_MAX_FILTER_SEGMENTS; }

bool tablesHold(int32_t floats)
{
    for (float* t : acqSinxFilter)
        if (t == nullptr)
            return false;
    return floats <= acqSinxFilterFloats;
}

}  // namespace

// Splits ratio into L and D, then chooses sinc or not. Sinc needs the sinc type, D of at most 16
// and tables that are large enough; otherwise isSinx is 0 and the tables keep their old
// coefficients.
void updateAcqInterpParams(InterpParams* p, int32_t interpType, int32_t displayStyle, int32_t, int16_t ilvRatio,
                           int16_t segments, float ratio)
{
    // Comes first because the sinc branch below replaces the per-channel counts.
    getVerticalBandwith(p);
    if (!segmentsFitBridge(segments)) {
        SYS_logMsg("updateAcqInterpParams: %d filter segments refused (4 .. %d), %d used\n", segments,
                   ACQ_MAX_FILTER_SEGMENTS, kDefaultSegments);
        segments = kDefaultSegments;
    }
    p->filterSegments = segments;
    p->precharge = static_cast<int16_t>(segments / 2 - 1);
    const bool realsOnly = displayStyle == DSYintensifiedRealStyle;
    const bool sinx = interpType == DSYsincFilter;

    // Only computeSinxCoeffsFL4 takes this exponent; the call for longer filters does not.
    double exponent = -2.75;
    if (filterDbg == 1)
        exponent = factor;
    else if (ilvRatio == 1)
        exponent = -1.75;
    else if (ilvRatio == 2)
        exponent = -2.0;

    int32_t L = 1;
    const int32_t D = findIntDivisorFromFloat(&L, 400, ratio);
    p->interpFactorFloat = ratio;
    p->decRatio = static_cast<int16_t>(D);
    p->horZoomFactor = static_cast<int16_t>(L);
    p->isInterp = L > 1 ? 1 : 0;
    p->isShowRealsOnly = realsOnly ? 1 : 0;
    p->isReplicate = 0;

    // A decimation above 8 widens the filter with D: 10 gives 12 segments and 16 gives 18. As sinc
    // stops at D 16, S stays within the limit of 32 that segmentsFitBridge enforces.
    const int16_t S = static_cast<int16_t>(D > 8 ? (D / 2 + 1) * 2 : segments);
    // The tables hold half a filter: L 5 with S 10 needs 26 floats.
    if (sinx && D <= 16 && tablesHold(L * S / 2 + 1)) {
        p->isSinx = 1;
        p->filterSegments = S;
        p->precharge = static_cast<int16_t>(S / 2 - 1);
        for (int c = 0; c < INTERP_CHAN_COUNT; ++c) {
            p->chanFilterSegments[c] = S;
            p->chanPrecharge[c] = static_cast<int16_t>(S / 2 - 1);
            p->chanFilterPtr[c] = acqSinxFilter[c];
            if (S > 4)
                computeSinxCoeffs(acqSinxFilter[c], static_cast<int16_t>(L), S, static_cast<int16_t>(isScale));
            else
                computeSinxCoeffsFL4(acqSinxFilter[c], static_cast<int16_t>(L), S, static_cast<int16_t>(isScale),
                                     exponent);
        }
        p->sinxCoeffsForInterp = static_cast<int16_t>(L);
        p->filterCoefFactor = exponent;
    } else {
        p->isSinx = 0;
    }
}

void updateAcqInterpParam_acqSkewFrac(InterpParams* p, int channel, float fraction)
{
    if (channel >= 0 && channel < INTERP_CHAN_COUNT)
        p->acqSkewFrac[channel] = fraction;
}

int16_t acqInterpGetOutputStartIndex(int16_t* subtractOneSample, int16_t preBuf, double tfraction, float pNorm,
                                     float ratio)
{
    const auto F = static_cast<int32_t>(ratio);
    *subtractOneSample = 0;
    const int32_t total = static_cast<int32_t>((1.0 - tfraction) * ratio) + static_cast<int32_t>(pNorm * ratio);
    int32_t index;
    if (total >= 0) {
        index = preBuf - total;
    } else if (pNorm < 0.0f) {
        index = preBuf - F - total;
        *subtractOneSample = 1;
    } else {
        // With a positive ratio this is reached only when tfraction is above 1: 1.5 at ratio 10
        // and pNorm 0 gives total -5 and index 785.
        index = preBuf - F + total;
    }
    // An index before the slot's start is held at 0, so callers can use it as a buffer offset.
    return static_cast<int16_t>(index < 0 ? 0 : index);
}

// Merging starts with the second acquisition: at a count of 0 or 1 the mode becomes sample, so the
// first record overwrites whatever the slot held. When merging, prevDataPtr equals output, and the
// old points are read from where the new ones go. In average mode rtTrigCnt and dither are not set
// here and must come from moveAcqInterp.
int16_t doAcqInterp(int16_t* input, int16_t* output, int32_t, int32_t inputLength, int32_t acqMode,
                    InterpParams* p, int32_t, int32_t channel)
{
    const uint32_t count = getRtTrigCounts(channel);
    p->filterPtr = p->chanFilterPtr[channel];
    p->inputLength = inputLength;
    p->inputPtr = input;
    if (acqMode == INTERP_DIGaverage && count > 1) {
        p->acqMode = INTERP_DIGaverage;
        p->outputPtr = p->validOutputPtr = p->prevDataPtr = output;
    } else if (acqMode == INTERP_DIGenvelope && count > 1) {
        p->acqMode = INTERP_DIGenvelope;
        p->outputPtr = p->validOutputPtr = p->prevDataPtr = output;
        p->rtTrigCnt = count;
    } else {
        p->acqMode = INTERP_DIGsample;
        p->outputPtr = p->validOutputPtr = output;
    }
    return interpolator(p);
}

namespace {

// Carries the arguments of a move through the untyped context pointer of acqMoveChunks; it lives
// on the mover's stack for the duration of that call.
struct InterpCall {
    InterpParams* p;
    int32_t channel;
    int32_t acqMode;
};

void runInterp(void* context, int16_t* window, int16_t* out, int32_t k, int32_t points)
{
    auto* c = static_cast<InterpCall*>(context);
    c->p->outputLength = points;
    doAcqInterp(window, out, 0, k, c->acqMode, c->p, 0, c->channel);
}

}  // namespace

void moveSamplingDataThenDoInterp(int16_t* dst, int32_t pntsToProcess, int32_t channel, int32_t acqMode,
                                  InterpParams* p, float ratio, double tfraction)
{
    const int32_t pre = p->precharge;
    int16_t unused = 0;
    const int16_t index = acqInterpGetOutputStartIndex(&unused, ACQ_INTERP_LEAD_IN, tfraction,
                                                       p->acqSkewFrac[channel], ratio);
    // interpSkew may be negative, so the sum is held at the start of dst again.
    const int32_t at = index + interpSkew;
    int16_t* out = dst + (at < 0 ? 0 : at);
    p->envToggle = static_cast<int16_t>(index % 2 != 0 ? 1 : 0);
    AcqChunkPlan plan{};
    plan.lookBack = pre;
    // The look-ahead is one more than the look-back but at least 2, so precharge 4 gives 5 and
    // precharge 0 gives 2.
    plan.lookAhead = pre + 1 > 2 ? pre + 1 : 2;
    plan.cycle = p->decRatio > 1 ? p->decRatio : 1;
    plan.pointsPerCycle = p->horZoomFactor > 1 ? p->horZoomFactor : 1;
    plan.ratio = ratio;
    // The first pre samples serve only as look-back, so no output is written for them.
    plan.copyLeadIn = false;
    InterpCall call{p, channel, acqMode};
    acqMoveChunks(out, pntsToProcess, plan, tempInterpBuf, ACQ_BRIDGE_SAMPLES, runInterp, &call);
}

// For averages and envelopes the count is stored before the move, as is the dither of an average,
// because they reach the interpolator through p with each chunk. Whether the count is complete is
// asked only after the move.
void moveAcqInterp(WfmFacade* wfm, int32_t pntsToProcess, int32_t channel, int32_t acqMode, InterpParams* p,
                   int32_t* frameLast, int32_t* frameIndex, int32_t frameCount, float ratio, double tfraction)
{
    const uint32_t count = getRtTrigCounts(channel);
    auto* dst = static_cast<int16_t*>(wfmGetCurveBufferStartPtr(wfm));
    if (dst == nullptr)
        return;
    int32_t done = 0;
    if (acqMode == INTERP_DIGaverage) {
        p->rtTrigCnt = count;
        p->dither = count != 0 ? (boardRand() / 32767.0 - 0.5) * count : 1.0;
        moveSamplingDataThenDoInterp(dst, pntsToProcess, channel, acqMode, p, ratio, tfraction);
        done = averageCountDone(channel);
    } else if (acqMode == INTERP_DIGenvelope) {
        p->rtTrigCnt = count;
        moveSamplingDataThenDoInterp(dst, pntsToProcess, channel, acqMode, p, ratio, tfraction);
        done = envelopeCountDone(channel);
    } else {
        moveSamplingDataThenDoInterp(dst, pntsToProcess, channel, acqMode, p, ratio, tfraction);
        wfmSetTToffset(wfm, tfraction / tSetup.fInterpRatio, 0, 0);
        return;
    }
    // The current frame must be saved as the last one before frameCount overwrites the index.
    if (done != 0) {
        *frameLast = *frameIndex;
        *frameIndex = frameCount;
    }
}

void printInterpParams(const InterpParams* p)
{
    if (p == nullptr)
        return;
    auto addr = [](const void* a) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(a)); };
    std::printf(" in printInterpParams: interpParams=0x%lx \n", addr(p));
    std::printf(" interpParams->inputPtr= 0x%lx \n", addr(p->inputPtr));
    std::printf(" interpParams->outputPtr= 0x%lx \n", addr(p->outputPtr));
    std::printf(" interpParams->validOutputPtr= 0x%lx \n", addr(p->validOutputPtr));
    std::printf(" interpParams->isInterp= %d\n", p->isInterp);
    std::printf(" interpParams->horZoomFactor= %d\n", p->horZoomFactor);
    std::printf(" interpParams->interpFactorFloat= %f\n", static_cast<double>(p->interpFactorFloat));
    std::printf(" interpParams->decRatio= %d\n", p->decRatio);
    std::printf(" interpParams->sinxCoeffsForInterp= %d\n", p->sinxCoeffsForInterp);
    std::printf(" interpParams->inputLength= %ld\n", static_cast<long>(p->inputLength));
    std::printf(" interpParams->outputLength= %ld\n", static_cast<long>(p->outputLength));
    std::printf(" interpParams->horizOffset= %ld\n", static_cast<long>(p->horizOffset));
    std::printf(" interpParams->isSinx= %d\n", p->isSinx);
    std::printf(" interpParams->filterSegments= %d\n", p->filterSegments);
    std::printf(" interpParams->precharge= %d\n", p->precharge);
    std::printf(" interpParams->extraPoints= %d\n", p->extraPoints);
    std::printf(" interpParams->pNorm= %f\n", static_cast<double>(p->pNorm));
    std::printf(" interpParams->ttoff= %f\n", static_cast<double>(p->ttoff));
    std::printf(" interpParams->prebuf= %d\n", p->prebuf);
    std::printf(" FILTER FACTORinterpParams->filterCoefFactor= %g\n", p->filterCoefFactor);
    std::fflush(stdout);
}

void readFactor()
{
    std::printf("factor = %f \n", factor);
    std::printf(" acqInterpParams->filterCoefFactor= %f \n", acqInterpParams->filterCoefFactor);
    std::fflush(stdout);
}

void skewDataInPlace(int) {}

namespace {

// The cast drops the fraction toward zero, so half is added with the sign of a: 2.5 becomes 3 and
// -2.5 becomes -3.
int16_t roundedAverage(double a) { return static_cast<int16_t>(a < 0 ? a - 0.5 : a + 0.5); }

}  // namespace

// Running average that moves dst by (src - dst) / N: dst 100, src 108 and N 4 give 102 without
// dither. The dither, divided by N, shifts a result by at most half a count before rounding,
// equally across the record. N of 0 leaves dst unchanged.
void averageWfms(const int16_t* src, int16_t* dst, int32_t n, uint32_t N)
{
    if (N == 0)
        return;
    const double w = N;
    const double dither = (boardRand() / 32767.0 - 0.5) * w;
    for (int32_t i = 0; i < n; ++i)
        dst[i] = roundedAverage((dst[i] * w + dither + src[i] - dst[i]) / w);
}

void moveAveragingDataInterp(const int16_t* src, int16_t* dst, int32_t n, int32_t channel)
{
    const uint32_t count = getRtTrigCounts(channel);
    if (count > 1) {
        averageWfms(src, dst, n, count);
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        dst[i] = src[i];
}

// Even places hold the minimum and odd places the maximum of a pair. With an odd n the last sample
// has no partner and is left alone.
void envelopeWfms(const int16_t* src, int16_t* dst, int32_t n)
{
    for (int32_t i = 0; i + 1 < n; i += 2) {
        if (src[i] < dst[i])
            dst[i] = src[i];
        if (src[i + 1] > dst[i + 1])
            dst[i + 1] = src[i + 1];
    }
}

void moveEnvelopingDataInterp(const int16_t* src, int16_t* dst, int32_t n, int32_t channel)
{
    if (getRtTrigCounts(channel) > 1) {
        envelopeWfms(src, dst, n);
        return;
    }
    for (int32_t i = 0; i + 1 < n; i += 2) {
        dst[i] = src[i];
        dst[i + 1] = src[i + 1];
    }
}

// Allocates the smaller tables, cleared to zero. Tables that already exist trip the assertion, so
// this and initForAcqDeskewInterp exclude each other. Records already initialised keep their old
// table pointers until the next sinc update or initAcqInterp.
void initBuffersForAcqInterp()
{
    for (int buf = 0; buf < INTERP_CHAN_COUNT; ++buf) {
        if (acqSinxFilter[buf] != nullptr)
            __assert("Assertion failed: acqSinxFilter[buf] == NULL, file ../src/doAcqInterp.c, line 1381\n");
        acqSinxFilter[buf] = new (std::nothrow) float[kSmallTableFloats]();
        if (acqSinxFilter[buf] == nullptr)
            __assert("Assertion failed: acqSinxFilter[buf] != NULL, file ../src/doAcqInterp.c, line 1385\n");
    }
    acqSinxFilterFloats = kSmallTableFloats;
}

SHELL_VAR(acqInterpArgs);
SHELL_VAR(acqInterpParams);
SHELL_VAR(filterDbg);
SHELL_VAR(filterSegmentsDbg);
SHELL_VAR(acqFSChan0_Dbg);
SHELL_VAR(acqFSChan1_Dbg);
SHELL_VAR(acqFSChan2_Dbg);
SHELL_VAR(acqFSChan3_Dbg);
SHELL_VAR(factor);
SHELL_VAR(interpSkew);
SHELL_VAR(userSkewDebug);
SHELL_FUNC(printInterpParams);
SHELL_FUNC(readFactor);
SHELL_FUNC(skewDataInPlace);
SHELL_FUNC(averageWfms);
SHELL_FUNC(envelopeWfms);
SHELL_FUNC(moveAveragingDataInterp);
SHELL_FUNC(moveEnvelopingDataInterp);
SHELL_FUNC(initBuffersForAcqInterp);
SHELL_FUNC(acqInterpGetOutputStartIndex);
