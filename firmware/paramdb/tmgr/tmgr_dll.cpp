// "Tmgr_Dll": the database and transaction entry points for the modules loaded
// beside the firmware; the firmware itself never looks them up.
#include "paramdb/tmgr_dll.h"

#include <cstdlib>

#include "diagnostics/error_reporter.h"
#include "diagnostics/event_logger.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/dbms_plain_reads.h"
#include "paramdb/tmgr.h"
#include "platform/dl_lib.h"
#include "platform/sys_assert.h"

namespace {

// Deduces the function's type, so that entry points with different signatures fit the one void*
// column of the table. A function pointer does not convert to void* by itself, hence the cast.
template <typename F>
void* address(F* function)
{
    return reinterpret_cast<void*>(function);
}

}  // namespace

// Has to run after TmgrInit has made the transaction manager, the database object, the error
// reporter and the event logger. The table takes the values these pointers have now, not the
// addresses of the variables, so a pointer set later would not reach it.
void tmgrRegisterWithPhoneBook()
{
    SYMTAB_ID tmgrDll = dlReg("Tmgr_Dll", 5);
    SYS_ASSERT(NULL != tmgrDll);
    // Two kinds of value share the table: function entries hold a code address, the Ptr entries
    // hold the object's own address. A module has to know which kind a name stands for before it
    // casts the value.
    const struct {
        const char* name;
        void* value;
    } entries[] = {
        {"TmgrPtr", TmgrPtr},
        {"tmgrCreateInputQueue", address(&tmgrCreateInputQueue)},
        {"tmgrQueueLockQueue", address(&tmgrQueueLockQueue)},
        {"tmgrQueueSendTransRequest", address(&tmgrQueueSendTransRequest)},
        {"tmgrReqMessAddRequest", address(&tmgrReqMessAddRequest)},
        {"tmgrReqMessSetRequestType", address(&tmgrReqMessSetRequestType)},
        {"DbmsInterfaceLibPtr", DbmsInterfaceLibPtr},
        {"dbmsDbObjectDbmsGet", address(&dbmsDbObjectDbmsGet)},
        {"dbmsDbObjectDbmsGetAll", address(&dbmsDbObjectDbmsGetAll)},
        {"dbmsDbObjectDbmsGetFullName", address(&dbmsDbObjectDbmsGetFullName)},
        {"dbmsDbObjectDbmsGetAbbreviatedName", address(&dbmsDbObjectDbmsGetAbbreviatedName)},
        {"dbmsDbObjectDbmsGetIconName", address(&dbmsDbObjectDbmsGetIconName)},
        {"tmgrQueueSetTransRequest", address(&tmgrQueueSetTransRequest)},
        {"tmgrReqMessClearList", address(&tmgrReqMessClearList)},
        {"tmgrReqMessAddSetRequest", address(&tmgrReqMessAddSetRequest)},
        {"tmgrReqMessGetCurrentListSize", address(&tmgrReqMessGetCurrentListSize)},
        {"ErrorReporterPtr", ErrorReporterPtr},
        {"ErrRepAddError", address(&ErrRepAddError)},
        {"ErrRepRegisterAsExternalReceiver", address(&ErrRepRegisterAsExternalReceiver)},
        {"EventLoggerPtr", EventLoggerPtr},
        {"EveLogRegisterWithLogger", address(&EveLogRegisterWithLogger)},
        {"EveLogAddEntry", address(&EveLogAddEntry)},
        {"EveLogClearNvLog", address(&EveLogClearNvLog)},
        {"EveLogFirstLogEntry", address(&EveLogFirstLogEntry)},
        {"EveLogNextLogEntry", address(&EveLogNextLogEntry)},
        {"EveLogLogEntryAsString", address(&EveLogLogEntryAsString)},
        {"dbmsDbObjectDbmsGetArrayNumElems ", address(&dbmsDbObjectDbmsGetArrayNumElems)},
    };
    // A failed dlAdd is remembered and the loop goes on: if the third name fails, the other 24 are
    // still tried, and the one assertion after the loop reports it.
    int retVal = EXIT_SUCCESS;
    for (const auto& e : entries)
        if (dlAdd(tmgrDll, e.name, e.value) != 0)
            retVal = EXIT_FAILURE;
    SYS_ASSERT(EXIT_SUCCESS == retVal);
}
