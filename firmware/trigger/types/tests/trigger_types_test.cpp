// The pulse, logic and video trigger types in the acquisition executor's pass, as
// the trigger factory wires them: which model a selector starts on, which records
// reach the implementor and which the level models, the comparator sets the level
// models lease from, and what an init-50 request sends up under each type.
#include <gtest/gtest.h>

#include "kept_for_good.h"
#include "diagnostics/cal_const_store.h"

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "acqproc_sim.h"
#include "mapper/tests/up_queues.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/rtl_mapper_helper.h"
#include "mapper/up_data_sender.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_dtc.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/device_table_preamp.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "platform/tests/run_in_task.h"
#include "serial_trace.h"
#include "trigger_devices.h"
#include "trigger/comm_types.h"
#include "trigger/logic_comparators.h"
#include "trigger/logic_types.h"
#include "trigger/pulse_types.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_facade.h"
#include "trigger/trigger_factory.h"
#include "trigger/trigger_system.h"
#include "trigger/video_impl.h"
#include "trigger/video_type.h"

using namespace trigenum;
using Events = std::vector<std::string>;

namespace {

constexpr uint32_t TRIGglitch = 0x008C8004u;
constexpr uint32_t TRIGrunt = 0x008F0004u;
constexpr uint32_t TRIGwidth = 0x00910004u;
constexpr uint32_t TRIGtimeout = 0x0093C004u;
constexpr uint32_t TRIGtransition = 0x00B60004u;
constexpr uint32_t TRIGeither = 0x00930004u;
constexpr uint32_t TRIGstaysHigh = 0x00B18004u;
constexpr uint32_t TRIGpattern = 0x008E8004u;
constexpr uint32_t TRIGstate = 0x00900004u;
constexpr uint32_t TRIGsetupHold = 0x008BC004u;
constexpr uint32_t TRIGinputHigh = 0x00334004u;
constexpr uint32_t TRIGinputLow = 0x00338004u;
constexpr uint32_t TRIGinputDontCare = 0x00330004u;
constexpr uint32_t TRIGvideoOnLine = 0x00F1C004u;
constexpr uint32_t TRIGserial = 0x00E54004u;
constexpr uint32_t TRIGand = 0x008B8004u;
constexpr uint32_t TRIGtrue = 0x00904004u;
constexpr uint32_t TRIGglitchAccept = 0x00308004u;
constexpr uint32_t TRIGruntOccurs = 0x00374004u;
constexpr uint32_t TRIGwhenInside = 0x00908004u;
constexpr uint32_t TRIGgreaterThan = 0x00AA4004u;
constexpr uint32_t TRIGvideoFormatNTSC = 0x00EFC004u;
constexpr uint32_t TRIGvideoScanRate1 = 0x00F34004u;
constexpr uint32_t TRIGvideoOnFieldAll = 0x00F10004u;

std::vector<std::string>& events()
{
    static std::vector<std::string> e;
    return e;
}

using uptest::UpValue;
constexpr int32_t kEot = uptest::kUpEot;

// The levels sent up, without the ends of the batches.
std::vector<UpValue> levelsSent()
{
    std::vector<UpValue> levels;
    // The init-50 acknowledgements (DONE) are left out.
    for (const UpValue& v : uptest::takeImmediateFloats())
        if (v.id != kEot && v.id != 0x00DD00F0 && v.id != 0x01AF8070 && v.id != 0x00D5C0F0)
            levels.push_back(v);
    return levels;
}

int32_t dac(DacRegisterIndex reg, int element) { return raxRead(dacRegister(reg), 0, element); }
void setDac(DacRegisterIndex reg, int element, int32_t value) { raxWrite(dacRegister(reg), 0, element, value, nullptr); }

// Pulse implementors that note what the pass asked of them and what they read.
class RecordingRunt : public PRImplementor {
public:
    double timeSkew() override { return 0.0; }
    int32_t timeInterpolator() override { return 0; }

protected:
    void doActivate() override { events().push_back("runt:on"); }
    void doUpdate() override
    {
        IPRTypeModel* m = getModel();
        events().push_back("runt:update " + std::to_string(m->getWidth()));
    }
};

class RecordingTransition : public PNImplementor {
public:
    double timeSkew() override { return getModel()->getTimeSkew(); }
    int32_t timeInterpolator() override { return 0; }

protected:
    void doActivate() override { events().push_back("transition:on"); }
    void doUpdate() override
    {
        IPNTypeModel* m = getModel();
        events().push_back("transition:update " + std::to_string(m->getTime()));
    }
};

// Stands where the horizontal system's trigger-position consumer is registered.
struct NoticeCounter : ConsFuncObjectInterface {
    void execute() override { ++runs; }
    int runs = 0;
};

class TriggerTypesTest : public ::testing::Test {
protected:
    TriggerTypesTest()
    {
        trigtest::prepareTriggerDevices();
        trigHardwareReady = true;
        uptest::recordImmediateFloats();
        levelsSent();
        events().clear();
        acqCppNetMgrInit(nullptr);
        acqModelSupportInit();
        TheAcqConsFuncDataDispatcher.addConsFunc(5, TRIGGER_CHANGE_NOTICE, new NoticeCounter());
    }
    ~TriggerTypesTest() override { trigHardwareReady = true; }

    // The running system's wiring: the factory's records as items, both events'
    // trees; the main type as given, switched on in the first pass.
    CvxTriggerFactory* factory(uint32_t mainType)
    {
        static TriggerFacade facadeObject;   // the dispatcher keeps its receivers
        facadeObject.hookup();
        TheAcqConsFuncDataDispatcher.optimize();
        for (int32_t ch = 0; ch < 4; ++ch)
            receive(trigitem::ch1TriggerInfo + ch, ChannelTriggerInfo{0.0f, 1.0f, 0.0f, 0, 1.0f, 1.0f});
        // What the trigger map layer delivers before the first pass: codes the
        // hardware takes (the supervisor stops the task on a code it does not know).
        receive(trigitem::mainEdgeSource, AnEnumInfo{WFMch1});
        receive(trigitem::mainPulseSource, AnEnumInfo{WFMch1});
        receive(trigitem::mainPulseGlitch, TrigGlitchRecord{TRIGglitchAccept, TRIGslopePositive, 1e-8f});
        receive(trigitem::mainPulseRunt, TrigRuntRecord{TRIGslopePositive, TRIGruntOccurs, 1e-8f});
        receive(trigitem::mainPulseWidth, TrigWidthRecord{2e-8f, 1e-8f, TRIGslopePositive, TRIGwhenInside});
        receive(trigitem::mainPulseTimeout, TrigTimeoutRecord{TRIGstaysHigh, 1e-6f});
        receive(trigitem::mainPulseTransition, TrigTransitionRecord{1e-8f, TRIGslopePositive, TRIGgreaterThan});
        receive(trigitem::mainLogicCommon, TrigLogicCommonRecord{TRIGand, TRIGinputHigh, TRIGinputHigh, TRIGinputHigh});
        receive(trigitem::mainLogicPattern, TrigPatternRecord{TRIGinputHigh, TRIGtrue, 1e-8f, 1e-8f});
        receive(trigitem::mainLogicState, TrigStateRecord{TRIGslopeNegative, TRIGtrue});
        receive(trigitem::mainLogicSetHold, TrigSetHoldRecord{TRIGslopeNegative, 1e-9f, 1e-9f});
        receive(trigitem::setHoldClockSource, AnEnumInfo{WFMch2});
        receive(trigitem::setHoldDataSource, AnEnumInfo{WFMch1});
        receive(trigitem::videoTrigInfo, TrigVideoRecord{TRIGvideoFormatNTSC, 0, TRIGvideoScanRate1, 0,
                                                         TRIGvideoOnFieldAll, 1, TRIGvideoOnFieldAll});
        receive(trigitem::mainVideoSource, AnEnumInfo{WFMch1});
        receive(trigitem::commSource, AnEnumInfo{WFMch1});
        receive(trigitem::commClockPolarity, TriggerEdgeInfo{TRIGdc, TRIGslopePositive});
        receive(trigitem::mainCommCMI, TrigCmiRecord{commcode::TRIGplusOne, 0});
        receive(trigitem::commAMIpulseform, AnEnumInfo{commcode::TRIGplusOne});
        receive(trigitem::mainCommCommon, TrigCommCommonRecord{0, 0, 1e9f});
        receive(trigitem::commBitInfo, TrigCommBitsRecord{1, 4});
        trigFactory->mainTriggerType.value = mainType;
        facadeObject.startup();
        pass();
        return trigFactory;
    }

    // The acquisition executor's pass, in a task as the executor runs it: 0 when it
    // ended, 1 when an assertion stopped it.
    int pass()
    {
        return fwtest::runInTaskState([] { TheAcqConsFuncDataDispatcher.runConsFuncs(); });
    }
    Events passEvents()
    {
        events().clear();
        EXPECT_EQ(pass(), 0);
        return events();
    }
    template <typename T>
    void receive(int32_t identifier, T value)
    {
        TheAcqCppNetMgr.handleDataElementSent(identifier, sizeof value, &value);
    }
    // An init-50 request of the main event; what it sent up.
    std::vector<UpValue> init50()
    {
        levelsSent();
        receive(trigitem::mainTriggerInit50, AnEnumInfo{START});
        EXPECT_EQ(pass(), 0);
        return levelsSent();
    }

    static CvxComparator* mainSet() { return trigCompWarehouse->comparatorFor(TRIG_ALLOC_MAIN, WFMch1); }
    static CvxComparator* delayedSet() { return trigCompWarehouse->comparatorFor(TRIG_ALLOC_DELAYED, WFMch1); }
};

// ---- pulse

// A hand-built threshold model whose implementor records: a change of the pulse
// record reaches the implementor; the transition model also has both thresholds
// re-check their comparators (they rewrite the level DACs), the runt model not.
TEST_F(TriggerTypesTest, APulseRecordChangeReachesTheImplementorAndOnlyTransitionRechecksItsThresholds)
{
    static AnEnumInfo source{WFMch1};
    static TrigRuntRecord runt{};
    static TrigTransitionRecord transition{};
    static AFloatInfo high{0.5f}, low{-0.5f};
    static ChannelTriggerInfo channels[4] = {{0, 1, 0, 0, 1, 1}, {0, 1, 0, 0, 1, 1}, {0, 1, 0, 0, 1, 1}, {0, 1, 0, 0, 1, 1}};
    rtlMapperHelper->receiveDataInto(trigitem::mainPulseSource, &source, sizeof source, RTL_RESET_ACQ);
    rtlMapperHelper->receiveDataInto(trigitem::mainPulseRunt, &runt, sizeof runt, RTL_RESET_ACQ);
    rtlMapperHelper->receiveDataInto(trigitem::mainPulseTransition, &transition, sizeof transition, RTL_RESET_ACQ);
    trigCompWarehouse = fwtest::keptForGood(new TriggerCompWarehouse(channels));
    trigCompWarehouse->hookup();
    auto thresholds = [](AFloatInfo* level, int32_t rule) {
        auto* m = new TriggerLevelModel(rule);
        m->attachToSource(&source);
        m->attachToLevel(level);
        return m;
    };
    auto* runtModel = new PRTypeModel();
    runtModel->attachToSource(&source);
    runtModel->attachToInfo(&runt);
    runtModel->setThresholdModel(thresholds(&high, TRIG_ALLOC_DELAYED), thresholds(&low, TRIG_ALLOC_MAIN));
    runtModel->setPulseImplementor(new RecordingRunt());
    auto* transitionModel = new PNTypeModel();
    transitionModel->attachToSource(&source);
    transitionModel->attachToInfo(&transition);
    transitionModel->setThresholdModel(thresholds(&high, TRIG_ALLOC_DELAYED), thresholds(&low, TRIG_ALLOC_MAIN));
    transitionModel->setPulseImplementor(new RecordingTransition());
    static AnEnumInfo pulseClass{TRIGrunt};
    auto* selector = new TriggerTypeSelector(&pulseClass.value);
    selector->addSubtype(TRIGrunt, runtModel);
    selector->addSubtype(TRIGtransition, transitionModel);
    auto* event = fwtest::keptForGood(new TriggerEvent(TRIG_SEQ_MAIN, selector));   // the graph lives on
    static AnEnumInfo request;
    rtlMapperHelper->receiveDataInto(trigitem::mainTriggerInit50, &request, sizeof request, RTL_RESET_ASYNC);
    event->attachToInit50(&request);
    event->hookup();
    TheAcqConsFuncDataDispatcher.optimize();
    event->activate();

    struct Case {
        const char* what;
        PulseThresholdModel* model;
        std::function<void()> change;
        Events seen;
        bool rechecks;
    } cases[] = {
        {"runt", runtModel, [this] { receive(trigitem::mainPulseRunt, TrigRuntRecord{0, 0, 2.0f}); },
         {"runt:update 2.000000"}, false},
        {"transition", transitionModel,
         [this] { receive(trigitem::mainPulseTransition, TrigTransitionRecord{3.0f, 0, 0}); },
         {"transition:update 3.000000"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.model == transitionModel) {
            pulseClass.value = TRIGtransition;
            selector->dataChanged();
        }
        passEvents();
        ASSERT_EQ(c.model->highThreshold()->leased(), delayedSet());
        ASSERT_EQ(c.model->lowThreshold()->leased(), mainSet());
        setDac(DAC_TrigLevel, 0, 111);
        setDac(DAC_TrigDelayLevel, 0, 222);
        c.change();
        EXPECT_EQ(passEvents(), c.seen);
        EXPECT_EQ(dac(DAC_TrigLevel, 0) != 111, c.rechecks) << "low threshold";
        EXPECT_EQ(dac(DAC_TrigDelayLevel, 0) != 222, c.rechecks) << "high threshold";
    }
    EXPECT_EQ(transitionModel->getTimeSkew(), 0.0);
}

TEST_F(TriggerTypesTest, ThePulseSelectorStartsOnGlitchAndAnEitherTimeoutLeasesFromTheDelayedSet)
{
    CvxTriggerFactory* f = factory(TRIGpulse);
    EXPECT_EQ(f->pulseSelector->selected(), static_cast<ITriggerType*>(f->glitchModel))
        << "glitch before the first delivery of the pulse class";
    EXPECT_EQ(f->glitchModel->levelModel()->leased(), mainSet());

    receive(trigitem::mainPulseTriggerClass, AnEnumInfo{TRIGtimeout});
    receive(trigitem::mainPulseTimeout, TrigTimeoutRecord{TRIGstaysHigh, 1e-6f});
    EXPECT_EQ(pass(), 0);
    TriggerLevelModel* level = f->timeoutModel->levelModel();
    // The switched-off glitch level keeps only a stale reference: the comparator is the timeout's.
    EXPECT_NE(mainSet()->getLessee(), static_cast<ITriggerLevel*>(f->glitchModel->levelModel()));
    EXPECT_EQ(level->getAllocationRule(), TRIG_ALLOC_MAIN);
    EXPECT_EQ(level->leased(), mainSet());

    receive(trigitem::mainPulseTimeout, TrigTimeoutRecord{TRIGeither, 1e-6f});
    EXPECT_EQ(pass(), 0);
    EXPECT_EQ(level->getAllocationRule(), TRIG_ALLOC_DELAYED);
    EXPECT_EQ(level->leased(), delayedSet());
    EXPECT_EQ(mainSet()->getLessee(), nullptr) << "the main comparator was given back";

    // The same polarity with another time: the lease stands (a new lease would
    // make the level the comparator's lessee again).
    delayedSet()->setLessee(nullptr);
    receive(trigitem::mainPulseTimeout, TrigTimeoutRecord{TRIGeither, 2e-6f});
    EXPECT_EQ(pass(), 0);
    EXPECT_EQ(level->leased(), delayedSet());
    EXPECT_EQ(delayedSet()->getLessee(), nullptr) << "an unchanged polarity re-leased";
    delayedSet()->setLessee(level);

    receive(trigitem::mainPulseTimeout, TrigTimeoutRecord{TRIGstaysHigh, 2e-6f});
    EXPECT_EQ(pass(), 0);
    EXPECT_EQ(level->getAllocationRule(), TRIG_ALLOC_MAIN);
    EXPECT_EQ(level->leased(), mainSet());
}

// Without the trigger hardware the comparator's 50 % level is the level it holds,
// so what an init-50 sends up shows which level models took part.
TEST_F(TriggerTypesTest, Init50MovesTheMainLevelUnderGlitchWidthAndTimeoutAndNothingUnderRuntOrTransition)
{
    CvxTriggerFactory* f = factory(TRIGpulse);
    trigHardwareReady = false;
    receive(trigitem::mainTriggerLevel, AFloatInfo{0.25f});
    receive(trigitem::pulseRuntLowThreshold, AFloatInfo{-0.75f});
    receive(trigitem::pulseTransitionLowThreshold, AFloatInfo{-0.75f});
    EXPECT_EQ(pass(), 0);
    struct Case {
        uint32_t pulseClass;
        bool sends;
    } cases[] = {{TRIGglitch, true}, {TRIGrunt, false}, {TRIGwidth, true}, {TRIGtimeout, true}, {TRIGtransition, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pulseClass);
        receive(trigitem::mainPulseTriggerClass, AnEnumInfo{c.pulseClass});
        EXPECT_EQ(pass(), 0);
        const std::vector<UpValue> sent = init50();
        if (!c.sends) {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(f->mainTriggerLevel.level, 0.25f);
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, static_cast<int32_t>(trigMgr_mainTriggerLevel));
        EXPECT_EQ(sent[0].value, 0.25f);
    }
}

// A mask client's request (beginInit50): the level found is stored under every
// type, but a pulse type (glitch, width, timeout) sends it up only when the client
// asks to change levels; the edge family always sends. The event ends the
// handshake: change-levels off, the range marked ready, the request cleared.
TEST_F(TriggerTypesTest, AMaskedInit50SendsOnlyWhenItMayChangeTheLevelsOrTheTypeIsAnEdge)
{
    CvxTriggerFactory* f = factory(TRIGpulse);
    trigHardwareReady = false;
    receive(trigitem::mainTriggerLevel, AFloatInfo{0.5f});
    EXPECT_EQ(pass(), 0);
    EXPECT_EQ(triggerIPCmaskRequest, TRIG_IPC_OFF) << "hooking the events up clears the handshake";
    struct Case {
        const char* what;
        uint32_t mainType;
        uint32_t pulseClass;
        uint32_t changeLevels;
        bool sends;
    } cases[] = {
        {"glitch", TRIGpulse, TRIGglitch, TRIG_IPC_OFF, false},
        {"width", TRIGpulse, TRIGwidth, TRIG_IPC_OFF, false},
        {"timeout", TRIGpulse, TRIGtimeout, TRIG_IPC_OFF, false},
        {"glitch, change", TRIGpulse, TRIGglitch, TRIG_IPC_ON, true},
        {"edge", TRIGedge, TRIGglitch, TRIG_IPC_OFF, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        receive(trigitem::mainTriggerType, AnEnumInfo{c.mainType});
        receive(trigitem::mainPulseTriggerClass, AnEnumInfo{c.pulseClass});
        EXPECT_EQ(pass(), 0);
        // Without the hardware the search finds the level last programmed; the
        // record is moved behind the comparator's back so that it differs.
        const float searched = f->mainTriggerLevel.level;
        f->mainTriggerLevel.level = searched + 0.5f;
        TriggerFacade::beginInit50(c.changeLevels);
        EXPECT_EQ(triggerIPCmaskRequest, TRIG_IPC_ON);
        EXPECT_EQ(triggerIPCchangeLevels, c.changeLevels);
        EXPECT_EQ(triggerLevelMinMaxReady, 0u);
        const std::vector<UpValue> sent = init50();
        EXPECT_EQ(f->mainTriggerLevel.level, searched) << "the level found is stored either way";
        if (c.sends) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].id, static_cast<int32_t>(trigMgr_mainTriggerLevel));
            EXPECT_EQ(sent[0].value, searched);
        } else {
            EXPECT_TRUE(sent.empty());
        }
        EXPECT_EQ(triggerIPCmaskRequest, TRIG_IPC_OFF);
        EXPECT_EQ(triggerIPCchangeLevels, TRIG_IPC_OFF);
        EXPECT_EQ(triggerLevelMinMaxReady, 1u);
    }
    // Without a mask request the pulse type sends as always.
    receive(trigitem::mainTriggerType, AnEnumInfo{TRIGpulse});
    EXPECT_EQ(pass(), 0);
    EXPECT_EQ(init50().size(), 1u);
}

// ---- logic

TEST_F(TriggerTypesTest, LogicThresholdsFollowTheirTypeAndStayOnTheirChannelsComparators)
{
    CvxTriggerFactory* f = factory(TRIGlogic);
    receive(trigitem::mainLogicTriggerClass, AnEnumInfo{TRIGpattern});
    EXPECT_EQ(pass(), 0);
    const uint32_t channels[4] = {WFMch1, WFMch2, WFMch3, WFMch4};
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(f->patternModel->thresholdModel(i)->isActive());
        EXPECT_FALSE(f->stateModel->thresholdModel(i)->isActive());
        EXPECT_EQ(f->patternModel->thresholdModel(i)->leased(), trigLogicComparator(channels[i]));
    }
    EXPECT_NE(trigLogicComparator(WFMch1), trigLogicComparator(WFMch2)) << "one comparator per channel";

    // Channel 3's threshold moves its own comparator only (the main chip of 3/4).
    setDac(DAC_TrigLevel, 0, 111);
    ASSERT_TRUE(cc_setFloatById(111, 0.06f));   // gamma's channel-3 gain: 0.06 of full scale a division
    receive(trigitem::mainLogicCh1Threshold + 2, AFloatInfo{1.0f});
    EXPECT_EQ(pass(), 0);
    EXPECT_EQ(dac(DAC_TrigLevel, 1), 2293);   // 0.06 * 1.0 + 0.5 of 4095
    EXPECT_EQ(dac(DAC_TrigLevel, 0), 111);

    // The inputs change: each threshold keeps its comparator.
    receive(trigitem::mainLogicCommon, TrigLogicCommonRecord{TRIGand, TRIGinputLow, TRIGinputLow, TRIGinputLow});
    EXPECT_EQ(pass(), 0);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(f->patternModel->thresholdModel(i)->leased(), trigLogicComparator(channels[i]));

    receive(trigitem::mainLogicTriggerClass, AnEnumInfo{TRIGstate});
    EXPECT_EQ(pass(), 0);
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(f->patternModel->thresholdModel(i)->isActive());
        EXPECT_NE(trigLogicComparator(channels[i])->getLessee(),
                  static_cast<ITriggerLevel*>(f->patternModel->thresholdModel(i)));
        EXPECT_TRUE(f->stateModel->thresholdModel(i)->isActive());
        EXPECT_EQ(f->stateModel->thresholdModel(i)->leased(), trigLogicComparator(channels[i]));
    }

    trigHardwareReady = false;
    receive(trigitem::mainTriggerLevel, AFloatInfo{0.25f});
    EXPECT_EQ(pass(), 0);
    EXPECT_TRUE(init50().empty()) << "init-50 under a logic type";
    receive(trigitem::mainLogicTriggerClass, AnEnumInfo{TRIGsetupHold});
    EXPECT_EQ(pass(), 0);
    EXPECT_TRUE(init50().empty()) << "init-50 under setup/hold";
    EXPECT_EQ(f->setHoldModel->clockLevelModel()->leased(), mainSet());
    EXPECT_EQ(f->setHoldModel->dataLevelModel()->leased(), delayedSet());
}

TEST_F(TriggerTypesTest, ChannelInputsComeFromTheCommonAndPatternRecordsAndChannel4IsTheStateClock)
{
    CvxTriggerFactory* f = factory(TRIGlogic);
    receive(trigitem::mainLogicCommon, TrigLogicCommonRecord{TRIGand, TRIGinputHigh, TRIGinputLow, TRIGinputDontCare});
    receive(trigitem::mainLogicPattern, TrigPatternRecord{TRIGinputLow, TRIGtrue, 0.0f, 0.0f});
    EXPECT_EQ(pass(), 0);
    struct Case {
        uint32_t channel;
        uint32_t pattern;
    } cases[] = {{WFMch1, TRIGinputHigh}, {WFMch2, TRIGinputLow}, {WFMch3, TRIGinputDontCare}, {WFMch4, TRIGinputLow}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        EXPECT_EQ(f->patternModel->getChanInput(c.channel), c.pattern);
        if (c.channel != WFMch4) {
            EXPECT_EQ(f->stateModel->getChanInput(c.channel), c.pattern);
        }
    }
    EXPECT_EQ(f->stateModel->getClockPolarity(), TRIGslopeNegative);

    fwtest::LogCapture log;
    EXPECT_EQ(fwtest::runInTaskState([f] { f->stateModel->getChanInput(WFMch4); }), 1);
    EXPECT_EQ(fwtest::runInTaskState([f] { f->patternModel->getChanInput(AUXtrigSrc); }), 1);
    EXPECT_EQ(fwtest::runInTaskState([f] { f->patternModel->setLevelModel(new TriggerLevelModel(2), 4); }), 1);
    EXPECT_EQ(log.count("Assertion failed: 0, file"), 2);
    EXPECT_EQ(log.count("Assertion failed: MAXACQWFM > i"), 1);
}

// ---- video

TEST_F(TriggerTypesTest, TheVideoLevelLeasesTheDelayedSetAsADcFallingEdgeAndInit50SendsTheMainLevel)
{
    // Chosen after start-up, as a user does: the video level takes the delayed
    // comparator from the delayed edge.
    CvxTriggerFactory* f = factory(TRIGedge);
    receive(trigitem::mainTriggerType, AnEnumInfo{TRIGvideoType});
    EXPECT_EQ(pass(), 0);
    TriggerLevelModel* level = f->videoModel->levelModel();
    EXPECT_EQ(level->getAllocationRule(), TRIG_ALLOC_DELAYED);
    EXPECT_EQ(level->leased(), delayedSet());
    receive(trigitem::mainEdge, TriggerEdgeInfo{TRIGac, TRIGslopePositive});   // the edge's, not the video's
    EXPECT_EQ(pass(), 0);
    EXPECT_EQ(level->getCoupling(), TRIGdc);
    EXPECT_EQ(level->getSlope(), TRIGslopeNegative);
    EXPECT_EQ(level->getTypeId(), static_cast<int32_t>(TRIGvideoType));

    TrigVideoRecord video{TRIGvideoFormatNTSC, 0, TRIGvideoScanRate1, 0, TRIGvideoOnLine, 10, TRIGvideoOnFieldAll};
    receive(trigitem::videoTrigInfo, video);
    EXPECT_EQ(pass(), 0);
    EXPECT_EQ(f->mainEvent->timeInterpolator(), 1) << "a line is counted on the delayed event";

    trigHardwareReady = false;
    receive(trigitem::mainTriggerLevel, AFloatInfo{-0.125f});
    EXPECT_EQ(pass(), 0);
    const std::vector<UpValue> sent = init50();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, static_cast<int32_t>(trigMgr_mainTriggerLevel));
    EXPECT_EQ(sent[0].value, -0.125f);
}

// ---- the main selector

TEST_F(TriggerTypesTest, AMainTypeCodeOutsideTheTreeStopsTheExecutorsPassButSerialSelectsNone)
{
    CvxTriggerFactory* f = factory(TRIGedge);
    fwtest::LogCapture log;
    receive(trigitem::mainTriggerType, AnEnumInfo{TRIGserial});
    EXPECT_EQ(pass(), 0);
    EXPECT_EQ(f->mainSelector->selected(), nullptr);
    EXPECT_EQ(log.count("has no model"), 1);
    receive(trigitem::mainTriggerType, AnEnumInfo{TRIGpulse});
    EXPECT_EQ(pass(), 0);
    EXPECT_EQ(f->mainSelector->selected(), static_cast<ITriggerType*>(f->pulseSelector));
    receive(trigitem::mainPulseTriggerClass, AnEnumInfo{TRIGedge});   // not a pulse class
    EXPECT_EQ(pass(), 1);
}

// ---- communication, as the factory wires it

TEST_F(TriggerTypesTest, TheAmiEyeDiagramRunsAnMlt3ModelOnTheEdgeTriggerWithNoAborter)
{
    CvxTriggerFactory* f = factory(TRIGcomm);
    receive(trigitem::commSourceType, AnEnumInfo{commcode::TRIGdata});
    receive(trigitem::mainCommTriggerClass, AnEnumInfo{commcode::MASKcodeAMI});
    receive(trigitem::commAMIpulseform, AnEnumInfo{commcode::TRIGplusOne});
    receive(trigitem::mainCommCommon, TrigCommCommonRecord{0, 0, 1e9f});
    EXPECT_EQ(pass(), 0);
    EXPECT_EQ(f->amiSelector->selected(), static_cast<ITriggerType*>(f->amiPlusModel));
    EXPECT_EQ(f->amiPlusModel->highThresholdModel()->leased(), delayedSet());
    EXPECT_EQ(f->amiPlusModel->lowThresholdModel()->leased(), mainSet());

    receive(trigitem::commAMIpulseform, AnEnumInfo{commcode::TRIGeyeDiagram});
    EXPECT_EQ(pass(), 0);
    EXPECT_EQ(f->amiSelector->selected(), static_cast<ITriggerType*>(f->amiEyeModel));
    EXPECT_EQ(f->amiEyeModel->getTypeId(), TRIG_TYPE_EDGE);
    EXPECT_EQ(f->amiEyeModel->levelModel()->leased(), mainSet());
    EXPECT_FALSE(f->amiPlusModel->isActive());
    // Five bit widths at 1 Gbit/s on top of channel 1's path and the main edge path.
    EXPECT_NEAR(f->mainEvent->timeSkew(), TriggerTypeImplementor::skewForSource(WFMch1) + 1.8374e-8 + 5e-9, 1e-15);

    // The clock source types: edge models on the communication source.
    receive(trigitem::commSource, AnEnumInfo{WFMch3});
    receive(trigitem::commSourceType, AnEnumInfo{commcode::TRIGclock});
    EXPECT_EQ(pass(), 0);
    EXPECT_EQ(f->commSourceSelector->selected(), static_cast<ITriggerType*>(f->commClockModel));
    EXPECT_FALSE(f->amiEyeModel->isActive());
    EXPECT_EQ(f->commClockModel->getSource(), WFMch3);
}

}  // namespace
