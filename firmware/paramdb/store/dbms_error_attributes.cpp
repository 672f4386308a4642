// Error attributes by error identifier, from the error table of the diagnostics.
#include "diagnostics/error_id_table.h"
#include "paramdb/dbms_db_object.h"

int32_t dbmsDbObject::dbmsGetErrorDBAttributes(uint32_t, uint32_t errorId, dbmsErrorDbType* out)
{
    errSysGetErrorInfo(errorId, &out->remoteErrorCode, &out->severity, &out->category);
    return 0;
}
