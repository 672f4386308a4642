// The object base behind every handle, for the platform's modules (files, devices,
// registry). A waitable object is one file descriptor that is readable while the
// object is signalled, so one poll serves every wait; readability is only a hint,
// and the wait takes the object with acquire(), which checks the real state.
#pragma once

#include <memory>

#include "base/types.h"

namespace win32 {

enum class Acquire {
    Taken,      // the wait is satisfied by this object
    NotReady,   // not signalled (any more): wait on
    Abandoned,  // a mutex whose owner ended: taken, and the wait says so
};

class KernelObject {
public:
    virtual ~KernelObject() = default;

    // The descriptor that is readable while the object is signalled, or -1 when the
    // object cannot be waited on.
    virtual int waitFd() const { return -1; }

    // A further descriptor the wait polls (a mutex: its owner process, which may
    // die), or -1. Asked anew before every poll.
    virtual int extraWaitFd() { return -1; }

    // Takes the signalled object for the calling thread: consumes an automatic-reset
    // event, owns a mutex. Never blocks.
    virtual Acquire acquire() { return Acquire::NotReady; }

    // Gives back what acquire() took, when a wait for all objects could not take
    // them all.
    virtual void unacquire() {}

    // Told by a wait of the calling thread before its first acquire() and after
    // its last (an event's pulse frees only the threads waiting then).
    virtual void waitBegin() {}
    virtual void waitEnd() {}

    // For messages: "event", "mutex", "file", ...
    virtual const char* kind() const = 0;
};

// A new handle for obj.
HANDLE handleInsert(std::shared_ptr<KernelObject> obj);

// The object of a handle, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<KernelObject> handleObject(HANDLE h);

// The object of a handle as T, or null with ERROR_INVALID_HANDLE (also for an
// object of another kind).
template <class T>
std::shared_ptr<T> handleObjectAs(HANDLE h);

// Removes a handle from the table; its object ends with its last reference.
bool handleRemove(HANDLE h);

}  // namespace win32

#include "base/errors.h"
#include "base/last_error.h"

template <class T>
std::shared_ptr<T> win32::handleObjectAs(HANDLE h)
{
    auto p = std::dynamic_pointer_cast<T>(handleObject(h));
    if (!p)
        SetLastError(ERROR_INVALID_HANDLE);
    return p;
}
