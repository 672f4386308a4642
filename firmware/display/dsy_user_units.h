// Bar positions in percent of the screen and the same positions in a source's
// user units. The screen is 10 divisions wide and 8 high; vertical percent grows
// downwards from the top edge. A step conversion (step != 0) gives the percent
// change of a knob turn: step x clicks, the step being in percent of the screen.
#pragma once
#include <cstdint>

// (pct - r) x duration / 100 + offset, with r = reference, or, when the record
// spans viewSize divisions instead of 10, (reference - 50) x viewSize / 10 + 50
// (a view size of 0 counts as 10).
double getHorzPositionInUserUnitsFromPct(double pct, double reference, double duration, double viewSize,
                                         double offset);
// The inverse of the above for a value (step 0); a duration of 0 gives r.
double setHorizPosFromUserUnitsToPct(double step, double reference, double duration, double viewSize,
                                     double offset, int32_t clicks, double value);

// (4 - pct / 100 x 8 - position) x scale + offset.
double getVertPosInUserUnitsFromPct(double pct, double scale, double position, double offset);
// The inverse of the above for a value (step 0); a scale of 0 gives the centre, 50.
double setVertPosFromUserUnitsToPct(double step, int32_t clicks, double value, double scale, double position,
                                    double offset);
