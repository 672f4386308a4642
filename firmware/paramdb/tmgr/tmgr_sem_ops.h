// Semaphore steps of the transaction manager's queues: a try that keeps the
// semaphore on success, and a wait that survives interruption.
#pragma once
#include <cstdint>

#include "posixLib.h"

// false: the semaphore was free and the caller now holds it; true: another task holds it.
bool isLocked(vx_sem_t semaphore);
// Waits, again after each interruption; 0 once taken. Other failures are assertions.
int32_t local_sem_wait(vx_sem_t semaphore);
