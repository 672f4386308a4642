// The number of output points of a spectral math function: the span in FFT
// bins rounded to whole 500-point display widths, kept inside the first half
// of the spectrum from the bin of the span's start.
#pragma once

// fftLength points at sampleInterval seconds; span and centre in Hz.
double math_spectralOutputLength(long fftLength, double sampleInterval, double span, double centre);
