// The DSP port on the simulated demultiplexers: memory words written and read back
// sign-extended, broadcast writes, program-load preparation of the selected DSPs
// only, identifier 0 refused, and the acquisition freeze and running check.
#include "digitizer/dsp_port.h"

#include <gtest/gtest.h>

#include "acquisition/acq_running.h"
#include "demux_dsp_sim.h"
#include "digitizer/acq_strobes.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"

namespace {

class DspPort : public ::testing::Test {
protected:
    void SetUp() override
    {
        raxInit();
        demuxDspSimInstall();
        demuxDspSimReset();
    }
};

TEST_F(DspPort, MemoryWordsRoundTripOnTheSelectedDspOnly)
{
    dspWriteShort(2, 0x1235, 0x8001);   // bit 0 of the address is ignored
    EXPECT_EQ(0x8001, demuxDspSimPeek(1, 0x1234));
    EXPECT_EQ(0, demuxDspSimPeek(0, 0x1234));
    EXPECT_EQ(-32767, dspReadShort(2, 0x1234));
    EXPECT_EQ(0, dspReadShort(4, 0x1234));

    dspWriteShort(15, 0x40, 0x0102);
    dspWriteShort(9, 0x42, 0x0304);   // demux A and D in turn
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(0x0102, demuxDspSimPeek(k, 0x40)) << k;
    EXPECT_EQ(0x0304, demuxDspSimPeek(0, 0x42));
    EXPECT_EQ(0, demuxDspSimPeek(1, 0x42));
    EXPECT_EQ(0x0304, demuxDspSimPeek(3, 0x42));
}

TEST_F(DspPort, IdentifierZeroIsRefused)
{
    testing::internal::CaptureStdout();
    dspWriteShort(0, 0x10, 7);
    EXPECT_EQ(-1, dspReadShort(0, 0x10));
    EXPECT_EQ("which dmux?\nwhich dmux?\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(0, demuxDspSimPeek(0, 0x10));
}

TEST_F(DspPort, ProgramLoadPreparationResetsAndSetsTheSelectedDsps)
{
    dspRegSet(15, 0x5800, 0x123456);
    dspInitForProgLoad(5);   // demux A and C
    for (int k : {0, 2}) {
        EXPECT_EQ(1, demuxDspSimResetCount(k));
        EXPECT_EQ(0x500u, demuxDspSimRegister(k, 0x1A));
        EXPECT_EQ(1u, demuxDspSimRegister(k, 0x16));
        EXPECT_EQ(0u, demuxDspSimRegister(k, 0x58));
    }
    for (int k : {1, 3}) {
        EXPECT_EQ(0, demuxDspSimResetCount(k));
        EXPECT_EQ(0x123456u, demuxDspSimRegister(k, 0x58));
    }
    setupDigSupervisor();
    for (int k = 0; k < 4; ++k)
        EXPECT_GE(demuxDspSimResetCount(k), 1);
}

TEST_F(DspPort, FreezeSetsAcqInitAndRunningFollowsTheGoBitOfDemuxA)
{
    raxWrite(gtlRegister(GTL_ACQINIT), 0, 0, 0, nullptr);
    freezeAcq();
    EXPECT_EQ(1, raxRead(gtlRegister(GTL_ACQINIT), 0, 0));
    EXPECT_EQ(0, isAcqRunning());
    demuxDspSimSetRunning(0, true);
    EXPECT_EQ(1, isAcqRunning());
    demuxDspSimSetRunning(0, false);
    demuxDspSimSetRunning(1, true);
    EXPECT_EQ(0, isAcqRunning());
}

}  // namespace
