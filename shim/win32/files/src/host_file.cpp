/*
 * Translates host errno values, file status and clock times into Win32 error codes, attribute bits
 * and 100 ns ticks. hostFileInfo and setReadOnly report a failure through their error argument and
 * do not set the thread's last error. Both ask missingError about ENOENT, because that errno alone
 * does not tell a missing file from a missing folder, and hand other values to errorFromErrno.
 */
#include "host_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace mvlfiles {
namespace {

constexpr uint32_t kReadOnly = 0x1;
constexpr uint32_t kHidden = 0x2;
constexpr uint32_t kDirectory = 0x10;
constexpr uint32_t kArchive = 0x20;

// 1601-01-01 to 1970-01-01 in 100 ns ticks.
constexpr uint64_t kEpochTicks = 116444736000000000ULL;

}  // namespace

uint32_t errorFromErrno(int e)
{
    switch (e) {
    case 0: return 0;
    case ENOENT: return 2;          // ERROR_FILE_NOT_FOUND
    case ENOTDIR: return 3;         // ERROR_PATH_NOT_FOUND
    case EMFILE:
    case ENFILE: return 4;          // ERROR_TOO_MANY_OPEN_FILES
    case EACCES:
    case EPERM:
    case EISDIR: return 5;          // ERROR_ACCESS_DENIED
    case EBADF: return 6;           // ERROR_INVALID_HANDLE
    case ENOMEM: return 8;          // ERROR_NOT_ENOUGH_MEMORY
    case EXDEV: return 17;          // ERROR_NOT_SAME_DEVICE
    case EROFS: return 19;          // ERROR_WRITE_PROTECT
    case EBUSY: return 32;          // ERROR_SHARING_VIOLATION
    case EEXIST: return 80;         // ERROR_FILE_EXISTS
    case EINVAL: return 87;         // ERROR_INVALID_PARAMETER
    case EPIPE: return 232;         // ERROR_NO_DATA: the pipe is being closed
    case ENOSPC:
    case EDQUOT: return 112;        // ERROR_DISK_FULL
    case ENOTEMPTY: return 145;     // ERROR_DIR_NOT_EMPTY
    case ENAMETOOLONG: return 206;  // ERROR_FILENAME_EXCED_RANGE
    default: return 31;             // ERROR_GEN_FAILURE
    }
}

uint32_t missingError(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    // With no folder part, or with the root as the folder, there is no folder that could be
    // missing.
    if (slash == std::string::npos || slash == 0)
        return 2;
    struct stat st{};
    std::string folder = path.substr(0, slash);
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 2 : 3;
}

uint64_t fileTimeTicks(int64_t seconds, int64_t nanoseconds)
{
    // One second is 10,000,000 ticks and a remainder below 100 ns is dropped: (1, 250) gives the
    // epoch plus 10,000,002. Seconds before 1970 are negative; the unsigned sum wraps round to the
    // right earlier tick.
    return kEpochTicks + static_cast<uint64_t>(seconds) * 10000000ULL + static_cast<uint64_t>(nanoseconds / 100);
}

bool hostFileInfo(const std::string& path, HostFileInfo& info, uint32_t& error)
{
    struct statx sx{};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        error = errno == ENOENT ? missingError(path) : errorFromErrno(errno);
        return false;
    }
    // Reset only after statx succeeded, so a failed call leaves the caller's info as it was.
    info = HostFileInfo{};
    bool dir = S_ISDIR(sx.stx_mode);
    info.attributes = dir ? kDirectory : kArchive;
    if ((sx.stx_mode & S_IWUSR) == 0)
        info.attributes |= kReadOnly;
    size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // A leading dot hides the entry, but "." and ".." themselves stay visible. A writable file
    // ".config" gets 0x20 | 0x2 = 0x22.
    if (base.size() > 1 && base[0] == '.' && base != "..")
        info.attributes |= kHidden;
    info.size = dir ? 0 : sx.stx_size;
    // The host may not keep a birth time; the last change is the nearest then.
    const statx_timestamp& born = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime;
    info.creation = fileTimeTicks(born.tv_sec, born.tv_nsec);
    info.lastAccess = fileTimeTicks(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
    info.lastWrite = fileTimeTicks(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    return true;
}

bool setReadOnly(const std::string& path, bool readOnly, uint32_t& error)
{
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) {
        error = errno == ENOENT ? missingError(path) : errorFromErrno(errno);
        return false;
    }
    mode_t mode = st.st_mode & 07777;
    // Setting takes write permission from everyone, clearing gives it back to the owner alone:
    // 0666 becomes 0444, then 0644.
    mode = readOnly ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
    if (chmod(path.c_str(), mode) != 0) {
        error = errorFromErrno(errno);
        return false;
    }
    return true;
}

}  // namespace mvlfiles
