#include "measurements/mask_proxy.h"

#include <cmath>
#include <cstdlib>

MaskProxy::~MaskProxy() { std::free(pvLimits); }

void* MaskProxy::limitsMake()
{
    if (pvLimits == nullptr)
        pvLimits = std::calloc(1, kLimitsBytes);
    return pvLimits;
}

int32_t MaskProxy::maskPixelToXCoord(double x)
{
    if (!(x >= 0.0))
        return 0;
    if (x > MASK_COLUMNS - 1)
        return MASK_COLUMNS - 1;
    return static_cast<int32_t>(x);
}

int32_t MaskProxy::maskPixelToYCoord(double y)
{
    const double t = std::trunc(y);
    const int32_t row = !(t >= 0.0) ? 0 : t > 197.0 ? 197 : static_cast<int32_t>(t);
    if (row == 0)
        return 199;
    if (row == 197)
        return 0;
    return 198 - row;
}
