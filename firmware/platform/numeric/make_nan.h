// The null values of float and double records.
#pragma once

// A float with all 32 bits set (a NaN): the null float.
float makeNAN();
// A double with all 64 bits set (a NaN): the null double, also the readouts' value
// for an undefined quotient.
double makeDoubleNAN();
