#include "display/dsy_zoom_box.h"

#include "display/dsy_tx.h"

int32_t dsyObjInMultiZoomBox(int32_t trace, int32_t area, double percent)
{
    const DsyTxEntry e = dsyTxGetEntry(trace, area);
    if (e.horzZoom == 0.0)
        return 0;   // no view: nothing is inside
    const double half = 50.0 / e.horzZoom;
    return e.horzPos - half < percent && percent < e.horzPos + half ? 1 : 0;
}

int32_t dsyObjInZoomBox(int32_t trace, double percent) { return dsyObjInMultiZoomBox(trace, 1, percent); }
