#include "paramdb/dbms_name_compare.h"

#include <cstring>

namespace {

int compareFirstWord(const void* key, const void* element)
{
    uint32_t a, b;
    std::memcpy(&a, key, sizeof a);
    std::memcpy(&b, element, sizeof b);
    return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

int dbmsParamValCompare(const void* key, const void* element)
{
    return compareFirstWord(key, element);
}

int dbmsEnumValCompare(const void* key, const void* element)
{
    return compareFirstWord(key, element);
}
