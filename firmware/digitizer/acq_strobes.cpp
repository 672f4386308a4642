#include "digitizer/acq_strobes.h"

#include "digitizer/dsp_port.h"
#include "digitizer/gtl_comp.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "shellSym.h"

namespace {

void writeGtl(GtlRegisterIndex reg, int32_t value)
{
    raxWrite(gtlRegister(reg), 0, 0, value, nullptr);
}

}  // namespace

void freezeAcq()
{
    writeGtl(GTL_ACQINIT, 1);
    if (configdGtlII) {
        // Pulses the compensation engine's reset through its state and diagnostic words.
        writeGtl(GTL_AMSTATE, 0x20);
        writeGtl(GTL_ACQDIAG4W, 0x10);
        writeGtl(GTL_AMSTATE, 0);
        writeGtl(GTL_ACQDIAG4W, 0);
    }
}

void startHastlume()
{
    writeGtl(GTL_ACQINIT, 1);
    writeGtl(GTL_HASTLUMEEN, 1);
    writeGtl(GTL_ACQINIT, 0);
}

// Of the digitizer defaults only what stands without the demultiplexer register
// table: every DSP stopped by a reset pulse.
void setupDigSupervisor()
{
    dspInit(15);
}

SHELL_FUNC(freezeAcq);
SHELL_FUNC(startHastlume);
SHELL_FUNC(setupDigSupervisor);
