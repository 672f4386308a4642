// The attenuator relays and their 50-ohm overload protection on the simulated board:
// coil bytes through the relay port, the overload controls, the overload interrupt
// forcing 1 MOhm, and an interrupt that arrives while a task drives the relays.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "intLib.h"
#include "platform/hw/attenuator_relays.h"
#include "platform/hw/device_table_attenuator.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_debug.h"
#include "platform/hw/rax_deferral.h"
#include "platform/hw/rax_mnemonic.h"
#include "platform/hw/system_stability.h"
#include "platform/tests/run_in_task.h"
#include "serial_trace.h"
#include "vxsim.h"

namespace {

using namespace std::chrono_literals;

constexpr UINT32 kRelayPort = 202;
constexpr int kOverloadVector = 0x70;
std::atomic<int> interruptsServed{0};

void overloadInterrupt(_Vx_usr_arg_t)
{
    serviceOverheatInterrupt();
    ++interruptsServed;
}

template <typename F>
bool eventually(F cond, std::chrono::milliseconds patience = 3000ms)
{
    auto end = std::chrono::steady_clock::now() + patience;
    while (!cond() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    return cond();
}

uint8_t coil(int gain, int termination, int coupling)
{
    return Logical2PhysicalTranslation[gain * 8 + termination * 4 + coupling];
}

// Coil bytes of each relay load (channel 1 first).
std::vector<std::vector<uint32_t>> relayLoads()
{
    std::vector<std::vector<uint32_t>> loads;
    for (const AcqboardSerialEvent& e : hwtest::runsOf(acqboardSerialTrace(), kRelayPort))
        loads.push_back(hwtest::words(e.bits, 8));
    return loads;
}

void raiseOverload(UINT32 channels)
{
    int served = interruptsServed;
    acqboardSerialSetOverload(channels);
    vxsimRaiseInterrupt(kOverloadVector);
    ASSERT_TRUE(eventually([&] { return interruptsServed > served; }));
}

class Attenuator_ : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        hwtest::prepareBoard();
        *GTL.state = 0xFFFFFFFF;   // its set-up needs the co-processor, not tested here
        intConnect(kOverloadVector, overloadInterrupt, 0);
    }
    void SetUp() override
    {
        acqboardSerialReset();
        *Attenuator.state = 0;
        initialisedFrom = timetag();
        raxInitializeDevice(&Attenuator);
    }
    void TearDown() override { RaxNormalNotDebugAccess = 0xFFFFFFFFu; }

    UINT64 initialisedFrom = 0;
};

TEST_F(Attenuator_, InitialisationSetsDcTenTimesOneMegAndDrivesTheRelaysOnce)
{
    const uint32_t c = coil(1, 0, 2);
    EXPECT_EQ((std::vector<std::vector<uint32_t>>{{c, c, c, c}}), relayLoads());
    for (int ch = 0; ch < 4; ++ch) {
        EXPECT_EQ(2, raxRead(attenuatorRegister(ATTENUATOR_Coupling), 0, ch));
        EXPECT_EQ(1, raxRead(attenuatorRegister(ATTENUATOR_Gain), 0, ch));
        EXPECT_EQ(0, raxRead(attenuatorRegister(ATTENUATOR_Termination), 0, ch));
    }
    // After the coils: overload detection off where no channel is at 50 Ohm, the
    // overload reset (processor byte order), a 50-ohm force pulse and DSTRB5 low.
    EXPECT_EQ(0xF, raxRead(gtlRegister(GTL_OVLDIS), 0, 0));
    auto outline = hwtest::outline(acqboardSerialTrace());
    auto at = std::find(outline.begin(), outline.end(), "P202:32");
    ASSERT_NE(outline.end(), at);
    std::vector<std::string> tail(at + 1, outline.end());
    ASSERT_EQ(5u, tail.size());
    EXPECT_EQ("S120=88000000", tail[1]);
    EXPECT_EQ("S254=1f", tail[2]) << "50OHMFRC high";
    EXPECT_EQ("S254=f", tail[3]) << "then low";
    EXPECT_EQ(0u, acqboardSerialLatch(ACQBOARD_STROBE_WORD) & 0x20) << "DSTRB5 low";
    EXPECT_GE(stabilityTimeTag(), initialisedFrom + TIME_BASE_HZ * 7 / 1000) << "7 ms of relay settling";
}

TEST_F(Attenuator_, OneChannelsCouplingRedrivesAllFour)
{
    acqboardSerialReset();
    raxWrite(attenuatorRegister(ATTENUATOR_Coupling), 0, 2, 1, nullptr);   // channel 3 AC
    const uint32_t c = coil(1, 0, 2);
    EXPECT_EQ((std::vector<std::vector<uint32_t>>{{c, c, coil(1, 0, 1), c}}), relayLoads());
}

TEST_F(Attenuator_, OverloadAtFiftyOhmsFallsBackToOneMegAndIsReported)
{
    raxWrite(attenuatorRegister(ATTENUATOR_Termination), 0, 1, 1, nullptr);   // channel 2
    EXPECT_EQ(0xD, raxRead(gtlRegister(GTL_OVLDIS), 0, 0)) << "detection on channel 2 only";
    EXPECT_EQ(coil(1, 1, 2), raxRead(attenuatorRegister(ATTENUATOR_AllCoils), 0, 1));

    acqboardSerialReset();
    uint64_t stable = stabilityTimeTag();
    raiseOverload(0x2 | 0x8);   // channel 4 is not at 50 Ohm: ignored
    EXPECT_EQ(0x2u, getOverheatEvents());
    const RaxRegister* termination = attenuatorRegister(ATTENUATOR_Termination);
    EXPECT_EQ(std::string("1MEG"), std::string(raxMnemonicOfRegister(termination, raxRead(termination, 0, 1)),
                                               4));
    EXPECT_EQ(coil(1, 0, 2), raxRead(attenuatorRegister(ATTENUATOR_AllCoils), 0, 1));
    const uint32_t c = coil(1, 0, 2);
    EXPECT_EQ((std::vector<std::vector<uint32_t>>{{c, c, c, c}}), relayLoads())
        << "the interrupt drove the relays itself";
    EXPECT_EQ(stable, stabilityTimeTag()) << "no settling announced at interrupt level";
    EXPECT_EQ(0xF, raxRead(gtlRegister(GTL_OVLDIS), 0, 0));

    // Once detection is off the latched lines are not events.
    int served = interruptsServed;
    acqboardSerialSetOverload(0x2);
    vxsimRaiseInterrupt(kOverloadVector);
    ASSERT_TRUE(eventually([&] { return interruptsServed > served; }));
    EXPECT_EQ(1u, relayLoads().size());
}

// Holds a task's relay drive at its OVLDIS write (a debug break), raises the overload
// there, and lets the task go on.
struct InterruptedDrive {
    std::function<void()> body;
    TASK_ID tid = 0;
    explicit InterruptedDrive(std::function<void()> write) : body(std::move(write))
    {
        raxControl(gtlRegister(GTL_OVLDIS), 0, 0, 2, 0);
        tid = fwtest::spawnFunction("tRelays", &body);
    }
    static bool heldAtBreak(fwtest::LogCapture& log, size_t breaks)
    {
        return eventually([&] {
            size_t n = 0;
            for (const std::string& line : log.lines())
                n += line.find(">> Rax Break << before writing to GTL[0]/OVLDIS[0]") == 0;
            return n >= breaks;
        });
    }
};

// An overload while a task drives the relays leaves the drive to the task, which
// drives once more: a logical update with the channel at 1 MOhm, a coil update
// with the task's own coils again; either way the channel's termination is 1 MOhm.
TEST_F(Attenuator_, OverloadDuringATasksDriveMakesTheTaskDriveAgainWithOneMeg)
{
    const uint32_t c = coil(1, 0, 2);
    const std::vector<uint32_t> coils = {c, coil(1, 1, 2), c, 0x55};
    const struct {
        const char* what;
        std::function<void()> write;
        std::vector<std::vector<uint32_t>> loads;
    } cases[] = {
        {"logical update: channel 1 AC",
         [] { raxWrite(attenuatorRegister(ATTENUATOR_Coupling), 0, 0, 1, nullptr); },
         {{coil(1, 0, 1), coil(1, 1, 2), c, c}, {coil(1, 0, 1), c, c, c}}},
        {"coil update: channel 4's coils",
         [] { raxWrite(attenuatorRegister(ATTENUATOR_AllCoils), 0, 3, 0x55, nullptr); },
         {coils, coils}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();   // each case on freshly initialised relays
        raxWrite(attenuatorRegister(ATTENUATOR_Termination), 0, 1, 1, nullptr);   // channel 2
        fwtest::LogCapture log;
        acqboardSerialReset();
        InterruptedDrive drive(k.write);
        ASSERT_TRUE(InterruptedDrive::heldAtBreak(log, 1));
        raiseOverload(0x2);
        raxDbgContinue();
        ASSERT_TRUE(InterruptedDrive::heldAtBreak(log, 2)) << "the task drives a second time";
        raxControl(gtlRegister(GTL_OVLDIS), 0, 0, 0, 0);
        raxDbgContinue();
        EXPECT_EQ(0, vxsimTaskWait(drive.tid, 3000));
        EXPECT_EQ(0x2u, getOverheatEvents());
        EXPECT_EQ(k.loads, relayLoads());
        EXPECT_EQ(0, raxRead(attenuatorRegister(ATTENUATOR_Termination), 0, 1));
    }
}

}  // namespace
