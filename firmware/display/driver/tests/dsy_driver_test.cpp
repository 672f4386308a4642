// The display driver on the simulated display controller: pixel access and its
// cached set-up, the CRCs, the screen copy, the interrupt handler, the waits for
// the hardware and their hang watchdog, the start-up and the plane engine. Results
// are read from the controller's memory through its back door; register traffic
// is read from the register layer's write trace where the order or the absence of
// writes is the point.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "display/driver/dsy_access.h"
#include "display/driver/dsy_crc.h"
#include "display/driver/dsy_diag.h"
#include "display/driver/dsy_hw.h"
#include "display/driver/dsy_init.h"
#include "display/driver/dsy_intr.h"
#include "display/driver/dsy_palette.h"
#include "display/driver/dsy_plane_ops.h"
#include "display/driver/dsy_screen_copy.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/dsy_wait_hw.h"
#include "display/dsy_pai_hooks.h"
#include "dsy_sim.h"
#include "pai_sim.h"
#include "platform/hw/pai.h"
#include "platform/hw/rax_debug.h"
#include "platform/hw/rax_init.h"
#include "platform/tests/run_in_task.h"
#include "serial_trace.h"
#include "intLib.h"
#include "taskLib.h"
#include "vxsim.h"

namespace {

using namespace std::chrono_literals;

fwtest::LogCapture* logs = nullptr;

class DriverBoard : public ::testing::Environment {
public:
    void SetUp() override
    {
        logs = new fwtest::LogCapture;
        hwtest::prepareBoard();
        paiSimInstall();
        paiSimReset();
        dsySimInstall();
        dsySimReset();
        dsySimRunVerticalInterval(true);
        paiInit();
        raxInitDevice(&Dsy, true, false);
        // The power-on values start a clear and ask for a plane swap at the next
        // vertical interval: both are over before any test looks at the planes.
        for (int k = 0; k < 5000 && (dsySimBusy() != 0 || dsySimRegister(0x3B) & 0x0C); ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};
const auto* environment = ::testing::AddGlobalTestEnvironment(new DriverBoard);

template <typename F>
bool eventually(F cond, std::chrono::milliseconds patience = 5000ms)
{
    const auto end = std::chrono::steady_clock::now() + patience;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// dsyInit once per test program, in a task (it waits on the hardware).
void startDriver()
{
    static bool started = [] { return fwtest::runInTask([] { dsyInit(); }, 10000); }();
    ASSERT_TRUE(started);
}

bool runs(std::function<void()> fn, int timeoutMs = 10000) { return fwtest::runInTask(std::move(fn), timeoutMs); }

// The palette task's loads of the colour table are over: the palette RAM holds
// the table (a load writes all reds, then greens, then blues).
bool paletteRamHoldsTheTable()
{
    for (int k = 0; k < DSY_PALETTE_ENTRIES; ++k) {
        const DsyRgb& c = allRgbValues[k];
        if (dsySimPaletteEntry(k) != (c.red >> 2) || dsySimPaletteEntry(k + 256) != (c.green >> 2) ||
            dsySimPaletteEntry(k + 512) != (c.blue >> 2))
            return false;
    }
    return true;
}

// The palette task has nothing to load and waits for the next release.
bool paletteTaskWaits()
{
    const TASK_ID task = taskNameToId("dsySyncPaletteLoad");
    return task != static_cast<TASK_ID>(ERROR) && sem_count(semPalUpdt) == 0 && !taskIsReady(task) &&
           paletteRamHoldsTheTable();
}

// Register writes traced by the register layer, by register name, in order.
class WriteTrace {
public:
    explicit WriteTrace(std::vector<DsyRegisterIndex> regs) : regs_(std::move(regs))
    {
        logs->clear();
        for (DsyRegisterIndex r : regs_)
            raxControl(dsyRegister(r), 0, 0, 1, 0);
    }
    ~WriteTrace() { stop(); }
    void stop()
    {
        for (DsyRegisterIndex r : regs_)
            raxControl(dsyRegister(r), 0, 0, 0, 0);
    }
    // Names written, in order.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const std::string& line : logs->lines()) {
            if (line.rfind("Writing", 0) != 0)
                continue;
            const size_t slash = line.find("Dsy[0]/");
            if (slash == std::string::npos)
                continue;
            const size_t start = slash + 7;
            out.push_back(line.substr(start, line.find('[', start) - start));
        }
        return out;
    }
    // The traced lines that wrote reg.
    std::vector<std::string> linesOf(const std::string& reg) const
    {
        std::vector<std::string> out;
        for (const std::string& line : logs->lines())
            if (line.find("/" + reg + "[") != std::string::npos && line.rfind("Writing", 0) == 0)
                out.push_back(line);
        return out;
    }

private:
    std::vector<DsyRegisterIndex> regs_;
};

const std::vector<DsyRegisterIndex> kPixelSetup = {DSY_PXAPlaneSel, DSY_PXARTSel, DSY_PXAVDir,  DSY_PXAHDir,
                                                   DSY_PXASeq,      DSY_PXAColStrt, DSY_PXAColCnt, DSY_PXARowStrt,
                                                   DSY_PXARowCnt};

// Shows waveform plane `plane` (0 or 1) from the next vertical interval on.
void showPlane(int plane)
{
    dsyRegWrite(DSY_DSSelAtVTI, static_cast<uint32_t>(plane));
    dsyRegWrite(DSY_DSSwAtVTI, 1);
    dsySimVerticalInterval();
    ASSERT_EQ(plane, dsySimDisplayedPlane() == DSY_SIM_WFM1 ? 1 : 0);
}

// Moves the frozen test clock on a tick at a time until done() or limit ticks;
// the ticks it took. A watchdog started on the frozen clock cannot fire before
// its full delay, whenever its task started it.
int advanceUntil(const std::function<bool()>& done, int limit)
{
    int ticks = 0;
    while (!done() && ticks < limit) {
        vxsimClockAdvance(1);
        ++ticks;
        std::this_thread::sleep_for(1ms);
    }
    return ticks;
}

// Waits until the interrupt handler has served every pending source.
bool quiet() { return eventually([] { return dsySimPendingSources() == 0; }); }

}  // namespace

// ---- Pixel access ----

TEST(DsyPixelAccess, TheFirstAccessWritesEverySetUpRegisterAndASecondOfTheSameSizeOnlyTheStarts)
{
    startDriver();
    const DsyArea first = {{10, 20}, {14, 23}, DSYPI_REF};
    const DsyArea second = {{40, 50}, {44, 53}, DSYPI_REF};
    WriteTrace trace(kPixelSetup);
    EXPECT_EQ(12u, dsyPASetCustomAccess(&first, DSY_SCAN_NORMAL));
    EXPECT_EQ((std::vector<std::string>{"PXAPlaneSel", "PXARTSel", "PXAVDir", "PXAHDir", "PXASeq", "PXAColStrt",
                                        "PXAColCnt", "PXARowStrt", "PXARowCnt"}),
              trace.names());
    logs->clear();
    EXPECT_EQ(12u, dsyPASetCustomAccess(&second, DSY_SCAN_NORMAL));
    EXPECT_EQ((std::vector<std::string>{"PXAColStrt", "PXARowStrt"}), trace.names());

    // A 1 x 1 area programs both counts with 0.
    logs->clear();
    const DsyArea pixel = {{7, 8}, {8, 9}, DSYPI_REF};
    EXPECT_EQ(1u, dsyPASetCustomAccess(&pixel, DSY_SCAN_NORMAL));
    EXPECT_EQ(0u, dsyRegRead(DSY_PXAColCnt));
    EXPECT_EQ(0u, dsyRegRead(DSY_PXARowCnt));
}

TEST(DsyPixelAccess, SpacesTwoAndThreeFollowTheDisplayedPlane)
{
    startDriver();
    for (int displayed : {0, 1, 0}) {
        showPlane(displayed);
        const DsyArea active = {{100, 200}, {101, 201}, DSYPI_WA};
        const DsyArea update = {{300, 100}, {301, 101}, DSYPI_WU};
        const uint8_t a = static_cast<uint8_t>(0x30 + displayed), u = static_cast<uint8_t>(0x50 + displayed);
        dsyPAFillRect(&active, a);
        dsyPAFillRect(&update, u);
        const int shown = displayed == 0 ? DSY_SIM_WFM0 : DSY_SIM_WFM1;
        const int other = displayed == 0 ? DSY_SIM_WFM1 : DSY_SIM_WFM0;
        EXPECT_EQ(a, dsySimPixel(shown, 100, 200)) << "displayed " << displayed;
        EXPECT_EQ(u, dsySimPixel(other, 300, 100)) << "displayed " << displayed;
        EXPECT_NE(a, dsySimPixel(other, 100, 200)) << "displayed " << displayed;
    }
}

TEST(DsyPixelAccess, EverySpaceReachesItsPlaneAndReadsBackWhatWasWritten)
{
    startDriver();
    struct Row {
        uint16_t space;
        int plane;
        uint8_t value;
    } rows[] = {
        {DSYPI_W0, DSY_SIM_WFM0, 0x91},  {DSYPI_W1, DSY_SIM_WFM1, 0x92},  {DSYPI_REF, DSY_SIM_REF, 0x93},
        {DSYPI_TMPL0, DSY_SIM_TMPL0, 0xC4}, {DSYPI_TMPL1, DSY_SIM_TMPL1, 0xC5}, {DSYPI_T0, DSY_SIM_TEXT0, 0x6},
        {DSYPI_T1, DSY_SIM_TEXT1, 0x7},
    };
    for (const Row& r : rows) {
        const DsyArea area = {{5, 6}, {9, 8}, r.space};   // 4 x 2
        uint8_t written[8];
        for (int k = 0; k < 8; ++k)
            written[k] = static_cast<uint8_t>(r.value + k % 2);
        ASSERT_EQ(8u, dsyPASetCustomAccess(&area, DSY_SCAN_NORMAL));
        ASSERT_EQ(8u, dsyPAWrite(written, 8, nullptr));
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(written[k], dsySimPixel(r.plane, 5 + k % 4, 6 + k / 4)) << "space " << r.space << " pixel " << k;
        uint8_t read[8] = {};
        dsyPASetCustomAccess(&area, DSY_SCAN_NORMAL);
        DsyPosition at{};
        EXPECT_EQ(8u, dsyPARead(read, 8, &at));
        EXPECT_EQ(6, at.row);
        EXPECT_EQ(5, at.col);
        EXPECT_EQ(std::vector<uint8_t>(written, written + 8), std::vector<uint8_t>(read, read + 8))
            << "space " << r.space;
    }
}

TEST(DsyPixelAccess, AFillOfAHundredPixelsGoesInBurstsOfThirtyTwoAndTheLastOfFour)
{
    startDriver();
    const DsyArea line = {{0, 7}, {100, 8}, DSYPI_REF};
    dsySimFillPlane(DSY_SIM_REF, 0);
    WriteTrace trace({DSY_PXATxDir});   // each burst sets the direction once
    dsySimTakePixelPortRuns();
    EXPECT_EQ(4u, dsyPAFillRect(&line, 0x42));
    EXPECT_EQ(4u, trace.linesOf("PXATxDir").size());
    EXPECT_EQ((std::vector<unsigned>{32, 32, 32, 4}), dsySimTakePixelPortRuns());
    for (int x = 0; x < 100; ++x)
        ASSERT_EQ(0x42, dsySimPixel(DSY_SIM_REF, x, 7)) << x;
    EXPECT_EQ(0, dsySimPixel(DSY_SIM_REF, 100, 7));
    EXPECT_EQ(0, dsySimPixel(DSY_SIM_REF, 0, 8));
}

TEST(DsyPixelAccess, ADmaWriteProgramsTheCountBeforeSelectingThePixelPortAndLandsInThePlane)
{
    startDriver();
    dsySimFillPlane(DSY_SIM_REF, 0);
    const DsyArea area = {{20, 30}, {30, 32}, DSYPI_REF};   // 10 x 2
    std::vector<uint8_t> bytes(20);
    for (size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<uint8_t>(0x10 + k);
    dsyPASetCustomAccess(&area, DSY_SCAN_NORMAL);
    WriteTrace trace({DSY_DMASel, DSY_DMAXfrCntHi, DSY_DMAXfrCntLo, DSY_PTADMAEnable});
    EXPECT_EQ(20u, dsyPAWriteDMA(bytes.data(), 20, nullptr));
    EXPECT_EQ((std::vector<std::string>{"PTADMAEnable", "DMASel", "DMAXfrCntHi", "DMAXfrCntLo", "DMASel", "DMASel",
                                        "PTADMAEnable", "PTADMAEnable"}),
              trace.names());
    for (size_t k = 0; k < bytes.size(); ++k)
        EXPECT_EQ(bytes[k], dsySimPixel(DSY_SIM_REF, 20 + static_cast<int>(k % 10), 30 + static_cast<int>(k / 10)))
            << k;
    EXPECT_EQ(1, sem_count(semWfm));
}

TEST(DsyPixelAccess, TheDiagnosticLineSetsTheBresenhamPointsOfTextPlaneOne)
{
    startDriver();
    dsySimFillPlane(DSY_SIM_TEXT1, 0);
    draw_line_noClip(0, 0, 4, 2, 1, 9);
    // The error starts at half the major difference (2) and steps y when it goes negative.
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}};
    int lit = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            lit += dsySimPixel(DSY_SIM_TEXT1, x, y) != 0;
    EXPECT_EQ(static_cast<int>(expected.size()), lit);
    for (auto [x, y] : expected)
        EXPECT_EQ(9, dsySimPixel(DSY_SIM_TEXT1, x + 24, y + 24)) << x << "," << y;

    dsySimFillPlane(DSY_SIM_TEXT1, 0);
    draw_line_noClip(3, 5, 3, 8, 0, 2);   // without its first point
    EXPECT_EQ(0, dsySimPixel(DSY_SIM_TEXT1, 27, 29));
    for (int y = 6; y <= 8; ++y)
        EXPECT_EQ(2, dsySimPixel(DSY_SIM_TEXT1, 27, y + 24)) << y;
}

TEST(DsyDiagnostics, TheEchoTestAndTheMaskId)
{
    startDriver();
    EXPECT_EQ(0, dsyDITest());
    dsySimSetMaskId(0x0C4A);
    EXPECT_EQ(0x0C4A, dsyDIMaskId());
}

// ---- CRCs ----

TEST(DsyCrc, TheSoftwareCrcIsCrc16Arc)
{
    const struct {
        const char* text;
        uint16_t crc;
    } rows[] = {{"", 0x0000}, {"123456789", 0xBB3D}, {"A", 0x30C0}};
    for (const auto& r : rows)
        EXPECT_EQ(r.crc, dsyCRCmem(r.text, static_cast<uint32_t>(std::string(r.text).size()))) << r.text;
    EXPECT_EQ(dsyCRCmem("12", 2), dsyCRC16('2', dsyCRC16('1', 0)));
}

TEST(DsyCrc, TheEnginesCrcOfTheShownPlaneAgreesWithThePixelAccessCrc)
{
    startDriver();
    const int shown = dsySimDisplayedPlane();
    for (int y = 0; y < DSY_WFM_ROWS; y += 3)
        for (int x = 0; x < DSY_WFM_COLS; x += 7)
            dsySimSetPixel(shown, x, y, static_cast<UINT8>(x * 3 + y));
    const DsyArea whole = {{0, 0}, {DSY_WFM_COLS, DSY_WFM_ROWS}, DSYPI_WA};
    uint16_t software = 0;
    int32_t hardware = -2;
    ASSERT_TRUE(runs([&] {
        software = dsyPACRC(&whole, DSY_CRC_NORM);
        hardware = dsyPAHwCRC(DSYDI_WFM);
    }));
    EXPECT_EQ(static_cast<int32_t>(software), hardware);
    EXPECT_NE(dsyCRCmem(std::vector<uint8_t>(1, 0).data(), 0), software) << "the pattern must matter";
    dsySimSetPixel(shown, 499, 404, 0xEE);
    ASSERT_TRUE(runs([&] { hardware = dsyPAHwCRC(DSYDI_WFM); }));
    EXPECT_NE(static_cast<int32_t>(software), hardware) << "the last pixel is part of the CRC";
    EXPECT_EQ(0, sem_count(semCRC));
    EXPECT_EQ(0, dsyCRCWaiting());
}

TEST(DsyCrc, VerticalIntervalsWithoutAWaiterLeaveNothingBehindAndALostIntervalTimesOut)
{
    startDriver();
    const unsigned before = dsySimVerticalIntervals();
    ASSERT_TRUE(eventually([&] { return dsySimVerticalIntervals() > before + 3; }));
    EXPECT_EQ(0, sem_count(semCRC)) << "an interval with no CRC waiter gave the semaphore";

    vxsimClockManual(true);
    dsySimLoseInterrupts(DSY_SIM_VTI);
    // An interval raised just before the loss may still be on its way to the
    // handler; let it be served before the CRC waits, or it would release the wait.
    ASSERT_TRUE(eventually([] { return (dsySimPendingSources() & DSY_SIM_VTI) == 0; }));
    intUnlock(intLock());
    std::atomic<int32_t> result{-2};
    std::function<void()> body = [&] { result = dsyPAHwCRC(DSYDI_TEXT); };
    const TASK_ID task = fwtest::spawnFunction("tCrc", &body);
    ASSERT_TRUE(eventually([] { return dsyCRCWaiting() == 1; }));
    const int ticks = advanceUntil([&] { return result.load() != -2; }, 2000);
    EXPECT_GE(ticks, dsyCRCTimeoutTicks) << "gave up before its time-out";
    EXPECT_EQ(0, vxsimTaskWait(task, 5000));
    EXPECT_EQ(-1, result.load());
    EXPECT_EQ(0u, dsyRegRead(DSY_DGCRCStrt)) << "the engine was not stopped";
    EXPECT_EQ(1, logs->count("dsyPAHwCRC: no CRC of source 2"));
    EXPECT_EQ(0, dsyCRCWaiting());
    dsySimLoseInterrupts(0);
    vxsimClockManual(false);

    int32_t again = -2;
    ASSERT_TRUE(runs([&] { again = dsyPAHwCRC(DSYDI_TEXT); }));
    EXPECT_GE(again, 0) << "the engine works again after a time-out";
}

// ---- Screen copy ----

TEST(DsyScreenCopy, TheCornerIsInclusiveAndEveryHundredThousandthByteLogsThePosition)
{
    startDriver();
    const DsyArea area = {{10, 20}, {5, 30}, 0x0012};
    EXPECT_EQ(66u, dsyHCCustomSetArea(&area, DSY_SCAN_NORMAL));
    EXPECT_EQ(6u, dsyRegRead(DSY_SCColCnt));
    EXPECT_EQ(11u, dsyRegRead(DSY_SCRowCnt));
    EXPECT_EQ(2u, dsyRegRead(DSY_SCTextSel));
    EXPECT_EQ(1u, dsyRegRead(DSY_SCActWfm));
    EXPECT_EQ(1, logs->count("Showing text 0 over text 1."));

    EXPECT_EQ(641u * 481u, dsyHCSetArea(DSY_SCAN_NORMAL)) << "the whole text plane, corner included";
    logs->clear();
    std::vector<uint8_t> bytes(250000);
    EXPECT_EQ(250000u, dsyHCRead(bytes.data(), 250000));
    EXPECT_EQ(3, logs->count("Position is ("));
    EXPECT_EQ(250000u, dsy_ulPixelsTransmitted);
}

TEST(DsyScreenCopy, ReadsTheComposedScreenOfTextPlaneZero)
{
    startDriver();
    dsySimFillPlane(DSY_SIM_TEXT0, 0);
    dsySimSetPixel(DSY_SIM_TEXT0, 3, 0, 5);
    const DsyArea rows = {{0, 0}, {7, 1}, 0x0000};   // 8 x 2 pixels, text 0 only
    ASSERT_EQ(16u, dsyHCCustomSetArea(&rows, DSY_SCAN_NORMAL));
    uint8_t bytes[16];
    dsyHCRead(bytes, 16);
    EXPECT_EQ(224 + 5, bytes[3]);
    EXPECT_EQ(224, bytes[2]);
}

// ---- Interrupts ----

TEST(DsyInterrupts, APaletteChangeReachesThePaletteRamAtTheNextVerticalIntervalOnce)
{
    startDriver();
    // The task's first load (its semaphore starts given) is over before the change:
    // a load still running would pick up the change and a second load, released by
    // the change, would then write the value the test puts back below.
    ASSERT_TRUE(eventually(paletteTaskWaits));
    const UINT16 was = dsySimPaletteEntry(17);
    allRgbValues[17] = {static_cast<uint8_t>(((was + 7) & 0x3F) << 2), 0, 0};
    iDsyNeedPalupdate = 3;
    ASSERT_TRUE(eventually([] { return iDsyNeedPalupdate == 0; }));
    ASSERT_TRUE(eventually([&] { return dsySimPaletteEntry(17) == ((was + 7) & 0x3F); }));

    // Without a pending change the task is not released again.
    ASSERT_TRUE(eventually(paletteTaskWaits));
    allRgbValues[17] = {static_cast<uint8_t>(was << 2), 0, 0};
    const unsigned before = dsySimVerticalIntervals();
    ASSERT_TRUE(eventually([&] { return dsySimVerticalIntervals() > before + 5; }));
    EXPECT_EQ((was + 7) & 0x3F, dsySimPaletteEntry(17));
    EXPECT_EQ(0, sem_count(semPalUpdt));
}

TEST(DsyInterrupts, EachSourceReleasesItsWaiterAndIsCounted)
{
    startDriver();
    dsySimRunVerticalInterval(false);
    ASSERT_TRUE(quiet());
    struct Row {
        UINT8 source;
        vx_sem_t* released;
        int stat;
    } rows[] = {
        {DSY_SIM_TRACE_DONE, &semWfm, DSY_STAT_WFM_DONE},   {DSY_SIM_SORNEL_DONE, &semWfm, DSY_STAT_SORNEL_DONE},
        {DSY_SIM_CCD_DONE, &semWfm, DSY_STAT_CCD_DONE},     {DSY_SIM_BLIT_DONE, &semBlit, DSY_STAT_BLIT_DONE},
        {DSY_SIM_TMPL0_HIT, nullptr, DSY_STAT_TRACE_CMP0}, {DSY_SIM_TMPL1_HIT, nullptr, DSY_STAT_TRACE_CMP1},
    };
    for (const Row& r : rows) {
        if (r.released) {
            ASSERT_EQ(0, vx_sem_trywait(*r.released));
        }
        const uint32_t counted = dsyIntCounts[r.stat];
        dsySimRaiseSources(r.source);
        ASSERT_TRUE(quiet());
        ASSERT_TRUE(eventually([&] { return dsyIntCounts[r.stat] == counted + 1; })) << int(r.source);
        if (r.released) {
            EXPECT_EQ(1, sem_count(*r.released)) << int(r.source);
        }
    }
    EXPECT_EQ(1, usTmpl0HitDetected);
    EXPECT_EQ(1, usTmpl1HitDetected);

    // A sub-blit releases the tile code's semaphore instead.
    usGiveSubBlit = 1;
    dsySimRaiseSources(DSY_SIM_BLIT_DONE);
    EXPECT_TRUE(eventually([] { return sem_count(semSubBlit) == 1; }));
    usGiveSubBlit = 0;
    EXPECT_EQ(0, vx_sem_trywait(semSubBlit));

    // A vertical interval with a frame swap requested gives semWfm with the
    // clear-done of the same interrupt: twice.
    ASSERT_EQ(0, vx_sem_trywait(semWfm));
    ASSERT_EQ(0, vx_sem_trywait(semWfm) == 0 ? 1 : 0) << "semWfm was not free";
    usDsyFrameReady = 1;
    const uint32_t frames = dsyIntCounts[DSY_STAT_VTI_FRAME];
    dsySimRaiseSources(DSY_SIM_VTI | DSY_SIM_CCD_DONE);
    // The handler counts the frame after it gave the semaphore.
    EXPECT_TRUE(eventually([&] { return dsyIntCounts[DSY_STAT_VTI_FRAME] == frames + 1; }));
    EXPECT_EQ(2, sem_count(semWfm));
    EXPECT_EQ(0, usDsyFrameReady);
    vx_sem_trywait(semWfm);
    dsySimRunVerticalInterval(true);
}

// A controller that ends its transfers bare does so with every raster: the first is
// logged, the next only once a transfer has ended paired with its clear/copy/decay
// (an end that meets another source but not its pair is neither).
TEST(DsyInterrupts, BareRasterDonesAreLoggedOncePerChangeAndASpuriousInterruptCounted)
{
    startDriver();
    dsySimRunVerticalInterval(false);
    ASSERT_TRUE(quiet());
    logs->clear();
    constexpr UINT8 bare = DSY_SIM_PRELLUX_DONE, paired = DSY_SIM_PRELLUX_DONE | DSY_SIM_CCD_DONE;
    constexpr UINT8 withHit = DSY_SIM_PRELLUX_DONE | DSY_SIM_TMPL1_HIT;
    const struct {
        UINT8 sources;
        int logged;   // bare-transfer lines so far
    } steps[] = {{bare, 1},   {bare, 1}, {withHit, 1}, {bare, 1},   {paired, 1}, {bare, 2},
                 {withHit, 2}, {bare, 2}, {paired, 2}, {paired, 2}, {bare, 3}};
    for (const auto& step : steps) {
        const uint32_t rasters = dsyIntCounts[DSY_STAT_PRELLUX_DONE];
        const uint32_t hits = dsyIntCounts[DSY_STAT_TRACE_CMP0];
        if (step.sources & DSY_SIM_CCD_DONE) {
            ASSERT_EQ(0, vx_sem_trywait(semWfm));
        }
        dsySimRaiseSources(step.sources);
        ASSERT_TRUE(eventually([&] { return dsyIntCounts[DSY_STAT_PRELLUX_DONE] == rasters + 1; }));
        // A template hit served after it: the handler has left the transfer's
        // interrupt, its log line (if any) is queued.
        dsySimRaiseSources(DSY_SIM_TMPL0_HIT);
        ASSERT_TRUE(eventually([&] { return dsyIntCounts[DSY_STAT_TRACE_CMP0] == hits + 1; }));
        EXPECT_EQ(step.logged, logs->count("Bare Prellux int, no CCD pair!")) << "after step " << &step - steps;
        EXPECT_EQ(1, sem_count(semWfm));
    }
    usTmpl0HitDetected = 0;
    usTmpl1HitDetected = 0;

    const uint32_t spurious = dsyIntCounts[DSY_STAT_SPURIOUS];
    dsyIntrHdlr();   // nothing pending
    EXPECT_EQ(spurious + 1, dsyIntCounts[DSY_STAT_SPURIOUS]);
    EXPECT_TRUE(eventually([] { return logs->count("dsyIntrHdlr: spurious interrupt.") == 1; }));
    dsySimRunVerticalInterval(true);
}

TEST(DsyInterrupts, TheStatisticsDumpNamesEveryEntryWithItsCountAndItsIncrease)
{
    startDriver();
    dsyDumpIntrStats();
    logs->clear();
    const uint32_t before = dsyIntCounts[DSY_STAT_VTI];
    ASSERT_TRUE(eventually([&] { return dsyIntCounts[DSY_STAT_VTI] >= before + 3; }));
    dsyDumpIntrStats();
    const std::vector<std::string> lines = logs->lines();
    int entries = 0;
    for (const std::string& line : lines) {
        for (int k = 0; k < DSY_INTR_STATS; ++k)
            if (line.find(std::string(" ") + std::to_string(k) + " " + dsyIntrStrings[k] + ": ") != std::string::npos)
                ++entries;
        if (line.find("      VTI: ") != std::string::npos) {
            unsigned total = 0, delta = 0;
            ASSERT_EQ(2, std::sscanf(line.substr(line.find("VTI: ") + 5).c_str(), "%u\t(%u)", &total, &delta)) << line;
            EXPECT_GE(delta, 3u);
            EXPECT_GE(total, delta);
        }
    }
    EXPECT_EQ(DSY_INTR_STATS, entries);
}

// ---- Waiting for the hardware ----

// Idle is 0 or the fast raster mode's steady 0x22: either releases at the first
// watchdog period, without retries and without stopping an engine.
TEST(DsyWaitForHw, AnIdleControllerReleasesAForgottenLockAfterSixtyTicks)
{
    for (const UINT16 idle : {UINT16{0}, UINT16{0x22}}) {
        SCOPED_TRACE(idle);
        startDriver();
        dsySimSetUnsimulatedBusy(idle);
        ASSERT_EQ(idle, dsySimBusy());
        vxsimClockManual(true);
        ASSERT_EQ(0, vx_sem_trywait(semWfm));   // an operation whose interrupt never comes
        const int32_t unhung = dsyWaitForHWUnHang;
        const int32_t stopped = dsyUnHangEnginesStopped;
        std::atomic<bool> back{false};
        std::function<void()> body = [&] {
            dsyWaitForHW();
            back = true;
        };
        const TASK_ID task = fwtest::spawnFunction("tWaitHw", &body);
        const int ticks = advanceUntil([&] { return back.load(); }, 2000);
        EXPECT_TRUE(back.load());
        EXPECT_GE(ticks, DSY_UNHANG_TICKS) << "released before the watchdog's 60 ticks";
        EXPECT_LT(ticks, 2 * DSY_UNHANG_TICKS) << "waited out a retry period";
        EXPECT_EQ(0, vxsimTaskWait(task, 5000));
        EXPECT_EQ(unhung + 1, dsyWaitForHWUnHang);
        EXPECT_EQ(stopped, dsyUnHangEnginesStopped) << "an idle controller's engines were stopped";
        EXPECT_EQ(1, sem_count(semWfm));
        vxsimClockManual(false);
        dsySimSetUnsimulatedBusy(0);
    }
}

TEST(DsyWaitForHw, ARequestedFrameSwapHoldsTheWaitUntilTheNextVerticalInterval)
{
    startDriver();
    dsySimRunVerticalInterval(false);
    ASSERT_TRUE(quiet());
    ASSERT_EQ(0, vx_sem_trywait(semWfm));   // taken by the frame end
    usDsyFrameReady = 1;
    std::atomic<bool> back{false};
    std::function<void()> body = [&] {
        dsyWaitForHW();
        back = true;
    };
    const TASK_ID task = fwtest::spawnFunction("tWaitHw", &body);
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(back.load());
    dsySimVerticalInterval();
    EXPECT_EQ(0, vxsimTaskWait(task, 5000));
    EXPECT_TRUE(back.load());
    EXPECT_EQ(0, usDsyFrameReady);
    EXPECT_EQ(1, sem_count(semWfm));
    dsySimRunVerticalInterval(true);
}

TEST(DsyWaitForHw, AStuckEngineIsWaitedForBoundedThenStoppedAndLogged)
{
    startDriver();
    vxsimClockManual(true);
    dsySimStickEngine(true);
    logs->clear();
    std::atomic<bool> back{false};
    std::function<void()> body = [&] {
        dsyDisStartClear(DSYCP_ST_CLEAR, DSYCL_REF);
        dsyWaitForHW();
        back = true;
    };
    dsyUnHangLogging = 1;
    const TASK_ID task = fwtest::spawnFunction("tStuck", &body);
    ASSERT_TRUE(eventually([] { return dsySimBusy() != 0; }));
    const int ticks = advanceUntil([&] { return back.load(); }, 3000);
    dsyUnHangLogging = 0;
    EXPECT_TRUE(back.load());
    EXPECT_GE(ticks, DSY_UNHANG_TICKS * (dsyUnHangRetries + 1)) << "released while the engine was busy";
    EXPECT_EQ(dsyUnHangRetries, logs->count("dsyUnHang: early exit."));
    EXPECT_EQ(0, vxsimTaskWait(task, 5000));
    EXPECT_EQ(0, dsySimBusy()) << "the stuck engine was not stopped";
    EXPECT_EQ(1, logs->count("dsyUnHang: engine still busy"));
    EXPECT_EQ(1, sem_count(semWfm));
    dsySimStickEngine(false);
    vxsimClockManual(false);
}

// A post that is not the clear's own completion lets the wait return while the
// clear still runs: counted and logged, so that a drawing that follows can be
// told apart from one the clear overwrote.
TEST(DsyWaitForHw, AWaitReleasedByAForeignPostWhileAClearRunsIsCountedAndLogged)
{
    startDriver();
    dsySimSetEngineTime(300000);
    logs->clear();
    const int32_t early = dsyWaitForHWEarly;
    uint16_t busyAfterWait = 0;
    ASSERT_TRUE(runs([&] {
        dsyDisStartClear(DSYCP_ST_CLEAR, DSYCL_REF);
        vx_sem_post(semWfm);
        dsyWaitForHW();
        busyAfterWait = dsySimBusy();
    }));
    EXPECT_NE(0, busyAfterWait & 0x10) << "the clear had ended before the wait returned";
    EXPECT_EQ(early + 1, dsyWaitForHWEarly);
    EXPECT_NE(0, dsyWaitForHWEarlyBusy & 0x10);
    EXPECT_EQ(1, logs->count("dsyWaitForHW: returned with the copy/clear/decay engine busy"));
    ASSERT_TRUE(eventually([] { return dsySimBusy() == 0; }));
    // The clear's own completion is the token too many.
    ASSERT_TRUE(eventually([] { return sem_count(semWfm) == 2; }));
    ASSERT_EQ(0, vx_sem_trywait(semWfm));
    dsySimSetEngineTime(2000);

    // A wait on a clear that ends by its own interrupt counts nothing.
    ASSERT_TRUE(runs([] {
        dsyDisStartClear(DSYCP_ST_CLEAR, DSYCL_REF);
        dsyWaitForHW();
    }));
    EXPECT_EQ(early + 1, dsyWaitForHWEarly);
    EXPECT_EQ(1, sem_count(semWfm));
}

// ---- Start-up ----

TEST(DsyStartUp, TheInterruptWordIsFirstWrittenByTheDriverAndThePlanesAreCleared)
{
    WriteTrace trace({DSY_PTAIMIntrMask_W});
    raxInitDevice(&Dsy, true, false);
    EXPECT_TRUE(trace.linesOf("PTAIMIntrMask_W").empty()) << "the device initialisation wrote the interrupt word";
    // Its power-on values start a clear and a plane swap; the driver starts after
    // both, as at boot.
    ASSERT_TRUE(eventually([] { return dsySimBusy() == 0 && (dsySimRegister(0x3B) & 0x0C) == 0; }));
    for (int p = 0; p < DSY_SIM_PLANES; ++p)
        dsySimFillPlane(p, 0x77);
    ASSERT_TRUE(runs([] { dsyInit(); }));
    const std::vector<std::string> masks = trace.linesOf("PTAIMIntrMask_W");
    ASSERT_FALSE(masks.empty());
    EXPECT_NE(std::string::npos, masks.front().find("0xff00")) << masks.front();
    trace.stop();

    const int shown = dsySimDisplayedPlane();
    const int other = shown == DSY_SIM_WFM0 ? DSY_SIM_WFM1 : DSY_SIM_WFM0;
    const struct {
        int plane;
        UINT8 value;
    } rows[] = {{shown, 116}, {other, 100}, {DSY_SIM_REF, 0}, {DSY_SIM_TMPL0, 0}, {DSY_SIM_TMPL1, 0},
                {DSY_SIM_TEXT0, 0}, {DSY_SIM_TEXT1, 0}};
    for (const auto& r : rows) {
        const std::vector<UINT8> pixels = dsySimPlanePixels(r.plane);
        EXPECT_EQ(pixels.size(), static_cast<size_t>(std::count(pixels.begin(), pixels.end(), r.value)))
            << "plane " << r.plane;
    }
    EXPECT_EQ(1, sem_count(semWfm));
}

TEST(DsyStartUp, ASecondStartSpawnsNoSecondPaletteTask)
{
    startDriver();
    const TASK_ID palette = taskNameToId("dsySyncPaletteLoad");
    ASSERT_NE(ERROR, palette);
    intptr_t second = -1;
    ASSERT_TRUE(runs([&] { second = dsyInit(); }));
    EXPECT_EQ(0, second);
    EXPECT_EQ(palette, taskNameToId("dsySyncPaletteLoad"));
    int priority = 0;
    taskPriorityGet(palette, &priority);
    EXPECT_EQ(DSY_PALETTE_TASK_PRIORITY, priority);
    TASK_ID ids[256];
    const int n = vxsimTaskList(ids, 256);
    int named = 0;
    for (int k = 0; k < n; ++k)
        named += std::string(taskName(ids[k]) ? taskName(ids[k]) : "") == "dsySyncPaletteLoad";
    EXPECT_EQ(1, named);
}

// ---- Clear, copy, decay ----

TEST(DsyPlanes, ACopyStartedRightAfterAClearWaitsForTheClearsInterrupt)
{
    startDriver();
    dsySimSetEngineTime(30000);
    const unsigned done = dsySimCompletedOperations();
    unsigned completedAtCopy = 0;
    ASSERT_TRUE(runs([&] {
        dsyDisSetClearPixValue(0x21);
        dsyDisStartClear(DSYCP_ST_CLEAR, DSYCL_UPDATE);
        dsyDisStartCopy(DSYCP_ST_COPY, DSYCP_NONE);
        completedAtCopy = dsySimCompletedOperations();
        dsyWaitForHW();
    }));
    EXPECT_EQ(done + 1, completedAtCopy) << "the copy started before the clear had finished";
    EXPECT_EQ(done + 2, dsySimCompletedOperations());
    EXPECT_EQ(0, DsyWUStatus);
    EXPECT_EQ(1, sem_count(semWfm));
    dsySimSetEngineTime(2000);
}

TEST(DsyPlanes, AbortWritesNothingWhenIdleAndFreesTheLockDuringACopy)
{
    startDriver();
    ASSERT_TRUE(runs([] { dsyWaitForHW(); }));
    {
        WriteTrace trace({DSY_DSStrtCCD, DSY_PRELLUXXfrAtVTI});
        dsyDisAbortWfm();
        EXPECT_TRUE(trace.names().empty());
        EXPECT_EQ(1, sem_count(semWfm));
    }
    dsySimStickEngine(true);
    ASSERT_TRUE(runs([] { dsyDisStartCopy(DSYCP_ST_COPY, DSYCP_NONE); }));
    ASSERT_NE(0, dsySimBusy());
    EXPECT_EQ(0, sem_count(semWfm));
    dsyDisAbortWfm();
    EXPECT_EQ(1, sem_count(semWfm));
    EXPECT_EQ(0, dsySimBusy());
    dsySimStickEngine(false);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(1, sem_count(semWfm)) << "the aborted copy still gave the lock";
}

TEST(DsyPlanes, ADecayCopyLowersTheSelectedKindsOnly)
{
    startDriver();
    const int shown = dsySimDisplayedPlane();
    const int other = shown == DSY_SIM_WFM0 ? DSY_SIM_WFM1 : DSY_SIM_WFM0;
    const struct {
        int x;
        UINT8 value, decayed;
    } probes[] = {
        {10, 0x0F, 0x0C},   // colour set 0, selected: 15 - 3
        {11, 0x12, 0x12},   // set 1, not selected
        {12, 0x22, 0x20},   // set 2, selected: floor at 0
        {13, 0x39, 0x39},   // set 3, not selected
        {14, 0xC9, 0xC9},   // set 12 never decays
    };
    ASSERT_TRUE(runs([&] {
        dsyWaitForHW();
        for (const auto& p : probes)
            dsySimSetPixel(shown, p.x, 5, p.value);
        dsyDisDecayAffect(0x005);   // sets 0 and 2
        dsyDisDecayAmount(3);
        dsyDisStartCopy(DSYCP_ST_DECAY_COPY, DSYCP_NONE);
        dsyWaitForHW();
    }));
    for (const auto& p : probes)
        EXPECT_EQ(p.decayed, dsySimPixel(other, p.x, 5)) << "pixel 0x" << std::hex << int(p.value);
    EXPECT_EQ(2, DsyWUStatus);
}

// The diagnostic traces start their plane operation on the update plane and draw
// raw codes with the default record once it has finished: code 0 lands on row 149
// in the colour of identifier 1, every other pixel holds the clear value.
TEST(DsyPlanes, TheDiagnosticTracesCopyOrClearTheUpdatePlaneThenDrawOverIt)
{
    startDriver();
    const std::vector<int16_t> samples(500, 0);
    const struct {
        const char* what;
        int (*entry)(const int16_t*);
        const char* selectRegister;
        const char* selectValue;
        const char* start;
    } cases[] = {
        {"append", dsyCWAppend, "DSCpySel", "'NONE'", "'STRTCPY'"},
        {"replace", dsyCWReplace, "DSClrSel", "'UPDATE'", "'STRTCLR'"},
    };
    dsySimSetEngineTime(30000);   // the draw must wait for the plane operation
    for (const auto& c : cases) {
        ASSERT_TRUE(runs([] {
            dsyWaitForHW();
            dsyDisSetClearPixValue(0x21);
        }));
        const int update = dsySimDisplayedPlane() == DSY_SIM_WFM0 ? DSY_SIM_WFM1 : DSY_SIM_WFM0;
        dsySimFillPlane(update, 0x77);
        WriteTrace trace({DSY_DSCpySel, DSY_DSClrSel, DSY_DSStrtCCD});
        int result = 0;
        ASSERT_TRUE(runs([&] {
            result = c.entry(samples.data());
            dsyWaitForHW();
        }));
        trace.stop();
        EXPECT_EQ(0, result) << c.what;
        const std::vector<std::string> selects = trace.linesOf(c.selectRegister);
        const std::vector<std::string> starts = trace.linesOf("DSStrtCCD");
        ASSERT_EQ(1u, selects.size()) << c.what;
        ASSERT_EQ(1u, starts.size()) << c.what;
        EXPECT_NE(std::string::npos, selects[0].find(c.selectValue)) << selects[0];
        EXPECT_NE(std::string::npos, starts[0].find(c.start)) << starts[0];
        int traced = 0, other = 0;
        for (int x = 0; x < dsySimPlaneWidth(update); ++x)
            for (int y = 0; y < dsySimPlaneHeight(update); ++y) {
                const UINT8 v = dsySimPixel(update, x, y);
                if (y == 149 && v == 0x1F)
                    ++traced;
                else if (v != 0x21)
                    ++other;
            }
        EXPECT_EQ(500, traced) << c.what << ": one trace row across the plane";
        EXPECT_EQ(0, other) << c.what << ": pixels the operation did not set or drawn before it ended";
        EXPECT_EQ(1, sem_count(semWfm)) << c.what;
    }
    // Without samples nothing is drawn; the plane operation still ends and frees the lock.
    int result = 0;
    ASSERT_TRUE(runs([&] {
        result = dsyCWReplace(nullptr);
        dsyWaitForHW();
    }));
    EXPECT_EQ(-1, result);
    EXPECT_EQ(1, sem_count(semWfm));
    dsySimSetEngineTime(2000);
}

TEST(DsyPlanes, APartialClearZeroesTheTopRowsOfTheUpdatePlaneInBurstsOfAtMostFiveThousand)
{
    startDriver();
    DsyHSCBufSize = 6000;
    const int shown = dsySimDisplayedPlane();
    const int other = shown == DSY_SIM_WFM0 ? DSY_SIM_WFM1 : DSY_SIM_WFM0;
    ASSERT_TRUE(runs([&] {
        dsyWaitForHW();
        dsySimFillPlane(shown, 0x0F);
        dsyDisDecayAffect(0);
        WriteTrace trace({DSY_DMAXfrCntLo});
        dsyDisStartLwrHalfClear(1, 5, 20);   // rows 0-21
        const std::vector<std::string> counts = trace.linesOf("DMAXfrCntLo");
        ASSERT_EQ(3u, counts.size());   // 22 x 500 = 5000 + 5000 + 1000
        EXPECT_NE(std::string::npos, counts[0].find("5000")) << counts[0];
        EXPECT_NE(std::string::npos, counts[2].find("1000")) << counts[2];
    }, 20000));
    EXPECT_EQ(5000, DsyHSCBufSize);
    EXPECT_EQ(1, DsyWUStatus);
    for (int y : {0, 10, 21})
        for (int x : {0, 250, 499})
            EXPECT_EQ(0, dsySimPixel(other, x, y)) << x << "," << y;
    for (int y : {22, 100, 404})
        EXPECT_EQ(0x0F, dsySimPixel(other, 250, y)) << y;
    EXPECT_EQ(1, sem_count(semWfm));
}

TEST(DsyPlanes, TheRollPlacesTheWindowsModuloTheirWidthAndRestoresTheRowExtent)
{
    startDriver();
    const uint32_t rowExtent = dsyRegRead(DSY_DSWfmRowExt);
    const struct {
        uint16_t upper, lower;
        uint32_t upperStart, lowerStart;
    } rows[] = {{500, 750, 0, 250}, {123, 499, 123, 499}};
    for (const auto& r : rows) {
        ASSERT_TRUE(runs([&] { dsyULRoll(r.upper, r.lower, 200); }));
        EXPECT_EQ(r.upperStart, dsyRegRead(DSY_DSUprWinStrtCol)) << r.upper;
        EXPECT_EQ(r.lowerStart, dsyRegRead(DSY_DSLwrWinStrtCol)) << r.lower;
        EXPECT_EQ(0u, dsyRegRead(DSY_DSUprLwrSplitCtrl));
        EXPECT_EQ(0u, dsyRegRead(DSY_DSUprRollClrColEnd));
        EXPECT_EQ(rowExtent, dsyRegRead(DSY_DSWfmRowExt));
    }
    EXPECT_EQ(1, sem_count(semWfm));
}

// ---- The screen as a picture ----

TEST(DsyScreen, APatternInTheActivePlaneAndTextPlaneZeroShowsAtItsScreenPixelsAndColours)
{
    startDriver();
    ASSERT_TRUE(runs([] { dsyWaitForHW(); }));
    dsySimFillPlane(DSY_SIM_TEXT0, 0);
    dsySimFillPlane(DSY_SIM_TEXT1, 0);
    dsySimFillPlane(dsySimDisplayedPlane(), 116);
    const DsyArea block = {{100, 50}, {110, 55}, DSYPI_WA};   // waveform 0x3A at screen (124..133, 92..96)
    const DsyArea mark = {{600, 10}, {604, 12}, DSYPI_T0};   // text colour 6 at screen (600..603, 10..11)
    const DsyArea over = {{130, 92}, {131, 93}, DSYPI_T0};   // text 2 above the waveform
    dsyPAFillRect(&block, 0x3A);
    dsyPAFillRect(&mark, 6);
    dsyPAFillRect(&over, 2);
    // The start-up's first palette load may still run; a picture taken halfway
    // shows new reds with old greens and blues.
    ASSERT_TRUE(eventually(paletteRamHoldsTheTable));

    const std::string dir = std::getenv("MVL_TEST_TMP") ? std::getenv("MVL_TEST_TMP") : "/tmp";
    const std::string png = dir + "/dsy_driver_screen_" + std::to_string(getpid()) + ".png";
    ASSERT_EQ(0, dsySimScreenPng(png.c_str()));
    struct Probe {
        int x, y, index;
    } probes[] = {{124, 92, 0x3A}, {133, 96, 0x3A}, {134, 96, 116}, {123, 92, 116}, {24, 42, 116},
                  {523, 446, 116}, {600, 10, 230}, {603, 11, 230},  {604, 11, 224},  {130, 92, 226},
                  {10, 10, 224},   {23, 42, 224},  {524, 42, 224}};
    std::string script = "from PIL import Image\nim = Image.open('" + png + "')\nprint(im.size[0], im.size[1], im.mode)\n";
    for (const Probe& p : probes)
        script += "print(*im.getpixel((" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")))\n";
    const std::string py = dir + "/dsy_driver_probe_" + std::to_string(getpid()) + ".py";
    FILE* f = std::fopen(py.c_str(), "w");
    ASSERT_NE(nullptr, f);
    std::fputs(script.c_str(), f);
    std::fclose(f);
    FILE* out = popen(("/usr/bin/python3 " + py).c_str(), "r");
    ASSERT_NE(nullptr, out);
    int w = 0, h = 0;
    char mode[8] = {};
    ASSERT_EQ(3, std::fscanf(out, "%d %d %7s", &w, &h, mode));
    EXPECT_EQ(640, w);
    EXPECT_EQ(480, h);
    EXPECT_STREQ("RGB", mode);
    for (const Probe& p : probes) {
        int r = -1, g = -1, b = -1;
        ASSERT_EQ(3, std::fscanf(out, "%d %d %d", &r, &g, &b));
        UINT8 er, eg, eb;
        dsySimPaletteRgb(p.index, &er, &eg, &eb);
        EXPECT_EQ(std::vector<int>({er, eg, eb}), std::vector<int>({r, g, b})) << "at " << p.x << "," << p.y;
    }
    pclose(out);
    std::remove(py.c_str());
    std::remove(png.c_str());
    // The probes tell colours apart only when the palette does.
    UINT8 a[3], t[3];
    dsySimPaletteRgb(116, &a[0], &a[1], &a[2]);
    dsySimPaletteRgb(224, &t[0], &t[1], &t[2]);
    EXPECT_NE(std::vector<int>({a[0], a[1], a[2]}), std::vector<int>({t[0], t[1], t[2]}));
}
