// Init phase of the transaction manager: everything bound to the database is made
// here, strictly in order, before any client creates its input queue.
#include "paramdb/tmgr_init.h"

#include <cstdlib>

#include "diagnostics/error_reporter.h"
#include "diagnostics/event_logger.h"
#include "mapper/mapper_up_data.h"
#include "paramdb/change_list.h"
#include "paramdb/change_notifier.h"
#include "paramdb/dbms_client_name.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/isdb_facade.h"
#include "paramdb/tmgr.h"
#include "paramdb/tmgr_constraint_call.h"
#include "paramdb/tmgr_dll.h"
#include "platform/sys_assert.h"
#include "shellSym.h"

namespace {

// Handed to both the database object and the event logger, so the two work in the same directory.
const char* const kNvramDir = "/nvram";

}  // namespace

int TmgrInit(const char* startupDir)
{
    TmgrPtr = new TransactionManager();
    SYS_ASSERT(TmgrPtr != nullptr);
    DbmsInterfaceLibPtr = new dbmsDbObject(startupDir, startupDir, kNvramDir, startupDir, 0);
    int32_t status = DbmsInterfaceLibPtr->dbmsStart(DBMS_CLIENT_TMGR);
    SYS_ASSERT(status == EXIT_SUCCESS);
    // Recalled once the start has succeeded and before the views, the notifier and the constraint
    // manager are bound to the database.
    DbmsInterfaceLibPtr->dbmsRecallCurrValNewDB();

    // Three views of the same database object, told apart by their access word alone.
    dbCheckPoint = new IsdbFacade(DbmsInterfaceLibPtr, ISDB_CHECKPOINT_ACCESS_WORD);
    dbDirty = new IsdbFacade(DbmsInterfaceLibPtr, ISDB_DIRTY_ACCESS_WORD);
    dbFactory = new IsdbFacade(DbmsInterfaceLibPtr, ISDB_FACTORY_ACCESS_WORD);

    // The transaction manager, the notifier and the constraint manager must share this one list;
    // with separate lists, one would not see what another recorded.
    auto* changeList = new TmgrParameterChangeList();
    TmgrPtr->setChangeList(changeList);
    TmgrChangeNotifierPtr = new TmgrChangeNotify(changeList);
    tmgrCreateConstraintMgr(DbmsInterfaceLibPtr, changeList);
    ErrorReporterPtr = new ErrorReporter();
    EventLoggerPtr = new EventLogger(kNvramDir);

    int retVal = mapperInitialize();
    SYS_ASSERT(0 == retVal);
    // Comes after the objects above because it publishes the current values of their global
    // pointers.
    tmgrRegisterWithPhoneBook();
    return 0;
}

SHELL_FUNC(TmgrInit);
