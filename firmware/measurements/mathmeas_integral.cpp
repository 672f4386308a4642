// Area and energy: integrals of a record's value and of its square between
// fractional sample positions, over the gate or one signal cycle. Pulse
// records integrate the piecewise-linear record (null runs bridged by the
// straight line between their neighbours), eye-pattern records sum their
// samples, pixel maps sum their column means.
#include "measurements/mathmeas_integral.h"

#include <cmath>
#include <cstdint>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "measurements/mathmeas_statcross.h"
#include "measurements/meas_library.h"
#include "platform/log/sys_assert.h"

#define INTEGRAL_ASSERT(expr)                                                                    \
    ((expr) ? static_cast<void>(0)                                                               \
            : __assert("Assertion failed: " #expr ", file measurements/mathmeas_integral, line " \
                       SYS_ASSERT_STR(__LINE__) "\n"))

namespace {

constexpr int32_t kFancyKinds = SC_UNDER | SC_OVER | SC_NULL;

constexpr bool integralQualCarries(Qual q) { return q >= QUAL_GOOD && q <= QUAL_CLIP_BOTH; }

}  // namespace

// ---- The strategy's slots ----

void Conversions_Strategy::adjustEndpts(IntegrandCode code, double from, double to, int32_t& first, int32_t& last,
                                        double& partial, double& partialOfSquares, int32_t& mask)
{
    const auto isNull = [this](int32_t i) { return is_nullsampleAt(static_cast<uint32_t>(i)); };
    const auto down = [&](int32_t i) {
        while (i >= first && isNull(i))
            --i;
        return i;
    };
    const auto up = [&](int32_t i) {
        while (i <= last && isNull(i))
            ++i;
        return i;
    };
    const auto floorFrom = static_cast<int32_t>(std::floor(from)), ceilFrom = static_cast<int32_t>(std::ceil(from));
    int32_t a0 = down(floorFrom), a1 = up(ceilFrom);
    int32_t b0 = down(static_cast<int32_t>(std::floor(to))), b1 = up(static_cast<int32_t>(std::ceil(to)));
    // No valid sample on one side: the line through the other one is flat.
    if (a0 < first)
        a0 = a1;
    if (a1 > last)
        a1 = a0;
    if (b0 < first)
        b0 = b1;
    if (b1 > last)
        b1 = b0;
    if (a1 > last && b1 > last) {
        mask = SC_NULL;
        return;
    }
    mask = getSampleCodeAt(static_cast<uint32_t>(a0));
    if (a1 > ceilFrom || a0 < floorFrom)
        mask |= SC_NULL;
    first = a1;
    last = b1;
    partial = sliver(a0, from, a1, code) - sliver(b0, to, b1, code);
    if (code == INTEGRAND_SQUARE) {
        partialOfSquares = partial;
        partial = sliver(a0, from, a1, INTEGRAND_VALUE) - sliver(b0, to, b1, INTEGRAND_VALUE);
    }
}

double Conversions_Strategy::sliver(int32_t i0, double x, int32_t i1, IntegrandCode code)
{
    const double w = i1 - x;
    if (w == 0.0)
        return 0.0;
    const double y0 = getUnitsAt(static_cast<uint32_t>(i0)), y1 = getUnitsAt(static_cast<uint32_t>(i1));
    const double yx = i0 == i1 ? y1 : y1 - (y1 - y0) * w / (i1 - i0);
    switch (code) {
    case INTEGRAND_VALUE: return (y1 + yx) / 2.0 * w;
    case INTEGRAND_SQUARE: return (y1 * y1 + y1 * yx + yx * yx) / 3.0 * w;
    default: INTEGRAL_ASSERT(Measurements::measurementFatalError("unknown integrand code", 0)); return 0.0;
    }
}

void Conversions_Strategy::integrateX(int32_t possibleKinds, int32_t first, int32_t last, double& sum, int32_t& mask)
{
    if ((possibleKinds & kFancyKinds) == 0) {
        double s = 0.0;
        for (int32_t i = first; i <= last; ++i)
            s += getUnitsAt(static_cast<uint32_t>(i));
        sum = s - (getUnitsAt(static_cast<uint32_t>(first)) + getUnitsAt(static_cast<uint32_t>(last))) / 2.0;
        mask = SC_VALID;
        return;
    }
    double running = 0.0, corrections = 0.0, previous = 0.0;
    for (int32_t i = first; i <= last; ++i) {
        int32_t kind = getSampleCodeAt(static_cast<uint32_t>(i));
        if (kind == SC_NULL) {
            // A null run counts as the straight line between its neighbours.
            int32_t g = 0;
            while (i < last && getSampleCodeAt(static_cast<uint32_t>(i)) == SC_NULL) {
                ++g;
                ++i;
            }
            mask |= SC_NULL;
            if (getSampleCodeAt(static_cast<uint32_t>(i)) == SC_NULL)
                break;  // the range ends null: nothing to bridge to
            corrections += g * (previous + getUnitsAt(static_cast<uint32_t>(i)));
            kind = SC_NULL;
        }
        previous = getUnitsAt(static_cast<uint32_t>(i));
        running += previous;
        mask |= kind;
    }
    sum = running +
          (corrections - getUnitsAt(static_cast<uint32_t>(first)) - getUnitsAt(static_cast<uint32_t>(last))) / 2.0;
}

void Conversions_Strategy::integrateXSq(int32_t possibleKinds, int32_t first, int32_t last, double& sumOfSquares,
                                        double& valueSum, int32_t& mask)
{
    const double yFirst = getUnitsAt(static_cast<uint32_t>(first)), yLast = getUnitsAt(static_cast<uint32_t>(last));
    double acc = 0.0, values = 0.0;
    if ((possibleKinds & kFancyKinds) == 0) {
        double a = yFirst;
        for (int32_t i = first + 1; i <= last; ++i) {
            const double b = getUnitsAt(static_cast<uint32_t>(i));
            acc += 2.0 * a * a + a * b;
            values += a;
            a = b;
        }
        mask = SC_VALID;
    } else {
        double a = yFirst;
        mask |= getSampleCodeAt(static_cast<uint32_t>(first));
        for (int32_t i = first + 1; i <= last; ++i) {
            int32_t g = 0;
            while (i < last && getSampleCodeAt(static_cast<uint32_t>(i)) == SC_NULL) {
                ++g;
                ++i;
            }
            const int32_t kind = getSampleCodeAt(static_cast<uint32_t>(i));
            mask |= kind;
            if (kind == SC_NULL) {
                mask |= SC_NULL;
                break;
            }
            const double b = getUnitsAt(static_cast<uint32_t>(i));
            if (g > 0) {
                mask |= SC_NULL;
                acc += g * (a * a + a * b + b * b);
                values += g * (a + b) / 2.0;
            }
            acc += 2.0 * a * a + a * b;
            values += a;
            a = b;
        }
    }
    sumOfSquares = (acc + yLast * yLast - yFirst * yFirst) / 3.0;
    // The trapezoid of the values, for callers that want both.
    valueSum = values + (yLast - yFirst) / 2.0;
}

// ---- The library's integrals ----

double Measurements::integral(double from, double to, IntegrandCode code, int32_t* mask, Qual* qual)
{
    *mask = 0;
    Qual qStart = QUAL_NOTYETCOMPUTED, qEnd = QUAL_NOTYETCOMPUTED;
    const double start = obtain(MEAS_STARTGATE, qStart), end = obtain(MEAS_ENDGATE, qEnd);
    // A class without the gate (histograms) has nothing to integrate.
    if (!integralQualCarries(qStart) || !integralQualCarries(qEnd) || pconvConversion == nullptr) {
        *qual = integralQualCarries(qStart) ? (integralQualCarries(qEnd) ? QUAL_NO_WAVEFORM : qEnd) : qStart;
        return dblNAN();
    }
    if (!(from <= to) || from < start || to > end) {
        *qual = QUAL_INVALID_GATE;
        return dblNAN();
    }
    int32_t first = 0, last = 0;
    getStartGateIndex(first);
    getEndGateIndex(last);
    double partial = 0.0, partialOfSquares = 0.0;
    pconvConversion->adjustEndpts(code, from, to, first, last, partial, partialOfSquares, *mask);
    if (*mask == SC_NULL) {
        *qual = QUAL_NULL_WAVEFORM;
        return dblNAN();
    }
    *qual = QUAL_GOOD;
    const uint32_t signal = penvEnvironment != nullptr ? penvEnvironment->getSignalType() : 0;
    double result = 0.0;
    if (signal == 0) {
        const auto kinds = static_cast<int32_t>(possibleFancyPoints());
        if (code == INTEGRAND_VALUE) {
            double sum = 0.0;
            pconvConversion->integrateX(kinds, first, last, sum, *mask);
            result = sum + partial;
        } else {
            double sumOfSquares = 0.0, values = 0.0;
            pconvConversion->integrateXSq(kinds, first, last, sumOfSquares, values, *mask);
            result = sumOfSquares + partialOfSquares;
        }
    } else {
        double sum = 0.0, sumOfSquares = 0.0;
        doSumStuff(first, last, sum, sumOfSquares, *mask);
        result = code == INTEGRAND_VALUE ? sum : sumOfSquares;
    }
    return result * pconvConversion->getSampleInterval();
}

namespace {

// The cache pair of a range: the gate's, the cycle's or none (-1).
int32_t sumCachePair(Measurements& m, int32_t first, int32_t last)
{
    int32_t gateFirst = 0, gateLast = 0;
    m.getStartGateIndex(gateFirst);
    m.getEndGateIndex(gateLast);
    if (first == gateFirst && last == gateLast)
        return MEAS_GATESUM;
    if (integralQualCarries(m.fetchMeasQuals(MEAS_STARTCYCLE)) &&
        integralQualCarries(m.fetchMeasQuals(MEAS_ENDCYCLE)) &&
        first == static_cast<int32_t>(std::lround(m.fetchMeasValues(MEAS_STARTCYCLE))) &&
        last == static_cast<int32_t>(std::lround(m.fetchMeasValues(MEAS_ENDCYCLE))))
        return MEAS_CYCLESUM;
    return -1;
}

}  // namespace

void Measurements::doSumStuff(int32_t first, int32_t last, double& sum, double& sumOfSquares, int32_t& mask)
{
    const int32_t pair = sumCachePair(*this, first, last);
    if (pair >= 0 && fetchMeasQuals(static_cast<MathMeas_MeasName>(pair)) == QUAL_GOOD) {
        sum = fetchMeasValues(static_cast<MathMeas_MeasName>(pair));
        sumOfSquares = fetchMeasValues(static_cast<MathMeas_MeasName>(pair + 1));
        mask = fetchMeasQuals(static_cast<MathMeas_MeasName>(pair + 1));
        return;
    }
    double s = 0.0, ss = 0.0;
    if ((possibleFancyPoints() & kFancyKinds) == 0) {
        for (int32_t i = first; i <= last; ++i) {
            const double y = pconvConversion->getUnitsAt(static_cast<uint32_t>(i));
            s += y;
            ss += y * y;
        }
        mask = SC_VALID;
    } else {
        for (int32_t i = first; i <= last; ++i) {
            const int32_t kind = pconvConversion->getSampleCodeAt(static_cast<uint32_t>(i));
            mask |= kind;
            if (kind == SC_NULL)
                continue;
            const double y = pconvConversion->getUnitsAt(static_cast<uint32_t>(i));
            s += y;
            ss += y * y;
        }
    }
    sum = s;
    sumOfSquares = ss;
    if (pair >= 0) {
        store(static_cast<MathMeas_MeasName>(pair), s, QUAL_GOOD);
        store(static_cast<MathMeas_MeasName>(pair + 1), ss, mask);
    }
}

double Measurements::gateIntegral(IntegrandCode code, MathMeas_MeasName name, Qual* qual)
{
    Qual q = QUAL_NOTYETCOMPUTED, qs = QUAL_NOTYETCOMPUTED, qe = QUAL_NOTYETCOMPUTED;
    const double from = obtain(MEAS_STARTGATE, qs), to = obtain(MEAS_ENDGATE, qe);
    int32_t mask = 0;
    double v = integral(from, to, code, &mask, &q);
    if (q == QUAL_GOOD) {
        if (fetchMeasQuals(MEAS_SAMPLECODE) != QUAL_NOTYETCOMPUTED)
            mask |= static_cast<int32_t>(fetchMeasValues(MEAS_SAMPLECODE));
        store(MEAS_SAMPLECODE, mask, QUAL_GOOD);
    }
    q = code == INTEGRAND_VALUE ? sumQFn(q, static_cast<uint32_t>(mask), QUAL_GOOD, QUAL_GOOD)
                                : sumSqQFn(q, static_cast<uint32_t>(mask), QUAL_GOOD, QUAL_GOOD);
    if (qualIsError(q))
        v = dblNAN();
    store(name, v, q);
    *qual = q;
    return v;
}

double Measurements::cycleIntegral(IntegrandCode code, MathMeas_MeasName name, Qual* qual)
{
    Qual qs = QUAL_NOTYETCOMPUTED, qe = QUAL_NOTYETCOMPUTED, q = QUAL_NOTYETCOMPUTED;
    double from = 0.0, to = 0.0, period = 0.0;
    Qual qp = QUAL_NOTYETCOMPUTED;
    cycleOf(from, qs, to, qe, period, qp);
    double v = dblNAN();
    if (!integralQualCarries(qs) || !integralQualCarries(qe)) {
        q = QUAL_NO_PERIOD;
    } else {
        int32_t mask = 0;
        v = integral(from, to, code, &mask, &q);
        q = code == INTEGRAND_VALUE ? sumQFn(q, static_cast<uint32_t>(mask), qs, qe)
                                    : sumSqQFn(q, static_cast<uint32_t>(mask), qs, qe);
        if (qualIsError(q))
            v = dblNAN();
    }
    store(name, v, q);
    *qual = q;
    return v;
}

double Measurements::meas_area(Qual* qual) { return gateIntegral(INTEGRAND_VALUE, MEAS_AREA, qual); }
double Measurements::meas_energy(Qual* qual) { return gateIntegral(INTEGRAND_SQUARE, MEAS_ENERGY, qual); }
double Measurements::meas_carea(Qual* qual) { return cycleIntegral(INTEGRAND_VALUE, MEAS_CAREA, qual); }
double Measurements::meas_cenergy(Qual* qual) { return cycleIntegral(INTEGRAND_SQUARE, MEAS_CENERGY, qual); }

// ---- Pixel maps: columns stand for samples ----

double Pixmap_Measurements::integral(double from, double to, IntegrandCode code, int32_t* mask, Qual* qual)
{
    *mask = 0;
    Qual qStart = QUAL_NOTYETCOMPUTED, qEnd = QUAL_NOTYETCOMPUTED;
    const double start = obtain(MEAS_STARTGATE, qStart), end = obtain(MEAS_ENDGATE, qEnd);
    if (!(from <= to) || from < start || to > end) {
        *qual = QUAL_INVALID_GATE;
        return dblNAN();
    }
    double sum = 0.0, sumOfSquares = 0.0;
    doSumStuff(static_cast<int32_t>(std::lround(from)), static_cast<int32_t>(std::lround(to)), sum, sumOfSquares,
               *mask);
    if (*mask == SC_NULL) {
        *qual = QUAL_NULL_WAVEFORM;
        return dblNAN();
    }
    *qual = QUAL_GOOD;
    double result = 0.0;
    switch (code) {
    case INTEGRAND_VALUE: result = sum; break;
    case INTEGRAND_SQUARE: result = sumOfSquares; break;
    default: INTEGRAL_ASSERT(measurementFatalError("unknown integrand code", 0)); return dblNAN();
    }
    return result * pconvConversion->getSampleInterval();
}

void Pixmap_Measurements::doSumStuff(int32_t first, int32_t last, double& sum, double& sumOfSquares, int32_t& mask)
{
    const int32_t pair = sumCachePair(*this, first, last);
    Qual qCode = QUAL_NOTYETCOMPUTED;
    mask = static_cast<int32_t>(obtain(MEAS_SAMPLECODE, qCode));
    if (pair >= 0 && fetchMeasQuals(static_cast<MathMeas_MeasName>(pair)) != QUAL_NOTYETCOMPUTED) {
        sum = fetchMeasValues(static_cast<MathMeas_MeasName>(pair));
        sumOfSquares = fetchMeasValues(static_cast<MathMeas_MeasName>(pair + 1));
        return;
    }
    Qual q = QUAL_NOTYETCOMPUTED;
    obtain(MEAS_MID, q);
    if (integralQualCarries(q) && first <= last && pconvPixmap != nullptr) {
        Qual qMin = QUAL_NOTYETCOMPUTED, qMax = QUAL_NOTYETCOMPUTED;
        const double min = obtain(MEAS_MIN, qMin), max = obtain(MEAS_MAX, qMax);
        // Clipped extremes sit at codes outside the grid.
        const auto row = [this](double v) {
            const double r = pconvPixmap->unitsToSamples(v);
            return r != r ? 0 : static_cast<int32_t>(std::lround(std::fmin(std::fmax(r, 0.0), 199.0)));
        };
        const int32_t rowLow = row(min), rowHigh = row(max);
        double s = 0.0, ss = 0.0, weight = 0.0;
        for (int32_t c = first; c <= last; ++c) {
            JitterSlice slice{};
            pconvPixmap->computeNoiseSlice(slice, rowHigh, rowLow, c, 1);
            if (slice.totalHits == 0)
                continue;
            const double n = static_cast<double>(slice.totalHits);
            const double w = (c == first ? 0.5 : 0.0) + (c == last ? 0.5 : 0.0) + (c != first && c != last ? 1.0 : 0.0);
            s += w * slice.sumX / n;
            ss += w * slice.sumX2 / n;
            weight += w;
        }
        // Empty columns: scale up to the full width and say samples were
        // missing; no column with hits at all has no sums.
        if (weight == 0.0) {
            s = ss = dblNAN();
            mask = SC_NULL;
        } else if (first != last && std::fabs(weight - (last - first)) > 0.01) {
            s *= (last - first) / weight;
            ss *= (last - first) / weight;
            mask |= SC_NULL;
        }
        sum = s;
        sumOfSquares = ss;
    } else {
        sum = sumOfSquares = dblNAN();
        if (first > last)
            q = QUAL_INVALID_GATE;
    }
    if (pair >= 0) {
        store(static_cast<MathMeas_MeasName>(pair), sum, q);
        store(static_cast<MathMeas_MeasName>(pair + 1), sumOfSquares, q);
    }
}

// ---- The cycle the cycle integrals and means span ----

// The cycle bounds and the period through the results cache, so the cycle
// family shares the crossings and the period the timing family found.
void Measurements::cycleOf(double& start, Qual& qStart, double& end, Qual& qEnd, double& period, Qual& qPeriod)
{
    start = obtain(MEAS_STARTCYCLE, qStart);
    end = obtain(MEAS_ENDCYCLE, qEnd);
    period = obtain(MEAS_PERIOD, qPeriod);
}
