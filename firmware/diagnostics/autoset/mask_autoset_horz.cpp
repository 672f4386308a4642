/*
 * Finds where a waveform crosses its mask's reference and turns that into the horizontal answers
 * in autosetResults. horz_pos_edge works on a sampled record, while horz_pos_eye and
 * STS1_top_base_pos work on histograms cut from the two-dimensional hit array; all three end in
 * calc_horz_pos. These routines return 0 for an answer and 1 for failure, and horz_pos_edge can
 * also return -3 after a gain and offset correction. The histogram paths share ref_histogram and
 * tmp_histogram as scratch, so neither buffer keeps its contents from one step to the next.
 */
#include <cmath>

#include "diagnostics/mask_autoset.h"
#include "diagnostics/mask_fields.h"
#include "diagnostics/statware.h"
#include "platform/sys_assert.h"

namespace {

struct EdgeRule {
    int32_t direction;   // for a peak-aligned mask unused
    // Points that must lie beyond the level, with none back on the near side between them, before
    // a crossing counts; a larger number rejects more noise.
    int32_t count;
};

EdgeRule edgeRule(int32_t mask)
{
    // Inversion swaps the direction only in the branches that test it; masks 10, 12, 63, 64 and
    // the default keep theirs.
    const bool inverted = invertY == MASK_ON;
    if ((mask >= 6 && mask <= 9) || (mask >= 17 && mask <= 20) || mask == 66)
        return {inverted ? CROSS_FALLING : CROSS_RISING, 25};
    if (mask == 10 || mask == 12)
        return {CROSS_FALLING, 25};
    if (mask == 11 || mask == 13)
        return {inverted ? CROSS_RISING : CROSS_FALLING, 25};
    if (mask == 63)
        return {CROSS_RISING, 12};
    if (mask == 64)
        return {CROSS_RISING, 5};
    return {CROSS_RISING, 25};
}

// Base-line window before the first edge; false when it leaves the record.
bool baseWindow(int32_t mask, double crossing, int32_t* from, int32_t* to)
{
    if (mask == 64) {
        *from = 0;
        *to = static_cast<int32_t>(crossing) / 2;
    } else if (mask == 63) {
        *from = 449;
        *to = 499;
    } else {
        // Half a bit interval in record points. The window is centred k quarters of it before the
        // crossing and reaches a sixteenth of it to each side: at 160 points per bit h is 80, so
        // an edge mask averages 35 to 45 points ahead of the crossing and a peak-aligned one 55 to
        // 65.
        const auto h = static_cast<int32_t>(1.0 / maskBitRate(mask) * 0.5 / curTimePerDot);
        const int32_t k = peakAligned(mask) ? 3 : 2;
        const auto c = static_cast<int32_t>(crossing - static_cast<int32_t>(k * h / 4));
        *from = c - h / 16;
        *to = c + h / 16;
    }
    return maskBaseWindowFits(from, to);
}

}  // namespace

// Clips a window that starts before the record, provided it ends by point 49. One lying wholly
// before the record becomes points 0 to 3, so a true result leaves at least one point to average.
bool maskBaseWindowFits(int32_t* from, int32_t* to)
{
    if (*to > AUTOSET_RECLEN - 1)
        return false;
    if (*from < 0) {
        if (*to > 49)
            return false;
        *from = 0;
        if (*to < 0)
            *to = 3;
    }
    return true;
}

int16_t prepare_for_crossings(int32_t mask, float V, float F)
{
    const float f9 = maskF(mask, stanFieldRefLevel);
    const float f24 = maskF(mask, stanFieldYMin), f25 = maskF(mask, stanFieldYMax);
    // Distance of the reference level from the middle of the mask's vertical range, in divisions,
    // with six divisions to the range. A reference at 0.75 in a range of 0 to 1 gives 1.5.
    float h = (f9 - (f24 + f25) / 2.0f) / ((f25 - f24) / 6.0f);
    if (invertY == MASK_ON)
        h = -h;
    // There are 6400 codes to a division. The level becomes volts through the candidate scale V
    // and offset F, then a code of the existing record through maskFirstScale and maskFirstCentre,
    // because the record is not acquired again for the new settings.
    const auto k = static_cast<int16_t>(h * 6400.0f);
    const float v = V * k / 6400.0f + F;
    return static_cast<int16_t>((v - maskFirstCentre) * 6400.0 / maskFirstScale);
}

// On success first and last are narrowed to the two points around the crossing; on CROSS_NONE they
// and position are left as they were.
int32_t msr_find_one_crossing(int32_t* first, int32_t* last, int16_t level, int32_t n, double* position,
                              const int16_t* record)
{
    if (*first == *last)
        return CROSS_NONE;
    int32_t i = *first;
    // The starting side must be known before a direction can be given, so null points and points
    // exactly on the level are passed over.
    while (record[i] == WFM_NULL_POINT || record[i] == level) {
        if (++i >= *last)
            return CROSS_NONE;
    }
    const bool falling = record[i] > level;
    int32_t i1 = i, i2 = -1;
    int16_t c1 = record[i], c2 = 0;
    int32_t counted = 0;
    for (int32_t j = i + 1; j <= *last; ++j) {
        const int16_t p = record[j];
        if (p == WFM_NULL_POINT)
            continue;
        const bool beyond = falling ? p < level : p > level;
        // A point on the level counts as not yet beyond. It restarts the count and becomes the new
        // near point, so the interpolation uses the last point before the final departure. Null
        // points neither count nor restart it.
        if (!beyond) {
            i1 = j;
            c1 = p;
            counted = 0;
            continue;
        }
        if (counted == 0) {
            i2 = j;
            c2 = p;
        }
        // The position is interpolated between the two points: codes 100 at point 10 and 300 at
        // point 11 with level 150 give 10.25. The codes lie on different sides of the level, so
        // the divisor is never zero.
        if (++counted >= n) {
            *first = i1;
            *last = i2;
            *position = i1 + static_cast<double>(i2 - i1) * (level - c1) / static_cast<double>(c2 - c1);
            return falling ? CROSS_FALLING : CROSS_RISING;
        }
    }
    return CROSS_NONE;
}

// Passing CROSS_NONE as wanted accepts either direction.
int32_t find_next_crossing(const int16_t* record, int16_t level, int32_t n, int32_t first, int32_t wanted,
                           double* position)
{
    if (first >= AUTOSET_RECLEN - 1)
        return CROSS_NONE;
    int32_t from = first;
    for (;;) {
        int32_t to = AUTOSET_RECLEN - 1;
        const int32_t r = msr_find_one_crossing(&from, &to, level, n, position, record);
        if (r == CROSS_NONE)
            return CROSS_NONE;
        if (wanted == CROSS_NONE || r == wanted)
            return r;
        // Restarting beyond the level makes the next search look for the opposite direction, and
        // the start moves forward each time, so the loop ends.
        from = to;   // the first point after that crossing
    }
}

// Writes autosetResults[4], the time span of interest, and autosetResults[2], the time offset that
// puts the crossing on the mask's reference.
int32_t calc_horz_pos(int32_t mask, int32_t, double crossing, double g)
{
    const double ui = 1.0 / maskBitRate(mask);
    double unit = ui;
    int32_t count = 1;
    switch (mask) {
    case 11: case 13:
        unit = 2.0 * ui;
        break;
    case 23: case 24: case 27: case 28:
        unit = 0.5 * ui;
        break;
    case 14: case 21:
        count = 12;
        break;
    case 15: case 18: case 19: case 20:
        count = 16;
        break;
    case 16: case 22: case 67:
        count = 6;
        break;
    default:
        break;
    }
    autosetResults[4] = unit * count;
    // Rescales the mask's width to the final time per division, so x comes out in divisions on the
    // final screen.
    const double q = maskField<double>(mask, stanFieldTimePerDiv) / timePerDivFinal;
    const float f10 = maskF(mask, stanFieldHorzRef);
    const float f22 = maskF(mask, stanFieldXMin), f23 = maskF(mask, stanFieldXMax);
    const float x = (f10 - (f22 + f23) / 2.0f) / ((f23 - f22) / static_cast<float>(q * 10.0));
    // Fifty points to a division with the centre at 250: with q at 1, a reference a quarter of the
    // way across gives x = -2.5 and p = 125. Dividing by g brings p to the same point spacing as
    // crossing.
    const float p = x * 50.0f + 250.0f;
    autosetResults[2] = (crossing - p / g) * curTimePerDot;
    return 0;
}

int32_t horz_pos_edge(int32_t C, int16_t* record, int32_t mask, float V, float F, float T, double g)
{
    const EdgeRule rule = edgeRule(mask);
    const bool inverted = invertY == MASK_ON;
    // A C of -3 skips the base line correction. That is also the value returned after gain and
    // offset were changed, so handing it back prevents a second correction.
    if (doingMaskOffsetAdjust != 0 && C != -3) {
        const uint8_t type = maskType(mask);
        bool measure = false;
        switch (type) {
        case 3: case 7:
            measure = false;
            break;
        case 1: case 2:
            measure = mask != 69 && mask != 70;
            break;
        case 4: case 5: case 6:
            measure = true;
            break;
        default:
            SYS_ASSERT(!"mask type with a base line");
        }
        if (measure) {
            const int16_t level = prepare_for_crossings(mask, V, F);
            double crossing = 0.0;
            // The base line lies ahead of the pulse's leading edge, so this search follows the
            // polarity and ignores rule.direction.
            if (find_next_crossing(record, level, rule.count, 0, inverted ? CROSS_FALLING : CROSS_RISING,
                                   &crossing) == CROSS_NONE)
                return 1;
            int32_t from = 0, to = 0;
            if (!baseWindow(mask, crossing, &from, &to))
                return 1;
            int32_t sum = 0;
            for (int32_t i = from; i <= to; ++i)
                sum += record[i];
            // baseWindow leaves from no greater than to, so the divisor is at least 1.
            const int32_t mean = sum / (to - from + 1);
            // A mean at the extremes of the code range is not taken as a base line, and zero volts
            // is used instead.
            const double b = (mean < -31999 || mean > 31999) ? 0.0 : maskFirstScale * mean / 6400.0 + maskFirstCentre;
            // Type 1 only shifts the offset by the measured base and carries on to the crossing;
            // the other measured types have gain and offset reworked from the base and stop here.
            if (type != 1) {
                const int32_t r = inverted ? gain_N_ofs_from_base_top(mask, static_cast<float>(b), maskBaseLevel)
                                           : gain_N_ofs_from_base_top(mask, T, static_cast<float>(b));
                return r != 0 ? 1 : -3;
            }
            F = static_cast<float>(F + b);
        }
    }
    double crossing = 0.0;
    if (peakAligned(mask)) {
        // Zero means no peak is known yet. The value found here stays in the global, so later
        // calls reuse it until it is set back to zero.
        if (crossTimeForMaxAlg == 0) {
            // A peak-aligned mask whose table row gives it the preset's type
            // arrives without the peak analysis: find the peak here.
            if (inverted)
                negate_wfm(record);
            // The record is negated for the search and then negated again, so the caller gets it
            // back with its own polarity.
            const int16_t k = find_max_wfm_location(record);
            if (inverted)
                negate_wfm(record);
            if (k < 4 || k > 495)
                return 1;
            crossTimeForMaxAlg = k;
        }
        crossing = crossTimeForMaxAlg;
    } else {
        const int16_t level = prepare_for_crossings(mask, V, F);
        if (find_next_crossing(record, level, rule.count, 0, rule.direction, &crossing) == CROSS_NONE)
            return 1;
    }
    calc_horz_pos(mask, static_cast<int32_t>(crossing), crossing, g);
    autosetResults[0] = V;
    autosetResults[1] = F;
    return 0;
}

// Finds the first of three neighbouring columns at or below the threshold. A column above it rules
// out every start up to itself, hence the jumps of one to three. Starts end at 496, so the highest
// index read is 498.
int32_t find_next_set_of_smalls(const uint32_t* histogram, uint32_t threshold, int32_t first, int32_t* found)
{
    int32_t i = first;
    while (i <= 496) {
        if (histogram[i] > threshold)
            i += 1;
        else if (histogram[i + 1] > threshold)
            i += 2;
        else if (histogram[i + 2] > threshold)
            i += 3;
        else {
            *found = i;
            return 0;
        }
    }
    return 1;
}

// Unlike the search for small columns, equality counts as a hit here, so a threshold of zero would
// accept an empty column.
int32_t find_next_larger(const uint32_t* histogram, uint32_t threshold, int32_t first, int32_t* found)
{
    for (int32_t i = first < 0 ? 0 : first; i <= AUTOSET_RECLEN - 1; ++i) {
        if (histogram[i] >= threshold) {
            *found = i;
            return 0;
        }
    }
    return 1;
}

int32_t horz_pos_eye(int32_t mask, int32_t top, int32_t base, double* column, double g)
{
    if (top < 0 || base < 0)
        return 1;
    double f = 0.5, band = 0.18;
    if (mask == 23 || mask == 24 || mask == 27 || mask == 28)
        band = 0.09;
    else if (mask == 61 || mask == 62) {
        f = 0.75;
        band = 0.10;
    }
    const int32_t s = top - base;
    // Hits are counted in a band around the expected crossing height: base 100 and top 300 give
    // levels 164 to 236 by default, and 230 to 270 for masks 61 and 62.
    const auto L = static_cast<int32_t>(base + s * f);
    const auto w = static_cast<int32_t>(band * s);
    meas_histo_use_2dspectra(ref_histogram, L + w, L - w, 0, HIT_COLUMNS - 1, HISTO_HORIZONTAL, 0);
    ref_histogram[0] = ref_histogram[HIT_COLUMNS - 1] = 0;
    uint32_t most = 0;
    statware_mov_avg_histo(ref_histogram, tmp_histogram, 0, HIT_COLUMNS - 1, 25, &most);
    // With a peak below 2, large would be 0 and any column would pass as a crossing.
    if (most < 2)
        return 1;
    const uint32_t small = most / 8, large = most / 2;
    int32_t i1 = 0, i2 = 0, i3 = 0;
    // A gap is required before the cluster and another after it, so a crossing cut off by either
    // edge is not used. Only the existence of the second gap matters; its position i3 is not used.
    if (find_next_set_of_smalls(tmp_histogram, small, 0, &i1) != 0 ||
        find_next_larger(tmp_histogram, large, i1, &i2) != 0 ||
        find_next_set_of_smalls(tmp_histogram, small, i2 + 1, &i3) != 0)
        return 1;
    // The centroid runs between the nearest small columns on each side of i2, which keeps
    // neighbouring crossings out of the average.
    int32_t e = 0;
    for (int32_t i = i2 - 1; i >= 0; --i)
        if (tmp_histogram[i] <= small) {
            e = i;
            break;
        }
    int32_t gEnd = HIT_COLUMNS;
    for (int32_t i = i2 + 1; i < HIT_COLUMNS; ++i)
        if (tmp_histogram[i] <= small) {
            gEnd = i;
            break;
        }
    if (gEnd > HIT_COLUMNS - 1)
        gEnd = HIT_COLUMNS - 1;
    float weighted = 0.0f, total = 0.0f;
    for (int32_t i = e; i <= gEnd; ++i) {
        weighted += static_cast<float>(i) * tmp_histogram[i];
        total += tmp_histogram[i];
    }
    if (total == 0.0f)
        return 1;
    *column = weighted / total;
    return calc_horz_pos(mask, i2, *column, g);
}

// Slides a window over the columns and keeps the one with the highest mean level when A is at or
// above B, otherwise the lowest. The order of A and B is therefore the selector.
void STS1_do_means(int32_t first, int32_t last, int32_t A, int32_t B, int32_t* mean, int32_t* column)
{
    const bool highest = A >= B;
    const int32_t lo = highest ? B : A, hi = highest ? A : B;
    double best = highest ? -1.0 : 1e99;
    int32_t bestColumn = 0;
    // Steps of three make neighbouring windows overlap, and the reported column is moved by 2
    // towards the middle of the window.
    for (int32_t c = first; c < last; c += 3) {
        for (int32_t l = lo < 0 ? 0 : lo; l <= hi && l < HIST_LEVELS; ++l)
            tmp_histogram[l] = 0;
        meas_histo_use_2dspectra(tmp_histogram, hi, lo, c, c + 5, HISTO_VERTICAL, HISTO_KEEP);
        const double m = mean_of_histo_region(tmp_histogram, lo < 0 ? 0 : lo, hi > HIST_LEVELS - 1 ? HIST_LEVELS - 1 : hi);
        if (highest ? m > best : m < best) {
            best = m;
            bestColumn = c;
        }
    }
    // When no window was examined the answer is mean 0 at column 2.
    if ((highest && best < 0.0) || (!highest && best > 1e98))
        best = 0.0;
    *mean = static_cast<int32_t>(best + 0.5);
    *column = bestColumn + 2;
}

int32_t STS1_top_base_pos(int32_t* top, int32_t* base, double g)
{
    meas_histo_use_2dspectra(ref_histogram, HIST_LEVELS - 1, 0, 0, HIT_COLUMNS - 1, HISTO_VERTICAL, 0);
    HistoExtent e{};
    statware_min_max(ref_histogram, HIST_LEVELS, &e);
    const int32_t lo = e.low, hi = e.high, mid = e.middle, s = e.span;
    const auto z = static_cast<int32_t>(s * 0.1);
    double weighted = 0.0, total = 0.0;
    // The zero level is the weighted mean of hits within a tenth of the span around the middle,
    // and becomes the centre for both top and base.
    for (int32_t i = mid - z; i <= mid + z; ++i) {
        weighted += static_cast<double>(i) * ref_histogram[i];
        total += ref_histogram[i];
    }
    const auto zero = static_cast<int32_t>((total == 0.0 ? weighted : weighted / total) + 0.5);
    // Pulse peaks are sought in the outer 15 percent at each end: levels 40 to 240 with a span of
    // 200 give 210 to 240 and 40 to 70.
    const float m = s * 0.15f;
    const auto d = static_cast<int32_t>(hi - m);
    if (hi < d || hi < 0)
        return 1;
    meas_histo_use_2dspectra(ref_histogram, hi, d, 0, HIT_COLUMNS - 1, HISTO_HORIZONTAL, 0);
    ref_histogram[0] = ref_histogram[HIT_COLUMNS - 1] = 0;
    uint32_t most = 0;
    statware_mov_avg_histo(ref_histogram, tmp_histogram, 0, HIT_COLUMNS - 1, 25, &most);
    if (most == 0)
        return 1;
    uint32_t t = most / 8;
    if (t < 1)
        t = 1;
    int32_t j0 = 0, j = 0, k = 0;
    if (find_next_set_of_smalls(tmp_histogram, t / 4, 0, &j0) != 0 || find_next_larger(tmp_histogram, t, j0, &j) != 0 ||
        find_next_set_of_smalls(tmp_histogram, t / 4, j + 1, &k) != 0)
        return 1;
    // A fifth is trimmed from each end to keep the pulse's flanks out: a cluster from 100 to 200
    // is examined from 120 to 180.
    const int32_t u = (k - j) / 5;
    int32_t m1 = 0, t1 = 0, m2 = 0, t2 = 0;
    STS1_do_means(j + u, k - u, hi, d, &m1, &t1);
    const auto v = static_cast<int32_t>(lo + m);
    if (v < lo || v < 0)
        return 1;
    STS1_do_means(j + u, k - u, lo, v, &m2, &t2);
    // The amplitude comes from the two means but is centred on zero: means 180 and 30 with zero at
    // 100 give top 175 and base 25.
    const int32_t D = m1 - m2;
    *top = zero + D / 2;
    *base = *top - D;
    // The crossing is the midpoint between the columns of the highest and lowest means.
    return calc_horz_pos(25, j, (t1 + t2) / 2, g);
}
