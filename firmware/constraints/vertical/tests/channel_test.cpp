// The channels' reports and user-interface pseudo parameters on the instrument's
// definition.
#include <cmath>

#include "diagnostics/err_sys_flags.h"
#include "vertical/gain_click.h"
#include "vert_fixture.h"

using namespace verttest;

using Channel = VertDefinition;

// Turning the overload on returns 0x100 instead of 0, records error 16, and the parameter reads
// back off, so the write never sticks.
TEST_F(Channel, OverloadIsReportedOnceAndClearedSilentlyWhileIgnored)
{
    ASSERT_EQ(transaction(kOverload, kOn, 2), 0x100);
    EXPECT_EQ(errors, std::set<uint32_t>{16});
    EXPECT_EQ(value<uint32_t>(kOverload, 2), kOff);

    // The flag is global. The result is kept in a local so that the flag is back to 0 before any
    // check runs. While it is set, the return code and the cleared value stay the same, and only
    // the error entry is left out.
    ErrSysIgnoreNotifiers = 1;
    const int32_t ignored = transaction(kOverload, kOn, 0);
    ErrSysIgnoreNotifiers = 0;
    EXPECT_EQ(ignored, 0x100);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(value<uint32_t>(kOverload, 0), kOff);
}

TEST_F(Channel, AttenuationInDecibels)
{
    // 20 * log10(10) gives the 20 dB expected here.
    ASSERT_EQ(transaction(kExternalAtten, 10.0f, 0), 0);
    EXPECT_FLOAT_EQ(value<float>(kExternalAttendB, 0), 20.0f);
    ASSERT_EQ(transaction(kExternalAtten, 1.0f, 0), 0);

    struct Case {
        DbmsSetCmdType kind;
        float written;   // or the clicks of a step
        double atten;
    } cases[] = {
        {directSet, 20.04f, 10.0},                    // 0.1 dB steps
        {setRelative, 1, std::pow(10.0, 21.0 / 20)},  // +1 dB from 20 dB
        {setRelativeFine, -3, std::pow(10.0, 20.7 / 20)},
        {directSet, -6.02f, std::pow(10.0, -6.0 / 20)},
    };
    // The rows are cumulative, so their order matters: 20.04 dB is stored as 20.0, one coarse
    // click makes 21.0, and three fine clicks of 0.1 dB bring it down to 20.7. A failed write ends
    // the test, since later rows would start from the wrong value.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.written);
        const int32_t result = c.kind == directSet
                                   ? transaction(kExternalAttendB, c.written, 0)
                                   : transaction({step(kExternalAttendB, static_cast<int32_t>(c.written), c.kind, 0)});
        ASSERT_EQ(result, 0);
        // The tolerance is relative because the expected factors run from about 0.5 to about 11.2.
        EXPECT_NEAR(value<float>(kExternalAtten, 0), c.atten, c.atten * 1e-6);
    }
    // Channel 1 still has a factor of 1, so the writes to channel 0 did not spill over.
    EXPECT_FLOAT_EQ(value<float>(kExternalAtten, 1), 1.0f);
}

// Coarse travel is not proportional to the click count: +3 and -4 both move 0.06, while -5 moves
// 0.30 and +7 moves 0.42, which is 0.06 per click. Fine clicks move 0.02 each.
TEST_F(Channel, PositionKnobBursts)
{
    struct Case {
        DbmsSetCmdType kind;
        int32_t clicks;
        float moved;
    } cases[] = {
        {setRelative, 3, 0.06f},  {setRelative, -4, -0.06f}, {setRelative, 7, 0.42f},
        {setRelative, -5, -0.3f}, {setRelativeFine, 3, 0.06f}, {setRelativeFine, -1, -0.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.clicks);
        // Each row starts again from 1.0, so these cases are independent and can be reordered.
        ASSERT_EQ(transaction(kUIposition, 1.0f, 3), 0);
        ASSERT_FLOAT_EQ(value<float>(kPosition, 3), 1.0f);
        ASSERT_EQ(transaction({step(kUIposition, c.clicks, c.kind, 3)}), 0);
        EXPECT_NEAR(value<float>(kPosition, 3), 1.0f + c.moved, 1e-6);
    }
}

// The zero threshold is the offset table's third entry times the attenuation.
TEST_F(Channel, RequestedOffsetBelowTheThresholdIsZero)
{
    ASSERT_EQ(transaction({block(vertDefaultLutBlock(0), 0)}), 0);
    ASSERT_EQ(transaction(kGainClickReq, makeGainClick(-2, 0), 0), 0);   // 0.2 V/div
    ASSERT_EQ(transaction(kExternalAtten, 2.0f, 0), 0);   // 0.1 V/div at the input: threshold 1 mV x 2
    struct Case {
        DbmsSetCmdType kind;
        float written;
        float stored;
    } cases[] = {
        {directSet, 0.001f, 0.0f},
        {directSet, -0.0019f, 0.0f},
        {directSet, 0.002f, 0.002f},
        {directSet, 0.0041f, 0.0041f},
        {setRelative, 1, 0.044f},       // 10 steps of 4 mV (0.2 V/div / 50), from the nearest step
        {setRelativeFine, -2, 0.036f},
        {directSet, 9.99f, 9.99f},
        {setRelative, 100, 10.0f},      // within the range the gain constraint set
    };
    // Each step starts from the offset the previous row left. With a 2 mV threshold, -1.9 mV
    // becomes zero but exactly 2 mV is kept. A direct 4.1 mV is stored unrounded; the coarse click
    // then starts from 4 mV and adds 40 mV, giving 44 mV, and two fine clicks take off 8 mV. From
    // 9.99 V, 100 coarse clicks would pass 10 V and stop there.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.written);
        const int32_t result = c.kind == directSet
                                   ? transaction(kOffsetCmd, c.written, 0)
                                   : transaction({step(kOffsetCmd, static_cast<int32_t>(c.written), c.kind, 0)});
        ASSERT_EQ(result, 0);
        EXPECT_NEAR(value<float>(kOffsetReq, 0), c.stored, 1e-6);
        EXPECT_NEAR(value<float>(kOffsetCmd, 0), c.stored, 1e-6);
        EXPECT_NEAR(value<float>(kOffset, 0), c.stored, 1e-6);
    }
}

TEST_F(Channel, BandwidthMenuPseudo)
{
    ASSERT_EQ(transaction({block(vertDefaultLutBlock(1), 1)}), 0);
    EXPECT_EQ(value<uint32_t>(kUIbandwidth, 1), kBwFull);
    ASSERT_EQ(transaction(kUIbandwidth, kBw20MHz, 1), 0);
    // The menu choice is turned into a request in hertz.
    EXPECT_FLOAT_EQ(value<float>(kBandwidthReq, 1), 20e6f);
    EXPECT_EQ(value<uint32_t>(kBandwidthLimited, 1), kTrue);
    EXPECT_EQ(value<uint32_t>(kUIbandwidth, 1), kBw20MHz);
    ASSERT_EQ(transaction(kUIbandwidth, kBwFull, 1), 0);
    // Full bandwidth is requested as 1e12, far above any real table entry, so the limited flag
    // goes back to false.
    EXPECT_FLOAT_EQ(value<float>(kBandwidthReq, 1), 1e12f);
    EXPECT_EQ(value<uint32_t>(kBandwidthLimited, 1), kFalse);
    EXPECT_EQ(value<uint32_t>(kUIbandwidth, 1), kBwFull);
}

TEST_F(Channel, ProbeCalibrationNeedsAPassedSignalPathCompensation)
{
    // With a failed compensation the start is rejected with error 70, the command falls back to
    // done, and the status stays off.
    ASSERT_EQ(transaction(kInternalCalStatus, kCalFail), 0);
    ASSERT_EQ(transaction(kProbeCalCmd, kStart, 1), 0x100);
    EXPECT_EQ(errors, std::set<uint32_t>{70});
    EXPECT_EQ(value<uint32_t>(kProbeCalCmd, 1), kDone);
    EXPECT_EQ(value<uint32_t>(kProbeCalStatus, 1), kOff);

    ASSERT_EQ(transaction(kInternalCalStatus, kCalPass), 0);
    ASSERT_EQ(transaction(kProbeCalCmd, kStart, 1), 0);
    EXPECT_EQ(value<uint32_t>(kProbeCalCmd, 1), kStart);
    EXPECT_EQ(value<uint32_t>(kProbeCalStatus, 1), kOn);

    // A batch for two channels is refused, and "tmgr" goes on.
    ASSERT_EQ(transaction({set(kProbeCalCmd, kDone, 1)}), 0);
    // Writing done also switches the status off, so no channel is calibrating when the batch is
    // tried.
    EXPECT_EQ(value<uint32_t>(kProbeCalStatus, 1), kOff);
    // The refusal covers the whole batch: neither channel starts, although a single start was
    // accepted above.
    EXPECT_EQ(transaction({set(kProbeCalCmd, kStart, 0), set(kProbeCalCmd, kStart, 2)}), 1);
    EXPECT_EQ(value<uint32_t>(kProbeCalCmd, 0), kDone);
    EXPECT_EQ(value<uint32_t>(kProbeCalCmd, 2), kDone);
}

// A probe's units become the units of its channel's settings and the channel's
// units text; a probe reading "None" leaves the channel's own units; the other
// channels keep theirs.
TEST_F(Channel, UnitsFollowTheProbe)
{
    constexpr uint32_t probeUnits = 0x015FC068, externalUnits = 0x013D0068, units = 0x0066C068;
    constexpr uint32_t gain = 0x0053405C, offset = 0x0054C05C;
    ASSERT_EQ(transaction({text(probeUnits, "A", 1)}), 0);
    // Both texts go in one transaction; channel 2 must end with the external "W", not "None".
    ASSERT_EQ(transaction({text(externalUnits, "W", 2), text(probeUnits, "None", 2)}), 0);
    const char* expected[4] = {"V", "A", "W", "V"};
    for (int32_t c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(string(units, c), expected[c]);
        for (uint32_t id : {gain, offset}) {
            // The extra zeroed byte keeps the text terminated even if the units fill the full
            // length.
            unsigned char u[DBMS_UNITS_LEN + 1] = {};
            ASSERT_EQ(store->dbmsGetCurrentUnits(36, id, u, c), 0);
            EXPECT_STREQ(reinterpret_cast<const char*>(u), expected[c]) << std::hex << id;
        }
    }
}
