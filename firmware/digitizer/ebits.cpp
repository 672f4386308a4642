#include "digitizer/ebits.h"

#include "digitizer/ebits_internal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "shellSym.h"

float* input_data = nullptr;
float* fft_real = nullptr;
float* fft_comp = nullptr;
float* error_data = nullptr;
int32_t ebitsBufferPoints = 0;

BitsData bits_data{};

double ysum, ysq_sum, ofs, cc, cs, sse, ri, pti, ssefmdf, ssefpdf;
double ysumIlv[EBITS_MAXPIPES], ofsIlv[EBITS_MAXPIPES], ccIlv[EBITS_MAXPIPES], csIlv[EBITS_MAXPIPES];
double sseIlv[EBITS_MAXPIPES], riIlv[EBITS_MAXPIPES], ptiIlv[EBITS_MAXPIPES];
double cond;
double nf;

int32_t interleaveDebug = 0;

namespace {

int32_t revbinState[3];   // bits, counter, length

}  // namespace

namespace ebits_detail {

bool bit0() { return (interleaveDebug & 1) != 0; }
bool bit1() { return (interleaveDebug & 2) != 0; }

// The closed-form normal matrix of a fit of m samples at w radians per sample.
void normalMatrix(double* q, int32_t m, double w)
{
    const double d = std::sin(m * w / 2) / std::sin(w / 2);
    const double e = std::sin(m * w) / std::sin(w);
    const double psi = (m - 1) * w / 2;
    at(q, kLd, 1, 1) = static_cast<float>(m);
    at(q, kLd, 1, 2) = at(q, kLd, 2, 1) = d * std::cos(psi);
    at(q, kLd, 1, 3) = at(q, kLd, 3, 1) = d * std::sin(psi);
    const double q22 = (m + e * std::cos(2 * psi)) / 2;
    at(q, kLd, 2, 2) = q22;
    at(q, kLd, 2, 3) = at(q, kLd, 3, 2) = e * std::sin(2 * psi) / 2;
    at(q, kLd, 3, 3) = m - q22;
}

// Sum of y cos(wk) and y sin(wk) over count samples first, first + step, ...,
// the cosine and sine by recurrence.
void trigSums(const float* samples, int32_t first, int32_t step, int32_t count, double w, double* sc, double* ss)
{
    const double s2 = std::sin(w / 2);
    const double k = 4 * s2 * s2;
    double c = 1, s = 0, dc = 2 * s2 * s2, ds = std::sin(w);
    double sumC = 0, sumS = 0;
    for (int32_t i = 0; i < count; ++i) {
        const double y = samples[first + i * step];
        sumC += y * c;
        sumS += y * s;
        dc -= k * c;
        ds -= k * s;
        c += dc;
        s += ds;
    }
    *sc = sumC;
    *ss = sumS;
}

bool tooCloseToDcOrNyquist(double w, double r)
{
    const double s2 = std::sin(w / 2);
    return std::fabs(std::sin(w)) * r < 0.0012 || 2 * s2 * s2 * r * r < 0.01;
}

double wrap180(double degrees)
{
    if (degrees > 180)
        return degrees - 360;
    if (degrees < -180)
        return degrees + 360;
    return degrees;
}

int32_t largestPowerOfTwo(int32_t n)
{
    int32_t p = 1;
    while (p <= n / 2)
        p *= 2;
    return p;
}

void printName(int32_t i)
{
    if (bits_data.names != nullptr && i < 8 && bits_data.names[i] != nullptr)
        std::printf("   %s\n", bits_data.names[i]);
    else
        std::printf("\n");
}

bool buffersReady(int32_t n)
{
    return input_data != nullptr && fft_real != nullptr && fft_comp != nullptr && n <= ebitsBufferPoints;
}

// Estimate from the FFT of n samples input_data[0], input_data[step], ...; the
// caller scales it.
double fftEstimate(int32_t step, int32_t n, double* delta)
{
    for (int32_t i = 0; i < n; ++i) {
        fft_real[i] = input_data[static_cast<int64_t>(i) * step];
        fft_comp[i] = 0.0f;
    }
    fft2(fft_real, fft_comp, n);
    fft_real[0] = fft_comp[0] = 0.0f;
    const int32_t c = peakMagnitude(fft_real, fft_comp, n);
    if (bit0())
        std::printf("Peak magnitude in FFT is at point %d\n\n", static_cast<int>(c));
    if (c == 0) {
        // A constant record: no peak, and bin -1 does not exist.
        std::fprintf(stderr, "No frequency peak in FFT: the record is constant.\n");
        *delta = 0;
        return -1.0;
    }
    double m0, p0, mm, pm, mp, pp;
    rect_to_polar(fft_real[c], fft_comp[c], &m0, &p0);
    rect_to_polar(fft_real[c - 1], fft_comp[c - 1], &mm, &pm);
    rect_to_polar(fft_real[(c + 1) % n], fft_comp[(c + 1) % n], &mp, &pp);
    double h;
    if ((c + 0.5) * mp > (c - 0.5) * mm)
        h = c - mp * std::cos((pp - p0) / kDegreesPerRadian) / (m0 + mp);
    else
        h = c + mm * std::cos((pm - p0) / kDegreesPerRadian) / (m0 + mm);
    const auto j = static_cast<int32_t>(h + 0.5);
    double bound = std::fmin(h, n / 2 - h);
    if (bound < 0.1)
        bound = 0.1;
    *delta = std::fabs(h - j) / bound;
    return h;
}

double clampDelta(double d) { return d < kDeltaMin ? kDeltaMin : (d > kDeltaMax ? kDeltaMax : d); }

}  // namespace ebits_detail

using namespace ebits_detail;

double sum_y(int32_t n, int32_t step, int32_t start, const float* samples)
{
    double sum = 0;
    for (int32_t i = start; i < n; i += step)
        sum += samples[i];
    return sum;
}

double sum_y_sq(int32_t n, int32_t step, int32_t start, const float* samples)
{
    double sum = 0;
    for (int32_t i = start; i < n; i += step)
        sum += static_cast<double>(samples[i]) * samples[i];
    return sum;
}

int32_t bestfit3(int32_t n, int32_t a, int32_t b, const float* samples, double* offset, double* cosTerm,
                 double* sinTerm, double* residual, double f, double pipeSum, double base)
{
    *offset = *cosTerm = *sinTerm = *residual = 0;
    if (a < 1 || a > n / 4 || b < 0 || b >= a) {
        nf = f;
        std::fprintf(stderr, "Bad interleave parameters: ilr - %d; ils - %d; n - %d\n", static_cast<int>(a),
                     static_cast<int>(b), static_cast<int>(n));
        return EBITS_BAD_PARAMETERS;
    }
    const double r = static_cast<double>(n) / a;
    const double w = 2 * kPi * f / r;
    const int32_t m = (n + a - b - 1) / a;
    if (tooCloseToDcOrNyquist(w, r)) {
        nf = f;
        const double s2 = std::sin(w / 2);
        std::fprintf(stderr, "Frequency too close to 0 or nyquist: incsin - %g; inccos - %g; avPtsPerIr - %f",
                     std::sin(w), 2 * s2 * s2, r);
        return EBITS_NEAR_DC_OR_NYQUIST;
    }
    double sc, ss;
    trigSums(samples, b, a, m, w, &sc, &ss);
    double q[kLd * 3] = {};
    normalMatrix(q, m, w);
    int32_t ipvt[3];
    decomp(kLd, 3, q, &cond, ipvt);
    if (cond > kMaxCondition)
        return EBITS_ILL_CONDITIONED;
    double x[3] = {pipeSum, sc, ss};
    solve(kLd, 3, q, x, ipvt);
    const double theta = w * b / a;
    *offset = x[0];
    *cosTerm = x[1] * std::cos(theta) - x[2] * std::sin(theta);
    *sinTerm = x[2] * std::cos(theta) + x[1] * std::sin(theta);
    *residual = base - (x[0] * pipeSum + x[1] * sc + x[2] * ss);
    return 0;
}

void decomp(int32_t ndim, int32_t n, double* a, double* condition, int32_t* ipvt)
{
    double work[kLd + 1];
    ipvt[n - 1] = 1;
    if (n == 1) {
        *condition = at(a, ndim, 1, 1) == 0 ? 1e32 : 1.0;
        return;
    }
    double anorm = 0;
    for (int32_t j = 1; j <= n; ++j) {
        double t = 0;
        for (int32_t i = 1; i <= n; ++i)
            t += std::fabs(at(a, ndim, i, j));
        if (t > anorm)
            anorm = t;
    }
    for (int32_t k = 1; k < n; ++k) {
        int32_t m = k;
        for (int32_t i = k + 1; i <= n; ++i)
            if (std::fabs(at(a, ndim, i, k)) > std::fabs(at(a, ndim, m, k)))
                m = i;
        ipvt[k - 1] = m;
        if (m != k)
            ipvt[n - 1] = -ipvt[n - 1];
        double t = at(a, ndim, m, k);
        at(a, ndim, m, k) = at(a, ndim, k, k);
        at(a, ndim, k, k) = t;
        if (t == 0)
            continue;
        for (int32_t i = k + 1; i <= n; ++i)
            at(a, ndim, i, k) = -at(a, ndim, i, k) / t;
        for (int32_t j = k + 1; j <= n; ++j) {
            t = at(a, ndim, m, j);
            at(a, ndim, m, j) = at(a, ndim, k, j);
            at(a, ndim, k, j) = t;
            if (t != 0)
                for (int32_t i = k + 1; i <= n; ++i)
                    at(a, ndim, i, j) += at(a, ndim, i, k) * t;
        }
    }
    // Solve (A transposed) y = e, e of +-1 chosen to make y large; cond ~ |A| |z| / |y|.
    for (int32_t k = 1; k <= n; ++k) {
        double t = 0;
        for (int32_t i = 1; i < k; ++i)
            t += at(a, ndim, i, k) * work[i];
        const double ek = t < 0 ? -1.0 : 1.0;
        if (at(a, ndim, k, k) == 0) {
            *condition = 1e32;
            return;
        }
        work[k] = -(ek + t) / at(a, ndim, k, k);
    }
    for (int32_t k = n - 1; k >= 1; --k) {
        double t = 0;
        for (int32_t i = k + 1; i <= n; ++i)
            t += at(a, ndim, i, k) * work[i];
        work[k] = t;
        const int32_t m = ipvt[k - 1];
        if (m != k) {
            const double s = work[m];
            work[m] = work[k];
            work[k] = s;
        }
    }
    double ynorm = 0;
    for (int32_t i = 1; i <= n; ++i)
        ynorm += std::fabs(work[i]);
    solve(ndim, n, a, work + 1, ipvt);
    double znorm = 0;
    for (int32_t i = 1; i <= n; ++i)
        znorm += std::fabs(work[i]);
    *condition = anorm * znorm / ynorm;
    if (*condition < 1)
        *condition = 1;
}

void solve(int32_t ndim, int32_t n, const double* a, double* b, const int32_t* ipvt)
{
    // b is 0-based here: b[i - 1] is element i.
    if (n == 1) {
        b[0] /= at(a, ndim, 1, 1);
        return;
    }
    for (int32_t k = 1; k < n; ++k) {
        const int32_t m = ipvt[k - 1];
        const double t = b[m - 1];
        b[m - 1] = b[k - 1];
        b[k - 1] = t;
        for (int32_t i = k + 1; i <= n; ++i)
            b[i - 1] += at(a, ndim, i, k) * t;
    }
    for (int32_t k = n; k >= 2; --k) {
        b[k - 1] /= at(a, ndim, k, k);
        const double t = -b[k - 1];
        for (int32_t i = 1; i < k; ++i)
            b[i - 1] += at(a, ndim, i, k) * t;
    }
    b[0] /= at(a, ndim, 1, 1);
}

int32_t revbin(int32_t n)
{
    // revbinState: [0] bits of an index, [1] next counter value, [2] length.
    if (n != 0) {
        int32_t bits = 0;
        while ((1 << bits) < n)
            ++bits;
        revbinState[0] = bits;
        revbinState[1] = 0;
        revbinState[2] = n;
        return 0;
    }
    const int32_t i = revbinState[1]++;
    int32_t r = 0;
    for (int32_t b = 0; b < revbinState[0]; ++b)
        if (i & (1 << b))
            r |= 1 << (revbinState[0] - 1 - b);
    return r;
}

void stepfft(float* re, float* im, int32_t n)
{
    for (int32_t half = 1; half < n; half *= 2) {
        // Twiddles cos and sin of k pi / half by recurrence.
        const double s2 = std::sin(kPi / half / 2);
        const double alpha = 2 * s2 * s2;
        const double beta = std::sin(kPi / half);
        double wr = 1, wi = 0;
        for (int32_t k = 0; k < half; ++k) {
            for (int32_t i = k; i < n; i += 2 * half) {
                const int32_t j = i + half;
                const double tr = wr * re[j] - wi * im[j];
                const double ti = wr * im[j] + wi * re[j];
                re[j] = static_cast<float>(re[i] - tr);
                im[j] = static_cast<float>(im[i] - ti);
                re[i] = static_cast<float>(re[i] + tr);
                im[i] = static_cast<float>(im[i] + ti);
            }
            const double t = wr;
            wr -= alpha * wr + beta * wi;
            wi += beta * t - alpha * wi;
        }
    }
}

void fft2(float* re, float* im, int32_t n)
{
    revbin(n);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t r = revbin(0);
        if (r > i) {
            const float t = re[i];
            re[i] = re[r];
            re[r] = t;
        }
        im[i] = 0.0f;
    }
    stepfft(re, im, n);
}

int32_t peakMagnitude(const float* re, const float* im, int32_t n)
{
    int32_t best = 0;
    double most = 0;
    for (int32_t i = 1; i <= n / 2; ++i) {
        const double m = static_cast<double>(re[i]) * re[i] + static_cast<double>(im[i]) * im[i];
        if (m > most) {
            most = m;
            best = i;
        }
    }
    return best;
}

void rect_to_polar(double x, double y, double* magnitude, double* phaseDegrees)
{
    *magnitude = std::sqrt(x * x + y * y);
    if (x == 0) {
        *magnitude = std::fabs(y);
        *phaseDegrees = y > 0 ? 90.0 : (y < 0 ? 270.0 : 0.0);
        return;
    }
    double p = std::atan(y / x) * kDegreesPerRadian;
    if (x < 0)
        p += 180;
    else if (y < 0)
        p += 360;
    *phaseDegrees = p;
}

void kibsort(int32_t count, double* rows)
{
    for (int32_t gap = count / 2; gap > 0; gap /= 2)
        for (int32_t i = gap; i < count; ++i)
            for (int32_t j = i - gap; j >= 0 && rows[3 * j + 2] > rows[3 * (j + gap) + 2]; j -= gap)
                for (int c = 0; c < 3; ++c) {
                    const double t = rows[3 * j + c];
                    rows[3 * j + c] = rows[3 * (j + gap) + c];
                    rows[3 * (j + gap) + c] = t;
                }
}

double fftGuess(int32_t n, double* delta)
{
    const int32_t size = largestPowerOfTwo(n);
    if (bit0())
        std::printf("Record length = %d points (%d used for FFT)\n", static_cast<int>(n), static_cast<int>(size));
    double d;
    double h = fftEstimate(1, size, &d);
    if (h < 0) {
        *delta = 0;
        return h;
    }
    if (n != size) {
        h *= static_cast<double>(n) / size;
        d *= static_cast<double>(n) / size;
    }
    d = clampDelta(d);
    if (bit0())
        std::printf("FFT F = %12f, FFT delta F = %f\n", h, d);
    *delta = d;
    return h;
}

double zeroin(double f, double delta, int32_t n)
{
    double o, c, s;
    int32_t st;
    do {
        if ((st = bestfit3(n, 1, 0, input_data, &o, &c, &s, &sse, f, ysum, ysq_sum)) != 0) {
            std::fprintf(stderr, "bestfit3 status for f: %d\n", static_cast<int>(st));
            return -st;
        }
        if ((st = bestfit3(n, 1, 0, input_data, &o, &c, &s, &ssefmdf, f - delta, ysum, ysq_sum)) != 0) {
            std::fprintf(stderr, "bestfit3 status for f-deltaf: %d\n", static_cast<int>(st));
            return -st;
        }
        if ((st = bestfit3(n, 1, 0, input_data, &o, &c, &s, &ssefpdf, f + delta, ysum, ysq_sum)) != 0) {
            std::fprintf(stderr, "bestfit3 status for f+deltaf: %d\n", static_cast<int>(st));
            return -st;
        }
        while (ssefmdf <= sse && ssefmdf <= ssefpdf) {
            sse = ssefmdf;
            f -= delta;
            delta *= 2;
            if ((st = bestfit3(n, 1, 0, input_data, &o, &c, &s, &ssefmdf, f - delta, ysum, ysq_sum)) != 0) {
                std::fprintf(stderr, "bestfit3 status for f-deltaf #2: %d\n", static_cast<int>(st));
                return -st;
            }
        }
        while (ssefpdf <= sse && ssefpdf <= ssefmdf) {
            sse = ssefpdf;
            f += delta;
            delta *= 2;
            if ((st = bestfit3(n, 1, 0, input_data, &o, &c, &s, &ssefpdf, f + delta, ysum, ysq_sum)) != 0) {
                std::fprintf(stderr, "bestfit3 status for f+deltaf #2: %d\n", static_cast<int>(st));
                return -st;
            }
        }
        const double curvature = 2 * sse - ssefpdf - ssefmdf;
        if (curvature != 0)
            f += (delta / 2) * (ssefpdf - ssefmdf) / curvature;
        delta /= 40;
        if (bit0())
            std::printf("New F = %12f, New delta F = %f\n", f, delta);
    } while (delta > kDeltaDone);
    return f;
}

int32_t computeBits(float* errors, int16_t samplePs)
{
    const int32_t n = bits_data.count;
    if (n < 4) {
        std::fprintf(stderr, "Not enough points: %d (<4).\n", static_cast<int>(n));
        return EBITS_TOO_FEW_POINTS;
    }
    if (!buffersReady(n)) {
        std::fprintf(stderr, "No work buffers for %d points.\n", static_cast<int>(n));
        return EBITS_NO_BUFFER;
    }
    ysum = sum_y(n, 1, 0, input_data);
    ysq_sum = sum_y_sq(n, 1, 0, input_data);
    double delta;
    const double f0 = fftGuess(n, &delta);
    if (f0 < 0)
        return EBITS_NO_PEAK;
    const double f = zeroin(f0, delta, n);
    if (f <= 0) {
        std::fprintf(stderr, "Frequency negative or 0: %12f\n", f);
        const auto status = static_cast<int32_t>(-f);
        // A search ending between -1 and 0 still failed.
        return status != 0 ? status : EBITS_NEAR_DC_OR_NYQUIST;
    }
    int32_t st = bestfit3(n, 1, 0, input_data, &ofs, &cc, &cs, &sse, f, ysum, ysq_sum);
    if (st != 0) {
        std::fprintf(stderr, "bestfit3 status: %d\n", static_cast<int>(st));
        return st;
    }
    rect_to_polar(cc, cs, &ri, &pti);
    bits_data.ampl = ri;
    bits_data.phase = pti;
    bits_data.offset = ofs;
    bits_data.freq = f;
    if (bit0())
        std::printf("Offset = %g, Ampl = %g, Phase = %g, SSE = %g\n\n", ofs, ri, pti, sse);
    bits_data.ebits = static_cast<float>(-std::log(12 * std::fabs(sse) / (n * kFullScaleSquared)) / std::log(4.0));
    if (bit0())
        std::printf("Effective bits = %f\n\n", static_cast<double>(bits_data.ebits));

    int32_t p = bits_data.pipes;
    if (p < 0 || p > n / 4)
        p = 0;
    if (p >= 1) {
        if (bit0())
            std::printf("Pipe#      Offset   Amp-Err Phase-Err   ps error\n");
        if (bit1())
            std::printf("ps err: ");
        double u = 1, v = 0;
        if (ri > 0) {
            u = cc / ri;
            v = cs / ri;
        }
        double oddSum = 0;
        for (int32_t i = 0; i < p; ++i) {
            ysum = sum_y(n, p, i, input_data);
            double o, c, s, r;
            st = bestfit3(n, p, i, input_data, &o, &c, &s, &r, f, ysum, sum_y_sq(n, p, i, input_data));
            if (st != 0) {
                bits_data.names = nullptr;
                return st;
            }
            double mag, phase;
            rect_to_polar(c, s, &mag, &phase);
            const double dph = wrap180(phase - pti);
            const double ps = dph * (n / f) * samplePs / 360;
            if (errors != nullptr)
                errors[i] = static_cast<float>(ps);
            if (i % 2 == 1)
                oddSum += ps;
            if (bit0()) {
                std::printf("%4d   %9.2f %9.2f %9.2f %9.2f", static_cast<int>(i), o - ofs, (c - cc) * u + (s - cs) * v,
                            dph, ps);
                printName(i);
            }
            if (bit1())
                std::printf("%6.2f ", ps);
        }
        if (bit1())
            std::printf("\n");
        bits_data.names = nullptr;
        if (interleaveDebug != 0)
            std::printf("interleaveCalTweak = %7.3f\n", oddSum / 2);
    }

    const int32_t mode = bits_data.residualMode;
    if (mode == EBITS_RESID_NONE)
        return 0;
    if (error_data == nullptr) {
        std::fprintf(stderr, "No output buffer for the residual.\n");
        return EBITS_NO_BUFFER;
    }
    auto* rows = static_cast<double*>(std::malloc(sizeof(double) * 3 * static_cast<size_t>(n)));
    if (rows == nullptr) {
        std::fprintf(stderr, "No memory for the residual of %d points.\n", static_cast<int>(n));
        return EBITS_NO_BUFFER;
    }
    const int32_t pipesOfMask = p >= 1 ? p : 1;
    const double w = 2 * kPi * f / n;
    const double s2 = std::sin(w / 2);
    const double k = 4 * s2 * s2;
    double x = cc, d = 2 * s2 * s2 * cc + std::sin(w) * cs;
    const double phase0 = (450 - pti) * 2 * kPi / 360;
    for (int32_t i = 0; i < n; ++i) {
        double* row = rows + 3 * static_cast<size_t>(i);
        if (bits_data.maskedPipes & (1 << (i % pipesOfMask))) {
            row[0] = row[1] = 0;
        } else {
            row[0] = ofs + x;
            row[1] = input_data[i] - row[0];
        }
        row[2] = 0;
        if (mode > EBITS_RESID_RECORD) {
            const double ph = w * i + phase0;
            row[2] = ph - std::trunc(ph / (2 * kPi)) * 2 * kPi;
        }
        d -= k * x;
        x += d;
    }
    if (mode == EBITS_RESID_BY_PHASE)
        kibsort(n, rows);
    for (int32_t i = 0; i < n; ++i)
        error_data[i] = static_cast<float>(mode == EBITS_RESID_MODEL ? rows[3 * i] : rows[3 * i + 1]);
    std::free(rows);
    return 0;
}

SHELL_VAR(interleaveDebug);
SHELL_FUNC(computeBits);
SHELL_FUNC(fftGuess);
SHELL_FUNC(zeroin);
