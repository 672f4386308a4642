/*
 * Reads the GO register of the first trigger demultiplexer; tSetup has to be filled in first.
 */
#include "acquisition/acq_running.h"

#include "acquisition/acq_setup_records.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/rax_access.h"
#include "shellSym.h"

int16_t isAcqRunning()
{
    return static_cast<int16_t>(raxRead(demuxRegister(DEMUX_GO), tSetup.trigDemuxIndex[0], 0));
}

SHELL_FUNC(isAcqRunning);
