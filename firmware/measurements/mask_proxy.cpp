/*
 * Turns a mask segment's polygon into the span of rows it covers in each screen column, and keeps
 * the segments as a doubly linked list sorted by name. maskConstruct drives the work:
 * maskEnvelopeBuild maps the vertices to columns and rows, sorts them and sweeps from left to
 * right, filling the envelope between a forward and a backward chain of edges, and the strategy
 * then converts that envelope. getMaskInfo finds or adds the proxy that takes the result. Proxies
 * added to a list share its counters and are destroyed with it.
 */
#include "measurements/mask_proxy.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "mathmeas/compiler/mathmeas_environment_records.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "platform/log/sys_assert.h"

#define PROXY_ASSERT_AS(expr, text)                                                                 \
    ((expr) ? static_cast<void>(0)                                                                  \
            : __assert("Assertion failed: " text ", file mathmeas/mathmeas_screenproxy, line "      \
                       SYS_ASSERT_STR(__LINE__) "\n"))

// Only the addresses are taken here: the own counters are declared after the pointers and get
// their initial zeros later.
MaskProxy::MaskProxy() : pullWaveforms(&ullOwnWaveforms), pullSamples(&ullOwnSamples) {}

MaskProxy::MaskProxy(unsigned long long& waveforms, unsigned long long& samples)
    : pullWaveforms(&waveforms), pullSamples(&samples)
{
}

// The walk goes only towards smaller names, so member must not have a successor that still sorts
// before name. getMaskInfo passes the direct predecessor: with 1, 3 and 5 in the list, segment 4
// is given 3 and linked between 3 and 5.
MaskProxy::MaskProxy(MathMeas_MeasName name, MaskProxy& member)
    : mnName(name), pullWaveforms(member.pullWaveforms), pullSamples(member.pullSamples)
{
    PROXY_ASSERT_AS((mnName > MEAS_MASKCOUNT1) && (uint32_t(mnName) < (uint32_t(MEAS_MASKCOUNT1) + kMaxSegments)),
                    "(mnName > MEAS_MASKCOUNT1) && (Ulong(mnName) < (Ulong(MEAS_MASKCOUNT1) + MASKS_MAX_NUM_MASKS))");
    MaskProxy* prev = &member;
    while (prev != nullptr && name < prev->mnName)
        prev = prev->pmpPrev;
    PROXY_ASSERT_AS(prev != nullptr, "pmpPrev != (MaskProxy *) NULL");
    if (prev == nullptr)
        return;
    pmpPrev = prev;
    pmpNext = prev->pmpNext;
    if (pmpNext != nullptr)
        pmpNext->pmpPrev = this;
    prev->pmpNext = this;
}

// Each link is cut on both sides before the neighbour is deleted, or the neighbour's destructor
// would delete this proxy again. Deletion spreads in both directions, so a list whose first proxy
// is not from the heap must be destroyed through that first proxy.
MaskProxy::~MaskProxy()
{
    std::free(pvLimits);
    pvLimits = nullptr;
    if (MaskProxy* next = pmpNext) {
        pmpNext = nullptr;
        next->pmpPrev = nullptr;
        delete next;
    }
    if (MaskProxy* prev = pmpPrev) {
        pmpPrev = nullptr;
        prev->pmpNext = nullptr;
        delete prev;
    }
}

void* MaskProxy::limitsMake()
{
    // A failed calloc leaves pvLimits null, so the caller gets null and the next call tries again.
    if (pvLimits == nullptr)
        pvLimits = std::calloc(1, kLimitsBytes);
    return pvLimits;
}

MaskProxy* MaskProxy::getMaskInfo(MathMeas_MeasName name, unsigned char create)
{
    // Whichever proxy the call starts from, p ends on the last one whose name does not exceed
    // name, unless name sorts before the first; a new proxy belongs right behind it.
    MaskProxy* p = this;
    while (p->pmpPrev != nullptr && name < p->mnName)
        p = p->pmpPrev;
    while (p->pmpNext != nullptr && p->pmpNext->mnName <= name)
        p = p->pmpNext;
    if (p->mnName == name)
        return p;
    if (!create)
        return nullptr;
    return new MaskProxy(name, *p);
}

void MaskProxy::markMaskAsEmpty()
{
    lCfactor = 0;
    lStartIndex = 0;
    lIndexCount = 0;
    ullHits = 0;
}

int32_t MaskProxy::maskPixelToXCoord(double x)
{
    // The negated test also sends NaN to column 0. Both bounds come before the cast because
    // converting an out-of-range double is undefined.
    if (!(x >= 0.0))
        return 0;
    if (x > MASK_COLUMNS - 1)
        return MASK_COLUMNS - 1;
    return static_cast<int32_t>(x);
}

int32_t MaskProxy::maskPixelToYCoord(double y)
{
    const double t = std::trunc(y);
    // Row 1 gives 197 and row 196 gives 2, while the two edges jump to 199 and 0; NaN counts as
    // row 0.
    const int32_t row = !(t >= 0.0) ? 0 : t > 197.0 ? 197 : static_cast<int32_t>(t);
    if (row == 0)
        return 199;
    if (row == 197)
        return 0;
    return 198 - row;
}

namespace maskscan {

int sortFn(const void* a, const void* b)
{
    const auto* u = static_cast<const Vertex*>(a);
    const auto* v = static_cast<const Vertex*>(b);
    if (u->x != v->x)
        return u->x < v->x ? -1 : 1;
    if (u->y != v->y)
        return u->y < v->y ? -1 : 1;
    return 0;
}

int32_t findNextSeg(int32_t& idx, const XYData* pts, int32_t dir, int32_t stop, int32_t n)
{
    const int32_t start = idx;
    const int16_t x0 = pts[idx].x;
    int32_t last = idx;
    while (pts[idx].x == x0 && idx != stop) {
        last = idx;
        idx = (idx + dir + n) % n;
    }
    if (pts[idx].x > x0)
        return last;
    idx = last;
    return start;
}

void scoreBoard(Scoreboard& sb, const Vertex& v)
{
    if (v.x == sb.pts[sb.fwdEnd].x)
        sb.fwdStart = findNextSeg(sb.fwdEnd, sb.pts, +1, sb.bwdEnd, sb.n);
    if (v.x == sb.pts[sb.bwdEnd].x)
        sb.bwdStart = findNextSeg(sb.bwdEnd, sb.pts, -1, sb.fwdEnd, sb.n);
}

double slopeIntercept(double& slope, const XYData& a, const XYData& b, int32_t x)
{
    // A chain that no longer rises (its last column) keeps its row.
    slope = b.x != a.x ? static_cast<double>(b.y - a.y) / (b.x - a.x) : 0.0;
    return slope * (x - a.x) + a.y;
}

int32_t buildEnvelope(MaskEnvelope& env, const Scoreboard& sb, int32_t x0, int32_t x1)
{
    double s1, s2;
    double r1 = slopeIntercept(s1, sb.pts[sb.fwdStart], sb.pts[sb.fwdEnd], x0);
    double r2 = slopeIntercept(s2, sb.pts[sb.bwdStart], sb.pts[sb.bwdEnd], x0);
    // The chains may come in either order, as min and max sort their rows. Column x1 is written
    // again by the next call, which starts there with the edges beyond it.
    for (int32_t x = x0; x <= x1; ++x) {
        const auto t1 = static_cast<float>(std::trunc(r1));
        const auto t2 = static_cast<float>(std::trunc(r2));
        env.column[x] = {.top = std::min(t1, t2), .bottom = std::max(t1, t2)};
        r1 += s1;
        r2 += s2;
    }
    return x1;
}

}  // namespace maskscan

bool maskEnvelopeBuild(const MathMeas_RTL_MaskBoundaries& b, MaskEnvelope& env, int32_t& startIndex,
                       int32_t& indexCount)
{
    using namespace maskscan;
    const uint32_t count = std::min<uint32_t>(b.ulNumberOfElements, MATHMEAS_MAX_MASK_BOUNDARIES);
    if (count == 0 || (count & 1) != 0)
        return false;
    int32_t n = static_cast<int32_t>(count / 2);
    if (n > 1 && b.boundaries[0] == b.boundaries[2 * n - 2] && b.boundaries[1] == b.boundaries[2 * n - 1])
        --n;

    Scoreboard sb{};
    sb.n = n;
    for (int32_t i = 0; i < n; ++i)
        sb.pts[i] = {static_cast<int16_t>(MaskProxy::maskPixelToXCoord(b.boundaries[2 * i])),
                     static_cast<int16_t>(MaskProxy::maskPixelToYCoord(b.boundaries[2 * i + 1]))};
    // The sweep walks its forward chain along the upper edge: a polygon listed
    // the other way round (its area negative with rows counting down) would
    // start on a vertical edge and divide by its zero width. Walk it reversed.
    long twiceArea = 0;
    for (int32_t i = 0; i < n; ++i) {
        const XYData& p = sb.pts[i];
        const XYData& q = sb.pts[(i + 1) % n];
        twiceArea += static_cast<long>(p.x) * q.y - static_cast<long>(q.x) * p.y;
    }
    // This must precede the sort, because the index kept with a sorted vertex is its position in
    // pts.
    if (twiceArea < 0)
        std::reverse(sb.pts, sb.pts + n);

    Vertex sorted[51];
    for (int32_t i = 0; i < n; ++i)
        sorted[i] = {sb.pts[i].x, sb.pts[i].y, i};
    std::qsort(sorted, static_cast<size_t>(n), sizeof(Vertex), sortFn);
    startIndex = sorted[0].x;

    // Without any width there is no edge to sweep; the sort has put the topmost row first and the
    // lowest last.
    if (sorted[n - 1].x == startIndex) {
        env.column[startIndex] = {.top = static_cast<float>(sorted[0].y),
                                  .bottom = static_cast<float>(sorted[n - 1].y)};
        indexCount = 1;
        return true;
    }

    const int32_t first = sorted[0].index;
    sb.fwdEnd = sb.bwdEnd = first;
    sb.fwdStart = findNextSeg(sb.fwdEnd, sb.pts, +1, (first + 1) % n, n);
    sb.bwdStart = findNextSeg(sb.bwdEnd, sb.pts, -1, sb.fwdEnd, n);
    int32_t cur = startIndex;
    for (int32_t i = 0; i < n; ++i) {
        const Vertex& v = sorted[i];
        // The columns up to v are filled from the current edges before scoreBoard moves on to the
        // next ones. Vertices at columns 10, 10, 20 and 30 fill 10..20, then 20..30, and
        // indexCount becomes 21.
        if (v.x != cur)
            cur = buildEnvelope(env, sb, cur, v.x);
        scoreBoard(sb, v);
    }
    indexCount = cur - startIndex + 1;
    return true;
}

MaskProxy* MaskProxy::maskConstruct(MathMeas_MeasName name, Conversions_Strategy* conv,
                                    const MathMeas_RTL_MaskBoundaries& b)
{
    MaskEnvelope env{};
    int32_t first = 0, count = 0;
    if (!maskEnvelopeBuild(b, env, first, count)) {
        MaskProxy* empty = getMaskInfo(name, 0);
        if (empty != nullptr)
            empty->markMaskAsEmpty();
        return empty;
    }
    MaskProxy* proxy = getMaskInfo(name, 1);
    proxy->markMaskAsEmpty();
    proxy->lStartIndex = first;
    proxy->lIndexCount = count;
    if (conv != nullptr)
        conv->maskConvert(*proxy, &env);
    return proxy;
}
