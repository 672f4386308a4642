#include "paramdb/dbms_debug.h"

#include "paramdb/change_notify_registry.h"
#include "paramdb/pseudo_func_manager.h"
#include "shellSym.h"

int32_t DbmsLogger = 0;
int32_t ConstraintTrace = 0;

void DbDebug(int32_t word)
{
    DbmsLogger = word & 0x3;
    ConstraintTrace = (word >> 2) & 1;
    PseudoTrace = (word >> 3) & 1;
    ChangeNotifyDebug = (word >> 4) & 1;
}

SHELL_FUNC(DbDebug);
SHELL_VAR(DbmsLogger);
SHELL_VAR(ConstraintTrace);
SHELL_VAR(PseudoTrace);
SHELL_VAR(ChangeNotifyDebug);
