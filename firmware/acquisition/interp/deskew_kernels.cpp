#include "acquisition/deskew_kernels.h"

#include <cmath>

#include "acquisition/interp_kernels.h"

namespace {

float clamped(float y) { return y > 32767.0f ? 32767.0f : (y < -32767.0f ? -32767.0f : y); }
int16_t truncated(float y) { return static_cast<int16_t>(clamped(y)); }

// Where a kernel's points go: written, averaged into acc or enveloped with it.
struct Sink {
    enum Mode { Plain, Average, Envelope } mode = Plain;
    int16_t* out;
    const int16_t* acc = nullptr;
    int16_t* envAcc = nullptr;
    int16_t* toggle = nullptr;
    double weight = 1.0;
    double dither = 0.0;

    static Sink plain(int16_t* out) { return Sink{Plain, out}; }
    static Sink average(int16_t* out, const int16_t* acc, uint32_t N, double dither)
    {
        Sink s{Average, out};
        s.acc = acc;
        s.weight = N;
        s.dither = dither;
        return s;
    }
    static Sink envelope(int16_t* out, int16_t* acc, int16_t* toggle)
    {
        Sink s{Envelope, out};
        s.envAcc = acc;
        s.toggle = toggle;
        return s;
    }

    // An exact value (a real sample).
    void put(int16_t v) { putValue(v, v); }
    // A filtered value: clamped, then truncated except where it is averaged.
    void putFiltered(float y) { putValue(clamped(y), truncated(y)); }
    // The envelope's linear members add a truncated increment to the sample.
    void putLinear(int16_t base, float increment)
    {
        if (mode == Envelope) {
            putValue(0.0, static_cast<int16_t>(base + static_cast<int16_t>(clamped(increment))));
            return;
        }
        putFiltered(static_cast<float>(base) + increment);
    }

private:
    void putValue(double exact, int16_t whole)
    {
        switch (mode) {
        case Plain:
            *out++ = whole;
            break;
        case Average:
            *out++ = static_cast<int16_t>(averageThisPoint(exact, *acc++, weight, dither));
            break;
        case Envelope:
            findMinMax(whole, &envAcc, &out, &toggle);
            break;
        }
    }
};

float dot(const float* block, const int16_t* w, int16_t S)
{
    float y = 0.0f;
    for (int t = 0; t < S; ++t)
        y = std::fma(block[t], static_cast<float>(w[t]), y);
    return y;
}

int16_t realOf(const int16_t* w, int32_t n, int16_t S) { return w[n + S / 2 - 1]; }

void scrambled(Sink s, const int16_t* w, const float* T, int16_t L, int32_t n, int16_t S, int16_t firstBlock,
               bool realFirst)
{
    for (int32_t i = 0; i < n; ++i) {
        if (realFirst)
            s.put(realOf(w, i, S));
        for (int b = firstBlock; b < L; ++b)
            s.putFiltered(dot(T + b * S, w + i, S));
    }
}

void filterOnly(Sink s, const int16_t* w, const float* T, int32_t n, int16_t S)
{
    for (int32_t i = 0; i < n; ++i)
        s.putFiltered(dot(T, w + i, S));
}

void fractional(Sink s, const int16_t* w, const float* T, int16_t L, int32_t n, int16_t S, int16_t D,
                const int16_t* kept, bool realAtPhaseZero)
{
    for (int32_t c = 0; c < n; c += D) {
        int b = 0;
        for (int j = 0; j < D && c + j < n; ++j) {
            for (int m = 0; m < kept[j] && b < L; ++m, ++b) {
                if (realAtPhaseZero && b == 0)
                    s.put(realOf(w, c + j, S));
                else
                    s.putFiltered(dot(T + b * S, w + c + j, S));
            }
        }
    }
}

void decimate(Sink s, const int16_t* x, const float* c, int16_t Lmax, int16_t S, int32_t n, int16_t k)
{
    const int h = S / 2;
    for (int32_t i = 0; i < n; ++i) {
        if (k == 0) {
            s.put(x[i]);
            continue;
        }
        float y = 0.0f;
        for (int m = 1; m < h; ++m) {
            y = std::fma(static_cast<float>(x[i - m]), c[m * Lmax + k], y);
            y = std::fma(static_cast<float>(x[i + m]), c[m * Lmax - k], y);
        }
        y = std::fma(static_cast<float>(x[i]), c[k], y);
        y = std::fma(static_cast<float>(x[i + h]), c[h * Lmax - k], y);
        s.putFiltered(y);
    }
}

float slope(const int16_t* x, int32_t i) { return static_cast<float>(x[i + 1] - x[i]); }

void shift(Sink s, const int16_t* x, int16_t N, int32_t n, int16_t k)
{
    for (int32_t i = 0; i < n; ++i)
        s.putLinear(x[i], slope(x, i) / static_cast<float>(N) * static_cast<float>(k));
}

void noSkew(Sink s, const int16_t* x, int16_t L, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        s.put(x[i]);
        for (int j = 1; j < L; ++j)
            s.putLinear(x[i], slope(x, i) * static_cast<float>(j) / static_cast<float>(L));
    }
}

void withSkew(Sink s, const int16_t* x, int16_t L, int32_t n, int16_t N, int16_t k, float perInterval)
{
    for (int32_t i = 0; i < n; ++i)
        for (int j = 0; j < L; ++j) {
            const float position = (static_cast<float>(j) * perInterval + static_cast<float>(k)) / N;
            s.putLinear(x[i], slope(x, i) * position);
        }
}

void phaseWalk(Sink s, const int16_t* x, int32_t n, int16_t L, int16_t D, int16_t Lmax, int16_t k)
{
    const int32_t skew = D * k;
    const int32_t step = D * (Lmax / L);
    for (int32_t c = 0; c < n; c += D) {
        int32_t i = c, sum = 0;
        for (int b = 0; b < L; ++b) {
            if (b > 0)
                sum += step;
            if (skew + sum >= Lmax) {
                sum -= Lmax;
                ++i;
            }
            if (i >= n)
                return;
            const float position = static_cast<float>(skew + sum) / static_cast<float>(Lmax);
            s.putLinear(x[i], slope(x, i) * position);
        }
    }
}

}  // namespace

void filter_ScrambledCoefs(const int16_t* w, int16_t* out, const float* T, int16_t, int32_t n, int16_t S)
{
    filterOnly(Sink::plain(out), w, T, n, S);
}
void filter_ScrambledCoefsThenAvg(const int16_t* w, int16_t* out, const float* T, int16_t, int32_t n, int16_t S,
                                  const int16_t* acc, uint32_t N, double dither)
{
    filterOnly(Sink::average(out, acc, N, dither), w, T, n, S);
}
void filter_ScrambledCoefs_Env(const int16_t* w, int16_t* out, const float* T, int16_t, int32_t n, int16_t S,
                               int16_t* acc, int16_t* toggle)
{
    filterOnly(Sink::envelope(out, acc, toggle), w, T, n, S);
}
void filter_ScrambledCoefsThenEnv(const int16_t* w, int16_t* out, const float* T, int16_t L, int32_t n, int16_t S,
                                  int16_t* acc, int16_t* toggle)
{
    filter_ScrambledCoefs_Env(w, out, T, L, n, S, acc, toggle);
}

void sinxInterp_ScrambledCoefs(const int16_t* w, int16_t* out, const float* T, int16_t L, int32_t n, int16_t S)
{
    scrambled(Sink::plain(out), w, T, L, n, S, 1, true);
}
void sinxInterp_ScrambledCoefsThenAvg(const int16_t* w, int16_t* out, const float* T, int16_t L, int32_t n,
                                      int16_t S, const int16_t* acc, uint32_t N, double dither)
{
    scrambled(Sink::average(out, acc, N, dither), w, T, L, n, S, 1, true);
}
void sinxInterp_ScrambledCoefs_Env(const int16_t* w, int16_t* out, const float* T, int16_t L, int32_t n, int16_t S,
                                   int16_t* acc, int16_t* toggle)
{
    scrambled(Sink::envelope(out, acc, toggle), w, T, L, n, S, 1, true);
}

void sinxInterp_ScrambledCoefs_AllPoints(const int16_t* w, int16_t* out, const float* T, int16_t L, int32_t n,
                                         int16_t S)
{
    scrambled(Sink::plain(out), w, T, L, n, S, 0, false);
}
void sinxInterp_ScrambledCoefs_AllPointsThenAvg(const int16_t* w, int16_t* out, const float* T, int16_t L,
                                                int32_t n, int16_t S, const int16_t* acc, uint32_t N, double dither)
{
    scrambled(Sink::average(out, acc, N, dither), w, T, L, n, S, 0, false);
}
void sinxInterp_ScrambledCoefs_AllPoints_Env(const int16_t* w, int16_t* out, const float* T, int16_t L, int32_t n,
                                             int16_t S, int16_t* acc, int16_t* toggle)
{
    scrambled(Sink::envelope(out, acc, toggle), w, T, L, n, S, 0, false);
}

void sinxInterp_ScrambledCoefs_FractInterp(const int16_t* w, int16_t* out, const float* T, int16_t L, int32_t n,
                                           int16_t S, int16_t D, const int16_t* kept)
{
    fractional(Sink::plain(out), w, T, L, n, S, D, kept, true);
}
void sinxInterp_ScrambledCoefs_FractInterpThenAvg(const int16_t* w, int16_t* out, const float* T, int16_t L,
                                                  int32_t n, int16_t S, int16_t D, const int16_t* kept,
                                                  const int16_t* acc, uint32_t N, double dither)
{
    fractional(Sink::average(out, acc, N, dither), w, T, L, n, S, D, kept, true);
}
void sinxInterp_ScrambledCoefs_FractInterp_Env(const int16_t* w, int16_t* out, const float* T, int16_t L,
                                               int32_t n, int16_t S, int16_t D, const int16_t* kept, int16_t* acc,
                                               int16_t* toggle)
{
    fractional(Sink::envelope(out, acc, toggle), w, T, L, n, S, D, kept, true);
}
void sinxInterp_ScrambledCoefs_AllPoints_FractInterp(const int16_t* w, int16_t* out, const float* T, int16_t L,
                                                     int32_t n, int16_t S, int16_t D, const int16_t* kept)
{
    fractional(Sink::plain(out), w, T, L, n, S, D, kept, false);
}
void sinxInterp_ScrambledCoefs_AllPoints_FractInterp_ThenAvg(const int16_t* w, int16_t* out, const float* T,
                                                             int16_t L, int32_t n, int16_t S, int16_t D,
                                                             const int16_t* kept, const int16_t* acc, uint32_t N,
                                                             double dither)
{
    fractional(Sink::average(out, acc, N, dither), w, T, L, n, S, D, kept, false);
}
void sinxInterp_ScrambledCoefs_AllPoints_FractInterp_Env(const int16_t* w, int16_t* out, const float* T, int16_t L,
                                                         int32_t n, int16_t S, int16_t D, const int16_t* kept,
                                                         int16_t* acc, int16_t* toggle)
{
    fractional(Sink::envelope(out, acc, toggle), w, T, L, n, S, D, kept, false);
}

void sinxInterpDecimate(const int16_t* x, int16_t* out, const float* c, int16_t Lmax, int16_t S, int32_t n, int16_t k)
{
    decimate(Sink::plain(out), x, c, Lmax, S, n, k);
}
void sinxInterpDecimateThenAvg(const int16_t* x, int16_t* out, const float* c, int16_t Lmax, int16_t S, int32_t n,
                               int16_t k, const int16_t* acc, uint32_t N, double dither)
{
    decimate(Sink::average(out, acc, N, dither), x, c, Lmax, S, n, k);
}
void sinxInterpDecimateThenEnv(const int16_t* x, int16_t* out, const float* c, int16_t Lmax, int16_t S, int32_t n,
                               int16_t k, int16_t* acc, int16_t* toggle)
{
    decimate(Sink::envelope(out, acc, toggle), x, c, Lmax, S, n, k);
}
void sinxInterpDecimate_Env(const int16_t* x, int16_t* out, const float* c, int16_t Lmax, int16_t S, int32_t n,
                            int16_t k, int16_t* acc, int16_t* toggle)
{
    sinxInterpDecimateThenEnv(x, out, c, Lmax, S, n, k, acc, toggle);
}

void linearInterpFilter(const int16_t* x, int16_t* out, int16_t N, int32_t n, int16_t k)
{
    shift(Sink::plain(out), x, N, n, k);
}
void linearInterpFilter_Avg(const int16_t* x, int16_t* out, int16_t N, int32_t n, int16_t k, const int16_t* acc,
                            uint32_t weight, double dither)
{
    shift(Sink::average(out, acc, weight, dither), x, N, n, k);
}
void linearInterpFilter_Env(const int16_t* x, int16_t* out, int16_t N, int32_t n, int16_t k, int16_t* acc,
                            int16_t* toggle)
{
    shift(Sink::envelope(out, acc, toggle), x, N, n, k);
}

void linearInterpNoSkew(const int16_t* x, int16_t* out, int16_t L, int32_t n) { noSkew(Sink::plain(out), x, L, n); }
void linearInterpNoSkew_Avg(const int16_t* x, int16_t* out, int16_t L, int32_t n, const int16_t* acc,
                            uint32_t weight, double dither)
{
    noSkew(Sink::average(out, acc, weight, dither), x, L, n);
}
void linearInterpNoSkew_Env(const int16_t* x, int16_t* out, int16_t L, int32_t n, int16_t* acc, int16_t* toggle)
{
    noSkew(Sink::envelope(out, acc, toggle), x, L, n);
}

void linearInterpWithSkew(const int16_t* x, int16_t* out, int16_t L, int32_t n, int16_t N, int16_t k,
                          float perInterval)
{
    withSkew(Sink::plain(out), x, L, n, N, k, perInterval);
}
void linearInterpWithSkew_Avg(const int16_t* x, int16_t* out, int16_t L, int32_t n, int16_t N, int16_t k,
                              float perInterval, const int16_t* acc, uint32_t weight, double dither)
{
    withSkew(Sink::average(out, acc, weight, dither), x, L, n, N, k, perInterval);
}
void linearInterpWithSkew_Env(const int16_t* x, int16_t* out, int16_t L, int32_t n, int16_t N, int16_t k,
                              float perInterval, int16_t* acc, int16_t* toggle)
{
    withSkew(Sink::envelope(out, acc, toggle), x, L, n, N, k, perInterval);
}

void linearInterp_AllPoints_FractInterp(const int16_t* x, int16_t* out, int32_t n, int16_t L, int16_t D,
                                        int16_t Lmax, int16_t k)
{
    phaseWalk(Sink::plain(out), x, n, L, D, Lmax, k);
}
void linearInterp_AllPoints_FractInterp_Avg(const int16_t* x, int16_t* out, int32_t n, int16_t L, int16_t D,
                                            int16_t Lmax, int16_t k, const int16_t* acc, uint32_t weight,
                                            double dither)
{
    phaseWalk(Sink::average(out, acc, weight, dither), x, n, L, D, Lmax, k);
}
void linearInterp_AllPoints_FractInterp_Env(const int16_t* x, int16_t* out, int32_t n, int16_t L, int16_t D,
                                            int16_t Lmax, int16_t k, int16_t* acc, int16_t* toggle)
{
    phaseWalk(Sink::envelope(out, acc, toggle), x, n, L, D, Lmax, k);
}
