// The process list of the runtime folder and the program look-up shared by
// CreateProcess, the snapshot and LoadLibrary.
#pragma once

#include <string>
#include <vector>

namespace win32 {

// Enters the calling process into the runtime folder's process list (once per
// runtime folder): the file procs/<pid> holds "X.exe" and the parent's pid, and the
// process holds a lock on it while it lives.
void registerProcess();

struct ProcessEntry {
    long pid;
    long ppid;
    std::string exeName;
};

// The live entries; entries of ended processes are removed on the way.
std::vector<ProcessEntry> listProcesses();

// The file in folder whose name equals name without regard to letter case (an exact
// match first), or "" when there is none.
std::string findInFolder(const std::string& folder, const std::string& name);

// The base name of a Windows or host path ("C:\a\X.exe" -> "X.exe").
std::string baseName(const std::string& path);

// name without its suffix ext when it ends with it in any letter case.
std::string dropSuffix(const std::string& name, const std::string& ext);

}  // namespace win32
