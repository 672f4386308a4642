/*
 * Rounds doubles by editing their IEEE 754 bits and turns 64-bit integers into decimal text. floor
 * and ceil share one routine that cuts the fraction toward zero, then adds a table entry picked by
 * direction and sign.
 */
#include "platform/num_utils.h"

#include <cstring>

namespace {

// floor takes entries 0/1, ceil 2/3; the second of each pair for negative arguments.
const double roundTable[4] = {0.0, -1.0, 1.0, 0.0};

double roundWithTable(double x, int first)
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bool negative = (bits >> 63) != 0;
    int exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1023;

    if ((bits & 0x7FFFFFFFFFFFFFFFULL) == 0)
        return 0.0;
    if (exponent > 52)
        return x;   // integral already, infinity or NaN
    double adjust = roundTable[first + (negative ? 1 : 0)];
    // A magnitude below 1 truncates to zero, so the adjustment alone is the result: -0.5 gives
    // -1.0 for floor and +0.0 for ceil.
    if (exponent < 0)
        return adjust;
    // Of the 52 fraction bits, 52 - exponent lie below the binary point: 2.5 has exponent 1, so
    // its low 51 bits are tested and cleared.
    uint64_t fractionMask = (1ULL << (52 - exponent)) - 1;
    if ((bits & fractionMask) == 0)
        return x;
    bits &= ~fractionMask;
    double truncated;
    std::memcpy(&truncated, &bits, sizeof truncated);
    return truncated + adjust;
}

}  // namespace

namespace instfw {

double floor(double x)
{
    return roundWithTable(x, 0);
}

double ceil(double x)
{
    return roundWithTable(x, 2);
}

}  // namespace instfw

int lltoa(char* buffer, long long value, int isSigned)
{
    unsigned long long magnitude = static_cast<unsigned long long>(value);
    bool negative = false;
    if (isSigned && value < 0) {
        negative = true;
        magnitude = 0ULL - magnitude;   // also right for the most negative value
    }
    int n = 0;
    // Digits come out lowest first and are reversed below. Testing at the end lets 0 still produce
    // one digit.
    do {
        buffer[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        buffer[n++] = '-';
    buffer[n] = '\0';
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
        char c = buffer[i];
        buffer[i] = buffer[j];
        buffer[j] = c;
    }
    return n;
}
