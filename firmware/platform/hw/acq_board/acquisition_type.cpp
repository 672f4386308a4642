/*
 * Holds the acquisition type, initially 1, and exposes it to the shell.
 */
#include "platform/hw/acquisition_type.h"

#include "shellSym.h"

int32_t acquisitionType = 1;
SHELL_VAR(acquisitionType);
