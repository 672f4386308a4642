// The RZ eye: one pulse a bit, the crossings found on the vector surrogate and
// confirmed on the map, the levels of the high and low bits, the crossing
// statistics of the pulse's two edges, the suppression of the ones inside the
// return-to-zero gap and the symmetry of the pulse.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "measurements/mathmeas_statcross.h"
#include "measurements/mathmeas_hysteresis_scope.h"
#include "measurements/meas_library.h"

namespace {

// The range starts at a good result and ends at the last clipping warning, so a value in doubt
// still counts as usable. Not-yet-computed lies below it and the errors lie above it.
constexpr bool rzUsable(Qual q) { return q >= QUAL_GOOD && q <= QUAL_CLIP_BOTH; }

char oppositeOf(char polarity) { return polarity == '+' ? '-' : (polarity == '-' ? '+' : '?'); }

}  // namespace

// ---- Crossings ----

double PixmapRZ_Measurements::genxcross(char* polarity, double level, double start, double end, int32_t direction,
                                        Qual levelQual, Qual* qual)
{
    double position = 0.0;
    bool second = false;
    // An answer from cachedMidCrossing skips the surrogate and the map. Unless it is a second
    // crossing, the caller's polarity is replaced by that of the first.
    if (cachedMidCrossing(*polarity, level, start, end, direction, position, *qual, second)) {
        if (!second)
            *polarity = static_cast<char>(getCross1Polarity());
        return position;
    }
    Measurements* surrogate = getpmeasVectorSurrogate(1);
    if (surrogate == nullptr) {
        *qual = QUAL_SYSTEM_ERROR;
        return dblNAN();
    }
    Qual out = QUAL_NOTYETCOMPUTED;
    const double x = surrogate->genxcross(polarity, level, start, end, direction, levelQual, &out);
    const double refined = findEdge(*polarity, static_cast<int32_t>(std::lround(start)),
                                    static_cast<int32_t>(std::lround(end)), out, level, x);
    *qual = out;
    return refined;
}

double PixmapRZ_Measurements::genxcross(char polarity, double level, double start, double end, int32_t direction,
                                        Qual levelQual, Qual* qual)
{
    return genxcross(&polarity, level, start, end, direction, levelQual, qual);
}

// Checks the surrogate's crossing x against the map's hits near the level. When they agree it
// returns the mean column of those hits and leaves qual alone; otherwise it returns x with qual
// lowered to an uncertain edge. An already unusable qual passes straight through.
double PixmapRZ_Measurements::findEdge(char polarity, int32_t from, int32_t to, Qual& qual, double level, double x)
{
    if (!rzUsable(qual))
        return x;
    const float h = penvEnvironment != nullptr ? penvEnvironment->getHysteresis() : 0.0f;
    Qual qa = QUAL_NOTYETCOMPUTED, qh = QUAL_NOTYETCOMPUTED, ql = QUAL_NOTYETCOMPUTED;
    const double a = obtain(MEAS_refAmplitude, qa);
    const double high = obtain(MEAS_refHigh, qh);
    const double low = obtain(MEAS_refLow, ql);
    // Half the hysteresis, scaled to the amplitude. With an amplitude of 200 and a hysteresis of
    // 0.1 the margin is 10, so between levels 0 and 200 the crossing level must lie above 10 and
    // below 190.
    const double margin = a * h * 0.5;
    // Too near a bit level, the band of the edge's own neighbours would reach it.
    if (!rzUsable(qa) || !(low + margin < level && level < high - margin)) {
        // A NaN high, low or level also ends here, because the comparison is negated.
        qual = QUAL_UNCERTAIN_EDGE;
        return x;
    }
    // Used without a null test: genxcross and edgeTime both return before calling here when there
    // is no surrogate.
    Measurements* surrogate = getpmeasVectorSurrogate(1);
    const char opposite = oppositeOf(polarity);
    double left = from, right = to;
    bool leftFound = false, rightFound = false;
    {
        // The block limits the halved hysteresis to the search for neighbours, which are crossings
        // of the opposite polarity. Where none is found, from or to stays the limit on that side.
        HysteresisScope halved(penvEnvironment, h * 0.5f);
        Qual q = QUAL_NOTYETCOMPUTED;
        double c = surrogate->genxcross(opposite, level, from, x, -1, QUAL_GOOD, &q);
        if (rzUsable(q)) {
            leftFound = true;
            left = c;
            Qual q2 = QUAL_NOTYETCOMPUTED;
            c = surrogate->genxcross(opposite, level, left, x, 1, QUAL_GOOD, &q2);
            if (rzUsable(q2))
                left = c;
        }
        q = QUAL_NOTYETCOMPUTED;
        c = surrogate->genxcross(opposite, level, x, to, 1, QUAL_GOOD, &q);
        if (rzUsable(q)) {
            rightFound = true;
            right = c;
            Qual q2 = QUAL_NOTYETCOMPUTED;
            c = surrogate->genxcross(opposite, level, x, right, -1, QUAL_GOOD, &q2);
            if (rzUsable(q2))
                right = c;
        }
    }
    // Counts hits per column in a thin band, one percent of the amplitude either side of the
    // level: 98 to 102 for a level of 100 and an amplitude of 200. The return value is the highest
    // column count.
    Statware_Histogram hist(pconvPixmap);
    const uint64_t peak = hist.makeHistogram(static_cast<int32_t>(left), static_cast<int32_t>(right), level + a / 100.0,
                                             level - a / 100.0, 1, HISTmode_horizontal);
    const auto xc = static_cast<int32_t>(x);
    // Looks for the emptiest spot on either side of x. With a neighbour found, '?' makes
    // findMinima trim sparse columns at both ends; without one, '+' on the left and '-' on the
    // right settle ties towards x.
    const int32_t vl = hist.findMinima(static_cast<int32_t>(left), xc, leftFound ? '?' : '+');
    const int32_t vr = hist.findMinima(xc, static_cast<int32_t>(right), rightFound ? '?' : '-');
    // Both valleys must hold less than a quarter of the peak, or the edge's hits are not separated
    // from its neighbours'. With a peak of 400, a valley of 99 passes and one of 100 fails.
    const uint64_t quarter = peak >> 2;
    if (vl >= 0 && vr >= 0 && hist.counts[vl] < quarter && hist.counts[vr] < quarter) {
        double mean = 0.0, span = 0.0, sigma = 0.0;
        const Qual qc = doHistogramCharacterization(hist, 2, vl, vr, mean, span, sigma, QUAL_GOOD);
        if (qc == QUAL_GOOD) {
            // Mean and sigma are on the time axis, so both are brought to columns before the
            // comparison with x. With a sigma of 4 and a scale of 2 per column, the mean may lie
            // up to 6 columns from x.
            const double column = pconvPixmap->getXIndexAtTime(mean);
            if (std::fabs(column - x) <= 3.0 * (sigma / horzScale()))
                return column;
        }
    }
    qual = QUAL_UNCERTAIN_EDGE;
    return x;
}

// Finds three successive mid-reference crossings of alternating polarity, each later search
// starting at the crossing before it. The three getters below share this run: whichever is asked
// first fills the slots for the others.
void PixmapRZ_Measurements::findMCross123()
{
    Qual qm = QUAL_NOTYETCOMPUTED, qs = QUAL_NOTYETCOMPUTED, qe = QUAL_NOTYETCOMPUTED;
    const double level = obtain(MEAS_MREF, qm);
    const double start = obtain(MEAS_STARTGATE, qs);
    const double end = obtain(MEAS_ENDGATE, qe);
    char polarity = '?';
    Qual q1 = QUAL_NOTYETCOMPUTED, q2 = QUAL_NO_MIDREF_CROSS, q3 = QUAL_NO_MIDREF_CROSS;
    double m1 = genxcross(&polarity, level, start, end, 1, qm, &q1);
    double m2 = dblNAN(), m3 = dblNAN();
    pqmlResults->lCross1Polarity = polarity;
    if (rzUsable(q1)) {
        const char opposite = polarity == '+' ? '-' : '+';
        m2 = genxcross(opposite, level, m1, end, 1, qm, &q2);
        if (rzUsable(q2)) {
            m3 = genxcross(polarity, level, m2, end, 1, qm, &q3);
            if (qualIsWarning(q1) && q2 == QUAL_GOOD && q3 == QUAL_GOOD) {
                // A doubtful first crossing gives way to three clean ones after it.
                Qual q4 = QUAL_NOTYETCOMPUTED;
                const double m4 = genxcross(opposite, level, m3, end, 1, qm, &q4);
                if (q4 == QUAL_GOOD) {
                    // Everything moves up by one and the stored polarity flips with it. Crossings
                    // at 10 (in doubt), 60, 110 and 160 are stored as 60, 110 and 160; without a
                    // clean fourth, the first three stay.
                    pqmlResults->lCross1Polarity = opposite;
                    m1 = m2;
                    m2 = m3;
                    m3 = m4;
                    q1 = q2;
                    q2 = q3;
                    q3 = QUAL_GOOD;
                }
            }
        } else {
            q3 = QUAL_NO_SECOND_MIDREF_CROSS;
        }
    }
    store(MEAS_MCROSS1, m1, q1);
    store(MEAS_MCROSS2, m2, q2);
    store(MEAS_MCROSS3, m3, q3);
}

double PixmapRZ_Measurements::meas_mcross1(Qual* qual)
{
    // Not-yet-computed is the sign that findMCross123 has not run. A failed search stores its
    // error, so it is not repeated on the next call.
    if (fetchMeasQuals(MEAS_MCROSS1) == QUAL_NOTYETCOMPUTED)
        findMCross123();
    *qual = fetchMeasQuals(MEAS_MCROSS1);
    return fetchMeasValues(MEAS_MCROSS1);
}

double PixmapRZ_Measurements::meas_mcross2(Qual* qual)
{
    if (fetchMeasQuals(MEAS_MCROSS2) == QUAL_NOTYETCOMPUTED)
        findMCross123();
    *qual = fetchMeasQuals(MEAS_MCROSS2);
    return fetchMeasValues(MEAS_MCROSS2);
}

double PixmapRZ_Measurements::meas_mcross3(Qual* qual)
{
    if (fetchMeasQuals(MEAS_MCROSS3) == QUAL_NOTYETCOMPUTED)
        findMCross123();
    *qual = fetchMeasQuals(MEAS_MCROSS3);
    return fetchMeasValues(MEAS_MCROSS3);
}

// ---- Bit interval and reference levels ----

double PixmapRZ_Measurements::meas_bitInterval(Qual* qual)
{
    Qual q1 = QUAL_NOTYETCOMPUTED, q3 = QUAL_NOTYETCOMPUTED;
    const double m3 = obtain(MEAS_MCROSS3, q3);
    const double m1 = obtain(MEAS_MCROSS1, q1);
    double v = dblNAN();
    Qual q = q3;
    // The first and third crossings have the same polarity, one bit apart.
    if (rzUsable(q3)) {
        v = (m3 - m1) * horzScale();
        q = subQFn(q3, q1);
        // In a bit of so few columns a one-column error weighs heavily: crossings at 100 and 112
        // give 12 columns and a low-resolution warning. A qualifier other than good is kept.
        if (q == QUAL_GOOD && m3 - m1 < 16.0)
            q = QUAL_LOW_RESOLUTION;
    }
    store(MEAS_bitInterval, v, q);
    *qual = q;
    return v;
}

double PixmapRZ_Measurements::meas_refLevels(Qual* qual)
{
    double high = dblNAN(), low = dblNAN();
    Qual q = QUAL_NOTYETCOMPUTED;
    // The low bit's qualifier tells whether the map has been searched. Later calls reuse the
    // stored levels, but still write the reference slots again and run doref.
    if (fetchMeasQuals(MEAS_pLoBit) == QUAL_NOTYETCOMPUTED) {
        Qual qmax = QUAL_NOTYETCOMPUTED, qmin = QUAL_NOTYETCOMPUTED;
        const double max = obtain(MEAS_MAX, qmax);
        const double min = obtain(MEAS_MIN, qmin);
        double ratio = dblNAN();
        if (rzUsable(qmin)) {
            int32_t gs = 0, ge = 0;
            getStartGateIndex(gs);
            getEndGateIndex(ge);
            q = pconvPixmap->findRZRefLevels(gs, ge, max, min, high, low, ratio);
        } else {
            q = qmin;
        }
        store(MEAS_pHiBit, high, q);
        store(MEAS_pLoBit, low, q);
        store(MEAS_HISTHILORATIO, ratio, q);
    } else {
        high = fetchMeasValues(MEAS_pHiBit);
        low = fetchMeasValues(MEAS_pLoBit);
        q = fetchMeasQuals(MEAS_pLoBit);
    }
    const double amplitude = std::fabs(high - low);
    store(MEAS_refLow, low, q);
    store(MEAS_refHigh, high, q);
    store(MEAS_refAmplitude, amplitude, q);
    // doref's own qualifier stays here. The caller gets that of the bit levels, so a bad reference
    // level does not spoil the amplitude.
    Qual qRef = QUAL_NOTYETCOMPUTED;
    doref(MEAS_REFLEVEL, penvEnvironment->getMReferenceMethod(), penvEnvironment->getMAbs(),
          penvEnvironment->getMRel(), &qRef);
    *qual = q;
    return amplitude;
}

// ---- Crossing statistics ----

void PixmapRZ_Measurements::doEdgeCharacterization()
{
    if (fetchMeasQuals(MEAS_tCross1Mean) != QUAL_NOTYETCOMPUTED &&
        fetchMeasQuals(MEAS_tCross2Mean) != QUAL_NOTYETCOMPUTED)
        return;
    auto rising = [&](double mean, double sigma, double extent, double count, Qual q) {
        store(MEAS_tCross1Mean, mean, q);
        store(MEAS_tCross1Sigma, sigma, q);
        store(MEAS_sixSigmaJitter, 6.0 * sigma, q);
        store(MEAS_tCross1PkPk, extent, q);
        store(MEAS_tCross1Npts, count, q);
    };
    auto falling = [&](double mean, double sigma, double extent, double count, Qual q) {
        store(MEAS_tCross2Mean, mean, q);
        store(MEAS_tCross2Sigma, sigma, q);
        store(MEAS_tCross2PkPk, extent, q);
        store(MEAS_tCross2Npts, count, q);
    };
    const double nan = dblNAN();
    Qual qm = QUAL_NOTYETCOMPUTED, qa = QUAL_NOTYETCOMPUTED;
    const double level = obtain(MEAS_MREF, qm);
    const double amplitude = obtain(MEAS_refAmplitude, qa);
    Qual qr = QUAL_NOTYETCOMPUTED, qf = QUAL_NOTYETCOMPUTED, qb = QUAL_NOTYETCOMPUTED;
    double r = 0.0, f = 0.0, bit = dblNAN();
    int32_t s = 0, e = 0;
    if (rzUsable(qm) && rzUsable(qa)) {
        Qual qs = QUAL_NOTYETCOMPUTED, qe = QUAL_NOTYETCOMPUTED;
        s = static_cast<int32_t>(obtain(MEAS_STARTGATE, qs));
        e = static_cast<int32_t>(obtain(MEAS_ENDGATE, qe));
        bit = obtain(MEAS_bitInterval, qb);
        // The falling search starts at the rising crossing, so the pair encloses one high pulse.
        // Without a rising edge it starts at the gate instead.
        r = genxcross('+', level, s, e, 1, qm, &qr);
        f = genxcross('-', level, rzUsable(qr) ? r : s, e, 1, qm, &qf);
    } else {
        qr = qf = rzUsable(qm) ? qa : qm;
    }
    if (!rzUsable(qr) && !rzUsable(qf)) {
        rising(nan, nan, nan, nan, qr);
        falling(nan, nan, nan, nan, qf);
        return;
    }

    const double dt = horzScale();
    double w = 0.0;
    int32_t a = s, b = e;
    if (rzUsable(qr) && rzUsable(qf)) {
        // w is half a bit in columns, and the window spans one bit centred on the pulse, cut to
        // the gate. A bit of 100 columns with edges at 200 and 240 gives a centre of 220 and a
        // window from 170 to 270. Without a bit interval, the pulse width takes the place of w.
        w = rzUsable(qb) ? bit / (2.0 * dt) : f - r;
        const double c = (r + f) * 0.5;
        a = static_cast<int32_t>(std::max(c - w, static_cast<double>(s)));
        b = static_cast<int32_t>(std::min(c + w, static_cast<double>(e)));
    } else if (rzUsable(qr)) {
        // The gate end stands in for a missing falling edge, and below the gate start for a
        // missing rising one, so the valley between the two can still be searched.
        f = e;
    } else {
        r = s;
    }

    const double halfBand = amplitude / 100.0;
    Statware_Histogram smooth(pconvPixmap);
    // This smoothed histogram serves to find the valleys. Its columns hold sums over five, which
    // would widen the spread, so the statistics come from the unsmoothed one built later.
    smooth.makeHistogram(a, b, level + halfBand, level - halfBand, 5, HISTmode_horizontal);
    const uint64_t* c = smooth.counts;
    auto count = [&](int32_t i) { return i >= 0 && i < MATHMEAS_HISTO_SIZE ? c[i] : UINT64_MAX; };
    // A valley scan from the centre outwards, nearest columns last; each side
    // replaces on a lower count, or also on an equal one where asked.
    auto valley = [&](int32_t centre, int32_t half, int32_t position, uint64_t minimum, bool upperEqual,
                      bool lowerEqual) {
        for (int32_t k = half - 1; k >= 1; --k) {
            const uint64_t up = count(centre + k), down = count(centre - k);
            if (upperEqual ? up <= minimum : up < minimum) {
                minimum = up;
                position = centre + k;
            }
            if (lowerEqual ? down <= minimum : down < minimum) {
                minimum = down;
                position = centre - k;
            }
        }
        return position;
    };
    const auto ri = static_cast<int32_t>(r), fi = static_cast<int32_t>(f);
    int32_t v1 = a, v3 = b;
    if (rzUsable(qr)) {
        const int32_t centre = (a + ri) / 2;
        // Valley before the rising edge. Ties go to the upper side, nearest the centre: with a at
        // 100, the edge at 140 and empty columns between them, the centre is 120 and v1 becomes
        // 121. If the span is too short to scan, v1 stays at a.
        v1 = valley(centre, (ri - a) / 2, a, count(centre), true, false);
    }
    // Valley inside the pulse, dividing the hits of the two edges. Equal counts replace on both
    // sides and the lower one is tested last, so empty columns between 140 and 180 give 159.
    int32_t v2 = valley((ri + fi) / 2, (fi - ri) / 2, (ri + fi) / 2, count((ri + fi) / 2), true, true);
    if (rzUsable(qf))
        v3 = valley((fi + b) / 2, (b - fi) / 2, b, count(b), false, true);

    Statware_Histogram plain(pconvPixmap);
    plain.makeHistogram(v1, v3, level + halfBand, level - halfBand, 1, HISTmode_horizontal);
    auto characterize = [&](int32_t from, int32_t to, double& mean, double& span, double& sigma, double& n) {
        return doHistogramCharacterization(plain, 2, from, to, mean, span, sigma, n, QUAL_GOOD);
    };
    // A result with a warning gets an extent of at least six sigma: sigma 3 with extent 12 is
    // reported as 18, while a good one keeps its 12.
    auto raised = [](double extent, double sigma, Qual q) {
        return qualIsWarning(q) && extent < 6.0 * sigma ? 6.0 * sigma : extent;
    };

    if (rzUsable(qr)) {
        double mean = 0.0, span = 0.0, sigma = 0.0, n = 0.0;
        Qual qc = characterize(v1, v2, mean, span, sigma, n);
        if (!rzUsable(qc) && qb == QUAL_GOOD && v2 + w <= e) {
            // The pulse may sit a bit later: try the window one bit on.
            const auto shift = static_cast<int32_t>(w);
            plain.makeHistogram(v1 + shift, std::max(v3, v2 + shift), level + halfBand, level - halfBand, 1,
                                HISTmode_horizontal);
            qc = characterize(v1 + shift, v2 + shift, mean, span, sigma, n);
            if (rzUsable(qc) && rzUsable(qf)) {
                f += shift;
                if (f < e) {
                    v2 += shift;
                    v3 = std::min(v3 + shift, e);
                } else {
                    qf = QUAL_NO_TRIGGER_CROSS;
                }
            }
        }
        if (!rzUsable(qc)) {
            // Without usable statistics the mean falls back to the time of the crossing itself,
            // under the failing qualifier, and the hit count is still passed on.
            rising(pconvPixmap->getTimeAtXIndex(r), nan, nan, n, qc);
        } else {
            const Qual q = qr == QUAL_GOOD ? qc : qr;
            rising(mean, sigma, raised(span, sigma, q), n, q);
        }
    } else {
        rising(nan, nan, nan, nan, qr);
    }

    if (rzUsable(qf)) {
        plain.makeHistogram(std::min(v1, v2), v3, level + halfBand, level - halfBand, 1, HISTmode_horizontal);
        double mean = 0.0, span = 0.0, sigma = 0.0, n = 0.0;
        const Qual qc = characterize(v2, v3, mean, span, sigma, n);
        if (!rzUsable(qc)) {
            falling(pconvPixmap->getTimeAtXIndex(f), nan, nan, n, qc);
        } else {
            const Qual q = qf == QUAL_GOOD ? qc : qf;
            falling(mean, sigma, raised(span, sigma, q), n, q);
        }
    } else {
        falling(nan, nan, nan, nan, qf);
    }
}

// ---- Rise and fall ----

double PixmapRZ_Measurements::meas_rise(Qual* qual) { return edgeTime(true, qual); }

double PixmapRZ_Measurements::meas_fall(Qual* qual) { return edgeTime(false, qual); }

// Takes the edge time from the surrogate, then checks both ends of the edge on the map with
// findEdge. The map's crossings replace the surrogate's only if their combined qualifier is usable
// and they come in the right order; otherwise the surrogate's value stands.
double PixmapRZ_Measurements::edgeTime(bool rising, Qual* qual)
{
    const MathMeas_MeasName name = rising ? MEAS_RISE : MEAS_FALL;
    const MathMeas_MeasName highSlot = rising ? MEAS_RISE_HIGH_INDEX : MEAS_FALL_HIGH_INDEX;
    const MathMeas_MeasName lowSlot = rising ? MEAS_RISE_LOW_INDEX : MEAS_FALL_LOW_INDEX;
    Qual qh = QUAL_NOTYETCOMPUTED, ql = QUAL_NOTYETCOMPUTED;
    const double high = obtain(MEAS_HREF, qh);
    const double low = obtain(MEAS_LREF, ql);
    if (high < low) {
        for (MathMeas_MeasName n : {highSlot, lowSlot, name})
            store(n, dblNAN(), QUAL_HIGHREF_BELOW_LOWREF);
        *qual = QUAL_HIGHREF_BELOW_LOWREF;
        return dblNAN();
    }
    Measurements* surrogate = getpmeasVectorSurrogate(1);
    if (surrogate == nullptr)
        return meas_stub(name, qual);
    Qual q = QUAL_NOTYETCOMPUTED;
    double v = surrogate->calcMeasurement(name, &q, nullptr);

    Qual qHigh = fetchMeasQuals(highSlot), qLow = fetchMeasQuals(lowSlot);
    double xHigh = fetchMeasValues(highSlot), xLow = fetchMeasValues(lowSlot);
    const char polarity = rising ? '+' : '-';
    int32_t gs = 0, ge = 0;
    getStartGateIndex(gs);
    getEndGateIndex(ge);
    if (rzUsable(qHigh))
        xHigh = findEdge(polarity, gs, ge, qHigh, high, xHigh);
    if (rzUsable(qLow))
        xLow = findEdge(polarity, gs, ge, qLow, low, xLow);
    const Qual combined = subQFn(qHigh, qLow);
    if (rzUsable(combined)) {
        const bool reversed = rising ? xHigh < xLow : xLow < xHigh;
        if (reversed) {
            // The map contradicts the surrogate's edge: keep its value, in doubt.
            for (MathMeas_MeasName n : {highSlot, lowSlot})
                if (fetchMeasQuals(n) == QUAL_GOOD)
                    setMeasQuals(n, QUAL_UNCERTAIN_EDGE);
            if (q == QUAL_GOOD)
                q = QUAL_UNCERTAIN_EDGE;
        } else {
            store(highSlot, xHigh, qHigh);
            store(lowSlot, xLow, qLow);
            // Columns become time here: a rising edge with its low crossing at 40 and its high one
            // at 52, at a scale of 2, takes 24.
            v = (rising ? xHigh - xLow : xLow - xHigh) * horzScale();
            q = combined;
        }
    }
    store(name, v, q);
    *qual = q;
    return v;
}

// ---- Suppression ratio ----

double PixmapRZ_Measurements::meas_suppressionRatio(Qual* qual)
{
    const MathMeas_MeasName results[] = {MEAS_suppressionRatio, MEAS_suppressionRatiodB, MEAS_suppressionRatioPct,
                                         MEAS_SUPPRESSED_LEVEL};
    auto fail = [&](Qual q) {
        for (MathMeas_MeasName n : results)
            store(n, dblNAN(), q);
        *qual = q;
        return dblNAN();
    };
    Qual q = QUAL_NOTYETCOMPUTED;
    const double m3 = obtain(MEAS_MCROSS3, q);
    if (!rzUsable(q)) {
        for (MathMeas_MeasName n : {MEAS_SUPPRESS_WIN_LEFT, MEAS_SUPPRESS_WIN_RIGHT})
            if (fetchMeasQuals(n) == QUAL_NOTYETCOMPUTED)
                store(n, dblNAN(), q);
        return fail(q);
    }
    Qual qmax = QUAL_NOTYETCOMPUTED, qmin = QUAL_NOTYETCOMPUTED, q0 = QUAL_NOTYETCOMPUTED, q1 = QUAL_NOTYETCOMPUTED;
    const double max = obtain(MEAS_MAXVALID, qmax);
    const double min = obtain(MEAS_MINVALID, qmin);
    const double zero = obtain(MEAS_pBaseMean, q0);
    const double m1 = obtain(MEAS_MCROSS1, q1);
    const double g = std::fabs(pconvPixmap->unitsPerSampleGet());
    const auto half = static_cast<int32_t>((m3 - m1) * 0.5);

    int32_t lo = 0, hi = 0;
    getEyeMeasurementWindow(lo, hi, MEAS_PTOP);
    Statware_Histogram eye(pconvPixmap);
    eye.makeHistogram(lo, hi, max, min, 1, HISTmode_vertical);
    // Rows above split count as ones and the rest as zeros. V below depends on the proportion of
    // the two, not on the number of hits.
    const int32_t split = eye.unitsToBins(findEyeMinima(eye, MEAS_MREF));
    uint64_t ones = 0, all = 0;
    for (int32_t row = eye.firstBin; row <= eye.lastBin; ++row) {
        all += eye.counts[row];
        if (row > split)
            ones += eye.counts[row];
    }
    const double U = static_cast<double>(ones), Z = static_cast<double>(all - ones);

    Qual qs = QUAL_NOTYETCOMPUTED;
    const double gateStart = obtain(MEAS_STARTGATE, qs);
    // The gap on the left is preferred while it lies inside the gate. With the eye window starting
    // at 300 and half a bit of 100, a gate start of 50 moves the window to 200; a gate start of
    // 250 moves it to 400 instead.
    const int32_t shift = lo - half >= gateStart ? -half : half;
    const int32_t left = lo + shift, right = hi + shift;
    store(MEAS_SUPPRESS_WIN_LEFT, left, q);
    store(MEAS_SUPPRESS_WIN_RIGHT, right, q);

    // Without the zero level or the top there is nothing to weigh the gap against.
    if (!rzUsable(q0))
        return fail(q0);
    Qual qt = QUAL_NOTYETCOMPUTED;
    const double top = obtain(MEAS_PTOP, qt);
    if (!rzUsable(qt))
        return fail(qt);

    Statware_Histogram gap(pconvPixmap);
    gap.makeHistogram(left, right, max, min, 1, HISTmode_vertical);
    uint64_t C = 0;
    double S = 0.0, squares = 0.0;
    // C receives the hits and S the sum of their levels. The mean S / C, scaled to the eye's U + Z
    // hits and less the zeros' share, leaves the level of the ones: with U and Z both 100, a zero
    // level of 0.02 and a gap mean of 0.05, V is (10 - 2) / 100 = 0.08.
    gap.doSumStuff(2, gap.firstBin, gap.lastBin, C, S, squares);
    // No ones in the eye window or no hits in the gap: the gap's level has no
    // meaning (the ratio would pass as a clamped 100 or 1.0).
    if (U == 0.0 || C == 0)
        return fail(QUAL_LOW_AMPLITUDE);
    // The gap's hits: Z zeros at the zero level and U ones as in the eye window.
    double V = (S * (U + Z) / static_cast<double>(C) - Z * zero) / U;
    // More than one row below zero fails as negative clipping. From there up to a hundredth of a
    // row, V is raised to that floor, which keeps the division and the logarithm finite.
    if (V < -g)
        return fail(divQPNFn(QUAL_GOOD, QUAL_NEGATIVE_CLIPPING));
    Qual qv = QUAL_GOOD;
    if (!(V > g * 0.01)) {
        V = g * 0.01;
        qv = QUAL_LOW_RESOLUTION;
    }
    store(MEAS_SUPPRESSED_LEVEL, V, qv);
    // A gap as high as the top gives 1.0, and the cap of 100 bounds the decibel form at 20 and the
    // percentage at 1. With a top of 1 and V of 0.05 the ratio is 20, about 13 dB or 5 percent.
    double ratio = V < top ? top / V : 1.0;
    ratio = std::min(ratio, 100.0);
    store(MEAS_suppressionRatio, ratio, qv);
    store(MEAS_suppressionRatiodB, 10.0 * std::log10(ratio), qv);
    store(MEAS_suppressionRatioPct, 100.0 / ratio, divQPPFn(QUAL_GOOD, qv));
    *qual = qv;
    return ratio;
}

// ---- Pulse symmetry ----

double PixmapRZ_Measurements::meas_pulseSymmetry(Qual* qual)
{
    Qual q1 = QUAL_NOTYETCOMPUTED, q2 = QUAL_NOTYETCOMPUTED;
    const double t1 = obtain(MEAS_tCross1Mean, q1);
    const double t2 = obtain(MEAS_tCross2Mean, q2);
    Qual q = subQFn(q2, q1);
    Measurements* surrogate = rzUsable(q) ? getpmeasVectorSurrogate(1) : nullptr;
    if (rzUsable(q) && surrogate == nullptr)
        q = QUAL_SYSTEM_ERROR;
    if (!rzUsable(q)) {
        store(MEAS_pulseSym, dblNAN(), q);
        store(MEAS_PULSE_CENTER, dblNAN(), q);
        *qual = q;
        return dblNAN();
    }
    // The surrogate's samples are the map's columns; the crossing times are on
    // the map's time axis.
    Conversions_Strategy* sc = surrogate->pconvConversionGet();
    const auto c1 = static_cast<int32_t>(pconvPixmap->getXIndexAtTime(t1));
    const auto c2 = static_cast<int32_t>(pconvPixmap->getXIndexAtTime(t2));
    const double dts = horzScale();
    const float fraction = penvEnvironment != nullptr ? penvEnvironment->getEyeMeasWindow() : 0.0f;
    const auto n = static_cast<int32_t>((t2 - t1) / dts * fraction);
    // The crossings' own samples stand for those beyond them.
    auto sample = [&](int32_t i) {
        // std::clamp needs a lower bound no greater than the upper one, hence the max for a c2
        // left of c1. Columns below 0 read sample 0, since the cast to unsigned would wrap.
        const int32_t k = std::clamp(i, c1, std::max(c1, c2));
        return sc->getUnitsAt(static_cast<uint32_t>(std::max(k, 0)));
    };
    const int32_t lead = (n + 1) / 2;
    int32_t bestStart = c1 - lead;
    double best = -HUGE_VAL;
    // Slides a window of n + 1 samples so that its centre runs from about c1 to c2, and keeps the
    // start with the largest sum. The strict comparison keeps the earliest of equal sums.
    for (int32_t start = c1 - lead; start <= c2 - lead; ++start) {
        double sum = 0.0;
        for (int32_t i = start; i <= start + n; ++i)
            sum += sample(i);
        if (sum > best) {
            best = sum;
            bestStart = start;
        }
    }
    const int32_t last = bestStart + n;
    const double centre = pconvPixmap->getTimeAtXIndex(last - n * 0.5);
    // Where the centre lies between the crossings, in percent. With crossings at columns 100 and
    // 140 and n of 8, a best start of 116 ends at 124, centres on 120 and gives 50.
    const double symmetry = (centre - t1) * 100.0 / (t2 - t1);
    store(MEAS_PULSE_CENTER, centre, q);
    store(MEAS_pulseSym, symmetry, q);
    *qual = q;
    return symmetry;
}
