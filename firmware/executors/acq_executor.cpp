/*
 * Runs consumer passes in a task of its own: a message queue carries the caller's pointer and
 * count to the task, and a semaphore given after the pass lets the caller go on.
 */
#include "executors/acq_executor.h"

#include "mapper/cpp_net_mgr.h"
#include "platform/sys_assert.h"
#include "platform/sys_task.h"

namespace {

constexpr int kProcessKernelPriority = 100;
constexpr int kProcessStackBytes = 80000;
constexpr int kQueueMessages = 250;
// Executors run above their net managers (POSIX numbering).
constexpr int kExecutorPosixPriority = 105;

_Vx_usr_arg_t executorBody(_Vx_usr_arg_t self, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                           _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t)
{
    felmoraSetPriority(0, kExecutorPosixPriority);
    reinterpret_cast<AcqExecutor*>(self)->run();
    return 0;
}

}  // namespace

// passDone starts empty, so the first processChanges blocks until run has finished a pass.
AcqExecutor::AcqExecutor()
    : queue(msgQCreate(kQueueMessages, sizeof(Work), MSG_Q_FIFO)), passDone(semBCreate(SEM_Q_FIFO, SEM_EMPTY))
{
    SYS_ASSERT(queue != nullptr && passDone != nullptr);
}

AcqExecutor::~AcqExecutor()
{
    msgQDelete(queue);
    semDelete(passDone);
}

TASK_ID AcqExecutor::spawn()
{
    tid = taskSpawn("aAcqExecutor", kProcessKernelPriority, VX_FP_TASK, kProcessStackBytes, &executorBody,
                    reinterpret_cast<_Vx_usr_arg_t>(this));
    return tid;
}

void AcqExecutor::processChanges(const int32_t* ids, int32_t count)
{
    // The pointer is queued, not the identifiers, so ids must stay valid until this returns.
    Work work{ids, count};
    STATUS status = msgQSend(queue, reinterpret_cast<const char*>(&work), sizeof work, WAIT_FOREVER, MSG_PRI_NORMAL);
    SYS_ASSERT(status == OK);
    // The semaphore does not say whose pass ended, so there must be one caller at a time.
    status = semTake(passDone, WAIT_FOREVER);
    SYS_ASSERT(status == OK);
}

void AcqExecutor::run()
{
    Work work;
    for (;;) {
        if (msgQReceive(queue, reinterpret_cast<char*>(&work), sizeof work, WAIT_FOREVER) !=
            static_cast<int>(sizeof work))
            continue;
        // Stored before passDone is given, so the woken caller reads the results of its own pass.
        changedCount = work.count;
        asyncOnly = acqAsyncChangesOnly() != 0;
        acqProcessChanges();
        acqTransactionComplete(0);
        semGive(passDone);
    }
}
