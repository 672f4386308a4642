// Standard deviates of the random library, all of Ahrens and Dieter: normal by
// the FL method, exponential by the SA method, gamma by the GD method (shape at
// least 1) and the GS method (shape below 1). Each step keeps the published
// mix of float state and double arithmetic, so the deviates match bit for bit.
#include "platform/random_lib.h"

#include "platform/random_math.h"
#include "shellSym.h"

using randomlib::dexp;
using randomlib::dfabs;
using randomlib::dlog;
using randomlib::dsqrt;

float snorm()
{
    // a: normal quantiles at (32 + i) / 64; d: tail increments; t, h: centre bounds.
    static const float a[32] = {
        0.0,       3.917609E-2, 7.841241E-2, 0.11777,   0.1573107, 0.1970991, 0.2372021,
        0.2776904, 0.3186394,   0.36013,     0.4022501, 0.4450965, 0.4887764, 0.5334097,
        0.5791322, 0.626099,    0.6744898,   0.7245144, 0.7764218, 0.8305109, 0.8871466,
        0.9467818, 1.00999,     1.077516,    1.150349,  1.229859,  1.318011,  1.417797,
        1.534121,  1.67594,     1.862732,    2.153875};
    static const float d[31] = {
        0.0,       0.0,       0.0,       0.0,       0.0,       0.2636843, 0.2425085, 0.2255674,
        0.2116342, 0.1999243, 0.1899108, 0.1812252, 0.1736014, 0.1668419, 0.1607967, 0.1553497,
        0.1504094, 0.1459026, 0.14177,   0.1379632, 0.1344418, 0.1311722, 0.128126,  0.1252791,
        0.1226109, 0.1201036, 0.1177417, 0.1155119, 0.1134023, 0.1114027, 0.1095039};
    static const float t[31] = {
        7.673828E-4, 2.30687E-3,  3.860618E-3, 5.438454E-3, 7.0507E-3,   8.708396E-3,
        1.042357E-2, 1.220953E-2, 1.408125E-2, 1.605579E-2, 1.81529E-2,  2.039573E-2,
        2.281177E-2, 2.543407E-2, 2.830296E-2, 3.146822E-2, 3.499233E-2, 3.895483E-2,
        4.345878E-2, 4.864035E-2, 5.468334E-2, 6.184222E-2, 7.047983E-2, 8.113195E-2,
        9.462444E-2, 0.1123001,   0.136498,    0.1716886,   0.2276241,   0.330498,
        0.5847031};
    static const float h[31] = {
        3.920617E-2, 3.932705E-2, 3.951E-2,    3.975703E-2, 4.007093E-2, 4.045533E-2,
        4.091481E-2, 4.145507E-2, 4.208311E-2, 4.280748E-2, 4.363863E-2, 4.458932E-2,
        4.567523E-2, 4.691571E-2, 4.833487E-2, 4.996298E-2, 5.183859E-2, 5.401138E-2,
        5.654656E-2, 5.95313E-2,  6.308489E-2, 6.737503E-2, 7.264544E-2, 7.926471E-2,
        8.781922E-2, 9.930398E-2, 0.11556,     0.1404344,   0.1836142,   0.2790016,
        0.7010474};

    float u = ranf();
    float s = 0.0f;
    if (u > 0.5) s = 1.0f;
    u += (u - s);
    u = 32.0 * u;
    int32_t i = static_cast<int32_t>(u);
    if (32 == i) i = 31;

    float aa = 0.0f;
    float w = 0.0f;
    float ustar = 0.0f;
    float tt = 0.0f;
    if (0 != i) {
        // Centre: interval i of the quantile table.
        ustar = u - static_cast<float>(i);
        aa = a[i - 1];
        for (;;) {
            if (ustar > t[i - 1]) {
                w = (ustar - t[i - 1]) * h[i - 1];
                break;
            }
            u = ranf();
            w = u * (a[i] - aa);
            tt = (0.5 * w + aa) * w;
            bool accepted = false;
            for (;;) {
                if (ustar > tt) {
                    accepted = true;
                    break;
                }
                u = ranf();
                if (ustar < u) break;
                tt = u;
                ustar = ranf();
            }
            if (accepted) break;
            ustar = ranf();
        }
    } else {
        // Tail: each halving of u moves one tail step further out.
        i = 6;
        aa = a[31];
        u += u;
        while (u < 1.0) {
            aa += d[i - 1];
            i += 1;
            u += u;
        }
        u -= 1.0;
        for (;;) {
            w = u * d[i - 1];
            tt = (0.5 * w + aa) * w;
            bool accepted = false;
            for (;;) {
                ustar = ranf();
                if (ustar > tt) {
                    accepted = true;
                    break;
                }
                u = ranf();
                if (ustar < u) break;
                tt = u;
            }
            if (accepted) break;
            u = ranf();
        }
    }
    const float y = aa + w;
    return 1.0f == s ? -y : y;
}

float sexpo()
{
    // q[k - 1] = sum of ln(2)^j / j! for j = 1..k.
    static const float q[8] = {0.6931472, 0.9333737, 0.9888778, 0.9984959,
                               0.9998293, 0.9999833, 0.9999986, 1.0};
    float a = 0.0f;
    float u = ranf();
    u += u;
    while (u <= 1.0) {
        a += q[0];
        u += u;
    }
    u -= 1.0;
    if (u <= q[0]) return a + u;

    int i = 1;
    float ustar = ranf();
    float umin = ustar;
    do {
        ustar = ranf();
        if (ustar < umin) umin = ustar;
        i += 1;
    } while (u > q[i - 1]);
    return a + umin * q[0];
}

namespace {

// Set-up of the GD method, kept while the shape stays the same.
struct GammaSetup {
    float aa = 0.0f;    // shape of the step-1 values s2, s, d
    float aaa = 0.0f;   // shape of the step-4 values q0, b, si, c
    float s2 = 0.0f, s = 0.0f, d = 0.0f;
    float q0 = 0.0f, b = 0.0f, si = 0.0f, c = 0.0f;
};

GammaSetup gd;

// Shape below 1 (GS). Its own b: sharing the GD b left a stale hat behind for
// the next call with the previous GD shape.
float gammaBelowOne(float a)
{
    gd.aa = 0.0f;
    const float b0 = 1.0 + 0.3678794 * a;
    for (;;) {
        const float p = b0 * ranf();
        if (p < 1.0) {
            const float x = dexp(dlog(p) / a);
            if (sexpo() < x) continue;
            return x;
        }
        const float x = -dlog((b0 - p) / a);
        if (sexpo() < (1.0 - a) * dlog(x)) continue;
        return x;
    }
}

}  // namespace

float sgamma(float a)
{
    static const float q1 = 4.166669E-2, q2 = 2.083148E-2, q3 = 8.01191E-3, q4 = 1.44121E-3,
                       q5 = -7.388E-5, q6 = 2.4511E-4, q7 = 2.424E-4;
    static const float a1 = 0.3333333, a2 = -0.250003, a3 = 0.2000062, a4 = -0.1662921,
                       a5 = 0.1423657, a6 = -0.1367177, a7 = 0.1233795;
    static const float e1 = 1.0, e2 = 0.4999897, e3 = 0.166829, e4 = 4.07753E-2,
                       e5 = 1.0293E-2;
    static const float sqrt32 = 5.656854;

    if (a != gd.aa) {
        if (a < 1.0) return gammaBelowOne(a);
        // Step 1: s2, s and d for a new shape.
        gd.aa = a;
        gd.s2 = a - 0.5;
        gd.s = dsqrt(gd.s2);
        gd.d = sqrt32 - 12.0 * gd.s;
    }
    const float s2 = gd.s2;
    const float s = gd.s;

    // Step 2: t standard normal, x = s + t / 2; immediate acceptance.
    float t = snorm();
    float x = s + 0.5 * t;
    const float first = x * x;
    if (t >= 0.0) return first;

    // Step 3: squeeze acceptance.
    float u = ranf();
    if (gd.d * u <= t * t * t) return first;

    // Step 4: q0, b, si and c for a new shape.
    if (a != gd.aaa) {
        gd.aaa = a;
        const float r = 1.0 / a;
        gd.q0 = ((((((q7 * r + q6) * r + q5) * r + q4) * r + q3) * r + q2) * r + q1) * r;
        if (a <= 3.686) {
            gd.b = 0.463 + s + 0.178 * s2;
            gd.si = 1.235;
            gd.c = 0.195 / s - 7.9E-2 + 1.6E-1 * s;
        } else if (a <= 13.022) {
            gd.b = 1.654 + 7.6E-3 * s2;
            gd.si = 1.68 / s + 0.275;
            gd.c = 6.2E-2 / s + 2.4E-2;
        } else {
            gd.b = 1.77;
            gd.si = 0.75;
            gd.c = 0.1515 / s;
        }
    }
    const float q0 = gd.q0;

    auto quotient = [&](float tq) -> float {
        const float v = tq / (s + s);
        if (dfabs(v) <= 0.25)
            return q0 + 0.5 * tq * tq * ((((((a7 * v + a6) * v + a5) * v + a4) * v + a3) * v + a2) * v + a1) * v;
        return q0 - s * tq + 0.25 * tq * tq + (s2 + s2) * dlog(1.0 + v);
    };

    // Steps 5 to 7: quotient acceptance for positive x.
    if (x > 0.0) {
        const float q = quotient(t);
        if (dlog(1.0 - u) <= q) return first;
    }

    // Steps 8 to 11: double-exponential (Laplace) hat.
    for (;;) {
        const float e = sexpo();
        u = ranf();
        u += (u - 1.0);
        t = gd.b + fsign(gd.si * e, u);
        if (t < -0.7187449) continue;
        const float q = quotient(t);
        if (q <= 0.0) continue;
        float w;
        if (q <= 0.5)
            w = ((((e5 * q + e4) * q + e3) * q + e2) * q + e1) * q;
        else
            w = dexp(q) - 1.0;
        if (gd.c * dfabs(u) > w * dexp(e - 0.5 * t * t)) continue;
        x = s + 0.5 * t;
        return x * x;
    }
}

SHELL_FUNC(snorm);
SHELL_FUNC(sexpo);
SHELL_FUNC(sgamma);
