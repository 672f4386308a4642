// The trigger self-calibration on the simulated board's DC comparators: hidden gains
// and offsets come back as constants within the search's resolution; a clipped gain
// fails its comparator only, the bank is reloaded and the reference never stays off
// 0 divisions. The warehouse's allocation table and leases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "diagnostics/tests/cal_store_test_root.h"
#include "acqproc_sim.h"
#include "../../../vertical/tests/vert_up_record.h"
#include "cal_source_sim.h"
#include "diagnostics/cal_const_store.h"
#include "diagnostics/cal_statuses.h"
#include "mapper/acq_rtl_data.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/rtl_mapper_helper.h"
#include "platform/hw/acq_proc_link.h"
#include "platform/hw/device_table_attenuator.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_dtc.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/device_table_preamp.h"
#include "platform/hw/rax_init.h"
#include "platform/tests/run_in_task.h"
#include "serial_trace.h"
#include "trigger/cvx_comp_calibrator.h"
#include "trigger/cvx_comparator.h"
#include "trigger/cvx_comparator_warehouse.h"
#include "trigger/cvx_trigger_calibrator.h"
#include "trigger/trig_source.h"
#include "trigger/trig_supervisor.h"
#include "trigger/trigger_facade.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_level.h"
#include "trigger_sim.h"
#include "trigger_comparator_sim.h"
#include "trigger_status_sim.h"
#include "vertical/calibration/cvr_driver.h"

using namespace trigenum;

namespace {

constexpr float kCount = 1.0f / 4096.0f;

// The real calibrator, its reference settled on the board before each answer, and
// the reference noted whenever a comparator's gain step starts (+7 divisions).
class SettledCalibrator : public CvxTriggerCalibrator {
public:
    explicit SettledCalibrator(float scale) { cvrScale = scale; }
    float setCvrToDivs(float divisions) override
    {
        if (divisions == 7.0f)
            startingReference.push_back(getCVRsetting());
        const float volts = CvxTriggerCalibrator::setCvrToDivs(divisions);
        EXPECT_EQ(waitForAcqProc(), 1);
        return volts;
    }
    std::vector<float> startingReference;
};

class TriggerCalibration : public ::testing::Test {
protected:
    TriggerCalibration()
    {
        static bool board = false;
        if (!board) {
            hwtest::prepareBoard();
            acqprocSimInstall();
            acqprocSimReset();
            for (const RaxDevice* device : {&GTL, &BTL, &DTC, &Preamp, &DAC, &Attenuator})
                raxRequireInitOf(device);
            static ChannelTriggerInfo channels[4] = {};
            trigComparatorWarehouse = new CvxComparatorWarehouse(channels);
            board = true;
        }
        triggerSimReset();
        triggerStatusSimReset();
        trigCompSimReset();
        trigCompSimEnable(1);
        setupTrigSupervisor();
        root = useFreshCalStoreRoot("cctrig");
        cc_saveIDBank(17);
        cc_statusBankToFactory();
        cvrSimSetAccuracyError(0.0);
        cvrResetState();
        triggerCalibrator = &calibrator;
    }
    ~TriggerCalibration() override
    {
        trigCompSimReset();
        triggerCalibrator = nullptr;
        trigComparatorDebug = 0;
        useFreshCalStoreRoot("cctrig");
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
    static float id(int32_t k) { return cc_getFloatById(k); }

    SettledCalibrator calibrator{0.1f};
};

TEST_F(TriggerCalibration, HiddenGainsAndOffsetsOfEveryCouplingComeBack)
{
    // Alpha (chip 0): channel 1 and 2 gains, and offsets per filter: DC, LFR (AC and
    // LF reject), HFR, and the falling edge's extra.
    trigCompSimSetGain(0, 0, 0.040);
    trigCompSimSetGain(0, 1, 0.052);
    const double offsets[2][4] = {{0.010, 0.020, -0.015, 0.005}, {-0.008, 0.012, 0.003, -0.004}};
    for (int input = 0; input < 2; ++input)
        for (int f = 0; f < 4; ++f)
            trigCompSimSetOffset(0, input, f, offsets[input][f]);
    trigCompSimSetGain(3, 1, 0.030);   // delta, channel 4
    const float line[2] = {id(115), id(116)}, aux[2] = {id(1060), id(1061)};
    const uint32_t saves = cc_bankSaves(17);

    EXPECT_TRUE(calibrator.calibrate());

    EXPECT_NEAR(id(107), 0.040f, 2 * kCount);
    EXPECT_NEAR(id(108), 0.052f, 2 * kCount);
    EXPECT_NEAR(id(109), 0.036f, 2 * kCount) << "beta at the board's own gain";
    EXPECT_NEAR(id(114), 0.030f, 2 * kCount);
    struct Row {
        int32_t id;
        double want;
    };
    const Row rows[] = {
        {119, 0.010},  {127, 0.020},  {151, 0.020},  {143, -0.015}, {135, 0.005},
        {120, -0.008}, {128, 0.012},  {152, 0.012},  {144, 0.003},  {136, -0.004},
        {121, 0.0},    {137, 0.0},    {126, 0.0},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(id(r.id), r.want, 2 * kCount) << r.id;
    EXPECT_EQ(id(115), line[0]);
    EXPECT_EQ(id(116), line[1]);
    EXPECT_EQ(id(1060), aux[0]);
    EXPECT_EQ(id(1061), aux[1]);
    EXPECT_EQ(cc_bankSaves(17), saves + 1);
    // Each comparator starts at 0 divisions; its second source follows the first's -7.
    const float m7 = -7.0f * 0.1f;
    EXPECT_EQ(calibrator.startingReference, (std::vector<float>{0.0f, m7, 0.0f, m7, 0.0f, m7, 0.0f, m7}));
    EXPECT_EQ(getCVRsetting(), 0.0f);
}

// Gains the trip searches measure in full (7 divisions either side stay inside the
// level DAC) but outside the constant's limits, 0.0036 to 0.0684.
TEST_F(TriggerCalibration, AClippedFirstGainFailsItsComparatorOnlyAndTheReferenceReturnsToZero)
{
    for (double alphaGain : {0.070, 0.0030}) {
        SCOPED_TRACE(alphaGain);
        trigCompSimReset();
        trigCompSimEnable(1);
        cc_toFactory();
        cc_saveIDBank(17);
        calibrator.startingReference.clear();
        trigCompSimSetGain(0, 0, alphaGain);
        trigCompSimSetGain(0, 1, 0.050);
        trigCompSimSetOffset(0, 0, 0, 0.004);
        trigCompSimSetGain(1, 0, 0.045);
        trigComparatorDebug = 1;
        fwtest::LogCapture log;
        const uint32_t saves = cc_bankSaves(17);

        EXPECT_FALSE(calibrator.calibrate());

        // The gain was measured as it is and refused: the clip fails it, not the search.
        long ppm = -1;
        for (const std::string& line : log.lines())
            if (ppm < 0 && std::sscanf(line.c_str(), " fractional gain is %ld ppm", &ppm) != 1)
                ppm = -1;
        EXPECT_NEAR(ppm, alphaGain * 1e6, 2e6 * kCount);
        // Alpha stopped after its first source; beta, gamma and delta ran both.
        EXPECT_EQ(log.count("comparator gain source is"), 7);
        EXPECT_EQ(log.count("CvxCompCalibrator Failed."), 1);
        EXPECT_EQ(log.count("CvxCompCalibrator::calibrateHysteresis()"), 3);
        // Every comparator started from 0 divisions, the failed one's -7 not kept.
        const float m7 = -7.0f * 0.1f;
        EXPECT_EQ(calibrator.startingReference, (std::vector<float>{0.0f, 0.0f, m7, 0.0f, m7, 0.0f, m7}));
        EXPECT_EQ(getCVRsetting(), 0.0f);
        // The bank reloaded: nothing of the run survives.
        EXPECT_EQ(cc_bankSaves(17), saves);
        EXPECT_FLOAT_EQ(id(107), 0.036f);
        EXPECT_FLOAT_EQ(id(108), 0.036f);
        EXPECT_FLOAT_EQ(id(109), 0.036f);
        EXPECT_EQ(id(119), 0.0f);
        trigComparatorDebug = 0;
    }
}

TEST_F(TriggerCalibration, ATripSearchTakesTwentySixArmedStepsAndTheNegativeOffsetIsRelative)
{
    CvxComparator* alpha = trigComparatorWarehouse->channelComparator(0);
    const uint32_t sources[] = {WFMch1, WFMch2, 0xFFFFFFFFu};
    CvxCompCalibrator cal(alpha, sources);
    cal.setup();
    cal.updateTrigConfig();
    calibrator.setCvrToDivs(0.0f);
    const int before = triggerStatusSimSequences();
    EXPECT_NEAR(cal.getEdgeTypeCalLevel(), 0.0f, 2 * kCount) << "no offset: mid-scale";
    EXPECT_EQ(triggerStatusSimSequences() - before, 11 + 5 + 5 + 5);

    trigCompSimSetOffset(0, 0, 0, 0.020);
    trigCompSimSetOffset(0, 0, 3, 0.007);
    ASSERT_TRUE(alpha->setOffsetAt(WFMch1, TRIGdc, 0.020f));
    cal.calibrateNegOffset();
    EXPECT_NEAR(id(135), 0.007f, 2 * kCount);
    EXPECT_TRUE(cal.passing());
}

// The AC coupling settles before its search: the first park write of the level DAC
// (DAC chain, GTL word 204) follows the comparator load that selected the coupling
// (word 200) by 200 ms at least.
TEST_F(TriggerCalibration, TheAcOffsetSearchStartsTwoHundredMillisecondsAfterTheCoupling)
{
    constexpr UINT32 kComparatorPort = 200, kDacChainPort = 204;
    const uint32_t sources[] = {WFMch1, WFMch2, 0xFFFFFFFFu};
    CvxCompCalibrator cal(trigComparatorWarehouse->channelComparator(0), sources);
    cal.setup();
    calibrator.setCvrToDivs(0.0f);
    acqboardSerialReset();

    cal.calibrateOffset(TRIGac);

    const std::vector<AcqboardSerialEvent> trace = acqboardSerialTrace();
    size_t search = trace.size();
    for (size_t k = 0; k < trace.size() && search == trace.size(); ++k)
        if (trace[k].word == kDacChainPort)
            search = k;
    ASSERT_LT(search, trace.size()) << "no level written";
    size_t coupling = search;
    for (size_t k = 0; k < search; ++k)
        if (trace[k].word == kComparatorPort)
            coupling = k;
    ASSERT_LT(coupling, search) << "no comparator load before the search";
    EXPECT_GE(trace[search].nanos - trace[coupling].nanos, 200'000'000u);
    EXPECT_TRUE(cal.passing());
}

TEST_F(TriggerCalibration, TheReferenceIsSetInDivisionsOfTheScale)
{
    EXPECT_NEAR(calibrator.setCvrToDivs(7.0f), 0.7f, 1e-3f);
    EXPECT_EQ(getCVRsetting(), 7.0f * 0.1f);
    calibrator.setCvrToDivs(0.0f);
}

// On the booted board nobody turns the DC model on: it decides by itself while the
// channels are coupled to the calibration reference, as the compensation couples
// them; otherwise the sine model finds no DC trip level and the gain is clipped.
TEST_F(TriggerCalibration, ChannelsCoupledToTheReferenceAreCalibratedWithoutTheBackDoorSwitch)
{
    constexpr int32_t kDcCoupling = 2, kCalCoupling = 3;
    struct Case {
        const char* what;
        int32_t coupling;
        bool passes;
    } cases[] = {
        {"CAL coupling: the DC model answers", kCalCoupling, true},
        {"DC coupling: no DC trip level", kDcCoupling, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        trigCompSimReset();   // the model off
        trigCompSimSetGain(0, 0, 0.050);
        cc_toFactory();
        cc_saveIDBank(17);
        for (int ch = 0; ch < 4; ++ch)
            raxWrite(attenuatorRegister(ATTENUATOR_Coupling), 0, ch, c.coupling, nullptr);
        EXPECT_EQ(calibrator.calibrate(), c.passes);
        if (c.passes)
            EXPECT_NEAR(id(107), 0.050f, 2 * kCount);
        else
            EXPECT_FLOAT_EQ(id(107), 0.036f) << "the bank reloaded";
        EXPECT_EQ(getCVRsetting(), 0.0f);
    }
    for (int ch = 0; ch < 4; ++ch)
        raxWrite(attenuatorRegister(ATTENUATOR_Coupling), 0, ch, kDcCoupling, nullptr);
}

// What the compensation calls: the facade runs the calibrator's set-up, comparators
// and restore with the scale it is given, and answers the calibrator's result.
TEST_F(TriggerCalibration, TheFacadeRunsTheWholeCalibrationAndAnswersItsResult)
{
    static bool queues = [] {
        acqCppNetMgrInit(nullptr);
        acqModelSupportInit();
        rtlHandshakeHookup();
        verttest::installRecordingUpQueues();
        TheAcqConsFuncDataDispatcher.optimize();
        return true;
    }();
    (void)queues;
    struct Case {
        const char* what;
        double alphaGain;   // alpha's true gain for channel 1
        int debug;
        uint8_t answer;
        int saved;          // bank 17 saves by the run
        float gain107;      // the constant after the run
    } cases[] = {
        {"every comparator passes", 0.050, 0, 1, 1, 0.050f},
        {"a gain above the limit fails the run", 0.070, 1, 0, 0, 0.036f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        trigCompSimReset();
        trigCompSimEnable(1);
        cc_toFactory();
        cc_saveIDBank(17);
        trigCompSimSetGain(0, 0, c.alphaGain);
        SettledCalibrator unscaled(0.0f);   // the scale comes from the facade's call
        triggerCalibrator = &unscaled;
        trigComparatorDebug = c.debug;
        fwtest::LogCapture log;
        const uint32_t saves = cc_bankSaves(17);
        const uint32_t runs = trigSelfCalRuns();

        EXPECT_EQ(TriggerFacade::selfCalibrate(0.1f), c.answer);

        EXPECT_EQ(trigSelfCalRuns(), runs + 1);
        EXPECT_EQ(trigLastSelfCalLevel(), 0.1f);
        EXPECT_EQ(unscaled.passing(), c.answer == 1);
        EXPECT_EQ(cc_bankSaves(17), saves + c.saved);
        EXPECT_NEAR(id(107), c.gain107, 2 * kCount);
        EXPECT_EQ(getCVRsetting(), 0.0f) << "the reference back at 0 V after the run";
        // The calibrator's two lines, in order, only while debugging.
        const std::vector<std::string> lines = log.lines();
        std::vector<std::string> own;
        for (const std::string& line : lines)
            if (line.find("CvxTriggerCalibrator") != std::string::npos)
                own.push_back(line);
        if (c.debug != 0) {
            ASSERT_EQ(own.size(), 2u);
            EXPECT_NE(own[0].find("starting CvxTriggerCalibrator::selfCalibrate()"), std::string::npos);
            EXPECT_NE(own[1].find("CvxTriggerCalibrator::restore()"), std::string::npos);
        } else {
            EXPECT_TRUE(own.empty());
            EXPECT_TRUE(lines.empty()) << lines.front();
        }
        // 7 divisions at the scale of the run: 0.7 V.
        EXPECT_EQ(unscaled.getCvrScale(), 0.1f);
        unscaled.setCvrToDivs(7.0f);
        EXPECT_EQ(getCVRsetting(), 7.0f * 0.1f);
        unscaled.setCvrToDivs(0.0f);
        triggerCalibrator = &calibrator;
    }
    // No calibrator: nothing was calibrated, which is no pass.
    triggerCalibrator = nullptr;
    EXPECT_EQ(TriggerFacade::selfCalibrate(0.1f), 0);
}

// ---- warehouse

class FakeLevel : public ITriggerLevel {
public:
    FakeLevel(int32_t ruleArg, uint32_t sourceArg) : rule(ruleArg), src(sourceArg) {}
    void hookup() override {}
    void activate() override {}
    void deactivate() override {}
    float getLevel() override { return 0.0f; }
    uint32_t getSource() override { return src; }
    uint32_t getCoupling() override { return TRIGdc; }
    uint32_t getSlope() override { return TRIGslopePositive; }
    int32_t getSequenceId() override { return rule == TRIG_ALLOC_DELAYED ? 46 : 45; }
    int32_t getTypeId() override { return 0; }
    int32_t getAllocationRule() override { return rule; }
    void lostLease() override { ++lost; }
    int32_t rule;
    uint32_t src;
    int lost = 0;
};

TEST(ComparatorWarehouse, EachRuleAndSourceHasItsComparator)
{
    static ChannelTriggerInfo channels[4] = {};
    CvxComparatorWarehouse w(channels);
    uint32_t mainEdgeSource = WFMch1, mainType = TRIGedge;
    trigMainEdgeSourceRecord = &mainEdgeSource;
    trigMainTriggerTypeRecord = &mainType;
    struct Case {
        int32_t rule;
        uint32_t source;
        const char* name;
    };
    const Case cases[] = {
        {TRIG_ALLOC_MAIN, WFMch2, "alpha"},    {TRIG_ALLOC_DELAYED, WFMch1, "beta"},
        {TRIG_ALLOC_MAIN, WFMch4, "gamma"},    {TRIG_ALLOC_DELAYED, WFMch3, "delta"},
        {TRIG_ALLOC_MAIN, AUXtrigSrc, "aux"},  {TRIG_ALLOC_MAIN, LINEtrigSrc, "line"},
        {TRIG_ALLOC_LOGIC, WFMch1, "alpha"},   {TRIG_ALLOC_LOGIC, WFMch2, "beta"},
        {TRIG_ALLOC_LOGIC, WFMch3, "gamma"},   {TRIG_ALLOC_LOGIC, WFMch4, "delta"},
        {TRIG_ALLOC_DELAYED, AUXtrigSrc, "aux"},
    };
    for (const Case& c : cases) {
        FakeLevel level(c.rule, c.source);
        EXPECT_STREQ(w.getComparatorFor(&level)->name(), c.name) << c.rule << " " << std::hex << c.source;
    }
    // The main edge on aux holds the aux comparator: a delayed aux level gets the dummy.
    mainEdgeSource = AUXtrigSrc;
    FakeLevel delayedAux(TRIG_ALLOC_DELAYED, AUXtrigSrc);
    EXPECT_STREQ(w.getComparatorFor(&delayedAux)->name(), "dummy");
    mainType = TRIGpulse;
    EXPECT_STREQ(w.getComparatorFor(&delayedAux)->name(), "aux");
    trigMainEdgeSourceRecord = trigMainTriggerTypeRecord = nullptr;
}

TEST(ComparatorWarehouse, LeasesAreExclusiveAndARefreshWithTheSameComparatorDropsNothing)
{
    static ChannelTriggerInfo channels[4] = {};
    CvxComparatorWarehouse w(channels);
    FakeLevel main(TRIG_ALLOC_MAIN, WFMch1), other(TRIG_ALLOC_MAIN, WFMch2);
    AbstractComparator* alpha = w.leaseComparatorFor(&main);
    alpha->setLessee(&main);
    EXPECT_FALSE(w.refreshAllocation(&main, alpha));
    EXPECT_EQ(alpha->getLessee(), &main);
    EXPECT_EQ(main.lost, 0);

    // A failed assertion suspends the task that asked.
    fwtest::LogCapture log;
    EXPECT_EQ(fwtest::runInTaskState([&] { w.leaseComparatorFor(&other); }), 1);
    EXPECT_EQ(log.count("Assertion failed: !(comp->isInUse())"), 1);
    FakeLevel line(TRIG_ALLOC_DELAYED, LINEtrigSrc), logicAux(TRIG_ALLOC_LOGIC, AUXtrigSrc), bad(7, WFMch1);
    for (FakeLevel* level : {&line, &logicAux, &bad})
        EXPECT_EQ(fwtest::runInTaskState([&] { w.getComparatorFor(level); }), 1);
    EXPECT_EQ(log.count("file ../src/CvxComparatorWarehouse"), 4);
}

}  // namespace
