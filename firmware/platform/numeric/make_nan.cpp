/*
 * Builds both null values straight from all-ones bit patterns, without any arithmetic.
 */
#include "platform/make_nan.h"

#include <bit>
#include <cstdint>

float makeNAN() { return std::bit_cast<float>(~uint32_t{0}); }

double makeDoubleNAN() { return std::bit_cast<double>(~uint64_t{0}); }
