/*
 * Sorts waveform samples into bins and answers peak, mean and deviation requests from the counts.
 * The conversion strategy translates between units and sample codes and fills the bins; the
 * searches and sums then read the same counts, limits and bin layout, so makeHistogram has to run
 * before them. Samples below range, above range or null have bin numbers of their own, and a peak
 * or mean that falls in a range bin is reported with a clip qualifier.
 */
#include "measurements/mathmeas_histogrm.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "mathmeas/conversions/mathmeas_conversions.h"
#include "platform/log/sys_assert.h"

Mathmeas_Histogram::Mathmeas_Histogram(Conversions_Strategy* s) : strategy(s) {}

void Mathmeas_Histogram::makeHistogram(int32_t clipFlags, int32_t start, int32_t end, double low, Qual lowQual,
                                       double high, Qual highQual)
{
    const double lowCode = strategy->unitsToSamples(low);
    const double highCode = strategy->unitsToSamples(high);
    lowLimit = low;
    lowLimitQual = lowQual;
    highLimit = high;
    highLimitQual = highQual;
    for (uint64_t& c : counts)
        c = 0;
    sampleTotal = 0;
    // The strategy is given this object to fill, so the counters are cleared before the call, and
    // the quantization, which reads them, is computed after it.
    strategy->makeHistogram(*this, clipFlags, start, end, lowCode, highCode);
    computeQuantization();
}

// Finds the largest power of two that divides the occupied bins' offsets from firstBin: offsets 4,
// 8 and 12 combine to binary 1100, whose lowest set bit gives 4. One odd offset settles the result
// at 1 and ends the loop early. An empty histogram or an odd span also keeps 1.
void Mathmeas_Histogram::computeQuantization()
{
    quantization = 1;
    const int32_t span = lastBin - firstBin;
    if (sampleTotal == 0 || (span & 1) != 0)
        return;
    uint32_t bits = 0;
    for (int32_t i = 0; i < span && (bits & 1) == 0; ++i)
        if (counts[firstBin + i] != 0)
            bits |= static_cast<uint32_t>(i);
    if (bits != 0)
        quantization = static_cast<int32_t>(bits & (~bits + 1));
}

int32_t Mathmeas_Histogram::samplesToBins(double code)
{
    switch (strategy->sampleToCode(code)) {
    case SC_VALID: {
        // Clamped as a double: a code far outside the bins has no integer.
        const double b = std::trunc(code * binScale + binOffset);
        // Written as a negation so that NaN also ends here and never reaches the integer cast.
        if (!(b < overCodeBin))
            return overCodeBin;
        if (b < underCodeBin)
            return underCodeBin;
        return static_cast<int32_t>(b);
    }
    case SC_UNDER: return underRangeBin;
    case SC_OVER: return overRangeBin;
    case SC_NULL: return nullBin;
    default:
        __assert("Assertion failed: 0, file mathmeas_histogrm, line 904\n");
    }
}

// The clip bins of narrow integer bins may lie outside the array; a search
// never reads past it.
int32_t Mathmeas_Histogram::boundedBin(int32_t bin) const
{
    return bin < 0 ? 0 : (bin > histoSize - 1 ? histoSize - 1 : bin);
}

int32_t Mathmeas_Histogram::unitsToBins(double units) { return samplesToBins(strategy->unitsToSamples(units)); }

double Mathmeas_Histogram::binsToUnits(int32_t bin, Qual& qual)
{
    if (bin == nullBin)
        return std::numeric_limits<double>::quiet_NaN();
    // Bins between the clip bins are held within the limits. The clip bins answer with the limit
    // itself and pass on its qualifier only if qual is still good, so a clip already reported by
    // the caller survives.
    if (bin > underCodeBin && bin < overCodeBin) {
        const double v = strategy->samplesToUnits((bin - binOffset) / binScale);
        return v < lowLimit ? lowLimit : (v > highLimit ? highLimit : v);
    }
    if (bin == underCodeBin) {
        if (qual == QUAL_GOOD)
            qual = lowLimitQual;
        return lowLimit;
    }
    if (bin == overCodeBin) {
        if (qual == QUAL_GOOD)
            qual = highLimitQual;
        return highLimit;
    }
    return bin < underCodeBin ? -std::numeric_limits<double>::infinity()
                              : std::numeric_limits<double>::infinity();
}

double Mathmeas_Histogram::binsToSamples(int32_t bin)
{
    if (bin == nullBin)
        return std::numeric_limits<double>::quiet_NaN();
    // The range bins are tested ahead of the edge bins, because one bin can be both.
    if (bin == overRangeBin)
        return strategy->overSample();
    if (bin == underRangeBin)
        return strategy->underSample();
    if (bin == lastBin)
        return strategy->unitsToSamples(highLimit);
    if (bin == firstBin)
        return strategy->unitsToSamples(lowLimit);
    // Gives the start of the bin, not the code that fell into it: with scale 0.5 and offset 10,
    // code 7 goes to bin 13, which returns 6.
    return (bin - binOffset) / binScale;
}

double Mathmeas_Histogram::findPeak(double criterion, double fromUnits, double toUnits, Qual& qual, double* mean,
                                    double* sigma)
{
    const int32_t b1 = boundedBin(unitsToBins(fromUnits));
    const int32_t b2 = boundedBin(unitsToBins(toUnits));
    const int32_t step = b2 >= b1 ? 1 : -1;
    int32_t peak = b1;
    uint64_t max = 0;
    for (int32_t b = b1;; b += step) {
        if (counts[b] >= max) {
            max = counts[b];
            peak = b;
        }
        if (b == b2)
            break;
    }
    if (static_cast<double>(max) < criterion && max > 10) {
        // Within the counting noise of the maximum the far bin is as likely.
        const uint64_t t = max - static_cast<uint64_t>(std::sqrt(static_cast<double>(max)));
        // With a maximum of 100 the threshold is 90, and the last bin towards b2 holding at least
        // 90 becomes the peak. max itself stays 100 for the tests below.
        for (int32_t b = peak; b != b2;) {
            b += step;
            if (counts[b] >= t)
                peak = b;
        }
    }

    bool bounded = false;
    int32_t lower = peak, upper = peak;
    if (mean != nullptr && sigma != nullptr) {
        // The mean and sigma cover the stretch between the outermost bins holding at least a
        // quarter of the maximum, which cuts off thin tails. For a maximum below 4 the quarter is
        // 0 and the whole range is kept.
        const uint64_t quarter = max / 4;
        int32_t fromB1 = b1, fromB2 = b2;
        bool found1 = false, found2 = false;
        for (;; fromB1 += step) {
            if (counts[fromB1] >= quarter) {
                found1 = true;
                break;
            }
            if (fromB1 == peak)
                break;
        }
        for (;; fromB2 -= step) {
            if (counts[fromB2] >= quarter) {
                found2 = true;
                break;
            }
            if (fromB2 == peak)
                break;
        }
        bounded = found1 && found2;
        lower = std::min(fromB1, fromB2);
        upper = std::max(fromB1, fromB2);
    }

    double value;
    if (max == 0 || peak == nullBin) {
        qual = QUAL_NO_WAVEFORM;
        value = std::numeric_limits<double>::quiet_NaN();
    } else {
        // A peak in a range bin is moved to the clip bin, so binsToUnits returns the limit rather
        // than infinity and leaves the clip qualifier alone.
        if (peak >= overRangeBin) {
            qual = QUAL_CLIP_POSITIVE;
            peak = overCodeBin;
        } else if (peak <= underRangeBin) {
            qual = QUAL_CLIP_NEGATIVE;
            peak = underCodeBin;
        } else
            qual = static_cast<double>(max) >= criterion ? QUAL_GOOD : QUAL_UNSTABLE_HISTOGRAM;
        value = binsToUnits(peak, qual);
    }

    if (mean != nullptr && sigma != nullptr) {
        if (qual == QUAL_NOTYETCOMPUTED || qual > QUAL_CLIP_BOTH || !bounded) {
            *mean = *sigma = std::numeric_limits<double>::quiet_NaN();
        } else {
            uint64_t n = 0;
            double s = 0.0, ss = 0.0;
            doSumStuff(2, lower, upper, n, s, ss);
            const auto dn = static_cast<double>(n);
            *mean = s / dn;
            // One sample has no spread: 0 / 0, NaN, which rejects nothing.
            *sigma = std::sqrt((ss - s * s / dn) / (dn - 1.0));
        }
    }
    return value;
}

// Steps the value by one bin width instead of converting bin by bin, which relies on a linear
// scale. The first argument is ignored.
double Mathmeas_Histogram::findMean(double, double fromUnits, double toUnits, Qual& qual, uint64_t* count)
{
    const int32_t b1 = boundedBin(unitsToBins(fromUnits));
    const int32_t b2 = boundedBin(unitsToBins(toUnits));
    const int32_t step = b2 >= b1 ? 1 : -1;
    double v = strategy->samplesToUnits((b1 - binOffset) / binScale);
    const double dv = step * unitsPerBin;
    uint64_t n = 0;
    double sum = 0.0;
    for (int32_t b = b1;; b += step) {
        if (counts[b] != 0) {
            n += counts[b];
            sum += static_cast<double>(counts[b]) * v;
        }
        // Advances over empty bins as well, to keep v in step with b.
        v += dv;
        if (b == b2)
            break;
    }
    if (count != nullptr)
        *count = n;
    if (n == 0) {
        qual = QUAL_NO_WAVEFORM;
        return std::numeric_limits<double>::quiet_NaN();
    }
    // Going back through a bin number reduces the mean to bin resolution and applies the limits
    // and clip qualifiers used for a peak.
    int32_t b = unitsToBins(sum / static_cast<double>(n));
    if (b == overRangeBin) {
        qual = QUAL_CLIP_POSITIVE;
        b = overCodeBin;
    } else if (b == underRangeBin) {
        qual = QUAL_CLIP_NEGATIVE;
        b = underCodeBin;
    } else
        qual = QUAL_GOOD;
    return binsToUnits(b, qual);
}

// The value 2 in parts asks for the value bins, and in the result it tells that at least one was
// added. The range bins depend on countOutOfRange and on whether the interval reaches the clip
// bins. With fromBin above toBin no value bin is summed.
int32_t Mathmeas_Histogram::doSumStuff(int32_t parts, int32_t fromBin, int32_t toBin, uint64_t& count,
                                       double& sum, double& sumOfSquares)
{
    count = 0;
    sum = sumOfSquares = 0.0;
    auto add = [&](uint64_t c, double v) {
        const auto dc = static_cast<double>(c);
        count += c;
        sum += dc * v;
        sumOfSquares += dc * v * v;
    };
    // A range bin already summed as clipped samples is not summed again as a
    // value bin (a vertical pixmap's row 0 is both).
    bool underDone = false, overDone = false;
    if (countOutOfRange) {
        // Samples out of range have no known value, so they enter the sums at the value of the
        // clip bin.
        const double top = overCodeBin * unitsPerBin + unitsAtBinZero;
        const double bottom = underCodeBin * unitsPerBin + unitsAtBinZero;
        if (counts[overRangeBin] == 0)
            parts &= ~4;
        else if (toBin >= overCodeBin) {
            add(counts[overRangeBin], top);
            parts |= 4;
            overDone = true;
        }
        if (counts[underRangeBin] == 0)
            parts &= ~1;
        else if (fromBin <= underCodeBin) {
            add(counts[underRangeBin], bottom);
            parts |= 1;
            underDone = true;
        }
    }
    if (parts & 2) {
        if (fromBin < firstBin)
            fromBin = firstBin;
        if (toBin > lastBin)
            toBin = lastBin;
        parts &= ~2;
        bool any = false;
        for (int32_t b = fromBin; b <= toBin; ++b) {
            if (counts[b] == 0 || (b == underRangeBin && underDone) || (b == overRangeBin && overDone))
                continue;
            // With 0.5 units per bin and -2 at bin zero, bin 6 has the value 1, so 3 samples there
            // add 3 to the count and to both sums.
            add(counts[b], b * unitsPerBin + unitsAtBinZero);
            any = true;
        }
        if (any)
            parts |= 2;
    }
    return parts;
}
