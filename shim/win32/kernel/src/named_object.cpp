/*
 * Decides with file locks alone whether a named object exists: whoever gets the exclusive lock on
 * its .obj file knows that nobody holds it. namedAttach uses this test to choose between creating
 * and opening, and leaves a shared lock on the descriptor kept in the NamedObject. The destructor
 * of NamedObject repeats the test to learn whether it was the last holder and may delete the
 * files. Both test under the Guard, so that the answer still holds when they act on it. NamedLock
 * is a separate lock for the state of one object.
 */
#include "named_object.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/errors.h"
#include "base/settings.h"

namespace win32 {

namespace {

std::string objectsDir()
{
    std::string d = runtimeDir() + "/objects";
    ::mkdir(d.c_str(), 0700);
    return d;
}

// Object names are case-sensitive and may hold any character but '\'.
std::string escape(const std::string& name)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                     || c == '_' || c == '-';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            // A backslash becomes %5C and a slash %2F, so a name cannot lead out of the folder.
            // '%' is escaped too, so two different names never share a file.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The runtime's lock for creating and opening named objects.
class Guard {
public:
    // Each Guard opens the file anew, so it also excludes other threads of this process. It does
    // not nest: a NamedObject that holds a descriptor must not be destroyed inside an attach
    // callback, as its destructor would wait for the same lock.
    Guard() : fd_(::open((objectsDir() + "/.guard").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) < 0 && errno == EINTR) {
            }
    }
    ~Guard()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    int fd_;
};

std::string readAll(int fd)
{
    std::string s;
    char buf[256];
    ssize_t n;
    off_t off = 0;
    while ((n = ::pread(fd, buf, sizeof buf, off)) > 0) {
        s.append(buf, n);
        off += n;
    }
    return s;
}

}  // namespace

NamedObject::~NamedObject()
{
    if (objFd < 0)
        return;
    ::close(objFd);
    // The last holder removes the object's files, so that the runtime folder does
    // not keep the bytes of ended mappings. Under the guard no one attaches meanwhile.
    Guard guard;
    std::string objPath = basePath + ".obj";
    // Opened without O_CREAT: between the close above and the guard, another holder may have found
    // itself the last and removed the files.
    int fd = ::open(objPath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        for (const char* ext : {".fifo", ".map", ".owner", ".lock", ".obj"})
            ::unlink((basePath + ext).c_str());
    }
    ::close(fd);
}

NamedResult namedAttach(const std::string& name, const std::string& kind, const std::string& meta,
                        bool mayCreate, NamedObject& out,
                        const std::function<bool(NamedObject&, bool created)>& attach)
{
    Guard guard;
    out.basePath = objectsDir() + "/" + escape(name);
    std::string objPath = out.basePath + ".obj";
    int fd = ::open(objPath.c_str(), O_RDWR | O_CLOEXEC | (mayCreate ? O_CREAT : 0), 0600);
    if (fd < 0)
        return errno == ENOENT ? NamedResult::NotFound : NamedResult::Failed;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // Nobody holds it: a new object (or the remains of an ended one).
        if (!mayCreate) {
            ::close(fd);
            return NamedResult::NotFound;
        }
        // Emptied first, because a longer old text would show through: "mutex v1" written over
        // "mapping 65536" would read "mutex v165536".
        if (::ftruncate(fd, 0) < 0 || ::pwrite(fd, meta.data(), meta.size(), 0)
                                          != static_cast<ssize_t>(meta.size())) {
            ::close(fd);
            return NamedResult::Failed;
        }
        // Stored before attach runs, so that when it fails the destructor of out closes the
        // descriptor and clears away the half-made files.
        out.objFd = fd;
        out.meta = meta;
        if (!attach(out, true))
            return NamedResult::Failed;
        // Shared from here; the guard keeps others out while the lock changes.
        ::flock(fd, LOCK_SH);
        return NamedResult::Created;
    }
    out.objFd = fd;
    out.meta = readAll(fd);
    // The space is part of the comparison, so a kind does not match a longer one that begins with
    // it.
    if (out.meta.compare(0, kind.size() + 1, kind + " ") != 0)
        return NamedResult::WrongKind;
    ::flock(fd, LOCK_SH);
    if (!attach(out, false))
        return NamedResult::Failed;
    return NamedResult::Opened;
}

DWORD namedError(NamedResult r)
{
    switch (r) {
    case NamedResult::NotFound: return ERROR_FILE_NOT_FOUND;
    case NamedResult::WrongKind: return ERROR_INVALID_HANDLE;
    case NamedResult::Failed: return ERROR_ACCESS_DENIED;
    default: return ERROR_SUCCESS;
    }
}

int namedOpenFifo(const std::string& basePath)
{
    std::string p = basePath + ".fifo";
    if (::mkfifo(p.c_str(), 0600) < 0 && errno != EEXIST)
        return -1;
    // On Linux, opening a FIFO for both directions does not wait for a partner, and reads never
    // see an end of file.
    return ::open(p.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
}

NamedLock::NamedLock(const std::string& basePath)
    : fd_(::open((basePath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
{
    if (fd_ >= 0)
        while (::flock(fd_, LOCK_EX) < 0 && errno == EINTR) {
        }
}

NamedLock::~NamedLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

}  // namespace win32
