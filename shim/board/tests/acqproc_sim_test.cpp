// The simulated co-processor, driven through the UART registers at the board's Super
// I/O address as the processor sees them.
#include "acqproc_sim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "acqboard.h"
#include "boardsim.h"
#include "intLib.h"
#include "pc87560.h"
#include "sysLib.h"
#include "uart16550.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<UINT8>;

constexpr UINT32 kUart = 0xFE0002F8;
constexpr UINT32 kResetWord = ACQBOARD_GTL_BASE + 4 * 252;

std::atomic<int> interrupts{0};
void countInterrupt(_Vx_usr_arg_t) { ++interrupts; }

void holdReset(bool on)
{
    acqboardBusStore(kResetWord, on ? __builtin_bswap32(8) : 0);
}

class AcqProcSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        acqprocSimInstall();
        holdReset(false);
        acqprocSimReset();
        sysBusWrite8(kUart + UART_IIR_FCR, 0x87);
        sysBusWrite8(kUart + UART_IIR_FCR, 0x81);
        drain();
    }

    void send(const Bytes& bytes)
    {
        for (UINT8 b : bytes) {
            while (!(sysBusRead8(kUart + UART_LSR) & 0x20))
                std::this_thread::sleep_for(100us);
            sysBusWrite8(kUart + UART_RBR_THR, b);
        }
    }

    // The next n bytes from the co-processor (fewer after 2 s of silence).
    Bytes receive(size_t n, std::chrono::milliseconds patience = 2000ms)
    {
        Bytes got;
        auto end = std::chrono::steady_clock::now() + patience;
        while (got.size() < n && std::chrono::steady_clock::now() < end) {
            if (sysBusRead8(kUart + UART_LSR) & 1)
                got.push_back(sysBusRead8(kUart + UART_RBR_THR));
            else
                std::this_thread::sleep_for(100us);
        }
        return got;
    }

    void drain() { receive(1000, 20ms); }

    // Until the UART has shifted out every byte sent, so the co-processor has had
    // them all (its link runs on its own thread, late on a loaded host).
    void awaitSent()
    {
        for (int k = 0; k < 20000 && !(sysBusRead8(kUart + UART_LSR) & 0x40); ++k)
            std::this_thread::sleep_for(100us);
        ASSERT_TRUE(sysBusRead8(kUart + UART_LSR) & 0x40);
    }
};

TEST_F(AcqProcSim, AnswersQueriesAndReportsAsTheProtocolSays)
{
    send({0xA0});
    EXPECT_EQ((Bytes{0xF1, 0x59}), receive(2));

    Bytes rom(600);
    for (size_t k = 0; k < rom.size(); ++k)
        rom[k] = static_cast<UINT8>(k * 7);
    acqprocSimSetProbeRom(2, rom);
    send({0x62, 0x51, 0x80, 20});   // block 1, offset 0x80: bytes 384.. of the ROM
    Bytes reply = receive(22);
    ASSERT_EQ(22u, reply.size());
    EXPECT_EQ(0xF0, reply[0]);
    EXPECT_EQ(20, reply[1]);
    EXPECT_EQ(Bytes(rom.begin() + 384, rom.begin() + 404), Bytes(reply.begin() + 2, reply.end()));
    send({0x62, 0x50, 0x00, 3});
    EXPECT_EQ((Bytes{0xF3, rom[0], rom[1], rom[2]}), receive(4));
    send({0x60, 0x50, 0x00, 1});   // another port's ROM
    EXPECT_EQ((Bytes{0xF1, 0xFF}), receive(2));

    acqprocSimSetProbeCode(3, 0x2A);
    send({0xE3});
    EXPECT_EQ((Bytes{0x93, 0x2A}), receive(2));

    send({0x41, 0x50, 2, 0xAB, 0xCD});
    EXPECT_EQ((Bytes{0xE4, 0x00}), receive(2));
    EXPECT_EQ((Bytes{0xAB, 0xCD}), acqprocSimProbeBusWrites(1));

    send({0x75, 0x13, 0x05, 0x40});   // report kind 2 on, then DAC 5 := 0x403
    EXPECT_EQ((Bytes{0xD0}), receive(1));
    EXPECT_EQ(0x403, acqprocSimDacValue(5));
    EXPECT_EQ(0x04, acqprocSimReportMask());
    EXPECT_EQ(8u, acqprocSimCommands().size());
}

TEST_F(AcqProcSim, FaultSettings)
{
    acqprocSimAnswerWithStatus(6, 0x20, 2);
    for (int k = 0; k < 2; ++k) {
        send({0x60, 0x50, 0x00, 1});
        EXPECT_EQ((Bytes{0xE6, 0x20}), receive(2));
    }
    send({0x60, 0x50, 0x00, 1});
    EXPECT_EQ((Bytes{0xF1, 0xFF}), receive(2));

    acqprocSimReplaceNextReply({0xF3, 1, 2, 3});
    send({0xA0});
    EXPECT_EQ((Bytes{0xF3, 1, 2, 3}), receive(4));

    acqprocSimHoldReplies(1);
    send({0xA0});
    EXPECT_TRUE(receive(1, 50ms).empty());
    send({0xF0});
    EXPECT_EQ((Bytes{0xF1, 0x59}), receive(2));
    EXPECT_EQ(1, acqprocSimNudges());

    acqprocSimSetSilent(true);
    send({0xA0, 0xE0});
    EXPECT_TRUE(receive(1, 50ms).empty());
}

// The accessory side: register devices by address, the interrupt lines and codes the
// back door plugs (reported while probe reports are on), read faults, and the
// attenuation the plugged probe puts before the front end.
TEST_F(AcqProcSim, AccessoryDevicesLinesAndFaults)
{
    send({0x41, 0x20, 1, 0xF5});   // expander 0x40 on port 1
    EXPECT_EQ((Bytes{0xE4, 0x00}), receive(2));
    EXPECT_EQ(0xF5, acqprocSimIicWritten(1, 0x40));
    EXPECT_EQ(-1, acqprocSimIicWritten(0, 0x40));
    send({0x51, 0x20});
    EXPECT_EQ((Bytes{0xF1, 0xF5}), receive(2));
    acqprocSimSetIicByte(1, 0x42, 0x3C);   // an input port
    send({0x51, 0x21});
    EXPECT_EQ((Bytes{0xF1, 0x3C}), receive(2));
    acqprocSimSetProbeRom(1, {0x2D, 1, 2});
    send({0x51, 0x50});   // a byte read of the memory is its first byte
    EXPECT_EQ((Bytes{0xF1, 0x2D}), receive(2));

    acqprocSimFailProbeReads(1, 2);
    send({0x51, 0x21, 0x61, 0x50, 0x00, 1});
    EXPECT_EQ((Bytes{0xE5, 0x10, 0xE6, 0x10}), receive(4));
    acqprocSimUnstableFirstByte(1, 2);
    send({0x61, 0x50, 0x00, 1, 0x61, 0x50, 0x00, 1, 0x61, 0x50, 0x00, 1});
    EXPECT_EQ((Bytes{0xF1, 0x2F, 0xF1, 0x2E, 0xF1, 0x2D}), receive(6));

    // Lines and codes: silent until probe reports (kind 0) are switched on.
    acqprocSimSetProbeInterrupt(2, 1);
    EXPECT_TRUE(receive(1, 50ms).empty());
    send({0x71});
    awaitSent();
    acqprocSimToggleProbeInterrupt(2);
    EXPECT_EQ((Bytes{0x98, 0x00}), receive(2));
    acqprocSimToggleProbeInterrupt(3);
    EXPECT_EQ((Bytes{0x98, 0x80}), receive(2));
    EXPECT_EQ(0x80, acqprocSimProbeInterruptWord());
    acqprocSimSetProbeInterrupt(3, 1);   // no change, no report
    EXPECT_TRUE(receive(1, 50ms).empty());

    struct Case {
        Bytes rom;
        int code;
        double attenuation;
    } cases[] = {
        {{}, 14, 10.0},      // level 1 by its code
        {{}, 3, 0.01},       // "X100" is a gain of 100
        {{}, 51, 1.0},       // nothing plugged
        // A level-2 record's scale 0.2 (bytes 2..5, least significant first).
        {{40, 0x40, 0xCD, 0xCC, 0x4C, 0x3E}, 12, 5.0},
        // A description: configuration block, then a block with a scale record of 0.5.
        {{5, 3, 0x31, 0xFF, 0x7F, 8, 6, 16, 0, 0, 0, 0x3F, 0x00, 0}, 12, 2.0},
    };
    for (const Case& c : cases) {
        acqprocSimSetProbeRom(0, c.rom);
        acqprocSimPlugCode(0, c.code);
        EXPECT_EQ((Bytes{0x90, static_cast<UINT8>(c.code)}), receive(2));
        EXPECT_NEAR(c.attenuation, acqprocSimProbeAttenuation(0), 1e-6 * c.attenuation) << c.code;   // single floats
    }
    acqprocSimPlugCode(0, 1);   // the identify button leaves the probe as it is
    EXPECT_DOUBLE_EQ(2.0, acqprocSimProbeAttenuation(0));
    acqprocSimReset();
    EXPECT_DOUBLE_EQ(1.0, acqprocSimProbeAttenuation(0));
}

TEST_F(AcqProcSim, ResetLineSilencesItAndItsReleaseBringsThePowerUpReport)
{
    send({0x73});
    awaitSent();
    ASSERT_TRUE(receive(1, 20ms).empty());
    EXPECT_EQ(0x02, acqprocSimReportMask());
    int boots = acqprocSimBoots();
    holdReset(true);
    std::this_thread::sleep_for(10ms);
    send({0xA0});
    awaitSent();   // heard while the line is held, before it is let go
    EXPECT_TRUE(receive(1, 50ms).empty());
    acqprocSimSetPowerUpStatus(3);
    holdReset(false);
    EXPECT_EQ((Bytes{0x83}), receive(1));
    EXPECT_EQ(boots + 1, acqprocSimBoots());
    EXPECT_EQ(0, acqprocSimReportMask());   // the reports start off after a reset
    send({0xA0});
    EXPECT_EQ((Bytes{0xF1, 0x59}), receive(2));
}

// Every access to the UART follows the reset line as well as the co-processor's own
// clock does. Readers that took the line's level before a move must not apply it
// after a reader that saw the move: that would put the booted co-processor back into
// reset and boot it a second time (its settings lost, a second power-up report).
TEST_F(AcqProcSim, ConcurrentUartAccessesFollowTheResetLineInItsOrder)
{
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int k = 0; k < 4; ++k)
        readers.emplace_back([&] {
            while (!stop.load())
                sysBusRead8(kUart + UART_MSR);
        });
    const int boots = acqprocSimBoots();
    constexpr int kPulses = 300;
    for (int k = 0; k < kPulses; ++k) {
        // Each edge is seen by this access at the latest, so every pulse boots once.
        holdReset(true);
        sysBusRead8(kUart + UART_MSR);
        holdReset(false);
        sysBusRead8(kUart + UART_MSR);
        std::this_thread::sleep_for(100us);
    }
    stop.store(true);
    for (std::thread& t : readers)
        t.join();
    std::this_thread::sleep_for(20ms);   // the clock's last look at the line
    EXPECT_EQ(boots + kPulses, acqprocSimBoots()) << "one boot per release of the line";
    drain();
}

// The clock reference report (kind 12: 0xC0 lost, 0xC1 locked) goes out only while
// report kind 1 is switched on.
TEST_F(AcqProcSim, ClockReferenceReportsFollowTheirSwitch)
{
    auto maskBecomes = [](UINT8 mask) {
        for (int k = 0; k < 2000 && acqprocSimReportMask() != mask; ++k)
            std::this_thread::sleep_for(1ms);
        return acqprocSimReportMask() == mask;
    };
    EXPECT_EQ(0, acqprocSimReportReference(0));
    EXPECT_TRUE(receive(1, 50ms).empty());
    send({0x73});
    ASSERT_TRUE(maskBecomes(0x02));
    EXPECT_EQ(1, acqprocSimReportReference(0));
    EXPECT_EQ((Bytes{0xC0}), receive(1));
    EXPECT_EQ(1, acqprocSimReportReference(5));
    EXPECT_EQ((Bytes{0xC1}), receive(1));
    send({0x72});
    ASSERT_TRUE(maskBecomes(0x00));
    EXPECT_EQ(0, acqprocSimReportReference(1));
    EXPECT_TRUE(receive(1, 50ms).empty());
}

TEST_F(AcqProcSim, RoutedUartRaisesItsVector)
{
    ASSERT_EQ(OK, intConnect(15, countInterrupt, 0));
    ASSERT_EQ(OK, pc87560IntRoute(1, 15, 0));
    EXPECT_EQ(-1, pc87560SourceVector(1));
    ASSERT_EQ(OK, pc87560IntRoute(1, 15, 1));
    EXPECT_EQ(15, pc87560SourceVector(1));
    sysBusWrite8(kUart + UART_IER, 1);
    int before = interrupts.load();
    send({0xA0});
    for (int k = 0; k < 200 && interrupts.load() == before; ++k)
        std::this_thread::sleep_for(1ms);
    EXPECT_GT(interrupts.load(), before);   // the reply timed out below the trigger level
    EXPECT_EQ(0x0C, sysBusRead8(kUart + UART_IIR_FCR) & 0x0F);
    EXPECT_EQ((Bytes{0xF1, 0x59}), receive(2));
    sysBusWrite8(kUart + UART_IER, 0);
    ASSERT_EQ(OK, pc87560IntRoute(1, 15, 0));
    EXPECT_EQ(-1, pc87560SourceVector(1));

    boardsimSetBoardId(0x55);   // that board sees level 4 at vector 0x24
    ASSERT_EQ(OK, pc87560IntRoute(1, 4, 1));
    EXPECT_EQ(0x24, pc87560SourceVector(1));
    ASSERT_EQ(OK, pc87560IntRoute(1, 4, 0));
    boardsimSetBoardId(7);
}

}  // namespace
