// Recursive critical section owned by one task. Other tasks wait in the
// semaphore's order; never enter one from an interrupt handler.
#pragma once
#include <atomic>
#include "posixLib.h"
#include "taskLib.h"

class CritSection {
public:
    CritSection();
    ~CritSection();
    CritSection(const CritSection&) = delete;
    CritSection& operator=(const CritSection&) = delete;

    bool enter();     // true when the caller took the section now (outermost entry)
    bool entered();   // true when the calling task holds the section
    bool leave();     // true when the section is free again (outermost leave)
    void exit();      // frees the section whatever the nesting

protected:
    // Written only by the holder; other tasks only compare it with themselves.
    std::atomic<TASK_ID> protectedTask{0};
    int nesting = 0;
    vx_sem_t semaphore;
};
