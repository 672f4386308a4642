// Test support for the mapper: a net manager whose bridge messages the test reads
// itself, a block bridge that records what it receives, and assertions run in a
// task of their own with the log they print.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "executive/tests/bridge_stand_in.h"
#include "mapper/cpp_net_mgr.h"
#include "platform/tests/run_in_task.h"

namespace maptest {

// A net manager that is never started: the test takes what the bridge posts to it.
using QueueOnlyNetMgr = bridgetest::BridgeReceiver;

// A block bridge on its own receiving list.
class RecordingCppNetMgr : public CppNetMgr {
public:
    void handleDataElementSent(int32_t identifier, int32_t size, void* data) override
    {
        getRtlDataList()->receiveData(identifier, size, data);
    }
};

inline bool hasLine(const std::vector<std::string>& lines, const std::string& part)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Runs fn in a task; true when the task was stopped by an assertion whose log
// carries text.
inline bool assertsWith(const std::string& text, std::function<void()> fn)
{
    fwtest::LogCapture log;
    TASK_ID tid = fwtest::spawnFunction("tMapAssert", &fn);
    const bool suspended = vxsimTaskWait(tid, 10000) == 1;
    if (suspended)
        taskDelete(tid);
    const bool logged = hasLine(log.lines(), text);
    EXPECT_TRUE(logged) << "no log line with: " << text;
    return suspended && logged;
}

}  // namespace maptest
