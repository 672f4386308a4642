// Binary, counting and mutual-exclusion semaphores. A give with waiters hands the
// semaphore straight to the next waiter (FIFO or priority order), so none can steal it.
#include "semLib.h"

#include <cerrno>
#include <unordered_set>

#include "kernel_internal.h"

using namespace vxk;

// Creating a semaphore enters its id in a live set, and each operation takes the kernel lock and
// finds the id there before it touches the object. semTake either succeeds at once or parks a
// Waiter on the semaphore's queue; semGive, semFlush and semDelete finish such waiters. The
// checkpoints run without the kernel lock held.
enum class SemType { Binary, Counting, Mutex };

struct semaphore {
    semaphore(SemType t, int opts, int initial)
        : type(t), options(opts), count(initial), waiters((opts & SEM_Q_PRIORITY) != 0)
    {
    }
    SemType type;
    int options;
    // A binary semaphore keeps this at 0 or 1; a mutex leaves it at 0 and uses owner and depth.
    int count;             // binary and counting
    // 0 means free, and depth is then 0 too.
    TASK_ID owner = 0;     // mutex
    int depth = 0;         // mutex: takes by the owner not yet given back
    WaitQueue waiters;
};

namespace {

// Live semaphores (kernel lock), so a stale or deleted id is refused instead of used.
std::unordered_set<SEM_ID>& liveSems()
{
    // Allocated on the heap and never destroyed, so the set stays usable while other static
    // objects are being torn down.
    static auto* s = new std::unordered_set<SEM_ID>;
    return *s;
}

SEM_ID create(SemType type, int options, int initial)
{
    auto* s = new semaphore(type, options, initial);
    KLock lk(kernel().m);
    liveSems().insert(s);
    return s;
}

}  // namespace

SEM_ID semBCreate(int options, SEM_B_STATE initialState)
{
    return create(SemType::Binary, options, initialState == SEM_FULL ? 1 : 0);
}

SEM_ID semCCreate(int options, int initialCount)
{
    if (initialCount < 0) {
        errno = S_semLib_INVALID_OPERATION;
        return nullptr;
    }
    return create(SemType::Counting, options, initialCount);
}

SEM_ID semMCreate(int options) { return create(SemType::Mutex, options, 0); }

int vxSemCount(SEM_ID sem)
{
    KLock lk(kernel().m);
    // A mutex has no count to report, so it gets the same -1 as an id that is not live.
    if (!liveSems().count(sem) || sem->type == SemType::Mutex) return -1;
    return sem->count;
}

STATUS semTake(SEM_ID sem, int timeoutTicks)
{
    bool isr = atInterruptLevel();
    // An interrupt handler cannot block, so it may only poll with NO_WAIT, and self stays null for
    // it.
    if (isr && timeoutTicks != NO_WAIT) return fail(S_semLib_NOT_ISR_CALLABLE);
    checkpoint();
    Task* self = isr ? nullptr : currentTask();
    KLock lk(kernel().m);
    if (!liveSems().count(sem)) return fail(S_objLib_OBJ_ID_ERROR);
    if (sem->type == SemType::Mutex) {
        if (isr) return fail(S_semLib_NOT_ISR_CALLABLE);
        if (sem->owner == 0 || sem->owner == self->id) {
            sem->owner = self->id;
            ++sem->depth;
            return OK;
        }
    } else if (sem->count > 0) {
        --sem->count;
        return OK;
    }
    if (timeoutTicks == NO_WAIT) return fail(S_objLib_OBJ_UNAVAILABLE);

    Waiter w;
    // The code after this wait must not touch sem, because semDelete may have freed it by then.
    // The outcome is read from r and w alone; a mutex needs no update here, since semGive has
    // already set owner and depth for the woken task.
    WaitResult r = blockOn(lk, self, &sem->waiters, w, deadlineAfterTicks(timeoutTicks));
    if (r == WaitResult::Deleted) {
        lk.unlock();
        checkpoint();   // ends the task
        return fail(S_objLib_OBJ_DELETED);
    }
    if (r == WaitResult::Timeout) return fail(S_objLib_OBJ_TIMEOUT);
    if (r == WaitResult::Interrupted) return fail(EINTR);
    return w.status == OK ? OK : fail(w.error);
}

STATUS semGive(SEM_ID sem)
{
    bool isr = atInterruptLevel();
    checkpoint();
    Task* self = isr ? nullptr : currentTask();
    {
        KLock lk(kernel().m);
        if (!liveSems().count(sem)) return fail(S_objLib_OBJ_ID_ERROR);
        switch (sem->type) {
        case SemType::Mutex:
            if (isr) return fail(S_semLib_NOT_ISR_CALLABLE);
            if (sem->owner != self->id) return fail(S_semLib_INVALID_OPERATION);
            // After two takes by the owner depth is 2: the first give leaves 1 and keeps the
            // mutex, the second reaches 0 and passes it on.
            if (--sem->depth > 0) break;
            if (Waiter* w = sem->waiters.pop()) {
                sem->owner = w->task->id;
                sem->depth = 1;
                finishWaiter(w, OK, 0);
            } else {
                sem->owner = 0;
            }
            break;
        case SemType::Binary:
            if (Waiter* w = sem->waiters.pop()) finishWaiter(w, OK, 0);
            else sem->count = 1;
            break;
        case SemType::Counting:
            if (Waiter* w = sem->waiters.pop()) finishWaiter(w, OK, 0);
            else ++sem->count;
            break;
        }
    }
    checkpoint();
    return OK;
}

STATUS semFlush(SEM_ID sem)
{
    checkpoint();
    {
        KLock lk(kernel().m);
        if (!liveSems().count(sem)) return fail(S_objLib_OBJ_ID_ERROR);
        if (sem->type == SemType::Mutex) return fail(S_semLib_INVALID_OPERATION);
        // The count is left alone, so a later take still waits if it was 0.
        sem->waiters.releaseAll(OK, 0);
    }
    checkpoint();
    return OK;
}

STATUS semDelete(SEM_ID sem)
{
    if (atInterruptLevel()) return fail(S_intLib_NOT_ISR_CALLABLE);
    checkpoint();
    {
        KLock lk(kernel().m);
        // Erasing the id first, under the lock, turns later calls away before the object is freed.
        if (!liveSems().erase(sem)) return fail(S_objLib_OBJ_ID_ERROR);
        sem->waiters.releaseAll(ERROR, S_objLib_OBJ_DELETED);
    }
    delete sem;
    checkpoint();
    return OK;
}
