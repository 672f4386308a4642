#include "digitizer/dsp_debugger.h"

#include <cstdio>

#include "digitizer/dsp_port.h"
#include "shellSym.h"

void dspgo(int id, UINT32 address)
{
    if (address & 1) {
        std::printf("Sorry, can't start on an odd address\n");
        return;
    }
    dspSync(id);
    dspRegSet(id, 0x5800, address);
    toPd(id, 0x0500);
}

SHELL_FUNC(dspgo);
