// The hardware inventory on the simulated board: board table and the fields that
// follow from the board id, processor memory by board generation, the external
// reference by serial number, model text, the tick, dependency cycles, and the
// demultiplexer DSP memory test through the DSP functions of "Rtl_Dll".
#include "platform/hw_account.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "acqboard_registers.h"
#include "dsy_sim.h"
#include "boardsim.h"
#include "pai_sim.h"
#include "platform/hw/pai.h"
#include "sysLib.h"
#include "demux_dsp_sim.h"
#include "digitizer/dsp_port.h"
#include "hw_db_fixture.h"
#include "platform/dl_lib.h"
#include "platform/hw/bus_access.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_dsy.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "run_in_task.h"
#include "shellSym.h"

namespace {

const HwAccountType kLoaded = hwAccount;

bool hasLine(const std::vector<std::string>& lines, const std::string& part)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

class HwAccount : public ::testing::Test {
protected:
    void SetUp() override
    {
        raxInit();
        hwAccount = kLoaded;
        BoardIdOverride = OpticalConverterOverride = VideoTriggerOverride = ExtRefOverride = -1;
        boardsimSetAcqBoardId(7);
        boardsimSetCpuMemSize(0x08000000);
    }
    // The DSP word functions in a fresh registry, as the real-time executive adds them.
    static void publishDspFunctions()
    {
        ASSERT_EQ(0, dlLibInit());
        SYMTAB_ID rtl = dlReg("Rtl_Dll", 4);
        ASSERT_NE(rtl, nullptr);
        ASSERT_EQ(0, dlAdd(rtl, "dspWriteShort", reinterpret_cast<void*>(&dspWriteShort)) |
                         dlAdd(rtl, "dspReadShort", reinterpret_cast<void*>(&dspReadShort)));
    }
};

TEST_F(HwAccount, BoardTableGivesBandwidthSampleRatePathsAndClockRecovery)
{
    struct Case {
        int32_t override;
        int32_t id, bandwidth, sampleRate;
        int16_t has1MOhm, clockRecovery;
    };
    const Case cases[] = {
        {7, 7, 1000, 10000, 1, 0},   {8, 8, 500, 10000, 1, 0},     {9, 255, 500, 0, 0, 1},
        {5, 255, 500, 0, 0, 1},      {14, 255, 500, 0, 0, 1},      {0, 255, 500, 0, 0, 1},
        {3, 255, 500, 0, 0, 1},      {4, 4, 4000, 20000, 0, 1},    {12, 12, 1500, 20000, 0, 1},
        {13, 13, 2500, 20000, 0, 1}, {15, 15, 4000, 20000, 0, 1},  {6, 6, 6000, 20000, 0, 1},
        // Only the low 4 bits of the low 16 bits count.
        {0x10017, 7, 1000, 10000, 1, 0},
    };
    for (const Case& c : cases) {
        hwAccount = kLoaded;
        BoardIdOverride = c.override;
        probeAcq_bandwidth();
        probeAcq_sampleRate();
        probeAcq_has1MOhmPath();
        probeTrig_hasClockRecovery();
        probeAcq_has50OhmPath();
        EXPECT_EQ(c.id, hwAccount.Acq_boardID) << c.override;
        EXPECT_EQ(c.bandwidth, hwAccount.Acq_bandwidth) << c.override;
        EXPECT_EQ(c.sampleRate, hwAccount.Acq_sampleRate) << c.override;
        EXPECT_EQ(c.has1MOhm, hwAccount.Acq_has1MOhmPath) << c.override;
        EXPECT_EQ(c.clockRecovery, hwAccount.Trig_hasClockRecovery) << c.override;
        EXPECT_EQ(1, hwAccount.Acq_has50OhmPath);
    }
}

TEST_F(HwAccount, BoardIdComesFromTheBoardIdRegisterWithoutOverride)
{
    boardsimSetAcqBoardId(8);
    EXPECT_EQ(8, hwAccount_probeAcq_boardID());
    probeAcq_bandwidth();
    EXPECT_EQ(8, hwAccount.Acq_boardID);
    EXPECT_EQ(500, hwAccount.Acq_bandwidth);
    // Computed once: a later change of the board is not seen.
    boardsimSetAcqBoardId(7);
    probeAcq_sampleRate();
    EXPECT_EQ(8, hwAccount.Acq_boardID);
}

TEST_F(HwAccount, TimerIntervalIsTheRoundedTickInMicroseconds)
{
    probeCpu_timerInterval();
    EXPECT_EQ(16667, hwAccount.Cpu_timerInterval);   // 60 ticks per second
}

TEST_F(HwAccount, ProcessorMemoryByBoardGeneration)
{
    struct Case {
        int32_t board;
        uint32_t fitted;
        int32_t memActual;
        const char* logged;   // null: nothing
    };
    const Case cases[] = {
        {7, 0x08000000, 0x08000000, nullptr},
        {8, 0x10000000, 0x08000000, nullptr},
        {16, 0x10000000, 0x10000000, nullptr},
        {16, 0x08000000, 0x10000000, "probeCpu_memActual:  ******  ERROR Expected 256M  ****** "},
        {12, 0x10000000, 0x10000000, nullptr},
        {13, 0x08000000, 0x08000000, "probeCpu_memActual:  ******  FELMORA ERROR Expected 256M  ****** "},
    };
    for (const Case& c : cases) {
        hwAccount = kLoaded;
        hwAccount.Acq_boardID = c.board;   // ids above 15 never come from the 4-bit register
        boardsimSetCpuMemSize(c.fitted);
        fwtest::LogCapture log;
        probesystemWfmMemSize();
        EXPECT_EQ(c.memActual, hwAccount.Cpu_memActual) << c.board;
        EXPECT_EQ(c.memActual - 0x2E00000, hwAccount.systemWfmMemSize) << c.board;
        std::vector<std::string> lines = log.lines();
        if (c.logged)
            EXPECT_TRUE(hasLine(lines, c.logged)) << c.board;
        else
            EXPECT_TRUE(lines.empty()) << c.board << ": " << lines.front();
    }
}

TEST_F(HwAccount, MissingProcessorMemoryOfA128MiBBoardIsAnAssertion)
{
    BoardIdOverride = 7;
    boardsimSetCpuMemSize(0x04000000);
    fwtest::LogCapture log;
    TASK_ID tid = ERROR;
    std::function<void()> fn = [] { probeCpu_memActual(); };
    tid = fwtest::spawnFunction("tMemProbe", &fn);
    ASSERT_EQ(1, vxsimTaskWait(tid, 5000));   // suspended by the assertion
    taskDelete(tid);
    std::vector<std::string> lines = log.lines();
    EXPECT_TRUE(hasLine(lines, "probeCpu_memActual:  ******  CALVIX ERROR Expected 128M  ****** "));
    EXPECT_TRUE(hasLine(lines, "Assertion failed: present"));
}

TEST_F(HwAccount, ExternalReferenceOfEarlyUnitsBySerialNumber)
{
    hwtest::startDatabase(0);
    struct Case {
        int32_t board;
        const char* serial;
        int32_t override;
        int16_t allowsExtRef;
    };
    const Case cases[] = {
        {7, "B041234", -1, 0}, {7, "B051234", -1, 1}, {7, "C001234", -1, 1}, {7, "A041234", -1, 1},
        {7, "B00", -1, 0},     {7, "B0", -1, 1},      {7, "", -1, 1},        {8, "B031234", -1, 0},
        {8, "B041234", -1, 1}, {12, "B001234", -1, 1}, {7, "B041234", 1, 1}, {16, "X", 0x10000, 0},
    };
    for (const Case& c : cases) {
        hwAccount = kLoaded;
        BoardIdOverride = c.board;
        ExtRefOverride = c.override;
        hwtest::setSerial(c.serial);
        probeScope_allowsExtRef();
        EXPECT_EQ(c.allowsExtRef, hwAccount.Scope_allowsExtRef) << c.board << " " << c.serial;
    }
}

TEST_F(HwAccount, ModelTextByBoardAndOpticalReceiver)
{
    struct Case {
        int32_t board;
        int32_t optical;
        const char* config;
    };
    const Case cases[] = {
        {7, -1, "Qrs5110"}, {8, -1, "Qrs5105"}, {7, 1, "Bvq5110"}, {8, 0x20001, "Bvq5105"},
        {12, 1, "Wrong code loaded"}, {9, -1, "Wrong code loaded"},
    };
    for (const Case& c : cases) {
        hwAccount = kLoaded;
        BoardIdOverride = c.board;
        OpticalConverterOverride = c.optical;
        probeScope_config();
        EXPECT_STREQ(c.config, hwAccount.Scope_config) << c.board;
    }
    // Without the override the IIC bus decides: nothing answers at 0x38 here.
    EXPECT_EQ(0, hwAccount.Acq_hasOpticalRR);
}

TEST_F(HwAccount, OverridesOfVideoAndBoardIds)
{
    probeScope_allowsVideo();
    probeScope_allowsComm();
    EXPECT_EQ(0, hwAccount.Scope_allowsVideo);
    EXPECT_EQ(1, hwAccount.Scope_allowsComm);
    hwAccount = kLoaded;
    VideoTriggerOverride = 0x30001;
    probeScope_allowsVideo();
    EXPECT_EQ(1, hwAccount.Scope_allowsVideo);

    boardsimSetBoardId(0x1A5);
    boardsimSetBoardOptionId(0x233);
    probeCpu_boardId();
    probeCpu_boardIdOpt();
    EXPECT_EQ(0xA5, hwAccount.Cpu_boardId);
    EXPECT_EQ(0x33, hwAccount.Cpu_boardIdOpt);
}

TEST_F(HwAccount, DependencyCycleIsAnAssertionNamingTheField)
{
    fwtest::LogCapture log;
    // The board id is being computed when something it needs asks for it again.
    hwAccount.Acq_boardID = CIRCULAR;
    std::function<void()> fn = [] { probeAcq_bandwidth(); };
    TASK_ID tid = fwtest::spawnFunction("tCycle", &fn);
    ASSERT_EQ(1, vxsimTaskWait(tid, 5000));
    taskDelete(tid);
    EXPECT_TRUE(hasLine(log.lines(), "Assertion failed: hwAccount.Acq_boardID != CIRCULAR"));
    EXPECT_EQ(NOTINIT, hwAccount.Acq_bandwidth);
}

TEST_F(HwAccount, DspMemoryIsSizedAtItsBoundaryAndAMirroredMemoryAtItsHalf)
{
    publishDspFunctions();
    demuxDspSimInstall();
    demuxDspSimReset();
    struct Case {
        uint32_t memory;
        uint32_t boundary;
    };
    // 16 MiB fills the range; 8 MiB mirrors its lower half into the upper one.
    const Case cases[] = {{0x1000000, 0xFFFFFF}, {0x800000, 0x7FFFFF}, {0x400000, 0x3FFFFF}, {0x2000, 0x1FFF}};
    for (const Case& c : cases) {
        demuxDspSimSetMemSize(1, c.memory);
        EXPECT_EQ(c.boundary, diagMemBoundary(0, 0x1000000, 2)) << std::hex << c.memory;
    }
    // The test leaves the memory as it found it (its low bytes, which it moves).
    demuxDspSimSetMemSize(1, 0x800000);
    EXPECT_EQ(2, rdWrTest(0x800000, 0, 0x1000000, 0x5145, 0xFF00, 2));
    EXPECT_EQ(0, rdWrTest(0x400000, 0, 0x1000000, 0x5145, 0xFF00, 2));
    EXPECT_EQ(1, rdWrTest(0x1000000, 0, 0x1000000, 0x5145, 0xFF00, 2));
    EXPECT_EQ(0, demuxDspSimPeek(1, 0) & 0xFF);
    EXPECT_EQ(0, demuxDspSimPeek(1, 0x400000) & 0xFF);
    uint8_t cell = 0x33;
    EXPECT_EQ(1, memPoke(0x10, 1, &cell, 3));   // not one DSP
    EXPECT_EQ(0, memPoke(0x10, 1, &cell, 8));
    EXPECT_EQ(0x33, demuxDspSimPeek(3, 0x10));
    cell = 0;
    EXPECT_EQ(0, memPoke(0x10, 0, &cell, 8));
    EXPECT_EQ(0x33, cell);
}

TEST_F(HwAccount, AcquisitionMemoryIsTheLargestDspMemoryAndUnequalSizesAreLogged)
{
    publishDspFunctions();
    demuxDspSimInstall();
    demuxDspSimReset();
    {
        fwtest::LogCapture log;
        probeAcq_memActual();
        EXPECT_EQ(0x800000, hwAccount.Acq_memActual);
        // Nothing logged but the PLL frequency, which the digitizers' first default
        // set-up programs.
        for (const std::string& line : log.lines())
            EXPECT_NE(std::string::npos, line.find("Setting PLL to ")) << line;
        // Every DSP was reset and prepared for a program load.
        for (int k = 0; k < 4; ++k) {
            EXPECT_GE(demuxDspSimResetCount(k), 2);
            EXPECT_EQ(0x500u, demuxDspSimRegister(k, 0x1A));
            EXPECT_EQ(1u, demuxDspSimRegister(k, 0x16));
        }
    }
    hwAccount = kLoaded;
    demuxDspSimSetMemSize(2, 0x400000);
    demuxDspSimSetMemSize(3, 0x1000000);
    demuxDspSimSetRunning(0, true);
    fwtest::LogCapture log;
    probeAcq_memActual();
    EXPECT_EQ(0x1000000, hwAccount.Acq_memActual);
    std::vector<std::string> lines = log.lines();
    EXPECT_TRUE(hasLine(lines, "ERROR: DEMUX GO bit is set (GTL/ACQINIT)!!!"));
    EXPECT_TRUE(hasLine(lines, "ERROR: memory sizes: demuxa=8M demuxb=8M demuxc=4M demuxd=16M"));
    demuxDspSimReset();
}

TEST_F(HwAccount, MemoryPokeWithoutTheDspFunctionsIsAnAssertion)
{
    ASSERT_EQ(0, dlLibInit());
    fwtest::LogCapture log;
    std::function<void()> fn = [] {
        uint8_t cell = 0;
        memPoke(0, 0, &cell, 1);
    };
    TASK_ID tid = fwtest::spawnFunction("tPoke", &fn);
    ASSERT_EQ(1, vxsimTaskWait(tid, 5000));
    taskDelete(tid);
    EXPECT_TRUE(hasLine(log.lines(), "Assertion failed: write != nullptr"));
}

TEST_F(HwAccount, AsicRevisionsAreTheDisplayAndDemultiplexerRegistersAsRead)
{
    acqboardRegistersInstall();
    dsySimSetMaskId(0x1234);   // the display controller reports its mask id
    const RaxRegister* version = demuxRegister(DEMUX_VERSION);
    storeToPCI(raxMapOf(version, 1).base + 4 * version->address, 0x0307);   // DIGA's word
    probeDsy_ASICRevision();
    probeAcq_demuxASICRevision();
    EXPECT_EQ(0x1234, hwAccount.Dsy_ASICRevision);
    EXPECT_EQ(0x0307, hwAccount.Acq_demuxASICRevision);
}

TEST_F(HwAccount, StartUpComputesEveryFieldOnceOnBoardSeven)
{
    hwtest::startDatabase(0);
    hwtest::setSerial("B041234");
    publishDspFunctions();
    demuxDspSimInstall();
    demuxDspSimReset();
    paiSimInstall();
    boardsimSetBoardId(0x12);
    boardsimSetBoardOptionId(0x3);
    ASSERT_TRUE(fwtest::runInTask([] { hwAccount_init(); }));
    int major = 0, minor = 0;
    paiGetVersionNumber(&major, &minor);
    UINT8 mac[6] = {};
    sysEnetAddrGet(0, mac);

    const HwAccountType& h = hwAccount;
    EXPECT_EQ(16667, h.Cpu_timerInterval);
    EXPECT_EQ(4, h.Acq_numChannels);
    EXPECT_EQ(4, h.Acq_numDigitizers);
    EXPECT_EQ(2048, h.Acq_nvMemSize);
    EXPECT_EQ(0x800000, h.Acq_memActual);
    EXPECT_EQ(0x08000000, h.Cpu_memActual);
    EXPECT_EQ(0, h.Acq_procVersion);
    EXPECT_EQ(0, std::memcmp(mac, h.Cpu_ethernetAddr, 6));
    EXPECT_EQ(7, h.Acq_boardID);
    EXPECT_EQ(1000, h.Acq_bandwidth);
    EXPECT_EQ(10000, h.Acq_sampleRate);
    EXPECT_EQ(1, h.Acq_has1MOhmPath);
    EXPECT_EQ(1, h.Acq_has50OhmPath);
    EXPECT_EQ(0x08000000 - 0x2E00000, h.systemWfmMemSize);
    EXPECT_STREQ("Qrs5110", h.Scope_config);
    EXPECT_NE(NOTINIT, h.Dsy_ASICRevision);
    EXPECT_NE(NOTINIT, h.Acq_demuxASICRevision);
    EXPECT_EQ(major * 65536 + minor, h.PAI_ASICRevision);
    EXPECT_EQ(0x12, h.Cpu_boardId);
    EXPECT_EQ(0x3, h.Cpu_boardIdOpt);
    EXPECT_EQ(0, h.Acq_hasOpticalRR);
    EXPECT_EQ(1, h.Scope_allowsComm);
    EXPECT_EQ(0, h.Trig_hasClockRecovery);
    EXPECT_EQ(0, h.Scope_allowsVideo);
    EXPECT_EQ(0, h.Scope_allowsExtRef);

    // Everything is known now: a second run probes nothing again.
    boardsimSetAcqBoardId(8);
    hwtest::setSerial("B061234");
    ASSERT_TRUE(fwtest::runInTask([] { hwAccount_init(); }));
    EXPECT_EQ(7, hwAccount.Acq_boardID);
    EXPECT_EQ(0, hwAccount.Scope_allowsExtRef);
}

TEST_F(HwAccount, StartUpEntryIsPublishedToTheShell)
{
    const ShellSym* sym = shellSymFind("hwAccount_init");
    ASSERT_NE(sym, nullptr);
    EXPECT_EQ(sym->address, reinterpret_cast<void*>(&hwAccount_init));
    EXPECT_NE(shellSymFind("BoardIdOverride"), nullptr);
}

}  // namespace
