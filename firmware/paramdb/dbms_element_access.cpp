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

// Computed attributes need the pseudo-function manager's evaluation, which this
// store does not have yet: a definition that leaves an attribute unstored stops here.
int32_t dbmsCallPseudoFunction(dbmsDbObject*, dbmsDbIdType, int32_t, paramFcnType, int32_t,
                               dbmsInOutAllDataType*, uint32_t)
{
    bool pseudoFunctionEvaluationBuilt = false;
    SYS_ASSERT(pseudoFunctionEvaluationBuilt);
    return 1;
}
