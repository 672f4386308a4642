#include "paramdb/dbms_plain_reads.h"

#include "paramdb/dbms_db_object.h"

int32_t dbmsDbObjectDbmsGetArrayNumElems(dbmsDbObject* db, uint32_t paramId, int32_t* count)
{
    return db->dbmsGetArrayNumElems(paramId, count);
}

int32_t dbmsDbObjectDbmsGet(dbmsDbObject* db, uint32_t accessWord, uint32_t paramId,
                            dbmsInOutCurrValueDataType* value, int32_t elem)
{
    return db->dbmsGet(accessWord, paramId, value, elem);
}

int32_t dbmsDbObjectDbmsGetAll(dbmsDbObject* db, uint32_t accessWord, uint32_t paramId,
                               dbmsInOutAllDataType* record, int32_t elem)
{
    return db->dbmsGetAll(accessWord, paramId, record, elem, 0);
}

int32_t dbmsDbObjectDbmsGetFullName(dbmsDbObject* db, uint32_t accessWord, uint32_t paramId,
                                    unsigned char* text)
{
    return db->dbmsGetFullName(accessWord, paramId, text);
}

int32_t dbmsDbObjectDbmsGetAbbreviatedName(dbmsDbObject* db, uint32_t accessWord,
                                           uint32_t paramId, unsigned char* text)
{
    return db->dbmsGetAbbreviatedName(accessWord, paramId, text);
}

int32_t dbmsDbObjectDbmsGetIconName(dbmsDbObject* db, uint32_t accessWord, uint32_t paramId,
                                    unsigned char* text)
{
    return db->dbmsGetIconName(accessWord, paramId, text);
}
