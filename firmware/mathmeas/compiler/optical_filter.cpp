#include "mathmeas/compiler/optical_filter.h"

#include "vertical/vert_lut_source.h"

bool isFilterAllowedOnStd()
{
    return false;
}

bool isORR_OKnow()
{
    // The accessory is asked only once a standard allows filtering.
    return isFilterAllowedOnStd() && loopbackAttachedToCh1() != 0;
}
