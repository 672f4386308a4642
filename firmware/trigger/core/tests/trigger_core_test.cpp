// Trigger type models in the acquisition executor's pass: activation and changes
// reach the implementor and the trigger change notice in the same pass, a type
// switch turns the old implementor off before the new one is on and updated,
// inactive models ignore their records, level models lease comparators by their
// rule and move the level DAC, init-50 sends the searched level up; the comparator's
// volts-to-fraction formula.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "kept_for_good.h"
#include "mapper/tests/up_queues.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/rtl_mapper_helper.h"
#include "mapper/up_data_sender.h"
#include "acqproc_sim.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_dtc.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/device_table_preamp.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "serial_trace.h"
#include "trigger_devices.h"
#include "platform/tests/run_in_task.h"
#include "diagnostics/cal_const_store.h"
#include "trigger/edge_type.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_facade.h"
#include "trigger/trigger_factory.h"
#include "trigger/trigger_level.h"
#include "trigger/trigger_system.h"
#include "trigger_sim.h"

using namespace trigenum;
using Events = std::vector<std::string>;

namespace {

// The board's DAC chain index of the main level DAC of channels 3 and 4 (chip 2, channel 2).
constexpr int kGammaLevelChain = 34;

std::vector<std::string>& events()
{
    static std::vector<std::string> e;
    return e;
}

// An edge implementor that notes what the pass asked of it and what it read.
class RecordingEdge : public EdgeImplementor {
public:
    explicit RecordingEdge(std::string n) : name(std::move(n)) {}
    double timeSkew() override { return getModel()->getTimeSkew(); }
    int32_t timeInterpolator() override { return 0; }

protected:
    void doActivate() override { events().push_back(name + ":on"); }
    void doDeactivate() override { events().push_back(name + ":off"); }
    void doUpdate() override
    {
        IEdgeTypeModel* m = getModel();
        char text[96];
        std::snprintf(text, sizeof text, "%s:update %d %x %x %x", name.c_str(),
                      static_cast<int>(m->asAbstractTriggerType()->getSequenceId()), m->getSource(),
                      m->getCoupling(), m->getSlope());
        events().push_back(text);
    }

private:
    std::string name;
};

// Stands where the horizontal system's trigger-position consumer is registered.
struct NoticeCounter : ConsFuncObjectInterface {
    void execute() override { ++runs; }
    int runs = 0;
};

using uptest::UpValue;
constexpr int32_t kEot = uptest::kUpEot;

int32_t dac(DacRegisterIndex reg, int element) { return raxRead(dacRegister(reg), 0, element); }

class TriggerModelTest : public ::testing::Test {
protected:
    TriggerModelTest()
    {
        // The devices the edge implementor and the comparators program.
        static bool registers = false;
        if (!registers) {
            trigtest::prepareTriggerDevices();
            trigHardwareReady = true;   // the devices the power-on programming needs are up
            registers = true;
        }
        // Comparators with a gain of 0.06 of full scale a division and no offsets:
        // the level lands at 0.06 x ((level - offset) / V/div + position) + 0.5.
        for (int32_t id = 107; id <= 1061; ++id) {
            if (id == 117 || id == 118 || (id > 178 && id < 1060))
                continue;
            cc_setFloatById(id, (id >= 107 && id <= 115) || id == 1060 ? 0.06f : 0.0f);
        }
        uptest::recordImmediateFloats();
        uptest::takeImmediateFloats();
        events().clear();
        acqCppNetMgrInit(nullptr);
        acqModelSupportInit();
        TheAcqConsFuncDataDispatcher.addConsFunc(5, TRIGGER_CHANGE_NOTICE, notices);
    }

    // The records of one edge use, received as the given items.
    struct EdgeRecords {
        AnEnumInfo source{WFMch1};
        TriggerEdgeInfo edge{TRIGdc, TRIGslopePositive};
        AFloatInfo level{0.0f};
    };
    void receiveInto(EdgeRecords& r, int32_t sourceId, int32_t edgeId, int32_t levelId)
    {
        rtlMapperHelper->receiveDataInto(sourceId, &r.source, sizeof r.source, RTL_RESET_ACQ);
        rtlMapperHelper->receiveDataInto(edgeId, &r.edge, sizeof r.edge, RTL_RESET_ACQ);
        rtlMapperHelper->receiveDataInto(levelId, &r.level, sizeof r.level, RTL_RESET_ASYNC);
    }
    static EdgeTypeModel* edgeModel(EdgeRecords& r, int32_t rule, const char* name)
    {
        auto* model = new EdgeTypeModel();
        model->attachToSource(&r.source);
        model->attachToInfo(&r.edge);
        auto* level = new TriggerLevelModel(rule);
        level->attachToSource(&r.source);
        level->attachToLevel(&r.level);
        model->setLevelModel(level);
        model->setEdgeImplementor(new RecordingEdge(name));
        return model;
    }
    void warehouse()
    {
        rtlMapperHelper->receiveDataInto(trigitem::ch1TriggerInfo + 2, &channels[2], sizeof channels[2], RTL_RESET_ACQ);
        trigCompWarehouse = fwtest::keptForGood(new TriggerCompWarehouse(channels));   // warehouses live on
        trigCompWarehouse->hookup();
    }

    // The acquisition executor's pass, in a task as the executor runs it; what
    // the implementors saw in it.
    Events pass()
    {
        events().clear();
        notices->runs = 0;
        EXPECT_EQ(fwtest::runInTaskState([] { TheAcqConsFuncDataDispatcher.runConsFuncs(); }), 0);
        return events();
    }
    template <typename T>
    void receive(int32_t identifier, T value)
    {
        TheAcqCppNetMgr.handleDataElementSent(identifier, sizeof value, &value);
    }

    NoticeCounter* notices = new NoticeCounter();   // the dispatcher keeps it
    static inline ChannelTriggerInfo channels[4] = {
        {0.0f, 1.0f, 0.0f, 0, 1.0f, 1.0f},
        {0.0f, 1.0f, 0.0f, 0, 1.0f, 1.0f},
        {0.0f, 1.0f, 0.0f, 0, 1.0f, 1.0f},
        {0.0f, 1.0f, 0.0f, 0, 1.0f, 1.0f},
    };
};

}  // namespace

TEST_F(TriggerModelTest, AnEdgeTypeSwitchedOnOrChangedProgramsItsEventAndPublishesTheTriggerChange)
{
    static EdgeRecords r;
    static AnEnumInfo type{TRIGedge};
    receiveInto(r, trigitem::mainEdgeSource, trigitem::mainEdge, trigitem::mainTriggerLevel);
    rtlMapperHelper->receiveDataInto(trigitem::mainTriggerType, &type, sizeof type, RTL_RESET_ACQ);
    warehouse();
    EdgeTypeModel* model = edgeModel(r, TRIG_ALLOC_MAIN, "edge");
    auto* selector = new TriggerTypeSelector(&type.value);
    selector->addSubtype(TRIGedge, model);
    auto* event = new TriggerEvent(TRIG_SEQ_MAIN, selector);
    static AnEnumInfo init50;
    rtlMapperHelper->receiveDataInto(trigitem::mainTriggerInit50, &init50, sizeof init50, RTL_RESET_ASYNC);
    event->attachToInit50(&init50);
    event->hookup();
    TheAcqConsFuncDataDispatcher.optimize();

    channels[2] = {1.0f, 0.4f, 0.25f, 0, 1.0f, 1.0f};
    r.source.value = WFMch3;
    r.edge = {TRIGdc, TRIGslopeNegative};
    r.level.level = 0.5f;
    event->activate();
    receive(trigitem::mainTriggerType, AnEnumInfo{TRIGedge});   // the first selection value
    EXPECT_EQ(pass(), (Events{"edge:on", "edge:update 45 450004 2ec004 3ac004"}));
    EXPECT_GE(notices->runs, 1) << "the timebase must place the trigger again";
    EXPECT_EQ(model->levelModel()->leased(), trigCompWarehouse->comparatorFor(TRIG_ALLOC_MAIN, WFMch3));
    // 0.06 * ((0.5 - 0.25) / 0.4 + 1) + 0.5 = 0.5975 of 4095; channel 3 is element 1.
    EXPECT_EQ(dac(DAC_TrigLevel, 1), 2446);
    EXPECT_EQ(pass(), Events{});
    EXPECT_EQ(notices->runs, 0);

    // A source or edge change reprograms; a level change alone moves only the DAC.
    receive(trigitem::mainEdge, TriggerEdgeInfo{TRIGac, TRIGslopePositive});
    EXPECT_EQ(pass(), (Events{"edge:update 45 450004 2d4004 3b0004"}));
    EXPECT_GE(notices->runs, 1);
    // AC coupling blocks offset and position: 0.06 * 0.5 / 0.4 + 0.5.
    EXPECT_EQ(dac(DAC_TrigLevel, 1), 2354);
    receive(trigitem::mainTriggerLevel, AFloatInfo{-0.5f});
    EXPECT_EQ(pass(), Events{});
    EXPECT_EQ(dac(DAC_TrigLevel, 1), 1740);
    EXPECT_EQ(triggerSimDac(kGammaLevelChain), 1740) << "the board's DAC chain after the same pass";
    // The channel's gain moves the comparator too.
    receive(trigitem::ch1TriggerInfo + 2, ChannelTriggerInfo{1.0f, 1.0f, 0.25f, 0, 1.0f, 1.0f});
    EXPECT_EQ(pass(), Events{});
    EXPECT_EQ(dac(DAC_TrigLevel, 1), 1924);   // 0.06 * -0.5 / 1 + 0.5

    EXPECT_EQ(event->timeSkew(), 0.0);
    EXPECT_EQ(event->timeInterpolator(), 0);
}

TEST_F(TriggerModelTest, ATypeSwitchInOnePassTurnsTheOldImplementorOffBeforeTheNewIsOnAndUpdated)
{
    static EdgeRecords a, b;
    static AnEnumInfo type{0};
    receiveInto(a, trigitem::mainEdgeSource, trigitem::mainEdge, trigitem::mainTriggerLevel);
    receiveInto(b, trigitem::delayEdgeSource, trigitem::delayEdge, trigitem::delayTriggerLevel);
    rtlMapperHelper->receiveDataInto(trigitem::mainTriggerType, &type, sizeof type, RTL_RESET_ACQ);
    warehouse();
    EdgeTypeModel* first = edgeModel(a, TRIG_ALLOC_MAIN, "first");
    EdgeTypeModel* second = edgeModel(b, TRIG_ALLOC_MAIN, "second");
    auto* selector = new TriggerTypeSelector(&type.value);
    selector->addSubtype(TRIGedge, first);
    selector->addSubtype(TRIGpulse, second);
    selector->addUnbuiltCode(TRIGvideoType);
    auto* event = new TriggerEvent(TRIG_SEQ_MAIN, selector);
    static AnEnumInfo init50;
    rtlMapperHelper->receiveDataInto(trigitem::mainTriggerInit50, &init50, sizeof init50, RTL_RESET_ASYNC);
    event->attachToInit50(&init50);
    event->hookup();
    TheAcqConsFuncDataDispatcher.optimize();
    // Switched on before the first delivery: no type yet, the delivery brings it.
    event->activate();
    EXPECT_EQ(pass(), Events{});
    EXPECT_EQ(selector->selected(), nullptr);
    receive(trigitem::mainTriggerType, AnEnumInfo{TRIGedge});
    EXPECT_EQ(pass(), (Events{"first:on", "first:update 45 448004 2ec004 3b0004"}));
    CvxComparator* mainComparator = trigCompWarehouse->comparatorFor(TRIG_ALLOC_MAIN, WFMch1);
    ASSERT_EQ(first->levelModel()->leased(), mainComparator);

    receive(trigitem::mainTriggerType, AnEnumInfo{TRIGpulse});
    EXPECT_EQ(pass(), (Events{"first:off", "second:on", "second:update 45 448004 2ec004 3b0004"}));
    EXPECT_GE(notices->runs, 1);
    EXPECT_EQ(selector->selected(), second);
    EXPECT_EQ(mainComparator->getLessee(), static_cast<ITriggerLevel*>(second->levelModel()))
        << "the lease went from the old type's level to the new one's";
    EXPECT_EQ(second->levelModel()->leased(), mainComparator);

    // A type without a model selects none (logged); the next type comes on again.
    fwtest::LogCapture log;
    receive(trigitem::mainTriggerType, AnEnumInfo{TRIGvideoType});
    EXPECT_EQ(pass(), (Events{"second:off"}));
    EXPECT_EQ(selector->selected(), nullptr);
    EXPECT_EQ(log.count("has no model"), 1);
    EXPECT_EQ(event->timeSkew(), 0.0);
    receive(trigitem::mainTriggerType, AnEnumInfo{TRIGedge});
    EXPECT_EQ(pass(), (Events{"first:on", "first:update 45 448004 2ec004 3b0004"}));
}

TEST_F(TriggerModelTest, RecordChangesOfAnInactiveModelTouchNeitherItsImplementorNorItsComparator)
{
    static EdgeRecords r;
    receiveInto(r, trigitem::mainEdgeSource, trigitem::mainEdge, trigitem::mainTriggerLevel);
    warehouse();
    EdgeTypeModel* model = edgeModel(r, TRIG_ALLOC_MAIN, "edge");
    auto* event = new TriggerEvent(TRIG_SEQ_MAIN, model);
    static AnEnumInfo init50;
    rtlMapperHelper->receiveDataInto(trigitem::mainTriggerInit50, &init50, sizeof init50, RTL_RESET_ASYNC);
    event->attachToInit50(&init50);
    event->hookup();
    TheAcqConsFuncDataDispatcher.optimize();

    raxWrite(dacRegister(DAC_TrigLevel), 0, 0, 1234, nullptr);
    receive(trigitem::mainEdgeSource, AnEnumInfo{WFMch2});
    receive(trigitem::mainEdge, TriggerEdgeInfo{TRIGac, TRIGslopeNegative});
    receive(trigitem::mainTriggerLevel, AFloatInfo{3.0f});
    receive(trigitem::mainTriggerInit50, AnEnumInfo{START});
    EXPECT_EQ(pass(), Events{});
    EXPECT_EQ(notices->runs, 0);
    EXPECT_EQ(model->levelModel()->leased(), nullptr);
    EXPECT_EQ(dac(DAC_TrigLevel, 0), 1234);
    for (const UpValue& v : uptest::takeImmediateFloats())   // the event's batch may end empty
        EXPECT_EQ(v.id, kEot) << "an inactive level model sent a level";

    // Switched on and off in one pass: the implementor never sees it.
    event->activate();
    event->deactivate();
    EXPECT_EQ(pass(), Events{});
    EXPECT_EQ(model->levelModel()->leased(), nullptr);
    EXPECT_EQ(dac(DAC_TrigLevel, 0), 1234);
}

TEST_F(TriggerModelTest, TheFactorysDelayedEdgeLeasesTheDelayedSetAndItsInit50SendsTheDelayedLevel)
{
    // Lives as long as the dispatcher that keeps its receivers.
    static TriggerFacade facadeObject;
    auto* facade = &facadeObject;
    facade->hookup();
    TheAcqConsFuncDataDispatcher.optimize();
    ASSERT_NE(trigFactory, nullptr);
    EXPECT_EQ(trigFactory->delayEdgeSource.value, WFMch1) << "the delayed source starts at channel 1";
    facade->startup();
    receive(trigitem::mainEdgeSource, AnEnumInfo{WFMch1});
    receive(trigitem::mainEdge, TriggerEdgeInfo{TRIGdc, TRIGslopePositive});
    receive(trigitem::delayEdge, TriggerEdgeInfo{TRIGdc, TRIGslopePositive});
    receive(trigitem::mainTriggerType, AnEnumInfo{TRIGedge});
    receive(trigitem::delayedState, AnEnumInfo{0x00268004u});   // ON: the delayed type comes on
    receive(trigitem::delayEdgeSource, AnEnumInfo{WFMch4});
    receive(trigitem::ch1TriggerInfo + 3, ChannelTriggerInfo{0.0f, 2.0f, 0.0f, 0, 1.0f, 1.0f});
    receive(trigitem::delayTriggerLevel, AFloatInfo{1.5f});
    pass();

    TriggerLevelModel* delayed = trigFactory->delayEdgeModel->levelModel();
    TriggerLevelModel* main = trigFactory->mainEdgeModel->levelModel();
    EXPECT_EQ(delayed->getAllocationRule(), TRIG_ALLOC_DELAYED);
    ASSERT_EQ(delayed->leased(), trigCompWarehouse->comparatorFor(TRIG_ALLOC_DELAYED, WFMch4));
    EXPECT_EQ(delayed->leased()->sequenceId(), TRIG_SEQ_DELAYED);
    EXPECT_EQ(main->leased(), trigCompWarehouse->comparatorFor(TRIG_ALLOC_MAIN, WFMch1));
    // 0.06 * 1.5 / 2 + 0.5 on the delayed comparator of channels 3 and 4.
    EXPECT_EQ(dac(DAC_TrigDelayLevel, 1), 2231);
    EXPECT_EQ(facade->timeInterpolator(), 1) << "the delayed trigger is on: its interpolator measures";
    EXPECT_EQ(trigFactory->delayedEvent->timeInterpolator(), 1);

    struct Case {
        const char* what;
        int32_t item;
        uint32_t sentAs;
        float level;
    } cases[] = {
        {"delayed", trigitem::delayedTriggerInit50, trigMgr_delayedTriggerLevel, 1.5f},
        {"main", trigitem::mainTriggerInit50, trigMgr_mainTriggerLevel, 0.0f},
    };
    // Without the trigger hardware the comparator's 50 % level is the level it
    // holds (no search): what goes up shows only where it goes.
    trigHardwareReady = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        receive(c.item, AnEnumInfo{DONE});   // as the power-up run brings it: no request
        pass();
        EXPECT_TRUE(uptest::takeImmediateFloats().empty());
        receive(c.item, AnEnumInfo{START});
        pass();
        const std::vector<UpValue> sent = uptest::takeImmediateFloats();
        ASSERT_EQ(sent.size(), 5u) << "the level and DONE in one batch, then DONE again";
        EXPECT_EQ(sent[0].id, static_cast<int32_t>(c.sentAs));
        EXPECT_EQ(sent[0].value, c.level);
        EXPECT_EQ(sent[1].id, static_cast<int32_t>(c.item == trigitem::mainTriggerInit50 ? 0x00DD00F0u : 0x00D5C0F0u));
        EXPECT_EQ(sent[2].id, kEot);
        EXPECT_EQ(sent[4].id, kEot);
        receive(c.item, AnEnumInfo{DONE});   // the acknowledgement comes back down
        pass();
    }
    trigHardwareReady = true;
}

