// The lock the remote command framework guards its shared objects with: a task
// that holds it may take it again, and must give it back as often.
#pragma once
#include <cstdint>

#include "posixLib.h"

class SemaphoreSrun {
public:
    SemaphoreSrun();
    ~SemaphoreSrun();
    SemaphoreSrun(const SemaphoreSrun&) = delete;
    SemaphoreSrun& operator=(const SemaphoreSrun&) = delete;

    void lock();
    void unlock();   // only by the owner

    // For the shell and tests.
    int32_t getLockCount() const { return lockCount; }
    TASK_ID getOwner() const { return owner; }

private:
    vx_sem_t semaphore;
    int32_t lockCount = 0;   // times the owner holds it; written by the owner only
    TASK_ID owner = 0;       // 0 when free
};
