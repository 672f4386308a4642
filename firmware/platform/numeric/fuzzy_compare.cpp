#include "platform/fuzzy_compare.h"

#include <cstdint>
#include <cstring>

int fuzzyFloatCompare(float a, float b)
{
    int32_t pa, pb;
    std::memcpy(&pa, &a, sizeof pa);
    std::memcpy(&pb, &b, sizeof pb);
    int64_t diff = static_cast<int64_t>(pa) - static_cast<int64_t>(pb);
    if (diff >= -4 && diff <= 3)
        return 0;
    return a < b ? -1 : 1;   // an unordered pair (a NaN) counts as greater
}

int fuzzyDoubleCompare(double a, double b)
{
    int64_t pa, pb;
    std::memcpy(&pa, &a, sizeof pa);
    std::memcpy(&pb, &b, sizeof pb);
    // Exact difference: a wrapped 64-bit one could call far-apart patterns equal.
    __int128 diff = static_cast<__int128>(pa) - static_cast<__int128>(pb);
    if (diff >= -4 && diff <= 3)
        return 0;
    return a < b ? -1 : 1;   // an unordered pair (a NaN) counts as greater
}
