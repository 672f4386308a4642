/*
 * Interpolates acquisitions while shifting a channel by a fraction of a sample.
 * updateAcqDeskewParams lays a grid of small steps over the sample interval;
 * setupForSubSampleDeskew then turns a channel's skew into an index on that grid and builds the
 * sinc table for it. During a move, acqMoveChunks calls back through runFilter to interpDecimate,
 * which chooses a kernel by filter type, mode, index and decimation. State sits in the record
 * behind acqDeskewParams, while the channel tables and the skew fraction are shared with
 * acqInterpParams. Allocation, update, skew set-up and move must run in that order.
 */
#include "acquisition/acq_interp_filter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "acquisition/acq_interp_chunks.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/deskew_kernels.h"
#include "acquisition/interp_kernels.h"
#include "acquisition/move_acq.h"
#include "platform/sys_assert.h"
#include "shellSym.h"
#include "waveform/wfm_access.h"

namespace {
constexpr int32_t DSYsincFilter = 0x000D0004;
// The board's rand() ranged 0 to 32767; the host's is wider.
int32_t boardRand() { return std::rand() & 0x7FFF; }
constexpr uint32_t ACQrt = 0x006C0004;
}  // namespace

InterpFilterParams acqDeskewStruct{};
InterpFilterParams* acqDeskewParams = &acqDeskewStruct;
float* acqDeskewSinxFilter = nullptr;
int16_t keptInterpPoints[ACQ_KEPT_POINTS];
int16_t tempInterpFilterBuf[ACQ_BRIDGE_SAMPLES];

int32_t subSampleDeskewAtSlowRate_Debug = 0;
// Holds the channel number plus 1, so that 0 can mean off and 1 prints channel 0.
int32_t coefsPrintDebug = 0;
int32_t extraInputDebug = 0;
// These three print once and are then cleared by the code that read them.
int32_t doAcqInterpDeskewDebug = 0, sinxScrambleDebug = 0, smallSkewDebug = 0;

// Allocates the full-size channel tables and the unscrambled table, zeroed. It expects no channel
// table yet: a second call, or one after initBuffersForAcqInterp, trips the assertion. The deskew
// record is initialised last because it copies the table pointers.
void initForAcqDeskewInterp()
{
    for (int buf = 0; buf < INTERP_CHAN_COUNT; ++buf) {
        if (acqSinxFilter[buf] != nullptr)
            __assert("Assertion failed: acqSinxFilter[buf] == NULL, file ../src/doAcqInterpFilter.c, line 689\n");
        acqSinxFilter[buf] = new (std::nothrow) float[ACQ_SINX_FILTER_FLOATS]();
        if (acqSinxFilter[buf] == nullptr)
            __assert("Assertion failed: acqSinxFilter[buf] != NULL, file ../src/doAcqInterpFilter.c, line 693\n");
    }
    acqSinxFilterFloats = ACQ_SINX_FILTER_FLOATS;
    acqDeskewSinxFilter = new (std::nothrow) float[ACQ_DESKEW_TABLE_FLOATS]();
    if (acqDeskewSinxFilter == nullptr)
        __assert("Assertion failed: acqDeskewSinxFilter != NULL, file ../src/doAcqInterpFilter.c, line 702\n");
    // The acquisition record's tables, should its defaults have been set before.
    for (int c = 0; c < INTERP_CHAN_COUNT; ++c)
        acqInterpParams->chanFilterPtr[c] = acqSinxFilter[c];
    initAcqDeskewParams(&acqDeskewStruct);
    acqDeskewParams = &acqDeskewStruct;
}

// The switch subSampleDeskewOnOff, the step grid and deskewResolution are not written here;
// updateAcqDeskewParams must fill the grid before a skew is set up.
void initAcqDeskewParams(InterpFilterParams* P)
{
    P->outputPtr = P->validOutputPtr = nullptr;
    P->interpFactor = 1;
    P->inputLength = 50;
    P->deskewSinxFilter = acqDeskewSinxFilter;
    for (int c = 0; c < INTERP_CHAN_COUNT; ++c) {
        P->chanSinxFilter[c] = acqSinxFilter[c];
        P->indexToSkewedPoint[c] = 0;
        P->indexWasNeg[c] = 0;
    }
    P->interpFactorFloat = 1.0f;
    P->filterSegments = 10;
    P->precharge = 4;
    P->filterCoefFactor = -1.75;
    P->isScrambledCoefs = 1;
    P->acqMode = INTERP_DIGsample;
    P->dither = 1.0;
    P->rtTrigCnt = 1;
    P->envToggle = 1;
    P->useMoveAcqInterp = 0;
}

// Derives the step grid from tSetup and the interleave ratio. The unnamed arguments are ignored:
// the ratio comes from tSetup.fInterpRatio and the filter keeps 10 segments. N counts the grid
// steps in one sample interval and, when interpolating, Lmax the steps in D of them.
void updateAcqDeskewParams(InterpFilterParams* P, int32_t interpType, int32_t, int32_t, int16_t ilvRatio, int16_t,
                           int16_t, float, double)
{
    const float ratio = tSetup.fInterpRatio;
    P->isSinx = interpType == DSYsincFilter && ratio > 1.95f ? 1 : 0;
    P->filterSegments = 10;
    P->precharge = 4;
    P->isScrambledCoefs = 1;
    P->decimateByFractInterp = 1;
    P->useMoveAcqInterp = 0;
    P->interpFactorFloat = ratio;

    const double timePerSample = tSetup.siVal / static_cast<double>(ilvRatio > 0 ? ilvRatio : 1);
    double unit = 1e-12;
    if (timePerSample >= 1.0)
        unit = 1.0;
    else if (timePerSample >= 1e-3)
        unit = 1e-3;
    else if (timePerSample >= 1e-6)
        unit = 1e-6;
    else if (timePerSample >= 1e-9)
        unit = 1e-9;
    // Rounds the interval to a whole number of the chosen unit: 800 ps gives 800 steps and 2 ns
    // gives 2, before the cap. At least one step remains, as N is a divisor below.
    auto N = static_cast<int32_t>(timePerSample / unit + 0.5);
    N = std::min(N, ACQ_DESKEW_MAX_GRID);
    if (N < 1)
        N = 1;

    // Without interleaving the switch is turned off unless the debug variable keeps it. Nothing
    // here turns it on; setSubSampleDeskewOnOff does that.
    if (ilvRatio <= 1 && subSampleDeskewAtSlowRate_Debug == 0)
        P->subSampleDeskewOnOff = 0;

    const float perInterval = static_cast<float>(N) / ratio;
    // A ratio above N would leave no skew step per output interval: one step then.
    const int32_t aDiv = std::max(static_cast<int32_t>(perInterval), 1);
    // Stretches the step so that aDiv whole steps fill one output interval: N 500 and ratio 3 give
    // 166.67 steps, cut to 166, and a step grows by 166.67 / 166.
    P->deskewResolution = (timePerSample / N) * (perInterval / aDiv);

    int32_t Lmax;
    if (ratio > 1.0f) {
        P->isInterpolating = 1;
        int32_t L = 1;
        const int32_t D = findIntDivisorFromFloat(&L, ACQ_DESKEW_MAX_GRID, ratio);
        // Lmax can be larger than N: N 400 at ratio 2.5 gives 160 steps, and times L 5 that is
        // 800. Above the grid limit it is capped and subsample deskew is switched off, as Lmax / L
        // then no longer equals aDiv.
        Lmax = aDiv * L;
        if (Lmax > ACQ_DESKEW_MAX_GRID) {
            Lmax = ACQ_DESKEW_MAX_GRID;
            P->subSampleDeskewOnOff = 0;
            std::printf("ERROR!! not correct deskewMaxInterpFactor=%d,timePerSample=%g, smallSampleInPointsFloat=%f, "
                        "DeskewParams->useMoveAcqInterp=%d, tSetup.fInterpRatio=%f, interpFactor=%ld, "
                        "decimateByFractInterp=%d\n",
                        ACQ_DESKEW_MAX_GRID, timePerSample, 1.0, P->useMoveAcqInterp, static_cast<double>(ratio),
                        static_cast<long>(L), D);
            std::fflush(stdout);
        }
        P->interpFactor = static_cast<int16_t>(L);
        P->decimateByFractInterp = static_cast<int16_t>(D);
    } else {
        P->isInterpolating = 0;
        Lmax = N;
        P->interpFactor = static_cast<int16_t>(N);
    }
    P->deskewMaxInterpFactor = static_cast<int16_t>(Lmax);
    P->deskewMaxInterpFactorIsSampleInterval = static_cast<int16_t>(N);
    P->smallPointsPerIntervalFloat = perInterval;
}

namespace {

int32_t skewStepsPerInterval(const InterpFilterParams* P)
{
    return std::max(static_cast<int32_t>(P->smallPointsPerIntervalFloat), 1);
}

// The half filter of the unscrambled table must fit its 500 floats.
bool unscrambledTableFits(const InterpFilterParams* P)
{
    // With 10 segments and 500 floats, Lmax 99 needs 496 and fits, while 100 needs 501 and does
    // not.
    return P->deskewSinxFilter != nullptr &&
           P->deskewMaxInterpFactor * P->filterSegments / 2 + 1 <= ACQ_DESKEW_TABLE_FLOATS;
}

}  // namespace

// Splits a skew into whole samples, returned as a change to subIvaltPos, and a fraction, which
// becomes the channel's grid index and coefficient table. It needs the grid of
// updateAcqDeskewParams, since it divides by deskewResolution. A skew of 2.3 samples returns
// subIvaltPos minus 2 sample times and leaves 0.3 for the filter.
double setupForSubSampleDeskew(int channel, double userSkew, double subIvaltPos, double timePerSample,
                               double timePerSmallSample, double)
{
    InterpFilterParams* P = acqDeskewParams;
    SYS_ASSERT(channel >= 0 && channel < INTERP_CHAN_COUNT);
    double s = userSkew / timePerSample;
    // The small push away from zero keeps a skew meant as 3 samples but computed as 2.9999999 from
    // being cut to 2. A zero skew stays exactly zero.
    if (userSkew > 0.0)
        s += 1e-5;
    else if (userSkew < 0.0)
        s -= 1e-5;
    else
        s = 0.0;
    const double whole = std::trunc(s);
    double frac = s - whole;
    // A negative fraction is made positive by borrowing a sample: -2.3 gives whole -2 and fraction
    // 0.7, with indexWasNeg set to mark the borrowed sample. whole itself keeps -2.
    if (P->useMoveAcqInterp == 0 && frac < 0.0) {
        frac += 1.0;
        P->indexWasNeg[channel] = 1;
    } else {
        P->indexWasNeg[channel] = 0;
    }
    const double totalSkewAdjust = subIvaltPos - whole * timePerSample;
    // Stored in the other record because the mover reads the fraction there for its output start
    // index.
    updateAcqInterpParam_acqSkewFrac(acqInterpParams, channel, static_cast<float>(frac));

    const float v = P->interpFactorFloat * static_cast<float>(frac);
    // Only the part of an output interval counts. With ratio 2, N 400 and timePerSmallSample half
    // a sample time, fraction 0.3 gives 0.6 of an interval, or step 120 of 200.
    auto index = static_cast<int32_t>(timePerSmallSample * (v - std::trunc(v)) / P->deskewResolution);
    // The step after the last would be the next output point, so the index ends one below the
    // count.
    index = std::clamp(index, 0, skewStepsPerInterval(P) - 1);
    P->indexToSkewedPoint[channel] = static_cast<int16_t>(index);
    if (userSkewDebug != 0)
        std::printf("setupForSubSampleDeskew: channel %d skew %g: %g samples + %g, index %d\n", channel, userSkew,
                    whole, frac, index);

    if (P->isSinx != 0 && P->useMoveAcqInterp == 0 && (P->interpFactorFloat > 1.95f || index != 0)) {
        const int16_t L = P->interpFactor, S = P->filterSegments, Lmax = P->deskewMaxInterpFactor;
        float* table = P->chanSinxFilter[channel];
        if (P->isScrambledCoefs != 0) {
            if (sinxScrambleDebug != 0) {
                std::printf("sinx deskew table, channel %d: L %d, S %d, Lmax %d, index %d, D %d\n", channel, L, S,
                            Lmax, index, P->decimateByFractInterp);
                sinxScrambleDebug = 0;
            }
            // The scrambled table has the skew index built in, as its kernels are not passed the
            // index. The size test adds the table and its half filter: L 5, S 10 and Lmax 800 need
            // 50 + 4001 floats. A table that is missing or too small is left as it was.
            if (table != nullptr && L * S + Lmax * S / 2 + 1 <= acqSinxFilterFloats) {
                computeSinxCoeffs_allModes(table, L, S, 1, 1, Lmax, static_cast<int16_t>(index), P->isInterpolating,
                                           P->decimateByFractInterp, P->filterCoefFactor);
                if (coefsPrintDebug == channel + 1)
                    printCoefs_Debug(table, L, S);
            }
        } else if (unscrambledTableFits(P)) {
            // This table covers the whole grid and serves any channel, because sinxInterpDecimate
            // receives the index at run time.
            computeSinxCoeffs(P->deskewSinxFilter, Lmax, S, 1);
        }
    }
    return totalSkewAdjust;
}

void setSubSampleDeskewOnOff(int32_t onOff) { acqDeskewParams->subSampleDeskewOnOff = onOff; }
int32_t getSubSampleDeskewOnOff() { return acqDeskewParams->subSampleDeskewOnOff; }

int16_t isSubSampleDeskewAllowed()
{
    const bool mode = acqSetup.acqMode == static_cast<uint32_t>(INTERP_DIGsample) ||
                      acqSetup.acqMode == static_cast<uint32_t>(INTERP_DIGaverage);
    return acqSetup.acqType == ACQrt && mode && acqDeskewParams->subSampleDeskewOnOff != 0 ? 1 : 0;
}

// Sets the skew indexes back to zero; the on/off switch and the fractions in acqInterpParams are
// not touched.
void clearVarsUsedBySubSampleDeskew()
{
    InterpFilterParams* P = acqDeskewParams;
    P->isScrambledCoefs = 1;
    P->useMoveAcqInterp = 0;
    for (int c = 0; c < INTERP_CHAN_COUNT; ++c) {
        P->indexToSkewedPoint[c] = 0;
        P->indexWasNeg[c] = 0;
    }
}

int16_t subSampleSkew(int channel)
{
    if (channel < 0 || channel >= INTERP_CHAN_COUNT)
        return 0;
    return acqDeskewParams->indexToSkewedPoint[channel];
}

int16_t acqInterpGetOutputStartIndex_Deskew(int16_t* subtractOneSample, int16_t preBuf, double tfraction,
                                            float pNorm, float ratio)
{
    return acqInterpGetOutputStartIndex(subtractOneSample, preBuf, tfraction, pNorm, ratio);
}

// Counts how many of the L output points of a cycle fall to each of its D inputs. Positions are
// kept in units where one input interval is Lmax, so a point advances by D * (Lmax / L). With L 5,
// D 2, Lmax 800 and index 0 the step is 320: the fourth point, at 960, passes 800, which gives 3,
// then 2. Index 159 starts at 318, passes 800 at the third point and gives 2, then 3.
void findKeptInterpPoints(int16_t L, int16_t D, int16_t Lmax, int16_t skewIndex, int16_t* kept)
{
    if (L <= 0 || D <= 0)
        return;
    const int32_t skew = D * skewIndex;
    const int32_t step = D * (Lmax / L);
    int32_t sum = 0, points = -1, assigned = 0, j = 0;
    for (int i = 0; i < L; ++i) {
        if (i > 0)
            sum += step;
        ++points;
        // One subtraction is enough because L exceeds D when interpolating, so a step is shorter
        // than one interval. Entries beyond ACQ_KEPT_POINTS are counted but not stored.
        if (skew + sum >= Lmax) {
            if (j < ACQ_KEPT_POINTS)
                kept[j] = static_cast<int16_t>(points);
            assigned += points;
            sum -= Lmax;
            ++j;
            points = 0;
        }
    }
    // The last input gets the remainder, so that the counts add up to L.
    if (j < ACQ_KEPT_POINTS)
        kept[j] = static_cast<int16_t>(L - assigned);
}

// The kernel follows from whether the ratio interpolates, whether there is a skew and whether D
// exceeds 1; the mode then picks average, envelope or plain. Merging kernels also get acc, which
// doAcqInterpFilter points at the output itself.
void deskewBySinxInterp(InterpFilterParams* P, int channel)
{
    const int16_t k = P->indexToSkewedPoint[channel];
    const float* T = P->chanSinxFilter[channel];
    const int16_t D = P->decimateByFractInterp, L = P->interpFactor, S = P->filterSegments;
    const int32_t n = P->inputLength;
    const int16_t* w = P->inputPtr;
    int16_t* out = P->outputPtr;
    int16_t* acc = P->prevDataPtr;
    int16_t* toggle = &P->envToggle;
    const bool average = P->acqMode == INTERP_DIGaverage, envelope = P->acqMode == INTERP_DIGenvelope;
    // Both fractional columns walk the cycle by the kept counts (exact for every L, D).
    if (P->isInterpolating != 0 && D > 1)
        findKeptInterpPoints(L, D, P->deskewMaxInterpFactor, k, keptInterpPoints);

    // The unscrambled kernel takes a pointer to the first real sample, whereas the others take the
    // window from the start of its look-back.
    if (!average && !envelope && P->isScrambledCoefs == 0 && unscrambledTableFits(P)) {
        sinxInterpDecimate(w + P->precharge, out, P->deskewSinxFilter, P->deskewMaxInterpFactor, S, n, k);
        return;
    }
    if (P->isInterpolating == 0) {
        if (average)
            filter_ScrambledCoefsThenAvg(w, out, T, L, n, S, acc, P->rtTrigCnt, P->dither);
        else if (envelope)
            filter_ScrambledCoefs_Env(w, out, T, L, n, S, acc, toggle);
        else
            filter_ScrambledCoefs(w, out, T, L, n, S);
    } else if (k != 0 && D <= 1) {
        if (average)
            sinxInterp_ScrambledCoefs_AllPointsThenAvg(w, out, T, L, n, S, acc, P->rtTrigCnt, P->dither);
        else if (envelope)
            sinxInterp_ScrambledCoefs_AllPoints_Env(w, out, T, L, n, S, acc, toggle);
        else
            sinxInterp_ScrambledCoefs_AllPoints(w, out, T, L, n, S);
    } else if (k != 0) {
        // With D above 1 the inputs take different numbers of points, so the kernel needs the
        // counts in keptInterpPoints.
        if (average)
            sinxInterp_ScrambledCoefs_AllPoints_FractInterp_ThenAvg(w, out, T, L, n, S, D, keptInterpPoints, acc,
                                                                    P->rtTrigCnt, P->dither);
        else if (envelope)
            sinxInterp_ScrambledCoefs_AllPoints_FractInterp_Env(w, out, T, L, n, S, D, keptInterpPoints, acc, toggle);
        else
            sinxInterp_ScrambledCoefs_AllPoints_FractInterp(w, out, T, L, n, S, D, keptInterpPoints);
    } else if (D <= 1) {
        if (average)
            sinxInterp_ScrambledCoefsThenAvg(w, out, T, L, n, S, acc, P->rtTrigCnt, P->dither);
        else if (envelope)
            sinxInterp_ScrambledCoefs_Env(w, out, T, L, n, S, acc, toggle);
        else
            sinxInterp_ScrambledCoefs(w, out, T, L, n, S);
    } else {
        if (average)
            sinxInterp_ScrambledCoefs_FractInterpThenAvg(w, out, T, L, n, S, D, keptInterpPoints, acc, P->rtTrigCnt,
                                                         P->dither);
        else if (envelope)
            sinxInterp_ScrambledCoefs_FractInterp_Env(w, out, T, L, n, S, D, keptInterpPoints, acc, toggle);
        else
            sinxInterp_ScrambledCoefs_FractInterp(w, out, T, L, n, S, D, keptInterpPoints);
    }
}

// Splits by mode, skew and decimation as the sinc version does, but hands the index k to the
// skewing kernels at run time, as there is no table to hold it.
void deskewByLinearInterp(InterpFilterParams* P, int channel)
{
    const int16_t k = P->indexToSkewedPoint[channel];
    const int16_t D = P->decimateByFractInterp, L = P->interpFactor, Lmax = P->deskewMaxInterpFactor;
    const int16_t N = P->deskewMaxInterpFactorIsSampleInterval;
    // The shift stays inside the window's look-back.
    const int32_t extra = std::clamp(extraInputDebug, 0, std::max(P->precharge - 1, 0));
    // x is the first real sample, moved by the debug shift. With precharge 4 the shift is at most
    // 3, and the chunk's look-ahead of 5 still covers it.
    const int16_t* x = P->inputPtr + P->precharge + extra;
    const int32_t n = P->inputLength;
    const float f = P->interpFactorFloat;
    int16_t* out = P->outputPtr;
    int16_t* acc = P->prevDataPtr;
    int16_t* toggle = &P->envToggle;
    const bool average = P->acqMode == INTERP_DIGaverage, envelope = P->acqMode == INTERP_DIGenvelope;
    if (smallSkewDebug != 0) {
        std::printf("linear deskew, channel %d: k %d of N %d, L %d, D %d, Lmax %d\n", channel, k, N, L, D, Lmax);
        smallSkewDebug = 0;
    }

    if (P->isInterpolating == 0) {
        if (average)
            linearInterpFilter_Avg(x, out, Lmax, n, k, acc, P->rtTrigCnt, P->dither);
        else if (envelope)
            linearInterpFilter_Env(x, out, Lmax, n, k, acc, toggle);
        else
            linearInterpFilter(x, out, Lmax, n, k);
    } else if (k == 0 && D > 1) {
        if (average)
            linearInterpFractThenAvg(x, out, n, D, P->rtTrigCnt, acc, f, P->dither);
        else if (envelope)
            linearInterpFractThenEnv(x, out, n, D, acc, toggle, f);
        else
            linearInterpFract(x, out, n, D, f);
    } else if (k == 0) {
        if (average)
            linearInterpNoSkew_Avg(x, out, L, n, acc, P->rtTrigCnt, P->dither);
        else if (envelope)
            linearInterpNoSkew_Env(x, out, L, n, acc, toggle);
        else
            linearInterpNoSkew(x, out, L, n);
    } else if (D > 1) {
        if (average)
            linearInterpFractWithSkew_Avg(x, out, n, D, f, N, k, acc, P->rtTrigCnt, P->dither);
        else if (envelope)
            linearInterp_AllPoints_FractInterp_Env(x, out, n, L, D, Lmax, k, acc, toggle);
        else
            linearInterp_AllPoints_FractInterp(x, out, n, L, D, Lmax, k);
    } else {
        const float perInterval = P->smallPointsPerIntervalFloat;
        if (average)
            linearInterpWithSkew_Avg(x, out, L, n, N, k, perInterval, acc, P->rtTrigCnt, P->dither);
        else if (envelope)
            linearInterpWithSkew_Env(x, out, L, n, N, k, perInterval, acc, toggle);
        else
            linearInterpWithSkew(x, out, L, n, N, k, perInterval);
    }
}

void interpDecimate(InterpFilterParams* P, int channel)
{
    if (P->isSinx != 0)
        deskewBySinxInterp(P, channel);
    else
        deskewByLinearInterp(P, channel);
}

// With a count of 0 or 1 the points are written as a plain sample record, so a new average or
// envelope starts without old data. From 2 on, prevDataPtr is the output itself and the kernels
// merge in place. For averages, rtTrigCnt and dither must already be set by moveAcqInterpFilter.
void doAcqInterpFilter(int16_t* input, int16_t* output, int32_t inputLength, int32_t acqMode, InterpFilterParams* P,
                       int32_t channel)
{
    const uint32_t count = getRtTrigCounts(channel);
    if (doAcqInterpDeskewDebug != 0) {
        std::printf("doAcqInterpFilter: channel %d, %ld inputs, mode 0x%lx, count %lu, skew index %d\n",
                    static_cast<int>(channel), static_cast<long>(inputLength), static_cast<unsigned long>(acqMode),
                    static_cast<unsigned long>(count), P->indexToSkewedPoint[channel]);
        doAcqInterpDeskewDebug = 0;
    }
    P->inputLength = inputLength;
    P->inputPtr = input;
    if (acqMode == INTERP_DIGenvelope && count > 1) {
        P->acqMode = INTERP_DIGenvelope;
        P->outputPtr = P->validOutputPtr = P->prevDataPtr = output;
        P->rtTrigCnt = count;
    } else if (acqMode == INTERP_DIGaverage && count > 1) {
        P->acqMode = INTERP_DIGaverage;
        P->outputPtr = P->validOutputPtr = P->prevDataPtr = output;
    } else {
        P->acqMode = INTERP_DIGsample;
        P->outputPtr = P->validOutputPtr = output;
    }
    interpDecimate(P, channel);
}

namespace {

struct FilterCall {
    InterpFilterParams* P;
    int32_t channel;
    int32_t acqMode;
};

void runFilter(void* context, int16_t* window, int16_t* out, int32_t k, int32_t points)
{
    auto* c = static_cast<FilterCall*>(context);
    c->P->outputLength = points;
    doAcqInterpFilter(window, out, k, c->acqMode, c->P, c->channel);
}

}  // namespace

void moveSamplingDataThenDoInterpFilter(int16_t* dst, int32_t pntsToProcess, int32_t channel, int32_t acqMode,
                                        InterpFilterParams* P, float ratio, double tfraction)
{
    P->envToggle = 0;
    int16_t index = 0;
    // At a ratio of 1 or less the record starts at the beginning of the slot, without the lead-in.
    if (ratio > 1.0f) {
        int16_t unused = 0;
        index = acqInterpGetOutputStartIndex_Deskew(&unused, ACQ_INTERP_LEAD_IN, tfraction,
                                                    acqInterpParams->acqSkewFrac[channel], tSetup.fInterpRatio);
        P->envToggle = static_cast<int16_t>(index % 2 != 0 ? 1 : 0);
    }
    const bool interpolating = P->isInterpolating != 0;
    AcqChunkPlan plan{};
    plan.lookBack = P->precharge;
    plan.lookAhead = std::max(P->precharge + 1, 2);
    plan.cycle = interpolating && P->decimateByFractInterp > 1 ? P->decimateByFractInterp : 1;
    // Without interpolation interpFactor holds N, a count of grid steps, so it must not be used as
    // the number of points.
    plan.pointsPerCycle = interpolating ? std::max<int32_t>(P->interpFactor, 1) : 1;
    plan.ratio = interpolating ? ratio : 1.0f;
    // Near ratio 1 the look-back samples are copied as they are, so that the record does not lose
    // its first precharge points.
    plan.copyLeadIn = ratio < 1.1f;
    FilterCall call{P, channel, acqMode};
    acqMoveChunks(dst + index, pntsToProcess, plan, tempInterpFilterBuf, ACQ_BRIDGE_SAMPLES, runFilter, &call);
}

void moveAcqInterpFilter(WfmFacade* wfm, int32_t pntsToProcess, int32_t channel, int32_t acqMode,
                         InterpFilterParams* P, int32_t* frameLast, int32_t* frameIndex, int32_t frameCount,
                         float ratio, double tfraction)
{
    const uint32_t count = getRtTrigCounts(channel);
    auto* dst = static_cast<int16_t*>(wfmGetCurveBufferStartPtr(wfm));
    if (dst == nullptr)
        return;
    int32_t done = 0;
    if (acqMode == INTERP_DIGaverage) {
        P->rtTrigCnt = count;
        // Drawn once per record, so its chunks share the same offset; count 8 gives a value
        // between -4 and 4.
        P->dither = count != 0 ? (boardRand() / 32767.0 - 0.5) * count : 1.0;
        moveSamplingDataThenDoInterpFilter(dst, pntsToProcess, channel, acqMode, P, ratio, tfraction);
        done = averageCountDone(channel);
    } else if (acqMode == INTERP_DIGenvelope) {
        P->rtTrigCnt = count;
        moveSamplingDataThenDoInterpFilter(dst, pntsToProcess, channel, acqMode, P, ratio, tfraction);
        done = envelopeCountDone(channel);
    } else {
        moveSamplingDataThenDoInterpFilter(dst, pntsToProcess, channel, acqMode, P, ratio, tfraction);
        // A sample record is complete after one move, so the frame indexes stay as they are.
        return;
    }
    if (done != 0) {
        *frameLast = *frameIndex;
        *frameIndex = frameCount;
    }
}

void printInterpFilterParams(const InterpFilterParams* P)
{
    if (P == nullptr)
        return;
    auto addr = [](const void* a) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(a)); };
    std::printf(" in printInterpParams: Params=0x%lx \n", addr(P));
    std::printf(" Params->inputPtr= 0x%lx \n", addr(P->inputPtr));
    std::printf(" Params->outputPtr= 0x%lx \n", addr(P->outputPtr));
    std::printf(" Params->validOutputPtr= 0x%lx \n", addr(P->validOutputPtr));
    std::printf(" Params->interpFactor= %d\n", P->interpFactor);
    std::printf(" Params->inputLength= %ld\n", static_cast<long>(P->inputLength));
    std::printf(" Params->isSinx= %d\n", P->isSinx);
    std::printf(" Params->filterSegments= %d\n", P->filterSegments);
    std::printf(" Params->precharge= %d\n", P->precharge);
    std::fflush(stdout);
}

// Convolves src with the coefficients, centred on the current sample. src must be readable from h
// samples before its start to h after its last, and scratch must hold count + 2 * h floats. taps
// must be odd: 5 gives h 2 and reaches from sample m + 2 back to m - 2, while an even count would
// read before scratch.
void filterFIR(int32_t count, const int16_t* src, float* scratch, float* out, int32_t taps, const float* coefs)
{
    const int32_t h = (taps - 1) / 2;
    for (int32_t i = 0; i < count + 2 * h; ++i)
        scratch[i] = static_cast<float>(src[i - h]);
    // scratch[i + h] is sample i.
    for (int32_t m = 0; m < count; ++m) {
        // fma rounds once per step, so a separate multiply and add could give slightly different
        // results.
        float y = 0.0f;
        for (int32_t j = 0; j < taps; ++j)
            y = std::fma(coefs[j], scratch[m + 2 * h - j], y);
        out[m] = y;
    }
}

SHELL_VAR(acqDeskewStruct);
SHELL_VAR(acqDeskewParams);
SHELL_VAR(subSampleDeskewAtSlowRate_Debug);
SHELL_VAR(coefsPrintDebug);
SHELL_VAR(extraInputDebug);
SHELL_VAR(doAcqInterpDeskewDebug);
SHELL_VAR(sinxScrambleDebug);
SHELL_VAR(smallSkewDebug);
SHELL_FUNC(initForAcqDeskewInterp);
SHELL_FUNC(setSubSampleDeskewOnOff);
SHELL_FUNC(getSubSampleDeskewOnOff);
SHELL_FUNC(isSubSampleDeskewAllowed);
SHELL_FUNC(clearVarsUsedBySubSampleDeskew);
SHELL_FUNC(subSampleSkew);
SHELL_FUNC(printInterpFilterParams);
SHELL_FUNC(findKeptInterpPoints);
