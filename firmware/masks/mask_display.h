// What the display asks of the mask display: the mask shown (none on this
// instrument yet, so ptrMask stays null), its template planes, its hit counter, and
// the answers without a mask (-1 for the enumerator answers, nothing drawn). The
// display executor's task only.
#pragma once
#include <cstdint>

class MaskDisplay;

// The mask display object; null: no mask.
extern MaskDisplay* ptrMask;
// Mask template planes 0 and 1 shown (0: not shown).
extern int16_t sDisplayTempl0;
extern int16_t sDisplayTempl1;
// The mask hit counter object; null: none.
extern void* pdmcMaskCount;
extern int16_t dsyOneAutofitRequired;

// ON or OFF of the mask's autofit; -1 without a mask.
int32_t dsyMaskAutofitMode(MaskDisplay* mask);
// The mask source's waveform enumerator; -1 without a mask.
int32_t dsyMaskSource(MaskDisplay* mask);
// ON or OFF of the mask's display; -1 without a mask.
int32_t dsyMaskDisplayState(MaskDisplay* mask);
// Whether hits are highlighted: never without a hit counter.
uint8_t dsyMaskCountHighlightHitsState();
// Without a mask there is nothing to mark, draw or highlight.
void dsyRequestMaskRedraw(MaskDisplay* mask);
void dsyDrawRequestedMask(MaskDisplay* mask);
void dsyDrawMaskSelectedVertex(MaskDisplay* mask);
// Whether autofit moved the waveform within the last 3 s: never without a mask.
int32_t autofitJustChangedPos();
