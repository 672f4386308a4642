// Crossings on a pixel map: where the smear of hits crosses a level and with
// which slope, the high, mid and low crossings of an eye's edges, and the
// valley between the two populations of a vertical histogram.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "measurements/mathmeas_statcross.h"
#include "measurements/meas_library.h"
#include "platform/log/sys_assert.h"
#include "waveform/wfm_facade.h"

// The check is a single void expression, and a failed one hands __assert the text of the condition
// itself, so a reworded condition also changes the logged message.
#define STATWARE_ASSERT(expr)                                                                    \
    ((expr) ? static_cast<void>(0)                                                               \
            : __assert("Assertion failed: " #expr ", file mathmeas_statcross, line " SYS_ASSERT_STR( \
                  __LINE__) "\n"))

namespace {

// Rests on the numeric order of Qual: whatever lies from QUAL_GOOD through QUAL_CLIP_BOTH counts
// as a usable value, so moving an enumerator changes which measurements the searches below accept.
constexpr bool hmlQualValid(Qual q) { return q >= QUAL_GOOD && q <= QUAL_CLIP_BOTH; }

// Each bound is held to the histogram's bin array on its own; a range with lb above ub passes.
void checkBandBounds(int32_t lb, int32_t ub)
{
    STATWARE_ASSERT((lb >= 0) && (lb < MATHMEAS_HISTO_SIZE));
    STATWARE_ASSERT((ub >= 0) && (ub < MATHMEAS_HISTO_SIZE));
}

// The search limit T = peak / k and its floor D = T / k.
void bandLimits(uint64_t peak, int32_t k, uint64_t& T, uint64_t& D)
{
    // Both divisions drop the fraction: a peak of 100 with k = 4 gives T = 25 and D = 6, and a
    // peak of 3 gives 0 for both. k must not be zero.
    T = static_cast<uint64_t>(static_cast<double>(peak) / k);
    D = static_cast<uint64_t>(static_cast<double>(T) / k);
}

// Halves round away from zero, so 2.5 becomes column 3, where a plain cast would give 2.
int32_t nearestColumn(double x) { return static_cast<int32_t>(std::lround(x)); }

}  // namespace

// ---- Band histograms ----

int32_t Pixmap_Measurements::find1Peak(Statware_Histogram& h, int32_t lb, int32_t ub, int32_t dir, double v,
                                       double halfBand, int32_t n, int32_t k, int32_t& next)
{
    checkBandBounds(lb, ub);
    uint64_t T = 0, D = 0;
    // The limits come from the largest smoothed count of this very band, so a thinly hit level is
    // searched with a lower limit than a dense one. The band stays in h afterwards, and
    // findEyePeak counts on that when it calls h.force1Peak without filling h again.
    bandLimits(h.makeHistogram(lb, ub, v + halfBand, v - halfBand, n, HISTmode_horizontal), k, T, D);
    return h.find1Peak(lb, ub, dir, T, D, next);
}

// Takes no peak limit: the band is filled and the histogram's own force1Peak picks the column, for
// levels where a search against T has found nothing or is not worth trying.
int32_t Pixmap_Measurements::force1Peak(Statware_Histogram& h, int32_t lb, int32_t ub, double v, double halfBand,
                                        int32_t n)
{
    checkBandBounds(lb, ub);
    h.makeHistogram(lb, ub, v + halfBand, v - halfBand, n, HISTmode_horizontal);
    return h.force1Peak(lb, ub);
}

// Looks for two crossings in one band and hands back T and, through floor, D, so that the caller
// can go on from next in the same histogram with the same limits. With one crossing found, p2
// carries a width instead of a column and next the valley to its right.
uint64_t Pixmap_Measurements::find2Peaks(Statware_Histogram& h, int32_t lb, int32_t ub, double v, double halfBand,
                                         int32_t n, int32_t k, int32_t& p1, int32_t& p2, int32_t& next,
                                         uint64_t& floor)
{
    checkBandBounds(lb, ub);
    uint64_t T = 0, D = 0;
    bandLimits(h.makeHistogram(lb, ub, v + halfBand, v - halfBand, n, HISTmode_horizontal), k, T, D);
    floor = D;
    p1 = h.find1Peak(lb, ub, 1, T, D, next);
    if (p1 < 0) {
        p2 = p1;
        return T;
    }
    // The second search starts at the bin after the first peak's end; when that already lies past
    // ub there is nothing left to scan.
    int32_t after = next;
    p2 = after <= ub ? h.find1Peak(after, ub, 1, T, D, after) : -1;
    if (p2 >= 0) {
        next = after;
        return T;
    }
    // One crossing: its width between the valleys either side, as a negative.
    uint64_t* c = h.counts;
    // With p1 = 40 and valleys at 35 and 46, p2 becomes 35 - 46 = -11 and next becomes 46. Callers
    // tell a width from a second column by its sign.
    int32_t left = -1, at = -1;
    // The helper returns false on success, hence the negation. Scanning down from p1, it gives the
    // first of three bins in a row at or below D, from where the loop walks outward to the lowest
    // point.
    if (!findNextSetOfSmalls(c, D, p1, lb, at)) {
        left = at;
        for (int32_t i = at - 1; i >= lb; --i) {
            if (c[i] == 0) {
                left = i;
                break;
            }
            // A count back at D belongs to the next population, so the valley ends before it.
            if (c[i] >= D)
                break;
            // Equal counts move the left valley outward, to the bin farthest from the peak; the
            // right side below uses a strict comparison and keeps the nearest one.
            if (c[i] <= c[left])
                left = i;
        }
    }
    int32_t right = -1;
    // next may already be past ub, and then there is no right side to scan.
    if (next <= ub && !findNextSetOfSmalls(c, D, next, ub, at)) {
        right = at;
        for (int32_t i = at + 1; i <= ub; ++i) {
            if (c[i] == 0) {
                right = i;
                break;
            }
            if (c[i] >= D)
                break;
            if (c[i] < c[right])
                right = i;
        }
    }
    next = right;
    p2 = left - right;
    return T;
}

// The same search turned upright: lb and ub choose the columns that are counted, while the peaks
// are sought among the rows between the two values. Returns 0 with both values set, or -1 with
// both left as they were.
int32_t Pixmap_Measurements::find2Peaks(Statware_Histogram& h, int32_t lb, int32_t ub, double lowValue,
                                        double highValue, int32_t n, int32_t k, double& firstValue,
                                        double& secondValue)
{
    checkBandBounds(lb, ub);
    uint64_t T = 0, D = 0;
    bandLimits(h.makeHistogram(lb, ub, highValue, lowValue, n, HISTmode_vertical), k, T, D);
    // The bins of a vertical histogram are rows, so the search range has to be converted from
    // units; the column bounds lb and ub would be the wrong scale here.
    const auto low = static_cast<int32_t>(pconvConversion->unitsToSamples(lowValue));
    const auto high = static_cast<int32_t>(pconvConversion->unitsToSamples(highValue));
    int32_t next = 0;
    const int32_t p1 = h.find1Peak(low, high, 1, T, D, next);
    // Starting at next keeps the first population from being found twice.
    const int32_t p2 = p1 >= 0 ? h.find1Peak(next, high, 1, T, D, next) : -1;
    if (p1 < 0 || p2 <= 0)
        return -1;
    Qual q = QUAL_GOOD;
    firstValue = h.binsToUnits(p1, q);
    secondValue = h.binsToUnits(p2, q);
    return 0;
}

uint64_t Pixmap_Measurements::doJitterNoise(Statware_Histogram& h, int32_t a, int32_t b, double c, double d,
                                            HistogramMode mode, double& width, double& sigma)
{
    // A smoothing width of 1 leaves the counts as they are; a moving sum would broaden the
    // distribution and with it the width and sigma returned.
    h.makeHistogram(a, b, c, d, 1, mode);
    int32_t lo = a, hi = b;
    // The bins are columns a..b in horizontal mode and rows otherwise, where d is the lower value
    // and so gives the first bin.
    if (mode != HISTmode_horizontal) {
        lo = static_cast<int32_t>(pconvConversion->unitsToSamples(d));
        hi = static_cast<int32_t>(pconvConversion->unitsToSamples(c));
    }
    double weighted = 0.0;
    return h.doJitterNoise(lo, hi, weighted, width, sigma);
}

// ---- An eye edge's crossing of a level ----

int32_t Pixmap_Measurements::findEyePeak(Statware_Histogram& h, int32_t lb, int32_t center, int32_t ub, int32_t dir,
                                         double level, double halfBand, int32_t n, int32_t k)
{
    int32_t next = 0;
    // The plain band search at the level comes first; all that follows is for a level where the
    // smear of the crossing hides the edge. The band at this level remains in h until a later
    // search refills it.
    int32_t r = find1Peak(h, lb, ub, dir, level, halfBand, n, k, next);
    if (r >= 0)
        return r;
    Qual qc = QUAL_NOTYETCOMPUTED;
    const double cross = obtain(MEAS_pCross1Mean, qc);
    // Without a usable crossing level there is nothing to project from, and a window of one column
    // or less leaves no edge to look for.
    if (!hmlQualValid(qc) || ub <= lb)
        return -1;

    // The vertical profile of the crossing's own columns.
    const bool highSide = level > cross;
    // A histogram of its own, because h must keep the band at the level for the force1Peak call
    // further down.
    Statware_Histogram v(pconvConversion);
    Qual qp = QUAL_NOTYETCOMPUTED;
    if (highSide)
        v.makeHistogram(center - 1, center + 1, obtain(MEAS_HISTHIGHPEAKMEAN, qp), cross, n, HISTmode_vertical);
    else
        v.makeHistogram(center - 1, center + 1, cross, obtain(MEAS_HISTLOWPEAKMEAN, qp), n, HISTmode_vertical);
    const uint64_t* c = v.counts;
    double vHigh = cross, tHigh = cross, vLow = cross, tLow = cross;
    if (highSide) {
        // Looks for the thinnest row between the crossing and the high level; a strict comparison
        // keeps the lowest of equal rows. The peak is then sought from there back toward the
        // crossing, so the high level's own hits cannot be taken for it.
        int32_t valley = v.firstBin;
        for (int32_t b = v.firstBin; b <= v.lastBin - 1; ++b)
            if (c[b] < c[valley])
                valley = b;
        vHigh = pconvPixmap->binsToUnits(valley);
        int32_t peak = valley;
        for (int32_t b = valley; b >= v.firstBin; --b)
            if (c[b] > c[peak])
                peak = b;
        // Half of the usual peak / k: with k = 4 a peak of 80 gives t = 10. The first row above
        // the peak at or below t marks where the smear of the crossing thins out.
        const uint64_t t = c[peak] / (2 * static_cast<uint64_t>(k));
        tHigh = vHigh;
        // A valley that is itself above t means the smear never thins out enough, and tHigh then
        // stays at the valley.
        if (c[valley] <= t)
            for (int32_t b = peak + 1; b <= v.lastBin; ++b)
                if (c[b] <= t) {
                    tHigh = pconvPixmap->binsToUnits(b);
                    break;
                }
    } else {
        // The mirror of the high side: scanned from the crossing downward, with the highest of
        // equal rows kept and the peak sought back upward.
        int32_t valley = v.lastBin;
        for (int32_t b = v.lastBin; b >= v.firstBin + 1; --b)
            if (c[b] < c[valley])
                valley = b;
        vLow = pconvPixmap->binsToUnits(valley);
        int32_t peak = valley;
        for (int32_t b = valley; b <= v.lastBin; ++b)
            if (c[b] > c[peak])
                peak = b;
        const uint64_t t = c[peak] / (2 * static_cast<uint64_t>(k));
        tLow = vLow;
        if (c[valley] <= t)
            for (int32_t b = peak - 1; b >= v.firstBin; --b)
                if (c[b] <= t) {
                    tLow = pconvPixmap->binsToUnits(b);
                    break;
                }
    }

    // The edge as the line through the crossing and the column found at L.
    auto project = [&](int32_t column, double L) {
        // At the crossing's own level the slope of the line would divide by zero.
        if (L == cross)
            return column;
        // With center 100, cross 0 and column 110 found at L = 2, a level of 3 gives 100 + 10 * 3
        // / 2 = 115.
        return nearestColumn(center + (column - center) * (level - cross) / (L - cross));
    };
    if (vLow <= level && level <= vHigh) {
        if (level < tLow || level > tHigh) {
            // The level lies between the thinned smear and the valley, so a crossing is there but
            // too weak for T; the band at the level is still in h and can be forced as it is.
            r = h.force1Peak(lb, ub);
            if (r >= 0)
                return r;
        } else {
            // The level is inside the smear: the edge is measured at the smear's rim instead,
            // where it stands clear of the crossing, and the result is carried back to the level
            // along the line.
            const double L = highSide ? tHigh : tLow;
            r = find1Peak(h, lb, ub, dir, L, halfBand, n, k, next);
            if (r < 0)
                r = h.force1Peak(lb, ub);
            if (r >= 0)
                return project(r, L);
        }
        // Last attempt within the valleys: a band twice as high, taken at the valley itself, where
        // the fewest other hits mix in.
        const double L = highSide ? vHigh : vLow;
        r = force1Peak(h, lb, ub, L, 2.0 * halfBand, n);
        return r < 0 ? -1 : project(r, L);
    }

    // Beyond a valley: follow the edge column by column.
    const double s = 0.095 * (vHigh - vLow);
    Qual qs = QUAL_NOTYETCOMPUTED;
    double sigmaTop = obtain(MEAS_HISTHIGHSIGMA, qs);
    double sigmaBase = obtain(MEAS_HISTLOWSIGMA, qs);
    if (sigmaTop > s)
        sigmaTop = s;
    if (sigmaBase > s)
        sigmaBase = s;
    if (level < vLow + sigmaBase || level > vHigh - sigmaTop)
        return -1;
    Qual qm = QUAL_NOTYETCOMPUTED;
    int32_t top, bottom;
    if (highSide) {
        top = pconvPixmap->unitsToBins(obtain(MEAS_MAX, qm));
        bottom = pconvPixmap->unitsToBins(cross);
    } else {
        top = pconvPixmap->unitsToBins(cross);
        bottom = pconvPixmap->unitsToBins(obtain(MEAS_MIN, qm));
    }
    const int32_t step = dir > 0 ? 1 : -1;
    const int32_t last = dir > 0 ? ub : lb;
    JitterSlice slice{};
    int32_t column = center;
    uint64_t count0 = 0;
    for (;; column += step) {
        if (column < 0 || column >= COLUMNS_IN_PIXMAP_GRID)
            return -1;
        if (column == last)
            break;
        pconvPixmap->computeNoiseSlice(slice, top, bottom, column, 0);
        if (slice.totalHits != 0) {
            count0 = slice.totalHits;
            break;
        }
    }
    (highSide ? bottom : top) = pconvPixmap->unitsToBins(highSide ? vHigh : vLow);
    JitterSlice inner{};
    pconvPixmap->computeNoiseSlice(inner, top, bottom, column, 0);
    // Midway between the hits of the inner slice and those first met: 40 and 60 give 50, and a
    // column must exceed that to count.
    const uint64_t threshold = (inner.totalHits + count0) / 2;
    double previous = inner.totalHits != 0 ? inner.sumX / static_cast<double>(inner.totalHits) : dblNAN();
    int32_t previousColumn = column;
    (highSide ? bottom : top) = pconvPixmap->unitsToBins(highSide ? tHigh : tLow);
    const double levelRow = pconvPixmap->unitsToSamples(level);
    for (column += step;; column += step) {
        if ((dir > 0 ? column >= last : column <= last) || column < 0 || column >= COLUMNS_IN_PIXMAP_GRID)
            return -1;
        pconvPixmap->computeNoiseSlice(slice, top, bottom, column, 0);
        // A column with no more hits than the crossing's own has no mean of its own.
        if (slice.totalHits <= threshold || slice.totalHits == inner.totalHits)
            continue;
        // Subtracting the inner slice leaves the mean row of the added hits alone: 60 hits summing
        // to 6400 less 40 summing to 4000 give 2400 / 20 = 120.
        const double m = (slice.sumX - inner.sumX) /
                         (static_cast<double>(slice.totalHits) - static_cast<double>(inner.totalHits));
        if (highSide ? m >= levelRow : m < levelRow) {
            // With no earlier mean, or an equal one, there is no slope to interpolate along, so
            // the column itself is the answer.
            if (!(m != previous) || std::isnan(previous))
                return column;
            // A mean of 110 at column 104 and 120 at column 106 put a level row of 115 at column
            // 105.
            return nearestColumn(previousColumn + (column - previousColumn) * (levelRow - previous) / (m - previous));
        }
        previous = m;
        previousColumn = column;
    }
}

// ---- A crossing of a slope ----

int32_t Pixmap_Measurements::findSlopePeak(char* slope, int32_t dir, int32_t lo, int32_t hi, double level,
                                           double reference, double tolerance, double halfBand, int32_t n, int32_t k)
{
    Statware_Histogram h(pconvConversion);
    // Close to the reference of an NRZ signal the slope is not probed: the first crossing found is
    // taken and its sign reported as '?'.
    const bool nearRef = bNrzState != 0 && std::fabs(level - reference) <= tolerance;
    const double row = std::fabs(pconvPixmap->unitsPerSampleGet());
    char sign = '?';
    int32_t start = lo, end = hi, ref = -1, next = 0;
    uint64_t T = 0, D = 0;
    // T and D are set in the first pass and then kept, so the later windows and the probes are
    // judged by the same limits.
    bool first = true;
    // A probe band above (+1) or below (-1) the level: the crossing it sees
    // nearest, ref itself when every probe sees ref, -1 when none does.
    // The probes look no further than 50 columns either side, so that another
    // edge earlier in the window cannot stand in for this one's.
    auto probe = [&](double side) {
        // The first probe band clears the band of the level by a row: with halfBand 1 and row 0.5
        // the offset is 2.5, so it spans 1.5 to 3.5 above the level, whose own band ends at 1.
        // Each further try doubles the distance, up to 40.
        double offset = 2.0 * halfBand + row;
        int32_t answer = -1;
        const int32_t from = std::max(start, ref - 50), to = std::min(end, ref + 50);
        for (int32_t i = 0; i < 5; ++i, offset *= 2.0) {
            const double v = level + side * offset;
            h.makeHistogram(from, to, v + halfBand, v - halfBand, n, HISTmode_horizontal);
            int32_t after = 0;
            int32_t p = h.find1Peak(from, to, dir, T, D, after);
            if (p >= 0 && std::abs(p - ref) > 50)
                p = -1;
            // Past the end of the edge there are no more hits; what nearer probes saw still
            // stands, which is ref, or -1 if this was the first.
            if (p < 0)
                return answer;
            // The first probe that sees another column settles the direction; a steep edge may
            // need several doublings before it moves by one.
            if (p != ref)
                return p;
            answer = p;
        }
        return answer;
    };
    while (end >= lo && start <= hi) {
        uint64_t peak = h.makeHistogram(start, end, level + halfBand, level - halfBand, n, HISTmode_horizontal);
        if (first) {
            // The smoothing repeats the end bins: a window that begins or ends on
            // a crossing (the search from the previous one does) would set the
            // limit by that crossing counted several times over.
            const int32_t from = std::max(start, h.firstBin) + n / 2, to = std::min(end, h.lastBin) - n / 2;
            // With n = 5 two bins are dropped at either end. A window too short for that keeps the
            // peak makeHistogram returned.
            if (from <= to) {
                peak = 0;
                for (int32_t b = from; b <= to; ++b)
                    peak = std::max(peak, h.counts[b]);
            }
            bandLimits(peak, k, T, D);
        }
        first = false;
        ref = h.find1Peak(start, end, dir, T, D, next);
        if (nearRef || ref < 0)
            break;
        const int32_t up = probe(1.0);
        // A rising edge is met later as the level goes up: with ref at 200, a probe above that
        // sees 203 means '+', and one that sees 197 means '-'.
        if (up > ref) {
            sign = '+';
            if (*slope == '+' || *slope == '?')
                break;
        } else if (up >= 0 && up < ref) {
            sign = '-';
            if (*slope == '-' || *slope == '?')
                break;
        }
        const int32_t down = probe(-1.0);
        // Nothing is seen above the level, as near the top of the signal, so the probe below
        // decides alone: a later column there reads as falling, anything else as rising.
        if (up < 0) {
            sign = down <= ref ? '+' : '-';
            if (sign == *slope || *slope == '?')
                break;
        } else if (up <= ref && down <= ref) {
            sign = '?';
            break;
        }
        // Not the slope asked for: on to the next crossing.
        const int32_t before = dir > 0 ? start : end;
        (dir > 0 ? start : end) = next;
        // If the search did not move on, another pass would find the same crossing again without
        // end.
        if ((dir > 0 ? start : end) == before)
            break;
        // Should the window run out now, the rejected crossing must not be returned.
        ref = -1;
    }
    // A caller who asked for a definite slope keeps that character, except near the reference,
    // where it is replaced by '?'. When nothing is found it stays untouched.
    if (ref >= 0 && (nearRef || *slope == '?'))
        *slope = sign;
    return ref;
}

// ---- High, mid and low crossings ----

void Pixmap_Measurements::hmlCrossings(HML_DATA& d, int32_t lo, int32_t hi, double high, double mid, double low,
                                       double halfBand, int32_t n, int32_t k)
{
    // Starts with every crossing absent, so the early returns below leave a consistent answer with
    // -1 for whatever was not found.
    d = HML_DATA{-1, -1, -1, -1, -1, -1, -1, -1, -1, false};
    d.lFrom = lo;
    d.bBothEdges = bNrzState != 0;
    Statware_Histogram h(pconvConversion);
    auto eyePeak = [&](int32_t lb, int32_t center, int32_t ub, int32_t dir, double level) {
        return findEyePeak(h, lb, center, ub, dir, level, halfBand, n, k);
    };

    if (bNrzState != 0) {
        // The mid crossings come from the eye's crossing statistics. Their
        // times come back to columns through the record's trigger-time offset,
        // which the histograms that found them do not apply: a column outside
        // the window is not a crossing this search can use.
        auto columnOf = [&](MathMeas_MeasName name) {
            Qual q = QUAL_NOTYETCOMPUTED;
            const double t = obtain(name, q);
            if (!hmlQualValid(q))
                return -1;
            const int32_t column = nearestColumn(pconvPixmap->getXIndexAtTime(t));
            return column >= lo && column <= hi ? column : -1;
        };
        const int32_t m2 = columnOf(MEAS_tCross2Mean);
        const int32_t m1 = columnOf(MEAS_tCross1Mean);
        // The first crossing anchors every window that follows.
        if (m1 < 0)
            return;
        int32_t m3 = -1, w = 0;
        Qual qs = QUAL_NOTYETCOMPUTED;
        const double sigma = obtain(MEAS_tCross1Sigma, qs);
        if (hmlQualValid(qs))
            w = nearestColumn(sigma / pwfWfmFacadeGet()->getImplicitDimensionScale(0, 0));
        // The windows reach w columns past a crossing, one sigma of its spread; this and the
        // limits below keep m1 - w, m1 + w and m2 + w inside lo..hi where they are used.
        w = std::min(w, m1 - lo);
        if (m2 > 0) {
            const int32_t period = m2 - m1;
            // With m1 = 100 and m2 = 300 the third crossing is sought from column 400, half a
            // period on, so that the second one's spread is not found again.
            if (hi > m2 + period / 2) {
                int32_t next = 0;
                m3 = find1Peak(h, m2 + period / 2, hi, 1, mid, halfBand, n, k, next);
            }
            w = std::min(w, hi - m2);
            const int32_t eyeMid = (m1 + m2) / 2;
            // With high above mid, the falling edge passes it before m2 and the rising edge after
            // m1, so one search runs back from m2 and the other forward from m1. A high level at
            // or below mid turns these sides round.
            if (mid < high) {
                d.lHighFall = eyePeak(eyeMid, m2, m2 + w, -1, high);
                d.lHighRise = eyePeak(m1 - w, m1, eyeMid, 1, high);
            } else {
                d.lHighFall = eyePeak(m1 - w, m1, eyeMid, 1, high);
                d.lHighRise = eyePeak(eyeMid, m2, m2 + w, 1, high);
            }
            if (mid > low) {
                d.lLowFall = eyePeak(m1 - w, m1, eyeMid, 1, low);
                d.lLowRise = eyePeak(eyeMid, m2, m2 + w, -1, low);
            } else {
                d.lLowFall = eyePeak(eyeMid, m2, m2 + w, 1, low);
                d.lLowRise = eyePeak(m1 - w, m1, eyeMid, 1, low);
            }
            // Each pair onto one edge.
            auto onOneEdge = [&](int32_t& a, int32_t& b) {
                // The two columns of a pair can come from different crossings. With a period of
                // 200 and lo = 0, a = 290 and b = 110 become 90 and 110; where 90 would fall
                // before lo, b moves to 310 instead.
                if (a - period > lo) {
                    a -= period;
                    if (b - a > period)
                        b -= period;
                } else if (a > b && b >= 0 && b + period < hi) {
                    b += period;
                    if (b - a > period)
                        a += period;
                }
            };
            onOneEdge(d.lHighFall, d.lLowFall);
            onOneEdge(d.lLowRise, d.lHighRise);
        } else {
            w = std::min(w, hi - m1);
            const int32_t fallHigh = eyePeak(lo, m1, m1 + w, -1, high), riseHigh = eyePeak(m1 - w, m1, hi, 1, high);
            // When the high level is not above mid, the columns before and after the crossing
            // change roles.
            d.lHighFall = high > mid ? fallHigh : riseHigh;
            d.lHighRise = high > mid ? riseHigh : fallHigh;
            const int32_t fallLow = eyePeak(m1 - w, m1, hi, 1, low), riseLow = eyePeak(lo, m1, m1 + w, -1, low);
            d.lLowFall = low < mid ? fallLow : riseLow;
            d.lLowRise = low < mid ? riseLow : fallLow;
        }
        d.lMid1 = m1;
        d.lMid2 = m2;
        d.lMid3 = m3;
        return;
    }

    // Other maps: the crossings of band histograms at the three levels.
    int32_t m1 = -1, m2 = -1, m3 = -1, next = 0;
    uint64_t D = 0;
    const uint64_t T = find2Peaks(h, lo, hi, mid, halfBand, n, k, m1, m2, next, D);
    if (m2 >= 0) {
        int32_t after = 0;
        // h still holds the mid band here, so the third crossing is sought with the limits of the
        // first two; this has to come before the low and high searches refill h.
        m3 = next <= hi ? h.find1Peak(next, hi, 1, T, D, after) : -1;
    } else if (m1 < 0) {
        return;
    }
    d.lMid1 = m1;
    // With a single crossing this is the negative width that find2Peaks returns, not a column.
    d.lMid2 = m2;
    d.lMid3 = m3;
    // The low and high crossings are sought no further than the third mid crossing, so that later
    // edges do not enter the pairing.
    const int32_t end = m3 > 0 ? m3 : hi;
    int32_t startLow = lo, startHigh = lo;
    bool both = d.bBothEdges;
    // Runs at most twice: the first pass may move the starting points past crossings that belong
    // to no complete edge, and the second takes what it then finds.
    for (bool firstPass = true;; firstPass = false) {
        int32_t L1 = -1, L2 = -1, H1 = -1, H2 = -1, after = 0;
        uint64_t floor = 0;
        find2Peaks(h, std::min(startLow, end), end, low, halfBand, n, k, L1, L2, after, floor);
        find2Peaks(h, std::min(startHigh, end), end, high, halfBand, n, k, H1, H2, after, floor);
        if (L1 < 0 || m1 < 0 || H1 < 0)
            break;
        // A rising edge: low, mid and high in that order, with no second crossing in between that
        // contradicts it. L1 = 95, m1 = 100, H1 = 105 fits, and H2 = 295, m2 = 300, L2 = 305 then
        // add the falling edge after it.
        if (L1 < m1 && m1 < H1 && (L2 > H1 || L2 < 0) && (H2 < L2 || L2 < 0)) {
            d.sEdgeType = 1;
            d.lLowRise = L1;
            d.lHighRise = H1;
            if (L2 >= 0 && m2 >= 0 && H2 >= 0 && H2 < m2 && m2 < L2) {
                d.lHighFall = H2;
                d.lLowFall = L2;
            }
            break;
        }
        if (H1 < m1 && m1 < L1 && (H2 > L1 || H2 < 0) && (L2 < H2 || H2 < 0)) {
            d.sEdgeType = 0;
            d.lHighFall = H1;
            d.lLowFall = L1;
            if (L2 >= 0 && m2 >= 0 && H2 >= 0 && L2 < m2 && m2 < H2) {
                d.lLowRise = L2;
                d.lHighRise = H2;
            }
            break;
        }
        // Both edges run through the same mid crossing: with m1 = 100, L1 = 95 and H1 = 96 lie
        // before it and L2 = 105 and H2 = 104 after it, so each edge takes one column from either
        // side.
        if (H1 < m1 && m1 < L2 && L1 < m1 && m1 < H2) {
            both = true;
            d.lLowRise = L1;
            d.lHighRise = H2;
            d.lHighFall = H1;
            d.lLowFall = L2;
            break;
        }
        // No pattern fitted even after the restart; for a map with both edges, pairs that are at
        // least in the right order are still reported.
        if (!firstPass) {
            if (both) {
                if (L1 >= 0 && H2 > L1) {
                    d.lLowRise = L1;
                    d.lHighRise = H2;
                }
                if (H1 >= 0 && L2 > H1) {
                    d.lHighFall = H1;
                    d.lLowFall = L2;
                }
            }
            break;
        }
        const int32_t oldLow = startLow, oldHigh = startHigh;
        if (m2 <= 0) {
            if (H1 < m1 && m1 < H2) {
                both = true;
            } else if (0 < H2 && H2 < m1) {
                // Both high crossings lie before the mid one, so the next pass starts between
                // them: H1 = 60 and H2 = 80 give 70, and H2 becomes its first crossing.
                startHigh = (H2 + H1) / 2;
                if (0 < L1 && L1 < m1)
                    both = true;
            } else if (L2 > m1 || L1 > m1) {
                both = true;
            }
            if (0 < L2 && L2 < m1) {
                startLow = (L2 + L1) / 2;
                if (0 < H1 && H1 < m1)
                    both = true;
            }
        } else {
            const int32_t period = m2 - m1;
            if (H2 > 0 && 0 < L2 && L2 < m2 && ((H1 < m1 && L1 < m1) || (H1 >= m1 && H2 < m2 && L2 > m1)))
                both = true;
            auto restart = [&](int32_t second, int32_t firstCross, int32_t& start) {
                if (second <= 0)
                    return;
                if (second < m1)
                    start = period + (second + firstCross) / 2;
                else if (second < m2)
                    start = firstCross < m1 ? (period + second + firstCross) / 2 : (second + firstCross) / 2;
            };
            restart(H2, H1, startHigh);
            restart(L2, L1, startLow);
        }
        // Unchanged starting points would repeat the same pass with the same result.
        if (startLow == oldLow && startHigh == oldHigh)
            break;
        // A start past the first mid crossing means the next pass looks at the following edge, so
        // the mids move up by one. The fields of d keep the original columns.
        if (startLow > m1 || startHigh > m1) {
            m1 = m2;
            m2 = m3;
            m3 = -1;
        }
    }
    d.bBothEdges = both;
    if (both)
        d.sEdgeType = -1;
    else if (m1 != d.lMid1 && d.sEdgeType >= 0)
        d.sEdgeType = d.sEdgeType == 1 ? 0 : 1;
}

// ---- The pixel map's crossing search ----

double Pixmap_Measurements::genxcross(char* polarity, double level, double start, double end, int32_t direction,
                                      Qual levelQual, Qual* qual)
{
    const auto lo = static_cast<int32_t>(start);
    const auto hi = static_cast<int32_t>(end);
    const double row = std::fabs(pconvPixmap->unitsPerSampleGet());
    // The shortcut needs a forward search over exactly the gated columns, at a level less than one
    // row from the mid reference, and crossings that have already been computed.
    if (fetchMeasQuals(MEAS_MCROSS2) != QUAL_NOTYETCOMPUTED && direction > 0 &&
        static_cast<int32_t>(getStartGateIndex()) == lo && static_cast<int32_t>(getEndGateIndex()) == hi &&
        hmlQualValid(fetchMeasQuals(MEAS_MREF)) && std::fabs(fetchMeasValues(MEAS_MREF) - level) < row) {
        // The standard mid crossings answer a search at the mid reference.
        MathMeas_MeasName name = MEAS_MCROSS1;
        const auto first = static_cast<char>(getCross1Polarity());
        // When both polarities are known and differ, the second standard crossing is the one of
        // the opposite slope.
        if (hmlQualValid(fetchMeasQuals(MEAS_MCROSS1)) && first != *polarity && first != '?' && *polarity != '?')
            name = MEAS_MCROSS2;
        *qual = fetchMeasQuals(name);
        return fetchMeasValues(name);
    }
    Qual qa = QUAL_NOTYETCOMPUTED, qr = QUAL_NOTYETCOMPUTED;
    const double a = obtain(MEAS_refAmplitude, qa);
    const double reference = obtain(MEAS_MREF, qr);
    // A failed level or amplitude has no band to search with.
    const Qual q = subQFn(levelQual, qa);
    // The level's qualifier and the amplitude's are combined, so a failure of either ends the
    // search with its reason in *qual.
    if (!hmlQualValid(q)) {
        *polarity = '?';
        *qual = q;
        return dblNAN();
    }
    // An amplitude of 0.5 gives a tolerance of 0.075 around the reference and a half band of
    // 0.005; the counts are smoothed over 5 columns and the peak limit is a quarter of the
    // maximum.
    const int32_t column = findSlopePeak(polarity, direction, pconvPixmap->boundedHorz(lo),
                                         pconvPixmap->boundedHorz(hi), level, reference, 15.0 * a / 100.0, a / 100.0,
                                         5, 4);
    *qual = column >= 0 ? QUAL_GOOD : QUAL_NO_WAVEFORM;
    return column >= 0 ? static_cast<double>(column) : dblNAN();
}

// ---- The valley between two populations ----

double Measurements::findEyeMinima(Mathmeas_Histogram& h, MathMeas_MeasName name)
{
    Qual qv = QUAL_NOTYETCOMPUTED;
    const double v = obtain(name, qv);
    // With no starting value to divide the populations, the mean over the occupied bins stands in,
    // or NaN for an empty histogram.
    if (!hmlQualValid(qv)) {
        uint64_t count = 0;
        double sum = 0.0, sumSq = 0.0;
        h.doSumStuff(2, h.firstBin, h.lastBin, count, sum, sumSq);
        return count == 0 ? dblNAN() : sum / static_cast<double>(count);
    }
    const int32_t b = h.unitsToBins(v);
    const uint64_t* c = h.counts;
    // The range tests come first and keep the indexes inside the occupied bins. Five empty bins
    // around the value show that it already lies in the gap, and it is returned unrounded.
    if (b + 5 < h.lastBin && b - 5 > h.firstBin && c[b - 3] == 0 && c[b - 2] == 0 && c[b - 1] == 0 && c[b] == 0 &&
        c[b + 1] == 0)
        return v;
    // The sums below reach from b - 1 to b whatever the occupied range: all of
    // it is smoothed.
    const int32_t from = std::max(0, std::min(h.firstBin, b - 1));
    const int32_t to = std::min(MATHMEAS_HISTO_SIZE - 1, std::max(h.lastBin, b));
    // Zeroed because smoothArray writes just from..to.
    uint64_t s[MATHMEAS_HISTO_SIZE] = {};
    smoothArray(s, h.counts, from, to, 5);
    // Returns the count-weighted mean bin, with the ends in either order: smoothed counts of 1, 2
    // and 5 in bins 10 to 12 give 92 / 8 = 11.5, hence 12. A range without hits gives none.
    auto centroid = [&](int32_t a, int32_t z, int32_t none) {
        double weighted = 0.0, total = 0.0;
        for (int32_t i = std::min(a, z); i <= std::max(a, z); ++i) {
            if (i < from || i > to)
                continue;
            weighted += static_cast<double>(s[i]) * i;
            total += static_cast<double>(s[i]);
        }
        return total == 0.0 ? none : nearestColumn(weighted / total);
    };
    // Bin b counts toward the upper population and b - 1 is the last of the lower; a side that has
    // no occupied bins falls back on the end of the range.
    const int32_t upper = b <= h.lastBin ? centroid(b, h.lastBin, h.lastBin) : h.lastBin;
    const int32_t lower = b - 1 >= h.firstBin ? centroid(h.firstBin, b - 1, h.firstBin) : h.firstBin;
    int32_t best = (lower + upper) / 2;
    if (lower < upper) {
        int32_t i = lower + 1, j = upper - 1;
        bool more = true;
        // Closes in from both centroids, and since equal counts replace the earlier choice, a flat
        // valley ends near its middle: centroids at 10 and 20 with equal counts between give bin
        // 15.
        do {
            if (s[j] <= s[best])
                best = j;
            if (s[i] <= s[best])
                best = i;
            more = i < j;
            ++i;
            --j;
        } while (more);
    }
    Qual q = QUAL_GOOD;
    return h.binsToUnits(best, q);
}
