#include "digitizer/dig_setup.h"

#include "acquisition/acq_dma.h"
#include "shellSym.h"

void digitizerSetup() { acqWfmDmaInit(); }

SHELL_FUNC(digitizerSetup);
