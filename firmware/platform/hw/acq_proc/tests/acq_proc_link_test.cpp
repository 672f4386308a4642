// The co-processor link against the simulated co-processor behind the simulated
// UART: line set-up, replies and their decoding, retries with reboots, report
// dispatch, the restored report kinds, and recovery from a silent co-processor and
// from bad frames.
#include "platform/hw/acq_proc_link.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "acqproc_sim.h"
#include "pc87560.h"
#include "semLib.h"
#include "tickLib.h"
#include "uart16550.h"

#include "diagnostics/event_logger.h"
#include "platform/hw/acq_proc_driver.h"
#include "platform/tests/run_in_task.h"
#include "vertical/probe_monitor.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<UINT8>;

// Created once by the environment and shared by the whole run, so a test clears it instead of
// replacing it.
fwtest::LogCapture* logs = nullptr;

// One-time set-up for the whole program. The simulated co-processor must be in place before
// acqProcInstall, which starts talking to it. The link and the probe monitor then live on through
// the tests, so whatever a test changes in them is still there for the next one.
class LinkEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        logs = new fwtest::LogCapture;
        acqprocSimInstall();
        acqprocSimReset();
        acqProcInstall();
        theProbeMonitor = new ProbeMonitor;
    }
};
// Registration during static initialization gets SetUp run before the first test. GoogleTest takes
// ownership of the object, so it must not be deleted here.
const auto* environment = ::testing::AddGlobalTestEnvironment(new LinkEnvironment);

// Polls for a line containing the text, because the link logs from its own tasks and the line may
// arrive after the call under test returned. The body runs before the deadline is looked at, so
// the log is searched at least once. A check that a text is absent costs the whole patience, hence
// the shorter value passed for those.
bool logged(const std::string& text, std::chrono::milliseconds patience = 2000ms)
{
    auto end = std::chrono::steady_clock::now() + patience;
    do {
        for (const std::string& line : logs->lines())
            if (line.find(text) != std::string::npos)
                return true;
        std::this_thread::sleep_for(5ms);
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

// Waits up to 2000 naps of 1 ms for the condition. The condition is evaluated once more for the
// result, so it must stay true once it has become true and must have no side effects.
template <typename F>
bool eventually(F cond)
{
    for (int k = 0; k < 2000 && !cond(); ++k)
        std::this_thread::sleep_for(1ms);
    return cond();
}

// The framed commands the co-processor heard since `from`.
std::vector<Bytes> commandsSince(size_t from)
{
    std::vector<Bytes> all = acqprocSimCommands();
    // The clamp yields an empty list, not an iterator past the end, when the simulator's list is
    // shorter than the remembered size.
    return std::vector<Bytes>(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
}

// Gives each test a reset simulator, an empty log and a new event log, but the same installed
// link. Tests that change handlers, interrupt routing or report kinds therefore have to put them
// back themselves.
class AcqProcLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        acqprocSimReset();
        logs->clear();
        const char* base = std::getenv("MVL_TEST_TMP");
        // Process id and test name keep the directories of test programs running side by side
        // apart.
        dir = std::filesystem::path(base ? base : "/tmp") /
              ("acq_proc_link_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Opened after the directory was emptied, so no entry of an earlier run can show up in
        // events().
        EventLoggerPtr = new EventLogger((dir.string() + "/").c_str());
    }
    void TearDown() override
    {
        // The logger goes before the directory that holds its files.
        delete EventLoggerPtr;
        EventLoggerPtr = nullptr;
        std::filesystem::remove_all(dir);
    }

    std::vector<std::string> events()
    {
        std::vector<std::string> texts;
        for (int k = 0; k < EventLoggerPtr->numberOfLogEntries(); ++k)
            texts.emplace_back(EventLoggerPtr->logEntryAt(k).text);
        return texts;
    }

    std::filesystem::path dir;
};

// These are the values of the default board; board 0x55 gets divisor 38 and vector 0x24 instead.
// In 16550 terms, line control 3 is eight data bits, no parity and one stop bit, and interrupt
// enable 3 turns on the receive and transmit interrupts.
TEST_F(AcqProcLink, LineIsSetUpForTheBoardAndTheCoProcessorAnswers)
{
    Uart16550& uart = acqprocSimUart();
    EXPECT_EQ(3, uart.divisor());
    EXPECT_EQ(3, uart.lineControl());
    EXPECT_EQ(0x81, uart.fifoControl());
    EXPECT_EQ(3, uart.interruptEnable());
    EXPECT_EQ(15, pc87560SourceVector(1));
    EXPECT_NE(0, acqProcMonitor);
    EXPECT_EQ(1, waitForAcqProc());
    EXPECT_TRUE(events().empty());
}

// In a reply's first byte, a high nibble of 0xF marks data with the length in the low nibble, and
// 0xE marks a status for the command in the low nibble. A positive reply size demands exactly that
// many bytes, while a negative one accepts up to its magnitude.
TEST_F(AcqProcLink, RepliesAreDecodedByKindAndLength)
{
    Bytes rom(64);
    for (size_t k = 0; k < rom.size(); ++k)
        rom[k] = static_cast<UINT8>(0x30 + k);
    acqprocSimSetProbeRom(1, rom);
    // The high nibble 6 is the read command and the low nibble 1 the probe. 0x50 is the bus
    // address 0xA0 shifted right by one, followed by the offset and the count.
    const UINT8 read20[] = {0x61, 0x50, 0x00, 20};
    UINT8 reply[RECV_BUFFER_LENGTH] = {};

    // A long reply: 0xF0, 20, then 20 bytes.
    EXPECT_EQ(20, queryAcqProc(read20, 4, reply, 20));
    EXPECT_EQ(Bytes(rom.begin(), rom.begin() + 20), Bytes(reply, reply + 20));
    EXPECT_EQ(20, queryAcqProc(read20, 4, reply, -30));   // up to 30 accepted

    // None of these answers may cause a retry or a reboot: a wrong length fails at once, and the
    // statuses 0x10 and 0x00 count as acknowledged. 0xF3 carries three bytes, one too many both
    // for size 2 and for size -2.
    struct Case {
        Bytes answer;
        int replySize;
        int result;
        const char* line;   // logged, or null
    } cases[] = {
        {{0xF3, 1, 2, 3}, 2, ACQP_FAILED, "Bad message length: 2 expected, 3 gotten.\n"},
        {{0xF3, 1, 2, 3}, -2, ACQP_FAILED, "Too many bytes received for 2-byte buffer: 3\n"},
        {{0xF2, 7, 8}, -2, 2, nullptr},
        {{0xE6, 0x10}, 2, ACQP_ACKNOWLEDGED, nullptr},
        {{0xE6, 0x00}, 2, ACQP_ACKNOWLEDGED, nullptr},
    };
    for (const Case& c : cases) {
        logs->clear();
        int boots = acqprocSimBoots();
        size_t before = acqprocSimCommands().size();
        acqprocSimReplaceNextReply(c.answer);
        EXPECT_EQ(c.result, queryAcqProc(read20, 4, reply, c.replySize)) << int(c.answer[0]);
        EXPECT_EQ(1u, commandsSince(before).size()) << "no retry";
        EXPECT_EQ(boots, acqprocSimBoots());
        if (c.line)
            EXPECT_TRUE(logged(c.line)) << c.line;
        else
            EXPECT_FALSE(logged("Error in", 50ms));
    }
    // Left by the 0xF2 reply; the two status replies after it must not touch the caller's buffer.
    EXPECT_EQ((Bytes{7, 8}), Bytes(reply, reply + 2));

    // A long reply beyond the reply buffer is never stored past it and fails.
    Bytes huge = {0xF0, 200};
    // Two header bytes plus the 200 announced data bytes.
    huge.resize(202, 0x5A);
    acqprocSimReplaceNextReply(huge);
    std::memset(reply, 0, sizeof reply);
    // Size -255 would let the caller accept 200 bytes, so the failure comes from the link's own
    // limit. The query after it shows that the surplus bytes were swallowed and framing is intact.
    EXPECT_EQ(ACQP_FAILED, queryAcqProc(read20, 4, reply, -255));
    EXPECT_EQ(1, waitForAcqProc());
}

// A command gets three attempts with a reboot between them. Two error answers therefore cost two
// reboots and the third attempt succeeds; three error answers also cost two reboots, but the query
// fails.
TEST_F(AcqProcLink, ErrorStatusRebootsAndRetriesThenGivesUp)
{
    const UINT8 read3[] = {0x60, 0x50, 0x00, 3};
    UINT8 reply[3];
    int boots = acqprocSimBoots();
    acqprocSimAnswerWithStatus(6, 0x20, 2);
    EXPECT_EQ(3, queryAcqProc(read3, 4, reply, 3));
    EXPECT_EQ(boots + 2, acqprocSimBoots());
    EXPECT_TRUE(logged("Error in `6' command: 0x20\n"));
    EXPECT_TRUE(events().empty());

    logs->clear();
    boots = acqprocSimBoots();
    acqprocSimAnswerWithStatus(6, 0x20, 3);
    EXPECT_EQ(ACQP_FAILED, queryAcqProc(read3, 4, reply, 3));
    EXPECT_EQ(boots + 2, acqprocSimBoots());   // reboots only between attempts
    EXPECT_TRUE(logged("Too many retries to send 0x60 message.\n"));
    // The event log hears of it only when the link gives up; the retries that led to success above
    // left it empty.
    EXPECT_EQ(std::vector<std::string>{"Too many retries of acq proc message"}, events());
}

// Kind k is switched on by the command 0x71 + 2k, so kinds 1 to 4 give 0x73, 0x75, 0x77 and 0x79.
// Before the reboot the co-processor has bits 1, 2 and 4 set, 0x16. Kind 3, requested with the
// value 2, was sent as off but is remembered, so the reboot turns it on as well and the mask
// becomes 0x1E.
TEST_F(AcqProcLink, ReportKindsComeBackOnInKindOrderAfterAReboot)
{
    controlAcqProcReports(4, 1);
    controlAcqProcReports(1, 1);
    controlAcqProcReports(3, 2);   // kept in the mask, sent as "off"
    controlAcqProcReports(2, 1);
    // The commands must have arrived before the list is measured, or late ones would be counted as
    // part of the restoration.
    ASSERT_TRUE(eventually([] { return acqprocSimReportMask() == 0x16; }));
    size_t before = acqprocSimCommands().size();
    rebootAcqProc();
    std::vector<Bytes> after = commandsSince(before);
    EXPECT_EQ((std::vector<Bytes>{{0x73}, {0x75}, {0x77}, {0x79}}), after);
    EXPECT_EQ(0x1E, acqprocSimReportMask());
    EXPECT_TRUE(logged("(Re)starting Acq Processor\n"));
    EXPECT_TRUE(events().empty());
    // The link remembers the kinds beyond this test, and a reboot in a later one would send them
    // again.
    for (UINT8 kind = 1; kind <= 4; ++kind)
        controlAcqProcReports(kind, 0);
    ASSERT_TRUE(eventually([] { return acqprocSimReportMask() == 0; }));
}

TEST_F(AcqProcLink, MissingOrBadPowerUpReportGoesToTheEventLog)
{
    acqprocSimSetPowerUpStatus(5);
    rebootAcqProc();
    // Back to a good status, so that the second failure can only come from the silence.
    acqprocSimSetPowerUpStatus(0);
    acqprocSimSetSilent(true);
    rebootAcqProc();
    EXPECT_EQ((std::vector<std::string>{"Acq processor powerup failure", "Acq processor powerup failure"}),
              events());
    EXPECT_TRUE(logged("Acq processor powerup failure!\n"));
    acqprocSimSetSilent(false);
    rebootAcqProc();
    // Still two: a good power-up adds no event.
    EXPECT_EQ(2u, events().size());
    EXPECT_EQ(1, waitForAcqProc());
}

// 300 bytes are split into 128 + 128 + 44. The third chunk starts at offset 256, which no longer
// fits the offset byte, so the address byte moves from 0x50 to 0x51 and the offset restarts at 0.
TEST_F(AcqProcLink, ProbeRomReadsInChunksOf128)
{
    Bytes rom(512);
    // The second 256 bytes differ from the first, for example byte 0 is 0x00 and byte 256 is 0x5A,
    // so a read that failed to advance the address byte would be noticed.
    for (size_t k = 0; k < rom.size(); ++k)
        rom[k] = static_cast<UINT8>(k ^ (k >> 8) * 0x5A);
    acqprocSimSetProbeRom(2, rom);
    Bytes buffer(300);
    size_t before = acqprocSimCommands().size();
    EXPECT_TRUE(acqProcDriver->readProbeROM(2, buffer.data(), 300, 0xA0));
    EXPECT_EQ((std::vector<Bytes>{{0x62, 0x50, 0x00, 128}, {0x62, 0x50, 0x80, 128}, {0x62, 0x51, 0x00, 44}}),
              commandsSince(before));
    EXPECT_EQ(Bytes(rom.begin(), rom.begin() + 300), buffer);
    EXPECT_TRUE(acqProcDriver->readProbeROM(2, buffer.data(), 0, 0xA0));

    // A chunk answered without data ends the read.
    before = acqprocSimCommands().size();
    // Status 0x10 is an acknowledgement, not an error, so there is no retry; but it brings no
    // data, and the remaining two chunks are not requested.
    acqprocSimAnswerWithStatus(6, 0x10, 1);
    EXPECT_FALSE(acqProcDriver->readProbeROM(2, buffer.data(), 300, 0xA0));
    EXPECT_EQ(1u, commandsSince(before).size());
}

TEST_F(AcqProcLink, ProbeBusWritesTellAcknowledgedFromFailed)
{
    Bytes data(18, 0x11);
    size_t before = acqprocSimCommands().size();
    // 18 bytes are refused before anything is sent.
    EXPECT_FALSE(acqProcDriver->writeBytes(1, 0xA0, 18, data.data()));
    EXPECT_TRUE(commandsSince(before).empty());

    EXPECT_TRUE(acqProcDriver->writeBytes(1, 0xA0, 3, data.data()));
    EXPECT_EQ((std::vector<Bytes>{{0x41, 0x50, 3, 0x11, 0x11, 0x11}}), commandsSince(before));
    EXPECT_EQ(Bytes(3, 0x11), acqprocSimProbeBusWrites(1));

    // Three error answers use up all three attempts; with two, the write would still succeed.
    acqprocSimAnswerWithStatus(4, 0x30, 3);
    EXPECT_FALSE(acqProcDriver->writeBytes(1, 0xA0, 2, data.data()));

    // The same value, 0x40, signals an interrupt of probe 2 and not of probe 1.
    EXPECT_TRUE(acqProcDriver->extractProbeInterruptFrom(2, 0x40));
    EXPECT_FALSE(acqProcDriver->extractProbeInterruptFrom(1, 0x40));
}

// Atomic because the receiver task counts while the test thread reads.
std::atomic<int> kind11Reports{0};
SEM_ID kind12Gate = nullptr;
void countKind11(UINT8*) { ++kind11Reports; }
// Holds the receiver task inside a handler until the test gives the semaphore, so that reports
// pile up behind it.
void blockKind12(UINT8*) { semTake(kind12Gate, WAIT_FOREVER); }

// The high nibble of a report's first byte selects its handler. A report without a handler is
// logged and nothing more, but an illegal prefix also marks a communication failure, which
// acqProcCommFailure clears as it reports it: the second call returns false.
TEST_F(AcqProcLink, ReportsReachTheirHandlersInTheReceiverTask)
{
    acqprocSimSetProbeCode(2, 0x27);
    acqProcDriver->requestProbeCode(2);
    // The monitor's semaphore tells the code is stored, as it tells the monitor's work.
    ASSERT_EQ(OK, semTake(theProbeMonitor->changeSemaphore(), 5 * sysClkRateGet()));
    EXPECT_EQ(0x27, theProbeMonitor->probecodeAt(2));

    acqprocSimSend({0x65, 0x42});
    EXPECT_TRUE(logged("Unexpected error returned from '0x5' command: 0x42.\n"));
    acqprocSimSend({0x70, 0x01});
    EXPECT_TRUE(logged("No handler installed for Acq proc event 0x7\n"));
    EXPECT_FALSE(acqProcCommFailure());
    acqprocSimSend({0x30});
    EXPECT_TRUE(logged("Illegal message prefix 0x3 received.\n"));
    EXPECT_TRUE(logged("No handler installed for Acq proc event 0x3\n"));
    EXPECT_TRUE(acqProcCommFailure());
    EXPECT_FALSE(acqProcCommFailure());

    // Command 7 switches report kinds and expects no reply, so an error status for it has no
    // waiting query to wake and is just logged.
    acqprocSimSend({0xE7, 0x20});
    EXPECT_TRUE(logged("Error returned for non-query command #7\n"));
    acqprocSimSend({0xF1, 0x00});
    EXPECT_TRUE(logged("Unexpected 2-byte \"0xf1\" message\n"));
    EXPECT_EQ(1, waitForAcqProc());   // nobody was woken by either

    AcqMsgHandler previous = installAcqMsgHandler(13, countKind11);
    // Installing returns the handler that was replaced, so this line both restores the old one and
    // proves the first call took effect.
    EXPECT_EQ(countKind11, installAcqMsgHandler(13, previous));
    // Kind 13 is the highest accepted. The call with 14 does not finish, so it runs in a task of
    // its own: the wait reports 1, where a task that ended gives 0, and the task is then deleted.
    std::function<void()> tooHigh = [] { installAcqMsgHandler(14, countKind11); };
    TASK_ID tid = fwtest::spawnFunction("tHandler14", &tooHigh);
    EXPECT_EQ(1, vxsimTaskWait(tid, 3000));
    taskDelete(tid);
}

// Kind 12 blocks the receiver task, so the 200 reports after it need 400 bytes of ring, more than
// there is. Dropping half a report would shift the framing of what follows; the single report sent
// at the end must therefore raise the count by exactly one.
TEST_F(AcqProcLink, FullReportRingDropsWholeReportsAndKeepsTheFraming)
{
    kind12Gate = semCCreate(SEM_Q_FIFO, 0);
    AcqMsgHandler old11 = installAcqMsgHandler(11, countKind11);
    AcqMsgHandler old12 = installAcqMsgHandler(12, blockKind12);
    kind11Reports = 0;
    acqprocSimSend({0xC0});
    Bytes flood(200, 0xB0);   // one-byte reports, two bytes each in the ring
    acqprocSimSend(flood);
    // The flood must have passed the UART before the gate opens, otherwise the receiver would make
    // room and nothing might be dropped.
    ASSERT_TRUE(eventually([] { return acqprocSimUart().unsentToReceiver() == 0; }));
    std::this_thread::sleep_for(20ms);
    semGive(kind12Gate);
    ASSERT_TRUE(eventually([] { return kind11Reports.load() >= 80; }));
    // Lets the last deliveries finish, since the exact count is compared below.
    std::this_thread::sleep_for(20ms);
    int delivered = kind11Reports.load();
    EXPECT_LT(delivered, 200);
    EXPECT_EQ(1, waitForAcqProc());
    acqprocSimSend({0xB0});
    EXPECT_TRUE(eventually([&] { return kind11Reports.load() == delivered + 1; }));
    installAcqMsgHandler(11, old11);
    installAcqMsgHandler(12, old12);
}

// The length byte 5 is rejected and logged as 6 bytes. No data follows it, so a link that waited
// for more would swallow the start of the next reply; the query at the end shows it does not.
TEST_F(AcqProcLink, BadVariableLengthEndsTheMessageAndTheLinkGoesOn)
{
    acqprocSimReplaceNextReply({0xF0, 0x05});
    UINT8 reply[8];
    const UINT8 alive = 0xA0;
    EXPECT_EQ(ACQP_FAILED, queryAcqProc(&alive, 1, reply, 1));
    EXPECT_TRUE(logged("Bad variable message length: 6 bytes\n"));
    EXPECT_EQ(1, waitForAcqProc());
}

TEST_F(AcqProcLink, OverdueReplyIsNudgedAndASilentCoProcessorIsRebooted)
{
    // The one held reply comes out with the first nudge, so the query succeeds without a reboot.
    acqprocSimHoldReplies(1);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(1, waitForAcqProc());
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1400ms);   // 90 ticks to the first nudge
    EXPECT_EQ(1, acqprocSimNudges());

    // Silent through the first attempt: its wait ends after the nudges, the
    // co-processor is rebooted and the second attempt succeeds.
    acqprocSimSetSilent(true);
    int boots = acqprocSimBoots();
    std::atomic<int> result{0};
    const size_t received = acqprocSimReceived().size();
    // The query blocks, so it runs in its own task while this thread switches the silence off.
    std::function<void()> ask = [&] { result = waitForAcqProc(); };
    TASK_ID tid = fwtest::spawnFunction("tAsk", &ask);
    // Speaking again once the query went unanswered, long before the reboot.
    ASSERT_TRUE(eventually([&] { return acqprocSimReceived().size() > received; }));
    // The co-processor has to speak again before the reboot, or its missing power-up report would
    // land in the event log, expected empty below.
    acqprocSimSetSilent(false);
    ASSERT_EQ(0, vxsimTaskWait(tid, 30000));
    EXPECT_EQ(1, result.load());
    EXPECT_EQ(boots + 1, acqprocSimBoots());
    // One nudge from the held reply above plus the full number spent on the silent attempt.
    EXPECT_EQ(1 + ACQP_MAX_NUDGES, acqprocSimNudges());
    EXPECT_TRUE(events().empty());
}

TEST_F(AcqProcLink, StuckTransmitterIsRestartedByTheWatchdog)
{
    // With its interrupt lost, the transmitter sends the first byte and no more.
    ASSERT_EQ(OK, pc87560IntRoute(1, 15, 0));
    size_t before = acqprocSimReceived().size();
    // Reading clears the flag, so the failure seen at the end is the one the watchdog raised.
    EXPECT_FALSE(acqProcCommFailure());
    const UINT8 command[3] = {0x13, 7, 0x20};
    issueAcqProcCommand(command, 3);
    // The first byte goes out whenever the sender runs; the rest wait for the
    // watchdog, a second after it.
    ASSERT_TRUE(eventually([&] { return acqprocSimReceived().size() > before; }));
    EXPECT_EQ(before + 1, acqprocSimReceived().size());
    // The route has to be back before the watchdog acts, as the remaining two bytes depend on the
    // transmit interrupt.
    ASSERT_EQ(OK, pc87560IntRoute(1, 15, 1));
    // 20 passes of 3 ticks after the last byte the watchdog raises it again.
    ASSERT_TRUE(eventually([&] { return acqprocSimReceived().size() == before + 3; }));
    // The low nibble of the first byte holds the low four bits and the third byte the rest: 0x20
    // << 4 | 3 = 0x203.
    EXPECT_EQ(0x203, acqprocSimDacValue(7));
    EXPECT_TRUE(acqProcCommFailure());
    EXPECT_EQ(3, acqprocSimUart().interruptEnable());
}

// 5 * 254 = 1270 bytes are queued, more than the ring holds, so the sender has to wait for room
// without losing any. The DAC command comes last: its value, 0x40 << 4 | 3 = 0x403, is right only
// if the order was kept and no byte went missing.
TEST_F(AcqProcLink, TransmitRingCarriesMoreThanItHolds)
{
    size_t before = acqprocSimReceived().size();
    Bytes zeros(254, 0x00);   // command 0: one byte each, no answer
    for (int k = 0; k < 5; ++k)
        issueAcqProcCommand(zeros.data(), 254);
    UINT8 dac[3] = {0x13, 5, 0x40};
    performAcqProcCommand(dac, 3);
    ASSERT_TRUE(eventually([&] { return acqprocSimReceived().size() == before + 5 * 254 + 3; }));
    EXPECT_EQ(0x403, acqprocSimDacValue(5));
}

}  // namespace
