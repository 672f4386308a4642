#include "constraints/timebase/timebase_internal.h"

#include "constraints/horizontal/horz_cons_utility.h"
#include "constraints/timebase/timebase_ids.h"
#include "masks/mask_selection.h"
#include "paramdb/constraint_manager.h"

using namespace timebase;

double tbNodeTDiv(uint32_t chanComb, uint32_t row, uint32_t node, uint32_t zvh)
{
    HorzNode n;
    horzNode(&n, static_cast<int32_t>(chanComb), static_cast<int32_t>(row), static_cast<int32_t>(node), zvh);
    if (n.lng > 31999999)
        return horzTDiv(row) * n.div / 10.0;
    return horzTDiv(row);
}

bool tbOpticalFilteringFixed(uint32_t filterOption)
{
    return filterOption == kOn && CmgrInitialTriggeringParam != kMaskRecall && !RecallInProgress;
}

int32_t tbSelectedStandardMask() { return maskEnumId != 0 ? maskEnumId : maskEnumIdForAutoset; }
