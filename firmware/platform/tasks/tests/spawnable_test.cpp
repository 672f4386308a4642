// Task objects: their own task, their own priority, and self-deletion.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/spawnable.h"
#include "posixLib.h"
#include "semLib.h"
#include "taskLib.h"
#include "tickLib.h"
#include "vxsim.h"

namespace {

// What the object saw, kept outside it because it may delete itself.
struct Trace {
    SEM_ID started = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    SEM_ID proceed = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    std::atomic<TASK_ID> runTask{0};
    std::atomic<TASK_ID> destructorTask{-1};
    std::atomic<int> runPriority{-1};
    std::atomic<int> destructorPriority{-1};
    std::atomic<bool> runningInside{false};
    std::string taskName;
    ~Trace()
    {
        semDelete(started);
        semDelete(proceed);
    }
};

int posixPriorityOfSelf()
{
    vx_sched_param p{-1};
    vx_sched_getparam(taskIdSelf(), &p);
    return p.sched_priority;
}

class Worker : public Spawnable {
public:
    Worker(const char* name, unsigned char deleteWhenDone, Trace& trace)
        : Spawnable(name, deleteWhenDone), trace(trace)
    {
    }
    ~Worker() override
    {
        trace.destructorTask = taskIdSelf();
        trace.destructorPriority = posixPriorityOfSelf();
    }
    void run() override
    {
        trace.runTask = taskIdSelf();
        trace.runPriority = posixPriorityOfSelf();
        trace.runningInside = isRunning();
        const char* name = taskName(0);
        trace.taskName = name ? name : "";
        semGive(trace.started);
        semTake(trace.proceed, WAIT_FOREVER);
    }

private:
    Trace& trace;
};

constexpr int kTimeoutTicks = 5 * SYS_CLK_RATE;

}  // namespace

TEST(Spawnable, SelfDeletingObjectDiesInItsTaskAtItsOwnPriority)
{
    Trace trace;
    char name[] = "tSelfDel";
    Worker* worker = new Worker(name, 1, trace);
    strcpy(name, "tChanged");   // the object keeps its own copy of the name
    worker->start(105, 8080);

    ASSERT_EQ(OK, semTake(trace.started, kTimeoutTicks));
    EXPECT_TRUE(worker->isRunning());
    EXPECT_TRUE(trace.runningInside.load());
    EXPECT_EQ("tSelfDel", trace.taskName);
    EXPECT_EQ(105, trace.runPriority.load());
    TASK_ID tid = trace.runTask;
    EXPECT_NE(taskIdSelf(), tid);

    semGive(trace.proceed);
    ASSERT_EQ(0, vxsimTaskWait(tid, 5000));
    // The object was destroyed by its own task, at the priority the task set itself.
    EXPECT_EQ(tid, trace.destructorTask.load());
    EXPECT_EQ(105, trace.destructorPriority.load());
}

TEST(Spawnable, OwnedObjectOutlivesItsTask)
{
    Trace trace;
    Worker worker("tOwned", 0, trace);
    EXPECT_FALSE(worker.isRunning());
    worker.start(128, 8080);
    ASSERT_EQ(OK, semTake(trace.started, kTimeoutTicks));
    EXPECT_EQ(128, trace.runPriority.load());
    TASK_ID tid = trace.runTask;
    semGive(trace.proceed);
    ASSERT_EQ(0, vxsimTaskWait(tid, 5000));
    EXPECT_FALSE(worker.isRunning());
    EXPECT_EQ(-1, trace.destructorTask.load());   // not deleted by its task
}
