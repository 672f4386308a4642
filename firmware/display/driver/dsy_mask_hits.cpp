#include "display/driver/dsy_mask_hits.h"

#include "display/driver/dsy_text_plane.h"
#include "shellSym.h"

void dsyClearMaskHitDisplay()
{
    DsyBlitForm ones{DsyFormOnes, 16, 16, 0, 0, 2, FORM_DT_MEMORY, 0, 0};
    const Rect all{0, 0, DSY_MAX_TEXT_COLUMN, DSY_MAX_TEXT_ROW};
    dsyFillRectPatternRule(FORM_DT_TEXT1, &all, &ones, 2, 0, DSY_RULE_ERASE, 0);
}

SHELL_FUNC(dsyClearMaskHitDisplay);
