// Probe calibration: stimulus rounding, CVR clipping, the tolerances of each
// result with their debug lines, and the calibration file (format, tag, folders,
// refused path components, a failed save).
#include "vertical/probe_cal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "../../dac/tests/vertical_board_env.h"
#include "diagnostics/cal_channel_banks.h"
#include "ramDrv.h"
#include "vertical/accessory_port.h"
#include "vertical/attached_accessory.h"
#include "vertical/probe_cc_filer.h"
#include "vertical/probe_desc.h"
#include "vertical/spc_state.h"
#include "vertical/vert_cal_debug.h"
#include "vxfs.h"

namespace {

const auto* environment = ::testing::AddGlobalTestEnvironment(new vtest::BoardEnvironment);

TEST(ProbeCalStimulus, RoundsToTheMantissaOneWhenItStartsWithOne)
{
    struct Case {
        float in;
        bool amps;
        float out;
    } cases[] = {{1.5f, false, 1.0f}, {3.0f, false, 3.0f},  {15.0f, false, 10.0f}, {0.5f, false, 0.5f},
                 {-1.5f, false, -1.0f}, {0.05f, false, 0.05f}, {0.75f, true, 0.5f}, {1.5f, true, 1.5f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.out, probeBestResolutionStimulus(c.in, c.amps)) << c.in << (c.amps ? " A" : " V");
}

TEST(ProbeCalStimulus, AmplitudeIsClippedToWhatTheProbeTakes)
{
    EXPECT_FLOAT_EQ(1.6f, probeClipCVRamplitude(-5.0f, true, 1.0e6f));
    EXPECT_FLOAT_EQ(10.0f, probeClipCVRamplitude(20.0f, false, 1.0e6f));
    EXPECT_FLOAT_EQ(6.0f, probeClipCVRamplitude(20.0f, false, 10.0f));   // at least 50 Ohm
    EXPECT_FLOAT_EQ(1.422f, probeClipCVRamplitude(1.422f, false, 1.0e6f));
}

// A probe calibration task that never runs: its checks store into one record.
class ProbeCalChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        vertSPCchannelErrorMask = 0;
        rec = DefaultProbeInfo;
        rec.nominalGain = 0.1f;
        rec.gain = 0.1f;
        rec.imbalance = 0.0f;
        rec.offsetGainCorrection = 1.7f;
        cal = new ProbeCal(1);
        cal->record = &rec;
        vtest::logs->clear();
    }
    void TearDown() override
    {
        delete cal;
        for (VertSPCswitch& sw : vertSPCswitches)
            sw = {0, 0};
        vertSPCactivePhase = SPC_PHASE_IDLE;
        vertSPCchannelErrorMask = 0;
    }
    ProbeConfigBehavior rec{};
    ProbeCal* cal = nullptr;
};

TEST_F(ProbeCalChecks, ResultsWithinToleranceAreStoredOutsideAreErrors)
{
    struct Case {
        const char* what;
        void (ProbeCal::*check)(float);
        float value;
        bool stored;
    } cases[] = {
        {"imbalance 0.049", &ProbeCal::vetteImbalance, 0.049f, true},
        {"imbalance -0.05", &ProbeCal::vetteImbalance, -0.05f, false},
        {"gain +2.9 %", &ProbeCal::vetteGain, 0.1029f, true},
        {"gain -3.1 %", &ProbeCal::vetteGain, 0.0969f, false},
        {"offset scaling 1.85", &ProbeCal::vetteOffsetScaling, 1.85f, true},
        {"offset scaling 1.52", &ProbeCal::vetteOffsetScaling, 1.52f, false},
    };
    for (const Case& c : cases) {
        vertSPCchannelErrorMask = 0;
        ProbeConfigBehavior r = rec;
        ProbeCal fresh(1);
        fresh.record = &r;
        (fresh.*c.check)(c.value);
        const bool changed = r.imbalance != rec.imbalance || r.gain != rec.gain ||
                             r.offsetGainCorrection != rec.offsetGainCorrection;
        EXPECT_EQ(c.stored, changed) << c.what;
        EXPECT_EQ(c.stored ? 0u : 2u, vertSPCchannelErrorMask) << c.what;
    }
}

TEST_F(ProbeCalChecks, DebugLinesCarryTheNumberFormattedIntoTheText)
{
    vertSPCactivePhase = SPC_PHASE_PROBECAL;
    vertSPCswitches[1] = {0xFFFFFFFFu, 0xFFFFFFFFu};   // switch 2: constant changes
    cal->vetteImbalance(0.0125f);
    cal->vetteGain(0.101f);
    cal->vetteOffsetScaling(1.75f);
    EXPECT_EQ(1, vtest::logs->count("Setting probe imbalance = 0.0125"));
    EXPECT_EQ(1, vtest::logs->count("Setting probe gain = 0.101"));
    EXPECT_EQ(1, vtest::logs->count("Setting probe offset dac scaling = 1.75"));
}

TEST_F(ProbeCalChecks, ANegativeGainIsStoredByMagnitudeAndLogged)
{
    cal->vetteGain(-0.1f);
    EXPECT_FLOAT_EQ(0.1f, rec.gain);
    EXPECT_EQ(1, vtest::logs->count("Probe output/input xfer had negative sign!"));
}

// The calibration file on a boot disk of its own.
class ProbeFileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char dir[] = "/tmp/probecal-test-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(dir));
        vxfsSetDataRoot(dir);
        ASSERT_NE(nullptr, dosFsMkfs("C:\\vxBoot", ramDevCreate(nullptr, 512, 32, 8192, 0)));
    }
    void SetUp() override
    {
        vtest::logs->clear();
        port = new AccessoryPort(1);
        probe = new AttachedAccessory(port, 0);
        probe->addTypeAndSerialNumber("P6243", "B010101");
        banks[0] = DefaultProbeInfo;
        banks[1] = DefaultProbeInfo;
        banks[0].gain = 0.0995f;
        banks[0].imbalance = -0.0031f;
        banks[1].offsetGainCorrection = 1.69f;
        banks[1].offsetZero = 12.5f;
        desc = ProbeDesc{banks, 0, 2, static_cast<uint8_t>(PROBE_BANKS_IN_USE | 0x10), 0};
    }
    void TearDown() override
    {
        delete probe;
        delete port;
    }
    AccessoryPort* port = nullptr;
    AttachedAccessory* probe = nullptr;
    ProbeConfigBehavior banks[2];
    ProbeDesc desc{};
};

TEST_F(ProbeFileTest, PathFollowsPortModelAndSerial)
{
    EXPECT_EQ("C:/vxBoot/calCons/probe2/P6243/B010101.cal", ProbeCCFiler::makePathName(probe));
}

TEST_F(ProbeFileTest, ComponentsThatWouldLeaveTheFolderGiveNoPath)
{
    struct Case {
        const char* model;
        const char* serial;
        bool path;
    } cases[] = {{"P6243", "B01/0101", true},   // a serial with '/' is left out
                 {"../../etc", "B1", false},     {"P/6243", "B1", false},  {"P6243", "..", false},
                 {"P6243", "a\\b", false},       {"C:", "B1", false}};
    for (const Case& c : cases) {
        AttachedAccessory a(port, 0);
        a.addTypeAndSerialNumber(c.model, c.serial);
        const std::string path = ProbeCCFiler::makePathName(&a);
        EXPECT_EQ(c.path, !path.empty()) << c.model << " " << c.serial << " -> " << path;
        if (c.path) {
            EXPECT_EQ("C:/vxBoot/calCons/probe2/P6243.cal", path);
        } else {
            ProbeCCFiler filer;
            filer.setFilename(&a);
            EXPECT_EQ(-1, filer.write(&desc)) << c.model << " " << c.serial;
        }
    }
}

TEST_F(ProbeFileTest, AWrittenFileIsFoundAgainOnTheNextAttachAndRestoresTheRecords)
{
    vxfsRemove("C:/vxBoot/calCons/probe2/P6243/B010101.cal");
    ProbeCCFiler writer;
    writer.setFilename(probe);
    EXPECT_FALSE(writer.exists());
    ASSERT_EQ(0, writer.write(&desc));   // the port's folders are created
    EXPECT_TRUE(writer.exists());

    // The next attach: a fresh filer and records at their defaults.
    ProbeCCFiler reader;
    reader.setFilename(probe);
    ASSERT_TRUE(reader.exists());
    ProbeConfigBehavior fresh[2] = {DefaultProbeInfo, DefaultProbeInfo};
    ProbeDesc again{fresh, 0, 2, PROBE_BANKS_IN_USE, 0};
    reader.read(&again);
    ASSERT_EQ(2u, reader.parsedRecords().size());
    EXPECT_EQ(0.0995f, fresh[0].gain);
    EXPECT_EQ(-0.0031f, fresh[0].imbalance);
    EXPECT_EQ(1.69f, fresh[1].offsetGainCorrection);
    EXPECT_EQ(12.5f, fresh[1].offsetZero);
    EXPECT_EQ(DefaultProbeInfo.nominalGain, fresh[1].nominalGain);
    EXPECT_EQ(0x10, again.flags & 0xF0);

    FILE* f = vxfsFopen("C:/vxBoot/calCons/probe2/P6243/B010101.cal", "r");
    ASSERT_NE(nullptr, f);
    char line[100];
    ASSERT_NE(nullptr, std::fgets(line, sizeof line, f));
    char expected[64];
    std::snprintf(expected, sizeof expected, "%lX  # Factory Cal Tag\n", static_cast<unsigned long>(extndTag));
    EXPECT_STREQ(expected, line);
    ASSERT_NE(nullptr, std::fgets(line, sizeof line, f));
    EXPECT_STREQ("1\n", line);
    std::fclose(f);
}

TEST_F(ProbeFileTest, AFileWithAnotherTagGivesNoRecords)
{
    vxfsMkdir("C:/vxBoot/calCons");
    vxfsMkdir("C:/vxBoot/calCons/probe2");
    vxfsMkdir("C:/vxBoot/calCons/probe2/P6243");
    FILE* f = vxfsFopen("C:/vxBoot/calCons/probe2/P6243/B010101.cal", "w");
    ASSERT_NE(nullptr, f);
    std::fprintf(f, "%lX  # Factory Cal Tag\n1\n1\n\n# Record 0\n3DCCCCCD\n0\n3FD9999A\n0\n",
                 static_cast<unsigned long>(extndTag ^ 1u));
    std::fclose(f);
    ProbeCCFiler filer;
    filer.setFilename(probe);
    ProbeConfigBehavior fresh[2] = {DefaultProbeInfo, DefaultProbeInfo};
    ProbeDesc d{fresh, 0, 2, PROBE_BANKS_IN_USE, 0};
    filer.read(&d);
    EXPECT_TRUE(filer.parsedRecords().empty());
    EXPECT_EQ(0u, filer.termPreference());
    EXPECT_EQ(DefaultProbeInfo.gain, fresh[0].gain);
}

TEST_F(ProbeFileTest, AFailedSaveIsReported)
{
    ProbeCCFiler filer;
    AttachedAccessory other(port, 0);
    other.addTypeAndSerialNumber("P6139", "C77");
    filer.setFilename(&other);
    vxfsSetFull("C:\\vxBoot", true);
    const int32_t result = filer.write(&desc);
    vxfsSetFull("C:\\vxBoot", false);
    EXPECT_EQ(-1, result);
    EXPECT_GE(vtest::logs->count("ProbeCCFiler: can't"), 1);
}

}  // namespace
