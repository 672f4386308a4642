#include "display/dsy_vlimit_markers.h"

#include "display/dsy_draw.h"

void dsyUpdateTraceVLimitMarker(int32_t channel)
{
    if (channel > 3)
        return;
    dsyRecordCall("dsyUpdateTraceVLimitMarker", channel);
}
