/*
 * Builds a NaN directly from an all-ones bit pattern, without floating-point arithmetic.
 */
#include "acquisition/make_nan.h"

#include <bit>
#include <cstdint>

double makeDoubleNAN() { return std::bit_cast<double>(~uint64_t{0}); }
