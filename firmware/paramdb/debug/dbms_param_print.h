// Shell command: prints a parameter's definition (name, type, elements, header
// words, range, units and committed value of each element).
#pragma once
#include <cstdint>

class dbmsDbObject;

// Prints the definition from the store's object; 0, or 1 when the identifier does
// not resolve (the store's code is printed).
int32_t dbmsPrintParamDefinition(dbmsDbObject* db, uint32_t paramId);
// The same on DbmsInterfaceLibPtr, for the kernel shell.
int32_t dbmsShowParam(uint32_t paramId);
