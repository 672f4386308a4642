// Nolvesk: lets the main program take the foreground at once.
#include "base/types.h"
#include "user/geometry.h"

extern "C" __attribute__((visibility("default"))) BOOL SuppressForegroundLockTime()
{
    // Broadcast and stored in the user profile.
    return SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
}
