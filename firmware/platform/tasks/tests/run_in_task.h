// Test helpers for code that must run in kernel tasks: spawn a body, run it and
// learn whether it ended or was suspended by a failed assertion; capture the log.
#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "taskLib.h"
#include "vxsim.h"

namespace fwtest {

inline _Vx_usr_arg_t callFunction(_Vx_usr_arg_t fn, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                                  _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                                  _Vx_usr_arg_t, _Vx_usr_arg_t)
{
    (*reinterpret_cast<std::function<void()>*>(fn))();
    return 0;
}

// Spawns a task running fn; fn must outlive the task.
inline TASK_ID spawnFunction(const char* name, std::function<void()>* fn, int priority = 100,
                             size_t stackBytes = 64 * 1024)
{
    return taskSpawn(name, priority, VX_FP_TASK, stackBytes, &callFunction,
                     reinterpret_cast<_Vx_usr_arg_t>(fn));
}

// Runs fn in a task of its own and waits until it has ended.
inline bool runInTask(std::function<void()> fn, int timeoutMs = 5000)
{
    TASK_ID tid = spawnFunction("tTest", &fn);
    return tid != ERROR && vxsimTaskWait(tid, timeoutMs) == 0;
}

// Runs fn in its own task and waits for it: 0 ended, 1 suspended, -1 timed out or
// not spawned. A task that did not end (a failed assertion) is deleted afterwards.
inline int runInTaskState(std::function<void()> fn, int timeoutMs = 5000,
                          size_t stackBytes = 64 * 1024, const char* name = "tTest")
{
    TASK_ID tid = spawnFunction(name, &fn, 100, stackBytes);
    if (tid == ERROR)
        return -1;
    int state = vxsimTaskWait(tid, timeoutMs);
    if (0 != state) {
        taskDelete(tid);
        vxsimTaskWait(tid, timeoutMs);
    }
    return state;
}

// Collects every message the log task prints while it exists; messages queued
// before it are printed, not collected.
class LogCapture {
public:
    LogCapture()
    {
        vxsimLogFlush();
        vxsimLogSetCapture([this](const std::string& line) {
            std::lock_guard<std::mutex> hold(lock_);
            lines_.push_back(line);
        });
    }
    ~LogCapture()
    {
        vxsimLogFlush();
        vxsimLogSetCapture(nullptr);
    }
    std::vector<std::string> lines()
    {
        vxsimLogFlush();
        std::lock_guard<std::mutex> hold(lock_);
        return lines_;
    }
    // Messages that contain text.
    int count(const std::string& text)
    {
        int n = 0;
        for (const std::string& line : lines()) {
            n += line.find(text) != std::string::npos;
        }
        return n;
    }
    void clear()
    {
        vxsimLogFlush();
        std::lock_guard<std::mutex> hold(lock_);
        lines_.clear();
    }

private:
    std::mutex lock_;
    std::vector<std::string> lines_;
};

}  // namespace fwtest
