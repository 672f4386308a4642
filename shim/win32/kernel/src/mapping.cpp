// A mapping is a file descriptor: a memfd when unnamed, the file "<name>.map" in the
// runtime's objects folder when named (made zeroed by its creator). A view keeps
// the mapping's memory even after its handle is closed, as on Windows.
#include "kernel/mapping.h"

#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "base/last_error.h"
#include "base/text.h"
#include "kernel/object.h"
#include "named_object.h"

namespace win32 {

namespace {

// Owns the descriptor and, for a named mapping, this process's hold on the name. The descriptor is
// closed in the destructor's body and named_ goes after it, which may then delete the .map file if
// no other holder is left.
class MappingObject : public KernelObject {
public:
    MappingObject(int fd, ULONGLONG size, std::unique_ptr<NamedObject> named)
        : fd_(fd), size_(size), named_(std::move(named))
    {
    }
    ~MappingObject() override
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    const char* kind() const override { return "mapping"; }
    int fd() const { return fd_; }
    ULONGLONG size() const { return size_; }
    bool writable() const { return writable_; }
    void setWritable(bool w) { writable_ = w; }

private:
    int fd_;
    ULONGLONG size_;
    // A right of this object, not of the memory: two objects on the same bytes can differ in it.
    // MapViewOfFile refuses a writable shared view where it is false.
    bool writable_ = true;
    std::unique_ptr<NamedObject> named_;
};

// Start address of each view and its length, because munmap needs a length and UnmapViewOfFile is
// given only the address. No mapping object is kept here: the kernel holds the memory for as long
// as it is mapped, even with the descriptor closed.
struct Views {
    std::mutex m;
    std::unordered_map<const void*, size_t> lengths;
};

Views& views()
{
    static auto* v = new Views;
    return *v;
}

// A failing fstat gives 0, and MapViewOfFile then refuses every view of the mapping, since no
// range fits into it.
ULONGLONG sizeOfFd(int fd)
{
    struct stat st{};
    return ::fstat(fd, &st) == 0 ? static_cast<ULONGLONG>(st.st_size) : 0;
}

HANDLE createOrOpen(LPCSTR name, bool create, ULONGLONG size, bool writable)
{
    if (name == nullptr || *name == 0) {
        int fd = ::memfd_create("win32-mapping", MFD_CLOEXEC);
        if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) < 0) {
            if (fd >= 0)
                ::close(fd);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        SetLastError(ERROR_SUCCESS);
        return handleInsert(std::make_shared<MappingObject>(fd, size, nullptr));
    }
    auto named = std::make_unique<NamedObject>();
    int fd = -1;
    NamedResult r = namedAttach(name, "mapping", "mapping " + std::to_string(size), create, *named,
                                [&](NamedObject& o, bool created) {
                                    std::string p = o.basePath + ".map";
                                    // The remains of an ended object are unlinked, not reused: the
                                    // new file gets its zeroes from ftruncate, and a view that
                                    // still maps the old file keeps its own bytes.
                                    if (created)
                                        ::unlink(p.c_str());
                                    fd = ::open(p.c_str(), O_RDWR | O_CLOEXEC | (created ? O_CREAT : 0),
                                                0600);
                                    if (fd < 0)
                                        return false;
                                    return !created || ::ftruncate(fd, static_cast<off_t>(size)) == 0;
                                });
    // The callback may have opened the file before it failed, and no MappingObject owns the
    // descriptor yet, so it is closed here.
    if (r != NamedResult::Created && r != NamedResult::Opened) {
        if (fd >= 0)
            ::close(fd);
        SetLastError(r == NamedResult::Failed ? ERROR_NOT_ENOUGH_MEMORY : namedError(r));
        return nullptr;
    }
    // The size comes from the file, not from the request: creating with 8192 bytes a name that
    // already exists with 4096 gives a mapping of 4096.
    auto m = std::make_shared<MappingObject>(fd, sizeOfFd(fd), std::move(named));
    m->setWritable(writable);
    // Set on success too, because this code is how a caller learns whether it created the mapping
    // or got an existing one.
    SetLastError(r == NamedResult::Opened ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handleInsert(m);
}

}  // namespace

}  // namespace win32

using namespace win32;

HANDLE CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES, DWORD flProtect, DWORD dwMaximumSizeHigh,
                          DWORD dwMaximumSizeLow, LPCSTR lpName)
{
    // High 1 and low 0 make 4294967296 bytes; without the cast the shift by 32 would overflow a
    // DWORD.
    ULONGLONG size = (static_cast<ULONGLONG>(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow;
    if (hFile != INVALID_HANDLE_VALUE) {
        // Only memory-backed mappings are used; a file-backed one is refused plainly.
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // There is no file to take a size from, so 0 is refused. The low byte holds the page
    // protection; flags such as SEC_COMMIT lie above it and are not enough alone.
    if (size == 0 || (flProtect & 0xFF) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return createOrOpen(lpName, true, size, (flProtect & PAGE_READWRITE) != 0);
}

HANDLE CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES lpAttributes, DWORD flProtect,
                          DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCWSTR lpName)
{
    std::string n = lpName ? narrow(lpName) : std::string();
    return CreateFileMappingA(hFile, lpAttributes, flProtect, dwMaximumSizeHigh, dwMaximumSizeLow,
                              lpName ? n.c_str() : nullptr);
}

HANDLE OpenFileMappingA(DWORD dwDesiredAccess, BOOL, LPCSTR lpName)
{
    if (lpName == nullptr || *lpName == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool writable = (dwDesiredAccess & (FILE_MAP_WRITE | FILE_MAP_ALL_ACCESS)) != 0;
    return createOrOpen(lpName, false, 0, writable);
}

HANDLE OpenFileMappingW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName)
{
    // A null name becomes an empty one, which OpenFileMappingA refuses in the same way.
    std::string n = lpName ? narrow(lpName) : std::string();
    return OpenFileMappingA(dwDesiredAccess, bInheritHandle, n.c_str());
}

LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                     DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap)
{
    auto m = handleObjectAs<MappingObject>(hFileMappingObject);
    if (!m)
        return nullptr;
    ULONGLONG offset = (static_cast<ULONGLONG>(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
    bool write = (dwDesiredAccess & (FILE_MAP_WRITE | FILE_MAP_ALL_ACCESS)) != 0;
    bool copy = (dwDesiredAccess & FILE_MAP_COPY) != 0 && !write;
    if (write && !m->writable()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // The order matters: offset > size is tested before size - offset is computed, which would
    // wrap round in unsigned arithmetic. An offset equal to the size with a length of 0 would ask
    // for an empty view, which mmap does not allow.
    if (offset % static_cast<ULONGLONG>(::sysconf(_SC_PAGESIZE)) != 0 || offset > m->size()
        || (dwNumberOfBytesToMap == 0 && offset == m->size())
        || dwNumberOfBytesToMap > m->size() - offset) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A length of 0 means up to the end: offset 4096 in a mapping of 12288 bytes gives a view of
    // 8192.
    size_t len = dwNumberOfBytesToMap != 0 ? dwNumberOfBytesToMap : m->size() - offset;
    // A copy view is writable even on a read-only mapping, because MAP_PRIVATE puts its changes
    // into pages of this process alone.
    int prot = PROT_READ | (write || copy ? PROT_WRITE : 0);
    void* p = ::mmap(nullptr, len, prot, copy ? MAP_PRIVATE : MAP_SHARED, m->fd(),
                     static_cast<off_t>(offset));
    if (p == MAP_FAILED) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Views& v = views();
    std::lock_guard lk(v.m);
    v.lengths[p] = len;
    return p;
}

BOOL UnmapViewOfFile(LPCVOID lpBaseAddress)
{
    Views& v = views();
    size_t len = 0;
    {
        std::lock_guard lk(v.m);
        auto it = v.lengths.find(lpBaseAddress);
        if (it == v.lengths.end()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        len = it->second;
        // The entry goes before the memory does. After munmap another thread's mmap may get the
        // same address and record it, and erasing then would drop the new view's entry.
        v.lengths.erase(it);
    }
    ::munmap(const_cast<void*>(lpBaseAddress), len);
    return TRUE;
}

// Only checks that the address is the start of a view. Shared views of one mapping use the same
// pages, so others see the writes without a flush.
BOOL FlushViewOfFile(LPCVOID lpBaseAddress, SIZE_T)
{
    Views& v = views();
    std::lock_guard lk(v.m);
    if (v.lengths.find(lpBaseAddress) == v.lengths.end()) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    return TRUE;
}
