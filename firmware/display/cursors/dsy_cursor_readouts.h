// What the settings syncs and timers ask of the cursors: the questions, and the
// tick read-outs sent up. The entries record their calls in the display's call
// log (dsy_draw.h). The display executor's task only.
#pragma once

// The cursors are on (the display's copy of the cursor general record).
bool dsyCursorsOn();
// The cursors are on with the split or paired function.
bool dsyCursorsSplitOrPaired();
// With the split or paired function on: values 1 and 2 of the tick values as
// the two acquired read-outs, on the fast up-data queue under one lock.
void dsyUpmapCursorTicks();
