// The remote register commands on board devices: value names of the PLL, the
// attenuators by their board name, a preamplifier setting for all channels loaded
// with one commit as the simulated board's ports saw it, and the digitizers, whose
// registers need an instance.
#include <gtest/gtest.h>

#include <cstdlib>

#include "acqboard.h"
#include "acqboard_registers.h"
#include "platform/hw/device_table_attenuator.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_pll.h"
#include "platform/hw/device_table_preamp.h"
#include "platform/hw/pelm_reg.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_names.h"
#include "platform/hw/rax_shell_cmds.h"
#include "platform/tests/run_in_task.h"
#include "serial_trace.h"

namespace {

constexpr UINT32 kPreampPort = 203;

class PelmRegBoard : public ::testing::Test {
protected:
    void SetUp() override
    {
        hwtest::prepareBoard();
        ASSERT_EQ(raxDeviceList, allDevices);
    }

    static std::string read(const char* text)
    {
        RaxNamedValue r{};
        int status = pelmReadReg(text, &r);
        if (status != PELM_REG_OK)
            return "status " + std::to_string(status);
        return r.name ? std::string(r.name, r.value) + "/" + std::to_string(r.value)
                      : std::to_string(r.value);
    }
    fwtest::LogCapture log;   // the PLL reports each frequency it sets
};

TEST_F(PelmRegBoard, PllFastLockModeReadsAsItsValueName)
{
    raxRequireInitOf(&PLL);
    ASSERT_EQ(PELM_REG_OK, pelmWriteReg("PLL/FASTLOCK_MODE", {nullptr, 1}));
    EXPECT_EQ("MODE3/5", read("PLL/FASTLOCK_MODE"));
    ASSERT_EQ(PELM_REG_OK, pelmWriteReg("PLL/FASTLOCK_MODE", {nullptr, 3}));
    EXPECT_EQ("MODE4/5", read("PLL/FASTLOCK_MODE"));
    ASSERT_EQ(PELM_REG_OK, pelmWriteReg("PLL/FASTLOCK_MODE", {"MODE2", 0}));
    EXPECT_EQ(2, raxRead(pllRegister(PLL_FASTLOCK_MODE), 0, 0));
    ASSERT_EQ(PELM_REG_OK, pelmWriteReg("PLL/TIMEOUT", {nullptr, 12}));
    EXPECT_EQ("12", read("PLL/TIMEOUT")) << "no value names: the number";
}

TEST_F(PelmRegBoard, TovarnAttenNamesTheAttenuatorMember)
{
    raxRequireInitOf(&Attenuator);
    RCS* ctl = constructRCS("TovarnAtten/Gain[2]");
    ASSERT_NE(nullptr, ctl);
    EXPECT_EQ(attenuatorRegister(ATTENUATOR_Gain), raxCursorRegister(ctl));
    EXPECT_EQ(2, ctl->member);
    std::free(ctl);

    ASSERT_EQ(PELM_REG_OK, pelmWriteReg("TovarnAtten/Gain[2]", {"1X", 0}));
    for (int m = 0; m < 4; ++m)
        EXPECT_EQ(m == 2 ? 2 : 1, raxRead(attenuatorRegister(ATTENUATOR_Gain), 0, m)) << m;
    EXPECT_EQ("1X/2", read("TovarnAtten/Gain[2]"));
    EXPECT_EQ("10X/3", read("Attenuator/Gain[1]"));
}

TEST_F(PelmRegBoard, PreampGainForAllChannelsLoadsBothPairsOnce)
{
    raxRequireInitOf(&Preamp);
    acqboardSerialReset();
    ASSERT_EQ(PELM_REG_OK, pelmWriteReg("Preamp/Gain", {"5mV", 0}));
    for (int m = 0; m < 4; ++m)
        EXPECT_EQ(2, raxRead(preampRegister(PREAMP_Gain), 0, m)) << m;
    // Bandwidth FULL (2) and gain 2 per channel, both pairs, then the output word.
    EXPECT_EQ((std::vector<uint32_t>{0x1212, 0x1212, 0x5555}),
              hwtest::words(acqboardSerialPortBits(kPreampPort), 16));

    acqboardSerialReset();
    EXPECT_EQ(PELM_REG_BAD_SYMBOL, pelmWriteReg("Preamp/Gain", {"3mV", 0}));
    EXPECT_TRUE(acqboardSerialTrace().empty());
    EXPECT_EQ("5mV/3", read("Preamp/Gain[3]"));
}

TEST_F(PelmRegBoard, DigitizerRegistersNeedAnInstance)
{
    const RaxRegister* acqState = raxDbgFindRegister("DEMUX[1]/ACQSTATE");
    ASSERT_NE(nullptr, acqState);
    acqboardRegistersSetStatus(DEMUX.map[2].base + 4 * acqState->address,
                               5u << acqState->startBit);
    EXPECT_EQ("status 1", read("DEMUX/ACQSTATE"));
    EXPECT_EQ("5", read("DEMUX[2]/ACQSTATE"));
    EXPECT_EQ("5", read("DEMUX[DIGB]/ACQSTATE"));
    EXPECT_EQ("0", read("DEMUX[1]/ACQSTATE"));
    EXPECT_EQ("status 1", read("DEMUX[5]/ACQSTATE"));
    EXPECT_EQ("status 1", read("DEMUX[-1]/ACQSTATE"));

    testing::internal::CaptureStdout();
    raxDbgRead("DEMUX/ACQSTATE", 0);
    EXPECT_EQ("DEMUX[DIGALL]/ACQSTATE: {0 = 0x0} \n"
              "DEMUX[DIGA]/ACQSTATE: {0 = 0x0} \n"
              "DEMUX[DIGB]/ACQSTATE: {5 = 0x5} \n"
              "DEMUX[DIGC]/ACQSTATE: {0 = 0x0} \n"
              "DEMUX[DIGD]/ACQSTATE: {0 = 0x0} \n",
              testing::internal::GetCapturedStdout());
}

}  // namespace
