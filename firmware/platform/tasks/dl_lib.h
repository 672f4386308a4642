// Registry of named symbol tables ("phone books"): modules that must not depend
// on each other at link time publish functions and object pointers by name, and
// users look them up once and keep the value.
//
// dlopen and dlsym share their names with the host's dynamic loader, which the
// process itself uses: these are C++ overloads with their own parameter types
// (a word-sized mode, a SYMTAB_ID table), so neither set replaces the other.
#pragma once
#include "symLib.h"
#include "vxWorks.h"

// The directory: table name -> table id. Null until the first dlLibInit.
extern SYMTAB_ID dllTable;

// Creates the directory (replacing any earlier one); 0 on success, 1 on failure.
int dlLibInit();
// Creates and registers a table of 2^hashSizeLog2 buckets; null when the
// directory cannot be made, the table cannot be made or the name is taken.
SYMTAB_ID dlReg(const char* tableName, UINT16 hashSizeLog2);
// 0 when added, 1 when refused (duplicate name, no memory, bad table).
int dlAdd(SYMTAB_ID table, const char* name, void* value);
// The table registered under the name, or null. The mode is ignored.
SYMTAB_ID dlopen(const char* tableName, _Vx_usr_arg_t mode);
// The value stored under the name, or null when absent.
void* dlsym(SYMTAB_ID table, const char* name);
