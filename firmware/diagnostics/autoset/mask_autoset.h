// The standard-mask autoset: the analysis of one acquired record (pulse masks) or
// hit array (eye masks) that answers the vertical scale, offset, horizontal
// correction and wrap period putting the signal on the mask, and the gathering
// around it in the autoset task (channel and trigger set-up, acquisitions, applying
// the results). Masks are ids 1-145 of the standard-mask table.
#pragma once
#include <cstdint>

#include "masks/mask_autoset_flags.h"

// Result codes of stanMaskAutoset.
constexpr int16_t MASK_AUTOSET_DONE = 0;
constexpr int16_t MASK_AUTOSET_NO_SIGNAL = 1;
constexpr int16_t MASK_AUTOSET_FRESH = -9878;   // the first call's code

// "Autoset could not find a signal on the Mask Source channel that is the type of
// the selected Mask."
constexpr uint32_t MASK_AUTOSET_NO_SIGNAL_ERROR = 55;

// Module state, kept until the next autoset.
extern double timePerDivFinal;    // s/div the mask is shown with
extern double curTimePerDot;      // s per record point of the analysed data
extern int32_t curStanEnum;
extern float maskTopLevel;        // volts
extern float maskBaseLevel;
extern double maskFirstScale;     // V/div and centre volts the data were acquired with
extern double maskFirstCentre;
extern int16_t crossTimeForMaxAlg;
extern double autosetResults[5];

// C: MASK_AUTOSET_FRESH (any code outside -3..-1) or the last answer; record: 500
// codes (none in pixmap mode); H the data's s/div, V its V/div, E its centre volts,
// D the final s/div. 0 done, 1 no usable signal, -1..-3 call again after applying
// result 0 as the vertical scale.
int16_t stanMaskAutoset(int16_t C, int32_t mask, int16_t* record, double H, double V, double E, double D);
double stanMaskAutosetResults(uint32_t index);

// Vertical fit: 1 when top <= base, else results 0 (scale) and 1 (screen row of the
// mask's base line) set and 0.
int32_t gain_N_ofs_from_base_top(int32_t mask, float top, float base);
float ar_shrinkVert(float row, float factor);
float ofs_from_base(float row, float level, float V);
void offset_for_next_iteration(double V, float level);

// Record helpers.
void wfm_data_top_base(int16_t* record, float* top, float* base, int16_t (*rule)(const int16_t*, int16_t, int16_t),
                       double V, double E);
int16_t ds1xDroopyLevel(const int16_t* record, int16_t lowBin, int16_t highBin);
int32_t null_bad_data(int16_t* record);
int16_t find_max_wfm_location(const int16_t* record);
void wfm_data_max_min(const int16_t* record, int16_t* maximum, int16_t* minimum);
void negate_wfm(int16_t* record);
// Reduces a record of k * 500 points to 500 in place: every second point for k = 2,
// rounded block means otherwise. 1 when the length is no multiple of 500.
int32_t compressRecord(int16_t* record, uint32_t length);

// Horizontal placement.
constexpr int32_t CROSS_RISING = 0;
constexpr int32_t CROSS_FALLING = 1;
constexpr int32_t CROSS_NONE = 2;   // as a wanted direction: either
int32_t horz_pos_edge(int32_t C, int16_t* record, int32_t mask, float V, float F, float T, double g);
// A base-line window from..to before the first edge: one that starts before the
// record and ends by point 49 starts at 0 (an end below 0 becomes 3); false when it
// ends after point 499 or starts before 0 and ends after 49.
bool maskBaseWindowFits(int32_t* from, int32_t* to);
int32_t horz_pos_eye(int32_t mask, int32_t top, int32_t base, double* column, double g);
int32_t STS1_top_base_pos(int32_t* top, int32_t* base, double g);
void STS1_do_means(int32_t first, int32_t last, int32_t A, int32_t B, int32_t* mean, int32_t* column);
int32_t calc_horz_pos(int32_t mask, int32_t crossingIndex, double crossing, double g);
int16_t prepare_for_crossings(int32_t mask, float V, float F);
int32_t find_next_crossing(const int16_t* record, int16_t level, int32_t n, int32_t first, int32_t wanted,
                           double* position);
int32_t msr_find_one_crossing(int32_t* first, int32_t* last, int16_t level, int32_t n, double* position,
                              const int16_t* record);
int32_t find_next_set_of_smalls(const uint32_t* histogram, uint32_t threshold, int32_t first, int32_t* found);
int32_t find_next_larger(const uint32_t* histogram, uint32_t threshold, int32_t first, int32_t* found);

// The whole mask autoset of channel 0-3 in the autoset task, acquisitions locked;
// a signal that cannot be analysed leaves error 55.
void stanMaskAutosetGatherData(int32_t channel, uint32_t offsettableMask, const float* lowestOffsets,
                               const float* highestOffsets);
