// The call task owns a reference to the job, so a task that stays suspended (and is
// perhaps resumed much later) never writes into freed memory.
#include "shell_call.h"

#include <atomic>
#include <memory>

#include "taskLib.h"
#include "vxsim.h"

namespace {

// Runs one function in a task of its own and waits until it returns, ends or is suspended.
// shellCallTyped and shellCallWords each fill a CallJob, and run spawns callEntry with a heap-held
// reference to it. The task stores the result and then sets done, which run polls along with the
// task's state.
constexpr const char* kTaskName = "tShellCall";
constexpr int kPriority = 1;
constexpr int kStackSize = 1024 * 1024;
constexpr int kWaitSliceMs = 200;

using WordFunction = intptr_t (*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                                  intptr_t, intptr_t, intptr_t);

// A non-null sym selects the typed call with args; otherwise function is called with words. result
// may be read only once done is true.
struct CallJob {
    const ShellSym* sym = nullptr;
    std::vector<ShellValue> args;
    void* function = nullptr;
    intptr_t words[kShellMaxArgs] = {};
    ShellValue result;
    std::atomic<bool> done{false};
};

_Vx_usr_arg_t callEntry(_Vx_usr_arg_t holder, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                        _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t)
{
    // Takes over the holder made by run and frees it when the function returns.
    std::unique_ptr<std::shared_ptr<CallJob>> own(reinterpret_cast<std::shared_ptr<CallJob>*>(holder));
    CallJob& job = **own;
    if (job.sym) {
        job.sym->invoke(job.sym->address, job.args, &job.result);
    } else {
        const intptr_t* w = job.words;
        job.result.kind = ShellValue::Int;
        job.result.i = reinterpret_cast<WordFunction>(job.function)(w[0], w[1], w[2], w[3], w[4], w[5], w[6],
                                                                      w[7], w[8], w[9]);
    }
    job.done = true;
    return 0;
}

ShellCallOutcome run(std::shared_ptr<CallJob> job)
{
    ShellCallOutcome outcome;
    outcome.taskName = kTaskName;
    auto* holder = new std::shared_ptr<CallJob>(job);
    TASK_ID tid = taskSpawn(kTaskName, kPriority, VX_FP_TASK, kStackSize, callEntry,
                            reinterpret_cast<_Vx_usr_arg_t>(holder));
    // callEntry never ran, so the holder is still run's to free.
    if (tid == ERROR || tid == 0) {
        delete holder;
        outcome.status = ShellCallOutcome::SpawnFailed;
        return outcome;
    }
    outcome.taskId = tid;
    for (;;) {
        int state = vxsimTaskWait(tid, kWaitSliceMs);
        // done is tested before suspension, so a finished call counts as returned whatever its
        // task does next.
        if (state == 0 || job->done)
            break;
        if (state == 1) {
            outcome.status = ShellCallOutcome::Suspended;
            return outcome;
        }
    }
    // The task may still be between setting done and ending; done is what counts.
    if (!job->done) {
        outcome.status = ShellCallOutcome::Ended;   // deleted, or it called taskExit
        return outcome;
    }
    outcome.result = job->result;
    return outcome;
}

}  // namespace

ShellCallOutcome shellCallTyped(const ShellSym& sym, const std::vector<ShellValue>& args)
{
    auto job = std::make_shared<CallJob>();
    job->sym = &sym;
    job->args = args;
    return run(job);
}

ShellCallOutcome shellCallWords(void* function, const std::vector<intptr_t>& words)
{
    auto job = std::make_shared<CallJob>();
    job->function = function;
    // Words not given stay zero, as callEntry passes all ten each time.
    for (size_t k = 0; k < words.size() && k < kShellMaxArgs; ++k)
        job->words[k] = words[k];
    return run(job);
}
