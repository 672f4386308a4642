// Compiled optimised, unlike the test files: the sampled bins of the longest
// frames take about a billion steps.
#include "spectral_reference.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int64_t kChunk = 512;
constexpr size_t kLanes = 8;
}  // namespace

// Goertzel over chunks of 512 samples, eight bins at a time: within a chunk the
// recurrence's error stays far below float precision; each chunk's sum is turned
// to its place with cos and sin of the exact angle. Left out of the sanitizers'
// checks, which would keep the eight recurrences in memory.
__attribute__((no_sanitize("address", "undefined"))) std::vector<std::complex<double>> spectraltest::directSum(const std::vector<double>& frame, int32_t first,
                                                          int32_t last, const std::vector<int32_t>& bins)
{
    const int64_t n = static_cast<int64_t>(frame.size());
    const double* x = frame.data();
    std::vector<std::complex<double>> out(bins.size());
    for (size_t b0 = 0; b0 < bins.size(); b0 += kLanes) {
        const size_t count = std::min(kLanes, bins.size() - b0);
        double twoCos[kLanes] = {}, stepR[kLanes] = {}, stepI[kLanes] = {};
        std::complex<double> sum[kLanes];
        for (size_t j = 0; j < count; ++j) {
            const double theta = 2.0 * kPi * bins[b0 + j] / n;
            twoCos[j] = 2.0 * std::cos(theta);
            stepR[j] = std::cos(theta);
            stepI[j] = -std::sin(theta);
        }
        for (int64_t start = first; start < last; start += kChunk) {
            const int64_t end = std::min<int64_t>(last, start + kChunk);
            double s1[kLanes] = {}, s2[kLanes] = {};
            for (int64_t i = start; i < end; ++i)
                for (size_t j = 0; j < kLanes; ++j) {
                    const double s = x[i] + twoCos[j] * s1[j] - s2[j];
                    s2[j] = s1[j];
                    s1[j] = s;
                }
            for (size_t j = 0; j < count; ++j) {
                // sum over the chunk of x[start + i] e^(-i theta i) is
                // e^(-i theta (L - 1)) (s1 - e^(-i theta) s2).
                const std::complex<double> y =
                    std::complex<double>(s1[j], 0.0) - std::complex<double>(stepR[j], stepI[j]) * s2[j];
                const int64_t at = (static_cast<int64_t>(bins[b0 + j]) * (end - 1)) % n;
                const double angle = -2.0 * kPi * static_cast<double>(at) / n;
                sum[j] += y * std::complex<double>(std::cos(angle), std::sin(angle));
            }
        }
        for (size_t j = 0; j < count; ++j)
            out[b0 + j] = sum[j] * (2.0 / n);
    }
    return out;
}
