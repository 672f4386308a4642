// The DAC device on the simulated board: chain channels through the DAC port, analog
// control voltages through the co-processor with their settle wait and restoration
// after a co-processor reboot, normalised values, the debug commands, and the
// calibration-voltage attenuator command of the GTL.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "acqproc_sim.h"
#include "platform/hw/acq_proc_link.h"
#include "platform/hw/acvs.h"
#include "platform/hw/cvr_atten.h"
#include "platform/hw/dac_debug.h"
#include "platform/hw/dac_normalize.h"
#include "platform/hw/daculator_chain.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_deferral.h"
#include "platform/tests/run_in_task.h"
#include "serial_trace.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<UINT8>;

fwtest::LogCapture* logs = nullptr;

class BoardEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        logs = new fwtest::LogCapture;
        hwtest::prepareBoard();
        acqprocSimInstall();
        acqprocSimReset();
        raxRequireInitOf(&GTL);   // installs the co-processor link
    }
};
const auto* environment = ::testing::AddGlobalTestEnvironment(new BoardEnvironment);

template <typename F>
bool eventually(F cond, std::chrono::milliseconds patience = 3000ms)
{
    auto end = std::chrono::steady_clock::now() + patience;
    while (!cond() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    return cond();
}

// Waits until the co-processor has heard nothing new for 30 ms (commands queued
// earlier are on the line).
void quiet()
{
    size_t seen = acqprocSimCommands().size();
    for (int k = 0; k < 200; ++k) {
        std::this_thread::sleep_for(30ms);
        size_t now = acqprocSimCommands().size();
        if (now == seen)
            return;
        seen = now;
    }
}

// ACVS commands (command 1) the co-processor heard since `from`: {number, value}.
std::vector<std::pair<int, int>> acvsCommandsSince(size_t from)
{
    std::vector<std::pair<int, int>> out;
    auto all = acqprocSimCommands();
    for (size_t k = from; k < all.size(); ++k)
        if ((all[k][0] >> 4) == 1)
            out.push_back({all[k][1], all[k][2] << 4 | (all[k][0] & 0xF)});
    return out;
}

// Decodes DAC chain loads: channel index -> chip code of the word it carried last.
std::map<int, uint32_t> chainCodes()
{
    std::map<int, uint32_t> codes;
    for (const AcqboardSerialEvent& e : acqboardSerialTrace()) {
        if (e.word != 204)
            continue;
        auto words = hwtest::words(e.bits, 16);
        for (size_t chip = 0; chip < words.size(); ++chip)
            codes[static_cast<int>(chip * 16 + (words[chip] >> 12))] = words[chip] & 0xFFF;
    }
    return codes;
}

class DacDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        logs->clear();
        raxRequireInitOf(&DAC);
        controlAcqProcReports(2, 1);   // settle reports, whatever an earlier test left
        ASSERT_TRUE(eventually([] { return (acqprocSimReportMask() & 4) != 0; }));
        quiet();
        acqboardSerialReset();
    }
};

TEST_F(DacDevice, InitialisationLoadsEveryChannelAndEveryControlVoltage)
{
    size_t before = acqprocSimCommands().size();
    acqboardSerialReset();
    raxInitDevice(&DAC, true, false);

    // Every chain channel got its register's initial value.
    std::map<int, uint32_t> expected;
    for (const RaxRegister& r : DACRegisters) {
        if (raxWriterKind(&r) != 18)
            continue;
        uint32_t initial = r.name == std::string("DigReference") ? 0xC00
                           : r.name == std::string("HFAdjust")   ? 0xCE4
                           : r.name == std::string("TIFastRamp") ? 0x582
                           : r.name == std::string("TISlowRamp") ? 0x640
                                                                 : 0x800;
        for (int m = 0; m < r.members; ++m)
            expected[dacLogicalToPhysicalMap[r.address + m]] = dacChipCode(initial);
    }
    EXPECT_EQ(expected, chainCodes());
    EXPECT_EQ(16u, hwtest::runsOf(acqboardSerialTrace(), 204).size()) << "16 channels per chip";

    // The first settle report ends the wait; the commands may still be on the line.
    quiet();
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 0x800},
                                                {4, 0x800},
                                                {3, 0x800},
                                                {2, 0x800},
                                                {1, 0x800},
                                                {8, 0x800},
                                                {7, 0x800},
                                                {6, 0x800},
                                                {5, 0x800}}),
              acvsCommandsSince(before))
        << "table order, last member first";
    for (int n = 0; n < 9; ++n)
        EXPECT_EQ(0x800, acqprocSimDacValue(n)) << "ACVS " << n;
}

TEST_F(DacDevice, RegisterMembersReachTheirChipsAndChannels)
{
    // TrigLevel member 2 is channel 28: chip 1, channel 12.
    raxWrite(dacRegister(DAC_TrigLevel), 0, 2, 0, nullptr);
    auto runs = hwtest::runsOf(acqboardSerialTrace(), 204);
    ASSERT_EQ(1u, runs.size());
    EXPECT_EQ(0xC7FFu, hwtest::words(runs[0].bits, 16).at(1)) << "value 0 is code 0x7FF";
    EXPECT_EQ(0, raxRead(dacRegister(DAC_TrigLevel), 0, 2));
    raxWrite(dacRegister(DAC_TrigLevel), 0, 2, 0x800, nullptr);
}

TEST_F(DacDevice, NormalisedValuesQuantiseAndClamp)
{
    const RaxRegister* trig = dacRegister(DAC_TrigLevel);
    struct Case {
        float x;
        int32_t code;
        float set;
    } cases[] = {{0.5f, 0xC00, 0.5f}, {1.0f, 0xFFF, 2047.0f / 2048}, {-1.0f, 0, -1.0f},
                 {-2.0f, 0, -1.0f}, {0.0f, 0x800, 0.0f}, {-0.0001f, 0x7FF, -1.0f / 2048}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.set, raxSetDac(trig, 1, c.x, nullptr)) << c.x;
        EXPECT_EQ(c.code, raxRead(trig, 0, 1)) << c.x;
        EXPECT_EQ(c.set, raxGetDac(trig, 1)) << c.x;
        EXPECT_EQ(c.code, raxQuantizeDacValue(trig, c.x));
    }
    raxSetDac(trig, 1, 0.0f, nullptr);
}

TEST_F(DacDevice, DebugCommandsNameRegistersWithMembers)
{
    struct Case {
        const char* name;
        const char* printed;
        bool found;
        int member;
    } cases[] = {
        {"TrigLevel[4]", "Index number 4 >= maximum of 4.\nNo such DAC by that name.\n", false, 0},
        {"Nothing", "No such DAC by that name.\n", false, 0},
        {"HFAdjust[3]", "", true, 3},
        {"OscAdjust", "", true, 0},
    };
    for (const Case& c : cases) {
        DacNameAndMember dac;
        testing::internal::CaptureStdout();
        parseDacName(c.name, &dac);
        EXPECT_EQ(c.printed, testing::internal::GetCapturedStdout()) << c.name;
        EXPECT_EQ(c.found, dac.reg != nullptr) << c.name;
        if (c.found) {
            EXPECT_EQ(c.member, dac.member);
        }
    }
    testing::internal::CaptureStdout();
    raxDbgSetDac("HFAdjust[1]", -0.25, nullptr);
    raxDbgGetDac("HFAdjust[1]");
    EXPECT_EQ("DAC/HFAdjust[1] is set to -0.250000 (600)\n", testing::internal::GetCapturedStdout());
    raxWrite(dacRegister(DAC_HFAdjust), 0, 1, 0xCE4, nullptr);
}

TEST_F(DacDevice, ControlVoltageIsSentAtOnceAndItsCommitWaitsForTheSettleReport)
{
    size_t before = acqprocSimCommands().size();
    RaxDeferredList list = nullptr;
    raxWrite(dacRegister(DAC_CoarseOffset), 0, 2, 0x123, &list);
    ASSERT_TRUE(eventually([&] { return !acvsCommandsSince(before).empty(); }))
        << "sent with the write, before the commit";
    EXPECT_EQ((std::vector<std::pair<int, int>>{{3, 0x123}}), acvsCommandsSince(before));
    EXPECT_EQ((Bytes{0x13, 3, 0x12}), acqprocSimCommands().back());
    ULONG start = tickGet();
    raxConsumeDeferredList(&list);
    EXPECT_TRUE(isStable()) << "the commit returned after the settle report";
    EXPECT_LT(tickGet() - start, static_cast<ULONG>(acvsSettleTimeoutTicks));
    EXPECT_EQ(0x123, raxRead(dacRegister(DAC_CoarseOffset), 0, 2));
}

// Several changes before one commit (the calibration threads each move their coarse
// offset before a shared measurement): the first report must not end the wait while
// later changes are still on the line.
TEST_F(DacDevice, CommitOfSeveralChangesWaitsForTheLastOnesReport)
{
    // The co-processor hears the changes but says nothing: the test delivers the
    // reports. A wait that outlived a slow host would end the commit without them.
    const int savedTimeout = acvsSettleTimeoutTicks;
    acvsSettleTimeoutTicks = 30 * SYS_CLK_RATE;
    acqprocSimSetSilent(true);
    size_t before = acqprocSimCommands().size();
    RaxDeferredList list = nullptr;
    for (int m = 0; m < 3; ++m)
        raxWrite(dacRegister(DAC_CoarseOffset), 0, m, 0x700 + m, &list);
    ASSERT_TRUE(eventually([&] { return acvsCommandsSince(before).size() == 3; }));
    std::atomic<bool> committed{false};
    std::function<void()> commit = [&] {
        raxConsumeDeferredList(&list);
        committed = true;
    };
    TASK_ID tid = fwtest::spawnFunction("tAcvsCommit", &commit);
    ASSERT_NE(ERROR, tid);
    for (int report = 0; report < 2; ++report) {
        notifyACVSSettled(nullptr);
        EXPECT_FALSE(isStable()) << "after report " << report + 1 << " of 3";
    }
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(committed.load()) << "the commit ended before the last change settled";
    notifyACVSSettled(nullptr);
    EXPECT_TRUE(isStable());
    EXPECT_EQ(0, vxsimTaskWait(tid, 5000));
    EXPECT_TRUE(committed.load());
    acvsSettleTimeoutTicks = savedTimeout;

    // With the co-processor's reports, every value written is at the co-processor
    // once the commit returns.
    acqprocSimSetSilent(false);
    for (int round = 0; round < 20; ++round) {
        for (int m = 0; m < 4; ++m)
            raxWrite(dacRegister(DAC_CoarseOffset), 0, m, 0x600 + 16 * round + m, &list);
        raxConsumeDeferredList(&list);
        for (int m = 0; m < 4; ++m)
            ASSERT_EQ(0x600 + 16 * round + m, acqprocSimDacValue(m + 1)) << "round " << round << " member " << m;
    }
    for (int m = 0; m < 4; ++m)
        raxWrite(dacRegister(DAC_CoarseOffset), 0, m, 0x800, nullptr);
}

TEST_F(DacDevice, CoprocessorRebootGetsEveryControlVoltageBackLastRegisterFirst)
{
    int value = 0x801;
    for (DacRegisterIndex r : {DAC_CVR, DAC_CoarseOffset, DAC_ProbeOffset})
        for (int m = 0; m < dacRegister(r)->members; ++m)
            raxWrite(dacRegister(r), 0, m, value++, nullptr);
    raxWrite(gtlRegister(GTL_NCVR), 0, 0, 2, nullptr);   // 10X
    size_t before = acqprocSimCommands().size();
    rebootAcqProc();
    ASSERT_TRUE(eventually([&] { return acvsCommandsSince(before).size() == 9; }));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{8, 0x809},
                                                {7, 0x808},
                                                {6, 0x807},
                                                {5, 0x806},
                                                {4, 0x805},
                                                {3, 0x804},
                                                {2, 0x803},
                                                {1, 0x802},
                                                {0, 0x801}}),
              acvsCommandsSince(before));
    for (int n = 0; n < 9; ++n)
        EXPECT_EQ(0x801 + n, acqprocSimDacValue(n));
    // The attenuator command came back too, before the voltages.
    auto all = acqprocSimCommands();
    bool cvr = false;
    for (size_t k = before; k < all.size() && (all[k][0] >> 4) != 1; ++k)
        cvr = cvr || all[k] == Bytes{0x20, static_cast<UINT8>(~0x34)};
    EXPECT_TRUE(cvr);
}

TEST_F(DacDevice, AttenuatorCommandCarriesTheHardwareCodeInverted)
{
    struct Case {
        int ncvr, probeComp;
        UINT8 byte;
    } cases[] = {{0, 0, static_cast<UINT8>(~0x31)},
                 {1, 0, static_cast<UINT8>(~0x22)},
                 {3, 0, static_cast<UINT8>(~0x38)},
                 {3, 1, static_cast<UINT8>(~(0x38 | 0x40))}};
    for (const Case& c : cases) {
        raxWrite(gtlRegister(GTL_ProbeComp), 0, 0, c.probeComp, nullptr);
        raxWrite(gtlRegister(GTL_NCVR), 0, 0, c.ncvr, nullptr);
        ASSERT_TRUE(eventually([&] { return acqprocSimCommands().back() == Bytes{0x20, c.byte}; }))
            << c.ncvr << " " << c.probeComp;
        EXPECT_EQ(c.byte, cvrCommand[1]);
    }
    raxWrite(gtlRegister(GTL_ProbeComp), 0, 0, 0, nullptr);
}

// The settle wait is bounded: the power-up handler that restores the voltages runs in
// the receiver task and needs the lock a waiting writer holds, and the rebooted
// co-processor never reports the change it lost.
TEST_F(DacDevice, RebootDuringASettleWaitFailsTheWaitAndStillRestoresTheVoltages)
{
    const int savedTimeout = acvsSettleTimeoutTicks;
    acvsSettleTimeoutTicks = 15;
    controlAcqProcReports(2, 0);   // this change is never reported settled
    ASSERT_TRUE(eventually([] { return (acqprocSimReportMask() & 4) == 0; }));

    std::atomic<int> result{1};
    std::function<void()> writer = [&] {
        raxWrite(dacRegister(DAC_ProbeOffset), 0, 0, 0x456, nullptr);   // waits in its commit
        result = waitForStableACVS();
    };
    size_t before = acqprocSimCommands().size();
    TASK_ID tid = fwtest::spawnFunction("tAcvsWait", &writer);
    ASSERT_NE(ERROR, tid);
    ASSERT_TRUE(eventually([&] { return acvsCommandsSince(before).size() == 1; }));
    rebootAcqProc();   // while the writer's commit waits
    EXPECT_EQ(0, vxsimTaskWait(tid, 5000)) << "the writer is not held for ever";
    EXPECT_EQ(-1, result.load()) << "its second wait got no report either";
    ASSERT_TRUE(eventually([&] { return acvsCommandsSince(before).size() == 10; }))
        << "the receiver restored the voltages once the wait let go";
    EXPECT_EQ((std::pair<int, int>{5, 0x456}), acvsCommandsSince(before).at(4)) << "restored";
    EXPECT_EQ(0x456, acqprocSimDacValue(5));
    bool reported = false;
    for (const std::string& line : logs->lines())
        reported = reported ||
                   line == "Acq processor did not report the analog control voltages settled.\n";
    EXPECT_TRUE(reported);

    // The receiver still dispatches: with settle reports on, a change settles again.
    acvsSettleTimeoutTicks = savedTimeout;
    controlAcqProcReports(2, 1);
    ASSERT_TRUE(eventually([] { return (acqprocSimReportMask() & 4) != 0; }));
    raxWrite(dacRegister(DAC_ProbeOffset), 0, 0, 0x800, nullptr);
    EXPECT_TRUE(isStable());
}

}  // namespace
