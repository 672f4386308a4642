// Error attributes by error identifier, from the error table the store serves.
#include "paramdb/dbms_db_object.h"
#include "paramdb/error_id_table.h"

int32_t dbmsDbObject::dbmsGetErrorDBAttributes(uint32_t, uint32_t errorId, dbmsErrorDbType* out)
{
    errSysGetErrorInfo(errorId, &out->remoteErrorCode, &out->severity, &out->category);
    return 0;
}
