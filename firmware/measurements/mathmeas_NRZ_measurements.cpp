// The NRZ eye of a pixel map: the crossing level, the crossing times and what
// is derived from them.
#include "measurements/mathmeas_NRZ_measurements.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <vector>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "measurements/mathmeas_statcross.h"
#include "platform/log/sys_assert.h"
#include "waveform/wfm_facade.h"

// A condition written as !"text" is false whatever the text says, so it always fires and #expr
// carries the text into the message.
#define NRZ_ASSERT(expr)                                                                               \
    ((expr) ? static_cast<void>(0)                                                                     \
            : __assert("Assertion failed: " #expr ", file mathmeas_NRZ_measurements, line " SYS_ASSERT_STR( \
                  __LINE__) "\n"))

namespace {

// This rests on the order of the enum's values: whatever lies between the two bounds counts as
// usable, so a new qualifier must be placed with this test in mind.
constexpr bool nrzValid(Qual q) { return q >= QUAL_GOOD && q <= QUAL_CLIP_BOTH; }

// Added to the base class's names to make up measurementSet. The list is read up to
// MEAS_NAMES_END, which must stay last.
const MathMeas_MeasName nrzMeasurementList[] = {
    MEAS_HISTHIGHPEAKMEAN, MEAS_HISTLOWPEAKMEAN, MEAS_HISTHIGHSIGMA, MEAS_HISTLOWSIGMA, MEAS_HISTHILORATIO,
    MEAS_CROSSING_PERCENT, MEAS_DCD_TIME, MEAS_DCD_PERCENT, MEAS_NAMES_END};

// Asking for one of these names makes calcMeasurement run doDKmeas first, so that the edge columns
// are in the result list before the measurement itself is worked out.
const MathMeas_MeasName DKMeasurementList[] = {
    MEAS_CROSS, MEAS_PCROSS, MEAS_NCROSS, MEAS_MCROSSX, MEAS_MCROSS1BACK, MEAS_PWIDTH, MEAS_NWIDTH,
    MEAS_MCROSS1, MEAS_MCROSS2, MEAS_MCROSS3, MEAS_PDUTY, MEAS_NDUTY, MEAS_RISE, MEAS_FALL, MEAS_PKPK_NOISE,
    MEAS_RMS_NOISE, MEAS_NPTS_NOISE, MEAS_SNR, MEAS_PKPK_JITTER, MEAS_RMS_JITTER, MEAS_sixSigmaJitter,
    MEAS_NPTS_JITTER, MEAS_NAMES_END};

// The two sets are static and shared by the objects of the class; the flag lets just one
// constructor fill them.
std::once_flag nrzSetsOnce;

// The results doEdgeCharacterization answers for. Its failure paths store a qualifier for the
// whole list, so that a later request finds the reason instead of an uncomputed entry. There is no
// end marker, as the list is walked with range loops.
constexpr MathMeas_MeasName kNrzCrossingTimes[] = {
    MEAS_tCross1Mean, MEAS_tCross1Sigma, MEAS_tCross1PkPk, MEAS_tCross1Npts, MEAS_tCross2Mean,
    MEAS_tCross2Sigma, MEAS_tCross2PkPk, MEAS_tCross2Npts, MEAS_sixSigmaJitter};

// The window sums of the crossing search.
void nrzAddSlice(JitterSlice& to, const JitterSlice& from)
{
    to.totalHits += from.totalHits;
    to.sumX += from.sumX;
    to.sumX2 += from.sumX2;
}

// The counts are unsigned, so from must be part of the sum in to; taking off a column that was not
// added would wrap totalHits.
void nrzSubtractSlice(JitterSlice& to, const JitterSlice& from)
{
    to.totalHits -= from.totalHits;
    to.sumX -= from.sumX;
    to.sumX2 -= from.sumX2;
}

// The vertical spread of a record; none (infinite) for fewer than two hits,
// whose sample variance has no divisor.
double nrzSpread(const JitterSlice& s)
{
    if (s.totalHits < 2)
        return std::numeric_limits<double>::infinity();
    const auto n = static_cast<double>(s.totalHits);
    // The sample variance from running sums. Hits at rows 10 and 12 give n 2, sumX 22 and sumX2
    // 244: (244 - 484 / 2) / 1 = 2.
    return (s.sumX2 - s.sumX * s.sumX / n) / (n - 1.0);
}

}  // namespace

MeasurementSet PixmapNRZ_Measurements::measurementSet;
MeasurementSet PixmapNRZ_Measurements::DKmeasurementSet;

PixmapNRZ_Measurements::PixmapNRZ_Measurements(Conversions_Strategy* c, MathMeas_Environment* e,
                                               MathMeas_Environment_Manager* m, PART_ID p)
    : Pixmap_Measurements(c, e, m, p)
{
    // The first object built fills both sets, and a constructor running at the same time on
    // another thread waits here until they are complete. The base class's set is named explicitly,
    // since measurementSet starts as a copy of it.
    std::call_once(nrzSetsOnce, [this] {
        measurementSet.copy(Pixmap_Measurements::getMeasurementSet());
        measurementSet.add(nrzMeasurementList);
        DKmeasurementSet.add(DKMeasurementList);
    });
    bNrzState = 1;
}

PixmapNRZ_Measurements::~PixmapNRZ_Measurements() = default;

const MeasurementSet& PixmapNRZ_Measurements::getMeasurementSet() const { return measurementSet; }

// ---- The crossing level ----

Qual PixmapNRZ_Measurements::findEyeCross(int32_t start, int32_t end, double& mean, double& sigma)
{
    // The search slides a window of columns over the gate and takes the window with the least
    // vertical spread as the crossing and the one with the greatest as the eye centre. A second
    // pass looks between the two levels only, and the mean of the hit cluster found there is the
    // crossing level. A failure on the way leaves NaN in both outputs.
    auto fail = [&] {
        mean = sigma = dblNAN();
        return QUAL_NO_WAVEFORM;
    };
    Qual qMin = QUAL_NOTYETCOMPUTED, qMax = QUAL_NOTYETCOMPUTED, qTop = QUAL_NOTYETCOMPUTED,
         qBase = QUAL_NOTYETCOMPUTED;
    const double minV = obtain(MEAS_MINVALID, qMin);
    const double maxV = obtain(MEAS_MAXVALID, qMax);
    const double top = obtain(MEAS_HISTHIGHPEAKMEAN, qTop);
    const double base = obtain(MEAS_HISTLOWPEAKMEAN, qBase);
    // The levels and the valid range fix the rows used from here on, so one bad input ends the
    // search. A gate whose end lies before its start is refused as well.
    if (!nrzValid(qMin) || !nrzValid(qMax) || !nrzValid(qTop) || !nrzValid(qBase) || end < start)
        return fail();
    Pixmap_Conversions_Strategy* s = pconvPixmap;
    const int32_t topRow = s->unitsToBins(top), baseRow = s->unitsToBins(base);
    const int32_t maxRow = s->unitsToBins(maxV), minRow = s->unitsToBins(minV);

    // Records by column; raw keeps every column's own record, so a window of
    // any width can drop the column that leaves it.
    std::vector<JitterSlice> rec(COLUMNS_IN_PIXMAP_GRID), raw(COLUMNS_IN_PIXMAP_GRID);
    // n counts the columns that hold hits and H the hits themselves, so empty columns do not pull
    // the average down.
    uint64_t n = 0, H = 0;
    for (int32_t c = start; c <= end; ++c) {
        s->computeNoiseSlice(rec[c], maxRow, minRow, c, 0);
        if (rec[c].totalHits != 0)
            ++n;
        H += rec[c].totalHits;
    }
    const uint64_t avg = n == 0 ? 0 : H / n;
    const auto span = static_cast<uint64_t>(maxRow - minRow + 1);
    // With more hits per column than rows in the valid range, single columns are dense enough: w
    // stays 1 and N is the average.
    int32_t w = 1;
    uint64_t N = avg;

    if (avg <= span) {
        // Too sparse even for windows. With a span of 161 rows the gate must hold at least 5184
        // hits, since 5184 >> 5 is 162.
        if ((H >> 5) <= span)
            return fail();
        // The window grows from the left until it holds about one hit per row. rec becomes a
        // running sum, so the column's own record is saved in raw before it is added to.
        raw[start] = rec[start];
        int32_t c = start;
        while (c < end && span - 1 > N) {
            ++c;
            raw[c] = rec[c];
            nrzAddSlice(rec[c], rec[c - 1]);
            N = rec[c].totalHits;
        }
        // From here the width is fixed: the sum of the previous window plus column c, less the
        // column that drops out. If columns 10..13 filled the first window, rec[14] covers 11..14.
        int32_t first = start;
        for (++c; c <= end; ++c) {
            raw[c] = rec[c];
            nrzAddSlice(rec[c], rec[c - 1]);
            nrzSubtractSlice(rec[c], raw[first]);
            ++first;
        }
        // The width is read back from the last window. A window is filed under its last column, so
        // rec[c] stands for columns c - w + 1 to c, which is how the histograms below address it.
        w = std::min(c - 1, end) - first + 1;
    }

    // Fewer ones than zeros (or the reverse) would pull the spread towards the
    // commoner level: virtual hits at the rarer one.
    Qual qr = QUAL_NOTYETCOMPUTED;
    const double r = obtain(MEAS_HISTHILORATIO, qr);
    if (qr == QUAL_GOOD) {
        double k = 0.0;
        int32_t row = 0;
        // The limits are reciprocal, 1.6 and 1 / 1.6, so both directions are treated alike. For r
        // = 3, k is 2 / 4.8, about 0.417, and a window of 100 hits gains 41 at the base row; for r
        // = 1/3 the same share goes to the top row.
        if (r > 1.6) {
            k = (r - 1.0) / ((r + 1.0) * 1.2);
            row = baseRow;
        } else if (r < 0.625) {
            k = (1.0 - r) / ((r + 1.0) * 1.2);
            row = topRow;
        }
        if (k > 0.0) {
            for (int32_t c = start + 1; c < end; ++c) {
                const double v = static_cast<double>(rec[c].totalHits) * k;
                rec[c].sumX += v * row;
                rec[c].sumX2 += v * row * static_cast<double>(row);
                rec[c].totalHits += static_cast<uint64_t>(v);
            }
            // N is scaled by the same share, or the threshold taken from it below would be too low
            // for the enlarged windows.
            N += static_cast<uint64_t>(k * static_cast<double>(N));
        }
    }

    // A window may fall short of N by about the statistical scatter of a count, its square root:
    // for N = 400 it needs 380 hits. This also drops the windows at the left that had not yet
    // reached full width.
    const uint64_t T = N - static_cast<uint64_t>(std::sqrt(static_cast<double>(N)));
    const double inf = std::numeric_limits<double>::infinity();
    int32_t cX = -1, cE = -1;
    double least = inf, most = -inf;
    for (int32_t c = start + 1; c < end; ++c) {
        const double spread = rec[c].totalHits < T ? inf : nrzSpread(rec[c]);
        // From here sumX2 holds the window's spread and no longer a sum of squares. The second
        // pass reads it in that sense before it refills the record.
        rec[c].sumX2 = spread;
        if (spread == inf)
            continue;
        // The traces meet at a crossing, so the rows scatter least there; in the open eye the hits
        // sit at the two levels and scatter most.
        if (spread < least) {
            least = spread;
            cX = c;
        }
        if (spread > most) {
            most = spread;
            cE = c;
        }
    }
    // One usable window sets both columns, so this fails just when no window had enough hits.
    if (cX < 0 || cE < 0)
        return fail();
    rec[start].totalHits = 0;
    rec[end].totalHits = 0;

    // The levels' spread at the eye centre bounds the band the crossing is
    // searched in.
    const int32_t fancy = static_cast<int32_t>(possibleFancyPoints());
    Statware_Histogram centre(pconvPixmap);
    // Takes in the columns of the window that ends at cE, counted by row.
    centre.makeHistogram(cE - w + 1, cE, maxV, minV, 1, HISTmode_vertical);
    // sep is a sixteenth of the eye's height and the least distance kept between a level and the
    // search band: levels at rows 10 and 170 give 10 rows.
    const int32_t midRow = (maxRow + minRow) >> 1, sep = (topRow - baseRow) >> 4;
    double meanU = 0.0, extU = 0.0, meanL = 0.0, extL = 0.0, unused = 0.0;
    // The halves above and below the middle row are characterized apart, so each level gets its
    // own mean and extent.
    doHistogramCharacterization(centre, fancy, midRow, maxRow, meanU, extU, unused, QUAL_NOTYETCOMPUTED);
    doHistogramCharacterization(centre, fancy, minRow, midRow, meanL, extL, unused, QUAL_NOTYETCOMPUTED);
    Qual qs = QUAL_NOTYETCOMPUTED;
    const double sigU = obtain(MEAS_HISTHIGHSIGMA, qs);
    const double sigL = obtain(MEAS_HISTLOWSIGMA, qs);
    // f says how many sigmas to stay clear of the levels. Means 300 apart with sigmas of 40 and 40
    // give 300 / 240 = 1.25; with sigmas of 10 and 10 the result of 5 is cut to 3.
    double f = (meanU - meanL) / ((sigU + sigL) * 3.0);
    // A noiseless eye (no sigma) or a level without a sigma: the widest band.
    if (!std::isfinite(f) || f > 3.0)
        f = 3.0;
    // The clearance is no larger than the extent of the hits actually seen at the level.
    double dU = sigU * f;
    if (extU <= dU)
        dU = extU;
    int32_t topLimit = s->unitsToBins(top - dU);
    // A limit too close to the level, or outside the eye, is replaced by the least clearance. With
    // topRow 170 and sep 10, a limit at row 165 becomes 160.
    if (topRow - topLimit < sep || topLimit < baseRow || topLimit > topRow)
        topLimit = topRow - sep;
    double dL = sigL * f;
    if (extL <= dL)
        dL = extL;
    // The same clearance measured upwards from the base level, so the band runs from baseLimit to
    // topLimit.
    int32_t baseLimit = s->unitsToBins(base + dL);
    if (baseLimit - baseRow < sep || baseLimit < baseRow || baseLimit > topRow)
        baseLimit = baseRow + sep;

    // The inner pass: the narrow columns again, over the inner band only.
    const double S = (most + least) * 0.5;
    uint64_t cMax = 0;
    for (int32_t c = start; c <= end; ++c) {
        // S lies midway between the least and the greatest spread, so this keeps the columns near
        // a crossing. It has to be tested before computeNoiseSlice overwrites the spread kept in
        // sumX2.
        if (rec[c].sumX2 > S) {
            rec[c].totalHits = 0;
            rec[c].sumX = 0.0;
        } else {
            s->computeNoiseSlice(rec[c], topLimit, baseLimit, c, 0);
            cMax = std::max(cMax, rec[c].totalHits);
        }
    }
    // A column counts in this pass when it holds three quarters of the fullest column's hits, 75
    // for a fullest of 100. If the crossing column itself does not exceed that, the first pass did
    // not land on a dense crossing and the search fails.
    const uint64_t Q = (3 * cMax) >> 2;
    if (!(rec[cX].totalHits > Q))
        return fail();
    for (int32_t c = start; c <= end; ++c) {
        // A column with few hits could show a small spread by chance and win over the true
        // crossing, so it is dropped first.
        if (rec[c].totalHits < Q) {
            rec[c].totalHits = 0;
            rec[c].sumX = 0.0;
            continue;
        }
        const double spread = nrzSpread(rec[c]);
        // least still holds the value of the first pass, so cX moves only to a column that is
        // narrower than the best window.
        if (spread < least) {
            least = spread;
            cX = c;
        }
    }

    // The crossing cluster's rows: from its peak out to where it falls below
    // a quarter of the peak.
    Statware_Histogram cross(pconvPixmap);
    cross.makeHistogram(cX - w + 1, cX, maxV, minV, 5, HISTmode_vertical);
    // The strict comparison keeps the lowest of several equal peak rows.
    int32_t p = baseLimit;
    for (int32_t row = baseLimit; row <= topLimit; ++row)
        if (cross.counts[row] > cross.counts[p])
            p = row;
    const uint64_t peak = cross.counts[p], quarter = peak >> 2;
    // The walk steps over rows that are no lower than the least count so far, so small bumps do
    // not end it. Counts of 100, 80, 85, 40 and 20 going up have a quarter of 25: upper takes the
    // rows of 80, 40 and 20 and the walk stops there.
    int32_t upper = p, lower = p;
    uint64_t low = peak;
    for (int32_t row = p; row <= topRow && !(low < quarter); ++row)
        if (cross.counts[row] < low) {
            low = cross.counts[row];
            upper = row;
        }
    low = peak;
    for (int32_t row = p; row >= baseRow && !(low < quarter); --row)
        if (cross.counts[row] < low) {
            low = cross.counts[row];
            lower = row;
        }
    // A side that reached its level before falling to a quarter of the peak has no clear edge; the
    // cluster is used, but marked.
    const Qual q = cross.counts[upper] > quarter || cross.counts[lower] > quarter ? QUAL_LOW_RESOLUTION : QUAL_GOOD;

    // Half the width, rounded up, is taken on both sides of cX: a w of 1 gives three columns and a
    // w of 4 gives five.
    const int32_t h = (w + 1) / 2;
    Statware_Histogram band(pconvPixmap);
    band.makeHistogram(cX - h, cX + h, s->binsToUnits(upper), s->binsToUnits(lower), 1, HISTmode_vertical);
    uint64_t C = 0;
    double S1 = 0.0, S2 = 0.0;
    band.doSumStuff(2, lower, upper, C, S1, S2);
    // The variance below divides by C - 1.
    if (C < 2)
        return fail();
    const auto dc = static_cast<double>(C);
    mean = S1 / dc;
    const double variance = (S2 - S1 * S1 / dc) / (dc - 1.0);
    // Rounding can leave a tiny negative variance when the hits lie in one row, and its root would
    // be NaN.
    sigma = variance > 0.0 ? std::sqrt(variance) : 0.0;
    return q;
}

// The search runs once: its level and sigma are kept under MEAS_pCross1Mean and MEAS_pCross1Sigma,
// and a failed search is kept too and not repeated. Code that reads those two by fetch has to
// obtain MEAS_MREF first.
double PixmapNRZ_Measurements::meas_mref(Qual* qual)
{
    doHistogramStuff(static_cast<unsigned char>(0));
    Qual q = fetchMeasQuals(MEAS_pCross1Mean);
    double mean = fetchMeasValues(MEAS_pCross1Mean);
    if (q == QUAL_NOTYETCOMPUTED) {
        int32_t start = 0, end = 0;
        getStartGateIndex(start);
        getEndGateIndex(end);
        double sigma = 0.0;
        q = findEyeCross(pconvPixmap->boundedHorz(start), pconvPixmap->boundedHorz(end), mean, sigma);
        if (nrzValid(q))
            bNrzState = 1;
        store(MEAS_pCross1Mean, mean, q);
        store(MEAS_pCross1Sigma, sigma, q);
    }
    // On an eye the crossing level is the mid reference, whatever the user set.
    store(MEAS_MREF, mean, q);
    *qual = q;
    return mean;
}

// ---- The crossing times ----

void PixmapNRZ_Measurements::findEyeCrossings(Statware_Histogram& h, int32_t& start, int32_t& mid, int32_t& end,
                                              int32_t& p1, bool& edge1, int32_t& p2, bool& edge2)
{
    // With neither flag set the windows chosen by the caller hold whole crossings and are left as
    // they are. Otherwise the search starts afresh from the full gate.
    if (!edge1 && !edge2)
        return;
    int32_t gateStart = 0, gateEnd = 0;
    getStartGateIndex(gateStart);
    getEndGateIndex(gateEnd);
    gateStart = pconvPixmap->boundedHorz(gateStart);
    gateEnd = pconvPixmap->boundedHorz(gateEnd);
    edge1 = edge2 = false;
    start = gateStart;
    end = gateEnd;
    mid = end;
    int32_t a1 = 0, b1 = 0, a2 = 0, b2 = 0;
    p1 = h.findEyeCross(start, mid, a1, b1);
    // Both positions then carry the failure value, which the caller tests for.
    if (p1 <= 0) {
        p2 = p1;
        return;
    }
    // Hits in a window's outermost column mean that the crossing runs on beyond it and is cut.
    edge1 = h.counts[start] != 0 || h.counts[mid] != 0;
    p2 = h.findEyeCross(mid, end, a2, b2);
    // With a lone crossing the window is widened by its own width on both sides, within the gate:
    // 100..140 becomes 60..180.
    if (p2 < 1) {
        const int32_t d = mid - start;
        start = std::max(gateStart, start - d);
        mid = std::min(gateEnd, mid + d);
        return;
    }
    const int32_t period = h.convolveEdges(a1, b1, a2, b2);
    // The flag is taken from the old mid and end, so it has to be set before the windows are
    // moved.
    edge2 = h.counts[mid] != 0 || h.counts[end] != 0;
    // The windows are laid out anew from the second crossing and the period. With p2 at 300 and a
    // period of 120, p1 is 180, mid 240, and the windows run 120..240 and 240..360 unless the gate
    // cuts them.
    p1 = p2 - period;
    mid = (p1 + p2) / 2;
    start = std::max(gateStart, mid - period);
    end = std::min(gateEnd, mid + period);
}

// Finds up to two crossings of the level, gives each a window of columns and stores its mean time,
// sigma, extent and count. A crossing that lies whole in its window gets a histogram of its own;
// one cut by the window's edge is completed from the other crossing. The windows and the band
// stored here are read again by meas_jitter.
void PixmapNRZ_Measurements::doEdgeCharacterization()
{
    // Once a pass: its results stay in the list.
    if (fetchMeasQuals(MEAS_tCross1Mean) != QUAL_NOTYETCOMPUTED &&
        fetchMeasQuals(MEAS_tCross2Mean) != QUAL_NOTYETCOMPUTED)
        return;
    Qual qL = QUAL_NOTYETCOMPUTED, qU = QUAL_NOTYETCOMPUTED, qB = QUAL_NOTYETCOMPUTED;
    // Obtaining MEAS_MREF runs ahead of the rest because it also leaves the crossing level's
    // sigma, which the second search below fetches.
    const double L = obtain(MEAS_MREF, qL);
    const double U = obtain(MEAS_HISTHIGHPEAKMEAN, qU);
    const double B = obtain(MEAS_HISTLOWPEAKMEAN, qB);
    const Qual q = addQFn(qL, subQFn(qU, qB));
    if (!nrzValid(q)) {
        for (MathMeas_MeasName n : kNrzCrossingTimes)
            store(n, dblNAN(), q);
        for (MathMeas_MeasName n : {MEAS_CROSS1_WIN_LEFT, MEAS_CROSS1_BAND_TOP, MEAS_CROSS1_WIN_RIGHT,
                                    MEAS_CROSS1_BAND_BOTTOM})
            store(n, dblNAN(), q);
        return;
    }
    // The height of one row, made positive because the scale may be signed.
    const double rowUnits = std::fabs(pconvPixmap->unitsPerSampleGet());
    const int32_t fancy = static_cast<int32_t>(possibleFancyPoints());
    int32_t gateStart = 0, gateEnd = 0;
    getStartGateIndex(gateStart);
    getEndGateIndex(gateEnd);
    gateStart = pconvPixmap->boundedHorz(gateStart);
    gateEnd = pconvPixmap->boundedHorz(gateEnd);

    Statware_Histogram h(pconvPixmap);
    // The first search uses a band of one percent of the eye's height, 10 mV for an eye of 1 V.
    const double tol = (U - B) / 100.0;
    int32_t p1 = -1, p2 = -1, next = -1;
    uint64_t floor = 0;
    find2Peaks(h, gateStart, gateEnd, L, tol, 5, 4, p1, p2, next, floor);
    // A negative p2 is more than a flag: its size is used here and again as a distance in columns.
    // With tol at 10 mV and rows of 4 mV the limit is 5, so a p2 from -1 to -24 brings on the
    // second search and -25 does not.
    if ((p1 < 0 || (p2 < 0 && -(p2 / 5) < 2.0 * tol / rowUnits)) && nrzValid(fetchMeasQuals(MEAS_pCross1Sigma))) {
        // A narrow band missed a crossing: twice the crossing level's sigma.
        double tol2 = (U - B) * 0.025;
        const double sigma = fetchMeasValues(MEAS_pCross1Sigma);
        // For an eye of 1 V the band is 25 mV, unless sigma is smaller than that: a sigma of 8 mV
        // gives 16 mV.
        if (sigma < tol2)
            tol2 = 2.0 * sigma;
        find2Peaks(h, gateStart, gateEnd, L, tol2, 5, 4, p1, p2, next, floor);
    }

    int32_t start = gateStart, end = gateEnd, mid = 0;
    bool edge1 = false, edge2 = false;
    if (p2 < 1) {
        // Setting a flag makes findEyeCrossings run its own search. It clears both flags at once
        // and sets edge2 again only when it finds two crossings.
        edge2 = true;
        if (p1 < 1) {
            edge1 = true;
            mid = (start + end) / 2;
        } else {
            // No valley after a lone crossing: it runs to the gate's end.
            mid = next < 0 ? end : std::min(next, end);
            start = std::max(start, next + p2);
            edge1 = h.counts[start] != 0 || h.counts[mid] != 0;
        }
    } else {
        // The windows reach one period out from the middle: crossings at 100 and 200 give mid 150,
        // start 50 and end 250, before the gate is applied.
        mid = (p1 + p2) / 2;
        start = std::max(start, mid - (p2 - p1));
        end = std::min(end, mid + (p2 - p1));
        edge1 = h.counts[start] != 0;
        edge2 = h.counts[end] != 0;
    }
    findEyeCrossings(h, start, mid, end, p1, edge1, p2, edge2);
    // findEyeCrossings may have changed p1, so the test for no crossing at all comes after it.
    if (p1 < 0) {
        for (MathMeas_MeasName n : kNrzCrossingTimes)
            store(n, dblNAN(), QUAL_NO_MIDREF_CROSS);
        return;
    }

    // Stores the window of the crossing that is best to measure jitter on: the first if it is
    // whole or alone, else the second if that is whole. With both cut, the side that is cut gets
    // QUAL_UNCERTAIN_EDGE. meas_jitter later tells from the left border which crossing was chosen.
    if (!edge1 || p2 < 0) {
        store(MEAS_CROSS1_WIN_LEFT, start, QUAL_GOOD);
        store(MEAS_CROSS1_WIN_RIGHT, mid, QUAL_GOOD);
    } else if (!edge2) {
        store(MEAS_CROSS1_WIN_LEFT, mid, QUAL_GOOD);
        store(MEAS_CROSS1_WIN_RIGHT, end, QUAL_GOOD);
    } else if (mid < end) {
        store(MEAS_CROSS1_WIN_LEFT, mid, QUAL_GOOD);
        store(MEAS_CROSS1_WIN_RIGHT, end, QUAL_UNCERTAIN_EDGE);
    } else {
        store(MEAS_CROSS1_WIN_LEFT, start, QUAL_UNCERTAIN_EDGE);
        store(MEAS_CROSS1_WIN_RIGHT, mid, QUAL_GOOD);
    }

    // Stores the results of one crossing under one qualifier. When that is not valid the figures
    // become NaN but the count is kept. The six-sigma jitter follows the first crossing here and
    // is stored again by meas_jitter.
    auto put = [&](bool first, double mean, double extent, double sigma, double count, Qual qq) {
        if (!nrzValid(qq))
            mean = extent = sigma = dblNAN();
        store(first ? MEAS_tCross1Mean : MEAS_tCross2Mean, mean, qq);
        store(first ? MEAS_tCross1Sigma : MEAS_tCross2Sigma, sigma, qq);
        store(first ? MEAS_tCross1PkPk : MEAS_tCross2PkPk, extent, qq);
        store(first ? MEAS_tCross1Npts : MEAS_tCross2Npts, count, qq);
        if (first)
            store(MEAS_sixSigmaJitter, 6.0 * sigma, qq);
    };
    // Records the band about the level that the first crossing was measured in; the second
    // crossing's histogram leaves it alone.
    auto band = [&](double half) {
        store(MEAS_CROSS1_BAND_TOP, L + half, QUAL_GOOD);
        store(MEAS_CROSS1_BAND_BOTTOM, L - half, QUAL_GOOD);
    };
    double mean = 0.0, extent = 0.0, sigma = 0.0, count = 0.0;
    // The first crossing is measured directly when it is whole, or when it is cut but there is no
    // second one to complete it from.
    if (!(edge1 && p2 >= 0)) {
        // A cut crossing has fewer hits in its window, so its band is twice as high.
        const double half = edge1 ? 2.0 * rowUnits : rowUnits;
        Statware_Histogram h1(pconvPixmap);
        h1.makeHistogram(start, mid, L + half, L - half, 1, HISTmode_horizontal);
        band(half);
        Qual q1 = doHistogramCharacterization(h1, fancy, start, mid, mean, extent, sigma, count, q);
        if (edge1 && nrzValid(q1)) {
            q1 = QUAL_UNCERTAIN_EDGE;
        }
        // The first crossing is settled now, so the folding below must not store it again.
        edge1 = false;
        put(true, mean, extent, sigma, count, q1);
    }
    if (!edge2) {
        if (p2 < 0) {
            for (MathMeas_MeasName n : {MEAS_tCross2Mean, MEAS_tCross2Sigma, MEAS_tCross2PkPk, MEAS_tCross2Npts})
                store(n, dblNAN(), QUAL_NO_SECOND_MIDREF_CROSS);
        } else {
            Statware_Histogram h2(pconvPixmap);
            h2.makeHistogram(mid, end, L + rowUnits, L - rowUnits, 1, HISTmode_horizontal);
            const Qual q2 = doHistogramCharacterization(h2, fancy, mid, end, mean, extent, sigma, count, q);
            put(false, mean, extent, sigma, count, q2);
        }
    }
    if (edge1 || edge2) {
        // A crossing cut by its window's edge: the cut part folded on from
        // one period away.
        Statware_Histogram h3(pconvPixmap);
        h3.makeHistogram(start, end, L + 2.0 * rowUnits, L - 2.0 * rowUnits, 1, HISTmode_horizontal);
        // One folded histogram serves both crossings. Its mean is moved back by the shift for the
        // first and forward by it for the second, while extent, sigma and count are shared.
        const double shift = synthesizeEdge(h3, start, end, p2 - p1);
        const Qual q3 =
            doHistogramCharacterization(h3, fancy, start, end, mean, extent, sigma, count, QUAL_UNCERTAIN_EDGE);
        if (edge1) {
            band(2.0 * rowUnits);
            put(true, mean - shift, extent, sigma, count, q3);
        }
        if (edge2)
            put(false, mean + shift, extent, sigma, count, q3);
    }
    // Every result of the characterization has a qualifier now.
    for (MathMeas_MeasName n : kNrzCrossingTimes)
        if (fetchMeasQuals(n) == QUAL_NOTYETCOMPUTED)
            store(n, dblNAN(), QUAL_SYSTEM_ERROR);
}

// ---- Timing ----

double PixmapNRZ_Measurements::meas_bitInterval(Qual* qual)
{
    Qual q1 = QUAL_NOTYETCOMPUTED, q2 = QUAL_NOTYETCOMPUTED;
    const double t2 = obtain(MEAS_tCross2Mean, q2);
    const double t1 = obtain(MEAS_tCross1Mean, q1);
    double v = dblNAN();
    Qual q = q2;
    // The second crossing is looked at first: if it is missing, its own qualifier is returned as
    // the reason. Crossings at 200 ps and 300 ps give 100 ps.
    if (nrzValid(q2)) {
        q = subQFn(q2, q1);
        if (nrzValid(q))
            v = t2 - t1;
    }
    store(MEAS_bitInterval, v, q);
    *qual = q;
    return v;
}

namespace {
// The column of a crossing time, NaN when the time is not valid.
double nrzColumnOfTime(Conversions_Strategy* s, double t, Qual q)
{
    return nrzValid(q) ? s->getXIndexAtTime(t) : dblNAN();
}
}  // namespace

// The same crossing as MEAS_tCross1Mean, expressed as a column for meas_period; the qualifier is
// passed on unchanged.
double PixmapNRZ_Measurements::meas_mcross1(Qual* qual)
{
    Qual q = QUAL_NOTYETCOMPUTED;
    const double t = obtain(MEAS_tCross1Mean, q);
    const double v = nrzColumnOfTime(pconvPixmap, t, q);
    store(MEAS_MCROSS1, v, q);
    *qual = q;
    return v;
}

double PixmapNRZ_Measurements::meas_mcross2(Qual* qual)
{
    Qual q = QUAL_NOTYETCOMPUTED;
    const double t = obtain(MEAS_tCross2Mean, q);
    const double v = nrzColumnOfTime(pconvPixmap, t, q);
    store(MEAS_MCROSS2, v, q);
    *qual = q;
    return v;
}

// Looks for a third crossing to the right of the second, starting three sigmas beyond its mean so
// that the second one's own hits are not found again. With the second at column 300 and a sigma of
// 4 columns, the search starts at 312 and runs to the gate's end.
double PixmapNRZ_Measurements::meas_mcross3(Qual* qual)
{
    Qual q2 = QUAL_NOTYETCOMPUTED, qs = QUAL_NOTYETCOMPUTED;
    const double t2 = obtain(MEAS_tCross2Mean, q2);
    double v = dblNAN();
    Qual q = q2;
    if (nrzValid(q2)) {
        q = QUAL_NO_PERIOD;
        const double s2 = obtain(MEAS_tCross2Sigma, qs);
        int32_t endGate = 0;
        getEndGateIndex(endGate);
        endGate = pconvPixmap->boundedHorz(endGate);
        const double c = pconvPixmap->getXIndexAtTime(t2 + 3.0 * s2);
        // An unknown sigma or a start at or beyond the gate's end leaves nothing to search, and
        // QUAL_NO_PERIOD stands.
        if (nrzValid(qs) && c < endGate) {
            Qual qr = QUAL_NOTYETCOMPUTED, qa = QUAL_NOTYETCOMPUTED;
            const double level = obtain(MEAS_MREF, qr);
            const double amplitude = obtain(MEAS_refAmplitude, qa);
            Statware_Histogram h(pconvPixmap);
            int32_t next = 0;
            const int32_t from = pconvPixmap->boundedHorz(static_cast<int32_t>(c));
            const int32_t at = find1Peak(h, from, endGate, 1, level, amplitude / 100.0, 5, 4, next);
            if (at > 0) {
                v = at;
                q = QUAL_GOOD;
            }
        }
    }
    store(MEAS_MCROSS3, v, q);
    *qual = q;
    return v;
}

// A period is two unit intervals. It is measured from the first to the third crossing where there
// is a third, else taken as twice the distance to the second: columns 100 and 300, or 100 and 200,
// both give 200 columns.
double PixmapNRZ_Measurements::meas_period(Qual* qual)
{
    Qual q1 = QUAL_NOTYETCOMPUTED, q2 = QUAL_NOTYETCOMPUTED, q3 = QUAL_NOTYETCOMPUTED;
    const double m1 = obtain(MEAS_MCROSS1, q1);
    const double dt = horzScale();
    double v = dblNAN();
    Qual q;
    if (!nrzValid(q1)) {
        q = QUAL_NO_MIDREF_CROSS;
    } else {
        const double m3 = obtain(MEAS_MCROSS3, q3);
        if (nrzValid(q3)) {
            v = (m3 - m1) * dt;
            // Both limits, 16 columns here and 8 for half a period below, stand for the same
            // period of 16 columns.
            q = m3 - m1 < 16.0 ? QUAL_LOW_RESOLUTION : subQFn(q3, q1);
        } else {
            const double m2 = obtain(MEAS_MCROSS2, q2);
            if (nrzValid(q2)) {
                v = 2.0 * (m2 - m1) * dt;
                q = m2 - m1 < 8.0 ? QUAL_LOW_RESOLUTION : subQFn(q2, q1);
            } else {
                q = QUAL_NO_PERIOD;
            }
        }
    }
    if (!nrzValid(q))
        v = dblNAN();
    store(MEAS_PERIOD, v, q);
    *qual = q;
    return v;
}

// ---- Jitter ----

double PixmapNRZ_Measurements::meas_jitter(Qual* qual)
{
    // The window is fetched below, not obtained, so it must have been stored first.
    doEdgeCharacterization();
    Qual q1 = QUAL_NOTYETCOMPUTED, qw = QUAL_NOTYETCOMPUTED;
    const double t1 = obtain(MEAS_tCross1Mean, q1);
    const double left = fetchMeasValues(MEAS_CROSS1_WIN_LEFT);
    qw = fetchMeasQuals(MEAS_CROSS1_WIN_LEFT);
    // The stored window belongs to the first crossing if it starts left of that crossing's column.
    // Without a valid first crossing its own entries are taken, so that their qualifier is the one
    // reported.
    const bool first = !nrzValid(q1) || (qw != QUAL_NOTYETCOMPUTED && left < pconvPixmap->getXIndexAtTime(t1));
    Qual qp = QUAL_NOTYETCOMPUTED, qr = QUAL_NOTYETCOMPUTED, qn = QUAL_NOTYETCOMPUTED;
    double pk = obtain(first ? MEAS_tCross1PkPk : MEAS_tCross2PkPk, qp);
    double rms = obtain(first ? MEAS_tCross1Sigma : MEAS_tCross2Sigma, qr);
    double npts = obtain(first ? MEAS_tCross1Npts : MEAS_tCross2Npts, qn);
    // Location 1 asks for the jitter at the reference level instead of at the crossing.
    if (nrzValid(qp) && penvEnvironment != nullptr && penvEnvironment->getJitterLocation() == 1) {
        Qual qR = QUAL_NOTYETCOMPUTED, qX = QUAL_NOTYETCOMPUTED;
        const double R = obtain(MEAS_REFLEVEL, qR);
        const double X = obtain(MEAS_MREF, qX);
        const double rowUnits = std::fabs(pconvPixmap->unitsPerSampleGet());
        // Closer than one row, the two levels cannot be told apart on the map, and the crossing's
        // own figures are used.
        if (std::fabs(R - X) >= rowUnits) {
            // The spread of the edges where they cross the user's level.
            const auto a = static_cast<int32_t>(fetchMeasValues(MEAS_CROSS1_WIN_LEFT));
            const auto b = static_cast<int32_t>(fetchMeasValues(MEAS_CROSS1_WIN_RIGHT));
            Statware_Histogram h(pconvPixmap);
            h.makeHistogram(a, b, R, R, 1, HISTmode_horizontal);
            double mean = 0.0;
            qr = doHistogramCharacterization(h, static_cast<int32_t>(possibleFancyPoints()),
                                             pconvPixmap->boundedHorz(a), pconvPixmap->boundedHorz(b), mean, pk,
                                             rms, npts, QUAL_GOOD);
            if (!nrzValid(qr))
                rms = dblNAN();
            // The stored band follows the level that was measured.
            store(MEAS_CROSS1_BAND_TOP, R, QUAL_GOOD);
            store(MEAS_CROSS1_BAND_BOTTOM, R, QUAL_GOOD);
        }
    }
    store(MEAS_PKPK_JITTER, pk, qp);
    store(MEAS_RMS_JITTER, rms, qr);
    // This replaces the value stored with the first crossing, so it agrees with the crossing and
    // level used here.
    store(MEAS_sixSigmaJitter, 6.0 * rms, qr);
    store(MEAS_NPTS_JITTER, npts, qn);
    *qual = qp;
    return pk;
}

// ---- The DK measurements ----

double PixmapNRZ_Measurements::calcMeasurement(MathMeas_MeasName name, Qual* qual, Measurements* second)
{
    // doDKmeas leaves the edge columns in the result list. If it settled name itself, as it does
    // for the jitter when the level is not valid, that entry is the answer; otherwise the base
    // class carries on.
    if (DKmeasurementSet.has(name)) {
        bNrzState = doDKmeas();
        const Qual q = fetchMeasQuals(name);
        if (q != QUAL_NOTYETCOMPUTED) {
            *qual = q;
            return fetchMeasValues(name);
        }
    }
    return Measurements::calcMeasurement(name, qual, second);
}

// Adds the gate, the high and low references and a tolerance of one percent of the amplitude to
// the base class's search. The middle level is left to the caller: doDKmeas passes the crossing
// level, meas_Iduty the level halfway between the references.
void PixmapNRZ_Measurements::hmlCrossings(HML_DATA& data, double mid)
{
    Qual q = QUAL_NOTYETCOMPUTED;
    const double high = obtain(MEAS_HREF, q);
    const double low = obtain(MEAS_LREF, q);
    const double amplitude = obtain(MEAS_refAmplitude, q);
    int32_t start = 0, end = 0;
    getStartGateIndex(start);
    getEndGateIndex(end);
    Pixmap_Measurements::hmlCrossings(data, pconvPixmap->boundedHorz(start), pconvPixmap->boundedHorz(end), high,
                                      mid, low, amplitude / 100.0, 5, 4);
}

// Finds the columns where the rising and the falling edge pass the high and low references and
// stores them for edgeTime, which fetches them and does not search itself. The return value
// becomes bNrzState: whether both edges were found, or the old state if nothing was searched.
unsigned char PixmapNRZ_Measurements::doDKmeas()
{
    // Once the first crossing's column is known, the edges are not searched again.
    if (fetchMeasQuals(MEAS_MCROSS1) != QUAL_NOTYETCOMPUTED)
        return bNrzState;
    Qual qx = QUAL_NOTYETCOMPUTED;
    const double x = obtain(MEAS_MREF, qx);
    if (!nrzValid(qx)) {
        for (MathMeas_MeasName n : {MEAS_RISE_HIGH_INDEX, MEAS_RISE_LOW_INDEX, MEAS_FALL_HIGH_INDEX,
                                    MEAS_FALL_LOW_INDEX, MEAS_RMS_JITTER, MEAS_sixSigmaJitter, MEAS_PKPK_JITTER,
                                    MEAS_pCross1Mean})
            store(n, dblNAN(), qx);
        return bNrzState;
    }
    HML_DATA d{};
    hmlCrossings(d, x);
    auto column = [this](MathMeas_MeasName n, int32_t c) {
        // A negative column means that the edge does not pass this level inside the gate.
        if (c < 0)
            store(n, dblNAN(), QUAL_NO_WAVEFORM);
        else
            store(n, c, QUAL_GOOD);
    };
    column(MEAS_RISE_LOW_INDEX, d.lLowRise);
    column(MEAS_RISE_HIGH_INDEX, d.lHighRise);
    column(MEAS_FALL_HIGH_INDEX, d.lHighFall);
    column(MEAS_FALL_LOW_INDEX, d.lLowFall);
    switch (d.sEdgeType) {
    case 0: pqmlResults->lCross1Polarity = '-'; break;
    case 1: pqmlResults->lCross1Polarity = '+'; break;
    case -1: pqmlResults->lCross1Polarity = '?'; break;
    default: NRZ_ASSERT(!"edge type of the eye's crossings"); break;
    }
    return d.bBothEdges ? 1 : 0;
}

// ---- Crossing percent ----

double PixmapNRZ_Measurements::meas_crossPercent(Qual* qual)
{
    Qual qx = QUAL_NOTYETCOMPUTED, qb = QUAL_NOTYETCOMPUTED, qt = QUAL_NOTYETCOMPUTED;
    const double x = obtain(MEAS_MREF, qx);
    const double b = obtain(MEAS_PBASE, qb);
    // Fetching is enough, as obtaining MEAS_MREF above has stored the crossing level's qualifier.
    Qual q = subQFn(fetchMeasQuals(MEAS_pCross1Mean), qb);
    double v = dblNAN();
    if (nrzValid(q)) {
        q = subQFn(q, qb);
        const double t = obtain(MEAS_PTOP, qt);
        // The crossing's height as a share of the eye's: a base of 0.1, a top of 1.1 and a
        // crossing at 0.6 give 50 percent.
        v = (x - b) / (t - b) * 100.0;
        // A top clipped above together with a base clipped below makes the eye's height clipped on
        // both sides, a case stated here and not left to subQFn.
        const Qual divisor = qt == QUAL_CLIP_POSITIVE && qb == QUAL_CLIP_NEGATIVE ? QUAL_CLIP_BOTH : subQFn(qt, qb);
        q = divQPPFn(q, divisor);
    }
    if (!nrzValid(q))
        v = dblNAN();
    store(MEAS_CROSSING_PERCENT, v, q);
    *qual = q;
    return v;
}

// ---- Duty-cycle distortion ----

double PixmapNRZ_Measurements::meas_cycleDistortion(Qual* qual)
{
    Qual q1 = QUAL_NOTYETCOMPUTED, q2 = QUAL_NOTYETCOMPUTED;
    const double t2 = obtain(MEAS_tCross2Mean, q2);
    const double t1 = obtain(MEAS_tCross1Mean, q1);
    // Time and percentage are stored together on failure, so neither stays uncomputed.
    auto failWith = [&](Qual q) {
        store(MEAS_DCD_TIME, dblNAN(), q);
        store(MEAS_DCD_PERCENT, dblNAN(), q);
        *qual = q;
        return dblNAN();
    };
    if (!nrzValid(q2))
        return failWith(q2);
    Qual qx = QUAL_NOTYETCOMPUTED, qR = QUAL_NOTYETCOMPUTED;
    const double X = obtain(MEAS_pCross1Mean, qx);
    const double R = obtain(MEAS_REFLEVEL, qR);
    Pixmap_Conversions_Strategy* s = pconvPixmap;
    const double rowUnits = std::fabs(s->unitsPerSampleGet());
    double value = 0.0;
    Qual q = q2;
    // With the reference within one row of the crossing, both edges pass it at the crossing
    // itself: both times are t1 and the distortion is 0.
    if (!nrzValid(q1) || std::fabs(R - X) < rowUnits) {
        store(MEAS_DCD_RISE_CROSS, t1, q2);
        store(MEAS_DCD_FALL_CROSS, t1, q2);
    } else {
        int32_t gateStart = 0, gateEnd = 0;
        getStartGateIndex(gateStart);
        getEndGateIndex(gateEnd);
        gateStart = s->boundedHorz(gateStart);
        gateEnd = s->boundedHorz(gateEnd);
        const auto c1 = static_cast<int32_t>(std::lround(s->getXIndexAtTime(t1)));
        const auto c2 = static_cast<int32_t>(std::lround(s->getXIndexAtTime(t2)));
        // The crossing times come back to columns through the record's
        // trigger-time offset, which the histograms that found them did not
        // apply: crossings beyond the gate leave nothing to search.
        if (c1 > gateEnd || c2 > gateEnd)
            return failWith(q2);
        // The search keeps within one unit interval of the middle. Crossings at columns 100 and
        // 200 give ui 100, mid 150, lo 50 and hi 250, cut to the gate.
        const int32_t ui = c2 - c1, mid = (c1 + c2) / 2;
        const int32_t lo = std::max(gateStart, mid - ui), hi = std::min(gateEnd, mid + ui);
        Qual qv = QUAL_NOTYETCOMPUTED;
        const double maxV = obtain(MEAS_MAXVALID, qv);
        const double minV = obtain(MEAS_MINVALID, qv);

        // The narrowest column range about the first crossing that holds hits.
        Statware_Histogram hv(pconvPixmap);
        bool found = false;
        // The range grows by one column on each side until it holds hits, which keeps it as close
        // to the crossing as the data allows.
        for (int32_t k = 0; c1 - k > lo; ++k) {
            hv.makeHistogram(c1 - k, c1 + k, maxV, minV, 5, HISTmode_vertical);
            if (hv.sampleTotal != 0) {
                found = true;
                break;
            }
        }
        // A cluster of fewer than 64 hits is too thin to find its edges.
        if (!found || hv.sampleTotal <= 63)
            return failWith(q2);
        // Half the height searched for the cluster's peak: the crossing level's sigma if known,
        // else five percent of the amplitude.
        const double half = fetchMeasQuals(MEAS_pCross1Sigma) != QUAL_NOTYETCOMPUTED
                                ? fetchMeasValues(MEAS_pCross1Sigma)
                                : fetchMeasValues(MEAS_refAmplitude) * 0.05;
        const auto nb = static_cast<int32_t>(std::lround(half / std::fabs(hv.unitsPerBin)));
        const int32_t xr = s->unitsToBins(X);
        const int32_t from = std::max(0, xr - nb), to = std::min(ROWS_IN_PIXMAP_GRID - 1, xr + nb);
        int32_t p = from;
        for (int32_t row = from; row <= to; ++row)
            if (hv.counts[row] > hv.counts[p])
                p = row;
        const uint64_t p16 = hv.counts[p] >> 4;
        int32_t upper = p, lower = p;
        // Only the side facing the reference matters. The walk ends at the first row with a
        // sixteenth of the peak or less and keeps the emptiest row before it: with a peak of 160,
        // counts of 90, 40, 12 and 8 leave upper on the 12.
        if (R >= X) {
            for (int32_t row = p + 1; row < hv.lastBin && hv.counts[row] > p16; ++row)
                if (upper == p || hv.counts[row] < hv.counts[upper])
                    upper = row;
        } else {
            for (int32_t row = p - 1; row > hv.firstBin && hv.counts[row] > p16; --row)
                if (lower == p || hv.counts[row] < hv.counts[lower])
                    lower = row;
        }
        // A reference inside the cluster is moved out to its edge.
        const double L = R >= X ? std::max(R, s->binsToUnits(upper)) : std::min(R, s->binsToUnits(lower));
        Qual qh = QUAL_NOTYETCOMPUTED, ql = QUAL_NOTYETCOMPUTED;
        const double refHigh = obtain(MEAS_refHigh, qh);
        const double refLow = obtain(MEAS_refLow, ql);
        // The cluster must lie strictly between the reference levels, or there is no free stretch
        // of edge left to measure on.
        if (!(lower > s->unitsToBins(refLow) && upper < s->unitsToBins(refHigh)))
            return failWith(q2);

        int32_t off = 0;
        Qual qs = QUAL_NOTYETCOMPUTED;
        const double sigma1 = obtain(MEAS_tCross1Sigma, qs);
        if (nrzValid(qs)) {
            // The searches reach past the crossing by one sigma, turned into columns, but not
            // beyond lo and hi: 3 ps at 1 ps per column gives 3.
            off = static_cast<int32_t>(std::lround(sigma1 / horzScale()));
            if (c1 - off < lo)
                off = c1 - lo;
            if (c2 + off > hi)
                off = hi - c2;
        }
        Qual qa = q1, qb = q1;
        Statware_Histogram hb(pconvPixmap);
        int32_t next = 0;
        int32_t a1 = find1Peak(hb, std::max(lo, 0), std::max(c1 + off, 0), 1, L, rowUnits, 5, 4, next);
        if (a1 < 0) {
            // The rising crossing one unit interval on, brought back.
            a1 = force1Peak(hb, std::max(mid, 0), std::max(c2 + off, 0), L, rowUnits, 5);
            if (a1 < 0) {
                qa = QUAL_NO_WAVEFORM;
            } else {
                a1 -= ui;
                // Only a good qualifier is lowered; one that already says more is kept.
                if (qa == QUAL_GOOD)
                    qa = QUAL_LOW_RESOLUTION;
            }
        }
        int32_t b1 = find1Peak(hb, std::max(c1 - off, 0), std::max(mid, 0), -1, L, rowUnits, 5, 4, next);
        if (b1 < 0) {
            // If no peak is found, the same columns are tried once more with force1Peak, and the
            // result is marked as of low resolution.
            b1 = force1Peak(hb, std::max(c1 - off, 0), std::max(mid, 0), L, rowUnits, 5);
            if (b1 < 0)
                qb = QUAL_NO_WAVEFORM;
            else if (qb == QUAL_GOOD)
                qb = QUAL_LOW_RESOLUTION;
        }
        // For an edge that was not found the column is negative and its time means nothing; qa or
        // qb marks it, and it becomes NaN before it is stored.
        double Ta = s->getTimeAtXIndex(a1), Tb = s->getTimeAtXIndex(b1);
        if (L != R) {
            // Along the edge's line to the crossing, from L back to R.
            if (nrzValid(qa)) {
                // L differs from R only when it was moved away from X, so X - L is not zero. With
                // X at 0.5, L at 0.7 and R at 0.6 the factor is 0.5, halfway from the time found
                // to t1.
                Ta += (t1 - Ta) * (R - L) / (X - L);
                qa = QUAL_LOW_RESOLUTION;
            }
            if (nrzValid(qb)) {
                Tb += (t1 - Tb) * (R - L) / (X - L);
                qb = QUAL_LOW_RESOLUTION;
            }
        }
        q = subQFn(qb, qa);
        value = nrzValid(q) ? Tb - Ta : dblNAN();
        // An edge brought back to before the window is reported one bit interval later, and the
        // other follows if it still fits. The distortion is already worked out, so it does not
        // change.
        if (a1 < lo) {
            Ta += t2 - t1;
            if (nrzValid(qa) && b1 + ui < hi)
                Tb += t2 - t1;
        }
        if (!nrzValid(qa))
            Ta = dblNAN();
        if (!nrzValid(qb))
            Tb = dblNAN();
        // Below the crossing the rising edge passes the level before the crossing and the falling
        // edge after it; above the crossing it is the other way round.
        store(R < X ? MEAS_DCD_RISE_CROSS : MEAS_DCD_FALL_CROSS, Ta, qa);
        store(R < X ? MEAS_DCD_FALL_CROSS : MEAS_DCD_RISE_CROSS, Tb, qb);
    }
    store(MEAS_DCD_TIME, value, q);
    const Qual qd = divQPPFn(q, subQFn(q2, q1));
    // The distortion as a share of the bit interval: 5 ps in 100 ps is 5 percent.
    store(MEAS_DCD_PERCENT, nrzValid(qd) ? value / (t2 - t1) * 100.0 : dblNAN(), qd);
    *qual = q;
    return value;
}

// ---- Optical modulation amplitude ----

double PixmapNRZ_Measurements::meas_oma(Qual* qual)
{
    Qual q1 = QUAL_NOTYETCOMPUTED;
    const double t1 = obtain(MEAS_tCross1Mean, q1);
    if (!nrzValid(q1)) {
        store(MEAS_PTOP, dblNAN(), q1);
        store(MEAS_PBASE, dblNAN(), q1);
    } else {
        // The levels as the hits at the eye crossing show them.
        Qual q2 = QUAL_NOTYETCOMPUTED, qMax = QUAL_NOTYETCOMPUTED, qMin = QUAL_NOTYETCOMPUTED;
        const double t2 = obtain(MEAS_tCross2Mean, q2);
        // Half the width of the slice about the crossing: one percent of the bit interval in all,
        // so 0.5 ps on each side for 100 ps. Without a second crossing the slice is five columns
        // wide.
        const double w = (nrzValid(q2) ? (t2 - t1) * 0.01 : horzScale() * 5.0) * 0.5;
        const double maxV = obtain(MEAS_MAXVALID, qMax);
        const double minV = obtain(MEAS_MINVALID, qMin);
        Pixmap_Conversions_Strategy* s = pconvPixmap;
        Statware_Histogram h(pconvPixmap);
        h.makeHistogram(static_cast<int32_t>(s->getXIndexAtTime(t1 - w)), static_cast<int32_t>(s->getXIndexAtTime(t1 + w)),
                        maxV, minV, 1, HISTmode_vertical);
        const int32_t xr = s->unitsToBins(fetchMeasValues(MEAS_pCross1Mean));
        // The thinnest rows above and below the crossing level part the hits of the crossing from
        // those of the two levels, so the edges passing through do not pull the means inwards.
        const int32_t upperValley = h.findMinima(xr, h.lastBin, '?');
        const int32_t lowerValley = h.findMinima(h.firstBin, xr, '?');
        const int32_t fancy = static_cast<int32_t>(possibleFancyPoints());
        double mean = 0.0, span = 0.0, sigma = 0.0;
        Qual q = doHistogramCharacterization(h, fancy, upperValley, h.lastBin, mean, span, sigma, qMax);
        store(MEAS_PTOP, nrzValid(q) ? mean : dblNAN(), q);
        q = doHistogramCharacterization(h, fancy, h.firstBin, lowerValley, mean, span, sigma, qMin);
        store(MEAS_PBASE, nrzValid(q) ? mean : dblNAN(), q);
    }
    // The levels are stored before this call on both paths. They replace what MEAS_PTOP and
    // MEAS_PBASE held, which meas_crossPercent reads too.
    return Measurements::meas_oma(qual);
}

// ---- Rise and fall ----

double PixmapNRZ_Measurements::edgeTime(bool rising, Qual* qual)
{
    const MathMeas_MeasName name = rising ? MEAS_RISE : MEAS_FALL;
    auto finish = [&](double v, Qual q) {
        if (!nrzValid(q))
            v = dblNAN();
        store(name, v, q);
        *qual = q;
        return v;
    };
    Qual qh = QUAL_NOTYETCOMPUTED, ql = QUAL_NOTYETCOMPUTED;
    if (obtain(MEAS_HREF, qh) < obtain(MEAS_LREF, ql))
        return finish(dblNAN(), QUAL_HIGHREF_BELOW_LOWREF);
    // A rising edge is timed from the low reference to the high one, a falling edge from high to
    // low.
    const MathMeas_MeasName from = rising ? MEAS_RISE_LOW_INDEX : MEAS_FALL_HIGH_INDEX;
    const MathMeas_MeasName to = rising ? MEAS_RISE_HIGH_INDEX : MEAS_FALL_LOW_INDEX;
    // These are only fetched, so doDKmeas must have run; calcMeasurement sees to that for
    // MEAS_RISE and MEAS_FALL.
    const Qual qs = fetchMeasQuals(from), qe = fetchMeasQuals(to);
    if (!nrzValid(qs))
        return finish(dblNAN(), QUAL_NO_ARM_CROSS);
    if (!nrzValid(qe))
        return finish(dblNAN(), QUAL_NO_TRIGGER_CROSS);
    const double start = fetchMeasValues(from), end = fetchMeasValues(to);
    Qual qa = QUAL_NOTYETCOMPUTED;
    const double amplitude = obtain(MEAS_refAmplitude, qa);
    Qual q;
    // The amplitude is judged first, so its warning wins over an edge of less than two columns.
    if (amplitude < 50.0 * pconvPixmap->getY_UnitsPerDL())
        q = QUAL_LOW_AMPLITUDE_WARNING;
    else if (end - start < 2.0)
        q = QUAL_LOW_RESOLUTION;
    else
        q = subQFn(qe, qs);
    double v = (end - start) * horzScale();
    if (v < 0.0) {
        // The edge found belongs to the next unit interval.
        Qual q1 = QUAL_NOTYETCOMPUTED, q2 = QUAL_NOTYETCOMPUTED;
        const double t2 = obtain(MEAS_tCross2Mean, q2);
        const double t1 = obtain(MEAS_tCross1Mean, q1);
        const Qual qi = subQFn(q2, q1);
        if (nrzValid(qi)) {
            // A start at column 190 and an end at 110, at 1 ps per column, give -80 ps; a bit
            // interval of 100 ps makes that 20 ps. If the result is still negative, the two
            // columns do not belong together.
            v += t2 - t1;
            q = addQFn(qi, q);
        }
        if (v < 0.0)
            return finish(dblNAN(), QUAL_NO_WAVEFORM);
    }
    return finish(v, q);
}

double PixmapNRZ_Measurements::meas_rise(Qual* qual) { return edgeTime(true, qual); }
double PixmapNRZ_Measurements::meas_fall(Qual* qual) { return edgeTime(false, qual); }

// ---- Duty cycle ----

double PixmapNRZ_Measurements::meas_Iduty(MathMeas_MeasName name, Qual* qual)
{
    auto finish = [&](double v, Qual q) {
        store(name, v, q);
        *qual = q;
        return v;
    };
    Qual qh = QUAL_NOTYETCOMPUTED, ql = QUAL_NOTYETCOMPUTED;
    const double high = obtain(MEAS_refHigh, qh);
    const double low = obtain(MEAS_refLow, ql);
    // Without both reference levels there is no middle level to search at.
    if (!nrzValid(subQFn(qh, ql)))
        return finish(dblNAN(), QUAL_NO_WAVEFORM);
    HML_DATA d{};
    hmlCrossings(d, (high + low) / 2.0);
    // A second crossing of the middle level is required before the fixed result is given; a
    // negative column means there was none.
    if (d.lMid2 < 0)
        return finish(dblNAN(), QUAL_NO_WAVEFORM);
    // On an eye the third crossing lies one unit interval after the second:
    // both duty cycles are a half.
    return finish(50.0, QUAL_GOOD);
}

double PixmapNRZ_Measurements::meas_pduty(Qual* qual) { return meas_Iduty(MEAS_PDUTY, qual); }
double PixmapNRZ_Measurements::meas_nduty(Qual* qual) { return meas_Iduty(MEAS_NDUTY, qual); }

double PixmapNRZ_Measurements::meas_vecp(Measurements*, Qual* qual)
{
    // A pixel map has no vector signal to measure it on.
    store(MEAS_VECP, dblNAN(), QUAL_NO_WAVEFORM);
    *qual = QUAL_NO_WAVEFORM;
    return dblNAN();
}
