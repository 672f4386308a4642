// Acquisition memory and clock diagnostics.
#include "digitizer/dig_mem_diag.h"

#include <cstdio>
#include <cstring>

#include "digitizer/acq_strobes.h"
#include "digitizer/demux_numbering.h"
#include "digitizer/demux_reg_io.h"
#include "digitizer/dig_diag.h"
#include "digitizer/dig_public_cmds.h"
#include "digitizer/dsp_port.h"
#include "digitizer/phase_cal.h"
#include "digitizer/raster_ops.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "platform/inventory/hw_account.h"
#include "platform/log/sys_log.h"
#include "platform/tasks/sys_task.h"
#include "platform/time/time_tag.h"
#include "shellSym.h"
#include "taskLib.h"
#include "tickLib.h"
#include "trigger/trig_supervisor.h"
#include "wdLib.h"

namespace {

// Tests the acquisition memory's data lines, address lines and full-speed storage, the sample
// clock rate, and the phase calibration run as a task. The memory tests write known words or
// acquire the demux's pseudo-random source, read the result back and put the failing chip's number
// into the result text. The clock test shares atomic variables with a watchdog routine, and the
// calibration test shares them with its task; in both, the completion flag is stored after the
// values it announces. The entry functions enter themselves in the diagnostics table during static
// initialisation, and the shell can also call the single steps.
constexpr int32_t kPass = 'P';
constexpr int32_t kFail = 'F';
constexpr int32_t kDemuxIds[4] = {1, 2, 4, 8};
constexpr int32_t kWord = 1, kByte = 0;
constexpr int32_t kIgnore = 1, kOr = 0;
constexpr int32_t kHFPending = -10;
constexpr int32_t kTimedTicks = 25;
constexpr int32_t kPllCountsPerSecond = 15625000;   // 64 ns per count
// One time tag count is about 60.6 ns, a different unit from the 64 ns of the demux timestamp.
constexpr double kTagSecondsPerCount = 4.0 / 66000000.0;
// Limits the printout when a chip is dead, as a full block holds over four million samples.
constexpr int32_t kMostBlockDifferences = 48;

using demuxio::rd;
using demuxio::wr;

int32_t instanceOf(int32_t id) { return demuxInstanceOf(id); }

bool verbose(const TestParams_s* params) { return params != nullptr && params->verbose != 0; }

void setupS(int32_t id)
{
    setupADG439ForDiag(id);
    initDspForReadOrWrite();
    setupDigSupervisor();
    setupTrigSupervisor();
}

int32_t runPerDemux(TestParams_s* params, char* result, DigDiagBody test)
{
    // Stops at the first demux that fails, so the result text still describes that failure.
    for (int32_t id : kDemuxIds)
        if (test(id, params, result) != kPass)
            return kFail;
    return kPass;
}

// Joins three 16-bit parts into 48 bits, element 2 on top. They are read one after another, so the
// counter must stand still; the clock test calls this with FGO at 0.
uint64_t readTimestamp(int32_t k)
{
    uint64_t v = 0;
    for (int32_t e = 2; e >= 0; --e)
        v = v << 16 | (static_cast<uint32_t>(rd(DEMUX_TIMESTAMP, k, e)) & 0xFFFF);
    return v;
}

// The timed run of the clock-rate test: written by the watchdog routine, polled by
// the test's task.
enum TimedRun : int32_t { kIdle = 0, kRunning = 1, kFinished = 2 };
// The start and end tags are stored before the state that announces them, so a task that sees
// kFinished reads both complete.
std::atomic<int32_t> timedRunState{kIdle};
std::atomic<uint64_t> timedRunStart{0};
std::atomic<uint64_t> timedRunEnd{0};

// The HF step test's task, while one exists.
std::atomic<bool> hfDone{true};
// Kept after a timeout, so that the next run can tell whether the old task is still alive.
TASK_ID hfTask = 0;

int32_t runCalibration() { return doDigPhaseCal(0); }

_Vx_usr_arg_t hfTaskEntry(_Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                          _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t)
{
    return digHFDiag();
}

}  // namespace

// Must be set before the watchdog is first started, because timedFGO rearms itself through it.
std::atomic<WDOG_ID> wdPLLId{nullptr};
std::atomic<int32_t> diagHFReturnVal{0};
// Ten minutes in kernel ticks, adjustable from the shell.
int32_t digHFWaitTicks = 600 * SYS_CLK_RATE;
// Called through a pointer, so another calibration routine can be put in its place.
int32_t (*digHFCalibration)() = runCalibration;
std::atomic<int16_t> digDiagKeepGoing{0};
int16_t acqBuffer[18000] = {};

// ---- memory data lines -------------------------------------------------------------

int32_t acqDataConfCheck(int32_t id, int32_t address, int32_t expected, int32_t mask, TestParams_s*, char* result)
{
    const int32_t got = dspReadShort(id, static_cast<UINT32>(address));
    rastKill(id);
    // Just the low 16 bits count, so sign extension of the word read does no harm. Expected 0xFFFE
    // against 0xFFFF read leaves bit 0 set and names that data line.
    const int32_t d = mask & (expected ^ got) & 0xFFFF;
    if (d == 0)
        return kPass;
    std::snprintf(result, kCalDiagResultBytes, "demux%s, U%03x, addr = 0x%06lx  act/exp = 0x%04lx/0x%04lx",
                  digToString(id), static_cast<unsigned>(xlateAcqAddr2ICnumber(id, address, d)),
                  static_cast<unsigned long>(address), static_cast<unsigned long>(got & mask & 0xFFFF),
                  static_cast<unsigned long>(expected & mask & 0xFFFF));
    std::printf("acqDataConfCheck: %s\n", result);
    return kFail;
}

// Walks a single 0 through the word, from 0x7FFF down to 0xFFFE. A line stuck high shows when its
// own bit is 0, a line stuck low in the other words, and two shorted lines when one of them is 0.
// Each word is read back before the next is written to the same address.
int32_t acqDataConfTest(int32_t id, int32_t address, int32_t mask, TestParams_s* params, char* result)
{
    const int32_t k = instanceOf(id);
    wr(DEMUX_FORMATCTRL, 0, 0);
    wr(DEMUX_WORDEN, k, kWord);
    wr(DEMUX_DIAGREG, k, 0x1250);
    dspSync(15);
    for (int32_t bit = 15; bit >= 0; --bit) {
        const int32_t word = 0xFFFF & ~(1 << bit);
        dspWriteShort(id, static_cast<UINT32>(address), word);
        rastKill(id);
        if (acqDataConfCheck(id, address, word, mask, params, result) != kPass)
            return kFail;
    }
    return kPass;
}

int32_t digAcqMemDataDiag(int32_t id, TestParams_s* params, char* result)
{
    setupS(id);
    // Address bits 2 to 4 select the chip number, so the 16 even addresses from 30 to 0 reach each
    // of a demux's eight chip numbers twice.
    for (int32_t address = 30; address >= 0; address -= 2)
        if (acqDataConfTest(id, address, 0xFFFF, params, result) != kPass)
            return kFail;
    return kPass;
}

// ---- memory address lines ------------------------------------------------------------

void acqAddrConfWrite(int32_t id, uint32_t start, uint32_t end)
{
    // Writer and checker use the same walk, which gives both the same addresses and data; a change
    // to the walk therefore needs no matching change here.
    acqAddrWalk(start, end, [&](uint32_t address, uint16_t data, bool firstOfH) {
        if (firstOfH && digDiagDbgPrt == 8)
            SYS_logMsg("in acqAddrConfWrite address = 0x%06x, data = 0x%04x\n", address, data);
        dspWriteShort(id, address, data);
        rastKill(id);
        return true;
    });
}

int32_t acqAddrConfCheck(int32_t id, uint32_t start, uint32_t end, int32_t mask, TestParams_s*, char* result)
{
    // Without this case an empty range would compare nothing and pass.
    if (start == end) {
        std::snprintf(result, kCalDiagResultBytes, "No aquisition memory found");
        std::printf("acqAddrConfCheck: %s\n", result);
        return kFail;
    }
    int32_t verdict = kPass;
    acqAddrWalk(start, end, [&](uint32_t address, uint16_t data, bool) {
        const int32_t got = dspReadShort(id, address);
        rastKill(id);
        // The mask limits the comparison to the wanted data lines, and the failure text shows both
        // values under the same mask.
        if (((got ^ data) & mask & 0xFFFF) == 0)
            return true;
        std::snprintf(result, kCalDiagResultBytes, "demux%s, U%x, addr = 0x%06lx  act/exp = 0x%04x/0x%04x",
                      digToString(id),
                      static_cast<unsigned>(xlateAcqAddr2ICnumber(id, static_cast<int32_t>(address), got ^ data)),
                      static_cast<unsigned long>(address), static_cast<unsigned>(got & mask & 0xFFFF),
                      static_cast<unsigned>(data & mask & 0xFFFF));
        std::printf("acqAddrConfCheck: %s\n", result);
        verdict = kFail;
        // Ends the walk at the first mismatch, so the text names the first failing address.
        return false;
    });
    return verdict;
}

int32_t digAcqMemAddrDiag(int32_t id, TestParams_s* params, char* result)
{
    const int32_t k = instanceOf(id);
    // The size comes from the hardware inventory. A size of 0 ends in the check's "no memory"
    // failure.
    const uint32_t end = static_cast<uint32_t>(hwAccount.Acq_memActual);
    setupS(id);
    wr(DEMUX_DIAGREG, k, 0x1250);
    wr(DEMUX_FORMATCTRL, 0, 0);
    wr(DEMUX_WORDEN, k, kWord);
    dspSync(15);
    // The whole range is written before any of it is read. With a stuck or shorted address line a
    // later write lands on an earlier address, and reading back straight after each write would
    // not show it.
    acqAddrConfWrite(id, 0, end);
    return acqAddrConfCheck(id, 0, end, 0xFFFF, params, result);
}

// ---- whole memory at full speed ---------------------------------------------------------

void digExpectedBlockSequence(int32_t m, int32_t o, int32_t size, uint16_t (&words)[511])
{
    // Rebuilds the source's nine-bit state from two successive samples. The high byte of m with
    // its top bit flipped back gives the lower eight bits; the ninth bit appears only in the next
    // sample, as its inverted top bit. For m = 0x6200 and o = 0x7100 this gives 0x0E2 | 0x100 =
    // 0x1E2.
    uint32_t r = ((static_cast<uint32_t>(m) >> 8 & 0xFF) ^ 0x80) |
                 ((((static_cast<uint32_t>(o) & 0xFFFF) >> 15) ^ 1) << 8);
    // The samples m and o lie at the end of the acquisition, so the table is filled backwards from
    // there to line index 0 up with the first sample read. For size 0x20000 the first index is
    // (4194304 + 15) % 511 = 31.
    int32_t p = static_cast<int32_t>((32u * static_cast<uint32_t>(size) + 15u) % 511u);
    for (int32_t n = 0; n < 511; ++n) {
        // The source's shift register run backwards: the bit that left it is 1 when
        // bits 8 and 4 of the state agree.
        const uint32_t f = ((r >> 8) & 1) == ((r >> 4) & 1) ? 1u : 0u;
        // Undoes one step of the forward generator in makeRandomTable: state 0x0F1 has bit 8 clear
        // and bit 4 set, so 0 comes in at the bottom and 0x1E2 results.
        const uint32_t t = ((r << 1) | f) & 0x1FF;
        words[p] = static_cast<uint16_t>(((t & 0xFF) << 8) ^ 0x8000);
        p = p == 0 ? 510 : p - 1;
        r = t;
    }
}

int32_t digSpeedBlockMemTest(int32_t k, int32_t block, int32_t size, int32_t first, int32_t last, TestParams_s*,
                             char* result)
{
    const int32_t id = kDemuxIds[(k - 1) & 3];
    const uint32_t n = static_cast<uint32_t>(size);
    // Queue positions count units of 32 samples. Block 0 with size 0x20000 runs from unit 0 to
    // 0x1FFFF, which is samples 0 to 0x3FFFFF.
    const uint32_t q0 = static_cast<uint32_t>(first + block * size);
    const uint32_t q1 = static_cast<uint32_t>(last + block * size);
    wr(DEMUX_AGSTARTMSB, k, static_cast<int32_t>((q0 >> 16) & 0xFF));
    wr(DEMUX_AGSTARTLSB, k, static_cast<int32_t>(q0 & 0xFFFF));
    wr(DEMUX_AGSTOPMSB, k, static_cast<int32_t>((q1 >> 16) & 0xFF));
    wr(DEMUX_AGSTOPLSB, k, static_cast<int32_t>(q1 & 0xFFFF));
    wr(DEMUX_PHASE, k, 14);
    wr(DEMUX_FORMATCTRL, 0, 0);

    // The order of these writes matters, as the first value occurs again between the other two.
    for (int32_t w : {0x1350, 0x1358, 0x1350, 0x1370})
        wr(DEMUX_DIAGREG, k, w);
    diagDelayLoop(20);
    wr(DEMUX_DIAGREG, k, 0x1350);

    // Static keeps the table off the task's stack, but two runs at the same time would overwrite
    // each other's expected data.
    static uint16_t expected[511];
    digExpectedBlockSequence(rd(DEMUX_BREG, k, 0), rd(DEMUX_BREG, k, 1), size, expected);

    diagDelayLoop(10);
    const uint32_t counter = static_cast<uint32_t>(rd(DEMUX_AGMSB, k)) << 16 | static_cast<uint32_t>(rd(DEMUX_AGLSB, k));
    // The address counter is relative to the queue's start. The oldest samples begin one unit
    // after the place where the acquisition stopped, hence the + 32 in the read below.
    const uint32_t a0 = counter + 32 * q0;
    const uint32_t queueEnd = 32 * q1 + 32;
    // Samples from a0 + 32 to the queue's end. With q0 = 0, q1 = 0x1FFFF and a counter of 0x1000,
    // this is 0x3FFFE0 - 0x1000 = 0x3FEFE0.
    const uint32_t c1 = 32 * q1 - a0;
    // Samples are bytes: the window gives one in the high byte of each word.
    wr(DEMUX_WORDEN, k, kByte);
    digDiagDmaSetup(id, static_cast<int32_t>(c1), static_cast<int32_t>(a0 + 32));
    uint32_t address = a0 + 32;
    int32_t differences = 0;
    int32_t i = 0;
    for (uint32_t j = 0; j < 32 * n && differences < kMostBlockDifferences; ++j) {
        const int32_t w = rd(DEMUX_DMADATA, k) & 0xFFFF;
        // The sample is in the high byte; the low byte is masked off because the expected words
        // have 0 there.
        if ((w & 0xFF00) != expected[i]) {
            // Later differences overwrite the text, so the caller gets the last one found, while
            // the console shows them all.
            std::snprintf(result, kCalDiagResultBytes, "demux%s, U%03x addr(+0x%06lx) = 0x%06lx act/exp = 0x%02x/0x%02x",
                          digToString(id),
                          static_cast<unsigned>(xlateAcqAddr2ICnumber(id, static_cast<int32_t>(address), 0)),
                          static_cast<unsigned long>(j), static_cast<unsigned long>(address),
                          static_cast<unsigned>(w >> 8), static_cast<unsigned>(expected[i] >> 8));
            std::printf("digSpeedBlockMemTest: %s\n", result);
            ++differences;
        }
        // At the queue's end the DMA is set up again at its start for the samples still missing.
        // The expected index runs on across this break, as the sequence itself is continuous.
        if (++address == queueEnd) {
            digDiagDmaSetup(id, static_cast<int32_t>(32 * n - c1), static_cast<int32_t>(32 * q0));
            address = 32 * q0;
        }
        i = i == 510 ? 0 : i + 1;
    }
    return differences ? kFail : kPass;
}

int32_t digSpeedMemDiag(int32_t id, TestParams_s* params, char* result)
{
    const int32_t k = instanceOf(id);
    // Rejects an unknown id before any set-up touches the hardware.
    if (k == 0) {
        SYS_logMsg("invalid digIdx\n");
        return kFail;
    }
    setupS(id);
    wr(DEMUX_DIAGREG, k, 0x1350);
    return digSpeedBlockMemTest(k, 0, 0x20000, 0, 0x1FFFF, params, result);
}

// ---- sample clock rate ----------------------------------------------------------------

void timedFGO(intptr_t ticks)
{
    // The shell can call this too, so the count is limited to between one tick and ten seconds.
    if (ticks <= 0 || ticks > 10 * static_cast<intptr_t>(sysClkRateGet()))
        return;
    if (timedRunState.load() == kIdle) {
        // The first call starts the run without counting down, so 25 ticks means 25 further calls,
        // and FGO stays at 1 for 25 tick periods.
        wdStart(wdPLLId.load(), 1, timedFGO, ticks);
        // The time tags lie directly around the FGO period, one just before it is set and one just
        // after it is cleared, so the tag difference covers the same span as the timestamp
        // counter.
        timedRunStart.store(timetag());
        wr(DEMUX_FGO, 1, 1);
        timedRunState.store(kRunning);
        return;
    }
    if (--ticks == 0) {
        wr(DEMUX_FGO, 1, 0);
        timedRunEnd.store(timetag());
        timedRunState.store(kFinished);
        return;
    }
    wdStart(wdPLLId.load(), 1, timedFGO, ticks);
}

int32_t digPllVerdict(uint64_t counts, int32_t tagTicks, TestParams_s* params, char* result)
{
    const double seconds = static_cast<double>(tagTicks) * kTagSecondsPerCount;
    // Compares the demux counter with the time tag clock. A tag difference of zero or less gives
    // ratio 0, which fails below instead of dividing by zero.
    const float ratio =
        seconds > 0 ? static_cast<float>(static_cast<int32_t>(counts) * 64e-9 / seconds) : 0.0f;
    // Compares the same count with the kernel clock. At 100 ticks per second the run lasts 0.25 s;
    // 3906250 counts then scale to 15625000 per second, or 1000 per mille.
    const uint64_t rate = counts * static_cast<uint64_t>(sysClkRateGet()) / kTimedTicks;
    const auto perMille =
        static_cast<int32_t>(static_cast<uint32_t>(rate) * 1000.0 / kPllCountsPerSecond + 0.5);
    const double v = perMille / 1000.0;
    if (v < 0.96 || v > 1.04) {
        std::snprintf(result, kCalDiagResultBytes, "PLL speed measures %.1f +/- %.1f percent of nominal",
                      perMille / 10.0, 4.0);
        return kFail;
    }
    if (ratio < 0.95f || ratio > 1.05f) {
        std::snprintf(result, kCalDiagResultBytes, "PLL/PPC speed measures %.1f +/- %.1f percent of nominal",
                      ratio * 100.0, 4.0);
        return kFail;
    }
    // A passing run can leave text as well, so a caller must judge by the returned letter and not
    // by an empty result.
    if (verbose(params))
        std::snprintf(result, kCalDiagResultBytes, "PLL speed measures %.1f +/- %.1f percent of nominal",
                      ratio * 100.0, 4.0);
    return kPass;
}

int32_t digPhaseLockLoopDiag(TestParams_s* params, char* result)
{
    initPllLock();
    wr(DEMUX_RUNIGN, 1, kIgnore);
    wr(DEMUX_FGO, 1, 1);
    diagDelayLoop(1);
    wr(DEMUX_FGO, 1, 0);
    const uint64_t start = readTimestamp(1);

    WDOG_ID wd = wdCreate();
    if (wd == nullptr)
        return kFail;
    // State and watchdog id have to be in place before wdStart, since the routine reads both on
    // its first call.
    timedRunState.store(kIdle);
    wdPLLId.store(wd);
    wdStart(wd, 1, timedFGO, kTimedTicks);
    // The run takes 25 ticks; a kernel clock or watchdog that stands still must not
    // hold the diagnostics forever.
    const int32_t mostWaits = 10 * kTimedTicks * 1000 / sysClkRateGet();
    int32_t waits = 0;
    while (timedRunState.load() != kFinished && waits < mostWaits) {
        diagDelayLoop(1);
        ++waits;
    }
    const bool finished = timedRunState.load() == kFinished;
    wdPLLId.store(nullptr);
    wdCancel(wd);
    wdDelete(wd);
    if (!finished) {
        // The run may have been started but not ended, so FGO is cleared here in place of the
        // watchdog routine.
        wr(DEMUX_FGO, 1, 0);
        wr(DEMUX_RUNIGN, 1, kOr);
        timedRunState.store(kIdle);
        std::snprintf(result, kCalDiagResultBytes, "PLL timed run did not finish within %d ticks",
                      static_cast<int>(10 * kTimedTicks));
        return kFail;
    }
    wr(DEMUX_RUNIGN, 1, kOr);
    // The 48-bit mask keeps the difference right when the counter wraps: from 0xFFFFFFFFFFFF to
    // 0x10 gives 0x11.
    const uint64_t counts = (readTimestamp(1) - start) & 0xFFFFFFFFFFFFull;
    // The difference is cut to its low 32 bits, ample for a run of 25 ticks.
    const auto tagTicks = static_cast<int32_t>(static_cast<uint32_t>(timedRunEnd.load() - timedRunStart.load()));
    return digPllVerdict(counts, tagTicks, params, result);
}

// ---- phase calibration as a test --------------------------------------------------------

int32_t digHFDiag()
{
    raxInitializeDevices(true);
    const int32_t r = digHFCalibration();
    // The result is stored before the done flag, so a waiter that sees the flag reads the final
    // value.
    diagHFReturnVal.store(r);
    hfDone.store(true);
    return r;
}

// Runs the calibration in a task of its own so that the wait for it can be limited. A calibration
// result of 0 passes; any other value is reported in hex and decimal.
int32_t digHFStepConf(TestParams_s* params, char* result)
{
    // A task left from an earlier run that timed out would store its result into
    // this run's word.
    if (!hfDone.load() && taskIdVerify(hfTask) == OK) {
        std::snprintf(result, kCalDiagResultBytes, "digHFTask of an earlier run is still running");
        return kFail;
    }
    // Both words are reset before the spawn. Afterwards, a task that finished quickly would have
    // its result and done flag overwritten, and the wait would run to its limit.
    diagHFReturnVal.store(kHFPending);
    hfDone.store(false);
    // The debug flag is global, so it is restored both when the spawn fails and when the wait
    // ends.
    const int32_t savedDebug = digPhaseDebugFlag;
    digPhaseDebugFlag = params != nullptr ? params->verbose : 0;
    hfTask = SYS_taskSpawn("digHFTask", 0, 100000, hfTaskEntry);
    if (hfTask == ERROR) {
        hfDone.store(true);
        digPhaseDebugFlag = savedDebug;
        std::snprintf(result, kCalDiagResultBytes, "digHFTask could not be started");
        return kFail;
    }
    taskPrioritySet(hfTask, 4);
    // The calibration's own result may be -10: the task says when it is done.
    int32_t waited = 0;
    while (!hfDone.load() && waited < digHFWaitTicks) {
        taskDelay(1);
        ++waited;
    }
    digPhaseDebugFlag = savedDebug;
    // The task is not deleted on a timeout. It may still finish later, and until then the check at
    // the top refuses a new run.
    if (!hfDone.load()) {
        std::snprintf(result, kCalDiagResultBytes, "doDigPhaseCal did not finish within %d ticks",
                      static_cast<int>(digHFWaitTicks));
        return kFail;
    }
    const int32_t r = diagHFReturnVal.load();
    if (r == 0)
        return kPass;
    std::snprintf(result, kCalDiagResultBytes, "doDigPhaseCal returned (error = 0x%x = %d) ", static_cast<unsigned>(r),
                  static_cast<int>(r));
    return kFail;
}

// ---- function-table entries -------------------------------------------------------------

int32_t digAcqMemDataConf(TestParams_s* params, char* result)
{
    return runPerDemux(params, result, digAcqMemDataDiag);
}
int32_t digAcqMemAddrConf(TestParams_s* params, char* result)
{
    return runPerDemux(params, result, digAcqMemAddrDiag);
}
int32_t digSpeedMemConf(TestParams_s* params, char* result)
{
    return digSpeedTester(params, result, digSpeedMemDiag, "digSpeedMemDiag");
}

namespace {

// Entered during static initialisation, so the table must be usable by then. These numbers fit
// between the entries 62, 64-68 and 71 of the other digitizer diagnostics; a duplicate would
// compete for the same slot.
const bool kEntriesSet = [] {
    calDiagSetEntry(61, digPhaseLockLoopDiag);
    calDiagSetEntry(63, digSpeedMemConf);
    calDiagSetEntry(69, digAcqMemDataConf);
    calDiagSetEntry(70, digAcqMemAddrConf);
    calDiagSetEntry(72, digHFStepConf);
    return true;
}();

}  // namespace

// ---- shell service routines -------------------------------------------------------------

void digDiagStompEALAcqMem(int32_t k, int32_t start, int32_t count)
{
    // The bounds are kept in 16 signed bits and the end is rounded down to even. A sum above 32767
    // turns negative, and with a start of 0 or more nothing is written.
    const auto end = static_cast<int16_t>(static_cast<int16_t>(start + count) & ~1);
    for (auto i = static_cast<int16_t>(start); i < end; i = static_cast<int16_t>(i + 2)) {
        // Each word carries its own position: i = 0x102 gives 0x0302. At multiples of 256 the word
        // holds the upper byte instead, so 0x100 gives 0x0001.
        const int32_t word = (i & 0xFF) == 0 ? ((i >> 8) & 0xFF) : ((((i + 1) & 0xFF) << 8) | (i & 0xFF));
        wr(DEMUX_DSPPD, k, word);
    }
}

int32_t digAcqMemDataWR(int32_t id, int32_t address, int32_t data)
{
    const int32_t k = instanceOf(id);
    setupTrigSupervisor();
    SYS_logMsg("digAcqMemDataWR[demux%s]\n", reinterpret_cast<_Vx_usr_arg_t>(digToString(id)));
    setupADG439ForDiag(id);
    digDiagKeepGoing.store(1);
    initDspForReadOrWrite();
    wr(DEMUX_WORDEN, k, kByte);
    wr(DEMUX_DIAGREG, k, 0x13D0);
    // Repeats one write sequence until digDiagKeepGoing is cleared from outside, so the calling
    // task stays here. The flag is looked at between complete sequences of six words, never inside
    // one.
    while (digDiagKeepGoing.load() != 0)
        for (int32_t word : {0x1800, address, 0x1900, 1, 0x0900, data})
            wr(DEMUX_DSPPD, k, word);
    return kPass;
}

int32_t checkRampAmplitude()
{
    float lower = 0.0f, upper = 0.0f;
    // Averages the first 100 and the last 100 of the 18000 entries, so acqBuffer must already hold
    // a full ramp.
    for (int32_t i = 0; i < 100; ++i) {
        lower += acqBuffer[i];
        upper += acqBuffer[17900 + i];
    }
    lower /= 100.0f;
    upper /= 100.0f;
    // Typed arguments: the log task prints the values later, so they go by value.
    if (digDiagDbgPrt == 9)
        SYS_logMsg("  lower amplitude is %f\n", static_cast<double>(lower));
    int32_t r = kPass;
    // The exact comparison works because a sum of 100 whole numbers this small is exact in a
    // float. One entry of -127 among 99 of -128 already gives about -127.99 and fails.
    if (lower != -128.0f) {
        SYS_logMsg("lower amplitude is not -128.0\n");
        r = kFail;
    }
    if (digDiagDbgPrt == 9)
        SYS_logMsg("  upper amplitude is %f\n", static_cast<double>(upper));
    // The upper end is tested even after the lower one has failed, so one call logs both faults.
    if (upper != 127.0f) {
        SYS_logMsg("upper amplitude is not 127.0\n");
        r = kFail;
    }
    return r;
}

SHELL_VAR(diagHFReturnVal);
SHELL_VAR(digHFWaitTicks);
SHELL_VAR(digDiagKeepGoing);
SHELL_FUNC(digAcqMemDataDiag);
SHELL_FUNC(acqDataConfTest);
SHELL_FUNC(acqDataConfCheck);
SHELL_FUNC(digAcqMemAddrDiag);
SHELL_FUNC(acqAddrConfWrite);
SHELL_FUNC(acqAddrConfCheck);
SHELL_FUNC(digSpeedMemDiag);
SHELL_FUNC(digSpeedBlockMemTest);
SHELL_FUNC(digPhaseLockLoopDiag);
SHELL_FUNC(timedFGO);
SHELL_FUNC(digHFStepConf);
SHELL_FUNC(digHFDiag);
SHELL_FUNC(digAcqMemDataConf);
SHELL_FUNC(digAcqMemAddrConf);
SHELL_FUNC(digSpeedMemConf);
SHELL_FUNC(digDiagStompEALAcqMem);
SHELL_FUNC(digAcqMemDataWR);
SHELL_FUNC(checkRampAmplitude);
