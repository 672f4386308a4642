// Disabling the acquisition interrupts of every demultiplexer: both enables end 0 on
// all four, the done bit written 1 reads back 0 (the board took the request back), and
// the DSP semaphore enables stay as they were.
#include <gtest/gtest.h>

#include "acqboard_registers.h"
#include "acquisition/acq_roll.h"
#include "demux_dsp_sim.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"

namespace {

TEST(AcqIntrDisable, EveryDemuxEndsWithBothEnablesOff)
{
    raxInit();
    acqboardRegistersInstall();
    demuxDspSimInstall();
    const RaxRegister* ptEn = demuxRegister(DEMUX_PTAVAIL_INTEN);
    const RaxRegister* doneEn = demuxRegister(DEMUX_ACQDONE_INTEN);
    const RaxRegister* done = demuxRegister(DEMUX_ACQDONE_INT);
    const RaxRegister* sem4En = demuxRegister(DEMUX_SEM4_INTEN);
    for (int didx = 1; didx <= 4; ++didx) {
        raxWrite(ptEn, didx, 0, 1, nullptr);
        raxWrite(doneEn, didx, 0, 1, nullptr);
        raxWrite(sem4En, didx, 0, 1, nullptr);
    }
    const RaxRegister* intReg = demuxRegister(DEMUX_INT_REG);

    disableAcqIntrsFromAllDemuxs();

    for (int didx = 1; didx <= 4; ++didx) {
        SCOPED_TRACE(didx);
        EXPECT_EQ(0, raxRead(ptEn, didx, 0));
        EXPECT_EQ(0, raxRead(doneEn, didx, 0));
        EXPECT_EQ(0, raxRead(done, didx, 0));
        EXPECT_EQ(1, raxRead(sem4En, didx, 0)) << "the DSP semaphores are left alone";
        EXPECT_EQ(1 << sem4En->startBit, raxRead(intReg, didx, 0) & ~0x33);
    }
}

}  // namespace
