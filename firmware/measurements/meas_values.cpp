/*
 * Builds the NaN from its bits, which fixes sign and mantissa.
 */
#include "measurements/meas_values.h"

#include <bit>

double dblNAN() { return std::bit_cast<double>(uint64_t{0xFFF8000000000000u}); }
