/*
 * Holds no state: sample interval and FFT length give the bin width, which turns span and centre
 * into bins.
 */
#include "mathmeas/conversions/spectral_output_length.h"

#include <cmath>

double math_spectralOutputLength(long fftLength, double sampleInterval, double span, double centre)
{
    const double fs = 1.0 / sampleInterval;
    const double binWidth = fs / static_cast<double>(fftLength);
    const double s = span / binWidth;
    // The remainder decides the direction: 740 bins leave 240 and give 500, 750 leave 250 and give
    // 1000.
    const long r = static_cast<long>(std::trunc(s)) % 500;
    double length = r >= 250 ? 500.0 * std::ceil(s / 500.0) : 500.0 * std::floor(s / 500.0);
    const long half = fftLength / 2;
    double start = static_cast<double>(fftLength) * (centre / fs) - s / 2.0;
    if (start < 0.0 || start > static_cast<double>(half))
        start = 0.0;
    if (length + start > static_cast<double>(half))
        length = static_cast<double>(half) - start;
    return length;
}
