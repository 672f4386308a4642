// The measurement indicators' redraw, called last by the glyph manager's full
// redraw (and later by the annotation and trace syncs).
#pragma once
#include <cstdint>

// Least form until the indicators exist: nothing is annotated, so nothing is
// drawn; records the call in the display's call log and returns 0.
int32_t UpdateMeasIndicators();
