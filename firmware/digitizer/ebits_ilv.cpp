// The interleaved variants of the effective-bits fits: every pipe fitted against
// one frequency, the pipes' timing errors from their phases at nominal delays.
#include "digitizer/ebits.h"

#include <cmath>
#include <cstdio>

#include "digitizer/ebits_internal.h"
#include "shellSym.h"

using namespace ebits_detail;

int32_t bestfit3Ilv(double f, double base, int32_t n, int32_t p, const float* samples, double* offsets,
                    double* cosTerms, double* sinTerms, double* energies, double* residual, const double* pipeSums)
{
    *residual = 0;
    if (p < 1 || p > n / 4 || n % p != 0 || p > EBITS_MAXPIPES) {
        nf = f;
        std::fprintf(stderr, "Bad interleave parameters: ilr - %d; n - %d\n", static_cast<int>(p), static_cast<int>(n));
        return EBITS_BAD_PARAMETERS;
    }
    const int32_t m = n / p;
    const double w = 2 * kPi * f / m;
    if (tooCloseToDcOrNyquist(w, m)) {
        nf = f;
        const double s2 = std::sin(w / 2);
        std::fprintf(stderr, "Frequency too close to 0 or nyquist: incsin - %g; inccos - %g; PtsPerIr - %d",
                     std::sin(w), 2 * s2 * s2, static_cast<int>(m));
        return EBITS_NEAR_DC_OR_NYQUIST;
    }
    double q[kLd * 3] = {};
    normalMatrix(q, m, w);
    int32_t ipvt[3];
    decomp(kLd, 3, q, &cond, ipvt);
    if (cond > kMaxCondition)
        return EBITS_ILL_CONDITIONED;
    double r = base;
    for (int32_t j = 0; j < p; ++j) {
        double sc, ss;
        trigSums(samples, j, p, m, w, &sc, &ss);
        double x[3] = {pipeSums[j], sc, ss};
        solve(kLd, 3, q, x, ipvt);
        offsets[j] = x[0];
        cosTerms[j] = x[1];
        sinTerms[j] = x[2];
        energies[j] = x[0] * pipeSums[j] + x[1] * sc + x[2] * ss;
        r -= energies[j];
    }
    *residual = r;
    return 0;
}

double fftGuessIlv(int32_t n, int32_t step, double* delta)
{
    const int32_t m = n / step;
    const int32_t size = largestPowerOfTwo(m);
    if (bit0())
        std::printf("Record length = %d points (%d used for FFT)\n", static_cast<int>(n), static_cast<int>(size));
    double d;
    double h = fftEstimate(step, size, &d);
    if (h < 0) {
        *delta = 0;
        return h;
    }
    const double scale = static_cast<double>(n) / (static_cast<double>(step) * size);
    h *= scale;
    d = clampDelta(d * scale);
    if (bit0())
        std::printf("FFT F = %12f, FFT delta F = %f\n", h, d);
    *delta = d;
    return h;
}

double zeroinIlv(double f, double delta, int32_t n, int32_t p)
{
    int32_t st;
    auto fit = [&](double at, double* out) {
        return bestfit3Ilv(at, ysq_sum, n, p, input_data, ofsIlv, ccIlv, csIlv, sseIlv, out, ysumIlv);
    };
    do {
        if ((st = fit(f, &sse)) != 0) {
            std::fprintf(stderr, "bestfit3 status for f: %d\n", static_cast<int>(st));
            return -st;
        }
        if ((st = fit(f - delta, &ssefmdf)) != 0) {
            std::fprintf(stderr, "bestfit3 status for f-deltaf: %d\n", static_cast<int>(st));
            return -st;
        }
        if ((st = fit(f + delta, &ssefpdf)) != 0) {
            std::fprintf(stderr, "bestfit3 status for f+deltaf: %d\n", static_cast<int>(st));
            return -st;
        }
        while (ssefmdf <= sse && ssefmdf <= ssefpdf) {
            sse = ssefmdf;
            f -= delta;
            delta *= 2;
            if ((st = fit(f - delta, &ssefmdf)) != 0) {
                std::fprintf(stderr, "bestfit3 status for f-deltaf #2: %d\n", static_cast<int>(st));
                return -st;
            }
        }
        while (ssefpdf <= sse && ssefpdf <= ssefmdf) {
            sse = ssefpdf;
            f += delta;
            delta *= 2;
            if ((st = fit(f + delta, &ssefpdf)) != 0) {
                std::fprintf(stderr, "bestfit3 status for f+deltaf #2: %d\n", static_cast<int>(st));
                return -st;
            }
        }
        const double curvature = 2 * sse - ssefpdf - ssefmdf;
        if (curvature != 0)
            f = std::fabs(f + (delta / 2) * (ssefpdf - ssefmdf) / curvature);
        delta /= 40;
        if (bit0())
            std::printf("New F = %12f, New delta F = %f\n", f, delta);
    } while (delta > kDeltaDone);
    return f;
}

int32_t computeBitsIlv(double pipePeriodPs, double signalPeriodPs, double* errors, const double* delays)
{
    const int32_t n = bits_data.count;
    const int32_t p = bits_data.pipes > 1 ? bits_data.pipes : 1;
    if (p > EBITS_MAXPIPES) {
        std::fprintf(stderr, "iratio (%d) > MAXPIPES (%d).\n", static_cast<int>(p), static_cast<int>(EBITS_MAXPIPES));
        return EBITS_TOO_FEW_POINTS;
    }
    if (4 * p > n) {
        std::fprintf(stderr, "Not enough points: %d (< 4 x %d).\n", static_cast<int>(n), static_cast<int>(p));
        return EBITS_TOO_FEW_POINTS;
    }
    if (!buffersReady(n)) {
        std::fprintf(stderr, "No work buffers for %d points.\n", static_cast<int>(n));
        return EBITS_NO_BUFFER;
    }
    for (int32_t j = 0; j < p; ++j)
        ysumIlv[j] = sum_y(n, p, j, input_data);
    ysq_sum = sum_y_sq(n, 1, 0, input_data);
    double delta;
    const double f0 = fftGuessIlv(n, p, &delta);
    if (f0 < 0)
        return EBITS_NO_PEAK;
    double f = zeroinIlv(f0, delta, n, p);
    if (f < 0) {
        std::fprintf(stderr, "bestfit3 status: %d\n", static_cast<int>(-f));
        return static_cast<int32_t>(-f);
    }
    int32_t st = bestfit3Ilv(f, ysq_sum, n, p, input_data, ofsIlv, ccIlv, csIlv, sseIlv, &sse, ysumIlv);
    if (st != 0) {
        std::fprintf(stderr, "bestfit3 status: %d\n", static_cast<int>(st));
        return st;
    }
    if (signalPeriodPs <= 0) {
        double d;
        const double whole = fftGuessIlv(n, 1, &d);
        if (whole <= 0)
            return EBITS_NO_PEAK;
        signalPeriodPs = pipePeriodPs * (n / p) / whole;
    }
    const auto k = static_cast<int32_t>(std::floor(2 * pipePeriodPs / signalPeriodPs));
    const int32_t m = n / p;
    if (k % 2 == 0)
        f += (m * k) / 2;
    else
        f -= (m * (k + 1)) / 2;
    const double period = pipePeriodPs * m / f;

    double sumA = 0, sumB = 0, sumOfs = 0, sumMag = 0, sumSse = 0;
    for (int32_t j = 0; j < p; ++j) {
        const double theta = delays[j] * 2 * kPi / period;
        const double a = ccIlv[j] * std::cos(theta) - csIlv[j] * std::sin(theta);
        const double b = ccIlv[j] * std::sin(theta) + csIlv[j] * std::cos(theta);
        rect_to_polar(a, b, &riIlv[j], &ptiIlv[j]);
        sumA += a;
        sumB += b;
        sumOfs += ofsIlv[j];
        sumMag += riIlv[j];
        sumSse += sseIlv[j];
    }
    double avgMag, avgPhase;
    rect_to_polar(sumA, sumB, &avgMag, &avgPhase);
    const double bits = -std::log(12 * std::fabs(sse) / (n * kFullScaleSquared)) / std::log(4.0);
    const double meanOfs = sumOfs / p, meanMag = sumMag / p, meanSse = sumSse / p;
    if (bit0()) {
        if (p == 1) {
            std::printf("Offset = %g, Ampl = %g, Phase = %g, SSE = %g\n\n", ofsIlv[0], riIlv[0], ptiIlv[0], sse);
            std::printf("Effective bits = %f\n\n", bits);
        } else {
            std::printf("Avg_Ofst = %g, Avg_Ampl = %g, Avg_Phs = %g, SSE = %g\n\n", meanOfs, meanMag, avgPhase, sse);
            std::printf("Effective bits Ignoring Interleave Errors = %f\n\n", bits);
        }
    }
    if (p >= 2) {
        if (bit0())
            std::printf("Pipe#   D_Ofst   Rel_Amp   D_Phase    D_ps    Rel_SSE      Hardware Used\n");
        if (bit1())
            std::printf("ps err: ");
        for (int32_t j = 0; j < p; ++j) {
            const double dph = wrap180(avgPhase - ptiIlv[j]);
            const double ps = period * dph / 360;
            if (errors != nullptr)
                errors[j] = ps;
            if (bit0()) {
                std::printf("%2d  %9.3f %9.4f %9.2f %9.2f %8.4f", static_cast<int>(j), ofsIlv[j] - meanOfs,
                            meanMag != 0 ? riIlv[j] / meanMag : 0.0, dph, ps, meanSse != 0 ? sseIlv[j] / meanSse : 0.0);
                printName(j);
            }
            if (bit1())
                std::printf("%6.2f ", ps);
        }
        if (bit1())
            std::printf("\n");
    }
    bits_data.names = nullptr;
    return 0;
}

SHELL_FUNC(computeBitsIlv);
