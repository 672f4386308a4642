#include "acquisition/acq_engine_task.h"

#include <atomic>
#include <mutex>

#include "digitizer/acq_strobes.h"
#include "executive/src/rtl_signal_bridge.h"
#include "platform/hw/pai.h"
#include "platform/sys_assert.h"
#include "semLib.h"
#include "shellSym.h"
#include "taskLib.h"

void startAcqEnable();

namespace acqengine {
namespace {

constexpr int kPriority = 95;
constexpr int kStack = 20000;
constexpr int kStopNow = 1;
constexpr int kSegmentedStop = 2;

enum class State { Idle, Acquiring, Done };

std::mutex lock;   // the engine's state between the executor's task and the engine's
State state = State::Idle;
int stopRequest = 0;
int32_t target = 1;
int32_t frames = 0;
bool reported = false;   // frames posted with inputAvailable, not yet taken

SEM_ID wakeSem = nullptr;    // a series to acquire
SEM_ID frameSem = nullptr;   // a frame done, or a stop request
std::atomic<bool> frameDone{false};
TASK_ID engineTid = 0;

// At interrupt level: the board keeps reporting until the engine freezes the
// acquisition, so its interrupt is switched off until the next frame is armed.
void acqDoneInterrupt()
{
    paiDisableInterrupt(PAI_INT_ACQ_BOARD);
    frameDone = true;
    semGive(frameSem);
}

void armFrame()
{
    freezeAcq();   // clears a done report left over
    // Whatever woke the engine before is spent: a stop request is checked after this.
    while (semTake(frameSem, NO_WAIT) == OK) {
    }
    frameDone = false;
    paiEnableInterrupt(PAI_INT_ACQ_BOARD);
    startAcqEnable();
}

void finish(int request)
{
    freezeAcq();
    paiDisableInterrupt(PAI_INT_ACQ_BOARD);
    {
        std::lock_guard<std::mutex> hold(lock);
        state = State::Done;
        stopRequest = 0;
        reported = request == kSegmentedStop;
        if (!reported)
            frames = 0;
    }
    sendSdlSignal_acqHwShutDown();
    if (request == kSegmentedStop)
        sendSdlSignal_inputAvailable();
}

void acquireSeries()
{
    for (;;) {
        int request = 0;
        {
            std::lock_guard<std::mutex> hold(lock);
            if (state != State::Acquiring)
                return;
            request = stopRequest;
        }
        if (request != 0) {
            finish(request);
            return;
        }
        armFrame();
        {
            std::lock_guard<std::mutex> hold(lock);
            request = stopRequest;
        }
        if (request != 0) {
            finish(request);
            return;
        }
        semTake(frameSem, WAIT_FOREVER);
        const bool got = frameDone.exchange(false);
        bool complete = false;
        {
            std::lock_guard<std::mutex> hold(lock);
            if (got)
                ++frames;
            // A stop wins over a series just completed: the stop's caller waits for
            // its shutdown. The frame in progress is not counted.
            if (stopRequest == 0 && frames >= target) {
                state = State::Done;
                reported = true;
                complete = true;
            }
        }
        if (complete) {
            freezeAcq();
            sendSdlSignal_inputAvailable();
            return;
        }
    }
}

void engineMain()
{
    for (;;) {
        semTake(wakeSem, WAIT_FOREVER);
        acquireSeries();
    }
}

void ensureTask()
{
    if (engineTid != 0)
        return;
    wakeSem = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    frameSem = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    SYS_ASSERT(wakeSem != nullptr && frameSem != nullptr);
    intSvcAcqDone = acqDoneInterrupt;
    const TASK_ID tid = taskSpawn("tAcqEngine", kPriority, VX_FP_TASK, kStack, &engineMain);
    SYS_ASSERT(tid != ERROR);
    engineTid = tid;
}

}  // namespace

bool startSeries(int32_t count)
{
    ensureTask();
    {
        std::lock_guard<std::mutex> hold(lock);
        if (state == State::Acquiring)
            return true;
        if (reported)
            return false;
        state = State::Acquiring;
        stopRequest = 0;
        frames = 0;
        target = count > 0 ? count : 1;
    }
    semGive(wakeSem);
    return true;
}

bool acquiring()
{
    std::lock_guard<std::mutex> hold(lock);
    return state == State::Acquiring;
}

bool done() { return !acquiring(); }

bool requestStop(int request)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        if (state != State::Acquiring) {
            if (request == kStopNow) {
                reported = false;
                frames = 0;
            }
            return false;
        }
        stopRequest = request;
    }
    semGive(frameSem);
    return true;
}

int32_t takeFrames()
{
    std::lock_guard<std::mutex> hold(lock);
    if (!reported)
        return 0;
    reported = false;
    return frames;
}

int32_t framesAcquired()
{
    std::lock_guard<std::mutex> hold(lock);
    return frames;
}

}  // namespace acqengine

// Shell: frames of the segmented series under way or last completed.
int32_t acqEngineFrames() { return acqengine::framesAcquired(); }
SHELL_FUNC(acqEngineFrames);
