#include "digitizer/acq_strobes.h"

#include "digitizer/dsp_port.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "shellSym.h"

void freezeAcq()
{
    raxWrite(gtlRegister(GTL_ACQINIT), 0, 0, 1, nullptr);
}

// Of the digitizer defaults only what stands without the demultiplexer register
// table: every DSP stopped by a reset pulse.
void setupDigSupervisor()
{
    dspInit(15);
}

SHELL_FUNC(freezeAcq);
SHELL_FUNC(setupDigSupervisor);
