// The horizontal-reference caret above the graticule: least form until it is
// drawn; the entry records its call in the display's call log (dsy_draw.h).
#pragma once

void UpdateCaret();
