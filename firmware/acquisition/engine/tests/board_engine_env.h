// The simulated board as the engine tests use it: the PAI and the demultiplexers at
// power-on, the acquisition engine started with the signal bridge's queue standing
// for the running executor, and waits for what the engine's tasks do.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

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

// Converter code v as a byte-mode transfer delivers it: the signed level v - 128
// (the code with its top bit inverted, as the memory holds it) in the high byte.
inline int16_t asDelivered(int64_t v)
{
    return static_cast<int16_t>(static_cast<uint16_t>(((v & 0xFF) ^ 0x80) << 8));
}

// The channels' injected samples: sample i of frame f of channel k, counted from the
// trigger, is the low byte of base + frameStep * f + step * i.
struct BoardPattern {
    int32_t base, step, frameStep;
};
inline constexpr BoardPattern kBoardPatterns[4] = {{10, 1, 40}, {-60, 3, 7}, {0, -1, 100}, {77, 5, -3}};

// Fresh board with the patterns, frames triggering by themselves at the given
// trigger samples (phase 0.5) and post post-trigger samples; returns the frames.
inline int32_t armPatternedFrames(const std::vector<int32_t>& triggers, int32_t post)
{
    demuxAcqSimReset();
    demuxAcqSimSetAutoFrames(true, 200);
    for (int k = 0; k < 4; ++k)
        demuxAcqSimSetPattern(k, kBoardPatterns[k].base, kBoardPatterns[k].step, kBoardPatterns[k].frameStep);
    demuxAcqSimSetPostTriggerSamples(post);
    const auto frames = static_cast<int32_t>(triggers.size());
    for (int32_t f = 0; f < frames; ++f)
        demuxAcqSimSetTriggerPoint(f, triggers[static_cast<size_t>(f)], 0.5);
    return frames;
}

// Record sample i of frame f of channel k when the record starts pre samples before
// the trigger.
inline int64_t patternValue(int k, int32_t f, int32_t i, int32_t pre)
{
    return kBoardPatterns[k].base + int64_t{kBoardPatterns[k].frameStep} * f + int64_t{kBoardPatterns[k].step} * (i - pre);
}

}  // namespace boardtest
