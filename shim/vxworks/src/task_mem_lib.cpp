// Per-task memory partitions, made by a task hook installed with the first
// registration. The kernel cannot delete a partition, so the partition of an ended
// task waits for the next task of the same name.
#include "taskMemLib.h"

#include <map>
#include <mutex>
#include <string>

#include "memLib.h"

namespace {

struct TaskPart {
    char* pool;
    PART_ID part;
};

// Not recursive: onCreate has to call taskMemLibSizeGet, which takes it too, before locking.
std::mutex lock;
std::map<std::string, unsigned> sizes;
std::map<TASK_ID, TaskPart> parts;
// A multimap, since tasks of one name may overlap: when two such tasks have ended, two spares wait
// under that name.
std::multimap<std::string, TaskPart> spares;
bool hooked = false;

// Runs in the new task's own thread before its entry routine, so the entry already finds its
// partition.
void onCreate(TASK_ID tid)
{
    const char* name = taskName(tid);
    unsigned bytes = name ? taskMemLibSizeGet(name) : 0;
    if (!bytes)
        return;
    {
        std::lock_guard<std::mutex> hold(lock);
        auto spare = spares.find(name);
        // A spare always has the right size, because a name's entry in sizes is never changed or
        // removed.
        if (spare != spares.end()) {
            parts[tid] = spare->second;
            spares.erase(spare);
            return;
        }
    }
    auto* pool = static_cast<char*>(memPartAlloc(memSysPartId, bytes));
    if (!pool)
        return;
    PART_ID part = memPartCreate(pool, bytes);
    if (!part) {
        memPartFree(memSysPartId, pool);
        return;
    }
    std::lock_guard<std::mutex> hold(lock);
    parts[tid] = TaskPart{pool, part};
}

void onDelete(TASK_ID tid)
{
    // The name can still be looked up, as endTask runs the delete hooks before it erases the
    // task's record.
    const char* name = taskName(tid);
    std::lock_guard<std::mutex> hold(lock);
    auto it = parts.find(tid);
    if (it == parts.end() || !name)
        return;
    // Nothing is reset: blocks the ended task left allocated stay allocated for the next owner.
    spares.emplace(name, it->second);
    parts.erase(it);
}

}  // namespace

STATUS taskMemLibAddTask(const char* taskName, unsigned bytes)
{
    if (!taskName || !*taskName || bytes == 0)
        return ERROR;
    bool hook = false;
    {
        std::lock_guard<std::mutex> hold(lock);
        // The first size stands: registering a name with 4096 and then 8192 returns ERROR and
        // keeps 4096.
        if (!sizes.emplace(taskName, bytes).second)
            return ERROR;
        // Decided under the lock, so that only one caller installs the hooks.
        hook = !hooked;
        hooked = true;
    }
    if (hook) {
        taskCreateHookAdd(onCreate);
        taskDeleteHookAdd(onDelete);
    }
    return OK;
}

unsigned taskMemLibSizeGet(const char* taskName)
{
    if (!taskName)
        return 0;
    std::lock_guard<std::mutex> hold(lock);
    auto it = sizes.find(taskName);
    // 0 can only mean unregistered, since taskMemLibAddTask refuses it as a size.
    return it == sizes.end() ? 0 : it->second;
}

PART_ID taskMemPartIdGet(TASK_ID tid)
{
    std::lock_guard<std::mutex> hold(lock);
    auto it = parts.find(tid == 0 ? taskIdSelf() : tid);
    return it == parts.end() ? nullptr : it->second.part;
}

void* taskMemLibAllocFromSystem(unsigned nBytes) { return memPartAlloc(memSysPartId, nBytes); }

STATUS taskMemLibFreeToSystem(void* block) { return memPartFree(memSysPartId, static_cast<char*>(block)); }
