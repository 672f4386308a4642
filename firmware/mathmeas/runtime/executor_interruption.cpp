#include "mathmeas/runtime/executor_interruption.h"

#include <setjmp.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/sys_assert.h"
#include "posixLib.h"
#include "taskSigLib.h"

const size_t executorContextBytes = sizeof(sigjmp_buf);
int executorIdJmpBufTranslationArrayInitialized = 0;

namespace {

// Fixed storage: the routine runs in a signal handler and may neither allocate nor
// free nor lock. An entry belongs to the task whose id it holds; only that task
// fills, reads or drops it, and claims are atomic, so tasks that register at the
// same moment get entries of their own.
struct Entry {
    std::atomic<TASK_ID> task{0};
    sigjmp_buf context;
};
Entry table[EXECUTOR_INTERRUPT_TABLE_SIZE];
std::once_flag cleared;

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

void initExecutorIdJmpBufTranslationArray()
{
    for (Entry& e : table)
        e.task.store(0);
    executorIdJmpBufTranslationArrayInitialized = 1;
}

void* getExecutorSetjmpEnvPtr(int taskId)
{
    const TASK_ID task = static_cast<TASK_ID>(taskId);
    SYS_ASSERT(task != 0);
    Entry* e = entryOf(task);
    for (int k = 0; !e && k < EXECUTOR_INTERRUPT_TABLE_SIZE; ++k) {
        TASK_ID none = 0;
        if (table[k].task.compare_exchange_strong(none, task))
            e = &table[k];
    }
    SYS_ASSERT(e != nullptr);
    return &e->context;
}

void* removeExecutorSetjmpTableEntries(int taskId)
{
    Entry* e = entryOf(static_cast<TASK_ID>(taskId));
    if (e == nullptr)
        return nullptr;
    e->task.store(0);
    return &e->context;
}

void* executorSetupForInterruption()
{
    // Tasks that start together must not clear entries another has just claimed.
    if (executorIdJmpBufTranslationArrayInitialized == 0)
        std::call_once(cleared, [] {
            if (executorIdJmpBufTranslationArrayInitialized == 0)
                initExecutorIdJmpBufTranslationArray();
        });
    void* context = getExecutorSetjmpEnvPtr(static_cast<int>(vx_sigtaskself()));
    vx_signal(VX_SIGUSR1, executorSigUser1Hand);
    vx_sigset_t set;
    vx_sigemptyset(&set);
    vx_sigaddset(&set, VX_SIGUSR1);
    vx_sigprocmask(VX_SIG_UNBLOCK, &set, nullptr);
    vx_sigwaitbreak(1);
    return context;
}

void deleteExecutorSetjmpTableEntries()
{
    vx_sigwaitbreak(0);
    removeExecutorSetjmpTableEntries(static_cast<int>(vx_sigtaskself()));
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

int executorInterruptEntryIndex(int taskId)
{
    const Entry* e = entryOf(static_cast<TASK_ID>(taskId));
    return e == nullptr ? -1 : static_cast<int>(e - table);
}
