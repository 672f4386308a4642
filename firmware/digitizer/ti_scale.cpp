/*
 * Converts an interpolator span and its count range into a single-precision scale factor.
 */
#include "digitizer/ti_scale.h"

#include "shellSym.h"

double fudgeTImin = 1.0;
double fudgeTImax = -1.5;

float calcTIscaleFactor(float span, float counts) { return span / counts * 32767.0f; }

SHELL_VAR(fudgeTImin);
SHELL_VAR(fudgeTImax);
SHELL_FUNC(calcTIscaleFactor);
