#include "mapper/db_handshake.h"

#include <atomic>
#include <cstring>

#include "mapper/acq_rtl_data.h"
#include "mapper/mapper_assert.h"
#include "mapper/immediate_q_access.h"
#include "mapper/up_data_sender.h"
#include "paramdb/tmgr_sem_ops.h"
#include "platform/sys_log.h"
#include "posixLib.h"
#include "shellSym.h"
#include "taskLib.h"

namespace {

constexpr SchedPriority HANDSHAKE_PRIORITY = 8;

// The datum's record: written by the net manager's copy, read in the pass after it.
int32_t handshakeValue = 0;
// Read by the waiting task, advanced in the acquisition executor.
std::atomic<int32_t> handshakeCounter{1};
std::atomic<uint8_t> readyToHandshake{0};
vx_sem_t completionSem = nullptr;
vx_sem_t exclusionSem = nullptr;

// "tmgr" applies the handshake's batch and the acquisition executor runs the pass
// that completes it: either would wait for itself.
const char* selfDeadlockingTask()
{
    const char* name = taskName(0);
    if (name == nullptr)
        return nullptr;
    for (const char* task : {"tmgr", "aAcqExecutor"})
        if (std::strcmp(name, task) == 0)
            return task;
    return nullptr;
}

}  // namespace

void rtlHandshakeHookup()
{
    handshakeValue = 0;
    handshakeCounter.store(1);
    completionSem = vx_sem_open(0);
    exclusionSem = vx_sem_open(1);
    const int initSemError1 = completionSem != nullptr ? 0 : -1;
    const int initSemError2 = exclusionSem != nullptr ? 0 : -1;
    MAPPER_ASSERT(0 == initSemError1, "../src/dbHandshake.cpp, line 161");
    MAPPER_ASSERT(0 == initSemError2, "../src/dbHandshake.cpp, line 162");
    TheAcqRtlDataList.addRtlData(
        *new AcqRtlData(RTL_RESET_ACQ, DB_HANDSHAKE_DATUM, &handshakeValue, sizeof handshakeValue));
    TheAcqConsFuncDataDispatcher.addConsFunc(HANDSHAKE_PRIORITY, DB_HANDSHAKE_DATUM,
                                             new ConsFuncObject(&completeHandshake));
    readyToHandshake.store(1);
}

void acqWaitForDBComplete()
{
    if (const char* task = selfDeadlockingTask()) {
        // What the task has sent still goes up, and the queue is left closed as
        // after a handshake; only the wait is refused.
        while (immedQ_isOpen())
            closeImmediateQ();
        SYS_logMsg("acqWaitForDBComplete: refused in task \"%s\", which the handshake waits for\n",
                   reinterpret_cast<_Vx_usr_arg_t>(task));
        return;
    }
    MAPPER_ASSERT_AS(readyToHandshake.load() != 0, "readyToHandshake", "../src/dbHandshake.cpp, line 79");
    // The task's own pending batch goes first, so the handshake follows it.
    while (immedQ_isOpen())
        closeImmediateQ();
    local_sem_wait(exclusionSem);
    openImmediateQ();
    upQueueLong(UPQ_IMMEDIATE, CALMGR_HANDSHAKE_ID, handshakeCounter.load());
    closeImmediateQ();
    local_sem_wait(completionSem);
    vx_sem_post(exclusionSem);
}

void completeHandshake()
{
    // An older handshake's value leaves the waiting task waiting for its own.
    if (handshakeValue != handshakeCounter.load())
        return;
    handshakeCounter.fetch_add(1);
    vx_sem_post(completionSem);
}

int32_t dbHandshakeValue() { return handshakeValue; }
int32_t dbHandshakeCounter() { return handshakeCounter.load(); }

SHELL_FUNC(acqWaitForDBComplete);
