#include "acquisition/acq_running.h"

#include "platform/hw/device_table_demux.h"
#include "platform/hw/rax_access.h"
#include "shellSym.h"

// The time base names the trigger demultiplexer once it sets up acquisitions;
// until then it is demux A, the one an unsegmented acquisition uses.
int16_t isAcqRunning()
{
    return static_cast<int16_t>(raxRead(demuxRegister(DEMUX_GO), 1, 0));
}

SHELL_FUNC(isAcqRunning);
