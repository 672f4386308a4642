#include "paramdb/dbms_interface_lib_ptr.h"

#include "shellSym.h"

dbmsDbObject* DbmsInterfaceLibPtr = nullptr;

SHELL_VAR(DbmsInterfaceLibPtr);
