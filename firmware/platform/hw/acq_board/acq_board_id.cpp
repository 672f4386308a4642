/*
 * Reads the board identifier from its register and prints a warning unless it is 7 or 8, returning
 * 0 either way.
 */
#include "platform/hw/acq_board_id.h"

#include <cstdio>

#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "shellSym.h"

int verifyAcqBoardID()
{
    const int32_t id = raxRead(gtlRegister(GTL_BRDID), 0, 0);
    if (id != 7 && id != 8)
        std::printf("\n\033[7mInappropriate Acq board ID found:  0x%X\033[m\n", static_cast<unsigned>(id));
    return 0;
}
SHELL_FUNC(verifyAcqBoardID);
