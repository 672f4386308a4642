// Scaling of the trigger time interpolators, shared by the interpolator calibration
// and the acquisitions' limit tracking.
#pragma once

// Margins in counts at the bottom and the top of the interpolator's span.
extern double fudgeTImin;   // 1.0 at load
extern double fudgeTImax;   // -1.5 at load

// span / counts x 32767, in single precision.
float calcTIscaleFactor(float span, float counts);
