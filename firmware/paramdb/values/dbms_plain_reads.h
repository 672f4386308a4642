// Plain-function forms of the store's reads, for callers that hold only the
// object pointer: each forwards the rest of its arguments unchanged.
#pragma once
#include <cstdint>

#include "paramdb/dbms_records.h"

class dbmsDbObject;

int32_t dbmsDbObjectDbmsGetArrayNumElems(dbmsDbObject* db, uint32_t paramId, int32_t* count);
int32_t dbmsDbObjectDbmsGet(dbmsDbObject* db, uint32_t accessWord, uint32_t paramId,
                            dbmsInOutCurrValueDataType* value, int32_t elem);
// The whole record, computed attributes included.
int32_t dbmsDbObjectDbmsGetAll(dbmsDbObject* db, uint32_t accessWord, uint32_t paramId,
                               dbmsInOutAllDataType* record, int32_t elem);
int32_t dbmsDbObjectDbmsGetFullName(dbmsDbObject* db, uint32_t accessWord, uint32_t paramId,
                                    unsigned char* text);
int32_t dbmsDbObjectDbmsGetAbbreviatedName(dbmsDbObject* db, uint32_t accessWord,
                                           uint32_t paramId, unsigned char* text);
int32_t dbmsDbObjectDbmsGetIconName(dbmsDbObject* db, uint32_t accessWord, uint32_t paramId,
                                    unsigned char* text);
