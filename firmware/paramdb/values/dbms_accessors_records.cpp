// Whole-record getters of the three areas: every field of the element's typed record.
#include "paramdb/dbms_typed_access.h"

int32_t dbmsDbObject::dbmsGetAllCurrent(uint32_t accessWord, dbmsDbIdType paramId,
                                        dbmsInOutAllDataType* record, int32_t elem,
                                        unsigned char skipComputed)
{
    uint32_t word = DBMS_AREA_ACCESS_WORD(accessWord, dbmsWorkingArea);
    dbmsSetValueEnable(word, DBMS_VE_ALL);
    return dbmsGetAll(word, paramId, record, elem, skipComputed);
}

int32_t dbmsDbObject::dbmsGetAllCheckpoint(uint32_t accessWord, dbmsDbIdType paramId,
                                           dbmsInOutAllDataType* record, int32_t elem)
{
    uint32_t word = DBMS_AREA_ACCESS_WORD(accessWord, dbmsCheckpointArea);
    dbmsSetValueEnable(word, DBMS_VE_ALL);
    return dbmsGetAll(word, paramId, record, elem, 0);
}

int32_t dbmsDbObject::dbmsGetAllFactory(uint32_t accessWord, dbmsDbIdType paramId,
                                        dbmsInOutAllDataType* record, int32_t elem)
{
    uint32_t word = DBMS_AREA_ACCESS_WORD(accessWord, dbmsFactoryArea);
    dbmsSetValueEnable(word, DBMS_VE_ALL);
    return dbmsGetAll(word, paramId, record, elem, 0);
}
