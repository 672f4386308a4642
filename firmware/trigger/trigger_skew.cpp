/*
 * Holds the glitch-filter skew and registers it through SHELL_VAR.
 */
#include "trigger/trigger_skew.h"

#include "shellSym.h"

float absGlitchFilterSkew = 0.0f;

SHELL_VAR(absGlitchFilterSkew);
