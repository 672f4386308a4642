#include "acquisition/acq_running.h"

#include "digitizer/demux_words.h"
#include "platform/hw/bus_access.h"
#include "shellSym.h"

// The time base names the trigger demultiplexer once it sets up acquisitions;
// until then it is demux A, the one an unsegmented acquisition uses.
int16_t isAcqRunning()
{
    uint32_t status = readFromPCI(demuxWord(DEMUX_BASE[0], DEMUX_STATUS));
    return (status & DEMUX_STATUS_GO) ? 1 : 0;
}

SHELL_FUNC(isAcqRunning);
