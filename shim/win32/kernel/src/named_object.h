// Named objects across the processes of one runtime folder. An object "N" is the
// file objects/<N escaped>.obj, which says its kind, and beside it what the kind
// needs (a FIFO for the signal token, a file for a mapping's bytes). Every process
// that holds the object holds a shared lock on its .obj file; an object nobody
// locks does not exist any more, and the next create starts it afresh. Creating
// and opening go under one lock of the runtime, so they never race.
#pragma once

#include <functional>
#include <string>

#include "base/types.h"

namespace win32 {

struct NamedObject {
    NamedObject() = default;
    NamedObject(const NamedObject&) = delete;
    NamedObject& operator=(const NamedObject&) = delete;
    ~NamedObject();
    int objFd = -1;        // holds the shared lock while this process holds the object
    std::string meta;      // what the creator wrote: kind and attributes
    std::string basePath;  // objects/<escaped name>, prefix of the kind's own files
};

enum class NamedResult { Created, Opened, NotFound, WrongKind, Failed };

// Creates (when mayCreate) or opens name. meta (starting with the kind and a space)
// is written for a new object and read back for an existing one, whose kind must
// match. attach runs under the runtime's lock, so that nothing ends or starts the
// object meanwhile: it opens the kind's files (created: prepares them) and returns
// false on failure.
NamedResult namedAttach(const std::string& name, const std::string& kind, const std::string& meta,
                        bool mayCreate, NamedObject& out,
                        const std::function<bool(NamedObject&, bool created)>& attach);

// The failure code of a result (ERROR_FILE_NOT_FOUND, ERROR_INVALID_HANDLE, ...).
DWORD namedError(NamedResult r);

// The token FIFO at basePath + ".fifo", opened for reading and writing without
// blocking; -1 on failure.
int namedOpenFifo(const std::string& basePath);

// Serialises changes of a named object among threads and processes (flock on a
// descriptor of its own, so threads of one process exclude each other too).
class NamedLock {
public:
    explicit NamedLock(const std::string& basePath);
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

private:
    int fd_;
};

}  // namespace win32
