/*
 * Sets up the GPIB client's side of the transaction manager, with one shared client record that
 * holds its queue, request message and completion semaphore.
 */
#include "hostlink/gpib_queue.h"

#include "hostlink/gpib_events.h"
#include "paramdb/change_notifier.h"
#include "paramdb/dbms_client_name.h"
#include "paramdb/tmgr.h"
#include "platform/sys_assert.h"
#include "shellSym.h"

GpibTmgrClient GpibSystemTmgrClient;

int gpibInit()
{
    SYS_ASSERT(TmgrPtr != nullptr && TmgrChangeNotifierPtr != nullptr);
    GpibTmgrClient& client = GpibSystemTmgrClient;
    // Made before the queue, which takes it as the argument of gpibEndOfTransaction. It starts
    // empty, so a wait blocks until a transaction has ended.
    if (client.transactionDone == nullptr)
        client.transactionDone = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    SYS_ASSERT(client.transactionDone != nullptr);
    int32_t retVal = TmgrPtr->createInputQueue(DBMS_CLIENT_GPIB, TMGR_GPIB_QUEUE_SIZE,
                                               gpibEndOfTransaction, client.transactionDone,
                                               &client.queue, &client.message, 1);
    SYS_ASSERT(0 == retVal);
    TmgrChangeNotifierPtr->registerFcnForChangeNotification(DBMS_CLIENT_GPIB, nullptr,
                                                            gpibChangeNotify, "gpibChangeNotify");
    return 0;
}

SHELL_FUNC(gpibInit);
