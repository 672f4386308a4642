// The splash library: the number of its own splash picture.
#include "base/types.h"
#include "outside/core.h"

extern "C" __attribute__((visibility("default"))) int GetSplashBMP()
{
    outside::record("GetSplashBMP", {}, "1", false);
    return 1;
}
