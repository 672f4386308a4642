// The NaN the readouts show for an undefined quotient.
#pragma once

// A double with all 64 bits set.
double makeDoubleNAN();
