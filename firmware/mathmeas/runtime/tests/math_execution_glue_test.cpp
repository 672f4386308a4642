// The glue through which a math executor runs its program: waiting for waveform
// memory on the test clock, the time-out of an immediate read, and the protocol
// faults.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hw_db_fixture.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "mathmeas/runtime/math_runtime.h"
#include "mathmeas/runtime/math_runtime_lists.h"
#include "mathmeas/runtime/mathmeas_templates.h"
#include "platform/hw_account.h"
#include "platform/wfm_mem/wfm_mem.h"
#include "run_in_task.h"
#include "sdt.h"
#include "semLib.h"
#include "taskLib.h"
#include "tickLib.h"
#include "vxsim.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

namespace {

int assertionsOf(const char* text, std::function<void()> body)
{
    fwtest::LogCapture log;
    EXPECT_EQ(1, fwtest::runInTaskState(std::move(body))) << "the task stops";
    return log.count(text);
}

class ExecutionGlue : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        hwtest::startDatabase(2 << 20);
        hwAccount.Acq_memActual = 0x800000;
        wfmMemInit(0);
        ASSERT_NE(wfmMemInitialized, 0);
    }
    void TearDown() override
    {
        vxsimClockManual(false);
        freeFilled();
    }
    // Takes blocks until not even 16 bytes are left.
    void fill()
    {
        const int largest = wfmMemPartFindMax();
        for (UINT32 size = largest > 16 ? static_cast<UINT32>(largest) : 16u; size >= 16;) {
            void* block = nullptr;
            if (wfmMemAlloc(size, &block) == 0 && block != nullptr)
                filled.push_back(block);
            else
                size /= 2;
        }
    }
    void freeFilled()
    {
        for (void* b : filled)
            wfmMemFree(b);
        filled.clear();
    }
    // Waits until the task sleeps in a kernel delay.
    static void untilDelayed(TASK_ID tid)
    {
        while (taskIsReady(tid) && vxsimTaskWait(tid, 1) == -1) {
        }
    }
    std::vector<void*> filled;
};

TEST_F(ExecutionGlue, ProtocolFaultsStopTheTaskWithTheirChecks)
{
    EXPECT_EQ(mathmeas_Assert(7), 7);
    EXPECT_EQ(assertionsOf("Assertion failed: sValue", [] { mathmeas_Assert(0); }), 1);
    MathMeasStack live(4);
    EXPECT_EQ(assertionsOf("Assertion failed: pExecutionStack == (MathMeasStack *)NULL",
                           [&] { deleteExecutionStack(&live); }),
              1);
    deleteExecutionStack(nullptr);
    // Terminating an executor that never initialised its code.
    EXPECT_EQ(assertionsOf("Assertion failed: sValue", [] {
                  MathMeasEnvMgr* envMgr = createEnvMgr();
                  MathMeas_RTL_Data program;
                  mathmeas_Acq_Term_Execution(nullptr, envMgr, nullptr, nullptr, &program, nullptr);
              }),
              1);
}

TEST_F(ExecutionGlue, WaveformMemoryIsWaitedForInThreeTickStepsSilentlyAndForAtMost120Seconds)
{
    vxsimClockManual(true);
    fill();
    fwtest::LogCapture log;
    void* block = nullptr;
    int32_t result = 1;
    std::function<void()> body = [&] { result = wfmMemAlloc_Retry(0, 256, &block); };
    const ULONG start = tickGet();
    TASK_ID tid = fwtest::spawnFunction("tRetry", &body);
    ASSERT_NE(tid, ERROR);
    untilDelayed(tid);
    ASSERT_EQ(vxsimTaskWait(tid, 0), -1) << "it waits for memory";
    vxsimClockAdvance(2);
    untilDelayed(tid);
    EXPECT_EQ(vxsimTaskWait(tid, 0), -1) << "two ticks are not a wait of three";
    freeFilled();
    vxsimClockAdvance(1);
    ASSERT_EQ(vxsimTaskWait(tid, 5000), 0);
    EXPECT_EQ(result, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(tickGet() - start, 3u);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    wfmMemFree(block);

    // Still short after 120 s: the wait ends with no memory.
    fill();
    block = reinterpret_cast<void*>(1);
    result = 1;
    tid = fwtest::spawnFunction("tRetry", &body);
    ASSERT_NE(tid, ERROR);
    untilDelayed(tid);
    vxsimClockAdvance(static_cast<ULONG>(sysClkRateGet()) * 120);
    ASSERT_EQ(vxsimTaskWait(tid, 5000), 0);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(block, nullptr);
}

int timeoutsSeen = 0;
void onTimeout() { ++timeoutsSeen; }

TEST_F(ExecutionGlue, ATimeOutResetsTheManagerToItsBaseEnvironmentAndRunsTheRegisteredRoutine)
{
    MathMeasEnvMgr* envMgr = createEnvMgr();
    const int32_t before = mathTimeoutCount();
    // The routine is registered in the base environment, which an APPLY scope's
    // copy left current by the abandoned read hides.
    const_cast<MathMeas_Environment&>(mathEnvMgrEnvironment(envMgr)).setImmedOrSnapTimeout(&onTimeout);
    MathMeas_Environment_Manager& m = mathEnvMgrManager(envMgr);
    ASSERT_NE(m.createNewEnvironment(), nullptr);
    m.fetchCurrentEnvironment()->setImmedOrSnapTimeout(nullptr);
    ASSERT_NE(m.currentEntry(), &m.entry(0));
    mathmeas_TimeoutOfImmedOrSnap(envMgr);
    EXPECT_EQ(m.currentEntry(), &m.entry(0));
    EXPECT_EQ(timeoutsSeen, 1) << "the base environment's routine ran";
    EXPECT_EQ(mathTimeoutCount(), before + 1);
    deleteEnvMgr(envMgr);
}

}  // namespace
