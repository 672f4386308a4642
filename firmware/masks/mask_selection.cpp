#include "masks/mask_selection.h"

int32_t maskEnumId = 0;
int32_t maskEnumIdForAutoset = 0;

int32_t getOpticalStanRecLen(int32_t)
{
    return 500;
}

double getStanMaskTimePerDiv(int32_t)
{
    return 0.0;
}
