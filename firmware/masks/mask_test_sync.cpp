/*
 * Hands each mask test record of the display block to the mask test engine and counts the records
 * whose reset stamp differs from the engine's.
 */
#include "masks/mask_test_sync.h"

#include "display/dsy_draw.h"
#include "display/dsy_sync.h"
#include "display/records/dsy_items.h"
#include "masks/dsy_mask_count.h"
#include "masks/mask_pass_fail.h"
#include "platform/sys_assert.h"
#include "shellSym.h"

volatile int32_t maskTestStampResets = 0;

uint32_t dsyMaskCountingState()
{
    return ExecMaskTestMode.hitCountingState;
}

void dsySyncMaskTestMode(int32_t identifier, void* received)
{
    SYS_ASSERT(identifier == DSY_MASK_TEST_MODE_ITEM && received != nullptr);
    dsyRecordCall("dsySyncMaskTestMode", identifier);
    const auto& in = *static_cast<const MaskTestModeRecord*>(received);
    // Any new stamp is a reset request, whatever its value.
    if (maskTestResetStamp(in) != ExecMaskTestMode.countResetStamp)
        maskTestStampResets = maskTestStampResets + 1;
    // Comes after the stamp comparison, which needs the stamp the engine held before this record.
    maskTestSyncRecord(in);
}

SHELL_VAR(maskTestStampResets);
