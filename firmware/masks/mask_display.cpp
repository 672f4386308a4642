#include "masks/mask_display.h"

#include "shellSym.h"

MaskDisplay* ptrMask = nullptr;
int16_t sDisplayTempl0 = 0;
int16_t sDisplayTempl1 = 0;
void* pdmcMaskCount = nullptr;
int16_t dsyOneAutofitRequired = 0;

namespace {
constexpr int32_t kNoMask = -1;
}  // namespace

int32_t dsyMaskAutofitMode(MaskDisplay*) { return kNoMask; }
int32_t dsyMaskSource(MaskDisplay*) { return kNoMask; }
int32_t dsyMaskDisplayState(MaskDisplay*) { return kNoMask; }
uint8_t dsyMaskCountHighlightHitsState() { return 0; }
void dsyRequestMaskRedraw(MaskDisplay*) {}
void dsyDrawRequestedMask(MaskDisplay*) {}
void dsyDrawMaskSelectedVertex(MaskDisplay*) {}
int32_t autofitJustChangedPos() { return 0; }

SHELL_VAR(ptrMask);
SHELL_VAR(sDisplayTempl0);
SHELL_VAR(sDisplayTempl1);
SHELL_FUNC(dsyMaskSource);
SHELL_FUNC(dsyMaskDisplayState);
