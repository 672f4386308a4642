// The acquisition executor: runs one pass of the queued consumer functions per
// transaction the acquisition net manager hands it, in its own task. The net
// manager waits for the pass, so receiving and running never overlap.
#pragma once
#include <cstdint>

#include "msgQLib.h"
#include "semLib.h"
#include "taskLib.h"

class AcqExecutor {
public:
    AcqExecutor();
    ~AcqExecutor();
    AcqExecutor(const AcqExecutor&) = delete;
    AcqExecutor& operator=(const AcqExecutor&) = delete;

    TASK_ID spawn();
    TASK_ID taskId() const { return tid; }
    // Hands a transaction's changed identifiers over and waits for its pass.
    void processChanges(const int32_t* ids, int32_t count);
    void run();

    // What the last pass found (read after processChanges returned).
    int32_t lastChangedCount() const { return changedCount; }
    bool lastWasAsyncOnly() const { return asyncOnly; }

private:
    struct Work {
        const int32_t* ids;
        int32_t count;
    };
    MSG_Q_ID queue;
    SEM_ID passDone;
    TASK_ID tid = 0;
    int32_t changedCount = 0;
    bool asyncOnly = false;
};
