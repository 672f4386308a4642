#include "measurements/mask_proxy.h"

#include <cstdlib>

MaskProxy::~MaskProxy() { std::free(pvLimits); }

void* MaskProxy::limitsMake()
{
    if (pvLimits == nullptr)
        pvLimits = std::calloc(1, kLimitsBytes);
    return pvLimits;
}
