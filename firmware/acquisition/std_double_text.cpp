/*
 * Formats a double as plain or engineering text, chosen by magnitude. Zero, NaN and infinities
 * leave before the logarithm is used for scaling.
 */
#include "acquisition/std_double_text.h"

#include <cmath>
#include <cstdio>

#include "platform/fuzzy_compare.h"

namespace {

constexpr int kDecimals = 4;
constexpr size_t kBufferSize = 32;

}  // namespace

int printStdDouble(char* buffer, double x)
{
    if (x == 0.0)
        return std::snprintf(buffer, kBufferSize, "%.*f", kDecimals, 0.0);
    const double a = std::fabs(x);
    if (std::isnan(x))
        return std::snprintf(buffer, kBufferSize, "NaN");   // whatever its sign bit
    if (std::isinf(x))
        return std::snprintf(buffer, kBufferSize, x > 0 ? "Inf" : "-Inf");
    const double lg = std::log10(a);
    if (fuzzyDoubleCompare(a, 1.0) == -1) {
        // For 0.0005 the floor of the logarithm is -4, (-4 + 1) / 3 is -1 and e is -6:
        // 500.0000E-6. For 0.001, -2 / 3 cuts to 0, so e is -3: 1.0000E-3.
        const int e = 3 * ((static_cast<int>(std::floor(lg)) + 1) / 3) - 3;
        return std::snprintf(buffer, kBufferSize, "%.*fE%d", kDecimals, x * std::pow(10.0, -e), e);
    }
    if (fuzzyDoubleCompare(a, 999.0) != 1)
        return std::snprintf(buffer, kBufferSize, "%.*f", kDecimals, x);
    const int e = 3 * (static_cast<int>(lg) / 3);
    return std::snprintf(buffer, kBufferSize, "%.*fE+%d", kDecimals, x * std::pow(10.0, -e), e);
}
