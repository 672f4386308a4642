#include "remote/commands/gpib_misc.h"

char GpibMisc_ddtCmd[kDdtCmdSize] = {};
