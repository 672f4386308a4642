// The table through which the constraint and pseudo-parameter managers reach the
// setting functions. The definition file names a function by its index here, so
// the table and the definition are built together: entries 1 to 423 in the byte
// order of the functions' names (cfunction_names.def), entry 0 empty. Each entry
// is a weak reference to its function: a function defined anywhere in the
// firmware fills its entry, one not written yet leaves it null, and calling a
// null entry is an assertion in the calling layer.
#pragma once
#include <cstdint>

#define DBMS_NUM_CFUNCTIONS 424

// Every setting function takes its pointer arguments as an array: argument i of
// the calling convention is args[i]. An array instead of a C argument list keeps
// the call well defined for any count. A function reaches its entry only with
// exactly this signature, C++ linkage, in the global namespace:
//     int32_t setupSave(int32_t argCount, void** args);
typedef int32_t (*dbmsCFunctionType)(int32_t argCount, void** args);

// Writable on purpose: tests install their own functions at chosen indexes and
// put the old entries back afterwards; the firmware never writes it.
extern dbmsCFunctionType dbmsCFunctionJumpTable[DBMS_NUM_CFUNCTIONS];
// Every entry's name ("NULL" at index 0), built or not: for trace and fault lines.
extern const char* DbCFunctionStrings[DBMS_NUM_CFUNCTIONS];
