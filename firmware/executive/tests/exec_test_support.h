// Test support for the executive's processes: a collector queue that test
// processes report to, the environment as the start-up would set it up (power-up
// acknowledgement, bridge queue, "EnvTask", the system initialisation process and
// the activity coordinator), and posts the test makes as the environment.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "executive/src/act_coordinator.h"
#include "executive/src/rtl_powerup_ack.h"
#include "executive/src/rtl_signal_bridge.h"
#include "executive/src/system_init_proc.h"
#include "msgQLib.h"
#include "sdt.h"
#include "taskLib.h"

namespace exectest {

struct Report {
    int32_t code;
    int32_t value;
    SDL_PId from;
};

// A plain queue with a pid: processes output reports to it.
class Collector {
public:
    Collector() : queue(msgQCreate(SDT_QUEUE_MESSAGES, SDT_MAX_RECORD, MSG_Q_FIFO)), pid_(xRegisterQueue(queue)) {}
    SDL_PId pid() const { return pid_; }
    // The next report within the milliseconds (host time: the test clock may stand
    // still); code -1 when none came.
    Report next(int timeoutMs = 20000)
    {
        unsigned char buf[SDT_MAX_RECORD];
        int n = ERROR;
        for (int waited = 0; (n = msgQReceive(queue, reinterpret_cast<char*>(buf), sizeof buf, NO_WAIT)) == ERROR &&
                             waited < timeoutMs;
             waited += 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (n < SDT_HEADER_BYTES)
            return {-1, 0, SDL_NULL};
        auto sig = reinterpret_cast<xSignalNode>(buf);
        return {sig->id, n >= SDT_HEADER_BYTES + 4 ? xGetWord(sig, 5) : 0, sig->sender};   // a bare record: 0
    }
    int pending() const { return msgQNumMsgs(queue); }

private:
    MSG_Q_ID queue;
    SDL_PId pid_;
};

inline void report(xPrsNode* self, SDL_PId to, int32_t code, int32_t value)
{
    xSignalNode r = xNewSignal(code, 4);
    xPutWord(r, 5, value);
    xOutput(self, &r, to);
}

// A record from the environment straight into a process queue, words from 5 on.
inline void sendFromEnv(SDL_PId to, int32_t id, std::initializer_list<int32_t> words = {})
{
    unsigned char buf[SDT_MAX_RECORD] = {};
    auto sig = reinterpret_cast<xSignalNode>(buf);
    sig->id = id;
    sig->receiver = to;
    int k = 5;
    for (int32_t w : words)
        xPutWord(sig, k++, w);
    ASSERT_EQ(xSendWaiting(to, buf, static_cast<size_t>(k * 4)), OK);
}

// What the start-up sets up before the net managers' phases, without sdtStart.
struct Environment {
    SDL_PId sysInit = SDL_NULL;
    SDL_PId coordinator = SDL_NULL;
    TASK_ID envTask = 0;
    Environment()
    {
        initRtlPowerUpAck();
        creatRtlSignalingMsgQueue();
        envTask = taskSpawn("EnvTask", SDT_ENV_PRIORITY, VX_FP_TASK, SDT_PROCESS_STACK, &xEnvTask);
        sysInit = xCreate(nullptr, &sysInitializationProcSet);
        coordinator = xCreate(nullptr, &activityCoordinatorSet);
        waitForRtlPowerUpAck();
    }
};

}  // namespace exectest
