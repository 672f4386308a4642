// The table through which the constraint and pseudo-parameter managers reach the
// setting functions. The definition file names a function by its index here, so
// the table and the definition are built together: entries 1 to 423 in the byte
// order of the functions' names, entry 0 empty. Entries of functions not written
// yet are null; calling one is an assertion in the calling layer.
#pragma once
#include <cstdint>

#define DBMS_NUM_CFUNCTIONS 424

// Every setting function takes its pointer arguments as an array: argument i of
// the calling convention is args[i]. An array instead of a C argument list keeps
// the call well defined for any count.
typedef int32_t (*dbmsCFunctionType)(int32_t argCount, void** args);

// Writable on purpose: tests install their own functions at chosen indexes and
// put the old entries back afterwards; the firmware never writes it.
extern dbmsCFunctionType dbmsCFunctionJumpTable[DBMS_NUM_CFUNCTIONS];
// Names for trace lines only; "NULL" at index 0, null where no function is built.
extern const char* DbCFunctionStrings[DBMS_NUM_CFUNCTIONS];
