// What the settings syncs and timers ask of the cursors and gates: least form
// until the cursors, their tick read-outs and the spectral gates are drawn. The
// entries record their calls in the display's call log (dsy_draw.h). The display
// executor's task only.
#pragma once

// The cursors are on (the display's copy of the cursor general record).
bool dsyCursorsOn();
// The cursors are on with the split or paired function.
bool dsyCursorsSplitOrPaired();
// Sends the cursor tick values up.
void dsyUpmapCursorTicks();
// Redraws the spectral gates from the display's copy of the gate record.
void dsyRedrawSpectralGates();
