// The kernel shell's entry for firmware code: the board (rtboard) installs its
// interpreter; the lock is shared with the console, which holds it while one of
// its lines runs. Neither is published to the shell: a console line that took the
// lock would wait for itself.
#include <condition_variable>
#include <mutex>

#include "shellLib.h"
#include "vxsim.h"

namespace {

std::mutex lock;
std::condition_variable released;
bool held = false;
std::function<STATUS(const char*)> interpreter;

}  // namespace

void vxsimSetShellInterpreter(std::function<STATUS(const char*)> run)
{
    std::lock_guard<std::mutex> hold(lock);
    interpreter = std::move(run);
}

BOOL vxsimShellLocked()
{
    std::lock_guard<std::mutex> hold(lock);
    return held ? TRUE : FALSE;
}

STATUS execute(const char* line)
{
    std::function<STATUS(const char*)> run;
    {
        std::lock_guard<std::mutex> hold(lock);
        run = interpreter;
    }
    if (!run || line == nullptr)
        return ERROR;
    return run(line);
}

BOOL shellLock(BOOL request)
{
    std::unique_lock<std::mutex> hold(lock);
    if (request) {
        released.wait(hold, [] { return !held; });
        held = true;
    } else {
        held = false;
        released.notify_all();
    }
    return TRUE;
}
