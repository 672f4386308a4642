// The transform's inner loops, written once for every vector width: included by
// spectral_fft.cpp once per instruction set, inside that set's namespace and
// target options, so that no function here is shared between sets. No include
// guard and no includes of its own for that reason.
//
// The frame is real: its N samples are read as M = N/2 complex points
// z[n] = x[2n] + i*x[2n+1], transformed by a Stockham autosort FFT (radix 8, 4
// or 2 first, then 8, 4, 2 and 5) that ping-pongs between the real buffer's halves
// and the imaginary buffer's halves, split into real and imaginary parts, and
// the N/2 bins of x are taken from the M bins of z at the end.

template <int W>
struct Vec;
template <>
struct Vec<1> {
    typedef float T;
};
template <>
struct Vec<4> {
    typedef float T __attribute__((vector_size(16)));
    typedef int32_t I __attribute__((vector_size(16)));
};
template <>
struct Vec<8> {
    typedef float T __attribute__((vector_size(32)));
    typedef int32_t I __attribute__((vector_size(32)));
};
template <>
struct Vec<16> {
    typedef float T __attribute__((vector_size(64)));
    typedef int32_t I __attribute__((vector_size(64)));
};

template <int W>
inline typename Vec<W>::T ld(const float* p)
{
    typename Vec<W>::T v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

template <int W>
inline void st(float* p, typename Vec<W>::T v)
{
    __builtin_memcpy(p, &v, sizeof v);
}

template <int W>
inline typename Vec<W>::I evenLanes()
{
    typename Vec<W>::I m;
    for (int l = 0; l < W; ++l)
        m[l] = 2 * l;
    return m;
}

template <int W>
inline typename Vec<W>::I reversedLanes()
{
    typename Vec<W>::I m;
    for (int l = 0; l < W; ++l)
        m[l] = W - 1 - l;
    return m;
}

// ---- Small DFTs in place, forward (e^-i), natural order out.
template <class T>
[[gnu::always_inline]] inline void dft2(T* r, T* i)
{
    const T ar = r[0] + r[1], ai = i[0] + i[1];
    r[1] = r[0] - r[1];
    i[1] = i[0] - i[1];
    r[0] = ar;
    i[0] = ai;
}

template <class T>
[[gnu::always_inline]] inline void dft4(T* r, T* i)
{
    const T s0r = r[0] + r[2], s0i = i[0] + i[2];
    const T d0r = r[0] - r[2], d0i = i[0] - i[2];
    const T s1r = r[1] + r[3], s1i = i[1] + i[3];
    const T d1r = r[1] - r[3], d1i = i[1] - i[3];
    r[0] = s0r + s1r;
    i[0] = s0i + s1i;
    r[2] = s0r - s1r;
    i[2] = s0i - s1i;
    r[1] = d0r + d1i;
    i[1] = d0i - d1r;
    r[3] = d0r - d1i;
    i[3] = d0i + d1r;
}

template <class T>
[[gnu::always_inline]] inline void dft8(T* r, T* i)
{
    T ar[4], ai[4], br[4], bi[4];
    for (int j = 0; j < 4; ++j) {
        ar[j] = r[j] + r[j + 4];
        ai[j] = i[j] + i[j + 4];
        br[j] = r[j] - r[j + 4];
        bi[j] = i[j] - i[j + 4];
    }
    const float c = 0.70710678118654752f;
    T t = br[1];
    br[1] = (t + bi[1]) * c;
    bi[1] = (bi[1] - t) * c;
    t = br[2];
    br[2] = bi[2];
    bi[2] = -t;
    t = br[3];
    br[3] = (bi[3] - t) * c;
    bi[3] = -(t + bi[3]) * c;
    dft4(ar, ai);
    dft4(br, bi);
    for (int k = 0; k < 4; ++k) {
        r[2 * k] = ar[k];
        i[2 * k] = ai[k];
        r[2 * k + 1] = br[k];
        i[2 * k + 1] = bi[k];
    }
}

template <class T>
[[gnu::always_inline]] inline void dft5(T* r, T* i)
{
    const float c1 = 0.309016994374947424f, c2 = -0.809016994374947424f;
    const float s1 = 0.951056516295153572f, s2 = 0.587785252292473129f;
    const T t1r = r[1] + r[4], t1i = i[1] + i[4], t2r = r[2] + r[3], t2i = i[2] + i[3];
    const T t3r = r[1] - r[4], t3i = i[1] - i[4], t4r = r[2] - r[3], t4i = i[2] - i[3];
    const T a1r = r[0] + t1r * c1 + t2r * c2, a1i = i[0] + t1i * c1 + t2i * c2;
    const T a2r = r[0] + t1r * c2 + t2r * c1, a2i = i[0] + t1i * c2 + t2i * c1;
    const T b1r = t3r * s1 + t4r * s2, b1i = t3i * s1 + t4i * s2;
    const T b2r = t3r * s2 - t4r * s1, b2i = t3i * s2 - t4i * s1;
    r[0] = r[0] + t1r + t2r;
    i[0] = i[0] + t1i + t2i;
    r[1] = a1r + b1i;
    i[1] = a1i - b1r;
    r[4] = a1r - b1i;
    i[4] = a1i + b1r;
    r[2] = a2r + b2i;
    i[2] = a2i - b2r;
    r[3] = a2r - b2i;
    i[3] = a2i + b2r;
}

template <int R, class T>
[[gnu::always_inline]] inline void dft(T* r, T* i)
{
    if constexpr (R == 2)
        dft2(r, i);
    else if constexpr (R == 4)
        dft4(r, i);
    else if constexpr (R == 8)
        dft8(r, i);
    else
        dft5(r, i);
}

// W^1 ... W^(R-1) from W: one basis entry a q rather than R - 1 entries far apart
// (they cost more cache lines than the data for the early stages of long frames).
template <int R>
[[gnu::always_inline]] inline void powers(float r, float i, float* wr, float* wi)
{
    wr[1] = r;
    wi[1] = i;
    for (int k = 2; k < R; ++k) {
        wr[k] = wr[k - 1] * r - wi[k - 1] * i;
        wi[k] = wr[k - 1] * i + wi[k - 1] * r;
    }
}

// How far ahead of its loads a stage fetches, in floats: a radix-8 stage reads
// sixteen streams, more than the processor's prefetchers follow.
constexpr int32_t kAhead = 256;

// V lanes ss ... ss + V - 1 of one q of a Stockham stage.
template <int R, int V>
[[gnu::always_inline]] inline void stageBlock(const float* __restrict xr, const float* __restrict xi,
                                              float* __restrict yr, float* __restrict yi, const float* wr,
                                              const float* wi, int32_t m, int32_t s, int32_t q, int32_t ss)
{
    using T = typename Vec<V>::T;
    T ar[R], ai[R];
    for (int j = 0; j < R; ++j) {
        ar[j] = ld<V>(xr + ss + s * (q + m * j));
        ai[j] = ld<V>(xi + ss + s * (q + m * j));
        if constexpr (V >= 8) {
            __builtin_prefetch(xr + ss + s * (q + m * j) + kAhead);
            __builtin_prefetch(xi + ss + s * (q + m * j) + kAhead);
        }
    }
    dft<R>(ar, ai);
    float* yr0 = yr + ss + s * R * q;
    float* yi0 = yi + ss + s * R * q;
    st<V>(yr0, ar[0]);
    st<V>(yi0, ai[0]);
    for (int k = 1; k < R; ++k) {
        st<V>(yr0 + s * k, ar[k] * wr[k] - ai[k] * wi[k]);
        st<V>(yi0 + s * k, ar[k] * wi[k] + ai[k] * wr[k]);
    }
}

// One Stockham stage of radix R on n-point sub-transforms at stride s (n*s = M):
// x[ss + s(q + m j)] into y[ss + s(R q + k)] times W_n^(q k), read from the basis
// of N = 2M points; V lanes over the stride, then 4, then one.
template <int R, int V>
void stage(const float* __restrict xr, const float* __restrict xi, float* __restrict yr, float* __restrict yi,
           const float* br, const float* bi, int32_t N, int32_t n, int32_t s, int32_t firstQ = 0)
{
    const int32_t m = n / R;
    const int32_t tstep = N / n;
    // Every row of a stride that is a multiple of V lanes starts at the same
    // place in a vector: a head of 4 lanes at a time makes the wide loads whole
    // vectors of the cache (the caller's buffers need only be 16-byte aligned).
    int32_t lead = 0;
    if constexpr (V >= 8) {
        const uintptr_t off = reinterpret_cast<uintptr_t>(xr) % (4 * V);
        if (s >= 128 && s % V == 0 && off % 16 == 0)
            lead = static_cast<int32_t>((4 * V - off) % (4 * V) / 4);
    }
    for (int32_t q = firstQ; q < m; ++q) {
        float wr[R], wi[R];
        powers<R>(br[q * tstep], bi[q * tstep], wr, wi);
        int32_t ss = 0;
        if constexpr (V >= 8)
            for (; ss < lead; ss += 4)
                stageBlock<R, 4>(xr, xi, yr, yi, wr, wi, m, s, q, ss);
        for (; ss + V <= s; ss += V)
            stageBlock<R, V>(xr, xi, yr, yi, wr, wi, m, s, q, ss);
        if constexpr (V > 4)
            for (; ss + 4 <= s; ss += 4)
                stageBlock<R, 4>(xr, xi, yr, yi, wr, wi, m, s, q, ss);
        if constexpr (V > 1)
            for (; ss < s; ++ss)
                stageBlock<R, 1>(xr, xi, yr, yi, wr, wi, m, s, q, ss);
    }
}

// The same stage for a stride s below V (V a multiple of s): one vector holds the
// stride's s lanes of V/s consecutive q, whose loads are contiguous; each q's
// lanes are stored on their own; the q left over go S lanes at a time.
template <int R, int V, int S>
void stageGrouped(const float* __restrict xr, const float* __restrict xi, float* __restrict yr,
                  float* __restrict yi, const float* br, const float* bi, int32_t N, int32_t n)
{
    using T = typename Vec<V>::T;
    constexpr int G = V / S;
    const int32_t m = n / R;
    const int32_t tstep = N / n;
    int32_t q = 0;
    for (; q + G <= m; q += G) {
        alignas(64) float lr[R][V], li[R][V];
        for (int g = 0; g < G; ++g) {
            float wr[R], wi[R];
            powers<R>(br[(q + g) * tstep], bi[(q + g) * tstep], wr, wi);
            for (int k = 1; k < R; ++k)
                for (int l = 0; l < S; ++l) {
                    lr[k][g * S + l] = wr[k];
                    li[k][g * S + l] = wi[k];
                }
        }
        T ar[R], ai[R];
        for (int j = 0; j < R; ++j) {
            ar[j] = ld<V>(xr + S * (q + m * j));
            ai[j] = ld<V>(xi + S * (q + m * j));
        }
        dft<R>(ar, ai);
        for (int k = 1; k < R; ++k) {
            const T wr = ld<V>(lr[k]), wi = ld<V>(li[k]);
            const T t = ar[k] * wr - ai[k] * wi;
            ai[k] = ar[k] * wi + ai[k] * wr;
            ar[k] = t;
        }
        for (int k = 0; k < R; ++k) {
            st<V>(lr[k], ar[k]);
            st<V>(li[k], ai[k]);
        }
        for (int g = 0; g < G; ++g)
            for (int k = 0; k < R; ++k) {
                __builtin_memcpy(yr + S * (R * (q + g) + k), &lr[k][g * S], sizeof(float) * S);
                __builtin_memcpy(yi + S * (R * (q + g) + k), &li[k][g * S], sizeof(float) * S);
            }
    }
    if (q < m)
        stage<R, S>(xr, xi, yr, yi, br, bi, N, n, S, q);
}

// a0 b0 a1 b1 ... of the low and of the high halves of a and b.
template <int L>
[[gnu::always_inline]] inline void zip(typename Vec<L>::T a, typename Vec<L>::T b, typename Vec<L>::T& lo,
                                       typename Vec<L>::T& hi)
{
    typename Vec<L>::I l, h;
    for (int i = 0; i < L / 2; ++i) {
        l[2 * i] = i;
        l[2 * i + 1] = L + i;
        h[2 * i] = L / 2 + i;
        h[2 * i + 1] = L + L / 2 + i;
    }
    lo = __builtin_shuffle(a, b, l);
    hi = __builtin_shuffle(a, b, h);
}

// Stores v[0][0] v[1][0] ... v[R-1][0] v[0][1] ... : R vectors of L lanes
// interleaved (R = 2, 4 or 8).
template <int R, int L>
[[gnu::always_inline]] inline void interleaveStore(const typename Vec<L>::T* v, float* out)
{
    using T = typename Vec<L>::T;
    T cur[R], next[R];
    for (int k = 0; k < R; ++k)
        cur[k] = v[k];
    // Each round zips vector j with j + R/2 into 2j and 2j + 1: after log2(R)
    // rounds the vectors hold the interleaving in order.
    for (int round = R; round > 1; round /= 2) {
        for (int j = 0; j < R / 2; ++j)
            zip<L>(cur[j], cur[j + R / 2], next[2 * j], next[2 * j + 1]);
        for (int k = 0; k < R; ++k)
            cur[k] = next[k];
    }
    for (int k = 0; k < R; ++k)
        st<L>(out + k * L, cur[k]);
}

// L lanes q ... q + L - 1 of the first stage (stride 1), reading the interleaved
// frame z, with the twiddles W_M^(q k) as powers of W_M^q.
template <int R, int L>
[[gnu::always_inline]] inline void firstBlock(const float* __restrict z, float* __restrict yr, float* __restrict yi,
                                              const float* br, const float* bi, int32_t m, int32_t q)
{
    using T = typename Vec<L>::T;
    using I = typename Vec<L>::I;
    const I even = evenLanes<L>();
    const I odd = even + 1;
    T ar[R], ai[R];
    for (int j = 0; j < R; ++j) {
        const float* p = z + 2 * (q + m * j);
        const T lo = ld<L>(p), hi = ld<L>(p + L);
        ar[j] = __builtin_shuffle(lo, hi, even);
        ai[j] = __builtin_shuffle(lo, hi, odd);
    }
    dft<R>(ar, ai);
    // W_M^q is entry 2q of the basis of N = 2M points.
    const T w1r = __builtin_shuffle(ld<L>(br + 2 * q), ld<L>(br + 2 * q + L), even);
    const T w1i = __builtin_shuffle(ld<L>(bi + 2 * q), ld<L>(bi + 2 * q + L), even);
    T wr = w1r, wi = w1i;
    for (int k = 1; k < R; ++k) {
        if (k > 1) {
            const T t = wr * w1r - wi * w1i;
            wi = wr * w1i + wi * w1r;
            wr = t;
        }
        const T t = ar[k] * wr - ai[k] * wi;
        ai[k] = ar[k] * wi + ai[k] * wr;
        ar[k] = t;
    }
    if constexpr (R == 2 || R == 4 || R == 8) {
        // y[R q + k]: the R vectors interleaved, by log2(R) rounds of zips.
        interleaveStore<R, L>(ar, yr + R * q);
        interleaveStore<R, L>(ai, yi + R * q);
    } else {
        alignas(64) float tr[R][L], ti[R][L];
        for (int k = 0; k < R; ++k) {
            st<L>(tr[k], ar[k]);
            st<L>(ti[k], ai[k]);
        }
        for (int l = 0; l < L; ++l)
            for (int k = 0; k < R; ++k) {
                yr[R * (q + l) + k] = tr[k][l];
                yi[R * (q + l) + k] = ti[k][l];
            }
    }
}

// The first stage: W lanes over q, then 4, then one at a time.
template <int R, int W>
void firstPass(const float* __restrict z, float* __restrict yr, float* __restrict yi, const float* br,
               const float* bi, int32_t M)
{
    const int32_t m = M / R;
    int32_t q = 0;
    if constexpr (W > 4)
        for (; q + W <= m; q += W)
            firstBlock<R, W>(z, yr, yi, br, bi, m, q);
    if constexpr (W >= 4)
        for (; q + 4 <= m; q += 4)
            firstBlock<R, 4>(z, yr, yi, br, bi, m, q);
    for (; q < m; ++q) {
        float ar[R], ai[R];
        for (int j = 0; j < R; ++j) {
            ar[j] = z[2 * (q + m * j)];
            ai[j] = z[2 * (q + m * j) + 1];
        }
        dft<R>(ar, ai);
        yr[R * q] = ar[0];
        yi[R * q] = ai[0];
        for (int k = 1; k < R; ++k) {
            const int32_t at = 2 * q * k;
            yr[R * q + k] = ar[k] * br[at] - ai[k] * bi[at];
            yi[R * q + k] = ar[k] * bi[at] + ai[k] * br[at];
        }
    }
}

// The N/2 bins of the real frame from the M bins Z of z, scaled by sc, pairwise
// in place: bin k and bin M - k come from Z[k] and Z[M - k] alone, so x may
// share its real or imaginary part with z's real part.
template <int W>
void realBins(const float* zr, const float* zi, float* xr, float* xi, const float* br, const float* bi, int32_t M,
              float sc)
{
    const float h = 0.5f * sc;
    const float z0r = zr[0], z0i = zi[0];
    xr[0] = (z0r + z0i) * sc;
    xi[0] = 0.0f;
    int32_t k = 1;
    if constexpr (W > 1) {
        using T = typename Vec<W>::T;
        const typename Vec<W>::I rev = reversedLanes<W>();
        for (; 2 * k + 2 * W - 2 < M; k += W) {
            const int32_t mk = M - k - W + 1;   // the mirrored block, lanes reversed
            const T ar = ld<W>(zr + k), ai = ld<W>(zi + k);
            const T bR = __builtin_shuffle(ld<W>(zr + mk), rev), bI = __builtin_shuffle(ld<W>(zi + mk), rev);
            const T wr = ld<W>(br + k), wi = ld<W>(bi + k);
            const T er = ar + bR, ei = ai - bI, orr = ai + bI, oi = bR - ar;
            const T wor = wr * orr - wi * oi, woi = wr * oi + wi * orr;
            st<W>(xr + k, (er + wor) * h);
            st<W>(xi + k, (ei + woi) * h);
            st<W>(xr + mk, __builtin_shuffle((er - wor) * h, rev));
            st<W>(xi + mk, __builtin_shuffle((woi - ei) * h, rev));
        }
    }
    for (; 2 * k <= M; ++k) {
        const int32_t mk = M - k;
        const float ar = zr[k], ai = zi[k], bR = zr[mk], bI = zi[mk];
        const float wr = br[k], wi = bi[k];
        const float er = ar + bR, ei = ai - bI, orr = ai + bI, oi = bR - ar;
        const float wor = wr * orr - wi * oi, woi = wr * oi + wi * orr;
        xr[k] = (er + wor) * h;
        xi[k] = (ei + woi) * h;
        if (mk != k) {
            xr[mk] = (er - wor) * h;
            xi[mk] = (woi - ei) * h;
        }
    }
}

template <int R, int W>
void stageOfWidth(const float* xr, const float* xi, float* yr, float* yi, const float* br, const float* bi, int32_t N,
                  int32_t n, int32_t s)
{
    if constexpr (W >= 16) {
        if (s >= 16)
            return stage<R, 16>(xr, xi, yr, yi, br, bi, N, n, s);
        if (s == 8)
            return stageGrouped<R, 16, 8>(xr, xi, yr, yi, br, bi, N, n);
        if (s == 4)
            return stageGrouped<R, 16, 4>(xr, xi, yr, yi, br, bi, N, n);
    }
    if constexpr (W == 8) {
        if (s >= 8)
            return stage<R, 8>(xr, xi, yr, yi, br, bi, N, n, s);
        if (s == 4)
            return stageGrouped<R, 8, 4>(xr, xi, yr, yi, br, bi, N, n);
    }
    if (s >= 4)
        return stage<R, 4>(xr, xi, yr, yi, br, bi, N, n, s);
    stage<R, 1>(xr, xi, yr, yi, br, bi, N, n, s);
}

// The first stage: from the frame in the imaginary buffer into the real buffer.
template <int W>
void fastFirst(const FastPlan& plan, float* real, float* imag, const float* br, const float* bi)
{
    const int32_t M = plan.n / 2;
    switch (plan.radix[0]) {
    case 8: firstPass<8, W>(imag, real, real + M, br, bi, M); break;
    case 4: firstPass<4, W>(imag, real, real + M, br, bi, M); break;
    case 2: firstPass<2, W>(imag, real, real + M, br, bi, M); break;
    default: firstPass<5, W>(imag, real, real + M, br, bi, M); break;
    }
}

// The remaining stages and the bins of the real frame, scaled by sc.
template <int W>
void fastRest(const FastPlan& plan, float* real, float* imag, const float* br, const float* bi, float sc)
{
    const int32_t N = plan.n, M = N / 2;
    float* a[2] = {real, real + M};
    float* b[2] = {imag, imag + M};
    bool inA = true;
    int32_t s = plan.radix[0];
    int32_t n = M / s;
    for (int f = 1; f < plan.count; ++f) {
        float** from = inA ? a : b;
        float** to = inA ? b : a;
        switch (plan.radix[f]) {
        case 8: stageOfWidth<8, W>(from[0], from[1], to[0], to[1], br, bi, N, n, s); break;
        case 4: stageOfWidth<4, W>(from[0], from[1], to[0], to[1], br, bi, N, n, s); break;
        case 2: stageOfWidth<2, W>(from[0], from[1], to[0], to[1], br, bi, N, n, s); break;
        default: stageOfWidth<5, W>(from[0], from[1], to[0], to[1], br, bi, N, n, s); break;
        }
        s *= plan.radix[f];
        n /= plan.radix[f];
        inA = !inA;
    }
    float** z = inA ? a : b;
    realBins<W>(z[0], z[1], real, imag, br, bi, M, sc);
}
