/*
 * Keeps a lock-protected list of repair functions, without duplicates, and runs them on request.
 */
#include "diagnostics/diag_repairs.h"

#include <mutex>
#include <vector>

#include "shellSym.h"

namespace {
struct Repair {
    DiagnosticRepairFn fn;
    const char* name;
};
std::mutex lock;
std::vector<Repair>& repairs()
{
    // Built on first use, so registering from another file's static initializer works.
    static std::vector<Repair> list;
    return list;
}
}  // namespace

void registerDiagnosticRepair(DiagnosticRepairFn fn, const char* name)
{
    std::lock_guard<std::mutex> hold(lock);
    for (const Repair& r : repairs())
        if (r.fn == fn)
            return;
    repairs().push_back({fn, name});
}

int32_t runDiagnosticRepairs()
{
    std::vector<Repair> copy;
    {
        // Only the copy is made under the lock; a repair may therefore call
        // registerDiagnosticRepair without deadlock, taking effect next run.
        std::lock_guard<std::mutex> hold(lock);
        copy = repairs();
    }
    for (const Repair& r : copy)
        r.fn();
    return static_cast<int32_t>(copy.size());
}

bool isDiagnosticRepair(DiagnosticRepairFn fn)
{
    std::lock_guard<std::mutex> hold(lock);
    for (const Repair& r : repairs())
        if (r.fn == fn)
            return true;
    return false;
}

SHELL_FUNC(runDiagnosticRepairs);
