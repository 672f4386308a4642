// The mask-hit display on text plane 1: hit marks are drawn in colour 2 of that
// plane. The display executor's task only.
#pragma once

// Removes every hit mark: the whole of text plane 1 with colour 2's bits cleared.
void dsyClearMaskHitDisplay();
