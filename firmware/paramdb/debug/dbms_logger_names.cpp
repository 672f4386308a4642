#include "paramdb/dbms_logger_names.h"

#include <cstdlib>
#include <cstring>

static_assert(sizeof(dbmsLoggerStringType) == 68, "name table record");

const char* dbmsLoggerParamName(uint32_t hashId)
{
    const void* found = std::bsearch(&hashId, loggerParamStrings, loggerNumParamStrings,
                                     sizeof(dbmsLoggerStringType), dbmsParamValCompare);
    return found ? static_cast<const dbmsLoggerStringType*>(found)->name : nullptr;
}

const char* dbmsLoggerEnumName(uint32_t enumId)
{
    const void* found = std::bsearch(&enumId, loggerEnumStrings, loggerNumEnumStrings,
                                     sizeof(dbmsLoggerStringType), dbmsEnumValCompare);
    return found ? static_cast<const dbmsLoggerStringType*>(found)->name : nullptr;
}

uint32_t dbmsLoggerParamId(const char* name)
{
    for (int32_t k = 0; k < loggerNumParamStrings; ++k)
        if (std::strcmp(loggerParamStrings[k].name, name) == 0)
            return loggerParamStrings[k].id;
    return 0;
}
