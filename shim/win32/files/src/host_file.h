// Host file facts in Win32 terms: errors, attributes, times.
#pragma once
#include <cstdint>
#include <string>

namespace mvlfiles {

// The Win32 error of a host errno.
uint32_t errorFromErrno(int e);
// ENOENT is ERROR_PATH_NOT_FOUND when the folder that should hold path is
// missing, else ERROR_FILE_NOT_FOUND.
uint32_t missingError(const std::string& path);

struct HostFileInfo {
    uint32_t attributes = 0;   // FILE_ATTRIBUTE_*
    uint64_t size = 0;
    uint64_t creation = 0;     // FILETIME ticks: 100 ns since 1601-01-01 UTC
    uint64_t lastAccess = 0;
    uint64_t lastWrite = 0;
};

// false with a Win32 error for a path that is not there.
bool hostFileInfo(const std::string& path, HostFileInfo& info, uint32_t& error);

// Read-only is the owner's missing write permission.
bool setReadOnly(const std::string& path, bool readOnly, uint32_t& error);

// Seconds and nanoseconds of the host clock as FILETIME ticks.
uint64_t fileTimeTicks(int64_t seconds, int64_t nanoseconds);

}  // namespace mvlfiles
