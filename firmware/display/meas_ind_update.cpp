/*
 * Logs its own name and returns 0, touching no glyph.
 */
#include "display/meas_ind_update.h"

#include "display/dsy_draw.h"

int32_t UpdateMeasIndicators()
{
    dsyRecordCall("UpdateMeasIndicators");
    return 0;
}
