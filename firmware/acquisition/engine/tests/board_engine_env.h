// The simulated board as the engine tests use it: the PAI and the demultiplexers at
// power-on, the acquisition engine started with the signal bridge's queue standing
// for the running executor, and waits for what the engine's tasks do.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "acquisition/acq_dma.h"
#include "acquisition/acq_engine_core.h"
#include "demux_acq_sim.h"
#include "executive/signal_ids.h"
#include "executive/src/rtl_signal_bridge.h"
#include "pai_sim.h"
#include "platform/hw/pai.h"
#include "platform/hw/rax_init.h"
#include "platform/hw_account.h"
#include "taskLib.h"

namespace boardtest {

// Once per test program, from a global environment. executorPid only tells the
// programs' signal queues apart.
inline void setUpBoardEngine(uint32_t executorPid, bool withTransfers)
{
    raxInit();
    paiSimInstall();
    paiSimReset();
    paiInit();
    demuxAcqSimReset();
    hwAccount.Acq_memActual = 0x800000;
    ASSERT_EQ(creatRtlSignalingMsgQueue(), 0);
    static uint32_t executor;
    executor = executorPid;
    initAcqExecPid(&executor);
    acqEngInit();
    if (withTransfers)
        acqWfmDmaInit();
}

inline bool eventually(const std::function<bool()>& cond, int timeoutMs = 20000)
{
    for (int waited = 0; waited < timeoutMs; waited += 2) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return cond();
}

// The cycle ended with inputAvailable, taken as the executor takes it, and the
// engine's task is idle again.
inline bool cycleEnded()
{
    RtlSignalMessage m{};
    const bool got = eventually([&] {
        return msgQReceive(rtlInEnvQueue(), reinterpret_cast<char*>(&m), sizeof m, NO_WAIT) > 0;
    });
    if (!got || m.signalId != static_cast<uint32_t>(sig::inputAvailable))
        return false;
    ackAcqInputAvail();
    return eventually([] {
        const TASK_ID tid = taskNameToId(use_acq_engine == 1 ? "acqEngine" : "acqEngineOneSplat");
        return acqEngineState.load() != ACQ_ENG_RUNNING && (tid == ERROR || !taskIsReady(tid));
    });
}

// 8-bit sample v as a byte-mode transfer delivers it: in the high byte.
inline int16_t asDelivered(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>((v & 0xFF) << 8)); }

}  // namespace boardtest
