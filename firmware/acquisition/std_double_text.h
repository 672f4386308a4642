// The instrument's standard number text: four decimals, engineering exponents.
#pragma once

// Writes x into buffer: "0.0000" for zero; a magnitude below 1 as a mantissa of 1
// up to 1000 with "E-" and an exponent that is a multiple of 3 (500.0000E-3); up to
// 999 as "%.4f"; above that with "E+" and a multiple of 3 (1.5000E+3). Returns the
// text's length. The buffer holds at least 32 characters. A value that has no
// logarithm to scale by reads "NaN", "Inf" or "-Inf".
int printStdDouble(char* buffer, double x);
