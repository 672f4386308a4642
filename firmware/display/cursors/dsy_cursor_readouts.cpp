/*
 * Answers from the executor's cursor record whether the cursors are on and with which function,
 * and queues the two main-graticule levels of ExecCTD for the database.
 */
#include "display/dsy_cursor_readouts.h"

#include "display/dsy_cursor_ticks.h"
#include "display/dsy_cursors.h"
#include "display/dsy_draw.h"
#include "display/dsy_exec_settings.h"
#include "mapper/up_data_sender.h"

namespace {
constexpr uint32_t cursorMgr_cursor1AcquiredReadOut = 0x0134C060;
constexpr uint32_t cursorMgr_cursor2AcquiredReadOut = 0x01350060;
}  // namespace

bool dsyCursorsOn() { return ExecCGD.state == dsyenum::ON; }

bool dsyCursorsSplitOrPaired()
{
    return ExecCGD.state == dsyenum::ON &&
           (ExecCGD.function == dsycursor::CURSORsplit || ExecCGD.function == dsycursor::CURSORpaired);
}

void dsyUpmapCursorTicks()
{
    dsyRecordCall("dsyUpmapCursorTicks");
    if (!dsyCursorsSplitOrPaired())
        return;
    // One lock for both, so that the two read-outs reach the database together.
    upQueueLock(UPQ_FAST);
    // A bar with nothing to measure leaves NaN here, and it is queued as it stands; values 2 and
    // 3, the zoom levels, are not sent.
    upQueueDouble(UPQ_FAST, cursorMgr_cursor1AcquiredReadOut, ExecCTD.value[0]);
    upQueueDouble(UPQ_FAST, cursorMgr_cursor2AcquiredReadOut, ExecCTD.value[1]);
    upQueueUnlock(UPQ_FAST);
}
