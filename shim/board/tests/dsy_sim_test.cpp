// The simulated display controller driven through its registers as the processor
// sees them: pixel access scans, plane selects and plane bounds, the bridge DMA into
// the selected port, the clear/copy/decay engine on plane memory, the CRC engine, the
// interrupt status, the vertical interval, the palette RAM, the screen copy and the
// composed screen written as PNG and read back by an independent reader.
#include "dsy_sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "intLib.h"
#include "pai_sim.h"
#include "sysLib.h"
#include "tickLib.h"
#include "vMemLib.h"
#include "vxsim.h"
#include "video_frame.h"
#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<UINT8>;

// Register words as the controller's 16-bit little-endian values.
UINT16 reg(int word) { return static_cast<UINT16>(__builtin_bswap32(sysBusRead32(DSY_SIM_BASE + 4 * word))); }
void setReg(int word, UINT16 v) { sysBusWrite32(DSY_SIM_BASE + 4 * word, __builtin_bswap32(v)); }
void setBits(int word, int bit, int width, UINT16 v)
{
    const UINT16 mask = static_cast<UINT16>(((1u << width) - 1) << bit);
    setReg(word, static_cast<UINT16>((reg(word) & ~mask) | ((v << bit) & mask)));
}
// The data ports as the big-endian processor reaches them (16-bit, byte-swapped), in
// the controller's values.
void portWrite(int word, UINT16 v) { sysBusWrite16(DSY_SIM_BASE + 4 * word, __builtin_bswap16(v)); }
UINT16 portRead(int word) { return __builtin_bswap16(sysBusRead16(DSY_SIM_BASE + 4 * word)); }

constexpr int kPxaControl = 0xB0, kPxaData = 0xB7;

// Pixel access: plane select (and reference/template select), scan mode, window.
void pixelAccess(int plane, int refSelect, int mode, int col, int row, int cols, int rows)
{
    setReg(kPxaControl, static_cast<UINT16>(mode | 1u << 3 | plane << 4 | refSelect << 7));
    setReg(0xB4, static_cast<UINT16>(col));
    setReg(0xB6, static_cast<UINT16>(cols - 1));
    setReg(0xB1, static_cast<UINT16>(row));
    setReg(0xB3, static_cast<UINT16>(rows - 1));
}

template <typename F>
bool eventually(F cond)
{
    for (int k = 0; k < 5000 && !cond(); ++k)
        std::this_thread::sleep_for(1ms);
    return cond();
}

// Independent oracle: the CRC-16/ARC check value of "123456789".
constexpr UINT16 kArcCheck = 0xBB3D;

class DsySim : public ::testing::Test {
protected:
    void SetUp() override
    {
        paiSimReset();
        dsySimReset();
    }
};

TEST_F(DsySim, PixelAccessVisitsTheWindowInTheOrderOfItsScanMode)
{
    struct Case {
        int mode;
        int cells[6][2];   // (column, row) of pixels 1 to 6
    } cases[] = {
        {6, {{10, 20}, {11, 20}, {12, 20}, {10, 21}, {11, 21}, {12, 21}}},   // rows, both increasing
        {7, {{10, 20}, {10, 21}, {11, 20}, {11, 21}, {12, 20}, {12, 21}}},   // columns first
        {0, {{10, 20}, {9, 20}, {8, 20}, {10, 19}, {9, 19}, {8, 19}}},       // both decreasing
        {2, {{10, 20}, {11, 20}, {12, 20}, {10, 19}, {11, 19}, {12, 19}}},   // rows decreasing
    };
    for (const Case& c : cases) {
        dsySimFillPlane(DSY_SIM_WFM0, 0);
        pixelAccess(0, 0, c.mode, 10, 20, 3, 2);
        for (UINT16 v = 1; v <= 7; ++v)
            portWrite(kPxaData, v);   // the pixel is the controller's low data byte
        for (int k = 0; k < 6; ++k) {
            const UINT8 expected = k == 0 ? 7 : static_cast<UINT8>(k + 1);   // the 7th wrapped to the start
            EXPECT_EQ(expected, dsySimPixel(DSY_SIM_WFM0, c.cells[k][0], c.cells[k][1])) << "mode " << c.mode << " pixel " << k;
        }
        setReg(0xB4, 10);   // the start registers load the counters again
        setReg(0xB1, 20);
        EXPECT_EQ(7, portRead(kPxaData) & 0xFF) << c.mode;
        EXPECT_EQ(2, portRead(kPxaData) & 0xFF) << c.mode;
        EXPECT_EQ(c.cells[2][0], reg(0xB5)) << c.mode;
        EXPECT_EQ(c.cells[2][1], reg(0xB2)) << c.mode;
    }
}

TEST_F(DsySim, PlaneSelectsReachTheirPlanesAndUpdateFollowsTheDisplayedPlane)
{
    struct Case {
        int select, refSelect;
        int plane;        // while WFM0 is displayed
        int afterSwap;    // while WFM1 is displayed
        UINT8 stored;     // what a write of 0xAB leaves
    } cases[] = {
        {0, 0, DSY_SIM_WFM0, DSY_SIM_WFM0, 0xAB},   {1, 0, DSY_SIM_WFM1, DSY_SIM_WFM1, 0xAB},
        {2, 0, DSY_SIM_WFM1, DSY_SIM_WFM0, 0xAB},   {3, 0, DSY_SIM_WFM0, DSY_SIM_WFM1, 0xAB},
        {4, 0, DSY_SIM_REF, DSY_SIM_REF, 0xAB},     {4, 1, DSY_SIM_TMPL0, DSY_SIM_TMPL0, 0xAB},
        {4, 2, DSY_SIM_TMPL1, DSY_SIM_TMPL1, 0xAB}, {5, 0, DSY_SIM_TEXT0, DSY_SIM_TEXT0, 0x0B},
        {6, 0, DSY_SIM_TEXT1, DSY_SIM_TEXT1, 0x0B},
    };
    for (bool swapped : {false, true}) {
        if (swapped) {
            setReg(0x3B, 1u << 2 | 3);   // swap to the update plane at the vertical interval
            dsySimVerticalInterval();
            ASSERT_EQ(DSY_SIM_WFM1, dsySimDisplayedPlane());
            EXPECT_EQ(1, reg(0x04) >> 7 & 1);   // PTASTActiveWfmPl
        }
        for (const Case& c : cases) {
            for (int p = 0; p < DSY_SIM_PLANES; ++p)
                dsySimFillPlane(p, 0);
            pixelAccess(c.select, c.refSelect, 6, 3, 4, 1, 1);
            portWrite(kPxaData, 0x00AB);
            const int plane = swapped ? c.afterSwap : c.plane;
            for (int p = 0; p < DSY_SIM_PLANES; ++p)
                EXPECT_EQ(p == plane ? c.stored : 0, dsySimPixel(p, 3, 4)) << "select " << c.select << "/" << c.refSelect << " swapped " << swapped << " plane " << p;
        }
    }
}

TEST_F(DsySim, EveryEngineStaysInsideItsPlane)
{
    dsySimFillPlane(DSY_SIM_WFM0, 0);
    // A window hanging over the right edge and the bottom: only the plane's pixels change.
    pixelAccess(0, 0, 6, 495, 403, 10, 4);
    for (int k = 0; k < 40; ++k)
        portWrite(kPxaData, 0x0055);
    const Bytes plane = dsySimPlanePixels(DSY_SIM_WFM0);
    size_t written = 0;
    for (int row = 0; row < 405; ++row)
        for (int col = 0; col < 500; ++col) {
            const bool inWindow = col >= 495 && row >= 403;
            EXPECT_EQ(inWindow ? 0x55 : 0, plane[static_cast<size_t>(row) * 500 + col]) << col << "," << row;
            written += plane[static_cast<size_t>(row) * 500 + col] != 0;
        }
    EXPECT_EQ(10u, written);
    // Decreasing scans below zero stay out of memory too: 6 of the 24 pixels exist.
    dsySimFillPlane(DSY_SIM_WFM0, 0);
    pixelAccess(0, 0, 0, 2, 1, 6, 4);
    for (int k = 0; k < 24; ++k)
        portWrite(kPxaData, 0x0066);
    const Bytes after = dsySimPlanePixels(DSY_SIM_WFM0);
    EXPECT_EQ(6, std::count(after.begin(), after.end(), 0x66));
    EXPECT_EQ(0x66, dsySimPixel(DSY_SIM_WFM0, 0, 0));
    EXPECT_EQ(0x66, dsySimPixel(DSY_SIM_WFM0, 2, 1));
    // Reads outside give 0.
    dsySimFillPlane(DSY_SIM_WFM0, 0x77);
    pixelAccess(0, 0, 6, 600, 10, 2, 1);
    EXPECT_EQ(0, portRead(kPxaData));
    // Text planes are 640 wide.
    pixelAccess(5, 0, 6, 639, 479, 1, 1);
    portWrite(kPxaData, 0x0007);
    EXPECT_EQ(7, dsySimPixel(DSY_SIM_TEXT0, 639, 479));
}

// Channel B of the PAI moves `bytes` into the display controller.
void bridgeDma(const Bytes& bytes)
{
    static Bytes buffer;
    buffer = bytes;
    buffer.resize((bytes.size() + 3) & ~size_t{3});
    UINT32 phys = 0;
    ASSERT_EQ(OK, vMemVirtToPhys(buffer.data(), static_cast<UINT32>(buffer.size()), &phys));
    auto set = [](int word, UINT32 v) { sysBusWrite32(PAI_SIM_BASE + 4 * word, __builtin_bswap32(v)); };
    set(20, static_cast<UINT32>(buffer.size() / 4));
    set(21, phys);
    set(5, 1);
    ASSERT_TRUE(eventually([] { return (paiSimRegister(5) & 1) == 0; }));
}

TEST_F(DsySim, BridgeDmaFeedsThePortDmaSelSelectsAndCountsDown)
{
    Bytes pixels(100);
    for (size_t k = 0; k < pixels.size(); ++k)
        pixels[k] = static_cast<UINT8>(k + 1);
    pixelAccess(1, 0, 6, 0, 7, 50, 2);
    setReg(0x01, 0);
    setReg(0x02, 104);
    setReg(0x00, 1 | 1u << 3);   // PIXACC_WT, DMA enabled
    bridgeDma(pixels);
    for (int k = 0; k < 100; ++k)
        EXPECT_EQ(k + 1, dsySimPixel(DSY_SIM_WFM1, k % 50, 7 + k / 50)) << k;
    EXPECT_EQ(4, reg(0x02));   // 104 announced, 100 taken
    EXPECT_TRUE(paiSimDisplayData().empty());

    setReg(0x00, 5 | 1u << 3);   // TRACE_WT: the trace engine's bytes are kept
    bridgeDma(Bytes{9, 8, 7, 6});
    EXPECT_EQ((Bytes{9, 8, 7, 6}), paiSimDisplayData());
    EXPECT_EQ(1, dsySimPixel(DSY_SIM_WFM1, 0, 7));
}

constexpr int kCcd = 0x30;
void startCcd(int command) { setBits(kCcd, 6, 3, static_cast<UINT16>(command)); }

TEST_F(DsySim, ClearShowsBusyUntilItFinishesThenRaisesItsInterrupt)
{
    dsySimStickEngine(true);
    setReg(0x31, 100);       // DSClrPix
    setReg(kCcd, 5);         // DSClrSel UPDATE
    startCcd(2);
    EXPECT_EQ(0x10, dsySimBusy());            // PTASTClear
    EXPECT_EQ(2, reg(kCcd) >> 6 & 7);         // the start field reads the running command
    setBits(kCcd, 3, 3, 2);                   // a read-modify-write of DSCpySel: no restart
    EXPECT_EQ(0, dsySimPixel(DSY_SIM_WFM1, 0, 0));
    dsySimStickEngine(false);
    ASSERT_TRUE(eventually([] { return dsySimBusy() == 0; }));
    EXPECT_EQ(DSY_SIM_CCD_DONE, dsySimPendingSources() & DSY_SIM_CCD_DONE);
    EXPECT_EQ(1u, dsySimCompletedOperations());
    EXPECT_EQ(Bytes(500 * 405, 100), dsySimPlanePixels(DSY_SIM_WFM1));
    EXPECT_EQ(Bytes(500 * 405, 0), dsySimPlanePixels(DSY_SIM_WFM0));
    setBits(kCcd, 0, 3, 6);   // idle: writing the selections starts nothing
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(1u, dsySimCompletedOperations());
}

TEST_F(DsySim, ClearSelectionsFillTheirPlanes)
{
    struct Case {
        int select;
        std::vector<int> planes;
    } cases[] = {
        {0, {DSY_SIM_REF}},          {1, {DSY_SIM_TMPL0, DSY_SIM_TMPL1}},
        {2, {DSY_SIM_TMPL0}},        {3, {DSY_SIM_TMPL1}},
        {4, {DSY_SIM_REF, DSY_SIM_TMPL0, DSY_SIM_TMPL1}},
        {5, {DSY_SIM_WFM1}},         {6, {DSY_SIM_WFM0}},
        {7, {DSY_SIM_TEXT0, DSY_SIM_TEXT1}},
    };
    dsySimSetEngineTime(0);
    setReg(0x31, 0x3C);
    for (const Case& c : cases) {
        for (int p = 0; p < DSY_SIM_PLANES; ++p)
            dsySimFillPlane(p, 0);
        const unsigned before = dsySimCompletedOperations();
        setReg(kCcd, static_cast<UINT16>(c.select | 2u << 6));
        ASSERT_TRUE(eventually([&] { return dsySimCompletedOperations() > before; })) << c.select;
        for (int p = 0; p < DSY_SIM_PLANES; ++p) {
            bool selected = false;
            for (int q : c.planes)
                selected = selected || q == p;
            const UINT8 value = selected ? (p >= DSY_SIM_TEXT0 ? 0x0C : 0x3C) : 0;
            EXPECT_EQ(value, dsySimPixel(p, 7, 300)) << "select " << c.select << " plane " << p;
        }
    }
}

TEST_F(DsySim, DecayCopyLowersTheSelectedKindsAndBringsTheStaticPlanes)
{
    dsySimSetEngineTime(0);
    // Active plane WFM0: colour set in the high nibble, intensity in the low one.
    const struct {
        int col;
        UINT8 active, update;
    } probes[] = {
        {0, 0x25, 0x22},   // set 2 selected: 5 - 3
        {1, 0x35, 0x35},   // set 3 not selected
        {2, 0x21, 0x20},   // never below 0
        {3, 0x05, 0x02},   // set 0 selected
        {4, 0xC5, 0xC5},   // set 12 is no decaying kind
    };
    for (const auto& p : probes)
        dsySimSetPixel(DSY_SIM_WFM0, p.col, 9, p.active);
    dsySimSetPixel(DSY_SIM_REF, 8, 9, 0x80);
    dsySimSetPixel(DSY_SIM_TMPL1, 9, 9, 0xCE);
    setReg(0x35, static_cast<UINT16>(3u << 12 | 1u << 2 | 1u << 0));   // DSDcyVal 3, sets 0 and 2
    setReg(kCcd, static_cast<UINT16>(7u << 3 | 4u << 6));             // REFTMPL1, decay copy
    ASSERT_TRUE(eventually([] { return dsySimCompletedOperations() == 1; }));
    for (const auto& p : probes) {
        EXPECT_EQ(p.update, dsySimPixel(DSY_SIM_WFM1, p.col, 9)) << p.col;
        EXPECT_EQ(p.active, dsySimPixel(DSY_SIM_WFM0, p.col, 9)) << p.col;
    }
    EXPECT_EQ(0x80, dsySimPixel(DSY_SIM_WFM1, 8, 9));
    EXPECT_EQ(0xCE, dsySimPixel(DSY_SIM_WFM1, 9, 9));

    // A plain copy: the clear value with the static planes over it.
    setReg(0x31, 0x11);
    setReg(kCcd, static_cast<UINT16>(0u << 3 | 1u << 6));   // REF only
    ASSERT_TRUE(eventually([] { return dsySimCompletedOperations() == 2; }));
    EXPECT_EQ(0x11, dsySimPixel(DSY_SIM_WFM1, 0, 9));
    EXPECT_EQ(0x80, dsySimPixel(DSY_SIM_WFM1, 8, 9));
    EXPECT_EQ(0x11, dsySimPixel(DSY_SIM_WFM1, 9, 9));
}

TEST_F(DsySim, AbortStopsTheEngineWithoutInterruptAndLostInterruptsStayAway)
{
    dsySimStickEngine(true);
    setReg(0x31, 0x44);
    setReg(kCcd, static_cast<UINT16>(5 | 2u << 6));
    EXPECT_NE(0, dsySimBusy());
    startCcd(0);   // CCDABORT
    EXPECT_EQ(0, dsySimBusy());
    dsySimStickEngine(false);
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(0u, dsySimCompletedOperations());
    EXPECT_EQ(0, dsySimPendingSources());
    EXPECT_EQ(0, dsySimPixel(DSY_SIM_WFM1, 0, 0));

    dsySimLoseInterrupts(DSY_SIM_CCD_DONE);
    startCcd(2);
    ASSERT_TRUE(eventually([] { return dsySimCompletedOperations() == 1; }));
    EXPECT_EQ(0, dsySimBusy());
    EXPECT_EQ(0, dsySimPendingSources());
    EXPECT_EQ(0x44, dsySimPixel(DSY_SIM_WFM1, 0, 0));
}

TEST_F(DsySim, InterruptLineFollowsPendingAndMaskAtThePai)
{
    auto line = [] { return (paiSimRegister(240) >> 24) & 1; };
    dsySimRaiseSources(DSY_SIM_CCD_DONE | DSY_SIM_VTI);
    EXPECT_EQ(1u, line());
    setReg(0x03, 0x00FF);   // mask everything, clear nothing
    EXPECT_EQ(0x90FF, reg(0x03));
    EXPECT_EQ(0u, line());
    setReg(0x03, 0x1000);   // clear 0x10, unmask
    EXPECT_EQ(0x8000, reg(0x03));
    EXPECT_EQ(1u, line());
    setReg(0x03, 0x8000);
    EXPECT_EQ(0u, line());
}

TEST_F(DsySim, VerticalIntervalSwapsAndUpdatesOnceAndFollowsTheKernelClock)
{
    setReg(0x3E, 123);                      // DSUprWinStrtCol
    setReg(0x3B, 1u << 2 | 1u << 3 | 3);    // swap to UPDATE, take the window registers
    dsySimVerticalInterval();
    EXPECT_EQ(DSY_SIM_WFM1, dsySimDisplayedPlane());
    EXPECT_EQ(3, reg(0x3B));                // both requests taken
    EXPECT_EQ(DSY_SIM_VTI, dsySimPendingSources());
    dsySimVerticalInterval();
    EXPECT_EQ(DSY_SIM_WFM1, dsySimDisplayedPlane());   // no second swap
    setReg(0x3B, 1u << 2 | 0);              // WFM0 by name
    dsySimVerticalInterval();
    EXPECT_EQ(DSY_SIM_WFM0, dsySimDisplayedPlane());

    vxsimClockManual(true);
    const unsigned before = dsySimVerticalIntervals();
    dsySimRunVerticalInterval(true);
    vxsimClockAdvance(5);
    EXPECT_TRUE(eventually([&] { return dsySimVerticalIntervals() == before + 5; }));
    dsySimRunVerticalInterval(false);
    vxsimClockAdvance(5);
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(before + 5, dsySimVerticalIntervals());
    vxsimClockManual(false);
}

// On the host's clock the interval thread sleeps from tick to tick: every tick is one
// interval, none is missed and none comes before its tick. The handler takes each
// (as the board's does), so that none is deferred.
TEST_F(DsySim, OnTheHostClockEachTickIsOneInterval)
{
    const ULONG start = tickGet();
    const unsigned before = dsySimVerticalIntervals();
    dsySimRunVerticalInterval(true);
    auto served = [&] {
        if (dsySimPendingSources() & DSY_SIM_VTI)
            setReg(0x03, 0x8000);
        return dsySimVerticalIntervals() - before;
    };
    const ULONG target = start + 6;
    ASSERT_TRUE(eventually([&] { return served() >= 6; })) << "ticks passed: " << tickGet() - start;
    EXPECT_LE(served(), tickGet() - start) << "an interval before its tick";
    ASSERT_TRUE(eventually([&] { return tickGet() >= target + 3; }));
    const ULONG now = tickGet();
    ASSERT_TRUE(eventually([&] { return served() >= now - start; })) << "a tick without its interval";
    dsySimRunVerticalInterval(false);
    EXPECT_LE(served(), tickGet() - start);
}

// Intervals that fall due while one is pending (a host too busy to run the handler)
// are each raised in turn once the one before is taken, none twice; before the
// handler's first take (a board still starting) and while VTI is masked they merge
// into the pending one, as on the chip, and leave nothing to pay out later.
TEST_F(DsySim, IntervalsThatFallDueWhileOneIsPendingAreRaisedOneByOneAsEachIsTaken)
{
    vxsimClockManual(true);
    auto pending = [] { return (dsySimPendingSources() & DSY_SIM_VTI) != 0; };
    unsigned before = dsySimVerticalIntervals();
    dsySimRunVerticalInterval(true);
    vxsimClockAdvance(5);   // nobody has taken one yet
    ASSERT_TRUE(eventually([&] { return dsySimVerticalIntervals() == before + 5; }));
    ASSERT_TRUE(pending());
    setReg(0x03, 0x8000);   // the handler's first take
    // The next interval is the next tick's, not one of those that merged.
    vxsimClockAdvance(1);
    ASSERT_TRUE(eventually([&] { return dsySimVerticalIntervals() == before + 6; }));
    ASSERT_TRUE(eventually(pending));
    setReg(0x03, 0x8000);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(pending()) << "an interval that fell due before the first take was raised";

    // The handler lags: each interval is raised in turn. Not checked right after each
    // take: on a loaded host the next one may already be due by then. An interval
    // raised twice, or not cleared by its take, leaves one pending after the fourth.
    before = dsySimVerticalIntervals();
    vxsimClockAdvance(4);
    ASSERT_TRUE(eventually([&] { return dsySimVerticalIntervals() == before + 4; }));
    for (int k = 1; k <= 4; ++k) {
        ASSERT_TRUE(eventually(pending)) << "interval " << k << " was never raised";
        setReg(0x03, 0x8000);   // the handler takes it
    }
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(pending()) << "more intervals raised than fell due";

    // Masked, the pending one stands for every interval that falls due meanwhile.
    setReg(0x03, 0x0080);
    before = dsySimVerticalIntervals();
    vxsimClockAdvance(3);
    ASSERT_TRUE(eventually([&] { return dsySimVerticalIntervals() == before + 3; }));
    setReg(0x03, 0x8000);   // taken and unmasked again
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(pending()) << "intervals owed while VTI was masked";
    dsySimRunVerticalInterval(false);
    vxsimClockManual(false);
}

// An interrupt routine that takes the pending interval, then stays at work until told;
// told, and returned, at the latest when the test ends.
struct Serving {
    std::atomic<bool> took{false};
    std::atomic<bool> done{false};
    ~Serving()
    {
        done = true;
        for (int k = 0; k < 5000 && vxsimInterruptRoutine() != 0; ++k)
            std::this_thread::sleep_for(1ms);
    }
};

void takeIntervalAndStay(_Vx_usr_arg_t arg)
{
    auto* s = reinterpret_cast<Serving*>(arg);
    setReg(0x03, 0x8000);
    s->took = true;
    while (!s->done)
        std::this_thread::sleep_for(1ms);
}

// The handler gives the frame back at the first interval it takes after a swap was
// asked for. On the board it serves each interval at once, the processor held; here
// it may take one late, or still be at work on it when the swap is asked for. That
// interval, pending, owed or being served, has to have swapped too, else the next
// frame is drawn into the plane about to be shown.
TEST_F(DsySim, ASwapAskedForBeforeTheHandlerIsDoneWithAnIntervalIsCarriedOutByIt)
{
    auto pending = [] { return (dsySimPendingSources() & DSY_SIM_VTI) != 0; };
    dsySimVerticalInterval();   // raised, the handler not yet there
    setReg(0x3B, 1u << 2 | 1u << 3 | 3);
    EXPECT_EQ(DSY_SIM_WFM0, dsySimDisplayedPlane()) << "nothing before the interval is taken";
    dsySimRaiseSources(DSY_SIM_CCD_DONE);
    setReg(0x03, 0x1000);
    EXPECT_EQ(DSY_SIM_WFM0, dsySimDisplayedPlane()) << "another source's take swapped";
    setReg(0x03, 0x8000);
    EXPECT_EQ(DSY_SIM_WFM1, dsySimDisplayedPlane()) << "a pending interval";
    EXPECT_EQ(3, reg(0x3B)) << "both requests taken";
    setReg(0x03, 0x8000);   // nothing pending: nothing to take
    EXPECT_EQ(DSY_SIM_WFM1, dsySimDisplayedPlane());

    // Taken by a routine still at work: carried out at once. Once the routine has
    // returned, a request waits for the next interval again.
    constexpr int kVector = 90;
    Serving serving;
    dsySimVerticalInterval();
    ASSERT_EQ(OK, intConnect(kVector, takeIntervalAndStay, reinterpret_cast<_Vx_usr_arg_t>(&serving)));
    vxsimRaiseInterrupt(kVector);
    ASSERT_TRUE(eventually([&] { return serving.took.load(); }));
    setReg(0x3B, 1u << 2 | 3);
    EXPECT_EQ(DSY_SIM_WFM0, dsySimDisplayedPlane()) << "an interval being served";
    EXPECT_EQ(3, reg(0x3B));
    serving.done = true;
    ASSERT_TRUE(eventually([] { return vxsimInterruptRoutine() == 0; }));
    setReg(0x3B, 1u << 2 | 3);
    EXPECT_EQ(DSY_SIM_WFM0, dsySimDisplayedPlane()) << "swapped after the routine returned";
    dsySimVerticalInterval();
    EXPECT_EQ(DSY_SIM_WFM1, dsySimDisplayedPlane());
    setReg(0x03, 0x8000);

    // One that fell due while the one before was pending is raised later: a swap
    // asked for in between is carried out by its take.
    vxsimClockManual(true);
    dsySimRunVerticalInterval(true);
    vxsimClockAdvance(1);
    ASSERT_TRUE(eventually(pending));
    setReg(0x03, 0x8000);
    const unsigned before = dsySimVerticalIntervals();
    vxsimClockAdvance(2);
    ASSERT_TRUE(eventually([&] { return dsySimVerticalIntervals() == before + 2; }));
    ASSERT_TRUE(pending());
    setReg(0x03, 0x8000);   // the first; the second is owed
    setReg(0x3B, 1u << 2 | 3);
    ASSERT_TRUE(eventually(pending));
    EXPECT_EQ(DSY_SIM_WFM1, dsySimDisplayedPlane());
    setReg(0x03, 0x8000);
    EXPECT_EQ(DSY_SIM_WFM0, dsySimDisplayedPlane()) << "an owed interval";
    EXPECT_EQ(3, reg(0x3B));
    dsySimRunVerticalInterval(false);
    vxsimClockManual(false);
}

TEST_F(DsySim, CrcEngineComputesCrc16ArcOfTheDisplayedPlaneAndTheTextPlanes)
{
    const char digits[] = "123456789";
    // Leading zero bytes leave a CRC-16/ARC at 0, so the digits at the plane's end
    // give the check value.
    for (int k = 0; k < 9; ++k)
        dsySimSetPixel(DSY_SIM_WFM1, 491 + k, 404, static_cast<UINT8>(digits[k]));
    setReg(0x3B, 1u << 2 | 1);
    dsySimVerticalInterval();   // WFM1 displayed
    setReg(0xC0, 3);            // WFM
    setReg(0xC1, 1);
    EXPECT_EQ(kArcCheck, reg(0xC2));
    EXPECT_EQ(1, reg(0xC1));    // busy until the vertical interval
    dsySimVerticalInterval();
    EXPECT_EQ(0, reg(0xC1));

    // Text: the planes as shown, text 0 over text 1, one nibble per pixel; 0x5180
    // is the CRC-16/ARC of the bytes 01 02.
    dsySimSetPixel(DSY_SIM_TEXT0, 638, 479, 0x01);
    dsySimSetPixel(DSY_SIM_TEXT1, 638, 479, 0x0E);   // hidden under text 0
    dsySimSetPixel(DSY_SIM_TEXT1, 639, 479, 0x02);
    setReg(0xC0, 2);
    setReg(0xC1, 1);
    EXPECT_EQ(0x5180, reg(0xC2));
}

TEST_F(DsySim, EchoAndPaletteRam)
{
    setReg(0xC3, 0xA55A);
    EXPECT_EQ(0xA55A, reg(0xC3));
    setReg(0xD4, 5);            // index, no processor access
    portWrite(0xD5, 0x0011);
    EXPECT_EQ(0, dsySimPaletteEntry(5));
    setReg(0xD4, 1u << 10 | 255);
    for (UINT16 v : {0x3F, 0x01, 0x20})
        setReg(0xD5, v);        // red of 255, then green of 0 and 1
    EXPECT_EQ(0x3F, dsySimPaletteEntry(255));
    EXPECT_EQ(0x01, dsySimPaletteEntry(256));
    EXPECT_EQ(0x20, dsySimPaletteEntry(257));
    EXPECT_EQ(258, reg(0xD4) & 0x3FF);
    UINT8 r, g, b;
    dsySimPaletteRgb(255, &r, &g, &b);
    EXPECT_EQ(0xFF, r);
    dsySimPaletteRgb(1, &r, &g, &b);
    EXPECT_EQ(0x82, g);   // 6 bits widened: 0x20 -> 0x80 | 0x02
}

// Palette entry `index` gets 6-bit red, green, blue.
void paletteEntry(int index, UINT16 r, UINT16 g, UINT16 b)
{
    setReg(0xD4, static_cast<UINT16>(1u << 10 | index));
    setReg(0xD5, r);
    setReg(0xD4, static_cast<UINT16>(1u << 10 | (256 + index)));
    setReg(0xD5, g);
    setReg(0xD4, static_cast<UINT16>(1u << 10 | (512 + index)));
    setReg(0xD5, b);
}

TEST_F(DsySim, ScreenCopyReadsTheComposedScreen)
{
    setReg(0x3C, 42 << 8 | 24);
    dsySimFillPlane(DSY_SIM_WFM0, 0x64);
    dsySimSetPixel(DSY_SIM_TEXT0, 25, 42, 3);
    dsySimSetPixel(DSY_SIM_TEXT1, 26, 42, 5);
    dsySimSetPixel(DSY_SIM_TEXT0, 27, 42, 6);
    dsySimSetPixel(DSY_SIM_TEXT1, 27, 42, 7);
    struct Case {
        UINT16 control;   // SCTextSel << 3 | SCActWfm << 6
        UINT8 expected[5];   // columns 23 to 27 of row 42
    } cases[] = {
        {2u << 3 | 1u << 6, {224, 0x64, 227, 245, 230}},   // text 0 over text 1 over the waveform
        {3u << 3 | 1u << 6, {224, 0x64, 227, 245, 247}},   // text 1 over text 0
        {7u << 3 | 1u << 6, {224, 0x64, 0x64, 0x64, 0x64}},   // no text
        {0u << 3, {224, 224, 227, 224, 230}},               // text 0 alone
    };
    for (const Case& c : cases) {
        setReg(0xA0, static_cast<UINT16>(c.control | 1u << 1 | 1u << 2));   // columns then rows, increasing
        setReg(0xA4, 23);
        setReg(0xA6, 5);   // a count, not count - 1
        setReg(0xA1, 42);
        setReg(0xA3, 2);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(c.expected[k], reg(0xA7) & 0xFF) << std::hex << c.control << " column " << 23 + k;
        EXPECT_EQ(23, reg(0xA5));
        EXPECT_EQ(43, reg(0xA2));   // the next row
    }
}

// The PNG's pixels at the points, read by python3-pil (not by the writer's code).
std::vector<std::string> pngPixels(const std::string& path, const std::vector<std::pair<int, int>>& points)
{
    std::ostringstream script;
    script << "from PIL import Image\nim = Image.open('" << path << "')\nprint(im.size[0], im.size[1], im.mode)\n";
    for (const auto& p : points)
        script << "print(*im.getpixel((" << p.first << ", " << p.second << ")))\n";
    const std::string scriptPath = path + ".py", outPath = path + ".txt";
    std::ofstream(scriptPath) << script.str();
    const std::string command = "/usr/bin/python3 " + scriptPath + " > " + outPath;
    EXPECT_EQ(0, std::system(command.c_str()));
    std::ifstream in(outPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::remove(scriptPath.c_str());
    std::remove(outPath.c_str());
    return lines;
}

TEST_F(DsySim, ScreenPngShowsTheWindowUnderTheTextThroughThePalette)
{
    setReg(0x3C, 42 << 8 | 24);
    setReg(0x49, 2);   // text 0 over text 1
    paletteEntry(224, 0x01, 0x02, 0x03);   // text colour 0
    paletteEntry(0x74, 0x3F, 0x00, 0x00);  // the waveform background
    paletteEntry(0x9A, 0x00, 0x3F, 0x00);
    paletteEntry(227, 0x00, 0x00, 0x3F);   // text 0 value 3
    paletteEntry(245, 0x3F, 0x3F, 0x00);   // text 1 value 5
    dsySimFillPlane(DSY_SIM_WFM0, 0x74);
    dsySimSetPixel(DSY_SIM_WFM0, 0, 0, 0x9A);
    dsySimSetPixel(DSY_SIM_WFM0, 499, 404, 0x9A);
    dsySimSetPixel(DSY_SIM_WFM1, 1, 1, 0x9A);     // not displayed
    dsySimSetPixel(DSY_SIM_TEXT0, 100, 100, 3);
    dsySimSetPixel(DSY_SIM_TEXT1, 100, 100, 5);   // under text 0
    dsySimSetPixel(DSY_SIM_TEXT1, 5, 5, 5);
    const std::string path = testing::TempDir() + "dsy_screen_test.png";
    ASSERT_EQ(0, dsySimScreenPng(path.c_str()));
    const std::vector<std::string> lines =
        pngPixels(path, {{24, 42}, {523, 446}, {25, 43}, {23, 42}, {24, 41}, {524, 446}, {24, 447}, {100, 100}, {5, 5}, {639, 479}});
    std::remove(path.c_str());
    ASSERT_EQ(11u, lines.size());
    const std::string red = "255 0 0", green = "0 255 0", text0 = "4 8 12";
    const std::vector<std::string> expected = {"640 480 RGB", green, green, red, text0, text0, text0, text0,
                                               "0 0 255", "255 255 0", text0};
    EXPECT_EQ(expected, lines);
    EXPECT_EQ(-1, dsySimScreenPng("/nonexistent-folder/screen.png"));
    EXPECT_EQ(-1, boardsimScreenPng(testing::TempDir().c_str()));   // a folder
}

TEST_F(DsySim, TextControlChoosesWhichTextPlanesShowAndTheirOrder)
{
    dsySimSetPixel(DSY_SIM_TEXT0, 100, 100, 3);
    dsySimSetPixel(DSY_SIM_TEXT1, 100, 100, 5);   // both planes
    dsySimSetPixel(DSY_SIM_TEXT1, 200, 100, 6);   // text 1 only
    dsySimSetPixel(DSY_SIM_TEXT0, 300, 100, 7);   // text 0 only
    dsySimFillPlane(DSY_SIM_WFM0, 0x74);           // under the text, at (0, 0)
    struct Case {
        UINT16 control;
        int both, only1, only0;   // palette indices shown (0x74: the waveform plane)
    };
    const Case cases[] = {
        {0, 227, 0x74, 231},   // text 0 alone
        {1, 245, 246, 0x74},   // text 1 alone
        {2, 227, 246, 231},   // 0 over 1
        {3, 245, 246, 231},   // 1 over 0
        {4, 227, 246, 231},   // super-text: both, text 0 in front
    };
    for (const Case& c : cases) {
        setReg(0x49, c.control);
        const std::vector<UINT8> screen = dsySimScreenIndices();
        EXPECT_EQ(c.both, screen[100 * 640 + 100]) << c.control;
        EXPECT_EQ(c.only1, screen[100 * 640 + 200]) << c.control;
        EXPECT_EQ(c.only0, screen[100 * 640 + 300]) << c.control;
    }
}

TEST_F(DsySim, BlockTransfersCombineEachTextBitWithItsOwnRasterOperation)
{
    constexpr int kRasOps = 0x80, kLines = 0x81, kPixels = 0x82, kDestRow = 0x83, kDestCol = 0x84, kControl = 0x85,
                  kVRep = 0x86, kSkew = 0x89, kStart = 0x8A, kData = 0x8B, kTileSel = 0x90, kTileIdx = 0x91,
                  kTileData = 0x92;
    // Tile 2 row 0: 1100 0000 ...; the processor's word reaches the controller
    // byte-swapped, and the tile keeps it in the processor's order.
    setReg(kTileSel, 2);
    setReg(kTileIdx, 1u << 4);
    portWrite(kTileData, 0x00C0);
    for (int k = 1; k < 16; ++k)
        portWrite(kTileData, 0);
    setReg(kTileIdx, 0);
    EXPECT_EQ(0xC000, dsySimTileRow(2, 0));
    // Bit 0 copies S, bit 1 sets, bit 2 keeps D, bit 3 XORs: onto 0b1000 everywhere.
    for (int x = 0; x < 8; ++x)
        dsySimSetPixel(DSY_SIM_TEXT1, 40 + x, 7, 0x8);
    setReg(kRasOps, static_cast<UINT16>(3 | 15 << 4 | 5 << 8 | 6 << 12));
    setReg(kControl, static_cast<UINT16>(5 | 1u << 7));   // TILE2 into text 1
    setReg(kVRep, 15);
    setReg(kDestCol, 40);
    setReg(kDestRow, 7);
    setReg(kPixels, 4);
    setReg(kLines, 1);
    setReg(kSkew, static_cast<UINT16>(-(40 % 16) & 0x1F));   // start at the tile's first bit
    setReg(kStart, 1);
    EXPECT_EQ(DSY_SIM_BLIT_DONE, dsySimPendingSources() & DSY_SIM_BLIT_DONE);
    const UINT8 on = 0x1 | 0x2 | 0x0, off = 0x2 | 0x8;   // S = 1: bit 3 is 1 XOR 1
    EXPECT_EQ(on, dsySimPixel(DSY_SIM_TEXT1, 40, 7));
    EXPECT_EQ(on, dsySimPixel(DSY_SIM_TEXT1, 41, 7));
    EXPECT_EQ(off, dsySimPixel(DSY_SIM_TEXT1, 42, 7));
    EXPECT_EQ(0x8, dsySimPixel(DSY_SIM_TEXT1, 44, 7));
    // HOST: 20 pixels at column 5 with the source starting at the first pixel take
    // two words and stay busy until the second arrives.
    dsySimWithdrawSources(DSY_SIM_BLIT_DONE);
    setReg(kRasOps, 0x3333);   // copy
    setReg(kControl, 1);       // HOST into text 0
    setReg(kDestCol, 5);
    setReg(kPixels, 20);
    setReg(kSkew, static_cast<UINT16>(-5 & 0x1F));
    setReg(kStart, 1);
    setReg(kData, 0x8001);
    EXPECT_EQ(1, reg(0x04) & 1) << "PTASTBlit while words are missing";
    EXPECT_EQ(0, dsySimPendingSources() & DSY_SIM_BLIT_DONE);
    setReg(kData, 0xF000);
    EXPECT_EQ(0, reg(0x04) & 1);
    EXPECT_EQ(DSY_SIM_BLIT_DONE, dsySimPendingSources() & DSY_SIM_BLIT_DONE);
    std::vector<int> lit;
    for (int x = 0; x < 40; ++x)
        if (dsySimPixel(DSY_SIM_TEXT0, x, 7))
            lit.push_back(x);
    EXPECT_EQ((std::vector<int>{5, 20, 21, 22, 23, 24}), lit);
    EXPECT_EQ(2u, dsySimBlits().back().hostWords);
}

}  // namespace

// The video output, read back with the PC's own frame reader: the composed screen
// moved by (48, 33), a new frame at each vertical interval with what changed.
TEST_F(DsySim, VideoOutputPublishesTheComposedScreenAtEachIntervalWhereItChanged)
{
    setReg(0x3C, 42 << 8 | 24);
    setReg(0x49, 2);
    paletteEntry(0x74, 0x3F, 0x00, 0x00);
    paletteEntry(0x9A, 0x00, 0x3F, 0x00);
    paletteEntry(227, 0x00, 0x00, 0x3F);
    dsySimFillPlane(DSY_SIM_WFM0, 0x74);
    dsySimSetPixel(DSY_SIM_WFM0, 0, 0, 0x9A);
    dsySimSetPixel(DSY_SIM_TEXT0, 100, 100, 3);

    EXPECT_EQ(-1, dsySimPublishVideo("../escape"));
    const std::string name = "mvl-dsyvideo-" + std::to_string(::getpid());
    const unsigned before = dsySimVideoFrames();
    ASSERT_EQ(0, dsySimPublishVideo(name.c_str()));
    win32::video::FrameReader reader;
    std::string why;
    ASSERT_EQ(win32::video::FrameReader::Open::Ok, reader.open(name, why)) << why;
    std::vector<UINT8> rgb;
    auto frameAfter = [&](unsigned count) {
        std::uint32_t counter = 0;
        return eventually([&] {
            return dsySimVideoFrames() > count && reader.counter(counter, why) && counter != 0
                   && reader.copy(counter, rgb);
        });
    };
    auto at = [&](int x, int y) {
        const size_t k = (static_cast<size_t>(y) * 640 + x) * 3;
        return rgb[k] << 16 | rgb[k + 1] << 8 | rgb[k + 2];
    };
    ASSERT_TRUE(frameAfter(before));
    EXPECT_EQ(0x00FF00, at(24 + 48, 42 + 33));      // the window's first pixel
    EXPECT_EQ(0xFF0000, at(25 + 48, 43 + 33));
    EXPECT_EQ(0x0000FF, at(100 + 48, 100 + 33));   // text over the window
    EXPECT_EQ(0, at(10, 10));                      // outside the moved screen
    for (int x : {0, 50, 300, 591})
        for (int y : {0, 100, 446})
            EXPECT_EQ(static_cast<int>(dsySimPaletteColor(dsySimScreenIndices()[y * 640 + x])), at(x + 48, y + 33))
                << x << "," << y;

    // Intervals over a still screen write nothing; the next change is one frame.
    const unsigned seen = dsySimVideoFrames();
    dsySimVerticalInterval();
    dsySimVerticalInterval();
    dsySimSetPixel(DSY_SIM_WFM0, 1, 1, 0x9A);
    dsySimVerticalInterval();
    ASSERT_TRUE(frameAfter(seen));
    EXPECT_EQ(0x00FF00, at(25 + 48, 43 + 33));
    dsySimVerticalInterval();   // handled after the change's frame, or merged with it
    dsySimSetPixel(DSY_SIM_WFM0, 2, 2, 0x9A);
    dsySimVerticalInterval();
    ASSERT_TRUE(eventually([&] { return dsySimVideoFrames() > seen + 1; }));
    EXPECT_EQ(seen + 2, dsySimVideoFrames());

    EXPECT_EQ(0, dsySimPublishVideo(""));
    ::shm_unlink(("/" + name).c_str());
}
