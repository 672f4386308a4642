// What the command parser needs of the host link that runs it: the re-entrant lock
// of shared objects, the active command package, the trigger and reset hooks and
// the notice that a block argument is still arriving. Declared here so that the
// parser never includes the host link; the host link defines them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "posixLib.h"
#include "taskLib.h"

class CPSrun;
class GenericDriverSrun;
class HeaderSrun;
class ParseStatusSrun;

// A lock owned by one task at a time: a task that holds it may take it again,
// and must give it back as often. Unlocking a lock not held, or from another
// task, is an assertion.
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

// The active command package for a header (package attachments pick their member
// by it); the header is not looked at.
int32_t CurrentInstrumentPackage(const HeaderSrun* header);

// Group execute trigger: runs the defined-device-trigger text on the processor; a
// text that ends in an error reports its code to the processor's status handler.
void GETActionSrun(CPSrun* processor, GenericDriverSrun* driver, ParseStatusSrun& status);
// *RST: clears the defined-device-trigger text.
void RSTActionSrun(CPSrun* processor);

// Marks the first registered processor running on the driver as receiving a block.
void gpibStartAsynchXfer(GenericDriverSrun* driver);

// The program message is over, by its end or by an error that discards its rest:
// sets the calling channel still holds in its batch are sent now, not left for its
// next message.
void EndOfMessageSrun(CPSrun* processor);

// The remote channels' bounded allocation: null once its tries are spent, so a
// caller must cope with no memory.
void* GpibMalloc(size_t size);
void GpibFree(void* memory);
