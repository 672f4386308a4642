// The horizontal receivers of the acquisition block: each item the net manager
// copies in is kept by its consumer function in the executor's pass, whole, and
// raises the reset level to an acquisition restart.
#include <gtest/gtest.h>

#include <cstring>

#include "acquisition/acq_engine.h"
#include "acquisition/acq_rtl_hookups.h"
#include "acquisition/move_acq.h"
#include "mapper/acq_rtl_data.h"
#include "platform/hw/rax_init.h"
#include "platform/hw_account.h"
#include "mapper/cpp_net_mgr.h"
#include "taskLib.h"
#include "vxsim.h"
#include "waveform/wfm_facade.h"

namespace {

class HorizReceivers : public ::testing::Test {
protected:
    HorizReceivers()
    {
        raxInit();   // the engine set-up after each batch writes the registers
        hwAccount.Acq_memActual = 0x800000;   // the inventory as the start-up probed it
        acqCppNetMgrInit(nullptr);
        rtlHorizHookup();
        TheAcqConsFuncDataDispatcher.optimize();
    }

    template <typename T>
    void deliver(int32_t id, T record)
    {
        TheAcqCppNetMgr.handleDataElementSent(id, sizeof record, &record);
    }
};

}  // namespace

TEST_F(HorizReceivers, EachItemIsKeptWholeInThePassThatFollows)
{
    HorizAcqState state{};
    state.acqMode = 0x000AC004;
    state.ilvRatio = 4;
    state.sampleInterval = 4e-10;
    state.interpRatio = 25.0f;
    state.maxInterleave = 4;
    HorizUserUnits units{};
    units.timePerDiv = 1e-6;
    std::strcpy(units.timeUnits, "ms");
    units.samplesPerDisplayPoint = 10;
    HorizRunStop run{0x00660004, 0x00014004};
    HorizOrr orr{{0x00268004, 0x00D78084, 0, 0, 0, 0, 0}};

    deliver(HORIZ_ACQ_STATE_ITEM, state);
    deliver(HORIZ_USER_UNITS_ITEM, units);
    deliver(HORIZ_RUN_STOP_ITEM, run);
    deliver(HORIZ_ORR_ITEM, orr);
    deliver(HORIZ_RESET_EVENT_ITEM, uint8_t{0});
    EXPECT_EQ(horizRunStopReceived().deliveries, 0u) << "kept only in the executor's pass";
    EXPECT_EQ(TheAcqConsFuncDataDispatcher.getResetLevel(), RTL_RESET_ACQ);
    acqProcessChanges();

    const HorizReceived<HorizAcqState> s = horizAcqStateReceived();
    EXPECT_EQ(s.deliveries, 1u);
    EXPECT_EQ(s.value.ilvRatio, 4);
    EXPECT_EQ(s.value.sampleInterval, 4e-10);
    EXPECT_EQ(s.value.interpRatio, 25.0f);
    EXPECT_EQ(s.value.maxInterleave, 4);
    EXPECT_STREQ(horizUserUnitsReceived().value.timeUnits, "ms");
    EXPECT_EQ(horizUserUnitsReceived().value.samplesPerDisplayPoint, 10u);
    EXPECT_EQ(horizRunStopReceived().value.runState, 0x00660004u);
    EXPECT_EQ(horizRunStopReceived().value.stopAfter, 0x00014004u);
    EXPECT_EQ(horizOrrReceived().value.word[1], 0x00D78084u);
    EXPECT_EQ(horizResetEventsReceived(), 1u);
    EXPECT_EQ(horizTrigPosReceived().deliveries, 0u) << "nothing arrived for it";

    deliver(HORIZ_RESET_EVENT_ITEM, uint8_t{0});
    run.runState = 0x00664004;
    deliver(HORIZ_RUN_STOP_ITEM, run);
    acqProcessChanges();
    EXPECT_EQ(horizResetEventsReceived(), 2u) << "each delivery is an event";
    EXPECT_EQ(horizRunStopReceived().deliveries, 2u);
    EXPECT_EQ(horizRunStopReceived().value.runState, 0x00664004u);
}

namespace {

WfmFacade unbufferedWaveform(WFMDATA_VECTOR, 1);   // no digitizer set up for it: the move has nothing to fill
void moveIntoUnbuffered() { moveAcqToSlot(0, &unbufferedWaveform); }

}  // namespace

TEST_F(HorizReceivers, AMoveTakesTheAcquireTypeTheExecutorAppliedNotOneJustArrived)
{
    deliver(HORIZ_ACQ_TYPE_ITEM, ACQ_TYPE_RT);
    acqProcessChanges();
    // A newer batch brings roll to the net manager while the executor still moves
    // what it acquired in real time.
    deliver(HORIZ_ACQ_TYPE_ITEM, ACQ_TYPE_ROLL);
    ASSERT_EQ(getMappedAcquireType(), ACQ_TYPE_ROLL);
    ASSERT_EQ(horizAcqTypeReceived().value, ACQ_TYPE_RT);
    TASK_ID mover = taskSpawn("tMove", 100, 0, 0, moveIntoUnbuffered);
    ASSERT_NE(mover, ERROR);
    EXPECT_EQ(vxsimTaskWait(mover, 30000), 0) << "the move stopped on the acquire type";
}
