// The FFT analyzer against a direct sum computed here in double, its closed
// forms (sines, constants, the gate's place, the kept basis), the output bins,
// its defaults, and the lengths it refuses.
#include "mathmeas/conversions/spectral_fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

#include "run_in_task.h"
#include "spectral_reference.h"
#include "spectral_test_support.h"

namespace {

using spectraltest::Analyzer;
using spectraltest::FloatSource;
using spectraltest::directSum;

constexpr double kPi = 3.14159265358979323846;

// Every bin below N/2 up to 10000 points, else 0, 1, N/2 - 1 and 64 random ones.
std::vector<int32_t> binsOf(int32_t n, std::mt19937& random)
{
    // Below the cutoff the direct sum costs at most 10000 samples times 5000 bins; above it 67
    // bins keep a 2000000-point frame near 134 million steps. N = 5 gives bins 0 and 1, N = 2 just
    // bin 0.
    std::vector<int32_t> bins;
    if (n <= 10000) {
        for (int32_t k = 0; k < n / 2; ++k)
            bins.push_back(k);
        return bins;
    }
    // The fixed bins are the two lowest and the last below N/2. The random ones may repeat them or
    // each other, and a repeated bin then counts twice in the RMS.
    bins = {0, 1, n / 2 - 1};
    std::uniform_int_distribution<int32_t> any(0, n / 2 - 1);
    for (int i = 0; i < 64; ++i)
        bins.push_back(any(random));
    return bins;
}

// One frame of uniform random samples in [-1, 1], gated and windowed, against the
// direct sum of the zero-filled frame built in double.
template <class A>
void expectAgreement(A& a, int32_t n, int32_t gate, uint32_t type, uint32_t seed)
{
    // A linear congruential generator: the test files are not optimised, and
    // millions of samples a length are drawn.
    uint64_t state = seed;
    std::vector<float> samples(gate);
    for (float& s : samples) {
        // The multiply and add wrap modulo 2^64, which unsigned arithmetic defines.
        state = state * 6364136223846793005u + 1442695040888963407u;
        // The shift keeps the upper 53 bits, as many as a double holds exactly. Times 2^-52 they
        // span [0, 2), less 1 they span [-1, 1): an upper part of 2^52 gives 0.0. The cast to
        // float can round the largest values up to 1.
        s = static_cast<float>(static_cast<double>(state >> 11) * 0x1p-52 - 1.0);
    }
    std::mt19937 random(seed);
    FloatSource source(samples);
    a.run(source, gate, type);

    // The gate sits in the middle of the frame, rounded down: N 1000 and gate 601 give floor(500 -
    // 300.5) = 199, so samples 199 to 799 are filled. A gate equal to N starts at 0. The gate must
    // not exceed N, or the writes below leave the frame.
    const int32_t start = static_cast<int32_t>(std::floor(n / 2.0 - gate / 2.0));
    std::vector<double> frame(n, 0.0);
    // The window is read after the run, which fills it, so the reference uses the same float
    // coefficients as the analyzer and measures the transform's error, not the window's. A
    // rectangular gate takes the samples as they are.
    for (int32_t k = 0; k < gate; ++k)
        frame[start + k] = type == SPECTRALrectangular ? samples[k] : double(samples[k]) * a.window[k];
    const std::vector<int32_t> bins = binsOf(n, random);
    // Outside the gate the frame is zero, so summing over the gate alone gives the full sum in
    // fewer steps.
    const std::vector<std::complex<double>> ref = directSum(frame, start, start + gate, bins);

    double diffSq = 0.0, refSq = 0.0, maxRef = 0.0, maxDiff = 0.0;
    int32_t worst = 0;
    for (size_t j = 0; j < bins.size(); ++j) {
        // Real and imaginary parts are compared as one complex number, so an error of phase or
        // sign fails as well as one of magnitude.
        const std::complex<double> got(a.real[bins[j]], a.imag[bins[j]]);
        const double d = std::abs(got - ref[j]);
        diffSq += d * d;
        refSq += std::norm(ref[j]);
        maxRef = std::max(maxRef, std::abs(ref[j]));
        if (d > maxDiff) {
            maxDiff = d;
            worst = bins[j];
        }
    }
    const double rms = std::sqrt(diffSq / bins.size()), refRms = std::sqrt(refSq / bins.size());
    EXPECT_LE(rms, 1e-5 * refRms) << "N " << n << " gate " << gate << " window " << std::hex << type << std::dec
                                  << " seed " << seed;
    // The worst bin is held against the largest reference among the sampled bins, not its own: a
    // bin whose true value is near zero would fail a relative limit on rounding alone.
    EXPECT_LE(maxDiff, 1e-4 * maxRef) << "N " << n << " gate " << gate << " seed " << seed << ": bin " << worst;
}

const int32_t kTableLengths[] = {2000,   4000,   5000,    8000,    10000,   16000,   20000,   25000,  32000,
                                 40000,  50000,  64000,   80000,   100000,  125000,  128000,  160000, 200000,
                                 250000, 256000, 320000,  400000,  500000,  512000,  625000,  640000, 800000,
                                 1000000, 1024000, 1250000, 1280000, 1600000, 2000000};
// Products of 2 and 5 again, with pure powers of each: 1024 and 131072 are 2^10 and 2^17, 3125 and
// 390625 are 5^5 and 5^8. With 17 factors, 131072 is at the limit of what is accepted.
const int32_t kOtherLengths[] = {2, 5, 10, 25, 1000, 1024, 3125, 131072, 390625};
const uint32_t kWindows[] = {SPECTRALhanning, SPECTRALblackmanHarris, SPECTRALgaussian, SPECTRALmvlExponential,
                             SPECTRALflattop2, SPECTRALhamming, SPECTRALkaiserBessel};

// Each length with the whole frame unwindowed, then a shorter odd gate under a
// window (a different one from length to length).
void oracleOver(const std::vector<int32_t>& lengths)
{
    uint32_t seed = 175;
    size_t w = 0;
    for (const int32_t n : lengths) {
        SCOPED_TRACE(n);
        // Both runs share one analyzer, so the second starts with the first one's results in its
        // buffers and has to zero the part of the frame outside its shorter gate.
        Analyzer a(n);
        expectAgreement(a, n, n, SPECTRALrectangular, seed++);
        // Setting the lowest bit makes the gate odd: N 1000 gives 601, N 10 gives 7, N 2 gives 1.
        // With an even N the middle then falls on a half sample, which exercises the floor in the
        // gate's start.
        const int32_t gate = std::max(1, (n * 3 / 5) | 1);
        expectAgreement(a, n, std::min(gate, n), kWindows[w++ % std::size(kWindows)], seed++);
    }
}

TEST(SpectralFft, AgreesWithTheDirectSumForEveryLength)
{
    std::vector<int32_t> lengths(std::begin(kTableLengths), std::end(kTableLengths));
    lengths.insert(lengths.end(), std::begin(kOtherLengths), std::end(kOtherLengths));
    oracleOver(lengths);
}

// Every instruction set the processor runs computes the same transform (the
// widest one ran above).
TEST(SpectralFft, AgreesWithTheDirectSumInEveryInstructionSet)
{
    // The kernel set is shared by the whole process, so it is put back at the end for the tests
    // that follow.
    const SpectralKernelSet before = spectralKernelSetInUse();
    for (const SpectralKernelSet set : {SpectralKernelSet::avx2, SpectralKernelSet::base}) {
        // A set that can't be used here is skipped, not failed.
        if (!spectralUseKernelSet(set))
            continue;
        SCOPED_TRACE(static_cast<int>(set));
        // The seeds restart at the same value on each call, so every set transforms the same
        // samples.
        oracleOver({4, 20, 40, 1000, 2000, 4000, 10000, 64000, 250000});
    }
    spectralUseKernelSet(before);
}

// The analyzer with its five buffers at shift floats past a 64-byte boundary.
struct PlacedAnalyzer {
    // The room is enough for the largest shift used: up to 15 floats go to alignment and 12 to the
    // shift, while the last buffer leaves at least 16 floats of its stride free. The analyzer is
    // built empty because the buffer addresses are known only once storage exists; initialize then
    // hands them over.
    PlacedAnalyzer(int32_t n, int32_t shift)
        : storage(5 * stride(n) + 16), fft("SpectralAnalyzer", nullptr, nullptr, nullptr, nullptr, 0, 2000000, nullptr, 0)
    {
        float* p = storage.data();
        // The outer remainder turns 64 into 0 for an address already on a boundary. An address 16
        // bytes past one moves by 48 bytes, or 12 floats.
        p += (64 - reinterpret_cast<uintptr_t>(p) % 64) % 64 / sizeof(float);
        real = p + shift;
        imag = real + stride(n);
        window = imag + stride(n);
        float* basisReal = window + stride(n);
        float* basisImag = basisReal + stride(n);
        fft.initialize("SpectralAnalyzer", real, imag, basisReal, basisImag, n, 2000000);
    }
    // A multiple of 16 floats, or 64 bytes, so the five buffers have the same offset in a cache
    // line, with at least 16 floats between the end of one and the start of the next: 64000 gives
    // 64016.
    static int32_t stride(int32_t n) { return (n + 31) / 16 * 16; }
    void run(GenericResourceAdaptor& source, int32_t gate, uint32_t type)
    {
        // The window has to be filled for this gate before the transform, and it stays in the
        // buffer for expectAgreement to read.
        selector.initialize(type, window, gate);
        selector.execute(window, gate);
        fft.setGateWidthInSamples(gate);
        fft.setGatePositionInSamples(0);
        fft.execute(&source, &selector, window, gate);
    }
    // The pointers below and those given to fft lead into this vector, so it must not be resized
    // after construction.
    std::vector<float> storage;
    float *real, *imag, *window;
    WindowSelector selector;
    FftZeroFillMixedRadix fft;
};

// The wide loads are placed by where the caller's 16-byte aligned buffers sit in a
// cache line; the bins are not.
TEST(SpectralFft, AgreesWithTheDirectSumWhereverTheBuffersSit)
{
    const SpectralKernelSet before = spectralKernelSetInUse();
    uint32_t seed = 1175;
    for (const SpectralKernelSet set : {SpectralKernelSet::avx512, SpectralKernelSet::avx2, SpectralKernelSet::base}) {
        if (!spectralUseKernelSet(set))
            continue;
        for (const int32_t n : {64000, 1000000})
            for (const int32_t shift : {0, 4, 8, 12}) {
                SCOPED_TRACE(testing::Message() << "set " << static_cast<int>(set) << " N " << n << " shift " << shift);
                // Shifts of 0, 4, 8 and 12 floats are 0, 16, 32 and 48 bytes, the four places a
                // 16-byte aligned buffer can have in a 64-byte line.
                PlacedAnalyzer a(n, shift);
                expectAgreement(a, n, n, SPECTRALrectangular, seed++);
            }
    }
    spectralUseKernelSet(before);
}

std::vector<float> sine(int32_t count, int32_t period, double amplitude)
{
    std::vector<float> s(count);
    for (int32_t i = 0; i < count; ++i)
        s[i] = static_cast<float>(amplitude * std::sin(2.0 * kPi * i / period));
    return s;
}

TEST(SpectralFft, SinesAndConstantsReadTheirAmplitude)
{
    Analyzer a(1000);
    // A period of 100 samples in a frame of 1000 is ten whole periods, so all of the sine falls in
    // bin 10 and its neighbour reads zero but for rounding.
    FloatSource tenPeriods(sine(1000, 100, 1.0));
    a.run(tenPeriods, 1000, SPECTRALrectangular);
    EXPECT_NEAR(std::hypot(a.real[10], a.imag[10]), 1.0, 1e-5);
    EXPECT_LT(std::hypot(a.real[9], a.imag[9]), 1e-5);

    // A shorter gate of the same sine: its share of the frame.
    FloatSource part(sine(600, 100, 1.0));
    // The scale stays 2/1000 while only 600 samples, six whole periods, add to the sum: 600/1000 =
    // 0.6.
    a.run(part, 600, SPECTRALrectangular);
    EXPECT_NEAR(std::hypot(a.real[10], a.imag[10]), 0.6, 0.01);

    FloatSource constant(std::vector<float>(1000, 0.75f));
    a.run(constant, 1000, SPECTRALrectangular);
    // The factor 2/N applies to bin 0 too, so a constant reads twice its value: 2 * 0.75 = 1.5.
    EXPECT_NEAR(a.real[0], 1.5, 1e-6);
    EXPECT_NEAR(a.imag[0], 0.0, 1e-6);
}

TEST(SpectralFft, AnOddGateSitsAtTheFloorOfTheMiddleWithZerosAround)
{
    const int32_t n = 1000, gate = 301;
    Analyzer a(n);
    // The zero-filled frame is built in the imaginary buffer. Filling it with 7 first shows that
    // the zeros around the gate are written and not left over.
    std::fill(a.imag.begin(), a.imag.end(), 7.0f);
    FloatSource ones(std::vector<float>(gate, 1.0f));
    a.selector.initialize(SPECTRALrectangular, a.window.data(), gate);
    a.fft.setGateWidthInSamples(gate);
    a.fft.setupZeroFillVector(&ones, &a.selector);
    const int32_t start = 349;   // floor(500 - 150.5)
    for (int32_t i = 0; i < n; ++i)
        ASSERT_EQ(a.imag[i], i >= start && i < start + gate ? 1.0f : 0.0f) << i;
}

TEST(SpectralFft, TheBasisIsBuiltOnceAfterInitialize)
{
    Analyzer a(1000);
    FloatSource source(sine(1000, 100, 1.0));
    a.run(source, 1000, SPECTRALrectangular);
    // The basis entry k is e^(-2 pi i k / N), so k = 250 of 1000 is a quarter turn. The comparison
    // is exact: cos(kPi / 2) in double is a tiny nonzero number, and the entry must be that same
    // number cast to float.
    EXPECT_EQ(a.basisReal[250], static_cast<float>(std::cos(kPi / 2)));
    EXPECT_EQ(a.basisImag[100], static_cast<float>(-std::sin(2 * kPi / 10)));
    EXPECT_EQ(a.fft.getComplexBasisFlag(), 0);
    // A planted wrong value that survives the next run proves that the run did not rebuild the
    // basis. The spectrum of that run is spoiled by it and is not checked.
    a.basisReal[3] = 42.0f;
    a.run(source, 1000, SPECTRALrectangular);
    EXPECT_EQ(a.basisReal[3], 42.0f);

    // Initializing again, even with the same buffers and length, makes the next run rebuild the
    // basis and overwrite the planted value.
    a.fft.initialize("SpectralAnalyzer", a.real.data(), a.imag.data(), a.basisReal.data(), a.basisImag.data(), 1000,
                     2000000);
    a.run(source, 1000, SPECTRALrectangular);
    EXPECT_EQ(a.basisReal[3], static_cast<float>(std::cos(2 * kPi * 3 / 1000)));
}

struct BinsCase {
    double spanBins;
    double centreBin;
    int32_t index;
    int32_t length;
};

TEST(SpectralFft, OutputBinsFollowSpanAndCentre)
{
    const int32_t n = 100000;   // 50000 bins below N/2
    const double rate = 1.0e6;  // 10 Hz a bin
    // The start is the centre less half the span, rounded down: 10000 - 624.5 gives 9375. The
    // length is the span over 500 columns, rounded to whole widths: 1249 / 500 = 2.498 gives 2
    // widths, 1000 bins. From 47500 only 2500 bins remain below 50000, so the last case is cut.
    const BinsCase cases[] = {
        {249.0, 10000.0, 9875, 0},     // under half the display columns: nothing
        {1250.0, 10000.0, 9375, 1500}, // (2 + 0.5) * 500 rounds up
        {1249.0, 10000.0, 9375, 1000},
        {3000.0, 100.0, 0, 3000},      // the start below bin 0 moves to 0
        {3000.0, 60000.0, 0, 3000},    // ... and one above N/2
        {3000.0, 49000.0, 47500, 2500},// ends at N/2
    };
    for (const BinsCase& c : cases) {
        Analyzer a(n);
        a.fft.setSampleRate(rate);
        a.fft.setFreqSpan(c.spanBins * rate / n);
        a.fft.setCenterFreq(c.centreBin * rate / n);
        a.fft.computeOutputIndexAndLength();
        EXPECT_EQ(a.fft.getOutputIndex(), c.index) << c.spanBins << " bins about " << c.centreBin;
        EXPECT_EQ(a.fft.getOutputLength(), c.length) << c.spanBins << " bins about " << c.centreBin;
    }
}

TEST(SpectralFft, ConstructorAndInitializeDefaults)
{
    float real[8], imag[8];
    FftZeroFillMixedRadix fft("Analyzer", real, imag, nullptr, nullptr, 8, 2000000, nullptr, 0);
    EXPECT_EQ(fft.getFreqSpan(), 1.25e9);
    EXPECT_EQ(fft.getGateWidthInSamples(), 5000.0);
    EXPECT_EQ(fft.getWindowBinWidth(), 2.0);
    EXPECT_EQ(fft.getOutputLength(), 100);
    EXPECT_EQ(fft.getOutputIndex(), 0);
    EXPECT_EQ(fft.getNumberOfDisplayColumns(), 500.0);
    // The qualified call reads the base class's own getter, which returns 0 where the analyzer's
    // returns 500.
    EXPECT_EQ(fft.SpectralAnalyzerAlgorithm::getNumberOfDisplayColumns(), 0.0);
    EXPECT_EQ(fft.getInterpolationRatio(), 1.0);
    EXPECT_EQ(fft.getMaximumFftLength(), 2000000);
    EXPECT_EQ(fft.getComplexBasisFlag(), 1);
    EXPECT_STREQ(fft.getName(), "Analyzer");
    EXPECT_STREQ(fft.getDifferentiateState(), "Off");
    EXPECT_EQ(fft.getRealX(), real);

    Analyzer a(64000);
    EXPECT_EQ(a.fft.getFftLength(), 64000);
    // After initialize the output covers the first half of the spectrum, N/2 bins, in place of the
    // constructor's 100.
    EXPECT_EQ(a.fft.getOutputLength(), 32000);
    EXPECT_EQ(a.fft.getRealLength(), 64000);
    EXPECT_TRUE(a.fft.lengthSupported());
}

TEST(SpectralFft, TheUnusedSpanAndRatioFormulas)
{
    float real[4], imag[4];
    FftAlgorithm fft("F", real, imag, 4, 4, nullptr, 0);
    // a*c/d - e < b: (e*d)/c, else (e+b)*d/c.
    EXPECT_DOUBLE_EQ(fft.computeActualSpan(1.0, 10.0, 2.0, 4.0, 3.0), 6.0);
    // Here 100 * 2 / 4 - 3 = 47 is not below 1, so (3 + 1) * 4 / 2 = 8. The call before has 0.5 -
    // 3 = -2.5, below 10, and takes 3 * 4 / 2 = 6.
    EXPECT_DOUBLE_EQ(fft.computeActualSpan(100.0, 1.0, 2.0, 4.0, 3.0), 8.0);
    // r = a*b/c = 3: d*ceil(r/d)/r.
    EXPECT_DOUBLE_EQ(fft.computeInterpolationRatio(3.0, 2.0, 2.0, 2.0), 4.0 / 3.0);
    fft.setGateWidth(1e-3);
    fft.setSampleRate(1e6);
    Window w(SPECTRALhanning, nullptr, 0);
    fft.setSpectralWindow(w);
    EXPECT_DOUBLE_EQ(fft.computeRBW(), 2.0 * 1e-3 / 1e6);
}

// Lengths with another factor or more than 17 factors are refused: a log line,
// and executes that leave every buffer as it was.
TEST(SpectralFft, UnsupportedLengthsAreRefusedAndTouchNothing)
{
    // The limit counts twos and fives together: 655360 has 17 twos and one five, 18 in all.
    const int32_t lengths[] = {3, 7, 1000 * 3, 262144 /* 2^18 */, 655360 /* 2^17 * 5 */, 0};
    for (const int32_t n : lengths) {
        // Length 0 still gets one element a buffer, so there is something to compare afterwards.
        const size_t size = std::max(n, 1);
        std::vector<float> real(size, 1.5f), imag(size, 2.5f), window(size, 3.5f), br(size, 4.5f),
            bi(size, 5.5f);
        // Built before the log capture starts, so the one line counted below comes from
        // initialize.
        FftZeroFillMixedRadix fft("SpectralAnalyzer", nullptr, nullptr, nullptr, nullptr, 0, 2000000, nullptr, 0);
        fwtest::LogCapture log;
        fft.initialize("SpectralAnalyzer", real.data(), imag.data(), br.data(), bi.data(), n, 2000000);
        EXPECT_EQ(log.count("is not supported"), 1) << n;
        EXPECT_FALSE(fft.lengthSupported());
        FloatSource source(std::vector<float>(size, 1.0f));
        WindowSelector selector(SPECTRALhanning, window.data(), n);
        fft.setGateWidthInSamples(n);
        fft.execute(&source, &selector, window.data(), n);
        // ASSERT ends the test at the first changed element instead of reporting up to 655360 of
        // them.
        for (size_t i = 0; i < size; ++i) {
            ASSERT_EQ(real[i], 1.5f) << n;
            ASSERT_EQ(imag[i], 2.5f) << n;
            ASSERT_EQ(br[i], 4.5f) << n;
            ASSERT_EQ(bi[i], 5.5f) << n;
        }
    }
    for (const int32_t n : {2, 5, 131072, 390625, 2000000})
        EXPECT_TRUE(FftZeroFillMixedRadix::supportedLength(n)) << n;
}

}  // namespace
