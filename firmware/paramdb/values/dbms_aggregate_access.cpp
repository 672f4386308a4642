// Aggregates: a named group of parameter elements, part of the definition. They
// are read here; every set refuses them as a type without a value.
#include "paramdb/dbms_typed_access.h"

int32_t dbmsDbObject::dbmsGetAggregateList(uint32_t accessWord, dbmsDbIdType paramId,
                                           dbmsRWAggType* out, int32_t elem)
{
    dbmsSetValueEnable(accessWord, DBMS_VE_VALUE | DBMS_VE_AGG_MEMBERS);
    return dbmsGetAll(accessWord, paramId, out, elem);
}
