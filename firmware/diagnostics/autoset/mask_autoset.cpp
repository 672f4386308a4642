/*
 * Works out the scale, offset and horizontal figures that put a signal on a standard mask, from a
 * record or from the hit array as the mask's timing field selects. The first call of
 * stanMaskAutoset analyses the data and leaves the levels and results in module variables. A
 * negative answer asks the caller to apply result 0 as the scale and call again with that answer;
 * the follow-up call builds on the variables left behind and turns result 1 from a screen row into
 * volts. Because this state and ref_histogram are shared, one autoset must end before another
 * begins.
 */
#include "diagnostics/mask_autoset.h"

#include <cstdio>
#include <cstring>

#include "diagnostics/mask_fields.h"
#include "diagnostics/statware.h"
#include "platform/sys_assert.h"

double timePerDivFinal = 0.0;
double curTimePerDot = 0.0;
int32_t curStanEnum = 0;
float maskTopLevel = 0.0f;
float maskBaseLevel = 0.0f;
double maskFirstScale = 1.0;
double maskFirstCentre = 0.0;
int16_t crossTimeForMaxAlg = 0;
double autosetResults[5];

namespace {

bool inverted() { return invertY == MASK_ON; }

// Screen row (512 rows, 50 a division, 256 the centre) of the mask's base line.
float baseRow(int32_t mask)
{
    // The mask's Y range is laid over six divisions around row 256. A base line at YMin gives (-6
    // + 3) * 50 + 256 = 106, one at YMax gives 406. YMax must differ from YMin.
    const float f4 = maskF(mask, stanFieldVertOffsetBasis);
    const float f24 = maskF(mask, stanFieldYMin), f25 = maskF(mask, stanFieldYMax);
    return ((f4 - f25) * 6.0f / (f25 - f24) + 3.0f) * 50.0f + 256.0f;
}

float toVolts(int32_t bin, double V, double E) { return static_cast<float>(statware_hist_to_volt(bin, V, E)); }

int16_t recordMode(int16_t* record, int32_t mask, uint8_t type, double V, double E, double D, double g)
{
    switch (type) {
    case 1:
        return static_cast<int16_t>(horz_pos_edge(0, record, mask, maskF(mask, stanFieldVertScale),
                                                  maskF(mask, stanFieldVertOffset), maskTopLevel, g));
    case 3: {
        // For these two masks the record is cut down to the stretch around two falling crossings
        // before its levels are measured; without both crossings there is no usable signal.
        if ((mask == 10 || mask == 12) && null_bad_data(record) != 0)
            return 1;
        float top = 0.0f, base = 0.0f;
        wfm_data_top_base(record, &top, &base, nullptr, V, E);
        if (top <= base)
            return 1;
        maskTopLevel = top;
        maskBaseLevel = base;
        // The base row holds for the mask's own scale. Shrinking it by mask scale / V finds the
        // row the same voltage distance takes at the acquired scale, and ofs_from_base then gives
        // the centre volts that put the measured base there.
        const float offset = ofs_from_base(
            ar_shrinkVert(baseRow(mask), static_cast<float>(maskF(mask, stanFieldVertScale) / V)), base,
            static_cast<float>(V));
        return static_cast<int16_t>(horz_pos_edge(0, record, mask, static_cast<float>(V), offset, top, g));
    }
    case 4:
    case 5: {
        // q is the share of the record's width that the mask covers, so n is the number of points
        // on either side of it. With q = 0.5, n is 125 and points 375 to 499 are blanked, which
        // keeps later pulses out of the level histogram.
        const double q = maskField<double>(mask, stanFieldTimePerDiv) / D;
        const auto n = static_cast<int32_t>(250.0 - 250.0 * q);
        if (q < 0.6)
            for (int32_t i = AUTOSET_RECLEN - n; i < AUTOSET_RECLEN; ++i)
                record[i] = WFM_NULL_POINT;
        // Must be set before the levels are measured: ds1xDroopyLevel takes the bit rate from this
        // mask.
        curStanEnum = mask;
        wfm_data_top_base(record, &maskTopLevel, &maskBaseLevel, &ds1xDroopyLevel, V, E);
        // Without offset adjustment the resting level counts as 0 V, whatever was measured: the
        // base, or the top of an inverted pulse.
        if (doingMaskOffsetAdjust == 0)
            (inverted() ? maskTopLevel : maskBaseLevel) = 0.0f;
        return gain_N_ofs_from_base_top(mask, maskTopLevel, maskBaseLevel) != 0 ? 1 : -2;
    }
    case 7:
        wfm_data_top_base(record, &maskTopLevel, &maskBaseLevel, nullptr, V, E);
        return gain_N_ofs_from_base_top(mask, maskTopLevel, maskBaseLevel) != 0 ? 1 : -2;
    case 2:
    case 6: {
        int16_t maximum = 0, minimum = 0;
        wfm_data_max_min(record, &maximum, &minimum);
        if (peakAligned(mask)) {
            // Negating turns the lowest point of an inverted pulse into a maximum for the search;
            // the second negation restores the record.
            if (inverted())
                negate_wfm(record);
            const int16_t k = find_max_wfm_location(record);
            if (inverted())
                negate_wfm(record);
            crossTimeForMaxAlg = k;
            // The mean below reaches four points to either side, so k must lie in 4 to 495 to stay
            // within points 0 to 499.
            if (k < 4 || k > 495)
                return 1;
            int32_t sum = 0;
            // A nine-point mean around the peak replaces the single extreme code, so one noisy
            // point does not set the amplitude.
            for (int32_t i = k - 4; i <= k + 4; ++i)
                sum += record[i];
            (inverted() ? minimum : maximum) = static_cast<int16_t>(sum / 9);
        }
        if (doingMaskOffsetAdjust != 0) {
            const double q = maskField<double>(mask, stanFieldTimePerDiv) / D;
            auto n = static_cast<int32_t>(250.0 - 250.0 * q);
            // Two thirds of the points outside the mask are blanked at both ends: q = 0.4 gives n
            // = 150, then 100. The extremes were taken earlier because wfm_data_max_min would
            // count blanked points as codes. A mask wider than the record makes n negative and
            // blanks nothing.
            n = static_cast<int32_t>(2 * n / 3.0);
            if (n > 0) {
                for (int32_t i = 0; i < n; ++i)
                    record[i] = WFM_NULL_POINT;
                for (int32_t i = AUTOSET_RECLEN - n; i < AUTOSET_RECLEN; ++i)
                    record[i] = WFM_NULL_POINT;
            }
            wfm_data_top_base(record, &maskTopLevel, &maskBaseLevel, nullptr, V, E);
        } else {
            (inverted() ? maskTopLevel : maskBaseLevel) = 0.0f;
        }
        // A division is 6400 codes. The peak level replaces the histogram's and is enlarged by 2
        // percent: at 1 V a division and centre 0, code 12800 is 2 V and becomes 2.04 V.
        if (inverted())
            maskBaseLevel = static_cast<float>((V * minimum / 6400.0 + E) * 1.02);
        else
            maskTopLevel = static_cast<float>((V * maximum / 6400.0 + E) * 1.02);
        return gain_N_ofs_from_base_top(mask, maskTopLevel, maskBaseLevel) != 0 ? 1 : -2;
    }
    default:
        SYS_ASSERT(!"record-mode mask type");
    }
}

int16_t pixmapMode(int32_t mask, uint8_t type, double H, double V, double E, double g)
{
    int16_t top = 0, base = 0;
    double column = 0.0;
    switch (mask) {
    case 23: case 24: case 27: case 28:
        stan_mask_top_base(ref_histogram, &top, &base, true);
        maskTopLevel = toVolts(top, V, E);
        maskBaseLevel = toVolts(base, V, E);
        if (horz_pos_eye(mask, top, base, &column, g) != 0)
            return 1;
        break;
    case 25: {
        int32_t t = 0, b = 0;
        if (STS1_top_base_pos(&t, &b, g) != 0)
            return 1;
        maskTopLevel = toVolts(t, V, E);
        maskBaseLevel = toVolts(b, V, E);
        break;
    }
    default: {
        if (mask == 61 || mask == 62 || mask == 65) {
            // The middle level of the three-level signal would hide the eye's crossing.
            stan_mask_top_base(ref_histogram, &top, &base, true);
            // The cleared band is about a tenth of the eye's height. Top 150 and base 50 give m =
            // 5 and centre 100, so levels 95 to 105 are zeroed in every column. This changes the
            // hit array itself, and the levels are then measured again from it.
            const auto m = static_cast<int32_t>((top - base) * 0.05 + 0.9999);
            const int32_t c = (top + base) / 2;
            for (int32_t col = 0; col < HIT_COLUMNS; ++col)
                for (int32_t l = c - m; l <= c + m; ++l)
                    if (l >= 0 && l < HIST_LEVELS)
                        Wfm2dArrayPtr[col * HIST_LEVELS + (HIST_LEVELS - 1 - l)] = 0;
        }
        stan_mask_top_base(ref_histogram, &top, &base, false);
        maskTopLevel = toVolts(top, V, E);
        maskBaseLevel = toVolts(base, V, E);
        if (horz_pos_eye(mask, top, base, &column, g) != 0)
            return 1;
        // The first levels serve to find the crossing column; the means taken with that column
        // then replace them, so horz_pos_eye has to come first.
        double baseMean = 0.0, topMean = 0.0;
        if (stan_mask_top_base_mean(ref_histogram, top, base, mask, H, column, &baseMean, &topMean) != 0)
            return 1;
        maskTopLevel = static_cast<float>(statware_hist_to_volt(topMean, V, E));
        maskBaseLevel = static_cast<float>(statware_hist_to_volt(baseMean, V, E));
        break;
    }
    }
    switch (type) {
    // This type keeps the mask's own scale and offset, already in volts, so it is done without a
    // further call.
    case 1:
        autosetResults[0] = maskF(mask, stanFieldVertScale);
        autosetResults[1] = maskF(mask, stanFieldVertOffset);
        return 0;
    case 0:
        return gain_N_ofs_from_base_top(mask, maskTopLevel, maskBaseLevel) != 0 ? 1 : -1;
    default:
        SYS_ASSERT(!"pixmap-mode mask type");
    }
}

}  // namespace

// Scales a row's distance from the centre row: row 106 with factor 0.5 becomes 181.
float ar_shrinkVert(float row, float factor) { return (row - 256.0f) * factor + 256.0f; }

// Answers the centre volts that show level at row. Row 106 is three divisions below the centre, so
// level 0 at 1 V a division needs a centre of 3 V.
float ofs_from_base(float row, float level, float V) { return level + V * ((256.0f - row) / 50.0f); }

void offset_for_next_iteration(double V, float level)
{
    // Result 1 goes in as a row for the wanted scale, result 0, and comes out as volts for V, the
    // scale in effect. When the two scales are equal the row stays as it is.
    const float row = ar_shrinkVert(static_cast<float>(autosetResults[1]), static_cast<float>(autosetResults[0] / V));
    autosetResults[1] = ofs_from_base(row, level, static_cast<float>(V));
}

int32_t gain_N_ofs_from_base_top(int32_t mask, float top, float base)
{
    // On this return the results still hold earlier values, so a caller that gets 1 must not use
    // them.
    if (top <= base)
        return 1;
    const float f3 = maskF(mask, stanFieldVertBasis), f4 = maskF(mask, stanFieldVertOffsetBasis);
    const float f24 = maskF(mask, stanFieldYMin), f25 = maskF(mask, stanFieldYMax);
    // The divisor is the number of divisions between base and top. With bases 1 and 0 and a Y
    // range of -0.25 to 1.25 that is 4, so a 2 V signal gets 0.5 V a division.
    autosetResults[0] = (top - base) / ((f3 - f4) * 6.0 / (f25 - f24));
    const float row = baseRow(mask);
    // An inverted pulse rests at its top, so the row is mirrored about 256: 106 becomes 406.
    autosetResults[1] = inverted() ? 512.0f - row : row;
    return 0;
}

int16_t stanMaskAutoset(int16_t C, int32_t mask, int16_t* record, double H, double V, double E, double D)
{
    timePerDivFinal = D;
    const double g = H / D;
    if (C == -1) {
        // The anchor is the resting level, the same side for which gain_N_ofs_from_base_top chose
        // the row.
        offset_for_next_iteration(V, inverted() ? maskTopLevel : maskBaseLevel);
        return 0;
    }
    if (C == -2 || C == -3) {
        offset_for_next_iteration(V, inverted() ? maskTopLevel : maskBaseLevel);
        return static_cast<int16_t>(horz_pos_edge(C, record, mask, static_cast<float>(V),
                                                  static_cast<float>(autosetResults[1]), maskTopLevel, g));
    }
    // From here on the call is a fresh analysis, so the peak position of an earlier record is
    // cleared and the acquired scale and centre are noted.
    crossTimeForMaxAlg = 0;
    maskFirstScale = V;
    maskFirstCentre = E;
    // A division holds 50 record points. ds1xDroopyLevel needs this value, so it is set before
    // recordMode runs.
    curTimePerDot = H / 50.0;
    const uint8_t type = maskType(mask);
    if (maskField<uint8_t>(mask, stanFieldTiming) != 0)
        return recordMode(record, mask, type, V, E, D, g);
    return pixmapMode(mask, type, H, V, E, g);
}

double stanMaskAutosetResults(uint32_t anIndex)
{
    SYS_ASSERT(anIndex < (sizeof(autosetResults) / sizeof(autosetResults[0])));
    return autosetResults[anIndex];
}

void wfm_data_max_min(const int16_t* record, int16_t* maximum, int16_t* minimum)
{
    int16_t hi = record[0], lo = record[0];
    for (int32_t i = AUTOSET_RECLEN - 1; i >= 1; --i) {
        if (record[i] > hi)
            hi = record[i];
        else if (record[i] < lo)
            lo = record[i];
    }
    *maximum = hi;
    *minimum = lo;
}

void negate_wfm(int16_t* record)
{
    for (int32_t i = 0; i < AUTOSET_RECLEN; ++i)
        if (record[i] != WFM_NULL_POINT)
            record[i] = static_cast<int16_t>(-record[i]);
}

void wfm_data_top_base(int16_t* record, float* top, float* base, int16_t (*rule)(const int16_t*, int16_t, int16_t),
                       double V, double E)
{
    HistoExtent codes{};
    msr_histogram(record, ref_histogram, &codes, V, E);
    const int16_t hi = msr_et_to_hist(codes.high), lo = msr_et_to_hist(codes.low);
    const int32_t mid = (lo + hi) / 2;
    // The middle fifth of the span is emptied so that samples on the edges cannot pass for a
    // level. Bins 50 to 150 give mid 100 and delta 10, clearing 90 to 109; a span under 10 bins
    // clears nothing.
    const auto delta = static_cast<int32_t>((hi - lo) / 10);
    if (delta > 0) {
        if (delta >= mid || mid + delta > 198) {
            std::printf("\nmaskAutoset, min = %d, mid = %d, max = %d, delta = %d\n", lo, mid, hi, delta);
            SYS_ASSERT(!"transition bins inside the histogram");
        }
        for (int32_t b = mid - delta; b <= mid + delta - 1; ++b)
            ref_histogram[b] = 0;
    }
    HistoExtent bins{};
    bins.high = hi;
    bins.low = lo;
    bins.middle = static_cast<int16_t>(mid);
    bins.span = static_cast<int16_t>(hi - lo);
    int16_t t = 0, b = 0;
    statware_top_base(ref_histogram, bins, &t, &b, record, rule);
    *top = toVolts(t, V, E);
    *base = toVolts(b, V, E);
}

int16_t ds1xDroopyLevel(const int16_t* record, int16_t lo, int16_t hi)
{
    // Bins become codes at 256 a bin around bin 100. Bins 50 and 150 give -12800 and 12800, so the
    // search level is 6400, or -6400 when inverted.
    const double a = (lo - 100) * 256.0, b = (hi - 100) * 256.0;
    const auto fallback = static_cast<int16_t>(hi - 0.03 * (hi - lo));
    const bool inv = inverted();
    const auto level = static_cast<int16_t>(inv ? b - 0.75 * (b - a) : a + 0.75 * (b - a));
    double crossing = 0.0;
    if (find_next_crossing(record, level, 25, 0, inv ? CROSS_FALLING : CROSS_RISING, &crossing) == CROSS_NONE)
        return fallback;
    const auto t = static_cast<int32_t>(crossing + 0.5);
    // Half a bit period in points. The level is averaged over its middle half after the crossing,
    // past the overshoot: h = 40 uses points t + 10 to t + 30.
    const auto h = static_cast<int32_t>(1.0 / maskBitRate(curStanEnum) * 0.5 / curTimePerDot);
    const auto from = static_cast<int32_t>(t + 0.25 * h);
    auto to = static_cast<int32_t>(t + 0.75 * h);
    if (from > AUTOSET_RECLEN - 1)
        return fallback;
    if (to > AUTOSET_RECLEN - 1)
        to = AUTOSET_RECLEN - 1;
    int32_t sum = 0;
    for (int32_t i = from; i <= to; ++i)
        sum += record[i];
    return msr_et_to_hist(static_cast<int16_t>(sum / (to - from + 1)));
}

int32_t null_bad_data(int16_t* record)
{
    int16_t maximum = 0, minimum = 0;
    wfm_data_max_min(record, &maximum, &minimum);
    const auto mid = static_cast<int16_t>((maximum + minimum) / 2);
    double first = 0.0, second = 0.0;
    if (find_next_crossing(record, mid, 25, 0, CROSS_FALLING, &first) == CROSS_NONE)
        return 1;
    // Starting 50 points further on keeps ringing on the first edge from being taken for the
    // second.
    if (find_next_crossing(record, mid, 25, static_cast<int32_t>(first) + 50, CROSS_FALLING, &second) == CROSS_NONE)
        return 1;
    // Keeps 24 points outside either crossing: crossings at 100 and 300 leave points 76 to 324.
    // When a crossing is missing the record is returned unchanged.
    for (int32_t i = 0; i <= static_cast<int32_t>(first) - 25; ++i)
        record[i] = WFM_NULL_POINT;
    for (int32_t i = static_cast<int32_t>(second) + 25; i < AUTOSET_RECLEN; ++i)
        record[i] = WFM_NULL_POINT;
    return 0;
}

int16_t find_max_wfm_location(const int16_t* record)
{
    for (int32_t i = 0; i < AUTOSET_RECLEN; ++i)
        ref_histogram[i] = static_cast<uint32_t>(record[i] + 32768);
    uint32_t most = 0;
    statware_mov_avg_histo(ref_histogram, tmp_histogram, 0, AUTOSET_RECLEN - 1, 15, &most);
    statware_mov_avg_histo(tmp_histogram, ref_histogram, 0, AUTOSET_RECLEN - 1, 15, &most);
    int32_t b = AUTOSET_RECLEN - 1;
    while (b > 0 && ref_histogram[b] != most)
        --b;
    for (int32_t n = b - 1; n >= 0; --n) {
        // Two neighbouring points below the maximum end the plateau, so a dip of one point is
        // bridged. A plateau from 251 to 260 stops at n = 250 and answers 255; one that reaches
        // the start of the record falls through to 250.
        const bool before = n == 0 || ref_histogram[n - 1] != most;
        if (ref_histogram[n] != most && before)
            return static_cast<int16_t>((b + n + 1) / 2);
    }
    return 250;
}

int32_t compressRecord(int16_t* record, uint32_t length)
{
    const uint32_t k = length / AUTOSET_RECLEN;
    if (k == 0 || k * AUTOSET_RECLEN != length)
        return 1;
    if (k == 1)
        return 0;
    // Reducing in place works because block i starts at i * k, at or beyond the point being
    // written.
    for (int32_t i = 0; i < AUTOSET_RECLEN; ++i) {
        if (k == 2) {
            record[i] = record[2 * i];
            continue;
        }
        int32_t sum = 0;
        for (uint32_t j = 0; j < k; ++j)
            sum += record[i * k + j];
        record[i] = static_cast<int16_t>((sum + static_cast<int32_t>(k) / 2) / static_cast<int32_t>(k));
    }
    return 0;
}
