#include "mathmeas/runtime/executor_interruption.h"

#include <setjmp.h>

#include <atomic>
#include <cstring>

#include "platform/sys_assert.h"
#include "posixLib.h"
#include "taskSigLib.h"

const size_t executorContextBytes = sizeof(sigjmp_buf);

namespace {

// Fixed storage: the routine runs in a signal handler and may neither allocate nor
// free nor lock. An entry belongs to the task whose id it holds; only that task
// fills, reads or drops it.
struct Entry {
    std::atomic<TASK_ID> task{0};
    sigjmp_buf context;
};
Entry table[EXECUTOR_INTERRUPT_TABLE_SIZE];

Entry* entryOf(TASK_ID task)
{
    if (task == 0)   // no spawned task
        return nullptr;
    for (Entry& e : table)
        if (e.task.load() == task)
            return &e;
    return nullptr;
}

}  // namespace

void* executorSetupForInterruption()
{
    const TASK_ID self = vx_sigtaskself();
    SYS_ASSERT(self != 0);
    Entry* e = entryOf(self);
    for (int k = 0; !e && k < EXECUTOR_INTERRUPT_TABLE_SIZE; ++k) {
        TASK_ID none = 0;
        if (table[k].task.compare_exchange_strong(none, self))
            e = &table[k];
    }
    SYS_ASSERT(e != nullptr);
    vx_signal(VX_SIGUSR1, executorSigUser1Hand);
    vx_sigset_t set;
    vx_sigemptyset(&set);
    vx_sigaddset(&set, VX_SIGUSR1);
    vx_sigprocmask(VX_SIG_UNBLOCK, &set, nullptr);
    vx_sigwaitbreak(1);
    return &e->context;
}

void deleteExecutorSetjmpTableEntries()
{
    vx_sigwaitbreak(0);
    if (Entry* e = entryOf(vx_sigtaskself()))
        e->task.store(0);
}

void executorSigUser1Hand(int)
{
    Entry* e = entryOf(vx_sigtaskself());
    if (!e)
        return;
    vx_sigwaitbreak(0);
    // The entry is free for another task once dropped: jump from a copy.
    sigjmp_buf context;
    std::memcpy(&context, &e->context, sizeof context);
    e->task.store(0);
    siglongjmp(context, 1);
}

int executorInterruptEntries()
{
    int n = 0;
    for (const Entry& e : table)
        n += e.task.load() != 0 ? 1 : 0;
    return n;
}
