/*
 * Turns a database client identifier into its fixed name for log output; the names are string
 * literals, so a caller must not free or change them.
 */
#include "paramdb/dbms_client_name.h"

#include "platform/sys_log.h"

const char* dbmsGetClientName(uint32_t clientId)
{
    switch (clientId) {
    case DBMS_CLIENT_ERRORSYS: return "ERRORSYS";
    case DBMS_CLIENT_GPIB: return "GPIB";
    case DBMS_CLIENT_MAPPER: return "MAPPER";
    case DBMS_CLIENT_RTL: return "RTL";
    case DBMS_CLIENT_TMGR: return "TMGR";
    case DBMS_CLIENT_UI: return "UI";
    default:
        SYS_logMsg("no client for ID %#lx\n", static_cast<_Vx_usr_arg_t>(clientId));
        return nullptr;
    }
}
