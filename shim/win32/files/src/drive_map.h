// The drive map: Win32 path names onto host paths. Drive letters name host
// folders (MVL_DRIVES, C: the data root by default); names match without regard to
// case, '\' and '/' are one separator, ".." never climbs above a drive's root, and
// one leading '/' names a host path as it is.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mvlfiles {

// Win32 error codes the resolution gives (0: resolved).
constexpr uint32_t kResolveOk = 0;

struct Drive {
    char letter;          // 'A' ... 'Z'
    std::string folder;   // host folder, no trailing '/'
};

// The drives of MVL_DRIVES ("C=/srv/scope;D=/media/usb", ';' between entries);
// C: is the data root unless the setting names it. Bad entries are skipped.
std::vector<Drive> driveMap();

// Resolves a Win32 name to a host path. Relative names start at the current
// directory. Each existing component is matched without regard to case; the
// first missing one and those after it keep the given spelling. Returns 0 or a
// Win32 error: ERROR_PATH_NOT_FOUND for an unknown drive or a network name,
// ERROR_ACCESS_DENIED for ".." above a drive's root, ERROR_INVALID_NAME for
// characters no file name may hold (wildcards only when allowWildcards is set,
// and then only in the last component).
uint32_t resolvePath(const char* name, std::string& hostPath, bool allowWildcards = false);

// The normalised Win32 form of a name ("C:\My Dir\a.txt"): drive letter upper
// case, one '\' between components, "." and ".." taken out. Same errors as
// resolvePath; host paths ("/tmp/x") come back unchanged.
uint32_t fullPathName(const char* name, std::string& full);

// The process's current directory in Win32 form (initially "C:\").
std::string currentDirectory();
// Sets it after checking that the name resolves to a host folder.
uint32_t setCurrentDirectory(const char* name);

}  // namespace mvlfiles
