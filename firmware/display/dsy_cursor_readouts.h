// What the settings syncs and timers ask of the cursors: the questions, and the
// tick read-outs in their least form. The
// entries record their calls in the display's call log (dsy_draw.h). The display
// executor's task only.
#pragma once

// The cursors are on (the display's copy of the cursor general record).
bool dsyCursorsOn();
// The cursors are on with the split or paired function.
bool dsyCursorsSplitOrPaired();
// Sends the cursor tick values up.
void dsyUpmapCursorTicks();
