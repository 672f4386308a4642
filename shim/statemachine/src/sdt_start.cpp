// The start of the system (sdtStart), the environment and the failure report.
#include <cstdio>
#include <mutex>
#include <vector>

#include "logLib.h"
#include "sdt_internal.h"
#include "shellSym.h"

namespace {

// Null in either hook selects the default, logMsg; the value is loaded anew at each failure.
std::atomic<SdtLogHook> logHook{nullptr};
std::atomic<SdtAssertHook> assertHook{nullptr};

// Plain variables without a lock: sdtSetStaticTable has to run before sdtStart reaches step 4. The
// table is not copied, so it must stay valid until then.
SdtStaticProcess* staticTable;
int staticCount;
int* staticCreated;
// Loaded once, when EnvTask begins. A body set after that is not picked up, since envWait never
// returns. envOutput, in contrast, is loaded for each signal.
std::atomic<TASK_ENTRY> envBody{nullptr};
std::atomic<void (*)(xSignalNode)> envOutput{nullptr};
std::mutex packagesLock;
// Created at the first registration, so sdtRegisterPackage does not depend on a vector constructed
// earlier during static initialization.
std::vector<SdtPackage*>* packages;

int defaultLog(const char* format, _Vx_usr_arg_t a1, _Vx_usr_arg_t a2, _Vx_usr_arg_t a3,
               _Vx_usr_arg_t a4, _Vx_usr_arg_t a5, _Vx_usr_arg_t a6)
{
    return logMsg(format, a1, a2, a3, a4, a5, a6);
}

// Does not return even if the hook does: a resumed task is suspended again by the loop. Callers
// rely on this and have no error path after a failure.
[[noreturn]] void enterAssertion(const char* text)
{
    if (SdtAssertHook h = assertHook.load()) h(text);
    else logMsg("%s", reinterpret_cast<_Vx_usr_arg_t>(text));
    for (;;) taskSuspend(0);   // the assertion suspends the task; so does the default
}

// "EnvTask" before the signal bridge gives it a body: it waits.
void envWait(_Vx_usr_arg_t, _Vx_usr_arg_t)
{
    SEM_ID never = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    for (;;) semTake(never, WAIT_FOREVER);
}

void envTaskBody(_Vx_usr_arg_t a1, _Vx_usr_arg_t queue)
{
    if (TASK_ENTRY body = envBody.load()) body(a1, queue, 0, 0, 0, 0, 0, 0, 0, 0);
    else envWait(a1, queue);
}

}  // namespace

void sdtSetFailureHooks(SdtLogHook log, SdtAssertHook assertion)
{
    logHook.store(log);
    assertHook.store(assertion);
}

void sdtKernelFailure(const char* step, const char* function, int error)
{
    SdtLogHook log = logHook.load();
    if (!log) log = defaultLog;
    // Keeps other tasks from running between the parts of the report; released before the
    // assertion hook is called.
    taskLock();
    log("Error during %s found in VXWORKS function %s. Error code %s\n",
        reinterpret_cast<_Vx_usr_arg_t>(step), reinterpret_cast<_Vx_usr_arg_t>(function),
        reinterpret_cast<_Vx_usr_arg_t>(errnoText(error)), 0, 0, 0);
    taskUnlock();
    enterAssertion("Assertion failed: kernel call of the state-machine run time, file "
                   "sdt_start.cpp\n");
}

// Takes the error from the calling task's errno, so call it directly after the failed call. Where
// the error came back through a parameter, errnoSet must put it there first.
void sdtFail(const char* step, const char* function)
{
    sdtKernelFailure(step, function, errnoGet());
}

// With the default log, logMsg passes on only the pointer and the log task formats it later, so
// text must outlive this call; a string literal does.
void sdtAssertText(const char* text)
{
    SdtLogHook log = logHook.load();
    if (!log) log = defaultLog;
    log("%s", reinterpret_cast<_Vx_usr_arg_t>(text), 0, 0, 0, 0, 0);
    enterAssertion(text);
}

void sdtSetStaticTable(SdtStaticProcess* table, int count, int* created)
{
    staticTable = table;
    staticCount = count;
    staticCreated = created;
}

void sdtSetEnvTaskBody(TASK_ENTRY body) { envBody.store(body); }

void sdtSetEnvOutput(void (*output)(xSignalNode sig)) { envOutput.store(output); }

void sdtInitPackage(SdtPackage* package)
{
    // The mark is set before init runs, so an init that comes back to its own package returns here
    // instead of recursing.
    if (package->done) return;
    package->done = true;
    if (package->init) package->init();
}

void sdtRegisterPackage(SdtPackage* package)
{
    std::lock_guard<std::mutex> hold(packagesLock);
    if (!packages) packages = new std::vector<SdtPackage*>;
    packages->push_back(package);
}

SDL_PId sdtEnvPid()
{
    xRuntime& r = sdtRuntime();
    xRegistryLock hold(r.m);
    return r.envPid;
}

// Does not return on a first start: the calling task ends up serving the environment's queue in
// step 6. It therefore needs a task of its own.
void sdtStart()
{
    // A second start (from the shell) would create a second environment and a second
    // set of static processes beside the running ones.
    static std::atomic<bool> started{false};
    // Test and set in one step, so of two simultaneous callers only one goes on.
    if (started.exchange(true)) {
        SdtLogHook log = logHook.load();
        if (!log) log = defaultLog;
        log("sdtStart: the state-machine system is already started\n", 0, 0, 0, 0, 0, 0);
        return;
    }
    xRuntime& r = sdtRuntime();
    // 1. The environment: its queue, "EnvTask", its start record.
    MSG_Q_ID envQueue = msgQCreate(SDT_QUEUE_MESSAGES, SDT_MAX_RECORD, MSG_Q_FIFO);
    if (!envQueue) sdtFail("CREATE_ENV", "msgQCreate");
    if (taskSpawn("EnvTask", SDT_ENV_PRIORITY, VX_FP_TASK, SDT_PROCESS_STACK, envTaskBody, 0,
                  reinterpret_cast<_Vx_usr_arg_t>(envQueue)) == ERROR)
        sdtFail("CREATE_ENV", "taskSpawn");
    SDL_PId envPid = sdtRegisterQueue(envQueue, nullptr, nullptr);
    {
        // sdtEnvPid reads the pid from other tasks under this same lock.
        xRegistryLock hold(r.m);
        r.envPid = envPid;
    }
    xSignalHeader envStart{SDT_ENV_START, 0, 0, SDL_NULL, envPid};
    if (msgQSend(envQueue, reinterpret_cast<const char*>(&envStart), sizeof envStart, NO_WAIT,
                 MSG_PRI_NORMAL) != OK)
        sdtFail("CREATE_ENV", "msgQSend");

    // 2. The timer service.
    xStartTimerService();

    // 3. The packages of data types, once each.
    {
        // Works on a copy so that no init runs with packagesLock held; an init that registered a
        // package would otherwise block on it. A package added that way is not in this copy.
        std::vector<SdtPackage*> list;
        {
            std::lock_guard<std::mutex> hold(packagesLock);
            if (packages) list = *packages;
        }
        for (SdtPackage* p : list) sdtInitPackage(p);
    }

    // 4. The static processes, in table order; none runs before step 5.
    int created = 0;
    // Descriptors whose tasks exist but still wait at their start gate. Opening the gates only
    // after the loop means each static process already has its pid and queue when the first one
    // runs.
    std::vector<xPrsDescriptor*> gated;
    for (int k = 0; k < staticCount; ++k) {
        const xInstanceSet* set = staticTable[k].set;
        // An entry without a set is skipped and not counted: three entries with the middle one
        // null give created = 2.
        if (!set) continue;
        unsigned char startBuf[SDT_HEADER_BYTES + 4] = {};
        auto start = reinterpret_cast<xSignalNode>(startBuf);
        start->id = SDT_START;
        MSG_Q_ID queue = msgQCreate(SDT_QUEUE_MESSAGES, SDT_MAX_RECORD, MSG_Q_FIFO);
        if (!queue) sdtFail("CREATE_STATIC", "msgQCreate");
        xPrsDescriptor* desc = nullptr;
        // Registration comes before the spawn because the task receives its pid as argument.
        SDL_PId pid = sdtRegisterQueue(queue, set, &desc);
        TASK_ID tid = taskSpawn(set->name(), set->priority(), VX_FP_TASK, SDT_PROCESS_STACK,
                                sdtProcessBody, static_cast<_Vx_usr_arg_t>(pid));
        if (tid == ERROR) sdtFail("CREATE_STATIC", "taskSpawn");
        {
            // The task id is known only after the spawn; sdtShow reads it from the descriptor
            // under this lock.
            xRegistryLock hold(r.m);
            desc->task = tid;
        }
        xAllocPrsUseMyMemory(set, pid);
        start->receiver = pid;
        // Word 5, the one word behind the header, carries the descriptor to the new process.
        xPutWord(start, 5, static_cast<int32_t>(xPointerToWord(desc)));
        int error = 0;
        if (sdtSend(pid, start, sizeof startBuf, MSG_PRI_NORMAL, &error) != OK) {
            // sdtSend reports through error, while sdtFail looks at errno.
            errnoSet(error);
            sdtFail("CREATE_STATIC", "msgQSend");
        }
        gated.push_back(desc);
        ++created;
        // Updated after each process, so if the third one fails the count stays at 2.
        if (staticCreated) *staticCreated = created;
    }

    // 5. All exist: open each one's gate.
    for (xPrsDescriptor* d : gated)
        if (semGive(d->startGate) != OK) sdtFail("userInit", "semGive");

    // 6. Serve the environment's queue for ever.
    for (;;) {
        xSignalNode sig = sdtReceive(envQueue, WAIT_FOREVER, "INPUT", "msgQReceive");
        // The start record sent in step 1 comes back here and is not passed to the output. Other
        // signals are, and are dropped if no output is set.
        if (sig->id != SDT_ENV_START)
            if (auto out = envOutput.load()) out(sig);
        // Released as soon as the output returns, so the output must not keep the pointer.
        xReleaseSignal(&sig);
    }
}

SHELL_FUNC(sdtStart);
