// The reference of the FFT tests, in double.
#pragma once
#include <complex>
#include <cstdint>
#include <vector>

namespace spectraltest {

// (2/N) * sum over n in [first, last) of frame[n] e^(-2 pi i k n / N) for each
// bin k, N the frame's length.
std::vector<std::complex<double>> directSum(const std::vector<double>& frame, int32_t first, int32_t last,
                                            const std::vector<int32_t>& bins);

}  // namespace spectraltest
