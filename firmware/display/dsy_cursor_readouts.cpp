#include "display/dsy_cursor_readouts.h"

#include "display/dsy_draw.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_sync.h"
#include "display/records/dsy_cursor_records.h"

namespace {
constexpr uint32_t kCursorPaired = 0x00070004;
constexpr uint32_t kCursorSplit = 0x00864084;

const CursorGeneralRecord* execCGD()
{
    return static_cast<const CursorGeneralRecord*>(dsyWorkingRecord(DSY_CURSOR_GENERAL_ITEM));
}
}  // namespace

bool dsyCursorsOn() { return execCGD()->state == dsyenum::ON; }

bool dsyCursorsSplitOrPaired()
{
    const CursorGeneralRecord* c = execCGD();
    return c->state == dsyenum::ON && (c->function == kCursorSplit || c->function == kCursorPaired);
}

void dsyUpmapCursorTicks() { dsyRecordCall("dsyUpmapCursorTicks"); }
void dsyRedrawSpectralGates() { dsyRecordCall("dsyRedrawSpectralGates"); }
