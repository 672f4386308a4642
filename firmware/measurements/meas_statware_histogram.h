// The statistics histogram of the measurement algorithms as the pixmap
// measurements use it: the rows of a band of pixmap columns, one bin a row.
#pragma once
#include <cstdint>

#include "measurements/meas_histogram.h"

class Conversions_Strategy;
enum HistogramMode : int32_t;

class Statware_Histogram : public Mathmeas_Histogram {
public:
    explicit Statware_Histogram(Conversions_Strategy* source) : source(source) {}

    // The rows of columns first..last between the levels top and bottom (units)
    // of a pixmap source; bin b holds row b. A smoothing count of 1 keeps the
    // bins as counted.
    void makeHistogram(int32_t firstColumn, int32_t lastColumn, double top, double bottom, int32_t smoothing,
                       HistogramMode mode);
    // The valley between the two bins: the emptiest bin, with '?' the one of
    // equal counts nearest the middle (the lower of two as near).
    int32_t findMinima(int32_t lowBin, int32_t highBin, char direction) const;

private:
    Conversions_Strategy* source;
};
