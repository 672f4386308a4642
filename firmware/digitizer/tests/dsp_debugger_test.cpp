// The DSP debugger against the simulated DSPs, which walk their acquisition-memory
// program by instruction lengths and stop after a halt word: the remembered demux,
// breakpoints over a small program, go, step and continue, the cache listing's
// bounds, the memory modify from console lines, the execution profile's two files
// and the bounds of the shell's counts and offsets.
#include "digitizer/dsp_debugger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "acqboard_registers.h"
#include "demux_acq_sim.h"
#include "demux_dsp_sim.h"
#include "digitizer/dsp_port.h"
#include "fioLib.h"
#include "ioLib.h"
#include "platform/hw/rax_init.h"
#include "ramDrv.h"
#include "taskLib.h"
#include "vxfs.h"
#include "vxsim.h"

namespace {

// Drives the debugger's shell calls against demux C of the simulated board and checks the text
// they print, the AMPC they leave and the words in acquisition memory. The fixture loads one small
// program before each test; go, step and continue run it, with breakpoints written into it as halt
// words. Breakpoints are debugger state as well as memory contents, so they are removed before the
// simulator is reset. The last tests cover index limits and run failing capture allocations in
// tasks of their own.
std::string printed(const std::function<void()>& f)
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// Counts line ends, so a last line without one is not counted.
int lines(const std::string& text)
{
    int n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

constexpr int kC = 4;        // demux C's mask
constexpr int kSimC = 2;     // its index on the simulated board
// Addresses count bytes. The fixture's instructions start at 0x100, 0x102, 0x104 (the load, two
// words long), 0x108 and 0x10A (the halt).
constexpr UINT32 kProgram = 0x100;

// Debugger calls take kC, simulator calls take kSimC; both mean the same demux. Each test gets a
// freshly initialised debugger and an unmodified program.
class DspDebugger : public ::testing::Test {
protected:
    void SetUp() override
    {
        raxInit();
        acqboardRegistersInstall();
        demuxAcqSimReset();
        pdWait = 0;
        dspDebInit();
        // nop; nop; mtaddress <- 0x001234; nop; halt
        const uint16_t words[] = {0x0400, 0x0400, 0x1800, 0x1234, 0x0400, 0x0000};
        for (int i = 0; i < 6; ++i)
            demuxDspSimPoke(kSimC, kProgram + 2 * i, words[i]);
    }
    void TearDown() override
    {
        // Number 0 deletes all breakpoints. It comes before the reset because deleting writes the
        // saved instructions back into memory.
        dspbd(kC, 0);
        demuxAcqSimReset();
        pdWait = 5;
    }
    // The AMPC is register 0x58. After a halt it stands one word past the halt word, so a stop at
    // 0x102 reads 0x104.
    static UINT32 ampc() { return demuxDspSimRegister(kSimC, 0x58); }
};

TEST_F(DspDebugger, RemembersADemuxInRange)
{
    for (int refused : {0, 257}) {
        // The call is made twice: once for its return value, once for its text.
        EXPECT_EQ(-1, dx(refused));
        EXPECT_EQ("demux value is out of range\n", printed([&] { dx(refused); }));
    }
    demuxDspSimSetRegister(kSimC, 0x28, 0xABCDEF);
    ASSERT_EQ(0, dx(4));
    // dxRegs takes no argument, so only the demux remembered by dx(4) can supply the value planted
    // in C.
    const std::string regs = printed([] { dxRegs(); });
    EXPECT_NE(std::string::npos, regs.find("R2=abcdef")) << regs;
    EXPECT_EQ("which dmux?\n", printed([] { dspRegs(0); }));
}

TEST_F(DspDebugger, BreakpointsStopTheProgramAndStepPastThem)
{
    ASSERT_EQ(0, dspba(kC, kProgram + 2));
    ASSERT_EQ(0, dspba(kC, kProgram + 4));
    // The duplicate gets no number: the listing below still runs from 1 to 3 without a gap.
    EXPECT_EQ("Break point already exists at address 0x102\n", printed([] { dspba(kC, kProgram + 2); }));
    ASSERT_EQ(0, dspba(kC, kProgram + 8));
    EXPECT_EQ(" 1:\t0x000102 \n 2:\t0x000104 \n 3:\t0x000108 \n", printed([] { dspbl(kC); }));
    EXPECT_EQ(0, demuxDspSimPeek(kSimC, kProgram + 2)) << "the halt word replaces the instruction";

    EXPECT_EQ("Sorry, can't start on an odd address\n", printed([] { EXPECT_EQ(-1, dspgo(kC, kProgram + 1)); }));
    // The nop at 0x100 runs, then the halt word at 0x102 stops the DSP.
    ASSERT_EQ(0, dspgo(kC, kProgram));
    EXPECT_EQ(kProgram + 4, ampc()) << "stopped after breakpoint 1";
    // The address shown is the breakpoint's own, one word below the AMPC.
    EXPECT_EQ("DSP broke at AMPC=0x000102 Cache PC=0x00\n", printed([] { dspi(kC); }));
    // While the DSP is stopped on a breakpoint, deleting all of them is refused just as deleting
    // that one is.
    EXPECT_EQ("Please step past breakpoint before deleting it\n", printed([] { EXPECT_EQ(-1, dspbd(kC, 0)); }));
    EXPECT_EQ("Please step past breakpoint before deleting it\n", printed([] { EXPECT_EQ(-1, dspbd(kC, 1)); }));

    // The step executes the saved nop and leaves the breakpoint in place.
    printed([] { dsps(kC); });
    // The same number as before the step, with another meaning: then it was one past the halt word
    // at 0x102, now it is the next instruction to run, after the saved nop.
    EXPECT_EQ(kProgram + 4, ampc());
    EXPECT_EQ(0, demuxDspSimPeek(kSimC, kProgram + 2));
    EXPECT_EQ("Error: breakpoint number 7 doesn't exist\n", printed([] { EXPECT_EQ(-1, dspbd(kC, 7)); }));
    // The step has moved the program off breakpoint 1, so deletion is accepted and the three saved
    // words must be back in place.
    ASSERT_EQ(0, dspbd(kC, 0));
    const uint16_t original[] = {0x0400, 0x0400, 0x1800, 0x1234, 0x0400, 0x0000};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(original[i], demuxDspSimPeek(kSimC, kProgram + 2 * i)) << "word " << i;
    EXPECT_EQ("No breakpoints set\n", printed([] { dspbl(kC); }));
}

TEST_F(DspDebugger, ContinueRunsToTheNextBreakpointAndTheHalt)
{
    // Nothing has been started since dspDebInit, so there is no stop to continue from.
    EXPECT_EQ("you haven't done anything to continue from\n", printed([] { dspc(kC); }));
    dspba(kC, kProgram + 2);
    dspba(kC, kProgram + 8);
    dspgo(kC, kProgram);
    ASSERT_EQ(kProgram + 4, ampc());
    printed([] { dspc(kC); });
    // The load takes 0x104 and 0x106, the halt word at 0x108 is fetched next, and the AMPC ends at
    // 0x10A.
    EXPECT_EQ(kProgram + 10, ampc()) << "runs the saved nop and the load, stops at breakpoint 2";
    // Stepping off breakpoint 2 is needed before the delete, which is refused on a breakpoint.
    printed([] { dsps(kC); });
    ASSERT_EQ(0, dspbd(kC, 0));
    EXPECT_EQ(0, dspgo(kC, kProgram));
    EXPECT_EQ(kProgram + 12, ampc()) << "the halt word stops it";
    // No breakpoint lies here, so the wording differs and the AMPC is printed as it stands, 0x10c,
    // not the halt's address 0x10a.
    EXPECT_EQ("DSP halted? at AMPC=0x00010c Cache PC=0x0\n", printed([] { dspi(kC); }));
}

TEST_F(DspDebugger, ListsTheProgramAndTheCacheWithinBounds)
{
    dspba(kC, kProgram + 2);
    // The count is in instructions: five cover six words, as the load takes two. The replaced word
    // is listed as the halt now in memory, with a note.
    EXPECT_EQ("000100: nop \n000102: halt <- breakpoint 1 has replaced opcode\n000104: mtaddress <- 0x001234\n"
              "000108: nop \n00010a: halt \n",
              printed([] { dspl(kC, kProgram, 5); }));
    EXPECT_EQ("Address out of range\n", printed([] { EXPECT_EQ(-1, dspl(kC, 0x20000, 1)); }));
    // The cache has 256 entries, so 255 is the last valid start.
    EXPECT_EQ("address exceeds cache size\n", printed([] { EXPECT_EQ(-1, dsplc(kC, 256, 0)); }));
    // 300 entries from 250 run past the end; the listing is cut to five lines, fa to fe.
    const std::string cache = printed([] { dsplc(kC, 250, 300); });
    EXPECT_EQ(5, lines(cache)) << cache;
    EXPECT_EQ(0u, cache.find("fa: ")) << cache;
    EXPECT_NE(std::string::npos, cache.find("\nfe: ")) << cache;
}

TEST_F(DspDebugger, ModifiesMemoryFromConsoleLines)
{
    // Hex values write and move on, an empty line skips a word, anything else stops.
    FILE* in = std::tmpfile();
    // 1111 goes to 0x100, the empty line leaves 0x102 alone, 2222 goes to 0x104 and q stops, so
    // 3333 is never stored at 0x106.
    std::fputs("1111\n\n2222\nq\n3333\n", in);
    std::rewind(in);
    fioSetConsoleInput(in);
    printed([] { dspm(kC, kProgram); });
    // The console must let go of the stream before it is closed.
    fioSetConsoleInput(nullptr);
    std::fclose(in);
    EXPECT_EQ(0x1111, demuxDspSimPeek(kSimC, kProgram));
    EXPECT_EQ(0x0400, demuxDspSimPeek(kSimC, kProgram + 2));
    EXPECT_EQ(0x2222, demuxDspSimPeek(kSimC, kProgram + 4));
    EXPECT_EQ(0x1234, demuxDspSimPeek(kSimC, kProgram + 6));
}

TEST_F(DspDebugger, ProfileWritesItsDataAndPlotScript)
{
    const std::filesystem::path root =
        std::filesystem::path(std::getenv("MVL_TEST_TMP") ? std::getenv("MVL_TEST_TMP") : "/tmp") / "dsp_profile";
    // Files left by an earlier run could otherwise pass for this run's output.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    vxfsResetDevices();
    vxfsSetDataRoot(root.string());
    ASSERT_NE(dosFsMkfs("C:", ramDevCreate(nullptr, 512, 32, 4096, 0)), nullptr);
    // The profile files are opened by bare names, so C: has to be formatted and made the default
    // path first.
    ASSERT_EQ(OK, ioDefPathSet("C:"));
    demuxDspSimSetCacheLine(kSimC, 0, 0, 0);
    // With the PC held still, each sample must fall on address 0x21.
    demuxDspSimSetRegister(kSimC, 0x1B, 0x21);   // the cache PC stays at 0x21
    const std::string out = printed([] { EXPECT_EQ(0, dspProfileCache(kC, 3)); });
    EXPECT_EQ(0u, out.find("# Profiling for 3 ticks")) << out;
    std::ifstream data(vxfsHostPath("profile.data"));
    ASSERT_TRUE(data.good());
    // The data file has one row per cache address; the row counts add up to the ticks, one sample
    // each.
    int total = 0, at21 = -1, rows = 0;
    for (std::string line; std::getline(data, line); ++rows) {
        int count = 0;
        unsigned address = 0;
        ASSERT_EQ(2, std::sscanf(line.c_str(), "%d\t#0x%x", &count, &address)) << line;
        total += count;
        if (address == 0x21)
            at21 = count;
    }
    EXPECT_EQ(256, rows);
    EXPECT_EQ(3, total);
    EXPECT_EQ(3, at21);
    std::ifstream script(vxfsHostPath("profile"));
    std::stringstream text;
    text << script.rdbuf();
    EXPECT_NE(std::string::npos, text.str().find("set title \" Cache Execution Profile for demux 2 for 3 ticks\"\n"));
    // The label's x is the address in decimal, 0x21 = 33; its y is the peak count, 3, which is
    // 100% of the 3 samples.
    EXPECT_NE(std::string::npos, text.str().find("set label \"100.0% @ 0x21\" at 33,3.000000 center\n"));
    EXPECT_NE(std::string::npos, text.str().find("plot \"profile.data\" with lines\n"));
    vxfsResetDevices();
}

TEST_F(DspDebugger, ShellCountsStayInsideWhatTheyIndex)
{
    EXPECT_EQ(-1, writeWordInCluster(6400, 0, 1)) << "25,600 words: cluster 6399 is the last";
    EXPECT_EQ(0, writeWordInCluster(6399, 3, 0xBEEF));
    EXPECT_EQ(0xBEEF, readWordInCluster(6399, 3));
    EXPECT_EQ(-1, readWordInCluster(-1, 0));
    // A cluster has four words, 0 to 3, which is how 6400 clusters make 25,600 words.
    EXPECT_EQ(-1, readWordInCluster(0, 4));
    EXPECT_EQ("offset out of range\n", printed([] { EXPECT_EQ(-1, dumpDemux(1, 1024, 1)); }));
    EXPECT_EQ(-1, wrDemuxReg(1, -1, 0));
    // A write shows back in the dump as it was typed (word 61 only stores).
    ASSERT_EQ(0, wrDemuxReg(8, 61, 0x1234));
    EXPECT_NE(std::string::npos, printed([] { rdDemuxReg(8, 61); }).find("1234 ")) << "the whole value is written";
    // Only words 1020 to 1023 remain, so 100 are cut to four, which fit on one line.
    const std::string dump = printed([] { dumpDemux(1, 1020, 100); });
    EXPECT_EQ(1, lines(dump)) << "stops at the block's last word: " << dump;
    // From 99990 only ten points are left of the 50 asked for.
    const std::string yukLines = printed([] { xyDisassembleYuk2(50, 99990); });
    EXPECT_EQ(10, lines(yukLines)) << "the capture holds 100,000 points";
    // A start just past the last point is accepted and returns 0.
    EXPECT_EQ(0, xyDisassembleYuk2(5, 100000));
}

// A capture allocation that fails ends the task that asked for it with status 99,
// and nothing after the call runs in it; the process and the caller go on.
size_t failingSize = 0;
// The two capture arrays differ in element size, so the size alone picks the allocation that
// fails; others go to the real calloc. It has the signature of calloc so that captureCalloc can
// point to it.
void* failOneSize(size_t count, size_t size) { return size == failingSize ? nullptr : std::calloc(count, size); }

// One row per way into the allocation. In the second row the points array is obtained first, and
// the failure comes with the array after it.
struct CaptureCall {
    const char* what;
    int (*call)();
    size_t failingSize;   // sizeof the array that cannot be had
    const char* message;
};
const CaptureCall kCaptureCalls[] = {
    {"points", [] { return xyDisassembleYuk(5); }, sizeof(UINT16), "Failure to allocate 100K short array `yuk'\n"},
    {"requests after the points", [] { return xyDisassembleYuk2(5, 0); }, sizeof(UINT8),
     "Failure to allocate 100K short array `yuk2'\n"},
    {"requests", [] { return yukNilDmaReq(1); }, sizeof(UINT8), "Failure to allocate 100K short array `yuk2'\n"},
};
// Set by the spawned task and read by the test, hence atomic.
std::atomic<bool> captureCallReturned{false};

// Task entry with the ten arguments taskSpawn passes; the first is the row. The flag is reached
// only if the capture call returns, which a failed allocation must prevent.
_Vx_usr_arg_t runCaptureCall(_Vx_usr_arg_t row, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                             _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t)
{
    kCaptureCalls[row].call();
    captureCallReturned = true;
    return 0;
}

TEST_F(DspDebugger, FailedCaptureAllocationEndsOnlyTheCallingTask)
{
    for (size_t row = 0; row < std::size(kCaptureCalls); ++row) {
        const CaptureCall& c = kCaptureCalls[row];
        // A row can leave an array allocated, and an array already present would not be requested
        // again. Both are freed and nulled so that each row has to allocate.
        std::free(yuk);
        std::free(yuk2);
        yuk = nullptr;
        yuk2 = nullptr;
        failingSize = c.failingSize;
        captureCalloc = failOneSize;
        captureCallReturned = false;
        testing::internal::CaptureStdout();
        const TASK_ID tid = taskSpawn("tCaptureCall", 100, 0, 256 * 1024, runCaptureCall, static_cast<_Vx_usr_arg_t>(row));
        ASSERT_NE(ERROR, tid) << c.what;
        // The failing allocator must stay in place until the task has ended.
        const int state = vxsimTaskWait(tid, 30000);
        const std::string out = testing::internal::GetCapturedStdout();
        // Restored before the first check that can leave the test, so that a failure here does not
        // carry the failing allocator into later calls.
        captureCalloc = std::calloc;
        ASSERT_EQ(0, state) << c.what << ": the task did not end";
        EXPECT_FALSE(captureCallReturned) << c.what << ": the call returned into its task";
        int status = 0;
        EXPECT_TRUE(vxsimTaskExitStatus(tid, &status)) << c.what;
        EXPECT_EQ(99, status) << c.what;
        EXPECT_NE(std::string::npos, out.find(c.message)) << c.what << ": " << out;
        // Only the array whose allocation failed has to be null: in the second row yuk was
        // obtained.
        EXPECT_EQ(nullptr, c.failingSize == sizeof(UINT16) ? static_cast<void*>(yuk) : static_cast<void*>(yuk2))
            << c.what;
    }
    // The caller goes on, and the next call allocates the arrays.
    EXPECT_EQ(0, xyDisassembleYuk2(1, 0));
    EXPECT_NE(nullptr, yuk);
    EXPECT_NE(nullptr, yuk2);
}

}  // namespace
