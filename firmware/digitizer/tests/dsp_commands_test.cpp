// The DSP calls on the simulated demultiplexers: sync against reset pulses, R1
// entries of 24 bits per DSP, the stored program images as they land in
// acquisition memory, and the wait for idle DSPs across kernel ticks, giving up
// after three rounds on a DSP that stays busy.
#include "digitizer/dsp_port.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "acqboard.h"
#include "boardsim.h"
#include "demux_dsp_sim.h"
#include "digitizer/dsp_programs.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/rax_readers.h"
#include "run_in_task.h"
#include "tickLib.h"
#include "vxsim.h"

namespace {

// Demux D's DSPCTRL word answers "busy" while `stuck` is set (and idle otherwise),
// counting the status reads; stores to it reach no DSP.
std::atomic<bool> stuck{false};
std::atomic<int> statusReads{0};

void attachStuckDspD()
{
    static bool attached = [] {
        boardsimAttachDevice(ACQBOARD_DIGA_BASE + 0x3000 + 4 * ACQBOARD_DEMUX_DSP_FIRST_WORD, 4,
                             {[](uint32_t, int) {
                                  ++statusReads;
                                  return stuck ? 1u : 0u;
                              },
                              [](uint32_t, int, uint32_t) {}});
        return true;
    }();
    (void)attached;
}

class DspCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        raxInit();
        demuxDspSimInstall();
        demuxDspSimReset();
        attachStuckDspD();
        stuck = false;
        statusReads = 0;
    }
    void TearDown() override { vxsimClockManual(false); }
};

TEST_F(DspCommands, SyncPulsesDoNotResetAndReachTheSelectedDspsOnly)
{
    dspRegSet(15, 0x2000, 0x42);
    dspSync(3);    // A and B in turn
    dspSync(15);   // all four through the broadcast window
    const int syncs[] = {2, 2, 1};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(syncs[k], demuxDspSimSyncCount(k)) << k;
        EXPECT_EQ(0, demuxDspSimResetCount(k)) << k;
        EXPECT_EQ(0x42u, demuxDspSimRegister(k, 0x20)) << "a sync keeps the registers";
    }
    dspInit(2);
    EXPECT_EQ(1, demuxDspSimResetCount(1));
    EXPECT_EQ(2, demuxDspSimSyncCount(1));
}

TEST_F(DspCommands, R1RegistersHold24BitsPerDsp)
{
    struct Case {
        int mask, r;
        UINT32 value, held;
    } cases[] = {
        {15, 20, 0x123456, 0x123456},   // broadcast
        {2, 21, 0xFFFFFF, 0xFFFFFF},    // high half's low 8 bits and the low half
        {4, 63, 0x1ABCDEF, 0xABCDEF},   // bits above 23 are not sent
        {5, 0, 0x000102, 0x000102},     // A and C in turn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        dspR1Set(15, c.r, 0x555555);
        dspR1Set(c.mask, c.r, c.value);
        for (int k = 0; k < 3; ++k) {
            const UINT32 expected = (c.mask & (1 << k)) ? c.held : 0x555555u;
            EXPECT_EQ(expected, demuxDspSimR1(k, c.r)) << k;
            EXPECT_EQ(expected, dspR1Get(1 << k, c.r)) << k;
        }
    }
}

TEST_F(DspCommands, ProgramImagesLandAtTheirSegmentsOfTheSelectedDsps)
{
    for (int prog = 0; prog < INVALID_DSP_PROG; ++prog) {
        const DspSegment* head = dspProgList[prog][0];
        ASSERT_NE(nullptr, head) << prog;
        EXPECT_EQ(0u, head->address) << prog;
        EXPECT_EQ(DSP_PROG_MARK, head->words[0]) << prog;
        EXPECT_EQ(prog, head->words[1]);
        EXPECT_EQ(head->length - 3, head->words[2]) << prog;
        EXPECT_EQ(nullptr, dspProgList[prog][1]) << prog;
    }
    dspLoadNamedProgToAcqMem(2, 3);
    dspLoadNamedProgToAcqMem(5, DSP_PROG_ACQ_ENGINE_ALL_SEGS);
    const DspSegment& ten = *acqEngineAllSegs[0];
    ASSERT_EQ(337u, ten.length);
    for (int k : {0, 2})
        for (uint32_t w = 0; w < ten.length; ++w)
            ASSERT_EQ(ten.words[w], demuxDspSimPeek(k, 2 * w)) << k << " word " << w;
    EXPECT_EQ(3, demuxDspSimPeek(1, 2));   // B got program 3 only
    EXPECT_EQ(0, demuxDspSimPeek(3, 0));
}

TEST_F(DspCommands, ProgramNamesFrom11OnFailTheAssertion)
{
    fwtest::LogCapture log;
    EXPECT_EQ(1, fwtest::runInTaskState([] { dspLoadNamedProgToAcqMem(1, 11); }));
    EXPECT_EQ(1, log.count("Assertion failed: ((0 <= progName) && (progName < INVALID_DSP_PROG))"));
    EXPECT_EQ(0, demuxDspSimPeek(0, 0));
}

TEST_F(DspCommands, StartedProgramsAreWaitedForUntilTheClockTicks)
{
    vxsimClockManual(true);
    dspCommand(15, 0x0500);
    EXPECT_NE(0, raxReadDirect(demuxRegister(DEMUX_DSPCTRL), 1, 0) & 0xFFFF) << "busy after the start";
    std::atomic<int> result{-2};
    std::function<void()> body = [&] { result = wait4DSPsToFinish(7); };
    TASK_ID tid = fwtest::spawnFunction("tWait", &body);
    ASSERT_NE(ERROR, tid);
    int ended = -1;
    for (int t = 0; t < 50 && ended != 0; ++t) {
        vxsimClockAdvance(1);
        ended = vxsimTaskWait(tid, 100);
    }
    ASSERT_EQ(0, ended);
    EXPECT_EQ(OK, result);
    EXPECT_EQ(0, raxReadDirect(demuxRegister(DEMUX_DSPCTRL), 1, 0) & 0xFFFF);
}

TEST_F(DspCommands, ADspThatStaysBusyIsGivenUpAfterThreeRounds)
{
    vxsimClockManual(true);
    stuck = true;
    std::atomic<int> result{-2};
    std::function<void()> body = [&] { result = wait4DSPsToFinish(9); };   // A idle, D stuck
    const ULONG start = tickGet();
    TASK_ID tid = fwtest::spawnFunction("tWait", &body);
    ASSERT_NE(ERROR, tid);
    int ended = -1;
    for (int t = 0; t < 50 && ended != 0; ++t) {
        vxsimClockAdvance(1);
        ended = vxsimTaskWait(tid, 100);
    }
    ASSERT_EQ(0, ended);
    EXPECT_EQ(ERROR, result);
    EXPECT_EQ(3, statusReads.load());
    EXPECT_GE(tickGet() - start, 2u) << "one tick between rounds";

    stuck = false;
    statusReads = 0;
    EXPECT_EQ(OK, wait4DSPsToFinish(9));
    EXPECT_EQ(1, statusReads.load());
}

}  // namespace
