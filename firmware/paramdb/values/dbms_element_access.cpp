// Element transfers of the typed reads and sets, by location word, and the hand-over
// of attributes that are not stored.
#include "paramdb/dbms_typed_access.h"
#include "platform/sys_assert.h"

void dbmsReadElement(dbmsDbObject* db, dbmsDbFileType area, uint32_t locationWord,
                     dbmsInOutAllDataType* record)
{
    db->dbmsGetInternal(area, static_cast<int32_t>(DBMS_LOC_TABLE(locationWord)),
                        static_cast<int32_t>(DBMS_LOC_INDEX(locationWord)), record);
}

void dbmsWriteElement(dbmsDbObject* db, uint32_t locationWord, dbmsInOutAllDataType* record)
{
    db->dbmsSetInternal(static_cast<int32_t>(DBMS_LOC_TABLE(locationWord)),
                        static_cast<int32_t>(DBMS_LOC_INDEX(locationWord)), record);
}

// Computed attributes come from the parameter's function.
int32_t dbmsCallPseudoFunction(dbmsDbObject* db, dbmsDbIdType paramId, int32_t elem,
                               paramFcnType kind, int32_t attribute,
                               dbmsInOutAllDataType* record, uint32_t functionId)
{
    return db->pseudoFcnMgr->evaluateFunction(paramId, elem, kind, attribute, record, functionId);
}
