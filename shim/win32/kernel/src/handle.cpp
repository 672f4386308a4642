// The process's handle table. Handle values are multiples of 4 that are never
// given twice, so a stale handle is refused rather than reaching a newer object.
#include "kernel/handle.h"

#include <mutex>
#include <unordered_map>

#include "kernel/object.h"
#include "thread_internal.h"

namespace win32 {

namespace {

// Each entry owns a share of its object, so an object lives as long as some handle names it or
// some caller still holds a pointer from handleObject.
struct Table {
    std::mutex m;
    std::unordered_map<ULONG_PTR, std::shared_ptr<KernelObject>> objects;
    ULONG_PTR next = 4;
};

Table& table()
{
    // Never destroyed, so code that runs while the process exits can still look up and close
    // handles.
    static auto* t = new Table;
    return *t;
}

}  // namespace

HANDLE handleInsert(std::shared_ptr<KernelObject> obj)
{
    Table& t = table();
    std::lock_guard lk(t.m);
    // The first value is 4, then 8, 12 and so on; 0 is never handed out, so a null handle is
    // refused like any unknown one.
    ULONG_PTR v = t.next;
    t.next += 4;
    t.objects.emplace(v, std::move(obj));
    return reinterpret_cast<HANDLE>(v);
}

// The result is a share taken under the lock, so the object outlives a handleRemove by another
// thread while the caller works with it.
std::shared_ptr<KernelObject> handleObject(HANDLE h)
{
    Table& t = table();
    {
        std::lock_guard lk(t.m);
        auto it = t.objects.find(reinterpret_cast<ULONG_PTR>(h));
        if (it != t.objects.end())
            return it->second;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

bool handleRemove(HANDLE h)
{
    // It must be declared before the lock guard to be destroyed after it: an object's destructor
    // may wait, as a named object's does for a file lock, and would hold up all other handle
    // calls.
    std::shared_ptr<KernelObject> last;  // ends outside the table's lock
    Table& t = table();
    std::lock_guard lk(t.m);
    auto it = t.objects.find(reinterpret_cast<ULONG_PTR>(h));
    if (it == t.objects.end())
        return false;
    last = std::move(it->second);
    t.objects.erase(it);
    return true;
}

}  // namespace win32

using namespace win32;

namespace {
const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));
}  // namespace

HANDLE GetCurrentProcess()
{
    return kCurrentProcess;
}

HANDLE GetCurrentThread()
{
    return kCurrentThread;
}

BOOL CloseHandle(HANDLE hObject)
{
    // The two pseudo handles are constants without a table entry; closing them succeeds and
    // changes nothing.
    if (hObject == kCurrentProcess || hObject == kCurrentThread)
        return TRUE;
    if (!handleRemove(hObject)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL DuplicateHandle(HANDLE hSourceProcessHandle, HANDLE hSourceHandle, HANDLE hTargetProcessHandle,
                     LPHANDLE lpTargetHandle, DWORD, BOOL, DWORD dwOptions)
{
    if (hSourceProcessHandle != kCurrentProcess || hTargetProcessHandle != kCurrentProcess
        || lpTargetHandle == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (hSourceHandle == kCurrentThread) {
        *lpTargetHandle = currentThreadHandle();
        return TRUE;
    }
    auto obj = handleObject(hSourceHandle);
    if (!obj)
        return FALSE;
    *lpTargetHandle = handleInsert(obj);
    // Reached only when the duplicate exists, so a refused call leaves the source open.
    if (dwOptions & DUPLICATE_CLOSE_SOURCE)
        handleRemove(hSourceHandle);
    return TRUE;
}
