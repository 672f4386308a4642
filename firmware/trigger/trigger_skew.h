// Skews the trigger's implementors publish for the trigger-position computation.
#pragma once

// Absolute glitch-filter skew in seconds (pulse trigger implementors); 0 until
// factory calibration sets it.
extern float absGlitchFilterSkew;
