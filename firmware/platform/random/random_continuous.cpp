// Continuous distributions of the random library, built on the standard
// deviates as the published library builds them.
#include "platform/random_lib.h"

#include <cstdio>
#include <limits>

#include "platform/random_exit.h"
#include "platform/random_math.h"
#include "shellSym.h"

using randomlib::dexp;
using randomlib::dlog;
using randomlib::dpow;
using randomlib::dsqrt;

float genunf(float low, float high)
{
    if (low > high) {
        std::fprintf(stderr, "LOW > HIGH in GENUNF: LOW %16.6E HIGH: %16.6E\n", low, high);
        std::fputs("Abort", stderr);
        randomLibExit(1);
    }
    return low + (high - low) * ranf();
}

float gennor(float av, float sd)
{
    return sd * snorm() + av;
}

float genexp(float av)
{
    return sexpo() * av;
}

float gengam(float a, float r)
{
    float x = sgamma(r);
    x /= a;
    return x;
}

float genchi(float df)
{
    if (df <= 0.0) {
        std::fputs("DF <= 0 in GENCHI - ABORT", stderr);
        std::fprintf(stderr, "Value of DF: %16.6E\n", df);
        randomLibExit(1);
    }
    return 2.0 * gengam(1.0, df / 2.0);
}

float gennch(float df, float xnonc)
{
    if (df <= 1.0 || xnonc < 0.0) {
        std::fputs("DF <= 1 or XNONC < 0 in GENNCH - ABORT", stderr);
        std::fprintf(stderr, "Value of DF: %16.6E Value of XNONC%16.6E\n", df, xnonc);
        randomLibExit(1);
    }
    // The chi-square draw comes first, then the normal one.
    const float chi = genchi(df - 1.0);
    const float normal = gennor(dsqrt(xnonc), 1.0);
    return chi + dpow(normal, 2.0);
}

float genf(float dfn, float dfd)
{
    if (dfn <= 0.0 || dfd <= 0.0) {
        std::fputs("Degrees of freedom nonpositive in GENF - abort!", stderr);
        std::fprintf(stderr, "DFN value: %16.6EDFD value: %16.6E\n", dfn, dfd);
        randomLibExit(1);
    }
    const float xnum = genchi(dfn) / dfn;
    const float xden = genchi(dfd) / dfd;
    if (xden <= 9.999999999998E-39 * xnum) {
        std::fputs(" GENF - generated numbers would cause overflow", stderr);
        std::fprintf(stderr, " Numerator %16.6E Denominator %16.6E\n", xnum, xden);
        std::fputs(" GENF returning 1.0E38", stderr);
        return 1.0E38;
    }
    return xnum / xden;
}

float gennf(float dfn, float dfd, float xnonc)
{
    if (dfn <= 1.0 || dfd <= 0.0 || xnonc < 0.0) {
        std::fputs("In GENNF - Either (1) Numerator DF <= 1.0 or", stderr);
        std::fputs("(2) Denominator DF < 0.0 or ", stderr);
        std::fputs("(3) Noncentrality parameter < 0.0", stderr);
        std::fprintf(stderr, "DFN value: %16.6EDFD value: %16.6EXNONC value: \n%16.6E\n", dfn,
                     dfd, xnonc);
        randomLibExit(1);
    }
    const float xnum = gennch(dfn, xnonc) / dfn;
    const float xden = genchi(dfd) / dfd;
    if (xden <= 9.999999999998E-39 * xnum) {
        std::fputs(" GENNF - generated numbers would cause overflow", stderr);
        std::fprintf(stderr, " Numerator %16.6E Denominator %16.6E\n", xnum, xden);
        std::fputs(" GENNF returning 1.0E38", stderr);
        return 1.0E38;
    }
    return xnum / xden;
}

void genmn(const float* parm, float* x, float* work)
{
    const int32_t p = static_cast<int32_t>(*parm);
    for (int32_t i = 1; i <= p; ++i) work[i - 1] = snorm();
    // x = trans(A) * work + mean, A packed by rows after the mean.
    for (int32_t i = 1; i <= p; ++i) {
        int32_t icount = 0;
        float ae = 0.0f;
        for (int32_t j = 1; j <= i; ++j) {
            icount += j - 1;
            ae += parm[i + (j - 1) * p - icount + p] * work[j - 1];
        }
        x[i - 1] = ae + parm[i];
    }
}

namespace {

constexpr double betaExpMax = 89.0;
constexpr double betaInfinity = 1.0E38;

// a * e^v, or the stand-in for infinity when that leaves the float range: a
// float infinity here made w / (b + w) not a number.
float scaledExp(float a, float v)
{
    if (v > betaExpMax) return betaInfinity;
    const double w = a * dexp(v);
    if (w > std::numeric_limits<float>::max()) return betaInfinity;
    return w;
}

// Set-up of Cheng's methods, kept while both parameters stay the same.
struct BetaSetup {
    float olda = -1.0f, oldb = -1.0f;
    float a = 0.0f, b = 0.0f, alpha = 0.0f, beta = 0.0f, delta = 0.0f, gamma = 0.0f;
    float k1 = 0.0f, k2 = 0.0f;
};

BetaSetup bs;

}  // namespace

float genbet(float aa, float bb)
{
    // Checked on every call: the remembered parameters start at -1, which
    // must not let a first call with -1 through unchecked.
    if (aa <= 0.0 || bb <= 0.0) {
        std::fputs(" AA or BB <= 0 in GENBET - Abort!", stderr);
        std::fprintf(stderr, " AA: %16.6E BB %16.6E\n", aa, bb);
        randomLibExit(1);
    }
    const bool qsame = bs.olda == aa && bs.oldb == bb;
    bs.olda = aa;
    bs.oldb = bb;

    float w = 0.0f;
    if ((aa <= bb ? aa : bb) > 1.0) {
        // Algorithm BB: both parameters above 1.
        if (!qsame) {
            bs.a = aa <= bb ? aa : bb;
            bs.b = aa >= bb ? aa : bb;
            bs.alpha = bs.a + bs.b;
            bs.beta = dsqrt((bs.alpha - 2.0) / (2.0 * bs.a * bs.b - bs.alpha));
            bs.gamma = bs.a + 1.0 / bs.beta;
        }
        for (;;) {
            const float u1 = ranf();
            const float u2 = ranf();
            const float v = bs.beta * dlog(u1 / (1.0 - u1));
            w = scaledExp(bs.a, v);
            const float z = dpow(u1, 2.0) * u2;
            const float r = bs.gamma * v - 1.3862944;
            const float s = bs.a + r - w;
            if (s + 2.609438 >= 5.0 * z) break;
            const float t = dlog(z);
            if (s > t) break;
            if (r + bs.alpha * dlog(bs.alpha / (bs.b + w)) < t) continue;
            break;
        }
    } else {
        // Algorithm BC: at least one parameter not above 1.
        if (!qsame) {
            bs.a = aa >= bb ? aa : bb;
            bs.b = aa <= bb ? aa : bb;
            bs.alpha = bs.a + bs.b;
            bs.beta = 1.0 / bs.b;
            bs.delta = 1.0 + bs.a - bs.b;
            bs.k1 = bs.delta * (1.38889E-2 + 4.16667E-2 * bs.b) / (bs.a * bs.beta - 0.777778);
            bs.k2 = 0.25 + (0.5 + 0.25 / bs.delta) * bs.b;
        }
        for (;;) {
            const float u1 = ranf();
            const float u2 = ranf();
            float z = 0.0f;
            if (u1 < 0.5) {
                const float y = u1 * u2;
                z = u1 * y;
                if (0.25 * u2 + z - y >= bs.k1) continue;
            } else {
                z = dpow(u1, 2.0) * u2;
                if (z <= 0.25) {
                    const float v = bs.beta * dlog(u1 / (1.0 - u1));
                    w = scaledExp(bs.a, v);
                    break;
                }
                if (z >= bs.k2) continue;
            }
            const float v = bs.beta * dlog(u1 / (1.0 - u1));
            w = scaledExp(bs.a, v);
            if (bs.alpha * (dlog(bs.alpha / (bs.b + w)) + v) - 1.3862944 < dlog(z)) continue;
            break;
        }
    }
    return aa == bs.a ? w / (bs.b + w) : bs.b / (bs.b + w);
}

SHELL_FUNC(genunf);
SHELL_FUNC(gennor);
SHELL_FUNC(genexp);
SHELL_FUNC(gengam);
SHELL_FUNC(genchi);
SHELL_FUNC(gennch);
SHELL_FUNC(genf);
SHELL_FUNC(gennf);
SHELL_FUNC(genmn);
SHELL_FUNC(genbet);
