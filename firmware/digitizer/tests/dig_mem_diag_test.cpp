// The acquisition memory and clock diagnostics against the simulated board: the
// address walk and the expected block sequence, each test passing on the healthy
// board and failing with its own text under its memory fault, the clock-rate
// verdict at its limits and against a PLL off its rate, and the HF step test's
// calibration task (its result, its priority, and a task that never answers).
#include "digitizer/dig_mem_diag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "demux_acq_sim.h"
#include "demux_clock_sim.h"
#include "demux_dsp_sim.h"
#include "diag_board_fixture.h"
#include "digitizer/dig_diag.h"
#include "digitizer/phase_cal.h"
#include "platform/hw/rax_access.h"
#include "platform/inventory/hw_account.h"
#include "semLib.h"
#include "taskLib.h"
#include "vxsim.h"
#include "wdLib.h"

namespace {

using diagtest::DiagTest;
using diagtest::entry;

TEST(DigMemDiagWalk, AddressWalkVisitsTheDoublingOffsetsWithRisingData)
{
    struct Row {
        uint32_t start, end;
        int32_t steps;
        std::vector<uint32_t> hs;   // the offsets h visited
        uint16_t lastData;
        uint32_t lastAddress;
    };
    const Row rows[] = {
        {0, 4194304, 120, {0, 0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x8000, 0x10000, 0x20000, 0x40000,
                           0x80000, 0x100000, 0x200000},
         0x7878, 0x200000 + 128},
        {0, 0x100, 8, {0}, 0x0808, 128},
        {0, 0x40, 8, {0}, 0x0808, 128},   // addresses beyond the end are still visited
        {0x1000, 0x1101, 16, {0, 0x100}, 0x1010, 0x1100 + 128},
    };
    for (const Row& r : rows) {
        std::vector<uint32_t> hs;
        uint16_t lastData = 0;
        uint32_t lastAddress = 0;
        const int32_t steps = acqAddrWalk(r.start, r.end, [&](uint32_t a, uint16_t d, bool firstOfH) {
            if (firstOfH)
                hs.push_back(a - r.start);
            lastData = d;
            lastAddress = a;
            return true;
        });
        EXPECT_EQ(r.steps, steps) << r.end;
        EXPECT_EQ(r.hs, hs) << r.end;
        EXPECT_EQ(r.lastData, lastData) << r.end;
        EXPECT_EQ(r.lastAddress, lastAddress) << r.end;
    }
}

TEST(DigMemDiagWalk, ExpectedBlockSequenceRunsTheSourceBackwardsFromTheCapturedState)
{
    // State 0x1FF: bits 8 and 4 agree, so 1 is shifted in: 0x3FF, stored as 0x7F00.
    uint16_t words[511];
    const int32_t n = 0x20000;
    digExpectedBlockSequence(0x7F00, 0x0000, n, words);
    const int32_t p = (32 * n + 15) % 511;
    EXPECT_EQ(0x7F00, words[p]);
    // Each earlier word is the shift register one step further back.
    uint32_t r = 0x1FF;
    for (int32_t s = 0; s < 511; ++s) {
        const uint32_t f = ((r >> 8) & 1) == ((r >> 4) & 1) ? 1 : 0;
        r = ((r << 1) | f) & 0x1FF;
        ASSERT_EQ(static_cast<uint16_t>(((r & 0xFF) << 8) ^ 0x8000), words[(p - s + 511) % 511]) << s;
    }
    EXPECT_EQ(0x1FFu, r) << "the sequence has period 511";
}

class DigMemDiag : public diagtest::DiagBoardTest {
protected:
    void SetUp() override
    {
        demuxAcqSimReset();
        digDiagDbgPrt = 0;
        hwAccount.Acq_memActual = 0x800000;
    }
    void TearDown() override { demuxAcqSimReset(); }
};

TEST_F(DigMemDiag, MemoryTestsPassOnTheHealthyBoard)
{
    struct Row {
        const char* what;
        DiagTest test;
    };
    const Row rows[] = {
        {"data lines, entry 69", entry(69)},
        {"address lines, entry 70", entry(70)},
        {"whole memory of demux C", [](TestParams_s* p, char* t) { return digSpeedMemDiag(4, p, t); }},
    };
    for (const Row& r : rows) {
        EXPECT_EQ('P', run(r.test)) << r.what << ": " << result;
        EXPECT_STREQ("", result) << r.what;
    }
    // The address walk's last word is where it belongs.
    EXPECT_EQ(0x8080, demuxDspSimPeek(0, 0x400000 + 128)) << "eight MiB: 16 offsets, last data 0x8080";
}

TEST_F(DigMemDiag, EachMemoryTestFailsUnderItsFaultWithItsOwnText)
{
    struct Row {
        const char* what;
        std::function<void()> fault;
        DiagTest test;
        const char* text;
        const char* console;
    };
    const Row rows[] = {
        {"data bit 3 of demux B stuck high", [] { demuxDspSimSetDataBitStuck(1, 3, 1); },
         entry(69),
         "demuxB, U212, addr = 0x00001e  act/exp = 0xffff/0xfff7", nullptr},
        {"data bit 0 of demux D stuck low", [] { demuxDspSimSetDataBitStuck(3, 0, 0); },
         [](TestParams_s* p, char* t) { return digAcqMemDataDiag(8, p, t); },
         "demuxD, U412, addr = 0x00001e  act/exp = 0x7ffe/0x7fff", "acqDataConfCheck: "},
        {"address bit 9 of demux A stuck low", [] { demuxDspSimSetAddressLineStuck(0, 9, 0); },
         entry(70),
         "demuxA, U101, addr = 0x000000  act/exp = 0x1111/0x0101", "acqAddrConfCheck: "},
        {"address bits 12 and 20 of demux C shorted", [] { demuxDspSimSetAddressLinesShorted(2, 12, 20); },
         [](TestParams_s* p, char* t) { return digAcqMemAddrDiag(4, p, t); },
         "demuxC, U301, addr = 0x000000  act/exp = 0x6969/0x0101", nullptr},
        {"no memory", [] { hwAccount.Acq_memActual = 0; },
         [](TestParams_s* p, char* t) { return digAcqMemAddrDiag(1, p, t); }, "No aquisition memory found",
         "acqAddrConfCheck: No aquisition memory found\n"},
        {"data bit 12 of demux B stuck high, whole memory", [] { demuxDspSimSetDataBitStuck(1, 12, 1); },
         [](TestParams_s* p, char* t) { return digSpeedMemDiag(2, p, t); }, nullptr, "digSpeedBlockMemTest: demuxB"},
        {"not one demux", [] {}, [](TestParams_s* p, char* t) { return digSpeedMemDiag(3, p, t); }, "", nullptr},
    };
    for (const Row& r : rows) {
        demuxAcqSimReset();
        hwAccount.Acq_memActual = 0x800000;
        r.fault();
        EXPECT_EQ('F', run(r.test)) << r.what;
        if (r.text != nullptr) {
            EXPECT_STREQ(r.text, result) << r.what;
        }
        if (r.console != nullptr) {
            EXPECT_NE(std::string::npos, console.find(r.console)) << r.what << ": " << console;
        }
    }
}

TEST_F(DigMemDiag, BlockTestStopsReportingAfter48Differences)
{
    demuxDspSimSetDataBitStuck(0, 15, 1);
    EXPECT_EQ('F', run([](TestParams_s* p, char* t) { return digSpeedMemDiag(1, p, t); }));
    size_t lines = 0;
    for (size_t at = console.find("digSpeedBlockMemTest: "); at != std::string::npos;
         at = console.find("digSpeedBlockMemTest: ", at + 1))
        ++lines;
    EXPECT_EQ(48u, lines);
    EXPECT_EQ(0, std::strncmp(result, "demuxA, U1", 10)) << result;
}

TEST_F(DigMemDiag, DataCheckComparesUnderItsMask)
{
    demuxDspSimPoke(0, 6, 0xAB12);
    EXPECT_EQ('P', run([](TestParams_s* p, char* t) { return acqDataConfCheck(1, 6, 0xCD12, 0x00FF, p, t); }));
    EXPECT_STREQ("", result);
    EXPECT_EQ('F', run([](TestParams_s* p, char* t) { return acqDataConfCheck(1, 6, 0xCD13, 0x00FF, p, t); }));
    EXPECT_STREQ("demuxA, U103, addr = 0x000006  act/exp = 0x0012/0x0013", result);
}

// The ramp's ends: the first 100 samples must average the full negative swing
// (-128.0), the last 100 the full positive one (127.0), exactly; at debug level 9
// both means are logged.
TEST(DigRampAmplitude, BothEndsMustReachTheFullSwing)
{
    struct Row {
        int16_t low, high;
        int32_t verdict;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {-128, 127, 'P', {"  lower amplitude is -128.000000\n", "  upper amplitude is 127.000000\n"}},
        {0, 127, 'F',
         {"  lower amplitude is 0.000000\n", "lower amplitude is not -128.0\n", "  upper amplitude is 127.000000\n"}},
        {-128, 126, 'F',
         {"  lower amplitude is -128.000000\n", "  upper amplitude is 126.000000\n", "upper amplitude is not 127.0\n"}},
    };
    std::vector<std::string> lines;
    vxsimLogSetCapture([&](const std::string& s) { lines.push_back(s); });
    const int32_t savedLevel = digDiagDbgPrt;
    digDiagDbgPrt = 9;
    for (const Row& r : rows) {
        lines.clear();
        std::fill(acqBuffer, acqBuffer + 18000, static_cast<int16_t>(0));
        std::fill(acqBuffer, acqBuffer + 100, r.low);
        std::fill(acqBuffer + 17900, acqBuffer + 18000, r.high);
        EXPECT_EQ(r.verdict, checkRampAmplitude()) << r.low << " " << r.high;
        vxsimLogFlush();
        EXPECT_EQ(r.lines, lines) << r.low << " " << r.high;
    }
    digDiagDbgPrt = savedLevel;
    vxsimLogSetCapture(nullptr);
}

TEST(DigPllVerdict, LimitsOfTheClockRateAndOfTheProcessorRatio)
{
    // 25 ticks at 60 per second; counts give per mille = counts x 60 / 25 x 1000 / 15.625e6.
    struct Row {
        uint64_t counts;
        double ratio;   // counts x 64 ns over the tagged time
        char verbose;
        int32_t verdict;
        const char* text;
    };
    const Row rows[] = {
        {6770833, 1.0, 0, 'P', ""},   // 1040 per mille
        {6777344, 1.0, 0, 'F', "PLL speed measures 104.1 +/- 4.0 percent of nominal"},
        {6510417, 1.0, 0, 'P', ""},   // 1000
        {6250000, 1.0, 0, 'P', ""},   // 960
        {6243490, 1.0, 0, 'F', "PLL speed measures 95.9 +/- 4.0 percent of nominal"},
        {6510417, 1.06, 0, 'F', "PLL/PPC speed measures 106.0 +/- 4.0 percent of nominal"},
        {6510417, 0.94, 0, 'F', "PLL/PPC speed measures 94.0 +/- 4.0 percent of nominal"},
        {6510417, 1.0, 1, 'P', "PLL speed measures 100.0 +/- 4.0 percent of nominal"},
    };
    for (const Row& r : rows) {
        char text[kCalDiagResultBytes] = {};
        TestParams_s params{'d', 'm', 't', r.verbose, 0};
        const double seconds = static_cast<double>(r.counts) * 64e-9 / r.ratio;
        const auto tagTicks = static_cast<int32_t>(seconds * 66000000.0 / 4.0 + 0.5);
        EXPECT_EQ(r.verdict, digPllVerdict(r.counts, tagTicks, &params, text)) << r.counts << " " << r.ratio;
        EXPECT_STREQ(r.text, text) << r.counts << " " << r.ratio;
    }
}

// The timed run of 25 ticks measures the simulated PLL wherever its rate is put; the
// board counts on the tick each watchdog routine serves, so a loaded host's late
// routines do not stretch the run. The limits themselves are the verdict's (above).
TEST_F(DigMemDiag, ClockRateTestMeasuresThePllOverItsTimedRun)
{
    const struct {
        int perMille;
        int32_t verdict;
    } rows[] = {{1000, 'P'}, {1030, 'P'}, {970, 'P'}, {1050, 'F'}, {950, 'F'}, {1500, 'F'}};
    for (const auto& r : rows) {
        demuxClockSimSetRatePerMille(r.perMille);
        EXPECT_EQ(r.verdict, run(entry(61), 1)) << r.perMille << ": " << result;
        // The verbose pass shows the processor ratio, a failure the rate it measured.
        double measured = 0.0, spread = 0.0;
        ASSERT_EQ(2, std::sscanf(result, "PLL speed measures %lf +/- %lf percent of nominal", &measured, &spread))
            << result;
        EXPECT_NEAR(r.perMille / 10.0, measured, 0.3) << result;
        EXPECT_EQ(4.0, spread);
        EXPECT_EQ(0, raxRead(demuxRegister(DEMUX_RUNIGN), 1, 0));
        EXPECT_EQ(0, raxRead(demuxRegister(DEMUX_FGO), 1, 0));
    }
}

TEST_F(DigMemDiag, ClockRateTestEndsWhenTheTimedRunNeverFinishes)
{
    // The timed run's watchdog is cancelled again and again while it exists: the run
    // never ends (any cancel before its 25th tick holds it).
    std::atomic<bool> cancelled{false}, done{false};
    std::thread silencer([&] {
        while (!done) {
            if (WDOG_ID wd = wdPLLId.load(); wd != nullptr && wdCancel(wd) == OK)
                cancelled = true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const int32_t r = run([](TestParams_s* p, char* t) { return digPhaseLockLoopDiag(p, t); });
    done = true;
    silencer.join();
    ASSERT_TRUE(cancelled);
    EXPECT_EQ('F', r);
    EXPECT_STREQ("PLL timed run did not finish within 250 ticks", result);
    EXPECT_EQ(0, raxRead(demuxRegister(DEMUX_FGO), 1, 0));
    EXPECT_EQ(0, raxRead(demuxRegister(DEMUX_RUNIGN), 1, 0));
    // A later run ends its timed run again.
    run([](TestParams_s* p, char* t) { return digPhaseLockLoopDiag(p, t); });
    EXPECT_NE(0, std::strcmp("PLL timed run did not finish within 250 ticks", result)) << result;
}

// The calibration the HF step test's task runs, as a bench would replace it.
struct FakeCalibration {
    static inline std::atomic<int32_t> answer{0};
    static inline std::atomic<int32_t> priority{-1};
    static inline std::atomic<int32_t> debugFlag{-1};
    static inline SEM_ID gate = nullptr;   // taken while the calibration runs, when set
    static int32_t run()
    {
        int p = -1;
        taskPriorityGet(0, &p);
        priority.store(p);
        debugFlag.store(digPhaseDebugFlag);
        if (gate != nullptr) {
            semTake(gate, WAIT_FOREVER);
            semGive(gate);
        }
        return answer.load();
    }
};

// The task initialises the register devices first: the board of the memory tests.
class DigHFStep : public DigMemDiag {
protected:
    void SetUp() override
    {
        DigMemDiag::SetUp();
        saved = digHFCalibration;
        digHFCalibration = FakeCalibration::run;
        savedWait = digHFWaitTicks;
        digPhaseDebugFlag = 0x40;
    }
    void TearDown() override
    {
        digHFCalibration = saved;
        digHFWaitTicks = savedWait;
        digPhaseDebugFlag = 0;
        DigMemDiag::TearDown();
    }
    int32_t (*saved)() = nullptr;
    int32_t savedWait = 0;
    char result[kCalDiagResultBytes] = {};
};

TEST_F(DigHFStep, TaskResultBecomesTheVerdict)
{
    struct Row {
        int32_t answer;
        char verbose;
        int32_t verdict;
        const char* text;
    };
    const Row rows[] = {
        {0, 3, 'P', ""},
        {0x2a, 0, 'F', "doDigPhaseCal returned (error = 0x2a = 42) "},
        // A calibration answering the pending value itself still ends the wait.
        {-10, 0, 'F', "doDigPhaseCal returned (error = 0xfffffff6 = -10) "},
    };
    for (const Row& r : rows) {
        FakeCalibration::answer.store(r.answer);
        TestParams_s params{'d', 'h', 'f', r.verbose, 0};
        std::memset(result, 0, sizeof result);
        EXPECT_EQ(r.verdict, calDiagRun(72, &params, result, kCalDiagResultBytes)) << r.answer;
        EXPECT_STREQ(r.text, result);
        EXPECT_EQ(r.answer, diagHFReturnVal.load());
        EXPECT_EQ(4, FakeCalibration::priority.load()) << "the task runs at priority 4";
        EXPECT_EQ(r.verbose, FakeCalibration::debugFlag.load()) << "the verbose byte is the calibration's debug";
        EXPECT_EQ(0x40, digPhaseDebugFlag) << "and the debug bits come back";
    }
}

TEST_F(DigHFStep, SilentTaskEndsTheWaitWithATextAndBlocksTheNextRun)
{
    FakeCalibration::answer.store(0);
    FakeCalibration::gate = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    digHFWaitTicks = 6;
    TestParams_s params{'d', 'h', 'f', 0, 0};
    EXPECT_EQ('F', digHFStepConf(&params, result));
    EXPECT_STREQ("doDigPhaseCal did not finish within 6 ticks", result);
    EXPECT_EQ(-10, diagHFReturnVal.load());
    std::memset(result, 0, sizeof result);
    EXPECT_EQ('F', digHFStepConf(&params, result));
    EXPECT_STREQ("digHFTask of an earlier run is still running", result);

    // Once the calibration answers, the task ends and a new run works.
    semGive(FakeCalibration::gate);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (taskNameToId("digHFTask") != ERROR && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::memset(result, 0, sizeof result);
    digHFWaitTicks = 30 * SYS_CLK_RATE;
    EXPECT_EQ('P', digHFStepConf(&params, result)) << result;
    semDelete(FakeCalibration::gate);
    FakeCalibration::gate = nullptr;
}

}  // namespace
