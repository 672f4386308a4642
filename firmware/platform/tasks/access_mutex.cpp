#include "platform/access_mutex.h"

#include <atomic>
#include "intLib.h"
#include "platform/atomic_word.h"
#include "platform/sys_log.h"

void obtainAccess(AccessMutex** handle)
{
    std::atomic_ref<AccessMutex*> shared(*handle);
    if (intContext()) {
        AccessMutex* mutex = shared.load();
        if (nullptr != mutex) {
            // Armed (2) becomes 3; idle (0) stays 0. Never blocks.
            std::atomic_ref<uint32_t> state(mutex->collisionState);
            uint32_t old = state.load();
            while (!state.compare_exchange_weak(old, old | (old >> 1))) {
            }
        }
        return;
    }
    AccessMutex* mutex = shared.load();
    if (nullptr == mutex) {
        // Two tasks may race to create it: the loser drops its copy and uses the winner's.
        AccessMutex* created = new AccessMutex;
        if (shared.compare_exchange_strong(mutex, created)) {
            mutex = created;
        } else {
            delete created;
        }
    }
    mutex->enter();
    restartCollisionDetectorOf(mutex);
}

void relinquishAccess(AccessMutex* mutex)
{
    if (intContext()) {
        return;
    }
    if (mutex->leave() && interruptCollidedWith(mutex)) {
        SYS_logMsg("Interrupt collided with accessMutex protection\n");
    }
}

void restartCollisionDetectorOf(AccessMutex* mutex)
{
    atomicExchange(2, &mutex->collisionState);
}

bool interruptCollidedWith(AccessMutex* mutex)
{
    return 0 != (readAndClear(&mutex->collisionState) & 1);
}
