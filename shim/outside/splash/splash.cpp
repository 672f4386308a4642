// The splash library: the number of its own splash picture.
#include "base/types.h"

extern "C" __attribute__((visibility("default"))) int GetSplashBMP()
{
    return 1;
}
