// CreateFile, ReadFile, WriteFile and the overlapped forms. Files are host files
// under the drive map; devices are pairs of named pipes (device_folder.h), read
// without blocking: a synchronous read waits in the kernel's wait (bounded by the
// device's read time-out, left by TerminateThread); an overlapped read that
// cannot complete at once is left pending (io_service.h) and done on the calling
// thread by GetOverlappedResult; ReadFileEx queues its read on the calling
// thread, which does it in an alertable wait once the pipe has bytes.
#include "files/file.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/errors.h"
#include "base/last_error.h"
#include "base/settings.h"
#include "device_folder.h"
#include "drive_map.h"
#include "file_object.h"
#include "host_file.h"
#include "io_service.h"
#include "kernel/completion.h"
#include "kernel/event.h"
#include "kernel/handle.h"
#include "kernel/wait.h"

namespace mvlfiles {

FileObject::~FileObject()
{
    if (device && readFd >= 0)
        abortPendingReads(readFd);
    if (readFd >= 0)
        close(readFd);
    if (writeFd >= 0 && writeFd != readFd)
        close(writeFd);
}

namespace {

constexpr ULONG_PTR kStatusPending = 0x103;
constexpr ULONG_PTR kStatusError = 0xC0000000;   // or'ed with the Win32 error

void complete(LPOVERLAPPED ov, uint32_t error, DWORD bytes)
{
    ov->InternalHigh = bytes;
    std::atomic_ref<ULONG_PTR>(ov->Internal).store(error == 0 ? 0 : (kStatusError | error), std::memory_order_release);
}

// The board's stream pipes: the write pipe only opens while the board reads it
// (and the open is kept, since a writer that comes and goes ends the board's
// channel); the read pipe is made if the board has not made it yet and held for
// writing as well, so that the board's open for writing finds its reader and a
// read before the board's first bytes waits instead of ending.
bool openStreamPair(FileObject& f, const DeviceNode& node, DWORD access)
{
    if (!node.writePipe.empty()) {
        f.writeFd = open(node.writePipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (f.writeFd < 0) {
            SetLastError(errno == ENXIO || errno == ENOENT ? ERROR_FILE_NOT_FOUND : errorFromErrno(errno));
            return false;
        }
    } else {
        struct stat st{};
        std::string board = node.readPipe.substr(0, node.readPipe.rfind('/') + 1) + "GPIBIO.in";
        if (stat(board.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return false;
        }
    }
    if (mkfifo(node.readPipe.c_str(), 0600) != 0 && errno != EEXIST) {
        SetLastError(errorFromErrno(errno));
        return false;
    }
    f.readFd = open(node.readPipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (f.readFd < 0) {
        SetLastError(errorFromErrno(errno));
        return false;
    }
    if ((access & GENERIC_READ) == 0) {
        close(f.readFd);
        f.readFd = -1;
    }
    return true;
}

HANDLE openDevice(const std::string& name, DWORD access, DWORD share, DWORD flags)
{
    DeviceNode node;
    if (!deviceNode(name, win32::runtimeDir(), node) || (!node.streamPair && !peerPresent(node.writePipe))) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto f = std::make_shared<FileObject>();
    f->device = true;
    f->link = node.link;
    f->overlapped = (flags & FILE_FLAG_OVERLAPPED) != 0;
    f->access = access;
    f->controlFile = node.controlFile;
    if (node.streamPair) {
        if (!openStreamPair(*f, node, access))
            return INVALID_HANDLE_VALUE;
    } else {
        if (access & GENERIC_READ)
            f->readFd = open(node.readPipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (access & GENERIC_WRITE)
            f->writeFd = open(node.writePipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (((access & GENERIC_READ) && f->readFd < 0) || ((access & GENERIC_WRITE) && f->writeFd < 0)) {
            // The peer went between the check and the open.
            SetLastError(errno == ENXIO ? ERROR_FILE_NOT_FOUND : errorFromErrno(errno));
            return INVALID_HANDLE_VALUE;
        }
    }
    if (node.link) {
        // Share mode 0 is an exclusive lock on the device's pipe, in every process
        // of the machine; it goes with the handle, or with its process.
        int lockFd = f->readFd >= 0 ? f->readFd : f->writeFd;
        if (lockFd >= 0 && flock(lockFd, (share == 0 ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
            SetLastError(errno == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : errorFromErrno(errno));
            return INVALID_HANDLE_VALUE;
        }
    }
    return win32::handleInsert(f);
}

std::atomic<win32::CharDeviceOpener> charOpener{nullptr};

HANDLE openCharDevice(const std::string& name, DWORD access)
{
    win32::CharDeviceOpener opener = charOpener.load();
    if (opener == nullptr) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if ((access & GENERIC_WRITE) == 0 || (access & GENERIC_READ) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    auto sink = opener(name);
    if (!sink)
        return INVALID_HANDLE_VALUE;
    auto f = std::make_shared<FileObject>();
    f->device = true;
    f->access = access;
    f->sink = std::move(sink);
    return win32::handleInsert(f);
}

HANDLE openFile(const char* name, DWORD access, DWORD disposition, DWORD flags)
{
    std::string path;
    if (uint32_t e = resolvePath(name, path); e != 0) {
        SetLastError(e);
        return INVALID_HANDLE_VALUE;
    }
    struct stat st{};
    bool existed = stat(path.c_str(), &st) == 0;
    if (existed && S_ISDIR(st.st_mode)) {
        if ((flags & FILE_FLAG_BACKUP_SEMANTICS) == 0 || disposition == CREATE_NEW) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
    } else if (existed && !S_ISREG(st.st_mode)) {
        // A pipe or host device under a drive (the link devices lie under C:) is
        // no file; devices open by their device names.
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    int mode = (access & GENERIC_WRITE) ? ((access & GENERIC_READ) ? O_RDWR : O_WRONLY) : O_RDONLY;
    if (existed && S_ISDIR(st.st_mode))
        mode = O_RDONLY | O_DIRECTORY;
    int create = 0;
    switch (disposition) {
    case CREATE_NEW: create = O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: create = O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: create = O_CREAT; break;
    case TRUNCATE_EXISTING:
        if ((access & GENERIC_WRITE) == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        create = O_TRUNC;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    mode_t perm = (flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    // Without waiting, should a pipe have taken the name since the check.
    int fd = open(path.c_str(), mode | create | O_CLOEXEC | O_NONBLOCK, perm);
    if (fd < 0) {
        int e = errno;
        SetLastError(e == ENOENT ? missingError(path) : errorFromErrno(e));
        return INVALID_HANDLE_VALUE;
    }
    auto f = std::make_shared<FileObject>();
    f->readFd = f->writeFd = fd;
    f->overlapped = (flags & FILE_FLAG_OVERLAPPED) != 0;
    f->directory = existed && S_ISDIR(st.st_mode);
    f->access = access;
    HANDLE h = win32::handleInsert(f);
    // Opening over an existing file succeeds and says so.
    SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS : 0);
    return h;
}

// Waits until fd is ready for events, or the time-out (ms) passes: 1 ready, 0
// time-out, -1 failure. TerminateThread ends the calling thread in here.
int waitFd(int fd, short events, DWORD timeoutMs)
{
    DWORD w = win32::waitForFd(fd, events, timeoutMs, false);
    return w == WAIT_OBJECT_0 ? 1 : w == WAIT_TIMEOUT ? 0 : -1;
}

BOOL readDevice(FileObject& f, void* buffer, DWORD size, DWORD& done)
{
    uint32_t us = f.readTimeoutUs.load();
    DWORD timeoutMs = us == 0 ? INFINITE : (us + 999) / 1000;
    for (;;) {
        ssize_t n = read(f.readFd, buffer, size);
        if (n > 0) {
            done = static_cast<DWORD>(n);
            return TRUE;
        }
        if (n == 0) {
            SetLastError(ERROR_BROKEN_PIPE);
            return FALSE;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            SetLastError(errorFromErrno(errno));
            return FALSE;
        }
        int w = waitFd(f.readFd, POLLIN, timeoutMs);
        if (w == 0) {
            SetLastError(ERROR_SEM_TIMEOUT);
            return FALSE;
        }
        if (w < 0) {
            SetLastError(ERROR_OPERATION_ABORTED);
            return FALSE;
        }
    }
}

// A write to a pipe whose reader is gone fails with EPIPE; the SIGPIPE that
// comes with it is taken here so that it never ends the process.
ssize_t writeNoSignal(int fd, const void* data, size_t n)
{
    sigset_t pipeSet, old;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
    sigset_t pendingBefore;
    sigpending(&pendingBefore);
    ssize_t r = write(fd, data, n);
    int e = errno;
    if (r < 0 && e == EPIPE && !sigismember(&pendingBefore, SIGPIPE)) {
        timespec zero{0, 0};
        sigtimedwait(&pipeSet, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = e;
    return r;
}

BOOL writeDevice(FileObject& f, const void* buffer, DWORD size, DWORD& done)
{
    const char* p = static_cast<const char*>(buffer);
    done = 0;
    while (done < size) {
        ssize_t n = writeNoSignal(f.writeFd, p + done, size - done);
        if (n > 0) {
            done += static_cast<DWORD>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A link device's time-out bounds each wait for room, as it does reads.
            uint32_t us = f.link ? f.readTimeoutUs.load() : 0;
            int w = waitFd(f.writeFd, POLLOUT, us == 0 ? INFINITE : (us + 999) / 1000);
            if (w == 0) {
                SetLastError(ERROR_SEM_TIMEOUT);
                return FALSE;
            }
            if (w < 0) {
                SetLastError(ERROR_OPERATION_ABORTED);
                return FALSE;
            }
            continue;
        }
        SetLastError(errorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

uint64_t overlappedOffset(const OVERLAPPED* ov)
{
    return (static_cast<uint64_t>(ov->OffsetHigh) << 32) | ov->Offset;
}

// One read of a device without waiting: false when it has no bytes yet; else
// the bytes read, or the error (the end of the pipe: its peer is gone).
bool readNow(int fd, void* buffer, DWORD size, DWORD& done, uint32_t& error)
{
    for (;;) {
        ssize_t n = ::read(fd, buffer, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return false;
        done = n > 0 ? static_cast<DWORD>(n) : 0;
        error = n < 0 ? errorFromErrno(errno) : (n == 0 && size > 0 ? ERROR_BROKEN_PIPE : 0);
        return true;
    }
}

}  // namespace
}  // namespace mvlfiles

using namespace mvlfiles;

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, void* /*security*/, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE /*templateFile*/)
{
    if (name == nullptr) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (win32::isCharDeviceName(name))
        return openCharDevice(name, access);
    if (isDeviceName(name)) {
        if (disposition != OPEN_EXISTING && disposition != OPEN_ALWAYS) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        return openDevice(name, access, share, flagsAndAttributes);
    }
    return openFile(name, access, disposition, flagsAndAttributes);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED ov)
{
    auto f = fileObject(file);
    if (!f)
        return FALSE;
    if (read)
        *read = 0;
    if (f->readFd < 0 || f->directory || (f->access & GENERIC_READ) == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (f->device && f->overlapped) {
        if (ov == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        std::atomic_ref<ULONG_PTR>(ov->Internal).store(kStatusPending);
        ov->InternalHigh = 0;
        if (ov->hEvent)
            ResetEvent(ov->hEvent);
        DWORD done = 0;
        uint32_t error = 0;
        if (!readNow(f->readFd, buffer, size, done, error)) {
            startPendingRead(ov, PendingRead{f->readFd, buffer, size, ov->hEvent});
            SetLastError(ERROR_IO_PENDING);
            return FALSE;
        }
        complete(ov, error, done);
        if (ov->hEvent)
            SetEvent(ov->hEvent);
        if (error) {
            SetLastError(error);
            return FALSE;
        }
        if (read)
            *read = done;
        return TRUE;
    }
    DWORD done = 0;
    BOOL ok = TRUE;
    if (f->device) {
        ok = readDevice(*f, buffer, size, done);
    } else {
        std::lock_guard<std::mutex> hold(f->lock);
        ssize_t n = ov ? pread(f->readFd, buffer, size, static_cast<off_t>(overlappedOffset(ov)))
                       : ::read(f->readFd, buffer, size);
        if (n < 0) {
            SetLastError(errorFromErrno(errno));
            ok = FALSE;
        } else {
            done = static_cast<DWORD>(n);
        }
    }
    if (ov) {
        // An overlapped read at the end of a file reports it.
        uint32_t error = ok ? (done == 0 && size > 0 && !f->device ? ERROR_HANDLE_EOF : 0) : GetLastError();
        complete(ov, error, done);
        if (ov->hEvent)
            SetEvent(ov->hEvent);
        if (error) {
            SetLastError(error);
            return FALSE;
        }
    }
    if (read)
        *read = done;
    return ok;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD size, LPDWORD written, LPOVERLAPPED ov)
{
    auto f = fileObject(file);
    if (!f)
        return FALSE;
    if (written)
        *written = 0;
    if ((f->writeFd < 0 && !f->sink) || f->directory || (f->access & GENERIC_WRITE) == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    DWORD done = 0;
    BOOL ok = TRUE;
    if (f->sink) {
        std::lock_guard<std::mutex> hold(f->lock);
        ok = f->sink->write(buffer, size) ? TRUE : FALSE;
        done = ok ? size : 0;
    } else if (f->device) {
        ok = writeDevice(*f, buffer, size, done);
    } else {
        std::lock_guard<std::mutex> hold(f->lock);
        const char* p = static_cast<const char*>(buffer);
        uint64_t at = ov ? overlappedOffset(ov) : 0;
        while (done < size) {
            ssize_t n = ov ? pwrite(f->writeFd, p + done, size - done, static_cast<off_t>(at + done))
                           : ::write(f->writeFd, p + done, size - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                SetLastError(errorFromErrno(n < 0 ? errno : ENOSPC));
                ok = FALSE;
                break;
            }
            done += static_cast<DWORD>(n);
        }
    }
    if (ov) {
        complete(ov, ok ? 0 : GetLastError(), done);
        if (ov->hEvent)
            SetEvent(ov->hEvent);
    }
    if (written)
        *written = done;
    return ok;
}

BOOL ReadFileEx(HANDLE file, LPVOID buffer, DWORD size, LPOVERLAPPED ov, LPOVERLAPPED_COMPLETION_ROUTINE completion)
{
    auto f = fileObject(file);
    if (!f)
        return FALSE;
    if (f->readFd < 0 || f->directory || (f->access & GENERIC_READ) == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (ov == nullptr || completion == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::atomic_ref<ULONG_PTR>(ov->Internal).store(kStatusPending);
    ov->InternalHigh = 0;
    // The read itself runs on this thread, in its next alertable wait once the
    // device has bytes (a file's at once): a thread that ends first leaves its
    // buffer untouched, and the routine never runs anywhere else.
    off_t offset = static_cast<off_t>(overlappedOffset(ov));
    win32::queueCompletion(f->device ? f->readFd : -1, [f, buffer, size, ov, completion, offset]() {
        ssize_t n = f->device ? ::read(f->readFd, buffer, size) : pread(f->readFd, buffer, size, offset);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return false;   // another reader took the bytes: wait on
        uint32_t error = 0;
        if (n < 0)
            error = errorFromErrno(errno);
        else if (n == 0 && size > 0)
            error = f->device ? ERROR_BROKEN_PIPE : ERROR_HANDLE_EOF;
        DWORD bytes = n > 0 ? static_cast<DWORD>(n) : 0;
        complete(ov, error, bytes);
        completion(error, bytes, ov);
        return true;
    });
    return TRUE;
}

BOOL GetOverlappedResult(HANDLE file, LPOVERLAPPED ov, LPDWORD transferred, BOOL wait)
{
    if (ov == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ULONG_PTR status = std::atomic_ref<ULONG_PTR>(ov->Internal).load(std::memory_order_acquire);
    PendingRead pending;
    bool aborted = false;
    if (status == kStatusPending && pendingRead(ov, pending, aborted) && aborted) {
        // Its handle was closed while it waited.
        endPendingRead(ov);
        complete(ov, ERROR_OPERATION_ABORTED, 0);
        status = kStatusError | ERROR_OPERATION_ABORTED;
    }
    std::shared_ptr<FileObject> f;
    if (!aborted && !(f = fileObject(file)))
        return FALSE;
    if (status == kStatusPending && !aborted && pending.fd >= 0 && pending.fd == f->readFd) {
        // The pending read is done here, on the thread whose buffer it fills.
        DWORD done = 0;
        uint32_t error = 0;
        while (!readNow(pending.fd, pending.buffer, pending.size, done, error)) {
            if (!wait) {
                SetLastError(ERROR_IO_INCOMPLETE);
                return FALSE;
            }
            if (waitFd(pending.fd, POLLIN, INFINITE) < 0)
                return FALSE;
        }
        endPendingRead(ov);
        complete(ov, error, done);
        status = std::atomic_ref<ULONG_PTR>(ov->Internal).load(std::memory_order_acquire);
    }
    if (status == kStatusPending) {
        SetLastError(ERROR_IO_INCOMPLETE);
        return FALSE;
    }
    if (transferred)
        *transferred = static_cast<DWORD>(ov->InternalHigh);
    if (status != 0) {
        SetLastError(static_cast<DWORD>(status & ~kStatusError));
        return FALSE;
    }
    return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method)
{
    auto f = fileObject(file);
    if (!f)
        return INVALID_SET_FILE_POINTER;
    if (f->device || f->directory) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return INVALID_SET_FILE_POINTER;
    }
    int64_t move = distanceHigh ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                                       static_cast<uint32_t>(distance))
                                : distance;
    int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
    if (whence < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    std::lock_guard<std::mutex> hold(f->lock);
    off_t at = lseek(f->readFd, static_cast<off_t>(move), whence);
    if (at < 0) {
        SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : errorFromErrno(errno));
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh)
        *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(at) >> 32);
    else if (static_cast<uint64_t>(at) > 0xFFFFFFFFull) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    // A position whose low word looks like the failure value says it is none.
    SetLastError(0);
    return static_cast<DWORD>(at);
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh)
{
    auto f = fileObject(file);
    if (!f)
        return INVALID_FILE_SIZE;
    struct stat st{};
    if (f->device || fstat(f->readFd, &st) != 0) {
        SetLastError(f->device ? ERROR_INVALID_FUNCTION : errorFromErrno(errno));
        return INVALID_FILE_SIZE;
    }
    auto size = static_cast<uint64_t>(st.st_size);
    if (sizeHigh)
        *sizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(0);
    return static_cast<DWORD>(size);
}

namespace win32 {

void setCharDeviceOpener(CharDeviceOpener opener)
{
    mvlfiles::charOpener.store(opener);
}

bool isCharDeviceName(const std::string& name)
{
    return name.size() == 3 && (name[0] | 0x20) == 'p' && (name[1] | 0x20) == 'r' && (name[2] | 0x20) == 'n';
}

}  // namespace win32
