// The spectral analyzer's FFT of one frame (the frame copied into the imaginary
// buffer, the transform, the scaling; the basis built before the loop) against
// FFTW's single-precision transforms planned with FFTW_MEASURE and against
// KissFFT, and the whole execute (Hanning-windowed zero fill of a gate of N
// samples, then the transform) against FFTW's complex transform. Every
// benchmark checks two bins of its result against a sum in double.
//
// With MVL_BENCH_QUICK set (./bench.sh --quick) FFTW plans with FFTW_ESTIMATE:
// measuring plans for every length would make the short run long.
#include <fftw3.h>
#include <kiss_fft.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "mathmeas/compiler/mathmeas_resource_adaptors.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/conversions/spectral_fft.h"
#include "spectral_test_support.h"
#include "waveform/wfm_facade.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

bool quickRun() { return std::getenv("MVL_BENCH_QUICK") != nullptr; }
unsigned plannerFlags() { return quickRun() ? FFTW_ESTIMATE : FFTW_MEASURE; }
std::string fftwLabel(const char* call, const char* rest)
{
    return std::string(call) + (quickRun() ? ", FFTW_ESTIMATE" : ", FFTW_MEASURE") + rest;
}

std::vector<float> randomFrame(int32_t n)
{
    std::mt19937 random(175);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (float& v : x)
        v = uniform(random);
    return x;
}

// (2/N) sum of x[n] w[n] e^(-2 pi i k n / N) in double, the frame placed at 0.
std::complex<double> bin(const std::vector<float>& x, const std::vector<float>* w, int32_t k)
{
    const int64_t n = static_cast<int64_t>(x.size());
    std::complex<double> sum = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        const double angle = -2.0 * kPi * static_cast<double>((k * i) % n) / n;
        const double v = w != nullptr ? double(x[i]) * (*w)[i] : x[i];
        sum += v * std::complex<double>(std::cos(angle), std::sin(angle));
    }
    return sum * (2.0 / n);
}

// The two bins every benchmark checks, with the tolerance: a bin of a random
// frame has a magnitude of about 1.15/sqrt(N).
struct Expected {
    Expected(const std::vector<float>& x, const std::vector<float>* w)
        : n(static_cast<int32_t>(x.size())), k2(n / 5 + 3), b1(bin(x, w, 1)), b2(bin(x, w, k2)),
          tolerance(2e-4 / std::sqrt(double(n)))
    {
    }
    bool matches(double r1, double i1, double r2, double i2) const
    {
        return std::abs(std::complex<double>(r1, i1) - b1) < tolerance &&
               std::abs(std::complex<double>(r2, i2) - b2) < tolerance;
    }
    int32_t n, k2;
    std::complex<double> b1, b2;
    double tolerance;
};

using FrameSource = spectraltest::FloatSource;
using spectraltest::Analyzer;

void transformCounters(benchmark::State& state)
{
    state.counters["points/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * state.range(0), benchmark::Counter::kIsRate);
}

// The analyzer's transform of one filled frame.
void analyzerTransform(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::vector<float> x = randomFrame(n);
    const Expected expected(x, nullptr);
    Analyzer a(n);
    if (!a.fft.lengthSupported()) {
        state.SkipWithError("the analyzer refused the length");
        return;
    }
    a.fft.initializeComplexBasis();
    for (auto _ : state) {
        std::memcpy(a.imag.data(), x.data(), n * sizeof(float));
        a.fft.scrambleTheData();
        a.fft.mixedRadixFft();
        if (!expected.matches(a.real[1], a.imag[1], a.real[expected.k2], a.imag[expected.k2])) {
            state.SkipWithError("the transform's bins differ from the sum in double");
            break;
        }
    }
    transformCounters(state);
}

void fftwComplex(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::vector<float> x = randomFrame(n);
    const Expected expected(x, nullptr);
    auto* in = fftwf_alloc_complex(n);
    auto* out = fftwf_alloc_complex(n);
    fftwf_plan plan = fftwf_plan_dft_1d(n, in, out, FFTW_FORWARD, plannerFlags());
    for (int32_t i = 0; i < n; ++i) {
        in[i][0] = x[i];
        in[i][1] = 0.0f;
    }
    const double s = 2.0 / n;
    for (auto _ : state) {
        fftwf_execute(plan);
        if (!expected.matches(out[1][0] * s, out[1][1] * s, out[expected.k2][0] * s, out[expected.k2][1] * s)) {
            state.SkipWithError("FFTW's bins differ from the sum in double");
            break;
        }
    }
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
    state.SetLabel(fftwLabel("fftwf_plan_dft_1d", ", out of place"));
    transformCounters(state);
}

void SpectralFft(benchmark::State& state) { analyzerTransform(state); }
void SpectralFftBaseline(benchmark::State& state)
{
    fftwComplex(state);
}

void SpectralFftKiss(benchmark::State& state) { analyzerTransform(state); }
void SpectralFftKissBaseline(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::vector<float> x = randomFrame(n);
    const Expected expected(x, nullptr);
    kiss_fft_cfg cfg = kiss_fft_alloc(n, 0, nullptr, nullptr);
    std::vector<kiss_fft_cpx> in(n), out(n);
    for (int32_t i = 0; i < n; ++i)
        in[i] = kiss_fft_cpx{x[i], 0.0f};
    const double s = 2.0 / n;
    for (auto _ : state) {
        kiss_fft(cfg, in.data(), out.data());
        if (!expected.matches(out[1].r * s, out[1].i * s, out[expected.k2].r * s, out[expected.k2].i * s)) {
            state.SkipWithError("KissFFT's bins differ from the sum in double");
            break;
        }
    }
    kiss_fft_free(cfg);
    state.SetLabel("kiss_fft, float, complex input");
    transformCounters(state);
}

void SpectralFftR2c(benchmark::State& state) { analyzerTransform(state); }
void SpectralFftR2cBaseline(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::vector<float> x = randomFrame(n);
    const Expected expected(x, nullptr);
    float* in = fftwf_alloc_real(n);
    auto* out = fftwf_alloc_complex(n / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, plannerFlags());
    std::memcpy(in, x.data(), n * sizeof(float));
    const double s = 2.0 / n;
    for (auto _ : state) {
        // r2c may overwrite its input: the frame again each time, as the analyzer copies it.
        std::memcpy(in, x.data(), n * sizeof(float));
        fftwf_execute(plan);
        if (!expected.matches(out[1][0] * s, out[1][1] * s, out[expected.k2][0] * s, out[expected.k2][1] * s)) {
            state.SkipWithError("FFTW's bins differ from the sum in double");
            break;
        }
    }
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
    state.SetLabel(fftwLabel("fftwf_plan_dft_r2c_1d", ", frame copied in"));
    transformCounters(state);
}

// The whole execute: Hanning-windowed zero fill of a gate of N samples through
// the conversion strategy, the transform.
void SpectralExecute(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::vector<float> x = randomFrame(n);
    Analyzer a(n);
    WindowSelector selector(SPECTRALhanning, a.window.data(), n);
    selector.execute(a.window.data(), n);
    const Expected expected(x, &a.window);
    FrameSource source(x);
    a.fft.setGateWidthInSamples(n);
    a.fft.setGatePositionInSamples(0);
    a.fft.execute(&source, &selector, a.window.data(), n);   // the basis
    for (auto _ : state) {
        a.fft.execute(&source, &selector, a.window.data(), n);
        if (!expected.matches(a.real[1], a.imag[1], a.real[expected.k2], a.imag[expected.k2])) {
            state.SkipWithError("execute's bins differ from the sum in double");
            break;
        }
    }
    transformCounters(state);
}
void SpectralExecuteBaseline(benchmark::State& state)
{
    fftwComplex(state);
}

void lengths(benchmark::internal::Benchmark* b)
{
    for (const int64_t n : {1000, 2000, 8000, 10000, 64000, 100000, 128000, 250000, 512000, 1000000, 1024000, 2000000})
        b->Arg(n);
}

BENCHMARK(SpectralFft)->Apply(lengths);
BENCHMARK(SpectralFftBaseline)->Apply(lengths);
BENCHMARK(SpectralFftKiss)->Apply(lengths);
BENCHMARK(SpectralFftKissBaseline)->Apply(lengths);
BENCHMARK(SpectralFftR2c)->Apply(lengths);
BENCHMARK(SpectralFftR2cBaseline)->Apply(lengths);
BENCHMARK(SpectralExecute)->Apply(lengths);
BENCHMARK(SpectralExecuteBaseline)->Apply(lengths);

}  // namespace

MVL_BENCHMARK_MAIN()
