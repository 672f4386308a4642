#include "diagnostics/err_sys_flags.h"

#include "shellSym.h"

uint8_t ErrSysIgnoreNotifiers = 0;

SHELL_VAR(ErrSysIgnoreNotifiers);
