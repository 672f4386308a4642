// Test helpers for code that must run in kernel tasks: spawn a body, run it and
// learn whether it ended or was suspended by a failed assertion, count log lines.
#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "taskLib.h"
#include "vxsim.h"

namespace taskprobe {

inline _Vx_usr_arg_t runBody(_Vx_usr_arg_t body, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                             _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                             _Vx_usr_arg_t, _Vx_usr_arg_t)
{
    (*reinterpret_cast<std::function<void()>*>(body))();
    return 0;
}

// Spawns a task running body (which must outlive the task); returns its id.
inline TASK_ID spawnBody(const char* name, std::function<void()>* body, int priority = 100)
{
    return taskSpawn(name, priority, VX_FP_TASK, 64 * 1024, runBody,
                     reinterpret_cast<_Vx_usr_arg_t>(body));
}

// Runs body in its own task and waits for it: 0 ended, 1 suspended, -1 timed out.
// A suspended task (a failed assertion) is deleted afterwards.
inline int runInTask(std::function<void()> body, int timeoutMs = 5000)
{
    TASK_ID tid = spawnBody("tTest", &body);
    int state = vxsimTaskWait(tid, timeoutMs);
    if (0 != state) {
        taskDelete(tid);
        vxsimTaskWait(tid, timeoutMs);
    }
    return state;
}

// Collects every message the log task prints while it lives.
class LogCapture {
public:
    LogCapture()
    {
        vxsimLogFlush();
        vxsimLogSetCapture([this](const std::string& m) {
            std::lock_guard<std::mutex> hold(lock_);
            lines_.push_back(m);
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

private:
    std::mutex lock_;
    std::vector<std::string> lines_;
};

}  // namespace taskprobe
