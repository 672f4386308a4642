// The measurement-indicator values the display's indicator drawing reads
// (entries 0-22). The measurement constraints reset them when the annotated
// measurement changes type; the transaction manager's task writes them, the
// display task reads them as they are.
#pragma once

#define MEAS_INDICATOR_VALUES 23

extern float fMeasIndVals[MEAS_INDICATOR_VALUES];
