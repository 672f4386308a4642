// The measurements of a histogram record (hits per screen row or column).
#pragma once
#include <cstdint>

// The hits of bins first..last within mean +- n x sigma (in bins), the bounds
// truncated toward zero to whole bins.
unsigned long long countHitsWithinNstddev(int n, int first, int last, double mean, double sigma,
                                          const unsigned long long* counts);
