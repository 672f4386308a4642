#include "kernel/toolhelp.h"

#include <cstring>
#include <vector>

#include "base/errors.h"
#include "base/last_error.h"
#include "kernel/object.h"
#include "process_internal.h"

namespace win32 {

namespace {

class SnapshotObject : public KernelObject {
public:
    const char* kind() const override { return "snapshot"; }
    std::vector<ProcessEntry> entries;
    size_t next = 0;
};

BOOL fill(HANDLE h, LPPROCESSENTRY32 pe, bool first)
{
    auto s = handleObjectAs<SnapshotObject>(h);
    if (!s)
        return FALSE;
    if (pe == nullptr || pe->dwSize < sizeof(PROCESSENTRY32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (first)
        s->next = 0;
    if (s->next >= s->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    const ProcessEntry& e = s->entries[s->next++];
    DWORD size = pe->dwSize;
    std::memset(pe, 0, sizeof *pe);
    pe->dwSize = size;
    pe->cntUsage = 1;
    pe->th32ProcessID = static_cast<DWORD>(e.pid);
    pe->th32ParentProcessID = static_cast<DWORD>(e.ppid);
    pe->cntThreads = 1;
    pe->pcPriClassBase = 8;
    std::strncpy(pe->szExeFile, e.exeName.c_str(), MAX_PATH - 1);
    return TRUE;
}

}  // namespace

}  // namespace win32

using namespace win32;

HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD)
{
    if (!(dwFlags & TH32CS_SNAPPROCESS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    registerProcess();
    auto s = std::make_shared<SnapshotObject>();
    s->entries = listProcesses();
    return handleInsert(s);
}

BOOL Process32First(HANDLE hSnapshot, LPPROCESSENTRY32 lppe)
{
    return fill(hSnapshot, lppe, true);
}

BOOL Process32Next(HANDLE hSnapshot, LPPROCESSENTRY32 lppe)
{
    return fill(hSnapshot, lppe, false);
}
