// Name tables of the set logger: one record per parameter and per enumerator of
// the definition, sorted by the whole 32-bit hash identifier (unsigned). The build
// generates them from the definition source (dbfgen --logger-names).
#pragma once
#include <cstdint>

#include "paramdb/dbms_name_compare.h"

extern const dbmsLoggerStringType loggerParamStrings[];
extern const int32_t loggerNumParamStrings;
extern const dbmsLoggerStringType loggerEnumStrings[];
extern const int32_t loggerNumEnumStrings;

// Binary search on the whole identifier; null when the table does not hold it.
const char* dbmsLoggerParamName(uint32_t hashId);
const char* dbmsLoggerEnumName(uint32_t enumId);
// Linear search by name, for the few parameters the logger reads by name; 0 when
// the table does not hold it.
uint32_t dbmsLoggerParamId(const char* name);
