/*
 * Answers cursor questions from the settings in ExecCGD, so a split or paired function counts only
 * while the cursors are on; tick sends are just logged.
 */
#include "display/dsy_cursor_readouts.h"

#include "display/dsy_cursors.h"
#include "display/dsy_draw.h"
#include "display/dsy_exec_settings.h"

bool dsyCursorsOn() { return ExecCGD.state == dsyenum::ON; }

bool dsyCursorsSplitOrPaired()
{
    return ExecCGD.state == dsyenum::ON &&
           (ExecCGD.function == dsycursor::CURSORsplit || ExecCGD.function == dsycursor::CURSORpaired);
}

void dsyUpmapCursorTicks() { dsyRecordCall("dsyUpmapCursorTicks"); }
