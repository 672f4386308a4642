// What the glyph manager's full redraw asks of the histogram display: its bars
// are not redrawn from glyph requests, so it resets them before the text planes
// are rebuilt.
#pragma once

// Once the histogram box has a handle: both histograms' bars erased and their
// lengths zeroed (the next histogram draw draws them anew). Body in dsy_histogram.cpp.
void dsyTurnOffHistLines();
