#include "digitizer/dig_setup.h"

#include "acquisition/acq_dma.h"
#include "acquisition/acq_interp.h"
#include "acquisition/acq_interp_filter.h"
#include "shellSym.h"

void digitizerSetup()
{
    acqWfmDmaInit();
    initForAcqDeskewInterp();
}

SHELL_FUNC(digitizerSetup);
