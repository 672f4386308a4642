// The trigger graph's construction and start-up phases. A small derived factory
// notes every call the abstract factory makes of it, so the tests see the order of
// construction, what each event is built from and attached to, the hookup order
// (receivers, the system down the graph, the warehouse) and the startup; the
// hardware factory's graph and its replacement by a second construction follow.
#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "kept_for_good.h"
#include "acqproc_sim.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/implementor.h"
#include "mapper/rtl_mapper_helper.h"
#include "mapper/up_data_sender.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_dtc.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/device_table_preamp.h"
#include "platform/hw/rax_init.h"
#include "platform/tests/run_in_task.h"
#include "serial_trace.h"
#include "trigger/abstract_trigger_factory.h"
#include "trigger/cvx_comparator_warehouse.h"
#include "trigger/cvx_trigger_calibrator.h"
#include "trigger/edge_type.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_factory.h"
#include "trigger/trigger_sequencers.h"
#include "trigger/trigger_system.h"

using Calls = std::vector<std::string>;

namespace {

// Delivered as the request value in the startup test; a delivery of 0 follows each one to end the
// request.
constexpr uint32_t START = 0x002B4004u;
// These four are ids expected on the immediate up queue, not ids that are received. The two main
// ones are event 0's answers and the two delayed ones event 1's.
constexpr int32_t trigMgr_mainTriggerInit50 = 0x00DD00F0;
constexpr int32_t trigMgr_delayedTriggerInit50 = 0x00D5C0F0;
constexpr int32_t trigMgr_mainTriggerForced = 0x00DCC070;
constexpr int32_t trigMgr_delayedTriggerForced = 0x00D58070;

std::mutex callLock;
// Hands out the list without locking, so callLock must already be held. The mutex is not
// recursive, so note() and takeCalls() cannot be called while holding it.
Calls& calls()
{
    static Calls c;
    return c;
}
void note(const std::string& call)
{
    std::lock_guard<std::mutex> hold(callLock);
    calls().push_back(call);
}
// Swaps the log with an empty one, so each expectation sees just the calls noted since the
// previous take.
Calls takeCalls()
{
    std::lock_guard<std::mutex> hold(callLock);
    Calls taken;
    taken.swap(calls());
    return taken;
}

// Parameters sent up on the immediate queue.
std::mutex upLock;
std::vector<int32_t> upIds;
void installUpQueues()
{
    // The queues are global and outlast a test, while every fixture construction comes through
    // here. Without the flag, each test would allocate new queues over the old ones.
    static bool made = false;
    if (made)
        return;
    for (int32_t q : {UPQ_IMMEDIATE, UPQ_FAST, UPQ_SLOW})
        UpMapperQueues[q] = new MapperUpDataSender();
    // Keeps the parameter id and drops the other arguments. The fast and slow queues get no
    // callback here, so takeUpIds() reports immediate traffic alone.
    UpMapperQueues[UPQ_IMMEDIATE]->registerReceiveData(
        [](MapperUpDataReceiver*, int32_t id, int32_t, int32_t, const void*) {
            std::lock_guard<std::mutex> hold(upLock);
            upIds.push_back(id);
        });
    UpMapperQueues[UPQ_IMMEDIATE]->registerEndOfTransmission([](MapperUpDataReceiver*) {});
    made = true;
}
std::vector<int32_t> takeUpIds()
{
    std::lock_guard<std::mutex> hold(upLock);
    std::vector<int32_t> taken;
    taken.swap(upIds);
    return taken;
}

// A type that subscribes to one record at hookup and notes what it is asked.
class RecordingType : public ITriggerType {
public:
    // The record is held by address and subscribed to later, in hookup(), so it must outlive this
    // object. TestFactory passes an element of its own typeRecords.
    RecordingType(int16_t indexArg, AnEnumInfo* recordArg) : index(indexArg), record(recordArg) {}
    double timeSkew() override { return 0.0; }
    int32_t timeInterpolator() override { return 0; }
    void setOwner(TriggerEvent* ownerArg) override { owner = ownerArg; }
    void doInit50() override { note(name() + " init50"); }
    void hookup() override
    {
        note(name() + " hookup");
        // Read before this type subscribes, so the test can compare it with the full receiver
        // count and detect a receiver registered too late.
        receiversAtHookup = rtlMapperHelper->dataEntries();
        // The mapper is given the address of a member, so this object must stay alive as long as
        // the dispatcher may run the reaction.
        rtlMapperHelper->subscribeToData(record, &reaction, 0);
    }
    void activate() override { note(name() + " on"); }
    void deactivate() override { note(name() + " off"); }

    std::string name() const { return "type " + std::to_string(index); }
    TriggerEvent* owner = nullptr;
    int32_t receiversAtHookup = -1;

private:
    struct Reaction : ConsFuncObjectInterface {
        void execute() override {}
    } reaction;
    int16_t index;
    AnEnumInfo* record;
};

// Reads the qualifier's records when it is attached: they must be attached first.
class RecordingQualifierImplementor : public Implementor, public virtual IQualifierImplementor {
public:
    void attachToQualifier(TriggerQualifier* qualifier) override
    {
        note("qualifier implementor attached");
        // Copies the four values in the member order of Seen. What is kept is the state at the
        // moment of attachment, so a record attached or filled afterwards would not show up here.
        seen = {qualifier->getHoldoffTime(), qualifier->getMainTimePerDiv(), qualifier->getAcqMode(),
                qualifier->getAcqType()};
    }
    IImplementor* asIImplementor() override { return this; }

    struct Seen {
        float holdoff;
        double timePerDiv;
        uint32_t acqMode;
        uint32_t acqType;
    } seen{};

protected:
    // The activation is the one pass step that is noted. The startup test compares the whole call
    // list exactly, so notes from the other two steps could add entries to it.
    void doActivate() override { note("qualifier implementor on"); }
    void doDeactivate() override {}
    void doUpdate() override {}
};

class RecordingWarehouse : public CvxComparatorWarehouse {
public:
    using CvxComparatorWarehouse::CvxComparatorWarehouse;
    // Does not call the base hookup, so the consumer count in the hookup test contains nothing
    // from the warehouse.
    void hookup() override { note("warehouse hookup"); }
};

// Each override notes its call first and then either delegates to the hardware factory or supplies
// a recording object. The pointers it keeps let a test compare the finished graph with what was
// handed out.
class TestFactory : public TriggerFactory {
public:
    void makeTriggerHelpers() override
    {
        note("helpers");
        // Sampled before the base call, so it shows whether the system was already published when
        // the helpers were requested.
        systemAtHelpers = triggerSystem;
        TriggerFactory::makeTriggerHelpers();
        // Made after the base call so that the recording warehouse is the one left in the global
        // reference. It is built on this factory's channels array, another reason why the factory
        // is kept alive.
        warehouse = new RecordingWarehouse(channels);
        trigComparatorWarehouse = warehouse;
    }
    void makeDataReceivers() override
    {
        note("receivers");
        // Taken before the first receiver is registered. If it equals the count from before
        // hookup(), nothing subscribed ahead of the receivers.
        consumersAtReceivers = TheAcqConsFuncDataDispatcher.getConsFuncCount();
        struct Receiver {
            int32_t id;
            void* record;
            uint32_t size;
        } receivers[] = {
            {trigitem::statusStart, &statusStart, sizeof statusStart},
            {trigitem::delayedState, &delayedState, sizeof delayedState},
            {trigitem::triggerQualifier, &triggerQualifier, sizeof triggerQualifier},
            {trigitem::mainTimePerDiv, &mainTimePerDiv, sizeof mainTimePerDiv},
            {trigitem::horizAcqMode, &horizAcqMode, sizeof horizAcqMode},
            {trigitem::acqMgrAcqType, &acqMgrAcqType, sizeof acqMgrAcqType},
            {trigitem::mainTriggerInit50, &mainTriggerInit50, sizeof mainTriggerInit50},
            {trigitem::internalInit50, &internalInit50, sizeof internalInit50},
            {trigitem::internalInit50Change, &internalInit50Change, sizeof internalInit50Change},
            {trigitem::mainTriggerForced, &mainTriggerForced, sizeof mainTriggerForced},
            {trigitem::delayedTriggerInit50, &delayedTriggerInit50, sizeof delayedTriggerInit50},
            {trigitem::delayedTriggerForced, &delayedTriggerForced, sizeof delayedTriggerForced},
            {trigitem::mainEdgeSource, &typeRecords[0], sizeof typeRecords[0]},
            {trigitem::delayEdgeSource, &typeRecords[1], sizeof typeRecords[1]},
        };
        // Each receiver is given the address of a member of this factory, and deliveries land
        // there, so destroying the factory would leave the mapper with dangling pointers.
        for (const Receiver& r : receivers)
            receiveDataInto(static_cast<uint32_t>(r.id), r.record, r.size, RTL_RESET_ASYNC);
        // Comes to 14 for the table above. The hookup test compares it directly with the mapper's
        // total, which works because the ids are distinct and the fixture initialises the mapper
        // support for each test.
        receiverCount = static_cast<int32_t>(sizeof receivers / sizeof receivers[0]);
    }
    IQualifierImplementor* makeQualifierImplementor() override
    {
        note("qualifier implementor");
        qualifierImplementor = new RecordingQualifierImplementor();
        return qualifierImplementor;
    }
    ITriggerType* makeTriggerTypeOn(int16_t index) override
    {
        note("type " + std::to_string(index));
        // The index selects both the slot and the record. Both arrays have two elements, so it
        // must be 0 or 1, which numberOfEvents() provides for.
        types[index] = new RecordingType(index, &typeRecords[index]);
        return types[index];
    }
    int16_t numberOfEvents() override
    {
        note("numberOfEvents");
        // Must agree with the two-element arrays below and with the choice between two sequence
        // ids in makeTriggerEventOn().
        return 2;
    }
    ITriggerCalibrator* makeCalibrator() override
    {
        note("calibrator");
        // The construction test expects no such note and still finds a calibrator, since that
        // comes from the helper step.
        return nullptr;
    }
    AbstractTriggerSequencer* makeSequencerOn(int16_t index) override
    {
        note("sequencer " + std::to_string(index));
        sequencers[index] = new NullTriggerSequencer();
        return sequencers[index];
    }
    // As the hardware factory does: the events named 45 and 46 afterwards.
    TriggerEvent* makeTriggerEventOn(int16_t index) override
    {
        note("event " + std::to_string(index));
        // The base call asks this object for the sequencer and the type in turn, which is why
        // "sequencer 0" and "type 0" follow "event 0" in the log. The event arrives with its index
        // as sequence id, and that is saved before being replaced.
        TriggerEvent* event = TriggerFactory::makeTriggerEventOn(index);
        builtSequenceIds[index] = event->getSequenceId();
        event->setSequenceId(index == 0 ? TRIG_SEQ_MAIN : TRIG_SEQ_DELAYED);
        return event;
    }

    ChannelTriggerInfo channels[4]{};
    AnEnumInfo typeRecords[2]{};
    RecordingType* types[2]{};
    AbstractTriggerSequencer* sequencers[2]{};
    // Starts at -1 so that an event that was not built cannot be mistaken for index 0.
    int32_t builtSequenceIds[2] = {-1, -1};
    RecordingQualifierImplementor* qualifierImplementor = nullptr;
    RecordingWarehouse* warehouse = nullptr;
    TriggerSystem* systemAtHelpers = nullptr;
    int32_t consumersAtReceivers = -1;
    int32_t receiverCount = 0;
};

// Board, simulator and device initialisation happen once per process, while the net manager and
// model support are initialised again for each test. The two takes come last, to discard what
// earlier tests or the set-up itself left in the logs.
class TriggerFactoryTest : public ::testing::Test {
protected:
    TriggerFactoryTest()
    {
        static bool registers = false;
        if (!registers) {
            hwtest::prepareBoard();
            acqprocSimInstall();
            acqprocSimReset();
            for (const RaxDevice* device : {&GTL, &BTL, &DTC, &Preamp, &DAC})
                raxRequireInitOf(device);
            registers = true;
        }
        installUpQueues();
        acqCppNetMgrInit(nullptr);
        acqModelSupportInit();
        takeCalls();
        takeUpIds();
    }

    // Returns the state in which the task ended. The tests expect 0 when the function returns and
    // 1 when an assertion stops it.
    static int inTask(std::function<void()> fn) { return fwtest::runInTaskState(std::move(fn)); }
    static bool pass() { return inTask([] { TheAcqConsFuncDataDispatcher.runConsFuncs(); }) == 0; }
    template <typename T>
    static void receive(int32_t identifier, T value)
    {
        // The size sent is that of T, so callers must pass the record's own type, such as
        // AnEnumInfo, and not a bare integer.
        TheAcqCppNetMgr.handleDataElementSent(identifier, sizeof value, &value);
    }
    // A factory whose graph lives as long as the firmware's would.
    static TestFactory* builtFactory()
    {
        auto* factory = new TestFactory();
        // The records are filled before the graph is built because the qualifier implementor reads
        // them as soon as it is attached.
        factory->triggerQualifier = {0, 3e-6f, 3e-6f, 0};
        factory->mainTimePerDiv = {0.25};
        factory->horizAcqMode = {0x000A0004u};
        factory->acqMgrAcqType = {0x006B0004u};
        // EXPECT is needed here, since the fatal ASSERT macros can be used only in functions
        // returning void.
        EXPECT_EQ(inTask([factory] { factory->makeTriggerSystems(); }), 0);
        return factory;
    }
};

TEST_F(TriggerFactoryTest, TheSystemComesFirstWithItsQualifierThenTheEventsInIndexOrderThenTheHelpers)
{
    TestFactory* factory = builtFactory();
    EXPECT_EQ(takeCalls(), (Calls{"qualifier implementor", "qualifier implementor attached", "numberOfEvents",
                                  "event 0", "sequencer 0", "type 0", "event 1", "sequencer 1", "type 1",
                                  "helpers"}))
        << "the calibrator is the helpers' to make";

    ASSERT_NE(triggerSystem, nullptr);
    EXPECT_EQ(factory->systemAtHelpers, triggerSystem) << "published before the helpers are made";
    ASSERT_NE(triggerSystem->getQualifier(), nullptr);
    // The implementor came last, onto a qualifier with all four records.
    const RecordingQualifierImplementor::Seen& seen = factory->qualifierImplementor->seen;
    EXPECT_EQ(seen.holdoff, 3e-6f);
    EXPECT_EQ(seen.timePerDiv, 0.25);
    EXPECT_EQ(seen.acqMode, 0x000A0004u);
    EXPECT_EQ(seen.acqType, 0x006B0004u);

    for (int16_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        TriggerEvent* event = triggerSystem->getTriggerEvent(i);
        ASSERT_NE(event, nullptr);
        // The base numbering is the index, 0 then 1; the main and delayed ids are put on
        // afterwards.
        EXPECT_EQ(factory->builtSequenceIds[i], i);
        EXPECT_EQ(event->getSequencer(), factory->sequencers[i]);
        EXPECT_EQ(event->getType(), static_cast<ITriggerType*>(factory->types[i]));
        EXPECT_EQ(factory->types[i]->owner, event);
    }
    EXPECT_EQ(triggerSystem->getTriggerEvent(2), nullptr);
    EXPECT_NE(dynamic_cast<CvxTriggerCalibrator*>(triggerCalibrator), nullptr);
    EXPECT_EQ(trigComparatorWarehouse, factory->warehouse);
}

TEST_F(TriggerFactoryTest, HookupRegistersEveryReceiverBeforeAnySubscriptionAndTheWarehouseLast)
{
    TestFactory* factory = builtFactory();
    // Discards the construction calls, so that the list below starts at hookup.
    takeCalls();
    const int32_t consumersBefore = TheAcqConsFuncDataDispatcher.getConsFuncCount();
    // A subscription to a datum without a receiver would stop the task.
    ASSERT_EQ(inTask([factory] { factory->hookup(); }), 0);
    EXPECT_EQ(takeCalls(), (Calls{"receivers", "type 0 hookup", "type 1 hookup", "warehouse hookup"}));
    EXPECT_EQ(factory->consumersAtReceivers, consumersBefore);
    EXPECT_GT(TheAcqConsFuncDataDispatcher.getConsFuncCount(), consumersBefore);
    for (RecordingType* type : factory->types)
        EXPECT_EQ(type->receiversAtHookup, factory->receiverCount) << type->name();
}

TEST_F(TriggerFactoryTest, StartupActivatesTheSystemAndEachEventAnswersItsOwnProtocolRecords)
{
    TestFactory* factory = builtFactory();
    ASSERT_EQ(inTask([factory] { factory->hookup(); }), 0);
    // Follows the last subscription and precedes the first pass.
    TheAcqConsFuncDataDispatcher.optimize();
    takeCalls();
    EXPECT_FALSE(triggerSystem->isActive());
    ASSERT_EQ(inTask([factory] { factory->startup(); }), 0);
    // The types note their activation directly, but an implementor is switched on by the
    // dispatcher's pass. Without this pass the qualifier entry would be absent from the list.
    ASSERT_TRUE(pass());
    EXPECT_TRUE(triggerSystem->isActive());
    EXPECT_EQ(takeCalls(), (Calls{"type 0 on", "type 1 on", "qualifier implementor on"}));

    // Event 0 holds four protocol records, event 1 two.
    struct Case {
        // The item delivered, the init50 calls it should cause, and the one id that should go up.
        // For example, internalInit50 reaches type 0 but is answered under the main init50 id, and
        // a forced trigger is answered without any init50 call.
        int32_t item;
        Calls seen;
        int32_t answered;
    } cases[] = {
        {trigitem::mainTriggerInit50, {"type 0 init50"}, trigMgr_mainTriggerInit50},
        {trigitem::internalInit50, {"type 0 init50"}, trigMgr_mainTriggerInit50},
        {trigitem::mainTriggerForced, {}, trigMgr_mainTriggerForced},
        {trigitem::delayedTriggerInit50, {"type 1 init50"}, trigMgr_delayedTriggerInit50},
        {trigitem::delayedTriggerForced, {}, trigMgr_delayedTriggerForced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item));
        receive(c.item, AnEnumInfo{START});
        ASSERT_TRUE(pass());
        Calls init50s;
        // A pass may also note types going on or off, so just the init50 entries are compared.
        for (const std::string& call : takeCalls())
            if (call.find("init50") != std::string::npos)
                init50s.push_back(call);
        EXPECT_EQ(init50s, c.seen);
        const std::vector<int32_t> ids = takeUpIds();
        // Needed because the loop below would pass on an empty list. The number of answers is left
        // open, but each must carry the expected id.
        ASSERT_FALSE(ids.empty());
        for (int32_t id : ids)
            EXPECT_EQ(id, c.answered);
        // Back to no request (a finished search reapplies the settings).
        receive(c.item, AnEnumInfo{0});
        ASSERT_TRUE(pass());
        // The pass that ends the request may produce calls and parameters of its own, which must
        // not count towards the next case.
        takeCalls();
        takeUpIds();
    }
}

TEST_F(TriggerFactoryTest, TheHardwareFactoryBuildsTheMainAndDelayedEventsAndASecondBuildReplacesEveryReference)
{
    CvxTriggerFactory* first = makeTriggerFactory();
    EXPECT_EQ(trigFactory, first);
    ASSERT_EQ(inTask([first] { first->makeTriggerSystems(); }), 0);
    // Saved now because the second build overwrites these globals.
    TriggerSystem* firstSystem = triggerSystem;
    ITriggerCalibrator* firstCalibrator = triggerCalibrator;
    CvxComparatorWarehouse* firstWarehouse = trigComparatorWarehouse;
    // The first build lives on, as on the board, once the second replaces every reference.
    for (const void* kept : {static_cast<const void*>(firstSystem), static_cast<const void*>(firstCalibrator),
                             static_cast<const void*>(firstWarehouse)})
        fwtest::keepForGood(kept);
    ASSERT_NE(firstSystem, nullptr);
    EXPECT_NE(dynamic_cast<CvxTriggerCalibrator*>(firstCalibrator), nullptr);
    EXPECT_NE(firstWarehouse, nullptr);

    TriggerEvent* main = firstSystem->getTriggerEvent(0);
    TriggerEvent* delayed = firstSystem->getTriggerEvent(1);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(delayed, nullptr);
    EXPECT_EQ(firstSystem->getTriggerEvent(2), nullptr);
    EXPECT_EQ(main->getSequenceId(), TRIG_SEQ_MAIN);
    EXPECT_EQ(delayed->getSequenceId(), TRIG_SEQ_DELAYED);
    // The main event has no delay stage of its own and gets a null sequencer; the delayed event
    // uses the factory's delaySequencer.
    EXPECT_NE(dynamic_cast<NullTriggerSequencer*>(main->getSequencer()), nullptr);
    EXPECT_EQ(delayed->getSequencer(), static_cast<AbstractTriggerSequencer*>(first->delaySequencer));
    EXPECT_EQ(main->getType(), static_cast<ITriggerType*>(first->mainSelector));
    EXPECT_EQ(delayed->getType(), static_cast<ITriggerType*>(first->delayEdgeModel));
    EXPECT_NE(first->delayEdgeModel, first->mainEdgeModel);

    // Events and sequencers beyond the two are assertion failures.
    EXPECT_EQ(inTask([first] { first->makeTriggerEventOn(2); }), 1);
    EXPECT_EQ(inTask([first] { first->makeSequencerOn(2); }), 1);

    CvxTriggerFactory* second = makeTriggerFactory();
    ASSERT_EQ(inTask([second] { second->makeTriggerSystems(); }), 0);
    EXPECT_EQ(trigFactory, second);
    // Comparing addresses is meaningful because the first objects are still alive; freed memory
    // could be reused and give equal pointers.
    EXPECT_NE(triggerSystem, firstSystem);
    EXPECT_NE(triggerCalibrator, firstCalibrator);
    EXPECT_NE(trigComparatorWarehouse, firstWarehouse);
    // Checks inside the new graph as well: its delayed event must refer to the second factory's
    // model, not the first's.
    EXPECT_EQ(triggerSystem->getTriggerEvent(1)->getType(), static_cast<ITriggerType*>(second->delayEdgeModel));
}

}  // namespace
