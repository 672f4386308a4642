// Records of the sorted name tables (one per parameter, one per enumerator) and the
// comparison functions that bsearch and qsort use over them.
#pragma once
#include <cstdint>

#define DBMS_LOGGER_NAME_LEN 64

struct dbmsLoggerStringType {
    uint32_t id;                       // hash identifier; the tables are sorted by it
    char name[DBMS_LOGGER_NAME_LEN];
};

// Compare the first 32-bit word of both as unsigned numbers: -1, 0 or 1.
int dbmsParamValCompare(const void* key, const void* element);
int dbmsEnumValCompare(const void* key, const void* element);
