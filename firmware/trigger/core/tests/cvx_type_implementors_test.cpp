// The pulse, logic and video trigger implementors on the simulated board: each
// reads its real type model's records and programs the trigger logic, which the
// tests read back through the register layer (comparator routing, gate function
// and inputs, level DACs, timer codes, sync separator); and the path skews each
// answers for the trigger position.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "kept_for_good.h"
#include "../../supervisor/tests/trig_test_board.h"
#include "platform/hw/device_table_extl.h"
#include "platform/hw/device_table_iic.h"
#include "trigger/cvx_logic_implementors.h"
#include "trigger/cvx_pulse_implementors.h"
#include "trigger/logic_types.h"
#include "trigger/pulse_types.h"
#include "trigger/trig_pulse.h"
#include "trigger/trig_source.h"
#include "trigger/trig_supervisor.h"
#include "trigger/trig_video.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_factory.h"
#include "trigger/trigger_skew.h"
#include "trigger/trigger_system.h"
#include "trigger/video_impl.h"
#include "trigger/video_type.h"
#include "trigger_pulse_sim.h"

using namespace trigtest;
using trigcode::TRIGeither;

namespace {

const auto* environment = ::testing::AddGlobalTestEnvironment(new BoardEnvironment);

constexpr uint32_t u(int32_t code) { return static_cast<uint32_t>(code); }

constexpr uint32_t WFMch1 = trigenum::WFMch1, WFMch2 = trigenum::WFMch2, WFMch3 = trigenum::WFMch3,
                   WFMch4 = trigenum::WFMch4;
constexpr uint32_t POS = trigenum::TRIGslopePositive, NEG = trigenum::TRIGslopeNegative;
constexpr uint32_t HIGH = u(trigcode::TRIGinputHigh), LOW = u(trigcode::TRIGinputLow),
                   DONTCARE = u(trigcode::TRIGinputDontCare);
constexpr uint32_t TRIGmoreThan = 0x008D4004u;
constexpr uint32_t TRIGvideoOnLineAll = 0x00F20004u;

// The events the tests hang their models on (the type asks its owner for its number).
TriggerEvent* eventNumbered(int32_t id)
{
    static TriggerEvent& main = *new TriggerEvent();
    static TriggerEvent& delayed = *new TriggerEvent();
    main.setSequenceId(TRIG_SEQ_MAIN);
    delayed.setSequenceId(TRIG_SEQ_DELAYED);
    return id == TRIG_SEQ_MAIN ? &main : &delayed;
}

// The skew constants as a test left them are put back, and the store is read once
// first so that its later first read cannot overwrite what a test sets.
class SkewConstants {
public:
    SkewConstants()
    {
        CvxTrigSupervisor::btlProcessVariation();
        glitch = absGlitchFilterSkew, runt = absRuntSkew, edge = absMainEdgeSkew, data = absDataDelaySkew;
        absGlitchFilterSkew = absRuntSkew = absMainEdgeSkew = 0.0f;
    }
    ~SkewConstants()
    {
        absGlitchFilterSkew = glitch, absRuntSkew = runt, absMainEdgeSkew = edge, absDataDelaySkew = data;
    }

private:
    float glitch, runt, edge, data;
};

// One type model of each kind, on its records, with the implementor under test.
struct Types {
    AnEnumInfo source{WFMch2};
    PulseGlitchInfo glitch{u(trigcode::TRIGglitchAccept), POS, 2e-8f};
    PulseRuntInfo runt{POS, u(trigcode::TRIGruntOccurs), 2e-8f};
    PulseWidthInfo width{4e-8f, 2e-8f, POS, u(trigcode::TRIGwhenInside)};
    PulseTimeoutInfo timeout{u(trigcode::TRIGstaysHigh), 1e-6f};
    PulseTransitionInfo transition{2e-8f, POS, u(trigcode::TRIGlessThan)};
    LogicCommonInfo common{u(trigcode::TRIGand), HIGH, HIGH, HIGH};
    LogicPatternInfo pattern{HIGH, u(trigcode::TRIGtrue), 1e-8f, 1e-8f};
    LogicStateInfo state{POS, u(trigcode::TRIGtrue)};
    LogicSetupAndHoldInfo setHold{POS, 1e-9f, 1e-9f};
    AnEnumInfo clockSource{WFMch2}, dataSource{WFMch1};

    PGTypeModel glitchModel;
    PRTypeModel runtModel;
    PWTypeModel widthModel;
    PTTypeModel timeoutModel;
    PNTypeModel transitionModel;
    LPTypeModel patternModel;
    LSTypeModel stateModel;
    LSHTypeModel setHoldModel;
    CvxPGImplementor pg;
    CvxPRImplementor pr;
    CvxPWImplementor pw;
    CvxPTImplementor pt;
    CvxPNImplementor pn;
    CvxLPImplementor lp;
    CvxLSImplementor ls;
    CvxLSHImplementor lsh;

    Types()
    {
        glitchModel.attachToSource(&source);
        glitchModel.attachToInfo(&glitch);
        glitchModel.setPulseImplementor(&pg);
        runtModel.attachToSource(&source);
        runtModel.attachToInfo(&runt);
        runtModel.setPulseImplementor(&pr);
        widthModel.attachToSource(&source);
        widthModel.attachToInfo(&width);
        widthModel.setPulseImplementor(&pw);
        timeoutModel.attachToSource(&source);
        timeoutModel.attachToInfo(&timeout);
        timeoutModel.setPulseImplementor(&pt);
        transitionModel.attachToSource(&source);
        transitionModel.attachToInfo(&transition);
        transitionModel.setPulseImplementor(&pn);
        patternModel.attachToInfo(&common);
        patternModel.attachToInfo(&pattern);
        patternModel.setLogicImplementor(&lp);
        stateModel.attachToInfo(&common);
        stateModel.attachToInfo(&state);
        stateModel.setLogicImplementor(&ls);
        setHoldModel.attachToInfo(&setHold);
        setHoldModel.attachToSources(&clockSource, &dataSource);
        setHoldModel.setLogicImplementor(&lsh);
        onEvent(TRIG_SEQ_MAIN);
    }
    void onEvent(int32_t id)
    {
        for (AbstractTriggerType* m : std::initializer_list<AbstractTriggerType*>{
                 &glitchModel, &runtModel, &widthModel, &timeoutModel, &transitionModel, &patternModel,
                 &stateModel, &setHoldModel})
            m->setOwner(eventNumbered(id));
    }
};

// Type models live until power-off (destroying one is an assertion): each test's
// set is kept here.
Types& freshTypes() { return *fwtest::keptForGood(new Types()); }

class CvxTypeImplementors : public ::testing::Test {
protected:
    void SetUp() override
    {
        raxRequireInitOf(&EXTL);
        raxRequireInitOf(&IIC);
        setupTrigSupervisor();
        trigHardwareReady = true;
    }

    SkewConstants constants;
    Types& t = freshTypes();
};

int32_t outputSource(int chip) { return dtc(DTC_OutputSource, chip); }

// ---- pulse

// Source channel 2: the main event's comparator is chip 0 and the delayed event's
// chip 1, each set to input 2 when the source is routed there (input 1 otherwise,
// channel 1 being where the power-on set-up left both).
TEST_F(CvxTypeImplementors, PulseRoutingProgramsTheMainEventForRuntAndTransitionAndTheDelayedPathForAnEitherTimeout)
{
    constexpr int32_t kInput1 = 1, kInput2 = 2, kUntouched = 1234, kEventSentinel = 7;
    struct Case {
        const char* what;
        std::function<void(Types&)> set;
        IImplementor* (*implementor)(Types&);
        int32_t event;
        bool mainRouted, delayedRouted;
        int32_t mainLevel;    // DAC code of the source's main level afterwards
        int32_t mainHandling;   // the main event's handling source, -1 not looked at
    } cases[] = {
        {"glitch on the delayed event", [](Types&) {}, [](Types& x) -> IImplementor* { return &x.pg; },
         TRIG_SEQ_DELAYED, false, true, kUntouched, kEventSentinel},
        {"glitch on the main event", [](Types&) {}, [](Types& x) -> IImplementor* { return &x.pg; },
         TRIG_SEQ_MAIN, true, false, kUntouched, -1},
        {"width on the delayed event", [](Types&) {}, [](Types& x) -> IImplementor* { return &x.pw; },
         TRIG_SEQ_DELAYED, false, true, kUntouched, kEventSentinel},
        {"runt asked for the delayed event", [](Types&) {}, [](Types& x) -> IImplementor* { return &x.pr; },
         TRIG_SEQ_DELAYED, true, true, kUntouched, 3},
        {"transition asked for the delayed event", [](Types&) {},
         [](Types& x) -> IImplementor* { return &x.pn; }, TRIG_SEQ_DELAYED, true, true, kUntouched, 0},
        {"timeout, either polarity", [](Types& x) { x.timeout.polarity = u(TRIGeither); },
         [](Types& x) -> IImplementor* { return &x.pt; }, TRIG_SEQ_MAIN, false, true, 0, -1},
        {"timeout, stays high", [](Types&) {}, [](Types& x) -> IImplementor* { return &x.pt; }, TRIG_SEQ_MAIN,
         true, false, kUntouched, -1},
        {"timeout, stays low, delayed event",
         [](Types& x) { x.timeout.polarity = u(trigcode::TRIGstaysLow); },
         [](Types& x) -> IImplementor* { return &x.pt; }, TRIG_SEQ_DELAYED, false, true, kUntouched, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Types& x = freshTypes();
        c.set(x);
        x.onEvent(c.event);
        setupTrigSupervisor();
        ASSERT_EQ(kInput1, outputSource(0));
        ASSERT_EQ(kInput1, outputSource(1));
        setDac(DAC_TrigLevel, 0, kUntouched);
        setBtl(BTL_MEVNTHSRC, kEventSentinel);
        c.implementor(x)->update();
        EXPECT_EQ(c.mainRouted ? kInput2 : kInput1, outputSource(0));
        EXPECT_EQ(c.delayedRouted ? kInput2 : kInput1, outputSource(1));
        EXPECT_EQ(c.mainLevel, dac(DAC_TrigLevel, 0));
        if (c.mainHandling >= 0) {
            EXPECT_EQ(c.mainHandling, btl(BTL_MEVNTHSRC));
        }
    }
}

// With the three calibration constants 0 the process variation is 1; each skew is
// the source's main-path skew K plus its path's terms. A non-zero constant moves
// only the skews of the paths it calibrates.
TEST_F(CvxTypeImplementors, SkewsFollowTheirPathsAndEachConstantMovesOnlyItsOwn)
{
    t.source.value = WFMch3;
    t.clockSource.value = WFMch2;
    const double k = TriggerTypeImplementor::skewForSource(WFMch3);
    const double k1 = TriggerTypeImplementor::skewForSource(WFMch1);
    const double k4 = TriggerTypeImplementor::skewForSource(WFMch4);
    const double kClock = TriggerTypeImplementor::skewForSource(WFMch2);
    ASSERT_NEAR(1.0, CvxTrigSupervisor::btlProcessVariation(), 1e-12);
    absDataDelaySkew = 3.2e-9f;

    struct Row {
        const char* what;
        std::function<void(Types&)> set;
        std::function<double(Types&)> skew;
        double expected;
        double glitchShift, edgeShift;   // per second of absGlitchFilterSkew / absMainEdgeSkew
    } rows[] = {
        {"glitch", [](Types&) {}, [](Types& x) { return x.pg.timeSkew(); }, k - 4.6805e-8, 1, 0},
        {"glitch, either", [](Types& x) { x.glitch.polarity = u(TRIGeither); },
         [](Types& x) { return x.pg.timeSkew(); }, k - 4.6950e-8, 1, 0},
        {"width", [](Types&) {}, [](Types& x) { return x.pw.timeSkew(); }, k - 4.6905e-8, 1, 0},
        {"runt occurs", [](Types&) {}, [](Types& x) { return x.pr.timeSkew(); }, k + 1.6981e-8, 0, 0},
        {"runt wider than", [](Types& x) { x.runt.when = u(trigcode::TRIGruntWiderThan); },
         [](Types& x) { return x.pr.timeSkew(); }, k - 4.6805e-8 - 8.27e-10, 1, -8.27e-10 / 1.393e-9},
        {"transition", [](Types&) {}, [](Types& x) { return x.pn.timeSkew(); }, k - 4.6805e-8 - 8.27e-10, 1,
         -8.27e-10 / 1.393e-9},
        {"timeout, either", [](Types& x) { x.timeout.polarity = u(TRIGeither); },
         [](Types& x) { return x.pt.timeSkew(); }, k - 4.6805e-8 - 1.787e-9, 1, -1.787e-9 / 1.393e-9},
        {"timeout, stays high", [](Types&) {}, [](Types& x) { return x.pt.timeSkew(); }, k - 4.6805e-8, 1, 0},
        {"pattern", [](Types&) {}, [](Types& x) { return x.lp.timeSkew(); }, k1 - 8.66e-10 + 1.8374e-8, 0,
         1 - 8.66e-10 / 1.393e-9},
        {"pattern less than a time", [](Types& x) { x.pattern.when = u(trigcode::TRIGlessThan); },
         [](Types& x) { return x.lp.timeSkew(); }, k1 - 4.16e-10 - 4.6805e-8, 1, -4.16e-10 / 1.393e-9},
        {"state", [](Types&) {}, [](Types& x) { return x.ls.timeSkew(); }, k4 + 1.8374e-8 - 1.345e-9, 0,
         1 - 1.345e-9 / 1.393e-9},
        {"setup and hold", [](Types&) {}, [](Types& x) { return x.lsh.timeSkew(); },
         kClock - 4.6805e-8 - 3.2e-9 + 1.62e-10 - static_cast<double>(1e-9f), 1, 0},
    };
    constexpr double kShift = 1e-10;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Types& x = freshTypes();
        x.source.value = WFMch3;
        r.set(x);
        absGlitchFilterSkew = absMainEdgeSkew = 0.0f;
        EXPECT_NEAR(r.expected, r.skew(x), 1e-15);
        absGlitchFilterSkew = static_cast<float>(kShift);
        EXPECT_NEAR(r.expected + r.glitchShift * static_cast<double>(absGlitchFilterSkew), r.skew(x), 1e-15);
        absGlitchFilterSkew = 0.0f;
        absMainEdgeSkew = static_cast<float>(kShift);
        EXPECT_NEAR(r.expected + r.edgeShift * static_cast<double>(absMainEdgeSkew), r.skew(x), 1e-15);
        absMainEdgeSkew = 0.0f;
    }
    // The runt path's constant moves a runt that occurs by itself.
    absRuntSkew = 2e-10f;
    EXPECT_NEAR(k + 1.6981e-8 + static_cast<double>(absRuntSkew), t.pr.timeSkew(), 1e-15);
    // Every pulse and logic type reads its position from the main event's interpolator.
    for (ITriggerTypeImplementor* i : std::initializer_list<ITriggerTypeImplementor*>{
             &t.pg, &t.pr, &t.pw, &t.pt, &t.pn, &t.lp, &t.ls, &t.lsh})
        EXPECT_EQ(0, i->timeInterpolator());
}

// ---- logic

struct Gate {
    int32_t nand;
    int32_t invert[4], ignore[4];
};

Gate gate()
{
    Gate g{btl(BTL_MANDNAND), {}, {}};
    const BtlRegisterIndex input[4] = {BTL_MINPUT1, BTL_MINPUT2, BTL_MINPUT3, BTL_MINPUT4};
    const BtlRegisterIndex select[4] = {BTL_MCLKSRCSEL1, BTL_MCLKSRCSEL2, BTL_MCLKSRCSEL3, BTL_MCLKSRCSEL4};
    for (int n = 0; n < 4; ++n) {
        g.invert[n] = btl(input[n]);
        g.ignore[n] = btl(select[n]);
    }
    return g;
}

// The gate is an AND whose output may be inverted: OR and NOR become NAND and AND of
// the inverted inputs, a false condition inverts the output once more; ignored
// inputs stay ignored.
TEST_F(CvxTypeImplementors, PatternFunctionsReduceToTheGatesAndOrNand)
{
    const uint32_t AND = u(trigcode::TRIGand), NAND = u(trigcode::TRIGnand), OR = u(trigcode::TRIGor),
                   NOR = u(trigcode::TRIGnor), TRUE_ = u(trigcode::TRIGtrue), FALSE_ = u(trigcode::TRIGfalse);
    struct Case {
        uint32_t function, when;
        int32_t nand;
        int32_t invert[4];
    } cases[] = {
        // Inputs high, low, don't care, high: OR programs low, high, -, low.
        {OR, TRUE_, 1, {1, 0, 0, 1}},
        {OR, FALSE_, 0, {1, 0, 0, 1}},
        {NOR, TRUE_, 0, {1, 0, 0, 1}},
        {AND, TRUE_, 0, {0, 1, 0, 0}},
        {AND, FALSE_, 1, {0, 1, 0, 0}},
        {NAND, TRUE_, 1, {0, 1, 0, 0}},
        {OR, u(trigcode::TRIGlessThan), 1, {1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.function << " " << c.when);
        t.common = {c.function, HIGH, LOW, DONTCARE};
        t.pattern.ch4Input = HIGH;
        t.pattern.when = c.when;
        setBtl(BTL_MANDNAND, 1 - c.nand);
        t.lp.update();
        const Gate g = gate();
        EXPECT_EQ(c.nand, g.nand);
        for (int n = 0; n < 4; ++n) {
            EXPECT_EQ(c.invert[n], g.invert[n]) << "channel " << n + 1;
            EXPECT_EQ(n == 2 ? 1 : 0, g.ignore[n]) << "channel " << n + 1;
        }
    }
}

// Channel 4 clocks the state trigger: it is never a gate input, whatever the
// pattern's channel-4 setting holds; the clock edge selects the sampling sense.
TEST_F(CvxTypeImplementors, AStateTriggerIgnoresChannel4AndSamplesOnItsEdge)
{
    t.common = {u(trigcode::TRIGand), LOW, HIGH, LOW};
    t.pattern.ch4Input = LOW;
    t.state = {NEG, u(trigcode::TRIGtrue)};
    setBtl(BTL_MINPUT4, 1);
    setBtl(BTL_MCLKSRCSEL4, 0);
    t.ls.update();
    Gate g = gate();
    EXPECT_EQ(0, g.nand);
    EXPECT_EQ((std::array<int32_t, 4>{1, 0, 1, 0}), (std::array<int32_t, 4>{g.invert[0], g.invert[1], g.invert[2], g.invert[3]}));
    EXPECT_EQ((std::array<int32_t, 4>{0, 0, 0, 1}), (std::array<int32_t, 4>{g.ignore[0], g.ignore[1], g.ignore[2], g.ignore[3]}));
    EXPECT_EQ(7, btl(BTL_MEVNTHSRC)) << "sampled on the falling edge";
    t.state = {POS, u(trigcode::TRIGfalse)};
    t.ls.update();
    EXPECT_EQ(6, btl(BTL_MEVNTHSRC)) << "sampled on the rising edge";
    EXPECT_EQ(1, btl(BTL_MANDNAND)) << "false inverts the gate";
}

// Timer limits read back on the board: less than a time pairs it with 3.4 ns,
// more than a time sets both; true and false leave the timers as they were.
TEST_F(CvxTypeImplementors, PatternTimeQualificationSetsTheTwoLimits)
{
    struct Case {
        uint32_t when;
        double timer1, timer2;
        int32_t extl;   // the control byte, -1 untouched
    } cases[] = {
        {u(trigcode::TRIGlessThan), 10e-9, 3.4e-9, 2},
        {TRIGmoreThan, 10e-9, 10e-9, 10},
        {u(trigcode::TRIGtrue), 1e-6, 2e-6, -1},
        {u(trigcode::TRIGfalse), 1e-6, 2e-6, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.when);
        setPulseWidthLimit(trigcode::TIMER_1, 1e-6);
        setPulseWidthLimit(trigcode::TIMER_2, 2e-6);
        raxWrite(extlRegister(EXTL_ExtendedTriggerLogic), 0, 0, 0x55, nullptr);
        t.pattern = {HIGH, c.when, 10e-9f, 10e-9f};
        t.lp.update();
        EXPECT_EQ(c.when != u(trigcode::TRIGtrue) && c.when != u(trigcode::TRIGfalse), t.lp.isTimeQualified());
        EXPECT_NEAR(c.timer1, triggerSimPulseTimer(1), c.timer1 * 0.02);
        EXPECT_NEAR(c.timer2, triggerSimPulseTimer(2), c.timer2 * 0.02);
        EXPECT_EQ(c.extl < 0 ? 0x55 : c.extl, raxRead(extlRegister(EXTL_ExtendedTriggerLogic), 0, 0));
    }
}

// The setup-plus-hold window is at least 2 ns: a shorter sum gets a longer setup.
// Timer 1 holds setup + hold, timer 2 hold + the clock-to-data delay (3.2 ns).
TEST_F(CvxTypeImplementors, SetupAndHoldWidenAWindowBelow19NanosecondsTo2)
{
    auto codesFor = [](double t1, double t2) {
        setPulseWidthLimit(trigcode::TIMER_1, t1);
        setPulseWidthLimit(trigcode::TIMER_2, t2);
        return std::array<int32_t, 4>{dac(DAC_ETLFast, 0), dac(DAC_ETLSlow, 0), dac(DAC_ETLFast, 1),
                                      dac(DAC_ETLSlow, 1)};
    };
    ASSERT_NE(codesFor(1.5e-9, 4.2e-9), codesFor(2e-9, 4.2e-9)) << "the board tells the windows apart";
    struct Case {
        float setup, hold;
        double window;
    } cases[] = {{0.5e-9f, 1e-9f, 2e-9}, {1e-9f, 1e-9f, 2e-9}, {3e-9f, 1e-9f, 4e-9}, {0.2e-9f, 1.5e-9f, 2e-9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.setup << " + " << c.hold);
        const auto expected = codesFor(c.window, c.hold + 3.2e-9);
        codesFor(1e-6, 1e-6);
        t.setHold = {POS, c.hold, c.setup};
        t.lsh.update();
        EXPECT_EQ(expected, (std::array<int32_t, 4>{dac(DAC_ETLFast, 0), dac(DAC_ETLSlow, 0), dac(DAC_ETLFast, 1),
                                                      dac(DAC_ETLSlow, 1)}));
        EXPECT_EQ(0xF1, raxRead(extlRegister(EXTL_ExtendedTriggerLogic), 0, 0)) << "the setup/hold class";
    }
}

// ---- video

TEST_F(CvxTypeImplementors, VideoSkewInterpolatorAndDump)
{
    static TrigVideoInfo video{};
    static AnEnumInfo source{WFMch1};
    static VideoModel& model = *new VideoModel();
    static VideoImpl& impl = *new VideoImpl();
    static bool built = false;
    if (!built) {
        model.attachToInfo(&video);
        model.attachToSource(&source);
        model.setVideoImplementor(&impl);
        built = true;
    }
    video = {};
    source.value = 0;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(0, impl.printRTLVideoInfo());
    EXPECT_EQ("\nvideoFormat:       0\nvideoSource:       0\nvideoHoldoff:      0\nvideoScanRate:     0"
              "\nvideoScanType:     0\nvideoTriggerOn:    0\nvideoTriggerLine:  0\nvideoTriggerField: 0\n",
              ::testing::internal::GetCapturedStdout());

    source.value = WFMch1;
    const double ch1 = impl.timeSkew();
    EXPECT_NEAR(1.8374e-8, ch1, 1e-18);
    source.value = WFMch3;
    EXPECT_NEAR(ch1 - 3e-11, impl.timeSkew(), 1e-18);
    absMainEdgeSkew = 1e-10f;
    EXPECT_NEAR(ch1 - 3e-11 + static_cast<double>(absMainEdgeSkew), impl.timeSkew(), 1e-18);

    for (int32_t on : {trigcode::TRIGvideoOnLine, static_cast<int32_t>(TRIGvideoOnLineAll), trigcode::TRIGvideoOnField,
                       trigcode::TRIGvideoOnFieldAll, trigcode::TRIGvideoOnFieldOdd, trigcode::TRIGvideoOnFieldEven}) {
        video.triggerOn = u(on);
        EXPECT_EQ(on == trigcode::TRIGvideoOnLine ? 1 : 0, impl.timeInterpolator()) << std::hex << on;
    }

    // A model change alone programs nothing; the update programs the separator.
    video = {u(trigcode::TRIGvideoFormatNTSC), 0, u(trigcode::TRIGvideoScanRate1), 0,
             u(trigcode::TRIGvideoOnLine), 10, u(trigcode::TRIGvideoOnFieldAll)};
    source.value = WFMch3;
    raxWrite(iicRegister(IIC_TvSrc), 0, 0, 0, nullptr);
    impl.modelChanged();
    EXPECT_EQ(0, raxRead(iicRegister(IIC_TvSrc), 0, 0));
    impl.update();
    EXPECT_EQ(2, raxRead(iicRegister(IIC_TvSrc), 0, 0)) << "channel 3 feeds the sync separator";
    EXPECT_EQ(1, raxRead(iicRegister(IIC_TvEvent), 0, 0)) << "NTSC lines count composite sync";
}

}  // namespace
