// What the glyph manager's full redraw asks of the histogram display: its bars
// are not redrawn from glyph requests, so it resets them before the text planes
// are rebuilt.
#pragma once

// Least form until the histogram display exists: no histogram box has a handle
// yet, so there are no lines to reset; the call is recorded in the display's
// call log.
void dsyTurnOffHistLines();
