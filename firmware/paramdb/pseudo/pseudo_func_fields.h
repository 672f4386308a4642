// Which field of a typed record, from which value area, an attribute code of a
// pseudo function's descriptor names, and the copies between a record and the
// argument buffer that carries that field.
#pragma once
#include <cstddef>
#include <cstdint>

#include "paramdb/dbms_records.h"
#include "paramdb/dbms_status.h"

enum class dbmsPseudoField {
    whole, value, minValue, maxValue, resolution, list, listStart, listEnd, enumList, enableMask,
    aggWord, aggCount, units, resList, resStart, resEnd, allValues, allRecords, invalid,
};

struct dbmsPseudoAttr {
    dbmsPseudoField field;
    dbmsDbFileType area;
};

// invalid for codes the type does not allow (count codes, trigger-only codes, > 105).
dbmsPseudoAttr dbmsPseudoClassify(int32_t code, uint32_t typeCode);

// Bytes of the argument carrying the field (strings 132, blocks a dbmsBlock record).
size_t dbmsPseudoFieldSize(dbmsPseudoField field, uint32_t typeCode);

// Field of a record to the start of buf and back; not for string and block values.
void dbmsPseudoFieldOut(dbmsPseudoField field, uint32_t typeCode, const dbmsInOutAllDataType* r,
                        void* buf);
void dbmsPseudoFieldIn(dbmsPseudoField field, uint32_t typeCode, dbmsInOutAllDataType* r,
                       const void* buf);

// Element size of a whole-array value argument (0: a type whose array values are
// not handed to pseudo functions here).
size_t dbmsPseudoArrayElemSize(uint32_t typeCode);
