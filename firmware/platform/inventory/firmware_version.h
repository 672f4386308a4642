// The firmware's own version texts, read by the hardware-account pseudo
// parameters and shown on the PC beside the instrument's serial number.
#pragma once

// Release number.
extern const char build_version[];
// Release date, time and release name.
extern const char embedded_version[];
