// The type selector, the sequencers and the qualifier in the acquisition
// executor's real pass: every case is one settings transaction delivered through
// the block's net manager and run by its consumer-function dispatcher. Also the
// implementors' source skews, and the trigger records the factory receives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kept_for_good.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/int_objects.h"
#include "mapper/rtl_mapper_helper.h"
#include "mapper_test_support.h"
#include "platform/tests/run_in_task.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_factory.h"
#include "trigger/trigger_sequencers.h"
#include "trigger/trigger_type.h"
#include "vertical/vert_signal_path.h"
#include "vertical/vert_time_skew.h"

using namespace trigenum;
using Events = std::vector<std::string>;

namespace {

constexpr uint32_t ON = 0x00268004u;
constexpr uint32_t OFF = 0x00264004u;
constexpr uint32_t TRIGdelayByTime = 0x00300004u;

Events& events()
{
    static Events e;
    return e;
}

// A hardware implementor that notes what the pass asks of it.
class RecordingImpl : public TriggerTypeImplementor {
public:
    RecordingImpl(std::string n, double skewArg, int32_t interpolatorArg)
        : name(std::move(n)), skew(skewArg), interpolator(interpolatorArg)
    {
    }
    double timeSkew() override { return skew; }
    int32_t timeInterpolator() override { return interpolator; }

protected:
    void doActivate() override { events().push_back(name + ":on"); }
    void doDeactivate() override { events().push_back(name + ":off"); }
    void doUpdate() override { events().push_back(name + ":update"); }

private:
    std::string name;
    double skew;
    int32_t interpolator;
};

// A type model with no records of its own: what the selector switches.
class PlainType : public AbstractTriggerType {
public:
    PlainType(const std::string& name, double skew, int32_t interpolator = 0)
    {
        setImplementor(new RecordingImpl(name, skew, interpolator));
    }
    int32_t getTypeId() override { return TRIG_TYPE_EDGE; }
};

// Counts the trigger-change notices (the horizontal consumer's place).
struct NoticeCounter : ConsFuncObjectInterface {
    void execute() override { ++runs; }
    int runs = 0;
};

class TriggerSelectorTest : public ::testing::Test {
protected:
    TriggerSelectorTest()
    {
        events().clear();
        acqCppNetMgrInit(nullptr);
        acqModelSupportInit();
        TheAcqConsFuncDataDispatcher.addConsFunc(5, TRIGGER_CHANGE_NOTICE, notices);
    }

    // One settings transaction: the values delivered, then the executor's pass.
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
};

constexpr int32_t SELECTION_ID = 0x300006;

}  // namespace

TEST_F(TriggerSelectorTest, TheFirstValueActivatesItsSubtypeAndAChangeSwapsSubtypesOnceInOnePass)
{
    static AnEnumInfo selection{0};
    rtlMapperHelper->receiveDataInto(SELECTION_ID, &selection, sizeof selection, RTL_RESET_ACQ);
    auto* edge = new PlainType("edge", 1e-9);
    auto* pulse = new PlainType("pulse", 2e-9, 1);
    auto* logic = new PlainType("logic", 3e-9);
    auto* selector = new TriggerTypeSelector(5);
    selector->attachToInfo(&selection);
    selector->addSubtype(TRIGedge, edge);
    selector->addSubtype(TRIGpulse, pulse);
    selector->addSubtype(TRIGlogic, logic);
    selector->hookup();
    TheAcqConsFuncDataDispatcher.optimize();

    // Before the first value the most recently added subtype answers, and an
    // activation waits for the value.
    EXPECT_EQ(selector->getSelectedType(), logic);
    EXPECT_EQ(selector->timeSkew(), 3e-9);
    selector->activate();
    EXPECT_TRUE(selector->isActive());
    EXPECT_EQ(pass(), Events{});

    // The first value switches its subtype on and nothing off.
    receive(SELECTION_ID, AnEnumInfo{TRIGpulse});
    EXPECT_EQ(pass(), (Events{"pulse:on", "pulse:update"}));
    EXPECT_GE(notices->runs, 1);
    EXPECT_EQ(selector->getSelection(), TRIGpulse);
    EXPECT_EQ(selector->timeSkew(), 2e-9);
    EXPECT_EQ(selector->timeInterpolator(), 1);

    // Several changes in one transaction count as one: the old subtype goes off
    // (priority 1) before the final one comes on (4) and is programmed (5); the
    // subtype in between never sees the hardware.
    receive(SELECTION_ID, AnEnumInfo{TRIGlogic});
    receive(SELECTION_ID, AnEnumInfo{TRIGedge});
    EXPECT_EQ(pass(), (Events{"pulse:off", "edge:on", "edge:update"}));
    EXPECT_EQ(selector->getSelectedType(), edge);
    EXPECT_FALSE(logic->isActive());

    // Inactive, the selector follows the value but switches nothing; the next
    // activation switches the new subtype on.
    selector->deactivate();
    EXPECT_EQ(pass(), (Events{"edge:off"}));
    receive(SELECTION_ID, AnEnumInfo{TRIGlogic});
    EXPECT_EQ(pass(), Events{});
    EXPECT_EQ(selector->getSelection(), TRIGlogic);
    EXPECT_FALSE(logic->isActive());
    selector->activate();
    EXPECT_EQ(pass(), (Events{"logic:on", "logic:update"}));
}

TEST_F(TriggerSelectorTest, NestedSelectorsSwitchTheLeafTypesAndKeysAreTheSharedIntegers)
{
    static AnEnumInfo mainType{0}, pulseClass{0};
    rtlMapperHelper->receiveDataInto(SELECTION_ID, &mainType, sizeof mainType, RTL_RESET_ACQ);
    rtlMapperHelper->receiveDataInto(0x300007, &pulseClass, sizeof pulseClass, RTL_RESET_ACQ);
    constexpr uint32_t TRIGglitch = 0x008C8004u, TRIGrunt = 0x008F0004u;
    auto* glitch = new PlainType("glitch", 0.0);
    auto* runt = new PlainType("runt", 0.0);
    auto* pulses = new TriggerTypeSelector(5);
    pulses->attachToInfo(&pulseClass);
    pulses->addSubtype(TRIGglitch, glitch);
    pulses->addSubtype(TRIGrunt, runt);
    auto* edge = new PlainType("edge", 0.0);
    auto* top = new TriggerTypeSelector(5);
    top->attachToInfo(&mainType);
    top->addSubtype(TRIGedge, edge);
    top->addSubtype(TRIGpulse, pulses);
    top->hookup();
    TheAcqConsFuncDataDispatcher.optimize();
    EXPECT_EQ(intObjects->forInt(TRIGglitch), intObjects->insert(TRIGglitch));

    top->activate();
    receive(SELECTION_ID, AnEnumInfo{TRIGpulse});
    receive(0x300007, AnEnumInfo{TRIGrunt});
    EXPECT_EQ(pass(), (Events{"runt:on", "runt:update"}));
    receive(SELECTION_ID, AnEnumInfo{TRIGedge});
    EXPECT_EQ(pass(), (Events{"runt:off", "edge:on", "edge:update"}));
    EXPECT_FALSE(pulses->isActive());
    // The pulse class changes while pulse is not selected: nothing switches.
    receive(0x300007, AnEnumInfo{TRIGglitch});
    EXPECT_EQ(pass(), Events{});
    receive(SELECTION_ID, AnEnumInfo{TRIGpulse});
    EXPECT_EQ(pass(), (Events{"edge:off", "glitch:on", "glitch:update"}));
}

TEST_F(TriggerSelectorTest, DuplicateKeysUnknownValuesAndOutOfOrderFlaggingStop)
{
    static AnEnumInfo selection{0};
    rtlMapperHelper->receiveDataInto(SELECTION_ID, &selection, sizeof selection, RTL_RESET_ACQ);
    auto* selector = fwtest::keptForGood(new TriggerTypeSelector(3));   // selectors live on
    selector->attachToInfo(&selection);
    selector->addSubtype(TRIGedge, new PlainType("edge", 0.0));
    EXPECT_TRUE(maptest::assertsWith(
        "Assertion failed: !subsystems.contains(key), file ../src/TriggerTypeSelector, line 276",
        [selector] { selector->addSubtype(TRIGedge, new PlainType("again", 0.0)); }));
    selection.value = TRIGvideoType;
    EXPECT_TRUE(maptest::assertsWith(
        "Assertion failed: subsystems.contains(&keyObj), file ../src/TriggerTypeSelector, line 233",
        [selector] { selector->refreshSelection(); }));

    // A subtype whose programming flags the selection's reaction again (an earlier
    // priority) is refused by the dispatcher.
    class Refeeding : public TriggerTypeImplementor {
    public:
        double timeSkew() override { return 0.0; }
        int32_t timeInterpolator() override { return 0; }

    protected:
        void doUpdate() override { rtlMapperHelper->publishChange(SELECTION_ID); }
    };
    auto* pulse = new PlainType("pulse", 0.0);
    fwtest::keepForGood(pulse->getImplementor());   // implementors are never destroyed
    pulse->setImplementor(new Refeeding());
    selector->addSubtype(TRIGpulse, pulse);
    selector->hookup();
    TheAcqConsFuncDataDispatcher.optimize();
    selector->activate();
    receive(SELECTION_ID, AnEnumInfo{TRIGpulse});
    EXPECT_TRUE(maptest::assertsWith(
        "Assertion failed: currentConsFuncIndex < *consFuncIndex, file ../src/acqRtlData.cpp, line 405",
        [] { TheAcqConsFuncDataDispatcher.runConsFuncs(); }));
}

TEST(TriggerTypeImplementorSkew, ChannelsLagByTheirConstantLessThePathSkewAuxAndLineAreFixed)
{
    // Four different gain ranges, so each channel's path skew differs.
    const int ranges[4] = {0, 1, 6, 9};
    for (int ch = 0; ch < 4; ++ch)
        Paths[ch].state->gainRange = static_cast<decltype(Paths[ch].state->gainRange)>(ranges[ch]);
    auto path = [&](int ch) { return timeSkewTable[ranges[ch]]; };
    struct Case {
        uint32_t source;
        double main, delayed, quick;
    } cases[] = {
        {WFMch1, 0.0 - path(0), 0.0 - path(0), -path(0)},
        {WFMch2, 1.7e-11 - path(1), 2.1e-11 - path(1), -path(1)},
        {WFMch3, -3e-11 - path(2), 1.3e-11 - path(2), -path(2)},
        {WFMch4, 3.3e-11 - path(3), 6.9e-11 - path(3), -path(3)},
        {AUXtrigSrc, 5.75e-10, 5.48e-10, 0.0},
        {LINEtrigSrc, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.source));
        EXPECT_DOUBLE_EQ(TriggerTypeImplementor::skewForSource(c.source), c.main);
        EXPECT_DOUBLE_EQ(TriggerTypeImplementor::skewForDelaySource(c.source), c.delayed);
        EXPECT_DOUBLE_EQ(TriggerTypeImplementor::skewForQuickSource(c.source), c.quick);
    }
}

namespace {

// The sequencer's hardware side: notes its pass steps and answers the skew as the
// delayed-trigger hardware does (the delayed type's while ON, else the main's).
class RecordingSequencerImpl : public Implementor, public ISequencerImplementor {
public:
    void attachToSequencer(TriggerSequencer* s) override { model = s; }
    IImplementor* asIImplementor() override { return this; }
    double timeSkew(double incoming, ITriggerType* type) override
    {
        return model->getState() == ON ? type->timeSkew() : incoming;
    }
    int32_t timeInterpolator(int32_t incoming, ITriggerType*) override
    {
        return model->getState() == ON ? 1 : incoming;
    }

protected:
    void doActivate() override { events().push_back("seq:on"); }
    void doDeactivate() override { events().push_back("seq:off"); }
    void doUpdate() override
    {
        events().push_back("seq:update " + std::to_string(model->getEventsCount()));
    }

private:
    TriggerSequencer* model = nullptr;
};

class RecordingQualifierImpl : public Implementor, public IQualifierImplementor {
public:
    void attachToQualifier(TriggerQualifier* q) override { model = q; }
    IImplementor* asIImplementor() override { return this; }

protected:
    void doActivate() override { events().push_back("qual:on"); }
    void doDeactivate() override { events().push_back("qual:off"); }
    void doUpdate() override
    {
        events().push_back("qual:update " + std::to_string(model->getMainTimePerDiv()) + " " +
                           std::to_string(model->getHoldoffTime()));
    }

private:
    TriggerQualifier* model = nullptr;
};

}  // namespace

TEST_F(TriggerSelectorTest, TheDelayedTypeFollowsTheDelayedStateInTheSamePass)
{
    static AnEnumInfo state{OFF};
    static CalvixSequencerInfo delay{TRIGdelayByTime, 0, 3, 1e-6f};
    rtlMapperHelper->receiveDataInto(0x30002F, &state, sizeof state, RTL_RESET_ACQ);
    rtlMapperHelper->receiveDataInto(0x300016, &delay, sizeof delay, RTL_RESET_ACQ);
    auto* mainType = new PlainType("main", 1e-9, 0);
    auto* delayedType = new PlainType("delayed", 4e-9, 0);
    auto* mainSeq = new NullTriggerSequencer();
    mainSeq->setType(mainType);
    auto* seq = new TriggerSequencer();
    seq->attachToInfo(&delay);
    seq->attachToState(&state);
    seq->attachToImplementor(new RecordingSequencerImpl());
    seq->setType(delayedType);
    for (IModel* m : std::initializer_list<IModel*>{mainType, delayedType, mainSeq, seq})
        m->hookup();
    TheAcqConsFuncDataDispatcher.optimize();

    mainSeq->activate();
    seq->activate();
    EXPECT_EQ(pass(), (Events{"main:on", "seq:on", "main:update", "seq:update 3"}));
    auto systemSkew = [&] { return seq->timeSkew(mainSeq->timeSkew(0.0, mainType), delayedType); };
    auto systemInterpolator = [&] {
        return seq->timeInterpolator(mainSeq->timeInterpolator(0, mainType), delayedType);
    };
    // OFF: the whole system answers as the main event.
    EXPECT_EQ(systemSkew(), 1e-9);
    EXPECT_EQ(systemInterpolator(), 0);

    receive(0x30002F, AnEnumInfo{ON});
    EXPECT_EQ(pass(), (Events{"delayed:on", "delayed:update", "seq:update 3"}));
    EXPECT_GE(notices->runs, 1);
    EXPECT_EQ(systemSkew(), 4e-9);
    EXPECT_EQ(systemInterpolator(), 1);

    // A delay change while ON activates the already active type again: nothing
    // goes off, the type is reprogrammed and the sequencer hardware updated.
    receive(0x300016, CalvixSequencerInfo{TRIGdelayByTime, 0, 7, 1e-6f});
    EXPECT_EQ(pass(), (Events{"delayed:update", "seq:update 7"}));

    receive(0x30002F, AnEnumInfo{OFF});
    EXPECT_EQ(pass(), (Events{"delayed:off", "seq:update 7"}));
    EXPECT_EQ(systemSkew(), 1e-9);

    // The main event's null sequencer: no delay, and the type goes with it.
    EXPECT_EQ(mainSeq->getDelayTime(), 0.0f);
    EXPECT_EQ(mainSeq->getEventsCount(), 0);
    EXPECT_EQ(mainSeq->getDelayBy(), 0u);
    mainSeq->deactivate();
    EXPECT_EQ(pass(), (Events{"main:off"}));
}

TEST_F(TriggerSelectorTest, TheQualifierHandsEveryRecordChangeToItsImplementor)
{
    static TriggerQualifierInfo info{0, 2.5e-7f, 2.5e-7f, 0};
    static ADoubleInfo tdiv{1e-3};
    static AnEnumInfo mode{0}, type{0};
    rtlMapperHelper->receiveDataInto(0x30002C, &info, sizeof info, RTL_RESET_ACQ);
    rtlMapperHelper->receiveDataInto(0x300039, &tdiv, sizeof tdiv, RTL_RESET_ACQ);
    rtlMapperHelper->receiveDataInto(0x30004A, &mode, sizeof mode, RTL_RESET_ACQ);
    rtlMapperHelper->receiveDataInto(0x30004B, &type, sizeof type, RTL_RESET_ACQ);
    auto attached = [&] {
        auto* q = new TriggerQualifier();
        q->attachToInfo(&info);
        q->attachToMainTimePerDiv(&tdiv);
        q->attachToAcqMode(&mode);
        q->attachToAcqType(&type);
        return q;
    };
    TriggerQualifier* withoutImpl = attached();
    EXPECT_TRUE(maptest::assertsWith("Assertion failed: implAsIImplementor, file ../src/TriggerQualifier, line 205",
                                     [withoutImpl] { withoutImpl->hookup(); }));
    auto* empty = fwtest::keptForGood(new TriggerQualifier());
    EXPECT_TRUE(maptest::assertsWith("Assertion failed: info, file ../src/TriggerQualifier, line 101",
                                     [empty] { empty->getHoldoffTime(); }));
    auto* qualifier = new TriggerQualifier();
    qualifier->attachToInfo(&info);
    qualifier->attachToMainTimePerDiv(&tdiv);
    qualifier->attachToAcqMode(&mode);
    qualifier->attachToAcqType(&type);
    qualifier->attachToImplementor(new RecordingQualifierImpl());
    qualifier->hookup();
    TheAcqConsFuncDataDispatcher.optimize();

    qualifier->activate();
    EXPECT_EQ(pass(), (Events{"qual:on", "qual:update 0.001000 0.000000"}));
    // The time per division alone reaches the implementor as a model change.
    receive(0x300039, ADoubleInfo{2e-2});
    EXPECT_EQ(pass(), (Events{"qual:update 0.020000 0.000000"}));
    qualifier->deactivate();
    receive(0x30002C, TriggerQualifierInfo{0, 1.0f, 1.0f, 0});
    EXPECT_EQ(pass(), (Events{"qual:off"}));
}

TEST_F(TriggerSelectorTest, EveryTriggerItemLandsWholeInItsOwnFactoryRecord)
{
    auto* factory = new CvxTriggerFactory();   // never destroyed, as in the firmware
    factory->makeTriggerSystems();
    factory->hookup();
    TheAcqConsFuncDataDispatcher.optimize();
    // A pattern no other item carries, filling the whole record.
    auto pattern = [](const TriggerReceiver& r) {
        std::vector<unsigned char> bytes(static_cast<std::size_t>(r.size));
        for (int32_t i = 0; i < r.size; ++i)
            bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(r.id + i * 7);
        return bytes;
    };
    for (const TriggerReceiver& r : triggerReceivers) {
        ASSERT_TRUE(CvxTriggerFactory::ownsItem(r.id)) << std::hex << r.id;
        std::vector<unsigned char> sent = pattern(r);
        TheAcqCppNetMgr.handleDataElementSent(r.id, r.size, sent.data());
    }
    // Checked after all deliveries: records that overlapped would have lost theirs.
    for (const TriggerReceiver& r : triggerReceivers) {
        const void* record = factory->recordOf(r.id);
        ASSERT_NE(record, nullptr) << std::hex << r.id;
        EXPECT_EQ(std::memcmp(record, pattern(r).data(), static_cast<std::size_t>(r.size)), 0) << std::hex << r.id;
    }
    EXPECT_FALSE(CvxTriggerFactory::ownsItem(0x300017));
}
