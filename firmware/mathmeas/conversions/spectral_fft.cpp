/*
 * Transforms a gated, windowed stretch of a waveform into a scaled spectrum, for lengths made only
 * of the factors 2 and 5. FftZeroFillMixedRadix::execute centres the gate in a zero-filled frame
 * in the imaginary buffer, builds the cosine and sine table when it is stale, then runs
 * scrambleTheData and mixedRadixFft in that order. Even lengths from 4 up take a fast path of
 * vector kernels chosen for the processor; the rest take a plain in-place path. Both halves of the
 * transform derive the same plan from fftLength, so it must not change between them. The sample,
 * window and table buffers belong to the caller.
 */
#include "mathmeas/conversions/spectral_fft.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "mathmeas/compiler/mathmeas_resource_adaptors.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "platform/log/sys_log.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The stages of the fast path: the radices of M = N/2 in the order they run.
struct FastPlan {
    // The full real frame length N, while the radices below multiply to N/2.
    int32_t n;
    int32_t count;
    int32_t radix[FftZeroFillMixedRadix::kMaxFactors];
};

namespace base {
#include "mathmeas/conversions/spectral_fft_kernels.h"
}  // namespace base

#pragma GCC push_options
#pragma GCC target("avx2,fma")
namespace avx2 {
#include "mathmeas/conversions/spectral_fft_kernels.h"
}  // namespace avx2
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl,avx512dq,avx2,fma")
namespace avx512 {
#include "mathmeas/conversions/spectral_fft_kernels.h"
}  // namespace avx512
#pragma GCC pop_options

// One instruction set's pair of entry points: first runs the opening stage from scrambleTheData,
// rest runs the remaining stages and the scaling from mixedRadixFft. The kernel header is included
// once per namespace so that the same source is compiled for each target.
struct Kernels {
    void (*first)(const FastPlan&, float*, float*, const float*, const float*);
    void (*rest)(const FastPlan&, float*, float*, const float*, const float*, float);
};

// Indexed by the numeric value of SpectralKernelSet, so the rows must keep the order of that enum.
// The template argument is the number of float lanes: 16 for 512-bit, 8 for 256-bit and 4 for
// 128-bit vectors.
const Kernels kSets[] = {
    {avx512::fastFirst<16>, avx512::fastRest<16>},
    {avx2::fastFirst<8>, avx2::fastRest<8>},
    {base::fastFirst<4>, base::fastRest<4>},
};

bool runs(SpectralKernelSet set)
{
    // Fills the processor data that __builtin_cpu_supports reads. It is needed if this runs before
    // the constructors at start-up, and repeating it does no harm.
    __builtin_cpu_init();
    switch (set) {
    case SpectralKernelSet::avx512:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
               __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("fma");
    case SpectralKernelSet::avx2: return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    default: return true;
    }
}

// The widest set this processor runs, unless a test chose another.
SpectralKernelSet& chosenSet()
{
    // Detected once, on the first call. The function returns a reference so that
    // spectralUseKernelSet can replace the choice.
    static SpectralKernelSet set = runs(SpectralKernelSet::avx512) ? SpectralKernelSet::avx512
                                   : runs(SpectralKernelSet::avx2) ? SpectralKernelSet::avx2
                                                                   : SpectralKernelSet::base;
    return set;
}

const Kernels& kernels() { return kSets[static_cast<int>(chosenSet())]; }

// Factors of n in the order of the stages: every 5, then every 2; false when n
// has another factor or more than the factor arrays hold.
bool factorize(int32_t n, int32_t (&radix)[FftZeroFillMixedRadix::kMaxFactors], int32_t& count)
{
    count = 0;
    if (n < 1)
        return false;
    // For 1000 this yields 5, 5, 5, 2, 2, 2. For 12 it takes 2, 2 and leaves 3, so the final test
    // fails. A length of 1 succeeds with no factors.
    for (const int32_t f : {5, 2})
        while (n % f == 0) {
            if (count == FftZeroFillMixedRadix::kMaxFactors)
                return false;
            radix[count++] = f;
            n /= f;
        }
    return n == 1;
}

// The fast path transforms the real frame as N/2 complex points: N even and at
// least 4.
bool fastPlan(int32_t n, FastPlan& plan)
{
    // N = 2 would leave a single complex point with no radix to run, and an odd N cannot be paired
    // into complex points.
    if (n < 4 || n % 2 != 0)
        return false;
    // Counts the factors of N/2. Any other factor would be dropped silently, so callers check for
    // a supported length first. N = 1000 gives 500 = 4 * 125 and the plan 4, 5, 5, 5; N = 64 gives
    // 32 and the plan 8, 4.
    int32_t m = n / 2, twos = 0, fives = 0;
    while (m % 2 == 0) {
        m /= 2;
        ++twos;
    }
    while (m % 5 == 0) {
        m /= 5;
        ++fives;
    }
    plan.n = n;
    plan.count = 0;
    // Radix 8 first keeps every later stride a multiple of 8 lanes.
    if (twos >= 3) {
        plan.radix[plan.count++] = 8;
        twos -= 3;
    } else if (twos == 2) {
        plan.radix[plan.count++] = 4;
        twos = 0;
    } else if (twos == 1) {
        plan.radix[plan.count++] = 2;
        twos = 0;
    } else {
        // With no factor 2 left, a supported N/2 is a power of five and at least 5, so there is a
        // five to take.
        plan.radix[plan.count++] = 5;
        --fives;
    }
    // Radix 8 where it can: each stage is one pass over both buffers.
    for (; twos >= 3; twos -= 3)
        plan.radix[plan.count++] = 8;
    if (twos == 2)
        plan.radix[plan.count++] = 4;
    else if (twos == 1)
        plan.radix[plan.count++] = 2;
    for (; fives > 0; --fives)
        plan.radix[plan.count++] = 5;
    return true;
}

// The in-place radix-5 and radix-2 stage of the general path, decimation in time
// on groups of B = N/m elements.
void inPlaceStage(int32_t f, int32_t m, float* re, float* im, const float* br, const float* bi, int32_t N)
{
    // n is the size of the transforms already finished and B the size after this stage. For N = 25
    // the first call has m = 5, B = 5, n = 1 and joins neighbours; the second has m = 1, B = 25, n
    // = 5.
    const int32_t B = N / m, n = B / f;
    for (int32_t b = 0; b < N; b += B)
        for (int32_t j = 0; j < n; ++j) {
            float xr[5], xi[5];
            for (int32_t q = 0; q < f; ++q) {
                const int32_t at = b + j + q * n;
                // The table holds a full turn in N steps, so the factor for a group of B elements
                // is found at multiples of m = N/B. q * j * m stays below N, so no wrap is needed.
                const int32_t w = q * j * m;
                xr[q] = re[at] * br[w] - im[at] * bi[w];
                xi[q] = re[at] * bi[w] + im[at] * br[w];
            }
            if (f == 5)
                base::dft5(xr, xi);
            else
                base::dft2(xr, xi);
            for (int32_t k = 0; k < f; ++k) {
                // The results overwrite the same f positions that were read, which is why xr and
                // xi must hold all the inputs before the first write.
                re[b + j + k * n] = xr[k];
                im[b + j + k * n] = xi[k];
            }
        }
}

}  // namespace

bool spectralKernelSetRuns(SpectralKernelSet set) { return runs(set); }

// A set the processor cannot run is refused and the current one stays. The two halves of a
// transform look the set up separately, so switch between transforms and not during one.
bool spectralUseKernelSet(SpectralKernelSet set)
{
    if (!runs(set))
        return false;
    chosenSet() = set;
    return true;
}

SpectralKernelSet spectralKernelSetInUse() { return chosenSet(); }

// ---- SpectralAnalyzerAlgorithm

SpectralAnalyzerAlgorithm::SpectralAnalyzerAlgorithm(float* real, float* imag, int32_t length)
{
    defaults(real, imag, length);
    // Set here and not in defaults, so a later initialize keeps the source offset already given.
    srcXOffset = 0.0;
}

SpectralAnalyzerAlgorithm::~SpectralAnalyzerAlgorithm() = default;

void SpectralAnalyzerAlgorithm::defaults(float* real, float* imag, int32_t length)
{
    realX = real;
    imagX = imag;
    realLength = length;
    freqSpan = 1.25e9;
    gatePosition = 0.0;
    gateWidthInSamples = 5000.0;
    differentiateState.store("Off");
}

void SpectralAnalyzerAlgorithm::initialize(const char*, float* real, float* imag, int32_t length, int32_t)
{
    defaults(real, imag, length);
}

void SpectralAnalyzerAlgorithm::execute(GenericResourceAdaptor*, WindowSelector*) {}

SpectralHardwareBasedAlgorithm::SpectralHardwareBasedAlgorithm(const char*, float* real, float* imag, int32_t length)
    : SpectralAnalyzerAlgorithm(real, imag, length)
{
}

// ---- FftAlgorithm

FftAlgorithm::FftAlgorithm(const char* n, float* real, float* imag, int32_t length, int32_t maxFftLength, float*,
                           int32_t)
    : SpectralAnalyzerAlgorithm(real, imag, length), maximumFftLength(maxFftLength)
{
    resolutionBandwidth = computeRBW();
    windowBinWidth = 2.0;
    interpolationRatio = 1.0;
    outputIndex = 0;
    outputLength = 100;
    fftNumberOfDisplayColumns = 500.0;
    name.store(n);
}

void FftAlgorithm::initialize(const char* n, float* real, float* imag, int32_t length, int32_t maxFftLength)
{
    SpectralAnalyzerAlgorithm::initialize(n, real, imag, length, 0);
    maximumFftLength = maxFftLength;
    // The transform length starts equal to the buffer length and the output covers the bins below
    // half the sample rate: length 1000 gives 500. Setters called later may replace both.
    fftLength = length;
    outputIndex = 0;
    outputLength = length / 2;
    name.store(n);
}

void FftAlgorithm::execute(GenericResourceAdaptor* src, WindowSelector* selector, float*, int32_t)
{
    SpectralAnalyzerAlgorithm::execute(src, selector);
    setupZeroFillVector(src, selector);
    // Spacing of the bins in hertz: 1e9 samples per second over 1000 points gives 1 MHz.
    frequencyInterval = sampleRate / fftLength;
}

// Reads the gate's samples through the source's own conversion strategy, multiplies them by the
// window and writes them from buffer[start]. A gate of zero or fewer samples writes nothing. The
// caller has to ensure that start + gate stays inside the buffer.
void FftAlgorithm::fillGate(GenericResourceAdaptor* src, WindowSelector* selector, float* buffer, int32_t start)
{
    auto* cursor = static_cast<SamplePtr<double>*>(src->pSamplePtrGet());
    Conversions_Strategy* strategy = src->pconvConversionGet();
    const int32_t gate = static_cast<int32_t>(gateWidthInSamples);
    // The gate position counts from the cursor's start index, not from the first sample of the
    // record.
    const int32_t first = cursor->startIndex + gatePositionInSamples;
    float* out = buffer + start;
    // A rectangular window is all ones, so the multiplication and the window array are skipped.
    if (selector->getType() == SPECTRALrectangular) {
        for (int32_t k = 0; k < gate; ++k)
            out[k] = static_cast<float>(strategy->derefSamplePtr(*cursor, first + k));
    } else {
        const float* window = selector->getData();
        for (int32_t k = 0; k < gate; ++k)
            out[k] = static_cast<float>(strategy->derefSamplePtr(*cursor, first + k)) * window[k];
    }
}

void FftAlgorithm::setupZeroFillVector(GenericResourceAdaptor* src, WindowSelector* selector)
{
    const int32_t gate = static_cast<int32_t>(gateWidthInSamples);
    // Centres the gate: length 1000 and gate 200 start at 400. With an odd difference the extra
    // zero falls behind the gate, as for gate 5, which starts at 497.
    const int32_t start = static_cast<int32_t>(std::floor(fftLength / 2.0 - gate / 2.0));
    for (int32_t i = 0; i < realLength; ++i)
        realX[i] = 0.0f;
    fillGate(src, selector, realX, start);
}

// Turns centre frequency and span into a range of bins whose length is a multiple of the display
// columns, until it is clipped. The column count must be at least 1 because it divides an integer
// remainder.
void FftAlgorithm::computeOutputIndexAndLength()
{
    const double n = fftLength;
    const double columns = fftNumberOfDisplayColumns;
    const double binsInSpan = freqSpan / (sampleRate / n);
    const int64_t remainder =
        static_cast<int64_t>(std::trunc(binsInSpan)) % static_cast<int64_t>(std::trunc(columns));
    // Rounds to the nearest multiple of the columns. With 500 columns, 1300 bins leave 300 and
    // become 1500, while 1200 bins leave 200 and become 1000.
    double length = remainder >= columns / 2.0 ? columns * std::ceil(binsInSpan / columns)
                                               : columns * std::floor(binsInSpan / columns);
    double start = n * centerFreq / sampleRate - binsInSpan / 2.0;
    // Only bins 0 to n/2 are distinct for real input. A start outside them falls back to 0, and
    // the length is then cut so that the range ends at n/2 at the latest. The start has to be
    // settled before that cut.
    if (start < 0.0 || start > n / 2.0)
        start = 0.0;
    if (start + length > n / 2.0)
        length = n / 2.0 - start;
    outputIndex = static_cast<int32_t>(std::trunc(start));
    outputLength = static_cast<int32_t>(std::trunc(length));
}

double FftAlgorithm::computeRBW() { return spectralWindow.getRbwInBins() * gateWidth / sampleRate; }

double FftAlgorithm::computeActualSpan(double a, double b, double c, double d, double e)
{
    return a * c / d - e < b ? (e * d) / c : (e + b) * d / c;
}

double FftAlgorithm::computeInterpolationRatio(double a, double b, double c, double d)
{
    // Returns the factor that lifts r to the next multiple of d: r = 300 with d = 500 gives 500 /
    // 300, about 1.67, and r = 1000 gives 1.
    const double r = a * b / c;
    return d * std::ceil(r / d) / r;
}

// ---- FftZeroFillMixedRadix

FftZeroFillMixedRadix::FftZeroFillMixedRadix(const char* n, float* real, float* imag, float*, float*, int32_t length,
                                             int32_t maxFftLength, float* unused, int32_t unused2)
    : FftAlgorithm(n, real, imag, length, maxFftLength, unused, unused2), complexBasisFlag(1)
{
}

bool FftZeroFillMixedRadix::supportedLength(int32_t n)
{
    int32_t radix[kMaxFactors];
    int32_t count = 0;
    return factorize(n, radix, count);
}

void FftZeroFillMixedRadix::initialize(const char* n, float* real, float* imag, float* bReal, float* bImag,
                                       int32_t length, int32_t maxFftLength)
{
    FftAlgorithm::initialize(n, real, imag, length, maxFftLength);
    basisReal = bReal;
    basisImag = bImag;
    // The table depends on the length, so the next execute must rebuild it; later runs reuse it
    // until initialize is called again.
    complexBasisFlag = 1;
    supported = supportedLength(length);
    if (!supported)
        SYS_logMsg("FftZeroFillMixedRadix: FFT length %d is not supported (not 2^a * 5^b with a + b <= 17)\n",
                   length);
}

void FftZeroFillMixedRadix::execute(GenericResourceAdaptor* src, WindowSelector* selector, float* windowData,
                                    int32_t windowLength)
{
    // An unsupported length would be transformed wrongly and overrun the factor
    // arrays: the buffers stay as they were.
    if (!supported)
        return;
    // Fills the frame first. The table must be ready before scrambleTheData, whose fast path
    // already uses it for the opening stage.
    FftAlgorithm::execute(src, selector, windowData, windowLength);
    if (complexBasisFlag == 1) {
        initializeComplexBasis();
        complexBasisFlag = 0;
    }
    scrambleTheData();
    mixedRadixFft();
}

// Puts the frame into the imaginary buffer because the reordering that follows writes into the
// real one. Only the parts outside the gate are cleared, as fillGate overwrites the rest: for n =
// 1000 and gate 200 that is 0 to 399 and 600 to 999.
void FftZeroFillMixedRadix::setupZeroFillVector(GenericResourceAdaptor* src, WindowSelector* selector)
{
    const int32_t n = fftLength;
    const int32_t gate = static_cast<int32_t>(gateWidthInSamples);
    const int32_t start = static_cast<int32_t>(std::floor(n / 2.0 - gate / 2.0));
    for (int32_t i = 0; i < start; ++i)
        imagX[i] = 0.0f;
    for (int32_t i = start + gate; i < n; ++i)
        imagX[i] = 0.0f;
    fillGate(src, selector, imagX, start);
}

void FftZeroFillMixedRadix::initializeComplexBasis()
{
    const int32_t n = fftLength;
    for (int32_t i = 0; i < n; ++i) {
        const double angle = 2.0 * kPi * i / n;
        basisReal[i] = static_cast<float>(std::cos(angle));
        // The minus sign makes this the forward transform. Angles are computed in double and
        // rounded only when stored, so the error does not build up along the table.
        basisImag[i] = static_cast<float>(-std::sin(angle));
    }
}

void FftZeroFillMixedRadix::scrambleTheData()
{
    if (!supported)
        return;
    FastPlan plan;
    if (fastPlan(fftLength, plan)) {
        kernels().first(plan, realX, imagX, basisReal, basisImag);
        return;
    }
    // The general path: the frame digit-reversed into the real buffer, the
    // imaginary buffer zero.
    const int32_t n = fftLength;
    // Of the supported lengths only 1, 2 and the powers of five get this far. stride[k] is how far
    // the source index moves when digit k goes up by one: for n = 25 the strides are 5 and 1.
    int32_t radix[kMaxFactors], stride[kMaxFactors], digit[kMaxFactors] = {};
    int32_t count = 0;
    factorize(n, radix, count);
    int32_t rest = n;
    for (int32_t k = 0; k < count; ++k) {
        rest /= radix[k];
        stride[k] = rest;
    }
    int32_t from = 0;
    for (int32_t p = 0; p < n; ++p) {
        realX[p] = imagX[from];
        // The source index visits each position exactly once, so clearing it right after the read
        // leaves the whole imaginary buffer zero, as the stages need for real input.
        imagX[from] = 0.0f;
        for (int32_t k = 0; k < count; ++k) {
            // Counts like an odometer whose first digit turns fastest. For n = 25 the source runs
            // 0, 5, 10, 15, 20; the next step overflows to 25, 25 is taken back, and the carry
            // adds 1, giving 1, 6, 11 and so on.
            from += stride[k];
            if (++digit[k] < radix[k])
                break;
            from -= radix[k] * stride[k];
            digit[k] = 0;
        }
    }
}

void FftZeroFillMixedRadix::mixedRadixFft()
{
    if (!supported)
        return;
    const int32_t n = fftLength;
    // A sine of amplitude A centred on a bin sums to A * n/2, so 2/n brings the bin back to A
    // before any loss from the window or zero fill.
    const float scale = 2.0f / static_cast<float>(n);
    FastPlan plan;
    if (fastPlan(n, plan)) {
        kernels().rest(plan, realX, imagX, basisReal, basisImag, scale);
        return;
    }
    // Fives run before twos, the order factorize used for the reordering; a different order here
    // would combine the wrong elements.
    int32_t m = n;
    while (m % 5 == 0) {
        m /= 5;
        inPlaceStage(5, m, realX, imagX, basisReal, basisImag, n);
    }
    while (m % 2 == 0) {
        m /= 2;
        inPlaceStage(2, m, realX, imagX, basisReal, basisImag, n);
    }
    // Only the first n/2 bins are scaled: 0 to 11 for n = 25. The bins above keep their unscaled
    // values.
    for (int32_t i = 0; i < n / 2; ++i) {
        realX[i] *= scale;
        imagX[i] *= scale;
    }
}
