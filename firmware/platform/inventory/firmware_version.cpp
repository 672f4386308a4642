#include "platform/firmware_version.h"

// Fixed texts rather than the compiler's date, so that a rebuild of one release
// reports the same version.
const char build_version[] = "1.0.1";
const char embedded_version[] = "2026-12-13 00:00:00 MvlScope 1.0.1";
