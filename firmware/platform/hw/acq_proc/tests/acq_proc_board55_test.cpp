// The co-processor link on board 0x55: its UART sits elsewhere, runs another divisor
// and interrupts at another vector.
#include "platform/hw/acq_proc_link.h"

#include <gtest/gtest.h>

#include "acqproc_sim.h"
#include "boardsim.h"
#include "pc87560.h"
#include "uart16550.h"

namespace {

TEST(AcqProcLinkBoard55, LineConfigurationFollowsTheBoard)
{
    boardsimSetBoardId(0x55);
    acqprocSimInstall();
    acqProcInstall();
    EXPECT_EQ(38, acqprocSimUart().divisor());
    EXPECT_EQ(0x24, pc87560SourceVector(1));
    EXPECT_EQ(1, waitForAcqProc());
}

}  // namespace
