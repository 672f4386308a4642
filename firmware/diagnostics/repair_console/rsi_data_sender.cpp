#include "diagnostics/rsi_data_sender.h"

#include "paramdb/tmgr.h"
#include "platform/sys_assert.h"
#include "shellSym.h"

RsiDataSender* RsiDataSenderPtr = nullptr;

RsiDataSender::RsiDataSender() : transactionDone(semBCreate(SEM_Q_FIFO, SEM_EMPTY))
{
    SYS_ASSERT(transactionDone != nullptr);
    SYS_ASSERT(TmgrPtr != nullptr);
    int32_t retVal = TmgrPtr->createInputQueue(RSI_DATA_SENDER_CLIENT_ID,
                                               TMGR_REPAIR_CONSOLE_QUEUE_SIZE,
                                               rsiDataSenderEndOfTransaction, this, &queue,
                                               &message, 1);
    SYS_ASSERT(0 == retVal);
}

int rsiDataSenderInit()
{
    RsiDataSenderPtr = new RsiDataSender();
    return 0;
}

void rsiDataSenderEndOfTransaction(void* argument)
{
    SYS_ASSERT(argument != nullptr);
    // The sender frees its values itself once it is awake.
    semGive(static_cast<RsiDataSender*>(argument)->transactionDone);
}

SHELL_FUNC(rsiDataSenderInit);
