// The trigger logic's reset against the simulated board: a pending forced trigger is
// cleared and the acquisition-init pulse ends a frame in progress and arms the next;
// the status reset clears the GTL latches.
#include <gtest/gtest.h>

#include "acq_trigger_sim.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "trigger/trigger_logic.h"
#include "trigger/trigger_status.h"

TEST(TriggerLogic, ResetClearsAForcedTriggerAndRearmsTheAcquisition)
{
    raxInit();
    acqTriggerSimInstall();
    acqTriggerSimReset();
    acqTriggerSimSetAutoFrames(false);
    raxWrite(btlRegister(BTL_FORCETRIG), 0, 0, 1, nullptr);
    raxWrite(gtlRegister(GTL_ACQINIT), 0, 0, 0, nullptr);   // a frame in progress
    ASSERT_TRUE(acqTriggerSimArmed());
    const int armed = acqTriggerSimFramesArmed();

    resetTriggerLogic();
    EXPECT_EQ(0, raxRead(btlRegister(BTL_FORCETRIG), 0, 0));
    EXPECT_EQ(0, raxRead(gtlRegister(GTL_ACQINIT), 0, 0));
    EXPECT_TRUE(acqTriggerSimArmed());
    EXPECT_EQ(armed + 1, acqTriggerSimFramesArmed());   // the pulse ended it and armed anew
    EXPECT_EQ(0, acqTriggerSimFramesDone());

    raxWrite(gtlRegister(GTL_TRIGLITRES), 0, 0, 0, nullptr);
    triggerStatusReset();
    EXPECT_EQ(0xFF, raxRead(gtlRegister(GTL_TRIGLITRES), 0, 0));
    acqTriggerSimSetAutoFrames(true);
    raxWrite(gtlRegister(GTL_ACQINIT), 0, 0, 1, nullptr);
}
