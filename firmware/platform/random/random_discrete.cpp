// Discrete distributions of the random library: binomial by the BTPE method of
// Kachitvichyanukul and Schmeiser, Poisson by the PD method of Ahrens and
// Dieter with table look-up for small means, and those built on them.
#include "platform/random_lib.h"

#include <cstdio>

#include "platform/random_exit.h"
#include "platform/random_math.h"
#include "shellSym.h"

using randomlib::dexp;
using randomlib::dfabs;
using randomlib::dlog;
using randomlib::dpow;
using randomlib::dsqrt;

namespace {

// Binomial set-up, kept while n and pp stay the same.
struct BinomialSetup {
    float psave = -1.0f;
    int32_t nsave = -1;
    int32_t m = 0;
    float p = 0.0f, q = 0.0f, xnp = 0.0f, ffm = 0.0f, fm = 0.0f, xnpq = 0.0f;
    float p1 = 0.0f, p2 = 0.0f, p3 = 0.0f, p4 = 0.0f, xm = 0.0f, xl = 0.0f, xr = 0.0f;
    float c = 0.0f, xll = 0.0f, xlr = 0.0f;
    float qn = 0.0f, r = 0.0f, g = 0.0f;   // inverse transformation (mean below 30)
};

BinomialSetup bn;

void setUpBinomial(int32_t n)
{
    bn.xnp = n * bn.p;
    bn.nsave = n;
    if (bn.xnp < 30.0) {
        bn.qn = dpow(bn.q, static_cast<double>(n));
        bn.r = bn.p / bn.q;
        bn.g = bn.r * (n + 1);
        return;
    }
    bn.ffm = bn.xnp + bn.p;
    bn.m = static_cast<int32_t>(bn.ffm);
    bn.fm = bn.m;
    bn.xnpq = bn.xnp * bn.q;
    bn.p1 = static_cast<int32_t>(2.195 * dsqrt(bn.xnpq) - 4.6 * bn.q) + 0.5;
    bn.xm = bn.fm + 0.5;
    bn.xl = bn.xm - bn.p1;
    bn.xr = bn.xm + bn.p1;
    bn.c = 0.134 + 20.5 / (15.3 + bn.fm);
    float al = (bn.ffm - bn.xl) / (bn.ffm - bn.xl * bn.p);
    bn.xll = al * (1.0 + 0.5 * al);
    al = (bn.xr - bn.ffm) / (bn.xr * bn.q);
    bn.xlr = al * (1.0 + 0.5 * al);
    bn.p2 = bn.p1 * (1.0 + bn.c + bn.c);
    bn.p3 = bn.p2 + bn.c / bn.xll;
    bn.p4 = bn.p3 + bn.c / bn.xlr;
}

// Inverse transformation for a mean below 30.
int32_t binomialByInversion()
{
    for (;;) {
        int32_t ix = 0;
        float f = bn.qn;
        float u = ranf();
        for (;;) {
            if (u < f) return ix;
            if (ix > 110) break;
            u -= f;
            ix += 1;
            f *= (bn.g / ix - bn.r);
        }
    }
}

// Stirling's series term (13860 - (462 - (132 - (99 - 140/y2)/y2)/y2)/y2)/y/166320.
double stirlingTerm(float y, float y2)
{
    return (13860.0 - (462.0 - (132.0 - (99.0 - 140.0 / y2) / y2) / y2) / y2) / y / 166320.0;
}

// BTPE: triangle, parallelograms and exponential tails, then accept or reject.
int32_t binomialByBtpe(int32_t n)
{
    const float p = bn.p;
    const float q = bn.q;
    const int32_t m = bn.m;
    for (;;) {
        const float u = ranf() * bn.p4;
        float v = ranf();
        int32_t ix = 0;
        if (u <= bn.p1) {
            // Triangular region: accepted at once.
            ix = static_cast<int32_t>(bn.xm - bn.p1 * v + u);
            return ix;
        }
        if (u <= bn.p2) {
            // Parallelogram region.
            const float x = bn.xl + (u - bn.p1) / bn.c;
            const float dx = bn.xm - x;
            v = v * bn.c + 1.0 - (dx >= 0 ? dx : -dx) / bn.p1;
            if (v > 1.0 || v <= 0.0) continue;
            ix = static_cast<int32_t>(x);
        } else if (u <= bn.p3) {
            // Left tail.
            ix = static_cast<int32_t>(bn.xl + dlog(v) / bn.xll);
            if (ix < 0) continue;
            v *= ((u - bn.p2) * bn.xll);
        } else {
            // Right tail.
            ix = static_cast<int32_t>(bn.xr - dlog(v) / bn.xlr);
            if (ix > n) continue;
            v *= ((u - bn.p3) * bn.xlr);
        }

        const int32_t k = ix >= m ? ix - m : m - ix;
        if (!(k > 20 && k < bn.xnpq / 2 - 1)) {
            // Explicit evaluation of f(ix) / f(m).
            float f = 1.0;
            const float r = p / q;
            const float g = (n + 1) * r;
            if (m < ix) {
                for (int32_t i = m + 1; i <= ix; ++i) f *= (g / i - r);
            } else if (m > ix) {
                for (int32_t i = ix + 1; i <= m; ++i) f /= (g / i - r);
            }
            if (v <= f) return ix;
            continue;
        }

        // Squeeze with bounds on log f(x); k * k in 64 bits, it can pass 2^31.
        const double kk = static_cast<double>(static_cast<int64_t>(k) * k);
        const float amaxp =
            k / bn.xnpq * ((k * (k / 3.0 + 0.625) + 0.1666666666666) / bn.xnpq + 0.5);
        const float ynorm = -(kk / (2.0 * bn.xnpq));
        const float alv = dlog(v);
        if (alv < ynorm - amaxp) return ix;
        if (alv > ynorm + amaxp) continue;

        // Final test with Stirling's formula.
        const float x1 = ix + 1.0;
        const float f1 = bn.fm + 1.0;
        const float z = n + 1.0 - bn.fm;
        const float w = n - ix + 1.0;
        const float z2 = z * z;
        const float x2 = x1 * x1;
        const float f2 = f1 * f1;
        const float w2 = w * w;
        if (alv <= bn.xm * dlog(f1 / x1) + (n - m + 0.5) * dlog(z / w) +
                       (ix - m) * dlog(w * p / (x1 * q)) + stirlingTerm(f1, f2) +
                       stirlingTerm(z, z2) + stirlingTerm(x1, x2) + stirlingTerm(w, w2))
            return ix;
    }
}

}  // namespace

int32_t ignbin(int32_t n, float pp)
{
    if (pp != bn.psave) {
        bn.psave = pp;
        bn.p = bn.psave <= 1.0 - bn.psave ? bn.psave : 1.0 - bn.psave;
        bn.q = 1.0 - bn.p;
        setUpBinomial(n);
    } else if (n != bn.nsave) {
        setUpBinomial(n);
    }
    int32_t ix = bn.xnp < 30.0 ? binomialByInversion() : binomialByBtpe(n);
    if (bn.psave > 0.5) ix = n - ix;
    return ix;
}

namespace {

// Poisson state. Case A (mean at least 10) and case B (table look-up) keep
// their own table ends: one shared end let case A leave case B reading table
// entries it never filled.
struct PoissonSetup {
    float muprev = 0.0f;   // mean of the case A values s, d, lA
    float muold = 0.0f;    // mean of step P's values, or of case B's table
    float s = 0.0f, d = 0.0f;
    int32_t lA = 0;
    float omega = 0.0f, c = 0.0f, c0 = 0.0f, c1 = 0.0f, c2 = 0.0f, c3 = 0.0f;
    int32_t m = 0, lB = 0;
    float p = 0.0f, q = 0.0f, p0 = 0.0f;
    float pp[35] = {};   // cumulative probabilities
};

PoissonSetup po;

struct PoissonF {
    float px, py, fx, fy;
};

// Step F: px, py, fx and fy for the candidate k.
PoissonF poissonStepF(float mu, int32_t k, float fk, float difmuk)
{
    static const float a0 = -0.5, a1 = 0.3333333, a2 = -0.2500068, a3 = 0.2000118,
                       a4 = -0.1661269, a5 = 0.1421878, a6 = -0.1384794, a7 = 0.125006;
    static const float fact[10] = {1.0,   1.0,   2.0,    6.0,     24.0,
                                   120.0, 720.0, 5040.0, 40320.0, 362880.0};
    PoissonF out;
    if (k < 10) {
        out.px = -mu;
        out.py = dpow(mu, static_cast<double>(k)) / fact[k];
    } else {
        float del = 8.333333E-2 / fk;
        del -= (4.8 * del * del * del);
        const float v = difmuk / fk;
        if (dfabs(v) <= 0.25)
            out.px = fk * v * v *
                         (((((((a7 * v + a6) * v + a5) * v + a4) * v + a3) * v + a2) * v + a1) *
                              v +
                          a0) -
                     del;
        else
            out.px = fk * dlog(1.0 + v) - difmuk - del;
        out.py = 0.3989423 / dsqrt(fk);
    }
    const float x = (0.5 - difmuk) / po.s;
    const float xx = x * x;
    out.fx = -0.5 * xx;
    out.fy = po.omega * (((po.c3 * xx + po.c2) * xx + po.c1) * xx + po.c0);
    return out;
}

// Case B: inversion through the table of cumulative probabilities.
int32_t poissonByTable(float mu)
{
    po.muprev = 0.0f;
    if (mu != po.muold) {
        po.muold = mu;
        po.m = static_cast<int32_t>(mu) > 1 ? static_cast<int32_t>(mu) : 1;
        po.lB = 0;
        po.p = dexp(-mu);
        po.q = po.p0 = po.p;
    }
    for (;;) {
        const float u = ranf();
        if (u <= po.p0) return 0;
        if (0 != po.lB) {
            int32_t j = 1;
            if (u > 0.458) j = po.lB <= po.m ? po.lB : po.m;
            for (int32_t k = j; k <= po.lB; ++k) {
                if (u <= po.pp[k - 1]) return k;
            }
            if (35 == po.lB) continue;
        }
        // Extend the table until it passes u.
        po.lB += 1;
        for (int32_t k = po.lB; k <= 35; ++k) {
            po.p = po.p * mu / static_cast<float>(k);
            po.q += po.p;
            po.pp[k - 1] = po.q;
            if (u <= po.q) {
                po.lB = k;
                return k;
            }
        }
        po.lB = 35;
    }
}

}  // namespace

int32_t ignpoi(float mu)
{
    // Small means always take the table: a mean of 0 equal to the reset muprev
    // must not reach case A with another mean's s, d and lA.
    if (mu < 10.0) return poissonByTable(mu);
    if (mu != po.muprev) {
        po.muprev = mu;
        po.s = dsqrt(mu);
        po.d = 6.0 * mu * mu;
        po.lA = static_cast<int32_t>(mu - 1.1484);
    }

    // Step N: normal sample; step I: immediate acceptance; step S: squeeze.
    const float g = mu + po.s * snorm();
    int32_t k = 0;
    float u = 0.0f;
    if (g >= 0.0) {
        k = static_cast<int32_t>(g);
        if (k >= po.lA) return k;
        const float fk = static_cast<float>(k);
        const float difmuk = mu - fk;
        u = ranf();
        if (po.d * u >= difmuk * difmuk * difmuk) return k;
    }

    // Step P: hat constants for a new mean.
    if (mu != po.muold) {
        po.muold = mu;
        po.omega = 0.3989423 / po.s;
        const float b1 = 4.166667E-2 / mu;
        const float b2 = 0.3 * b1 * b1;
        po.c3 = 0.1428571 * b1 * b2;
        po.c2 = b2 - 15.0 * po.c3;
        po.c1 = b1 - 6.0 * b2 + 45.0 * po.c3;
        po.c0 = 1.0 - b1 + 3.0 * b2 - 15.0 * po.c3;
        po.c = 0.1069 / mu;
    }

    if (g >= 0.0) {
        // Step Q: quotient acceptance.
        const float fk = static_cast<float>(k);
        const PoissonF f = poissonStepF(mu, k, fk, mu - fk);
        if (f.fy - u * f.fy <= f.py * dexp(f.px - f.fx)) return k;
    }

    for (;;) {
        // Step E: double-exponential sample; step H: hat acceptance.
        const float e = sexpo();
        u = ranf();
        u += (u - 1.0);
        const float t = 1.8 + fsign(e, u);
        if (t <= -0.6744) continue;
        k = static_cast<int32_t>(mu + po.s * t);
        const float fk = static_cast<float>(k);
        const PoissonF f = poissonStepF(mu, k, fk, mu - fk);
        if (po.c * dfabs(u) > f.py * dexp(f.px + e) - f.fy * dexp(f.fx + e)) continue;
        return k;
    }
}

int32_t ignnbn(int32_t n, float p)
{
    if (n < 0) ftnstop("N < 0 in IGNNBN");
    if (p <= 0.0F) ftnstop("P <= 0 in IGNNBN");
    if (p >= 1.0F) ftnstop("P >= 1 in IGNNBN");
    const float r = static_cast<float>(n);
    const float a = p / (1.0F - p);
    const float y = gengam(a, r);
    return ignpoi(y);
}

int32_t ignuin(int32_t low, int32_t high)
{
    // The largest raw integer less one; the range is worked out in 64 bits.
    constexpr int64_t maxnum = 2147483561;
    if (low > high) {
        std::fputs(" low > high in ignuin - ABORT", stderr);
        randomLibExit(1);
    }
    const int64_t range = static_cast<int64_t>(high) - low;
    if (range > maxnum) {
        std::fputs(" high - low too large in ignuin - ABORT", stderr);
        randomLibExit(1);
    }
    if (low == high) return low;
    const int64_t ranp1 = range + 1;
    const int64_t maxnow = maxnum / ranp1 * ranp1;
    for (;;) {
        const int64_t ign = ignlgi() - 1;
        if (ign <= maxnow) return static_cast<int32_t>(low + ign % ranp1);
    }
}

void genmul(int32_t n, const float* p, int32_t ncat, int32_t* ix)
{
    if (n < 0) ftnstop("N < 0 in GENMUL");
    if (ncat <= 1) ftnstop("NCAT <= 1 in GENMUL");
    float ptot = 0.0F;
    for (int32_t i = 0; i < ncat - 1; ++i) {
        if (p[i] < 0.0F) ftnstop("Some P(i) < 0 in GENMUL");
        if (p[i] > 1.0F) ftnstop("Some P(i) > 1 in GENMUL");
        ptot += p[i];
    }
    if (ptot > 0.99999F) ftnstop("Sum of P(i) > 1 in GENMUL");

    int32_t ntot = n;
    float sum = 1.0F;
    for (int32_t i = 0; i < ncat; ++i) ix[i] = 0;
    for (int32_t icat = 0; icat < ncat - 1; ++icat) {
        const float prob = p[icat] / sum;
        ix[icat] = ignbin(ntot, prob);
        ntot -= ix[icat];
        if (ntot <= 0) return;
        sum -= p[icat];
    }
    ix[ncat - 1] = ntot;
}

void genprm(int32_t* iarray, int32_t larray)
{
    for (int32_t i = 1; i <= larray; ++i) {
        const int32_t iwhich = ignuin(i, larray);
        const int32_t itmp = iarray[iwhich - 1];
        iarray[iwhich - 1] = iarray[i - 1];
        iarray[i - 1] = itmp;
    }
}

SHELL_FUNC(ignbin);
SHELL_FUNC(ignpoi);
SHELL_FUNC(ignnbn);
SHELL_FUNC(ignuin);
SHELL_FUNC(genmul);
SHELL_FUNC(genprm);
