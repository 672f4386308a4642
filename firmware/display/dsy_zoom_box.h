// Whether a record position lies inside a zoom's box: the open interval of the
// record, in percent, that a zoom area shows of a trace (its transform entry's
// position +- 50 / factor). What the cursor bars, ticks and gates ask of the zoom
// display. The display executor's task only.
#pragma once
#include <cstdint>

// 1 when percent lies strictly inside the box of zoom area 1-4 on trace 0-11.
int32_t dsyObjInMultiZoomBox(int32_t trace, int32_t area, double percent);
// The same for area 1.
int32_t dsyObjInZoomBox(int32_t trace, double percent);
