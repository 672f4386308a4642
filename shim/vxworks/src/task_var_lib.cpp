/*
 * Keeps a private value for each pair of task and variable address in one table guarded by a
 * single lock. Adding a pair copies the variable's current content; later reads and writes touch
 * that copy and leave the variable itself alone. Task id 0 stands for the calling task in each
 * call.
 */
#include "taskVarLib.h"

#include <map>
#include <mutex>
#include <utility>

namespace {

std::mutex varLock;
std::map<std::pair<TASK_ID, intptr_t*>, intptr_t>& vars()
{
    // Allocated once and never freed, so tasks still running at process exit find it intact.
    static auto* table = new std::map<std::pair<TASK_ID, intptr_t*>, intptr_t>;
    return *table;
}

TASK_ID resolve(TASK_ID tid) { return tid == 0 ? taskIdSelf() : tid; }

}  // namespace

STATUS taskVarAdd(TASK_ID tid, intptr_t* pVar)
{
    tid = resolve(tid);
    if (pVar == nullptr || (tid != taskIdSelf() && taskIdVerify(tid) != OK))
        return ERROR;
    std::lock_guard<std::mutex> hold(varLock);
    // A pair already present is refused and keeps its value.
    return vars().emplace(std::make_pair(tid, pVar), *pVar).second ? OK : ERROR;
}

STATUS taskVarDelete(TASK_ID tid, intptr_t* pVar)
{
    tid = resolve(tid);
    std::lock_guard<std::mutex> hold(varLock);
    return vars().erase(std::make_pair(tid, pVar)) == 1 ? OK : ERROR;
}

intptr_t taskVarGet(TASK_ID tid, intptr_t* pVar)
{
    tid = resolve(tid);
    std::lock_guard<std::mutex> hold(varLock);
    auto it = vars().find(std::make_pair(tid, pVar));
    // Without an entry the shared variable itself is read; null yields 0.
    return it != vars().end() ? it->second : (pVar != nullptr ? *pVar : 0);
}

STATUS taskVarSet(TASK_ID tid, intptr_t* pVar, intptr_t value)
{
    tid = resolve(tid);
    std::lock_guard<std::mutex> hold(varLock);
    auto it = vars().find(std::make_pair(tid, pVar));
    if (it == vars().end())
        return ERROR;
    it->second = value;
    return OK;
}

int taskVarCount(TASK_ID tid)
{
    tid = resolve(tid);
    std::lock_guard<std::mutex> hold(varLock);
    int n = 0;
    for (const auto& entry : vars())
        n += entry.first.first == tid;
    return n;
}
