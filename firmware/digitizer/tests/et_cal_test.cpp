// The equivalent-time calibration against the simulated board's time interpolators
// (ti_interp_sim.h): the passes converge on the board's ramps, step their DACs by the
// loop's rule, and any failure leaves the interpolator constants (bank 5) as they were.
#include "diagnostics/tests/cal_store_test_root.h"
#include "digitizer/et_cal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "acq_trigger_sim.h"
#include "acqproc_sim.h"
#include "diagnostics/cal_statuses.h"
#include "diagnostics/cal_ti_consts.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_dtc.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/device_table_preamp.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/system_stability.h"
#include "platform/time_tag.h"
#include "tickLib.h"
#include "ti_interp_sim.h"
#include "trigger_sim.h"
#include "trigger_status_sim.h"

namespace {

constexpr double kNominalSpan = 820.0;   // the board's span at a DAC of 1750 and gain 1

// Gain that gives the interpolator a measured range of `range` counts at DAC 1750:
// counts offset + floor(u x span) cover floor(span) + 1 values.
double gainForRange(int range) { return (range - 0.5) / kNominalSpan; }

std::vector<long> valuesOf(const std::string& out, const std::string& label)
{
    std::vector<long> v;
    const std::regex line(label + " = (-?[0-9]+)\n");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        v.push_back(std::stol((*it)[1]));
    return v;
}

struct BankImage {
    TiCalEntry sets[MAX_TI_MODES][MAX_TI_HW];
};

BankImage constants()
{
    BankImage b;
    std::memcpy(b.sets, cc_acqTICons, sizeof b.sets);
    return b;
}

// The eight constants of each set alike (the tracking state aside).
void expectSameConstants(const BankImage& want)
{
    for (unsigned m = 0; m < MAX_TI_MODES; ++m)
        for (unsigned h = 0; h < MAX_TI_HW; ++h) {
            const TiCalEntry& a = want.sets[m][h];
            const TiCalEntry& b = cc_acqTICons[m][h];
            SCOPED_TRACE(testing::Message() << "set " << m << ", interpolator " << h);
            EXPECT_EQ(a.fullScale, b.fullScale);
            EXPECT_EQ(a.zeroOffset, b.zeroOffset);
            EXPECT_EQ(a.slowRamp, b.slowRamp);
            EXPECT_EQ(a.gain, b.gain);
            EXPECT_EQ(a.maxAvg, b.maxAvg);
            EXPECT_EQ(a.maxSeen, b.maxSeen);
            EXPECT_EQ(a.minAvg, b.minAvg);
            EXPECT_EQ(a.minSeen, b.minSeen);
        }
}

class EtCal : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ppcTixPerSec = TIME_BASE_HZ;
        raxInit();
        initSysWaiter();
        acqprocSimInstall();
        acqprocSimReset();
        raxRequireInitOf(&GTL);
        raxRequireInitOf(&BTL);
        raxRequireInitOf(&DTC);
        raxRequireInitOf(&Preamp);
        raxRequireInitOf(&DAC);
        acqTriggerSimInstall();
    }
    void SetUp() override
    {
        triggerSimReset();
        triggerStatusSimReset();
        tiInterpSimReset();
        root = useFreshCalStoreRoot("ccet");
        printETCalFlag = 0;
    }
    void TearDown() override
    {
        tiInterpSimReset();
        useFreshCalStoreRoot("ccet");
        std::filesystem::remove_all(root);
        printETCalFlag = 0;
    }
    std::filesystem::path root;
    static int32_t dac(int element) { return raxRead(dacRegister(DAC_TISlowRamp), 0, element); }
};

TEST_F(EtCal, BothPassesConvergeStoreTheirConstantsAndSaveBankFive)
{
    const uint32_t saves = cc_bankSaves(CC_TI_BANK);
    printETCalFlag = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(1, etCal());
    const std::string out = testing::internal::GetCapturedStdout();

    // The slow pass starts off its window (the board's main ramp is 3 % fast) and
    // steps into it; the fast pass follows.
    const std::vector<long> ranges = valuesOf(out, "main range");
    ASSERT_GE(ranges.size(), 4u) << out;
    EXPECT_GT(ranges.front(), 824) << "the first slow measurement lies above the window";
    EXPECT_NE(out.find("etcal          PASSED\n"), std::string::npos);
    EXPECT_EQ(out.find("FAILED"), std::string::npos) << out;
    EXPECT_EQ(out.find("ET cal failure"), std::string::npos);
    const size_t fastStart = out.find("Pass no. 1 thru", out.find("etcal          PASSED"));
    ASSERT_NE(fastStart, std::string::npos);
    const std::vector<long> slowFinal = valuesOf(out.substr(0, fastStart), "main range");
    EXPECT_GE(slowFinal.back(), 816);
    EXPECT_LE(slowFinal.back(), 824);
    const std::vector<long> fastFinal = valuesOf(out.substr(fastStart), "main range");
    EXPECT_GE(fastFinal.back(), 165);
    EXPECT_LE(fastFinal.back(), 171);

    // Range constants are the ideal counts; offsets the board's 150 and 160 plus one.
    const TiCalEntry& mainEt = cc_acqTICons[0][0];
    const TiCalEntry& delayEt = cc_acqTICons[0][1];
    const TiCalEntry& mainZvh = cc_acqTICons[1][0];
    const TiCalEntry& delayZvh = cc_acqTICons[1][1];
    EXPECT_EQ(800, mainEt.fullScale);
    EXPECT_EQ(800, delayEt.fullScale);
    EXPECT_EQ(160, mainZvh.fullScale);
    EXPECT_EQ(160, delayZvh.fullScale);
    EXPECT_EQ(151, mainEt.zeroOffset);
    EXPECT_EQ(161, delayEt.zeroOffset);
    EXPECT_EQ(151, mainZvh.zeroOffset);
    EXPECT_EQ(151.0f, mainEt.minAvg);
    EXPECT_EQ(151, mainEt.minSeen);
    EXPECT_EQ(951.0f, mainEt.maxAvg);
    EXPECT_EQ(951, mainEt.maxSeen);
    EXPECT_EQ(311, mainZvh.maxSeen);
    // Scale = ideal / (range - 2.5) x 32767 for ranges inside the windows.
    auto scaleAt = [](double ideal, double range) { return static_cast<int32_t>(ideal / (range - 2.5) * 32767); };
    for (const TiCalEntry* e : {&mainEt, &delayEt}) {
        EXPECT_GE(e->gain, scaleAt(800, 824));
        EXPECT_LE(e->gain, scaleAt(800, 816));
    }
    for (const TiCalEntry* e : {&mainZvh, &delayZvh}) {
        EXPECT_GE(e->gain, scaleAt(160, 171));
        EXPECT_LE(e->gain, scaleAt(160, 165));
    }
    // The main ramp had to slow down, the delayed one to speed up.
    EXPECT_LT(mainEt.slowRamp, 1750);
    EXPECT_GT(delayEt.slowRamp, 1750);
    EXPECT_EQ(static_cast<int32_t>(mainZvh.slowRamp), dac(0)) << "the ramps keep the last DACs written";
    EXPECT_EQ(static_cast<int32_t>(delayZvh.slowRamp), dac(1));

    EXPECT_EQ(saves + 2, cc_bankSaves(CC_TI_BANK));
    // What was saved is what a restore brings back.
    const BankImage calibrated = constants();
    cc_acqTICons[0][0].gain = 20000;
    cc_acqTICons[1][1].zeroOffset = 7;
    cc_restoreIDBank(CC_TI_BANK);
    expectSameConstants(calibrated);
}

TEST_F(EtCal, TheLoopStepsEachDacByItsOwnRangeError)
{
    struct Case {
        int mainRange, delayRange;
        int32_t mainStep, delayStep;
    };
    // DAC := DAC - ((range - 820) x 40 + 50) / 100, truncated toward zero; both move
    // when either lies outside 816..824.
    const Case cases[] = {
        {822, 830, -1, -4},
        {812, 821, +2, 0},
        {840, 790, -8, +11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mainRange << ", " << c.delayRange);
        tiInterpSimSetTrue(0, gainForRange(c.mainRange), 150);
        tiInterpSimSetTrue(1, gainForRange(c.delayRange), 160);
        printETCalFlag = 1;
        testing::internal::CaptureStdout();
        doCalPass(816, 824, 820, 200, 2200, 40, 1750, 0);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::vector<long> main = valuesOf(out, "main range");
        const std::vector<long> ramp1 = valuesOf(out, "acqRamp1 dac");
        const std::vector<long> ramp2 = valuesOf(out, "acqRamp2 dac");
        ASSERT_GE(ramp1.size(), 3u) << out;
        EXPECT_EQ(c.mainRange, main[0]);
        EXPECT_EQ(c.delayRange, valuesOf(out, "delay range")[0]);
        EXPECT_EQ(1750, ramp1[0]);
        EXPECT_EQ(1750 + c.mainStep, ramp1[1]);
        EXPECT_EQ(1750 + c.delayStep, ramp2[1]);
    }
}

TEST_F(EtCal, AnAveragedRangeTooShortForTheIdealCountFailsThePassAndRestoresTheBank)
{
    // A window wide enough to take 802 counts: 800 / (802 - 2.5) x 32767 > 32767.
    tiInterpSimSetTrue(0, gainForRange(802), 150);
    tiInterpSimSetTrue(1, gainForRange(820), 160);
    cc_acqTICons[0][1].gain = 12345;   // not a saved value: the restore undoes it too
    const BankImage before = constants();
    cc_saveIDBank(CC_TI_BANK);
    cc_acqTICons[0][1].gain = 31000;   // written after the save: restored away
    const uint32_t saves = cc_bankSaves(CC_TI_BANK);

    testing::internal::CaptureStdout();
    EXPECT_EQ(0, doCalPass(790, 850, 820, 200, 2200, 40, 1750, 0));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ETcal failed: Final main scale factor out of range: "), std::string::npos) << out;
    EXPECT_EQ(saves, cc_bankSaves(CC_TI_BANK));
    expectSameConstants(before);
}

TEST_F(EtCal, FaultyInterpolatorsFailEveryPassAndLeaveBankFiveAsItWas)
{
    struct Case {
        const char* what;
        void (*fault)();
        const char* message;
    };
    const Case cases[] = {
        {"main metastable on every firing", [] { tiInterpSimSetMetastable(0, 1); },
         "measureTIrangeAndOffset() failed\n"},
        {"delayed count stuck", [] { tiInterpSimSetStuck(1, 500); }, "Value clipped from "},
        {"main ramp far too slow", [] { tiInterpSimSetTrue(0, 0.2, 150); }, "acqRamp1Value clipped from "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tiInterpSimReset();
        ccTiBankToFactory();
        c.fault();
        const BankImage before = constants();
        const uint32_t saves = cc_bankSaves(CC_TI_BANK);
        testing::internal::CaptureStdout();
        EXPECT_EQ(0, etCal());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("ET cal failure (SLOW FAST)\n"), std::string::npos) << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(saves, cc_bankSaves(CC_TI_BANK));
        expectSameConstants(before);
    }
}

TEST_F(EtCal, OnlyTheFailedPassIsNamedAndThePassedOneKeepsItsConstants)
{
    // A main ramp twice as steep: the slow loop (gain 40) still settles, but the fast
    // loop (gain 400) overshoots below DAC 0 at its first step.
    tiInterpSimSetTrue(0, 2.0, 150);
    const BankImage before = constants();
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, etCal());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("acqRamp1Value clipped from -"), std::string::npos) << out;
    EXPECT_NE(out.find("ET cal failure ( FAST)\n"), std::string::npos) << out;
    EXPECT_EQ(800, cc_acqTICons[0][0].fullScale);
    EXPECT_EQ(151, cc_acqTICons[0][0].zeroOffset);
    // The board's span grows by a factor e per 1 / 0.0013195 codes: twice the gain
    // reaches the target 525 codes below the nominal 1750.
    EXPECT_NEAR(cc_acqTICons[0][0].slowRamp, 1750 - std::log(2.0) / 0.0013195, 8)
        << "the steep ramp needs a DAC where twice its span is the target";
    for (unsigned h = 0; h < MAX_TI_HW; ++h) {
        EXPECT_EQ(before.sets[1][h].fullScale, cc_acqTICons[1][h].fullScale);
        EXPECT_EQ(before.sets[1][h].gain, cc_acqTICons[1][h].gain);
        EXPECT_EQ(before.sets[1][h].slowRamp, cc_acqTICons[1][h].slowRamp);
    }
}

TEST_F(EtCal, TestTiReportsTheMainInterpolatorsSpanAndItsMetastableFirings)
{
    raxWrite(dacRegister(DAC_TISlowRamp), 0, 0, 1750, nullptr);
    raxWrite(gtlRegister(GTL_FEDGESEL), 0, 0, 2, nullptr);   // REFOSC/8: every arm fires
    // The interpolators on the fast edge: otherwise a frame the arm started may end with
    // its own trigger's count between a firing and its read.
    raxWrite(btlRegister(BTL_MISC3), 0, 0, 1, nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, testTi(30000));
    tiInterpSimSetMetastable(0, 1);
    EXPECT_EQ(0, testTi(10));
    const std::string out = testing::internal::GetCapturedStdout();
    raxWrite(gtlRegister(GTL_FEDGESEL), 0, 0, 0, nullptr);
    raxWrite(btlRegister(BTL_MISC3), 0, 0, 0, nullptr);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("minMain ([0-9]+); maxMain ([0-9]+)\n"))) << out;
    EXPECT_EQ(150, std::stol(m[1]));
    EXPECT_EQ(150 + 844, std::stol(m[2])) << "1.03 x 820 counts above the offset";
    // The board's occasional metastable firings show in the first run's counters;
    // every firing of the second is one (main: MUT).
    EXPECT_NE(out.find("metaMti 0; metaMAT 0; metaMUT 10; noTrig 0\n"), std::string::npos) << out;
}

}  // namespace
