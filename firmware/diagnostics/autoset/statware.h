// Level and time statistics of the standard-mask autoset: record codes to level
// bins and bins to volts, the level histogram of a 500-point record, histograms of
// the hit array along either axis, moving sums, the extent of a histogram, top and
// base by the most frequent level with a threshold, and the mean top and base
// inside the eye opening. Everything runs in the autoset task only.
#pragma once
#include <cstdint>

constexpr int32_t AUTOSET_RECLEN = 500;    // points of an analysed record
constexpr int32_t HIST_LEVELS = 200;       // level bins; 100 is the screen centre
constexpr int32_t HIT_COLUMNS = 500;
constexpr int16_t WFM_NULL_POINT = -32768;

// High, low, middle, span and width: record codes for msr_histogram, bins for
// statware_min_max.
struct HistoExtent {
    int16_t high;
    int16_t low;
    int16_t middle;
    int16_t span;
    int16_t width;
};

// Scratch of the analyses: levels use words 0-199, time histograms 0-499.
extern uint32_t ref_histogram[AUTOSET_RECLEN];
extern uint32_t tmp_histogram[AUTOSET_RECLEN];

// The hit array of a pixmap-mode autoset: 500 columns of 200 64-bit counts
// (the acquisition's waveform-database map); the cell of column c and level l
// is element c * 200 + (199 - l). Null while none is allocated.
extern uint64_t* Wfm2dArrayPtr;
constexpr uint32_t HIT_ARRAY_BYTES = HIT_COLUMNS * HIST_LEVELS * sizeof(uint64_t);

// A record's level rule (the droop rule of DS1 pulses): a bin from the record and
// the extent's low and high bins.
typedef int16_t (*LevelRule)(const int16_t* record, int16_t lowBin, int16_t highBin);

int16_t msr_et_to_hist(int16_t code);
double statware_hist_to_volt(double bin, double scale, double centre);
// V and E are not used; kept for the callers' shape.
void msr_histogram(const int16_t* record, uint32_t* histogram, HistoExtent* extent, double V, double E);
void statware_min_max(const uint32_t* histogram, int32_t bins, HistoExtent* extent);
// Moving sums of 2k + 1 values (k = width / 2), the range's end values standing in
// beyond its ends.
void statware_mov_avg_histo(const uint32_t* src, uint32_t* dst, uint16_t first, uint16_t last, int32_t width,
                            uint32_t* maximum);
int16_t statware_bt(const uint32_t* histogram, int32_t first, int32_t last, uint32_t threshold, int16_t dflt,
                    const int16_t* record, LevelRule rule, const HistoExtent& extent);
void statware_top_base(const uint32_t* histogram, const HistoExtent& extent, int16_t* top, int16_t* base,
                       const int16_t* record, LevelRule rule);
void stan_mask_top_base(uint32_t* histogram, int16_t* top, int16_t* base, bool extremes);
double mean_of_histo_region(const uint32_t* histogram, int32_t first, int32_t last);
// 0, or 1 when the window beside the crossing is empty or leaves the record.
int32_t stan_mask_top_base_mean(uint32_t* histogram, int32_t top, int32_t base, int32_t mask, double H,
                                double crossing, double* baseMean, double* topMean);

constexpr int32_t HISTO_VERTICAL = 1;
constexpr int32_t HISTO_HORIZONTAL = 0;
constexpr int32_t HISTO_KEEP = -2;
void meas_histo_use_2dspectra(uint32_t* histogram, int32_t top, int32_t bottom, int32_t first, int32_t last,
                              int32_t direction, int32_t mode);
