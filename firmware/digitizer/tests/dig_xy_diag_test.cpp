// The fast raster XY diagnostic against the simulated board's XY point stream
// (demux_raster_sim.h): the minimum set-up's nibble words, the expected position,
// the check's limits, the set-up's DSP time-out, the retry after the phase
// calibration, the restore and the bring-up history's log lines.
#include "digitizer/dig_xy_diag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "demux_acq_sim.h"
#include "demux_dsp_sim.h"
#include "demux_raster_sim.h"
#include "diag_board_fixture.h"
#include "digitizer/dig_mem_diag.h"
#include "platform/hw/rax_access.h"
#include "platform/inventory/hw_account.h"
#include "vxsim.h"

namespace {

// Runs the XY set-up, check and restore calls on the simulated demuxes and compares return codes,
// result texts, console output and register contents. The fixture resets the simulators around
// each test and swaps the calibration function for one that returns 0. Tests that call
// vrskXYdiagSetup or minSetForXY directly pair it with unVrskForDiag where a further row follows,
// while those that go through run leave the whole sequence to the diagnostic. Faults are planted
// in the raster simulator before the set-up.
int32_t demuxReg(DemuxRegisterIndex r, int32_t k) { return raxRead(demuxRegister(r), k, 0); }

TEST(XyDiagPosition, ExpectedPositionFollowsThePhaseWords)
{
    // The rows fit 483 + 2 * (b - a) on the low 3 bits: b = 2 and a = 5 give 483 - 6 = 477, and
    // 0x1A and 0x0D reduce to the same 2 and 5.
    const struct {
        int32_t b, a, position;
    } rows[] = {{0, 0, 483}, {2, 5, 477}, {7, 0, 497}, {0x1A, 0x0D, 477}};   // only the low 3 bits count
    for (const auto& r : rows)
        EXPECT_EQ(r.position, xyExpectedPosition(r.b, r.a)) << r.b << " " << r.a;
    // The argument is a demux mask, bit 0 for A: 6 has bits 1 and 2 set, hence B-C.
    EXPECT_STREQ("B", xyDemuxSetName(2));
    EXPECT_STREQ("B-C", xyDemuxSetName(6));
    EXPECT_STREQ("A-B-C-D", xyDemuxSetName(15));
}

class XyDiag : public diagtest::DiagBoardTest {
protected:
    void SetUp() override
    {
        hwAccount.Acq_memActual = 0x800000;
        demuxAcqSimReset();
        demuxRasterSimReset();
        savedCalibration = digHFCalibration;
        digHFCalibration = [] { return 0; };
    }
    void TearDown() override
    {
        digHFCalibration = savedCalibration;
        demuxRasterSimReset();
        demuxAcqSimReset();
    }
    int32_t (*savedCalibration)() = nullptr;
};

TEST_F(XyDiag, MinimumSetUpWritesTheNibbleWordsOfItsSelector)
{
    // The selector shifts a row's words by one amount: against selector 0, selector 4 adds 0x40
    // and selector 1 adds 0xC0, so A goes from 0x30 to 0x70 or 0xF0. With two demuxes B takes the
    // same word as C.
    const struct {
        int32_t twoDemux, selector;
        int32_t a, b, c, d;   // d stays 0 with one demux
    } rows[] = {
        {0, 1, 0xF0, 0xE7, 0xC7, 0},
        {1, 1, 0xF0, 0xC7, 0xC7, 0xE0},
        {0, 0, 0x30, 0x27, 0x07, 0},
        {0, 4, 0x70, 0x67, 0x47, 0},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(0, minSetForXY(r.twoDemux, 1, r.selector));
        EXPECT_EQ(r.a, demuxReg(DEMUX_XYNIBBER, 1)) << r.twoDemux << " " << r.selector;
        EXPECT_EQ(r.b, demuxReg(DEMUX_XYNIBBER, 2)) << r.twoDemux << " " << r.selector;
        EXPECT_EQ(r.c, demuxReg(DEMUX_XYNIBBER, 3)) << r.twoDemux << " " << r.selector;
        EXPECT_EQ(r.d, demuxReg(DEMUX_XYNIBBER, 4)) << r.twoDemux << " " << r.selector;
    }
}

TEST_F(XyDiag, DiagnosticPassesAndRestoresTheDemuxes)
{
    EXPECT_EQ('P', run(diagtest::entry(73))) << result;
    EXPECT_STREQ("", result);
    EXPECT_EQ(std::string::npos, console.find("retry")) << console;
    // The decode word differs per demux: 0x3000, 0x3010, 0x3020 and 0x3030 for k = 1 to 4.
    for (int32_t k = 1; k <= 4; ++k) {
        EXPECT_EQ(0, demuxReg(DEMUX_AGSTARTMSB, k)) << k;
        EXPECT_EQ(7, demuxReg(DEMUX_AGSTOPMSB, k)) << k;
        EXPECT_EQ(0xFF, demuxReg(DEMUX_AGSTOPLSB, k)) << k;
        EXPECT_EQ(0x3000 + 0x10 * (k - 1), demuxReg(DEMUX_ACQADDRDECODE, k)) << k;
        EXPECT_EQ(0, demuxReg(DEMUX_XYNIBBER, k)) << k;
    }
    // Points left unread would show that the diagnostic ended before it had drained demux B's
    // stream.
    EXPECT_EQ(0, demuxRasterSimXyWordsLeft());
}

// Demux B's point stream is the X-Y raster's: FGO on a diagnostic source starts it
// under the XY diagnostic program, not under a time-scale program.
TEST_F(XyDiag, PointStreamComesFromTheXyProgramOnly)
{
    const struct {
        int32_t dataSource;   // minSetForXY: 0 loads the time-scale program 3, else program 6
        bool streams;
    } rows[] = {{0, false}, {1, true}};
    for (const auto& r : rows) {
        // Words left from the row before would otherwise count as this row's stream.
        demuxRasterSimReset();
        ASSERT_EQ(0, minSetForXY(0, r.dataSource, 1));
        raxWrite(demuxRegister(DEMUX_DIAGREG), 2, 0, 0x1280, nullptr);   // internal ramp
        // FGO is the 0x20 bit: the source is already selected by 0x1280 when 0x12A0 adds the
        // start.
        raxWrite(demuxRegister(DEMUX_DIAGREG), 2, 0, 0x12A0, nullptr);   // and FGO
        EXPECT_EQ(r.streams, demuxRasterSimXyWordsLeft() > 0) << r.dataSource;
        EXPECT_EQ(r.streams, (demuxReg(DEMUX_RASTEVENTR, 2) & 0x40) != 0) << r.dataSource;
        unVrskForDiag();
    }
}

TEST_F(XyDiag, CheckCountsPointsOnTheDiagonal)
{
    // 1599 invalid points still pass and 1600 fail. The xyz flag changes only the mode named in
    // the text, and the other fault kinds have return codes of their own.
    const struct {
        int kind, count;
        int32_t xyz, expected;
        const char* text;
    } rows[] = {
        {1, 1599, 0, 0, ""},
        {1, 1600, 0, -6, "XY mode bPointValids = 200, bPointInvalids = 1600\n"},
        {1, 1600, 1, -6, "XYZ mode bPointValids = 200, bPointInvalids = 1600\n"},
        {2, 100, 0, -5, "DMA quit quit at column 200 instead of 500"},
        {3, 0, 0, -3, "WAY too much data from demuxes"},
    };
    for (const auto& r : rows) {
        demuxRasterSimSetXyFault(r.kind, r.count);
        // A passing row must leave the text empty, so what the previous row wrote has to go first.
        std::memset(result, 0, sizeof result);
        TestParams_s params{'x', 'y', 'd', 0, 0};
        ASSERT_EQ(0, vrskXYdiagSetup(r.xyz, 1, &params, result));
        EXPECT_EQ(r.expected, vrskXYdiagCheck(r.xyz, 1, &params, result)) << r.kind << " " << r.count;
        EXPECT_STREQ(r.text, result) << r.kind << " " << r.count;
        unVrskForDiag();
    }
}

TEST_F(XyDiag, DspTimeOutEndsTheDiagnosticWithoutRetry)
{
    // The simulator counts demuxes from 0, so index 1 is B.
    demuxDspSimSetStatus(1, 1u << 9);   // demux B's processor stays busy
    std::memset(result, 0, sizeof result);
    TestParams_s verbose{'x', 'y', 'd', 1, 0};
    EXPECT_EQ(-1, vrskXYdiagSetup(1, 1, &verbose, result));
    EXPECT_STREQ("DSP initialization time out on demuxB(?)", result);
    // Through vrskXYdiag the text names the failed set-up and its code in place of the time-out
    // message seen above.
    EXPECT_EQ('F', run([](TestParams_s* p, char* t) { return vrskXYdiag(0, p, t); }, 1));
    EXPECT_STREQ("vrskXYdiagSetup(xyzMode, 1) returned error -1", result);
    EXPECT_EQ(std::string::npos, console.find("retry")) << console;
}

TEST_F(XyDiag, FailedCheckRetriesOnceAfterThePhaseCalibration)
{
    // The fault stays planted, so the second attempt fails as the first did.
    demuxRasterSimSetXyFault(1, 1600);
    EXPECT_EQ('F', run([](TestParams_s* p, char* t) { return digPrelluxXYConf(p, t); }));
    // An exact match also requires the message to stand there once, not once per attempt.
    EXPECT_STREQ("XYZ mode bPointValids = 200, bPointInvalids = 1600\n", result);
    EXPECT_NE(std::string::npos, console.find("*** vrskXYdiag(1) retry #1\n")) << console;
    EXPECT_EQ(console.find("retry"), console.rfind("retry")) << "one retry only";
}

TEST_F(XyDiag, BringUpHistoryLogsMillisecondsWithTheirFractions)
{
    for (int k = 0; k < 5; ++k) {
        // Times print relative to the first entry: the offsets are 0, 1, 4, 9 and 16 counts of
        // about 5.243 ms, so 4 counts give 20.97.
        qbTimeTrack[k] = 100u + static_cast<uint32_t>(k * k);
        qbRastEvB[k] = static_cast<uint16_t>(0x40 + k);
        qbRastEvC[k] = static_cast<uint16_t>(0x2A0 + k);
    }
    std::vector<std::string> lines;
    vxsimLogSetCapture([&](const std::string& s) { lines.push_back(s); });
    qbCheckHistory();
    // The flush has to come before the capture is removed, or lines still queued would miss the
    // vector.
    vxsimLogFlush();
    vxsimLogSetCapture(nullptr);
    const std::vector<std::string> expected = {
        "  0.00mSec  0040 02a0\n", "  5.24mSec  0041 02a1\n", " 20.97mSec  0042 02a2\n",
        " 47.19mSec  0043 02a3\n", " 83.89mSec  0044 02a4\n",
    };
    EXPECT_EQ(expected, lines);
}

}  // namespace
