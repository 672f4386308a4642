// Folders, names and attributes: the drive map resolves every name first.
#include "files/directory.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "base/errors.h"
#include "base/last_error.h"
#include "base/text.h"
#include "drive_map.h"
#include "find_pattern.h"
#include "find_object.h"
#include "host_file.h"
#include "kernel/handle.h"

namespace mvlfiles {
namespace {

// Resolves name; false with the error set.
bool resolved(LPCSTR name, std::string& path, bool wildcards = false)
{
    if (uint32_t e = resolvePath(name, path, wildcards); e != 0) {
        SetLastError(e);
        return false;
    }
    return true;
}

void fillTime(FILETIME& t, uint64_t ticks)
{
    t.dwLowDateTime = static_cast<DWORD>(ticks);
    t.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

// Fills data with the next entry of the search that matches; false at the end.
bool nextMatch(FindObject& find, LPWIN32_FIND_DATAA data)
{
    while (find.next < find.names.size()) {
        const std::string& hostName = find.names[find.next++];
        std::string name = win32::utf8ToCp1252(hostName);
        HostFileInfo info;
        uint32_t error = 0;
        if (name.size() >= MAX_PATH || !hostFileInfo(find.folder + "/" + hostName, info, error))
            continue;   // gone since the listing, or a name no caller could hold
        std::memset(data, 0, sizeof *data);
        data->dwFileAttributes = info.attributes;
        fillTime(data->ftCreationTime, info.creation);
        fillTime(data->ftLastAccessTime, info.lastAccess);
        fillTime(data->ftLastWriteTime, info.lastWrite);
        data->nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
        data->nFileSizeLow = static_cast<DWORD>(info.size);
        std::memcpy(data->cFileName, name.c_str(), name.size() + 1);
        return true;
    }
    return false;
}

UINT copyOut(const std::string& text, LPSTR buffer, UINT size)
{
    if (buffer == nullptr || size <= text.size())
        return static_cast<UINT>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<UINT>(text.size());
}

UINT windowsFolder(const char* name, LPSTR buffer, UINT size)
{
    std::string path;
    if (resolvePath(name, path) == 0) {
        std::error_code ec;
        std::filesystem::create_directories(path, ec);
    }
    return copyOut(name, buffer, size);
}

}  // namespace
}  // namespace mvlfiles

using namespace mvlfiles;

DWORD GetFileAttributesA(LPCSTR name)
{
    std::string path;
    if (!resolved(name, path))
        return INVALID_FILE_ATTRIBUTES;
    HostFileInfo info;
    uint32_t error = 0;
    if (!hostFileInfo(path, info, error)) {
        SetLastError(error);
        return INVALID_FILE_ATTRIBUTES;
    }
    return info.attributes;
}

BOOL SetFileAttributesA(LPCSTR name, DWORD attributes)
{
    std::string path;
    if (!resolved(name, path))
        return FALSE;
    uint32_t error = 0;
    // Only read-only has a host meaning; the other attributes are not kept.
    if (!setReadOnly(path, (attributes & FILE_ATTRIBUTE_READONLY) != 0, error)) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR name, void* /*security*/)
{
    std::string path;
    if (!resolved(name, path))
        return FALSE;
    if (mkdir(path.c_str(), 0777) != 0) {
        int e = errno;
        SetLastError(e == EEXIST ? ERROR_ALREADY_EXISTS : e == ENOENT ? ERROR_PATH_NOT_FOUND : errorFromErrno(e));
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileA(LPCSTR name)
{
    std::string path;
    if (!resolved(name, path))
        return FALSE;
    struct stat st{};
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unlink(path.c_str()) != 0) {
        int e = errno;
        SetLastError(e == ENOENT ? missingError(path) : errorFromErrno(e));
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFileA(LPCSTR existing, LPCSTR newName)
{
    std::string from, to;
    if (!resolved(existing, from) || !resolved(newName, to))
        return FALSE;
    struct stat st{};
    if (lstat(from.c_str(), &st) != 0) {
        SetLastError(errno == ENOENT ? missingError(from) : errorFromErrno(errno));
        return FALSE;
    }
    // Another spelling of the same name is a rename to the new spelling.
    struct stat target{};
    if (lstat(to.c_str(), &target) == 0 && !(target.st_ino == st.st_ino && target.st_dev == st.st_dev)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0)
        return TRUE;
    int e = errno;
    if (e == EXDEV && S_ISREG(st.st_mode)) {
        // Drives on different host file systems: copy, then remove the original.
        std::error_code ec;
        if (std::filesystem::copy_file(from, to, ec) && unlink(from.c_str()) == 0)
            return TRUE;
        unlink(to.c_str());
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    SetLastError(e == ENOENT ? ERROR_PATH_NOT_FOUND : errorFromErrno(e));
    return FALSE;
}

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data)
{
    std::string path;
    if (data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (!resolved(pattern, path, true))
        return INVALID_HANDLE_VALUE;
    size_t slash = path.find_last_of('/');
    auto find = std::make_shared<FindObject>();
    find->folder = slash == 0 ? "/" : path.substr(0, slash);
    std::string last = win32::utf8ToCp1252(path.substr(slash + 1));
    DIR* dir = opendir(find->folder.c_str());
    if (dir == nullptr) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : errorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    bool wild = last.find_first_of("*?") != std::string::npos;
    while (dirent* e = readdir(dir)) {
        std::string name = win32::utf8ToCp1252(e->d_name);
        if (wild ? patternMatches(last, name) : sameName(last, name))
            find->names.push_back(e->d_name);
    }
    closedir(dir);
    if (!nextMatch(*find, data)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return win32::handleInsert(find);
}

BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data)
{
    auto f = win32::handleObjectAs<FindObject>(find);
    if (!f)
        return FALSE;
    if (data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!nextMatch(*f, data)) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    return TRUE;
}

BOOL FindClose(HANDLE find)
{
    if (!win32::handleObjectAs<FindObject>(find))
        return FALSE;
    return CloseHandle(find);
}

UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR tempFileName)
{
    if (path == nullptr || tempFileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string folder = path;
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    std::string start = prefix ? std::string(prefix).substr(0, 3) : std::string();
    auto nameOf = [&](UINT n) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", n & 0xFFFF);
        return folder + start + hex + ".TMP";
    };
    auto give = [&](const std::string& name, UINT n) -> UINT {
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        std::memcpy(tempFileName, name.c_str(), name.size() + 1);
        return n;
    };
    if (unique != 0)
        return give(nameOf(unique), unique & 0xFFFF);
    std::string hostFolder;
    if (!resolved(folder.c_str(), hostFolder))
        return 0;
    struct stat st{};
    if (stat(hostFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    // Start from the clock, as the system does, and take the first free number.
    auto first = static_cast<UINT>(std::chrono::steady_clock::now().time_since_epoch().count() / 1000000);
    for (UINT k = 0; k < 0xFFFF; ++k) {
        UINT n = ((first + k) % 0xFFFF) + 1;
        std::string name = nameOf(n), host;
        if (!resolved(name.c_str(), host))
            return 0;
        int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            return give(name, n);
        }
        if (errno != EEXIST) {
            SetLastError(errorFromErrno(errno));
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer)
{
    return copyOut(currentDirectory(), buffer, size);
}

BOOL SetCurrentDirectoryA(LPCSTR name)
{
    if (uint32_t e = setCurrentDirectory(name); e != 0) {
        SetLastError(e);
        return FALSE;
    }
    return TRUE;
}

UINT GetSystemDirectoryA(LPSTR buffer, UINT size)
{
    return windowsFolder("C:\\WINDOWS\\system32", buffer, size);
}

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size)
{
    return windowsFolder("C:\\WINDOWS", buffer, size);
}
