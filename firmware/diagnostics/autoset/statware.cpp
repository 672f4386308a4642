/*
 * Turns 500-point records and the hit array into level histograms and finds the top and base
 * levels in them. For the hit array, stan_mask_top_base fills the caller's histogram, takes its
 * extent in bins and lets statware_top_base search the halves below and above the middle.
 * stan_mask_top_base_mean then needs a top and base already found, and averages the levels near
 * each inside a time window beside the crossing. Records go through msr_histogram instead, whose
 * extent is in record codes, not bins.
 */
#include "diagnostics/statware.h"

#include <cmath>
#include <cstring>

#include "diagnostics/mask_fields.h"
#include "platform/sys_assert.h"

uint32_t ref_histogram[AUTOSET_RECLEN];
uint32_t tmp_histogram[AUTOSET_RECLEN];


// A bin spans 256 codes and code 0 falls in bin 100: code 6400 gives 25 + 100 = 125, code -1 gives
// 99. Codes from 25600 up would pass 199 and are held there.
int16_t msr_et_to_hist(int16_t code)
{
    // Codes below -25600 wrap above 199 in the byte, so they land in the top bin
    // with the null code.
    const auto b = static_cast<uint8_t>((code >> 8) + 100);
    return static_cast<int16_t>(b > 199 ? 199 : b);
}

// 25 bins make one division: bin 125 at scale 0.5 and centre 1.0 gives 1.5.
double statware_hist_to_volt(double bin, double scale, double centre) { return (bin - 100.0) / 25.0 * scale + centre; }

// Clears 500 words, not just the 200 level bins, so the histogram must have room for them. Null
// points are counted in the top bin but move neither high nor low.
void msr_histogram(const int16_t* record, uint32_t* histogram, HistoExtent* extent, double, double)
{
    std::memset(histogram, 0, AUTOSET_RECLEN * sizeof histogram[0]);
    int32_t high = -32767, low = 32767;
    for (int32_t i = 0; i < AUTOSET_RECLEN; ++i) {
        const int16_t c = record[i];
        ++histogram[msr_et_to_hist(c)];
        if (c > high)
            high = c;
        if (c != WFM_NULL_POINT && c < low)
            low = c;
    }
    int32_t filled = 0;
    for (int32_t b = 0; b < HIST_LEVELS; ++b)
        filled += histogram[b] != 0;
    // Fewer filled bins give a wider width: 20 filled bins give 500 / 20 = 25, while 200 give 2,
    // which is raised to 3.
    int32_t width = filled == 0 ? 3 : AUTOSET_RECLEN / filled;
    if (width < 3)
        width = 3;
    extent->high = static_cast<int16_t>(high);
    extent->low = static_cast<int16_t>(low);
    extent->middle = static_cast<int16_t>((low + high) / 2);
    extent->span = static_cast<int16_t>(high - low);
    extent->width = static_cast<int16_t>(width);
}

void statware_min_max(const uint32_t* histogram, int32_t bins, HistoExtent* extent)
{
    int32_t low = -1, high = -1;
    for (int32_t i = 0; i < bins; ++i) {
        if (histogram[i] == 0)
            continue;
        if (low < 0)
            low = i;
        high = i;
    }
    // An empty histogram gives 0 for both ends; statware_top_base tells this from a real bin 0 by
    // looking at histogram[0]. The width is left as it was.
    if (low < 0)
        low = high = 0;
    extent->high = static_cast<int16_t>(high);
    extent->low = static_cast<int16_t>(low);
    extent->middle = static_cast<int16_t>((low + high) / 2);
    extent->span = static_cast<int16_t>(high - low);
}

// Writes sums, not averages, and reports the largest. The range may hold at most 500 values, the
// size of the local copy.
void statware_mov_avg_histo(const uint32_t* src, uint32_t* dst, uint16_t first, uint16_t last, int32_t width,
                            uint32_t* maximum)
{
    if (first > last)
        first = last;
    const int32_t c = last - first + 1;
    int32_t k = width / 2;
    // Keeps the window shorter than the range: 10 values with width 12 give k = 6, cut to 4, so
    // nine values are summed. A single value makes k negative and is just copied.
    if (k >= c / 2) {
        k = c / 2 - 1;
        if (k < 0) {
            dst[first] = src[first];
            *maximum = dst[first];
            return;
        }
    }
    // The source may be the destination's neighbour in the same scratch; sum
    // from a copy of the range.
    uint32_t values[AUTOSET_RECLEN];
    std::memcpy(values, src + first, static_cast<size_t>(c) * sizeof values[0]);
    auto at = [&](int32_t i) { return values[i < 0 ? 0 : (i >= c ? c - 1 : i)]; };
    uint32_t sum = 0;
    for (int32_t j = -k; j <= k; ++j)
        sum += at(j);
    uint32_t best = 0;
    for (int32_t i = 0; i < c; ++i) {
        dst[first + i] = sum;
        if (sum > best)
            best = sum;
        sum += at(i + k + 1);
        sum -= at(i - k);
    }
    *maximum = best;
}

int16_t statware_bt(const uint32_t* histogram, int32_t first, int32_t last, uint32_t threshold, int16_t dflt,
                    const int16_t* record, LevelRule rule, const HistoExtent& extent)
{
    // On equal counts the lowest bin wins, because only a larger count replaces the mode.
    int32_t mode = first;
    for (int32_t i = first; i <= last; ++i)
        if (histogram[i] > histogram[mode])
            mode = i;
    if (histogram[mode] >= threshold)
        return static_cast<int16_t>(mode);
    if (rule != nullptr)
        return rule(record, extent.low, extent.high);
    return dflt;
}

// The extent must be in bins, as from statware_min_max, since it indexes the histogram. An empty
// histogram gives -1 for both levels.
void statware_top_base(const uint32_t* histogram, const HistoExtent& extent, int16_t* top, int16_t* base,
                       const int16_t* record, LevelRule rule)
{
    if (extent.high == 0 && histogram[0] == 0) {
        *top = *base = -1;
        return;
    }
    // A 64-bit sum cannot overflow 200 bins of 32-bit counts.
    uint64_t sum = 0;
    uint32_t filled = 0;
    for (int32_t i = extent.low; i <= extent.high; ++i) {
        sum += histogram[i];
        filled += histogram[i] != 0;
    }
    // Twice the mean count of the filled bins, rounded down before doubling: 500 counts in 30 bins
    // give 16, so a level needs 32.
    const uint32_t threshold = filled == 0 ? 0 : static_cast<uint32_t>(2 * (sum / filled));
    // The level rule serves one side only: the base when invertY equals MASK_ON, otherwise the
    // top. The other side falls back to its end of the extent.
    const bool ruleOnBase = invertY == MASK_ON;
    *top = statware_bt(histogram, extent.middle, extent.high, threshold, extent.high, record,
                       ruleOnBase ? nullptr : rule, extent);
    *base = statware_bt(histogram, extent.low, extent.middle, threshold, extent.low, record,
                        ruleOnBase ? rule : nullptr, extent);
}

void stan_mask_top_base(uint32_t* histogram, int16_t* top, int16_t* base, bool extremes)
{
    meas_histo_use_2dspectra(histogram, HIST_LEVELS - 1, 0, 0, HIT_COLUMNS - 1, HISTO_VERTICAL, 0);
    HistoExtent e{};
    statware_min_max(histogram, HIST_LEVELS, &e);
    // With no hits this branch gives 0 for both levels, whereas the search below gives -1.
    if (extremes) {
        *top = e.high;
        *base = e.low;
        return;
    }
    statware_top_base(histogram, e, top, base, nullptr, nullptr);
}

// Both ends are included and the result may lie between bins: counts 1 in bin 10 and 3 in bin 12
// give 11.5. A region without counts gives 0.
double mean_of_histo_region(const uint32_t* histogram, int32_t first, int32_t last)
{
    double weighted = 0.0, total = 0.0;
    for (int32_t i = first; i <= last; ++i) {
        weighted += static_cast<double>(i) * histogram[i];
        total += histogram[i];
    }
    return weighted / (total == 0.0 ? 1.0 : total);
}

int32_t stan_mask_top_base_mean(uint32_t* histogram, int32_t top, int32_t base, int32_t mask, double H,
                                double crossing, double* baseMean, double* topMean)
{
    double bitRate = 0.0;
    rd_stan_mask_field(mask, stanFieldBitRate, &bitRate);
    const double ui = 1.0 / bitRate;
    // Width of one bit in columns, with 500 columns over ten divisions of H: 1 ns at 0.2 ns a
    // division gives 250.
    const double w = ui / H / 10.0 * 500.0;
    const double f = (mask == 23 || mask == 24 || mask == 27 || mask == 28) ? 0.1 : 0.2;
    const double m = (1.0 - f) / 2.0;
    const auto len = static_cast<int32_t>(f * w + 0.5);
    int32_t left, right;
    // The window is centred half a bit from the crossing, on the side with more room. With w = 250
    // and f = 0.2, a crossing at 100 gives columns 200 to 250, one at 400 gives 250 to 300.
    if (crossing < 250.0) {
        left = static_cast<int32_t>(crossing + m * w + 0.5);
        right = left + len < 499 ? left + len : 499;
    } else {
        right = static_cast<int32_t>(crossing - m * w + 0.5);
        left = right - len > 0 ? right - len : 0;
    }
    // A window beyond either end of the record holds no eye: no usable signal.
    if (left > HIT_COLUMNS - 1 || right < 0 || left > right)
        return 1;
    meas_histo_use_2dspectra(histogram, HIST_LEVELS - 1, 0, left, right, HISTO_VERTICAL, 0);
    const int32_t mid = (top + base) / 2;
    if (base < top) {
        // Leaves out the levels around the middle, where transitions would pull the means inwards:
        // top 150 and base 50 give mid 100 and b 35, so bins 0-65 and 135-199 count.
        const auto b = static_cast<int32_t>((top - base) * 0.35);
        *baseMean = mean_of_histo_region(histogram, 0, mid - b);
        *topMean = mean_of_histo_region(histogram, mid + b, HIST_LEVELS - 1);
    } else {
        // With the base above the top the two regions change places. Equal levels also come here,
        // with b = 0, and both regions then include mid.
        const auto b = static_cast<int32_t>((base - top) * 0.35);
        *baseMean = mean_of_histo_region(histogram, mid + b, HIST_LEVELS - 1);
        *topMean = mean_of_histo_region(histogram, 0, mid - b);
    }
    return 0;
}
