// The two time-stamp read-outs of segmented acquisitions (the selected frame's and
// the reference frame's): least form until they are drawn. The values are the
// display's; the entry records its call in the display's call log (dsy_draw.h).
#pragma once
#include <cstdint>

// Read-out 0 the selected waveform's, 1 the reference waveform's (seconds
// fraction; NaN: none).
extern double dsyTrevanishReadOutValue[2];
// Marks the read-outs due for the next frame.
void dsySyncTrevanishTSreadOut();
