// Numeric helpers: the firmware's own floor and ceil (never -0.0) and 64-bit decimal text.
#pragma once
#include <cstdint>

namespace instfw {

// Like the C library's, except that a zero result is always +0.0.
double floor(double x);
double ceil(double x);

}  // namespace instfw

// Writes value in decimal (signed when isSigned is non-zero) and a terminator;
// returns the characters written without the terminator. buffer holds at least 21.
int lltoa(char* buffer, long long value, int isSigned);
