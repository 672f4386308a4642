// Levels, noise, jitter and bit rate of pixel maps: the top and base from the
// eye's own populations, the vertical spread of the hits at the eye's centre,
// the horizontal spread of a pulse or RZ map's mid-reference crossing, and the
// rate of the bit interval.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "measurements/mathmeas_statcross.h"
#include "measurements/mathmeas_hysteresis_scope.h"
#include "measurements/meas_library.h"
#include "platform/log/sys_assert.h"

// Expands to a single void expression, so it is used like a function call; the tested text and the
// line number become part of the message.
#define NOISE_ASSERT(expr)                                                                    \
    ((expr) ? static_cast<void>(0)                                                               \
            : __assert("Assertion failed: " #expr ", file mathmeas_statware, line " SYS_ASSERT_STR( \
                  __LINE__) "\n"))

namespace {

// Accepts exact values and warnings alike by the order of the enumerators, so a quality inserted
// between these two bounds counts as usable.
constexpr bool noiseUsable(Qual q) { return q >= QUAL_GOOD && q <= QUAL_CLIP_BOTH; }

constexpr int32_t kSignalNrz = 1;

// The high-low method of the top (or base): the environment's when tracked.
HL_Method trackedMethod(const MathMeas_Environment& env, bool top)
{
    // With MEAStrackHigh, for example, the top gets the environment's method and the base gets
    // HL_NOT_TRACKED.
    const Tracking_Types t = env.getTracking();
    const bool tracked = t == MEAStrackBoth || t == (top ? MEAStrackHigh : MEAStrackLow);
    return tracked ? env.getHLMethod() : HL_NOT_TRACKED;
}

}  // namespace

// ---- Top and base ----

double Pixmap_Measurements::meas_high(Qual* qual) { return pixmapLevel(true, qual); }

double Pixmap_Measurements::meas_low(Qual* qual) { return pixmapLevel(false, qual); }

// Takes the top or base from the eye's statistics by the tracked method. Without an environment,
// with signal type 0 or with an untracked level it returns the base class's result, and it falls
// back on that result, marked as a warning, when the eye's statistic fails.
double Pixmap_Measurements::pixmapLevel(bool top, Qual* qual)
{
    // The calls are qualified because a plain meas_high or meas_low would come back to pixmapLevel
    // and never end.
    auto plain = [&](Qual* q) { return top ? Measurements::meas_high(q) : Measurements::meas_low(q); };
    if (penvEnvironment == nullptr || getSignalType() == 0)
        return plain(qual);
    const HL_Method method = trackedMethod(*penvEnvironment, top);
    if (method == HL_NOT_TRACKED)
        return plain(qual);
    const MathMeas_MeasName name = top ? MEAS_HIGH : MEAS_LOW;
    const MathMeas_MeasName other = top ? MEAS_LOW : MEAS_HIGH;
    const MathMeas_MeasName mean = top ? MEAS_pTopMean : MEAS_pBaseMean;
    const MathMeas_MeasName otherMean = top ? MEAS_pBaseMean : MEAS_pTopMean;
    if (fetchMeasQuals(mean) == QUAL_NOTYETCOMPUTED) {
        // The record's level first (superseded below), and the other level with it.
        Qual ignored = QUAL_NOTYETCOMPUTED;
        plain(&ignored);
        // The other level is measured only if neither it nor its mean has been tried. Once the
        // plain measurement has recorded this level, the same test inside the nested call fails,
        // which stops the two from calling each other again.
        if (fetchMeasQuals(other) == QUAL_NOTYETCOMPUTED && fetchMeasQuals(otherMean) == QUAL_NOTYETCOMPUTED &&
            trackedMethod(*penvEnvironment, !top) != HL_NOT_TRACKED) {
            if (top)
                meas_low(&ignored);
            else
                meas_high(&ignored);
        }
    }
    Qual q = QUAL_NOTYETCOMPUTED;
    double v = dblNAN();
    switch (method) {
    case HL_HISTOGRAM: v = obtain(top ? MEAS_pTopMode : MEAS_pBaseMode, q); break;
    case HL_AUTO:
    case HL_MEAN: {
        v = obtain(mean, q);
        // A failed mean is replaced by the mean of the histogram peak, if usable. The result is
        // then marked low resolution even when the peak itself was exact, so that callers can tell
        // the substitute apart.
        if (!noiseUsable(q)) {
            Qual qp = QUAL_NOTYETCOMPUTED;
            const double peak = obtain(top ? MEAS_HISTHIGHPEAKMEAN : MEAS_HISTLOWPEAKMEAN, qp);
            if (noiseUsable(qp)) {
                v = peak;
                q = QUAL_LOW_RESOLUTION;
            }
        }
        break;
    }
    // The outermost statistic on each side: the maximum of the top population, but the minimum of
    // the base population.
    case HL_MINMAX: v = obtain(top ? MEAS_pTopMax : MEAS_pBaseMin, q); break;
    default:
        v = dblNAN();
        q = QUAL_NO_WAVEFORM;
        break;
    }
    // Storing here overwrites the record's level that the plain call left under the same name.
    if (noiseUsable(q)) {
        store(name, v, q);
        *qual = q;
        return v;
    }
    // The eye's level failed: the record's stands, as a warning.
    *qual = fetchMeasQuals(name);
    if (*qual == QUAL_NOTYETCOMPUTED)
        plain(qual);
    // Only an exact quality is lowered; an existing warning or error is more specific and stays.
    // Writing it back gives later readers of the name the same quality as this caller.
    if (*qual == QUAL_GOOD) {
        *qual = QUAL_WARNING;
        setMeasQuals(name, QUAL_WARNING);
    }
    return fetchMeasValues(name);
}

// ---- Noise ----

double Pixmap_Measurements::meas_noise(Qual* qual)
{
    // Chooses one column between the crossings and a vertical band, lets doJitterNoise count and
    // measure the hits there, and stores peak-to-peak, RMS, signal-to-noise and count together
    // with the window used.
    Qual q1 = QUAL_NOTYETCOMPUTED, q2 = QUAL_NOTYETCOMPUTED, qh = QUAL_NOTYETCOMPUTED, ql = QUAL_NOTYETCOMPUTED;
    Qual qmax = QUAL_NOTYETCOMPUTED, qmin = QUAL_NOTYETCOMPUTED;
    const double t1 = obtain(MEAS_tCross1Mean, q1);
    const double t2 = obtain(MEAS_tCross2Mean, q2);
    const double refHigh = obtain(MEAS_refHigh, qh);
    const double refLow = obtain(MEAS_refLow, ql);
    double upper = obtain(MEAS_MAX, qmax);
    double lower = obtain(MEAS_MIN, qmin);
    const double half = (refHigh - refLow) * 0.5;
    const double rowUnits = std::fabs(pconvPixmap->unitsPerSampleGet());
    int32_t gs = 0, ge = 0;
    getStartGateIndex(gs);
    getEndGateIndex(ge);
    // An unusable crossing is replaced by the gate edge on its side, so with both missing the
    // column falls in the middle of the gate. Columns 100 and 351 give 225, the half being
    // dropped.
    const int32_t c1 = noiseUsable(q1) ? static_cast<int32_t>(std::lround(pconvPixmap->getXIndexAtTime(t1))) : gs;
    const int32_t c2 = noiseUsable(q2) ? static_cast<int32_t>(std::lround(pconvPixmap->getXIndexAtTime(t2))) : ge;
    int32_t mid = (c1 + c2) / 2;
    const int32_t signal = getSignalType();
    Statware_Histogram h(pconvPixmap);

    // Gives all the results and the window one quality, so that none of them keeps a value from
    // elsewhere; the count becomes 0 and not NaN.
    auto fail = [&](Qual q) {
        for (MathMeas_MeasName n : {MEAS_PKPK_NOISE, MEAS_RMS_NOISE, MEAS_SNR, MEAS_CROSS1_WIN_LEFT,
                                    MEAS_CROSS1_WIN_RIGHT, MEAS_CROSS1_BAND_TOP, MEAS_CROSS1_BAND_BOTTOM})
            store(n, dblNAN(), q);
        store(MEAS_NPTS_NOISE, 0.0, q);
        *qual = q;
        return dblNAN();
    };

    if (signal == 0) {
        // Less than ten rows between the middle and a reference level is too coarse for the
        // histogram test. A span of 0.3 at 0.02 per row gives 7.5 rows, so the gate's middle is
        // used with the full band from minimum to maximum.
        if (half / rowUnits < 10.0) {
            mid = (gs + ge) / 2;
        } else {
            h.makeHistogram(mid - 1, mid + 1, upper, lower, 1, HISTmode_vertical);
            // The min/max method and fixed levels leave the histogram's top
            // peak uncomputed: measure it now.
            Qual qHiPeak = QUAL_NOTYETCOMPUTED;
            const double peak = obtain(MEAS_HISTHIGHMODE, qHiPeak);
            NOISE_ASSERT(qHiPeak != QUAL_NOTYETCOMPUTED);
            double a = 0.0;
            if (noiseUsable(qHiPeak)) {
                const auto row = static_cast<int32_t>(pconvPixmap->boundedVert(pconvPixmap->unitsToSamples(peak)));
                // Average hits per column along the row of the top peak, the yardstick for how
                // sparse the chosen column is. It stays 0 if the peak is unusable, and then any
                // hit in the three columns moves the measurement to the gate's middle.
                a = static_cast<double>(pconvPixmap->sumHorzSlice(0, row, COLUMNS_IN_PIXMAP_GRID)) /
                    COLUMNS_IN_PIXMAP_GRID;
            }
            // Average hits per occupied row and column: 600 hits in 40 occupied rows over three
            // columns give 5. The test on the total and the row count avoids a division by zero.
            const double b = h.sampleTotal == 0 || h.lNumOccupied == 0
                                 ? 0.0
                                 : static_cast<double>(h.sampleTotal) / (3.0 * h.lNumOccupied);
            // With an average of 200 along the peak the limit is 1, so a density of 5 means the
            // column is crowded and the gate's middle is taken. Otherwise the column stays and the
            // band shrinks to the occupied rows.
            if (b > 0.005 * a) {
                mid = (gs + ge) / 2;
            } else {
                upper = pconvPixmap->binsToUnits(h.lastBin);
                lower = pconvPixmap->binsToUnits(h.firstBin);
            }
        }
    } else {
        // One crossing without the other would put the middle between a crossing and a gate edge,
        // which is not the eye's centre. Two missing crossings are accepted.
        if (noiseUsable(q1) != noiseUsable(q2))
            return fail(QUAL_INVALID_GATE);
        h.makeHistogram(mid - 1, mid + 1, upper, lower, 1, HISTmode_vertical);
        const int32_t v = h.findMinima(h.firstBin, h.lastBin, '?');
        // The range is tested before the array is read; when no empty row is found the band keeps
        // both levels.
        if (v >= 0 && v < MATHMEAS_HISTO_SIZE && h.counts[v] == 0) {
            // An empty row between the levels: measure only the side asked for.
            const double split = pconvPixmap->binsToUnits(v);
            // Location 0 keeps the part above the split, and any other value, or no environment,
            // the part below it.
            if (penvEnvironment != nullptr && penvEnvironment->getNoiseLocation() == 0)
                lower = split;
            else
                upper = split;
        }
    }

    // Inside the gate both bounds equal mid, so the noise comes from a single column: gate 20 to
    // 480 and mid 225 give 225 twice.
    const int32_t lo = std::max(mid, gs), hi = std::min(mid, ge);
    double width = 0.0, sigma = 0.0;
    const uint64_t n = doJitterNoise(h, lo, hi, upper, lower, HISTmode_vertical, width, sigma);
    store(MEAS_CROSS1_WIN_LEFT, lo, QUAL_GOOD);
    store(MEAS_CROSS1_WIN_RIGHT, hi, QUAL_GOOD);
    store(MEAS_CROSS1_BAND_TOP, upper, QUAL_GOOD);
    store(MEAS_CROSS1_BAND_BOTTOM, lower, QUAL_GOOD);
    store(MEAS_NPTS_NOISE, static_cast<double>(n), QUAL_GOOD);
    // No hit gives no result at all. A single hit has a width but no spread, so only the
    // peak-to-peak value is kept.
    if (n == 0) {
        for (MathMeas_MeasName name : {MEAS_PKPK_NOISE, MEAS_RMS_NOISE, MEAS_SNR})
            store(name, dblNAN(), QUAL_INVALID_GATE);
    } else if (n == 1) {
        store(MEAS_PKPK_NOISE, width, QUAL_GOOD);
        store(MEAS_RMS_NOISE, dblNAN(), QUAL_NO_WAVEFORM);
        store(MEAS_SNR, dblNAN(), QUAL_NO_WAVEFORM);
    } else {
        // A spread smaller than one row cannot be resolved; the warning also passes into the
        // signal-to-noise quality through divQPPFn.
        const Qual qRms = sigma < rowUnits ? QUAL_LOW_RESOLUTION : QUAL_GOOD;
        store(MEAS_RMS_NOISE, sigma, qRms);
        Qual qa = QUAL_NOTYETCOMPUTED;
        const double amplitude = obtain(MEAS_AMPLITUDE, qa);
        Qual qs = divQPPFn(qa, qRms);
        double snr = dblNAN();
        // A spread of zero has no finite ratio that a reply or the statistics
        // could carry.
        if (noiseUsable(qs) && sigma == 0.0)
            qs = QUAL_OVERFLOW;
        if (noiseUsable(qs))
            snr = amplitude / sigma;
        store(MEAS_SNR, snr, qs);
        // The peak-to-peak value is never reported below one row. With rows of 0.02, a width of 0
        // is stored as 0.02 with the low-resolution warning.
        if (width < rowUnits)
            store(MEAS_PKPK_NOISE, rowUnits, QUAL_LOW_RESOLUTION);
        else
            store(MEAS_PKPK_NOISE, width, QUAL_GOOD);
    }
    *qual = fetchMeasQuals(MEAS_PKPK_NOISE);
    return fetchMeasValues(MEAS_PKPK_NOISE);
}

// ---- Jitter ----

double Pixmap_Measurements::meas_jitter(Qual* qual)
{
    // Finds the mid-reference crossing, bounds it by the neighbouring crossings of opposite slope
    // on the vector surrogate, and takes the spread of the hits in a thin horizontal band between
    // those bounds. Must not be called for an NRZ signal.
    NOISE_ASSERT(getSignalType() != kSignalNrz);
    Qual qm = QUAL_NOTYETCOMPUTED, qs = QUAL_NOTYETCOMPUTED, qe = QUAL_NOTYETCOMPUTED;
    const double level = obtain(MEAS_MREF, qm);
    const double s = obtain(MEAS_STARTGATE, qs);
    const double e = obtain(MEAS_ENDGATE, qe);
    const int32_t dir = penvEnvironment != nullptr ? penvEnvironment->getCrossSearchDirection() : 1;
    auto searchPolarity = [this] {
        return penvEnvironment != nullptr ? static_cast<char>(penvEnvironment->getCrossSearchPolarity()) : '?';
    };
    char slope = searchPolarity();

    auto fail = [&](Qual q) {
        for (MathMeas_MeasName n : {MEAS_CROSS1_WIN_LEFT, MEAS_CROSS1_WIN_RIGHT, MEAS_CROSS1_BAND_TOP,
                                    MEAS_CROSS1_BAND_BOTTOM, MEAS_RMS_JITTER, MEAS_sixSigmaJitter, MEAS_PKPK_JITTER,
                                    MEAS_NPTS_JITTER})
            store(n, dblNAN(), q);
        *qual = q;
        return dblNAN();
    };

    double x = 0.0;
    // Starts as the level's quality, so an unusable level skips the search and becomes the reason
    // of the failure.
    Qual qx = qm;
    if (noiseUsable(qm))
        x = genxcross(&slope, level, s, e, dir, QUAL_GOOD, &qx);
    // A crossing with a warning gets one more search in the part of the gate beyond it, in the
    // same direction. The polarity is read afresh because the first search was given slope by
    // pointer. Only an exact second result replaces the first.
    if (qualIsWarning(qx)) {
        char again = searchPolarity();
        Qual qa = QUAL_NOTYETCOMPUTED;
        const double y = dir < 1 ? genxcross(&again, level, s, x, dir, QUAL_GOOD, &qa)
                                 : genxcross(&again, level, x, e, dir, QUAL_GOOD, &qa);
        if (qa == QUAL_GOOD) {
            x = y;
            qx = qa;
            slope = again;
        }
    }
    if (!noiseUsable(qx))
        return fail(qx);

    Measurements* surrogate = getpmeasVectorSurrogate(1);
    if (surrogate == nullptr || surrogate->pconvConversionGet() == nullptr)
        return fail(QUAL_SYSTEM_ERROR);
    const float hysteresis = penvEnvironment != nullptr ? penvEnvironment->getHysteresis() : 0.0f;
    Conversions_Strategy* sc = surrogate->pconvConversionGet();
    double minCode = 0.0, maxCode = 0.0;
    int32_t minIndex = 0, maxIndex = 0;
    sc->dominmax(static_cast<int32_t>(s), static_cast<int32_t>(e), minCode, minIndex, maxCode, maxIndex);
    const double min = sc->samplesToUnits(minCode), max = sc->samplesToUnits(maxCode);
    // Half the hysteresis band must fit on both sides of the level. With a record from 0 to 1, a
    // hysteresis of 0.2 and a level at 0.95, the band of 0.1 exceeds the 0.05 left above, and
    // there is no crossing.
    const double band = hysteresis * (max - min) * 0.5;
    if (band > max - level || band > level - min)
        return fail(QUAL_NO_CROSS);

    const char opposite = slope == '+' ? '-' : '+';
    // The gate ends serve as bounds until an opposite crossing is found.
    double left = s, right = e;
    bool leftFound = false, rightFound = false;
    {
        // The braces limit this object's life to the surrogate searches.
        HysteresisScope halved(penvEnvironment, hysteresis * 0.5f);
        Qual q = QUAL_NOTYETCOMPUTED;
        double c = surrogate->genxcross(opposite, level, s, x, -1, qm, &q);
        if (noiseUsable(q)) {
            leftFound = true;
            left = c;
            Qual q2 = QUAL_NOTYETCOMPUTED;
            // Searches back towards the crossing from the bound just found, so that the bound
            // moves to the first opposite crossing met from that side; a failure keeps the earlier
            // one. The right side mirrors this.
            c = surrogate->genxcross(opposite, level, left, x, 1, qm, &q2);
            if (noiseUsable(q2))
                left = c;
        }
        q = QUAL_NOTYETCOMPUTED;
        c = surrogate->genxcross(opposite, level, x, e, 1, qm, &q);
        if (noiseUsable(q)) {
            rightFound = true;
            right = c;
            Qual q2 = QUAL_NOTYETCOMPUTED;
            c = surrogate->genxcross(opposite, level, x, right, -1, qm, &q2);
            if (noiseUsable(q2))
                right = c;
        }
    }

    const double rowUnits = std::fabs(pconvPixmap->unitsPerSampleGet());
    Statware_Histogram h(pconvPixmap);
    h.makeHistogram(static_cast<int32_t>(s), static_cast<int32_t>(e), level + rowUnits, level - rowUnits, 1,
                    HISTmode_horizontal);
    const auto xc = static_cast<int32_t>(x);
    // The bounds move to the histogram's minima, which separate this crossing's hits from its
    // neighbours'. The last argument tells a bound set by a real crossing from one that is just
    // the gate end.
    int32_t cl = h.findMinima(static_cast<int32_t>(left), xc, leftFound ? '?' : '-');
    int32_t cr = h.findMinima(xc, static_cast<int32_t>(right), rightFound ? '?' : '+');
    double mean = 0.0, w = 0.0, sigma = 0.0, count = 0.0;
    const Qual own = doHistogramCharacterization(h, 2, cl, cr, mean, w, sigma, count, qm);
    Qual q = own;
    if (noiseUsable(q)) {
        // Taken before w may be raised below, so the drawn window follows the measured width.
        double wb = w / h.unitsPerBin;
        // Hits in a bound's bin mean the window cut through the population. A width of 9 with a
        // sigma of 2 is then raised to 12 and marked low resolution; the sigma results keep their
        // own quality.
        if (w < 6.0 * sigma && (h.counts[cl] != 0 || h.counts[cr] != 0)) {
            w = 6.0 * sigma;
            if (q == QUAL_GOOD)
                q = QUAL_LOW_RESOLUTION;
        }
        if (own == QUAL_GOOD) {
            // The window drawn: at least 50 columns either side of the crossing.
            wb = std::max(wb, 50.0);
            // The window can only shrink: with x at 240, a half width of 50 and bounds 150 and
            // 260, it becomes 190 to 260.
            cl = std::max(cl, static_cast<int32_t>(x - wb));
            cr = std::min(cr, static_cast<int32_t>(x + wb));
        }
    } else {
        // The window and band are still stored as valid below, so they show where the failed
        // measurement looked.
        w = sigma = dblNAN();
    }
    store(MEAS_CROSS1_WIN_LEFT, cl, QUAL_GOOD);
    store(MEAS_CROSS1_WIN_RIGHT, cr, QUAL_GOOD);
    store(MEAS_CROSS1_BAND_TOP, level + rowUnits, QUAL_GOOD);
    store(MEAS_CROSS1_BAND_BOTTOM, level - rowUnits, QUAL_GOOD);
    store(MEAS_PKPK_JITTER, w, q);
    store(MEAS_RMS_JITTER, sigma, own);
    store(MEAS_sixSigmaJitter, 6.0 * sigma, own);
    store(MEAS_NPTS_JITTER, count, own);
    *qual = q;
    return w;
}

// ---- Bit rate ----

double Pixmap_Measurements::meas_bitRate(Qual* qual)
{
    Qual qb = QUAL_NOTYETCOMPUTED;
    const double bi = obtain(MEAS_bitInterval, qb);
    double v = dblNAN();
    Qual q;
    // A NaN interval also passes this test; the rate then stays NaN and the quality comes from the
    // interval's. An interval of 100 ps gives 1e10 bits per second.
    if (bi != 0.0) {
        if (noiseUsable(qb))
            v = 1.0 / bi;
        q = divQPPFn(QUAL_GOOD, qb);
    } else {
        q = QUAL_ZERO_PERIOD;
    }
    store(MEAS_bitRate, v, q);
    *qual = q;
    return v;
}
