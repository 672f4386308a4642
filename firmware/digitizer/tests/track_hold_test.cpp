// Track/hold connections: the connection mode chosen for an interleave mode and a set
// of channels, the multiplexer codes the A/D converters receive over the board's
// serial chain, and which digitizers serve each channel.
#include "digitizer/track_hold.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "acqproc_sim.h"
#include "demux_acq_sim.h"
#include "diagnostics/vert_cal_tables.h"
#include "front_end_sim.h"
#include "platform/hw/device_table_atod.h"
#include "platform/hw/daculator_chain.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/system_stability.h"
#include "platform/tests/run_in_task.h"
#include "serial_ports.h"

namespace {

using fwtest::LogCapture;
using fwtest::runInTaskState;

constexpr UINT32 kChainPort = 201;
constexpr int kChainWordBits = 21;

// The multiplexer codes (MUXA..MUXD of converter 0, then of converter 1) of the last
// load of the PLL and A/D chain: PLL word, converter 1, converter 0, 21 bits each.
std::array<int, 8> lastMuxCodes()
{
    std::vector<UINT8> bits = acqboardSerialPortBits(kChainPort);
    std::array<int, 8> codes{};
    codes.fill(-1);
    if (bits.size() < 3 * kChainWordBits)
        return codes;
    auto word = [&](size_t first) {
        uint32_t v = 0;
        for (size_t b = 0; b < kChainWordBits; ++b)
            v = (v << 1) | bits[first + b];
        return v;
    };
    const size_t end = bits.size();
    const uint32_t converter1 = word(end - 2 * kChainWordBits);
    const uint32_t converter0 = word(end - kChainWordBits);
    for (int m = 0; m < 4; ++m) {
        codes[m] = static_cast<int>((converter0 >> (13 + 2 * m)) & 3);
        codes[4 + m] = static_cast<int>((converter1 >> (13 + 2 * m)) & 3);
    }
    return codes;
}

// The register layer with the DAC chain, whose loads the board's front end takes.
void prepareRegisters()
{
    static bool once = [] {
        raxInit();
        initSysWaiter();
        initDaculator(theChains, 1);
        acqprocSimInstall();
        acqprocSimReset();
        raxRequireInitOf(&DAC);
        return true;
    }();
    (void)once;
}

class TrackHold : public ::testing::Test {
protected:
    void SetUp() override
    {
        prepareRegisters();
        acqboardSerialReset();
    }
};

TEST_F(TrackHold, NoModeIsRecordedBeforeAPhaseSetUp)
{
    // 0 in a fresh program; an earlier test's phase set-up may have recorded one.
    const int32_t before = returnConnectionMode();
    const int32_t mode = before == 13 ? 7 : 13;
    setTrackHoldConnections(mode);
    EXPECT_EQ(before, returnConnectionMode()) << "the connections alone record no mode";
    setTrackHoldPhase(mode);
    EXPECT_EQ(mode, returnConnectionMode());
}

TEST_F(TrackHold, ConnectionModeOfAnInterleaveModeAndItsChannels)
{
    struct Case {
        int32_t mask, ilvMode, connection;
    };
    const Case cases[] = {
        {1, 0, 0},  {15, 0, 0},  {12, 2, 5},  {3, 2, 1},  {10, 2, 6}, {9, 2, 3},  {4, 1, 12},
        {6, 1, 14}, {8, 3, 20},  {2, 4, 22},  {4, 5, 9},  {1, 5, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.connection, getConnection(c.mask, c.ilvMode)) << c.mask << " in " << c.ilvMode;

    LogCapture log;
    EXPECT_EQ(1, runInTaskState([] { getConnection(3, 5); }));   // a pair in a four-way mode
    EXPECT_EQ(1, log.count("Assertion failed: (length == 0) || (i < length)"));
}

TEST_F(TrackHold, SetConnectionLoadsTheMultiplexersAndRecordsTheMode)
{
    struct Case {
        int32_t mask, ilvMode, connection;
        std::array<int, 8> codes;   // converter 0 MUXA..D, converter 1 MUXA..D: channel - 1
    };
    const Case cases[] = {
        {15, 0, 0, {0, 0, 2, 2, 1, 1, 3, 3}},
        {12, 2, 5, {2, 2, 2, 2, 3, 3, 3, 3}},
        {10, 1, 16, {1, 1, 1, 1, 3, 3, 3, 3}},
        {4, 3, 19, {2, 2, 2, 2, 2, 2, 2, 2}},
        {8, 4, 24, {3, 3, 3, 3, 3, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connection);
        EXPECT_EQ(c.connection, setConnection(c.mask, c.ilvMode));
        EXPECT_EQ(c.connection, returnConnectionMode());
        EXPECT_EQ(c.codes, lastMuxCodes());
        for (int m = 0; m < 4; ++m) {
            const AtodRegisterIndex mux[4] = {ATOD_MUXA, ATOD_MUXB, ATOD_MUXC, ATOD_MUXD};
            EXPECT_EQ(c.codes[m], raxRead(atodRegister(mux[m]), 0, 0));
            EXPECT_EQ(c.codes[4 + m], raxRead(atodRegister(mux[m]), 0, 1));
            // What the board's track/holds sample.
            EXPECT_EQ(c.codes[m], demuxAcqSimTrackHoldChannel(0, m));
            EXPECT_EQ(c.codes[4 + m], demuxAcqSimTrackHoldChannel(1, m));
        }
    }
    setupConnectorHwSupervisor();
    EXPECT_EQ(0, returnConnectionMode());
    EXPECT_EQ((std::array<int, 8>{0, 0, 2, 2, 1, 1, 3, 3}), lastMuxCodes());

    LogCapture log;
    EXPECT_EQ(1, runInTaskState([] { setTrackHoldMode(25); }));
    EXPECT_EQ(1, log.count("Assertion failed: validKey(connection)"));
    EXPECT_EQ(0, returnConnectionMode());
}

TEST_F(TrackHold, DigitizersOfAChannelInTheModesOrder)
{
    struct Case {
        int32_t connection, channel;
        std::array<int32_t, 4> ids;
    };
    const Case cases[] = {
        {0, 0, {2, 0, 0, 0}},  {0, 1, {8, 0, 0, 0}},  {0, 2, {1, 0, 0, 0}}, {0, 3, {4, 0, 0, 0}},
        {1, 0, {2, 1, 0, 0}},  {1, 1, {8, 4, 0, 0}},  {1, 2, {0, 0, 0, 0}}, {7, 0, {2, 8, 1, 4}},
        {7, 1, {0, 0, 0, 0}},  {5, 2, {2, 1, 0, 0}},  {5, 3, {8, 4, 0, 0}}, {16, 3, {8, 4, 0, 0}},
        {20, 3, {2, 8, 1, 4}},
    };
    for (const Case& c : cases) {
        std::array<int32_t, 4> ids;
        ids.fill(-1);
        genDigMapping(c.connection, c.channel, ids.data());
        EXPECT_EQ(c.ids, ids) << "mode " << c.connection << " channel " << c.channel;
    }

    LogCapture log;
    EXPECT_EQ(1, runInTaskState([] {
        int32_t ids[4];
        genDigMapping(0, 4, ids);
    }));
    EXPECT_EQ(1, log.count("Assertion failed: channel >= 0 && channel < MAXACQWFM"));
}

// One mode gives the order, another how many digitizers each channel takes; channels
// the counting mode serves but the mask leaves out still use up their share.
TEST_F(TrackHold, DigitizerOrderWithSeparateOrderAndCountModes)
{
    struct Case {
        int32_t mask, orderMode, countMode;
        int32_t ids[4][4];
    };
    const Case cases[] = {
        {1, 0, 1, {{2, 1, 0, 0}, {}, {}, {}}},
        {2, 0, 1, {{}, {8, 4, 0, 0}, {}, {}}},
        {2, 1, 1, {{}, {8, 4, 0, 0}, {}, {}}},
        {5, 0, 0, {{2, 0, 0, 0}, {}, {1, 0, 0, 0}, {}}},
        {1, 7, 7, {{2, 8, 1, 4}, {}, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mask << " " << c.orderMode << "/" << c.countMode);
        int32_t ids[4][4];
        for (auto& row : ids)
            for (int32_t& v : row)
                v = -1;
        returnDigOrder(c.mask, c.orderMode, c.countMode, ids);
        for (int n = 0; n < 4; ++n)
            for (int j = 0; j < 4; ++j)
                EXPECT_EQ(c.ids[n][j], ids[n][j]) << n << "," << j;
    }

    LogCapture log;
    EXPECT_EQ(1, runInTaskState([] {
        int32_t ids[4][4];
        returnDigOrder(4, 1, 1, ids);   // channel 3 is not one of mode 1's
    }));
    EXPECT_EQ(1, log.count("Assertion failed: (chanMask & ~order.chanMask) == 0"));
}

// What the board's DAC chain holds for a DAC register's element.
int boardDac(DacRegisterIndex reg, int element)
{
    return acqboard::frontEndDacValue(dacLogicalToPhysicalMap[dacRegister(reg)->address + element]);
}

TEST(TrackHoldPhase, HfTrimSetZeroServesOnlyTheFourWayAddressInterleave)
{
    for (int32_t mode = 0; mode < 25; ++mode)
        EXPECT_EQ(mode >= 7 && mode <= 10 ? 0 : 1, hfTrimMap(mode)) << mode;
}

// Each mode's constants differ from every other's, so a row or set taken from the
// wrong mode, a swapped table or a misplaced element shows on the board.
TEST(TrackHoldPhase, ThePhaseSetUpLoadsTheModesEightDacTriplesAndItsHfTrims)
{
    prepareRegisters();
    vertCalTablesReset();
    for (int m = 0; m < A2D_CAL_MODES; ++m)
        for (int i = 0; i < A2D_CAL_DIGITIZERS; ++i) {
            cc_acqIlvCons[m][i] = static_cast<uint16_t>(100 + 10 * m + i);
            a2dGains[m][i] = static_cast<uint16_t>(1100 + 10 * m + i);
            a2dBalances[m][i] = static_cast<uint16_t>(2100 + 10 * m + i);
        }
    const uint16_t trims[2][2] = {{3001, 3002}, {3011, 3012}};
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 2; ++i)
            cc_acqA2DHfTrim[s][i] = trims[s][i];

    for (int32_t mode : {0, 3, 8, 10, 17, 24}) {
        SCOPED_TRACE(mode);
        setTrackHoldPhase(mode);
        EXPECT_EQ(mode, returnConnectionMode());
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(100 + 10 * mode + i, boardDac(DAC_DigPhase, i)) << "phase " << i;
            EXPECT_EQ(1100 + 10 * mode + i, boardDac(DAC_DigReference, i)) << "gain " << i;
            EXPECT_EQ(2100 + 10 * mode + i, boardDac(DAC_DigOffset, i)) << "balance " << i;
        }
        const int set = mode >= 7 && mode <= 10 ? 0 : 1;
        EXPECT_EQ(trims[set][0], boardDac(DAC_DigHFTrim, 0));
        EXPECT_EQ(trims[set][1], boardDac(DAC_DigHFTrim, 1));
    }
    vertCalTablesReset();
}

}  // namespace
