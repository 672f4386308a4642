// The trigger system and its events in the acquisition executor's pass: the status
// table over the trigger logic's latches, comparator leases moving with sources and
// activations, the init-50 and forced-trigger protocols with the database, the
// autoset task's period measurement, whose refresh comes with a pass, and the
// init-50 exchange with a requester in another task.
#include <gtest/gtest.h>

#include "kept_for_good.h"
#include "diagnostics/cal_const_store.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "acq_trigger_sim.h"
#include "acqproc_sim.h"
#include "acquisition/acq_engine_core.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/db_handshake.h"
#include "mapper/immediate_q_access.h"
#include "mapper/rtl_mapper_helper.h"
#include "mapper/up_data_sender.h"
#include "paramdb/isdb_facade.h"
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
#include "taskLib.h"
#include "trigger/cvx_sequencer_implementors.h"
#include "trigger/edge_type.h"
#include "trigger/trig_status.h"
#include "trigger/trig_supervisor.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_facade.h"
#include "trigger/trigger_factory.h"
#include "trigger/trigger_ipc.h"
#include "trigger/trigger_level.h"
#include "trigger/trigger_sequencers.h"
#include "trigger/trigger_status.h"
#include "trigger/trigger_system.h"
#include "trigger_sim.h"
#include "trigger_status_sim.h"

using namespace trigenum;
using namespace trigstatus;
using Events = std::vector<std::string>;

namespace {

// Latched status bits of the trigger logic as the board sets them.
constexpr uint32_t MTRIGPK = 0x02, DTRIGPK = 0x04, EPTHO = 0x20;

// One log shared by every RecordingEdge of the process, so the order of entries across the main
// and the delayed edge is kept. It outlives the tests: the fixture's constructor and each pass()
// empty it.
std::vector<std::string>& events()
{
    static std::vector<std::string> e;
    return e;
}

// Stands in for the hardware side of an edge type and logs each call as "name:on", "name:off" or
// "name:update". A whole-system refresh can then be checked as a list, for instance {"main:off",
// "main:on", "main:update"}. Skew and selector are fixed at 0, so anything else a test sees from
// the system was added above the implementor.
class RecordingEdge : public EdgeImplementor {
public:
    explicit RecordingEdge(std::string n) : name(std::move(n)) {}
    double timeSkew() override { return 0.0; }
    int32_t timeInterpolator() override { return 0; }

protected:
    void doActivate() override { events().push_back(name + ":on"); }
    void doDeactivate() override { events().push_back(name + ":off"); }
    void doUpdate() override { events().push_back(name + ":update"); }

private:
    std::string name;
};

// What went up, per queue: identifier and value (as a long or a float), -1 the end
// of a transaction.
struct Up {
    int32_t id;
    // Raw 32 bits, so enumerators and floats share one record and compare exactly. A float is
    // expected through floatBits(), not through a numeric conversion.
    uint32_t bits;
    bool operator==(const Up& o) const { return id == o.id && bits == o.bits; }
};
constexpr Up kEot{-1, 0};
Up enumUp(uint32_t id, uint32_t value) { return {static_cast<int32_t>(id), value}; }
// Guards upValues: senders run in whichever task closes the transaction, such as the autoset task,
// while the test's task is taking entries out.
std::mutex upLock;
std::map<int32_t, std::vector<Up>> upValues;

// The queues are process-wide and made once. A later call returns at once, so the receivers are
// not registered a second time and no value is recorded twice.
void installUpQueues()
{
    static bool made = false;
    if (made)
        return;
    for (int32_t q : {UPQ_IMMEDIATE, UPQ_FAST, UPQ_SLOW}) {
        UpMapperQueues[q] = new MapperUpDataSender();
        // The receiver is no object, only the queue's number dressed up as a pointer, and it must
        // never be dereferenced. Adding 1 keeps a queue numbered 0 from giving a null pointer;
        // both callbacks subtract the 1 again to find the key in upValues.
        UpMapperQueues[q]->registerReceiver(reinterpret_cast<MapperUpDataReceiver*>(static_cast<intptr_t>(q + 1)));
        UpMapperQueues[q]->registerReceiveData(
            [](MapperUpDataReceiver* r, int32_t id, int32_t, int32_t size, const void* data) {
                uint32_t bits = 0;
                // Only four-byte values are kept. Data of another size is still recorded under its
                // identifier, but with bits 0.
                if (size == 4)
                    std::memcpy(&bits, data, 4);
                std::lock_guard<std::mutex> hold(upLock);
                upValues[static_cast<int32_t>(reinterpret_cast<intptr_t>(r)) - 1].push_back({id, bits});
            });
        UpMapperQueues[q]->registerEndOfTransmission([](MapperUpDataReceiver* r) {
            std::lock_guard<std::mutex> hold(upLock);
            upValues[static_cast<int32_t>(reinterpret_cast<intptr_t>(r)) - 1].push_back(kEot);
        });
    }
    made = true;
}

// Takes the entries out as well as returning them, so each call shows only what went up since the
// one before. A check that calls it twice finds the second result empty unless something was sent
// in between.
std::vector<Up> upTaken(int32_t q)
{
    std::lock_guard<std::mutex> hold(upLock);
    std::vector<Up> all;
    all.swap(upValues[q]);
    return all;
}

uint32_t floatBits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// A check-point view answering the enumerators set in it.
class EnumView : public IsdbFacade {
public:
    EnumView() : IsdbFacade(nullptr, ISDB_CHECKPOINT_ACCESS_WORD) {}
    // The error behaviour asked for plays no part: an enumerator the test did not set gives the
    // caller's default. A test therefore sets only the parameters that matter to it.
    uint32_t getEnum(uint32_t paramId, dbErrorBehavior, uint32_t dflt) override
    {
        auto it = enums.find(paramId);
        return it == enums.end() ? dflt : it->second;
    }
    std::map<uint32_t, uint32_t> enums;
};

int32_t folded() { return triggerStatusFromGTL(); }

// Every record of a system with one edge type per event, received as the trigger
// items; static: the dispatcher keeps the receivers.
struct Records {
    // Both events start on channel 1 with levels of opposite sign, 0.5 and -0.5, so a posted level
    // tells which event answered. The requests start at DONE and the delayed state at OFF, so
    // nothing is pending after build().
    AnEnumInfo mainSource{WFMch1};
    TriggerEdgeInfo mainEdge{TRIGdc, TRIGslopePositive};
    AFloatInfo mainLevel{0.5f};
    AnEnumInfo delaySource{WFMch1};
    TriggerEdgeInfo delayEdge{TRIGdc, TRIGslopePositive};
    AFloatInfo delayLevel{-0.5f};
    AnEnumInfo mainInit50{DONE};
    AnEnumInfo delayedInit50{DONE};
    AnEnumInfo internalInit50{DONE};
    AnEnumInfo internalInit50Change{OFF};
    AnEnumInfo mainForced{DONE};
    AnEnumInfo delayedForced{DONE};
    AnEnumInfo delayedState{OFF};
    AnEnumInfo statusStart{OFF};
    TriggerQualifierInfo qualifier{0, 0.0f, 0.0f, TRIGnormal};
    ADoubleInfo timePerDiv{1e-6};
    AnEnumInfo acqMode{0};
    AnEnumInfo acqType{0};
    CalvixSequencerInfo sequencer{0x00300004u, 0, 0, 0.0f};
};

class TriggerSystemTest : public ::testing::Test {
protected:
    TriggerSystemTest()
    {
        // The devices and the simulators are set up before the net manager and the model support,
        // and all of it before build() makes any model. Each test thereby starts with a fresh
        // dispatcher, although the process keeps its globals.
        trigtest::prepareTriggerDevices();
        acqTriggerSimInstall();
        triggerSimReset();
        trigHardwareReady = false;   // no searches: a comparator's 50 % level is what it holds
        installUpQueues();
        // upValues is not part of the fixture, so whatever the test before left in it is thrown
        // away here.
        for (int32_t q : {UPQ_IMMEDIATE, UPQ_FAST, UPQ_SLOW})
            upTaken(q);
        events().clear();
        acqCppNetMgrInit(nullptr);
        acqModelSupportInit();
        // The check-point view is a global pointer that now leads to a member of this fixture. The
        // destructor has to put the old one back, or the pointer would outlive the object.
        savedCheckPoint = dbCheckPoint;
        dbCheckPoint = &checkPoint;
        triggerSystem = nullptr;
    }
    ~TriggerSystemTest() override
    {
        dbCheckPoint = savedCheckPoint;
        // Only the pointer is cleared. The graph made by build() is not deleted, since the
        // dispatcher still holds its consumer functions and receivers.
        triggerSystem = nullptr;
        trigHardwareReady = false;
    }

    // The graph: both events with an edge type, the delayed one behind its
    // sequencer; hooked up and switched on.
    void build(Records& r)
    {
        // Ties an item's identifier to the memory of a record: what receive() later sends under
        // that identifier is written there. The size must match the record, which is why the edge
        // items give 8 and the plain enumerators 4.
        auto item = [](int32_t id, void* record, unsigned long size, RtlResetLevels level) {
            rtlMapperHelper->receiveDataInto(id, record, size, level);
        };
        item(trigitem::mainEdgeSource, &r.mainSource, 4, RTL_RESET_ACQ);
        item(trigitem::mainEdge, &r.mainEdge, 8, RTL_RESET_ACQ);
        item(trigitem::mainTriggerLevel, &r.mainLevel, 4, RTL_RESET_ASYNC);
        item(trigitem::delayEdgeSource, &r.delaySource, 4, RTL_RESET_ACQ);
        item(trigitem::delayEdge, &r.delayEdge, 8, RTL_RESET_ACQ);
        item(trigitem::delayTriggerLevel, &r.delayLevel, 4, RTL_RESET_ASYNC);
        item(trigitem::mainTriggerInit50, &r.mainInit50, 4, RTL_RESET_ASYNC);
        item(trigitem::delayedTriggerInit50, &r.delayedInit50, 4, RTL_RESET_ASYNC);
        item(trigitem::internalInit50, &r.internalInit50, 4, RTL_RESET_ASYNC);
        item(trigitem::internalInit50Change, &r.internalInit50Change, 4, RTL_RESET_ASYNC);
        item(trigitem::mainTriggerForced, &r.mainForced, 4, RTL_RESET_ASYNC);
        item(trigitem::delayedTriggerForced, &r.delayedForced, 4, RTL_RESET_ASYNC);
        item(trigitem::delayedState, &r.delayedState, 4, RTL_RESET_ACQ);
        item(trigitem::statusStart, &r.statusStart, 4, RTL_RESET_ASYNC);
        item(trigitem::triggerQualifier, &r.qualifier, sizeof r.qualifier, RTL_RESET_ACQ);
        item(trigitem::mainTimePerDiv, &r.timePerDiv, 8, RTL_RESET_ACQ);
        item(trigitem::horizAcqMode, &r.acqMode, 4, RTL_RESET_ACQ);
        item(trigitem::acqMgrAcqType, &r.acqType, 4, RTL_RESET_ACQ);
        item(trigitem::delaySequencer, &r.sequencer, sizeof r.sequencer, RTL_RESET_ACQ);
        // The four channels' items have consecutive identifiers, so channel 3 (ch = 2) is
        // ch1TriggerInfo + 2.
        for (int32_t ch = 0; ch < 4; ++ch)
            item(trigitem::ch1TriggerInfo + ch, &channels[ch], sizeof channels[ch], RTL_RESET_ACQ);
        trigCompWarehouse = fwtest::keptForGood(new TriggerCompWarehouse(channels));   // warehouses live on
        trigCompWarehouse->hookup();

        // The type and its level are given the same source record. One received source therefore
        // reaches both, and the level's lease moves together with the edge.
        mainEdge = edgeModel(&r.mainSource, &r.mainEdge, &r.mainLevel, TRIG_ALLOC_MAIN, "main");
        delayEdge = edgeModel(&r.delaySource, &r.delayEdge, &r.delayLevel, TRIG_ALLOC_DELAYED, "delayed");
        auto* qualifier = new TriggerQualifier();
        qualifier->attachToInfo(&r.qualifier);
        qualifier->attachToMainTimePerDiv(&r.timePerDiv);
        qualifier->attachToAcqMode(&r.acqMode);
        qualifier->attachToAcqType(&r.acqType);
        qualifier->attachToImplementor(new CvxQualifierImplementor());
        mainEvent = new TriggerEvent(TRIG_SEQ_MAIN, mainEdge);
        mainEvent->attachToInit50(&r.mainInit50);
        mainEvent->attachToInit50Internal(&r.internalInit50);
        mainEvent->attachToInit50InternalChange(&r.internalInit50Change);
        mainEvent->attachToTriggerForced(&r.mainForced);
        auto* sequencer = new TriggerSequencer();
        sequencer->attachToInfo(&r.sequencer);
        // The same delayed-state record goes to the sequencer here and to the system below, so one
        // received ON or OFF switches both.
        sequencer->attachToState(&r.delayedState);
        sequencer->attachToImplementor(new CvxSequencerImplementor());
        delayedEvent = new TriggerEvent();
        delayedEvent->setSequenceId(TRIG_SEQ_DELAYED);
        delayedEvent->setSequencer(sequencer);
        delayedEvent->setType(delayEdge);
        delayedEvent->attachToInit50(&r.delayedInit50);
        delayedEvent->attachToTriggerForced(&r.delayedForced);
        system = new TriggerSystem();
        system->setNumberOfEvents(2);
        system->setTriggerEvent(0, mainEvent);
        system->setTriggerEvent(1, delayedEvent);
        system->setQualifier(qualifier);
        system->attachToStatus(&r.statusStart);
        system->attachToDelayedState(&r.delayedState);
        // The order counts: hookup() registers the consumer functions, optimize() works on the
        // finished registrations, and activate() flags work that the closing pass() carries out.
        // On return the main level already holds its comparator, which the lease tests assert
        // straight away. A consumer function of a test's own has to be added before build() for
        // the same reason.
        system->hookup();
        triggerSystem = system;
        TheAcqConsFuncDataDispatcher.optimize();
        system->activate();
        pass();
    }
    // The rule decides which comparator the level may lease for a source: on channel 1,
    // TRIG_ALLOC_MAIN and TRIG_ALLOC_DELAYED lead to different ones, so both events can watch the
    // same channel.
    EdgeTypeModel* edgeModel(AnEnumInfo* source, TriggerEdgeInfo* edge, AFloatInfo* level, int32_t rule,
                             const char* name)
    {
        auto* model = new EdgeTypeModel();
        model->attachToSource(source);
        model->attachToInfo(edge);
        auto* levelModel = new TriggerLevelModel(rule);
        levelModel->attachToSource(source);
        levelModel->attachToLevel(level);
        model->setLevelModel(levelModel);
        model->setEdgeImplementor(new RecordingEdge(name));
        return model;
    }

    // One settings transaction's pass in a task, as the executor runs it.
    Events pass(int expectedState = 0)
    {
        // Cleared first, so the returned list holds the edge calls of this pass alone.
        events().clear();
        // Run in a task of its own so that a failed assertion in the dispatcher stops that task
        // and not the test. 0 is the result of a pass that ran to its end; the refusal test
        // expects 1.
        EXPECT_EQ(fwtest::runInTaskState([] { TheAcqConsFuncDataDispatcher.runConsFuncs(); }), expectedState);
        return events();
    }
    // Only delivers the value; the models act on it at the next pass(), so several items can be
    // received and applied together. The size sent is that of T, so the caller must pass the
    // item's record type, such as AnEnumInfo{ON} and not a bare ON.
    template <typename T>
    void receive(int32_t identifier, T value)
    {
        TheAcqCppNetMgr.handleDataElementSent(identifier, sizeof value, &value);
    }
    CvxComparator* chip(int32_t rule, uint32_t source) { return trigCompWarehouse->comparatorFor(rule, source); }

    EnumView checkPoint;
    IsdbFacade* savedCheckPoint = nullptr;
    EdgeTypeModel* mainEdge = nullptr;
    EdgeTypeModel* delayEdge = nullptr;
    TriggerEvent* mainEvent = nullptr;
    TriggerEvent* delayedEvent = nullptr;
    TriggerSystem* system = nullptr;
    // Static because the records are registered as receivers and handed to a warehouse that stays
    // alive, both of which outlast a single fixture.
    static inline ChannelTriggerInfo channels[4] = {
        {0.0f, 1.0f, 0.0f, 0, 1.0f, 1.0f},
        {0.0f, 1.0f, 0.0f, 0, 1.0f, 1.0f},
        {0.0f, 1.0f, 0.0f, 0, 1.0f, 1.0f},
        {0.0f, 1.0f, 0.0f, 0, 1.0f, 1.0f},
    };
};

}  // namespace

// ---- status

TEST_F(TriggerSystemTest, TheStatusTableDecidesFromTheLatchesAndClearsThemExceptStoppedOrWaitingForTheDelayedEvent)
{
    // The last status is a global, not a part of the system, and is looked at here before build()
    // and before any status is computed.
    EXPECT_EQ(lastTriggerStatusValue.load(), TRIGarmed) << "the last status before the first";
    static Records r;
    // A facade builds a graph of its own; the status is asked of the one built here.
    static TriggerFacade facade;
    build(r);
    EXPECT_EQ(facade.getLastStatus(), TRIGarmed);
    constexpr uint32_t ACQrunning = 0x006C4004u;
    // One row holds every input of the decision and its result. The number in front of each name
    // is the rule the row exercises; rules with several rows differ in one input, mostly the mode
    // or the last status.
    struct Case {
        const char* what;
        uint32_t acqState;
        int16_t autoLatch;
        uint32_t bits;   // latched status word
        uint32_t mode;
        uint32_t delayed;
        uint32_t last;
        uint32_t status;
        // Whether the computation clears the latches. Where it doesn't, they have to survive so
        // that the next computation can still see the main trigger.
        bool reset;
    } cases[] = {
        {"1 stopped: the latches left alone", ACQstopped, 1, MTRIGPK | DTRIGPK, TRIGauto, ON, TRIGpartial, TRIGsave, false},
        {"2 auto latch, auto mode", ACQrunning, 1, MTRIGPK, TRIGauto, OFF, TRIGarmed, TRIGauto, true},
        {"2 auto latch, normal mode", ACQrunning, 1, MTRIGPK, TRIGnormal, OFF, TRIGarmed, TRIGready, true},
        {"3 ready alone", ACQrunning, 0, EPTHO, TRIGnormal, ON, TRIGarmed, TRIGready, true},
        {"4 main, delayed off", ACQrunning, 0, MTRIGPK | EPTHO, TRIGnormal, OFF, TRIGarmed, TRIGtriggered, true},
        {"5 main and delayed", ACQrunning, 0, MTRIGPK | DTRIGPK, TRIGnormal, ON, TRIGarmed, TRIGtriggered, true},
        {"6 main, delayed awaited", ACQrunning, 0, MTRIGPK, TRIGnormal, ON, TRIGarmed, TRIGpartial, false},
        {"6 main, delayed awaited, auto", ACQrunning, 0, MTRIGPK, TRIGauto, ON, TRIGarmed, TRIGauto, false},
        {"7 not ready", ACQrunning, 0, 0, TRIGnormal, ON, TRIGtriggered, TRIGarmed, true},
        {"7 delayed alone, not ready", ACQrunning, 0, DTRIGPK, TRIGnormal, OFF, TRIGtriggered, TRIGarmed, true},
        {"8 ready and delayed after ready", ACQrunning, 0, EPTHO | DTRIGPK, TRIGnormal, ON, TRIGready, TRIGarmed, false},
        {"9 after triggered, delayed off", ACQrunning, 0, EPTHO | DTRIGPK, TRIGnormal, OFF, TRIGtriggered, TRIGtriggered,
         true},
        {"9 after partial, delayed off", ACQrunning, 0, EPTHO | DTRIGPK, TRIGnormal, OFF, TRIGpartial, TRIGpartial, true},
        {"10 after partial, delayed on", ACQrunning, 0, EPTHO | DTRIGPK, TRIGnormal, ON, TRIGpartial, TRIGtriggered,
         true},
    };
    // Rows 8 and 10 show why the last status is an input: latches EPTHO | DTRIGPK = 0x24 with the
    // delayed trigger on give TRIGarmed without a reset when the last status was TRIGready, but
    // TRIGtriggered with a reset when it was TRIGpartial, because the main trigger had then been
    // seen already.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        triggerSimReset();
        triggerSimSetStatus(c.bits);
        // Read back through the same function that is checked below, so the rows without a reset
        // compare like with like.
        const int32_t before = folded();
        triggerSystemAutoTriggerLatch = c.autoLatch;
        // Written straight into the records with no pass in between: the status computation reads
        // the attached records each time it is asked. Every input is set anew in each row, since
        // the row before left its own status and an emptied auto latch.
        r.qualifier.mode = c.mode;
        r.delayedState.value = c.delayed;
        lastTriggerStatusValue.store(c.last);
        EXPECT_EQ(facade.upMapTriggerStatus(c.acqState), c.status);
        EXPECT_EQ(folded(), c.reset ? 0 : before) << "latched status";
        EXPECT_EQ(triggerSystemAutoTriggerLatch, 0) << "the auto latch is read once";
        EXPECT_EQ(facade.getLastStatus(), c.status);
        // Each computation sends exactly one status and one end of transaction, on the slow queue.
        // The immediate queue is checked once after the loop and must have stayed empty through
        // all the rows.
        EXPECT_EQ(upTaken(UPQ_SLOW), (std::vector<Up>{enumUp(trigMgr_status, c.status), kEot}));
    }
    EXPECT_TRUE(upTaken(UPQ_IMMEDIATE).empty());
}

TEST_F(TriggerSystemTest, TheStatusIsQueuedUnderTheSlowQueuesLock)
{
    static Records r;
    build(r);
    // A task holding the slow queue keeps the status computation from the hardware.
    MapperUpDataSender* slow = UpMapperQueues[UPQ_SLOW];
    // Taken by the test's own task before the other one is spawned, so that the other finds the
    // queue held from its first attempt.
    slow->lock(0);
    triggerSimSetStatus(MTRIGPK);
    std::atomic<uint32_t> status{0};
    std::function<void()> body = [&] { status = system->triggerSystemStatus(0x006C4004u); };
    TASK_ID tid = fwtest::spawnFunction("tStatus", &body);
    // The lock is the computation's first step: once the task waits, it waits there.
    for (int tick = 0; tick < 10 * SYS_CLK_RATE && taskIsReady(tid); ++tick)
        taskDelay(1);
    const bool waiting = !taskIsReady(tid) && taskIdVerify(tid) == OK;   // not ended
    // These are expectations and not assertions on purpose: leaving the test here would keep the
    // queue locked and leave the spawned task using locals that no longer exist.
    EXPECT_TRUE(waiting) << "the status task never waited for the held queue";
    EXPECT_EQ(status.load(), 0u);
    EXPECT_NE(folded(), 0) << "nothing was reset while the queue was held";
    slow->unlock(0);
    // The task works on status and body, both on this stack, so it must have ended before the test
    // returns.
    ASSERT_EQ(vxsimTaskWait(tid, 5000), 0);
    // The latch set above is still there once the queue is free: MTRIGPK with the delayed trigger
    // off gives TRIGtriggered, as in the table's rule 4.
    EXPECT_EQ(status.load(), TRIGtriggered);
}

// ---- skew chain and sequencing

TEST_F(TriggerSystemTest, TheDelayedStateSwitchesTheDelayedTypeAndTheSystemsSkewFollowsIt)
{
    static Records r;
    build(r);
    EXPECT_FALSE(delayEdge->levelModel()->isActive()) << "the delayed type waits for ON";
    EXPECT_EQ(system->timeInterpolator(), 0) << "off: the main event's selector";
    EXPECT_EQ(system->timeSkew(), mainEvent->timeSkew(0.0));

    receive(trigitem::delayedState, AnEnumInfo{ON});
    pass();
    EXPECT_TRUE(delayEdge->levelModel()->isActive());
    EXPECT_EQ(delayEdge->levelModel()->leased(), chip(TRIG_ALLOC_DELAYED, WFMch1));
    // RecordingEdge answers 0 for both edges, so the 1 is not the implementor's: with the delayed
    // event on, the system selects the delayed path.
    EXPECT_EQ(system->timeInterpolator(), 1);
    EXPECT_DOUBLE_EQ(system->timeSkew(), delayEdge->timeSkew() + 2.83e-10) << "delayed by time";

    receive(trigitem::delayedState, AnEnumInfo{OFF});
    pass();
    EXPECT_FALSE(delayEdge->levelModel()->isActive());
    // Switching off must also give the comparator back, or it would stay leased to a level that no
    // longer uses it.
    EXPECT_FALSE(chip(TRIG_ALLOC_DELAYED, WFMch1)->isInUse());
    EXPECT_EQ(system->timeInterpolator(), 0);
}

// ---- leases

TEST_F(TriggerSystemTest, AMainSourceMovingFromChannel1To3MovesTheLeaseFromAlphaToGammaInOnePass)
{
    static Records r;
    build(r);
    TriggerLevelModel* level = mainEdge->levelModel();
    CvxComparator* alpha = chip(TRIG_ALLOC_MAIN, WFMch1);
    CvxComparator* gamma = chip(TRIG_ALLOC_MAIN, WFMch3);
    ASSERT_EQ(level->leased(), alpha);
    EXPECT_STREQ(alpha->name(), "alpha");
    EXPECT_STREQ(gamma->name(), "gamma");
    EXPECT_EQ(alpha->getLessee(), static_cast<ITriggerLevel*>(level));
    EXPECT_TRUE(alpha->isActive());

    // Only the source is sent. One pass has to drop the old lease and switch its comparator off,
    // then lease and switch on the new one; checking only the new lease would miss a comparator
    // left running.
    receive(trigitem::mainEdgeSource, AnEnumInfo{WFMch3});
    pass();
    EXPECT_EQ(level->leased(), gamma);
    EXPECT_EQ(gamma->getLessee(), static_cast<ITriggerLevel*>(level));
    EXPECT_TRUE(gamma->isActive());
    EXPECT_FALSE(alpha->isInUse());
    EXPECT_FALSE(alpha->isActive());
}

TEST_F(TriggerSystemTest, ALevelChangeAloneKeepsTheComparatorReprogramsItAndClearsTheLatchedStatus)
{
    static Records r;
    build(r);
    // Set after build(), so that the graph's first pass still runs as in the other tests and only
    // the level change below meets ready hardware.
    trigHardwareReady = true;
    TriggerLevelModel* level = mainEdge->levelModel();
    CvxComparator* alpha = chip(TRIG_ALLOC_MAIN, WFMch1);
    ASSERT_EQ(level->leased(), alpha);
    // Latched on purpose before the change: these bits belong to the old level and would be read
    // as a trigger at the new one if they were left.
    triggerSimSetStatus(MTRIGPK | EPTHO);
    ASSERT_NE(folded(), 0);
    ASSERT_TRUE(cc_setFloatById(107, 0.06f));   // alpha's channel-1 gain: 0.06 of full scale a division
    receive(trigitem::mainTriggerLevel, AFloatInfo{-2.0f});
    // An empty list means the edge was neither switched off and on nor updated; the level went to
    // the comparator alone.
    EXPECT_EQ(pass(), Events{}) << "the type is not touched";
    EXPECT_EQ(level->leased(), alpha);
    EXPECT_TRUE(alpha->isActive());
    // 0.06 * -2 + 0.5 of the DAC on channel 1's main level.
    EXPECT_EQ(raxRead(dacRegister(DAC_TrigLevel), 0, 0), 1556);
    EXPECT_EQ(folded(), 0);
}

TEST_F(TriggerSystemTest, ADeactivatedLevelThatLosesItsLeaseLeasesAgainOnlyWhenActivated)
{
    static Records r;
    build(r);
    // Both levels are now active on channel 1 with a comparator each, so the test can see that
    // taking one away does not cost the other its lease.
    receive(trigitem::delayedState, AnEnumInfo{ON});
    pass();
    TriggerLevelModel* mainLevel = mainEdge->levelModel();
    TriggerLevelModel* delayLevel = delayEdge->levelModel();
    CvxComparator* alpha = chip(TRIG_ALLOC_MAIN, WFMch1);
    CvxComparator* beta = chip(TRIG_ALLOC_DELAYED, WFMch1);
    ASSERT_EQ(delayLevel->leased(), beta);

    // The main level goes: every lease is dropped, the delayed level leases again.
    mainLevel->deactivate();
    pass();
    EXPECT_FALSE(alpha->isInUse());
    EXPECT_FALSE(alpha->isActive());
    EXPECT_EQ(beta->getLessee(), static_cast<ITriggerLevel*>(delayLevel));
    EXPECT_TRUE(beta->isActive());
    // Another re-allocation while it is off: it stays without a comparator.
    trigCompWarehouse->newResourceNeed();
    // The delayed level comes through the new allocation with the same comparator, while the main
    // one, being inactive, asks for none although alpha is free.
    pass();
    EXPECT_FALSE(alpha->isInUse());
    EXPECT_EQ(beta->getLessee(), static_cast<ITriggerLevel*>(delayLevel));

    // Activation is itself a request for a comparator: no new source or level has to be received
    // for the lease to come back in the next pass.
    mainLevel->activate();
    pass();
    EXPECT_EQ(mainLevel->leased(), alpha);
    EXPECT_EQ(alpha->getLessee(), static_cast<ITriggerLevel*>(mainLevel));
    EXPECT_TRUE(alpha->isActive());
}

namespace {

// Flags a consumer function of its own pass: the comparator's activation (4) from
// priority 5, or itself.
struct LateFlagger : ConsFuncObjectInterface {
    // Does its harm while the pass is running. With a target it flags that comparator's
    // activation, without one it schedules itself again.
    void execute() override
    {
        if (target != nullptr)
            target->activate();
        else
            rtlMapperHelper->schedule(this);
    }
    AbstractComparator* target = nullptr;
};

}  // namespace

TEST_F(TriggerSystemTest, AConsumerFlaggingAnEarlierPriorityOrItselfIsRefusedByTheDispatcher)
{
    // One set of records for each round, since each round registers its receivers with a
    // dispatcher of its own.
    static Records records[2];
    struct Case {
        const char* what;
        SchedPriority priority;
        bool activatesComparator;
    } cases[] = {{"a comparator activation (4) from an update (5)", 5, true}, {"itself", 3, false}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].what);
        if (i > 0) {   // the stopped pass left the dispatcher mid-way: a fresh block
            acqCppNetMgrInit(nullptr);
            acqModelSupportInit();
        }
        auto* flagger = new LateFlagger();
        // Added before build(), whose optimize() works on the registrations made so far.
        rtlMapperHelper->addCallback(flagger, cases[i].priority);
        build(records[i]);
        // The comparator can be named only now, because build() makes the warehouse. Channel 3's
        // is taken because the main level sits on channel 1 and leaves it unleased.
        if (cases[i].activatesComparator)
            flagger->target = chip(TRIG_ALLOC_MAIN, WFMch3);
        fwtest::LogCapture log;
        rtlMapperHelper->schedule(flagger);
        // State 1: the pass was stopped at the dispatcher's assertion instead of running to its
        // end.
        pass(1);
        // The flagged function must lie strictly later than the running one. Priority 4 flagged
        // from 5 lies before it, and a function that flags itself has an equal index, so the
        // comparison fails in both cases. The count of 1 shows the pass stopped at the first
        // refusal.
        EXPECT_EQ(log.count("currentConsFuncIndex < *consFuncIndex"), 1);
    }
}

// ---- init-50

TEST_F(TriggerSystemTest, AnInit50RequestPostsTheLevelWithDoneInOneTransactionThenDoneAndTheNextChangeRefreshes)
{
    static Records r;
    build(r);
    // Both enumerators count as a request and must give the same exchange. The second round also
    // shows that the first left nothing pending.
    for (uint32_t request : {START, TRIGstep1}) {
        SCOPED_TRACE(request);
        receive(trigitem::mainTriggerInit50, AnEnumInfo{request});
        pass();
        // The level is 0.5, the one already set, because the hardware is not ready and no search
        // runs. Level and DONE share a transaction so that the database never sees DONE with the
        // old level; the second DONE follows in a transaction of its own.
        EXPECT_EQ(upTaken(UPQ_IMMEDIATE),
                  (std::vector<Up>{{static_cast<int32_t>(trigMgr_mainTriggerLevel), floatBits(0.5f)},
                                   enumUp(trigMgr_mainTriggerInit50, DONE), kEot,
                                   enumUp(trigMgr_mainTriggerInit50, DONE), kEot}));
        // DONE comes back down: the whole system is applied again, once.
        receive(trigitem::mainTriggerInit50, AnEnumInfo{DONE});
        EXPECT_EQ(pass(), (Events{"main:off", "main:on", "main:update"}));
        // The refresh was owed once and is used up: a further DONE, without a request before it,
        // neither touches the edges nor sends anything.
        receive(trigitem::mainTriggerInit50, AnEnumInfo{DONE});
        EXPECT_EQ(pass(), Events{});
        EXPECT_TRUE(upTaken(UPQ_IMMEDIATE).empty());
    }
    // The delayed event answers on its own parameter.
    receive(trigitem::delayedState, AnEnumInfo{ON});
    // The delayed event has to be on before its request is sent, so the two get a pass each.
    pass();
    receive(trigitem::delayedTriggerInit50, AnEnumInfo{START});
    pass();
    EXPECT_EQ(upTaken(UPQ_IMMEDIATE),
              (std::vector<Up>{{static_cast<int32_t>(trigMgr_delayedTriggerLevel), floatBits(-0.5f)},
                               enumUp(trigMgr_delayedTriggerInit50, DONE), kEot,
                               enumUp(trigMgr_delayedTriggerInit50, DONE), kEot}));
}

TEST_F(TriggerSystemTest, InFastRasterModeAnInit50RequestLeavesTheModeAndAnswersDoneWithoutASearch)
{
    static Records r;
    build(r);
    // The mode is read from the check-point view, not from a received item, so setting it here
    // needs no pass.
    checkPoint.enums[acqMgr_zvhState] = ON;
    receive(trigitem::mainTriggerInit50, AnEnumInfo{START});
    EXPECT_EQ(pass(), Events{});
    // Two transactions: the mode is switched off first and the request answered after it. No level
    // goes up, which is how the missing search shows.
    EXPECT_EQ(upTaken(UPQ_IMMEDIATE), (std::vector<Up>{enumUp(acqMgr_zvhState, OFF), kEot,
                                                       enumUp(trigMgr_mainTriggerInit50, DONE), kEot}));
    receive(trigitem::mainTriggerInit50, AnEnumInfo{DONE});
    EXPECT_EQ(pass(), Events{}) << "no search ran: nothing to refresh";
}

// ---- forced trigger

TEST_F(TriggerSystemTest, AForcedTriggerFiresOnlyOnceItsAcknowledgementCameBack)
{
    static Records r;
    build(r);
    // Read only to empty it: a flag left from earlier would otherwise be counted in the first row.
    getForceTrigFlag();
    // The rows build on each other and cannot be reordered. START only answers DONE and remembers
    // the request, the DONE that comes back fires, and the next DONE finds nothing remembered, so
    // forced runs 0, 1, 0 over these three.
    struct Case {
        const char* what;
        int32_t item;
        uint32_t value;
        std::vector<Up> posted;
        int32_t forced;   // the flag and the board's force strobe (GTL FTRIGREG)
    } cases[] = {
        {"DONE without a request", trigitem::mainTriggerForced, DONE, {}, 0},
        {"START", trigitem::mainTriggerForced, START, {enumUp(trigMgr_mainTriggerForced, DONE), kEot}, 0},
        {"DONE back", trigitem::mainTriggerForced, DONE, {}, 1},
        {"DONE again", trigitem::mainTriggerForced, DONE, {}, 0},
        {"delayed START", trigitem::delayedTriggerForced, START, {enumUp(trigMgr_delayedTriggerForced, DONE), kEot}, 0},
    };
    receive(trigitem::delayedState, AnEnumInfo{ON});
    pass();
    const RaxRegister* strobe = gtlRegister(GTL_FTRIGREG);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The register keeps what was last written, so it is zeroed for each row; otherwise the
        // strobe of "DONE back" would still be read in the row after it.
        raxWrite(strobe, 0, 0, 0, nullptr);
        receive(c.item, AnEnumInfo{c.value});
        pass();
        EXPECT_EQ(upTaken(UPQ_IMMEDIATE), c.posted);
        EXPECT_EQ(getForceTrigFlag(), c.forced) << "the next acquisition counts as forced";
        EXPECT_EQ(raxRead(strobe, 0, 0), c.forced) << "the board was told to trigger";
    }
}

// ---- period measurement

TEST_F(TriggerSystemTest, APeriodIsMeasuredWithTheDelayedTriggerOnWhichIsRestoredWithARefreshEvenWithoutTriggers)
{
    static Records r;
    // Comes before build() so that the handshake's consumer function is among those that
    // optimize() works on.
    rtlHandshakeHookup();
    build(r);
    setupTrigSupervisor();
    trigHardwareReady = true;
    // The state the measurement has to come back to. It is read from the check point, which is why
    // the states sent are expected to be ON and then OFF.
    checkPoint.enums[trigMgr_delayedState] = OFF;
    ASSERT_EQ(triggerStatusSimSilence(0, 1), 0);   // channel 1 never triggers
    std::atomic<bool> done{false};
    // A value no measurement gives, so the 0.0 expected at the end proves that the result was
    // really written. It is a plain double, read only after the autoset task has ended.
    double period = -1.0;
    std::function<void()> autoset = [&] {
        period = system->measurePeriod(WFMch1);
        done = true;
    };
    TASK_ID tid = fwtest::spawnFunction("tAutoset", &autoset);
    // The database's side: each handshake comes back down with the settings it
    // followed, through a pass of the acquisition block.
    std::vector<Up> sent;
    // Plays the database for one handshake: it polls the immediate queue until the current
    // counter's value has gone up, then sends it down again. Everything taken is kept in sent,
    // because the check of the delayed states at the end needs the whole sequence.
    auto answerHandshake = [&](uint32_t delayedState) {
        for (int i = 0; i < 20000; ++i) {
            for (const Up& u : upTaken(UPQ_IMMEDIATE))
                sent.push_back(u);
            for (const Up& u : sent)
                if (u.id == static_cast<int32_t>(CALMGR_HANDSHAKE_ID) && u.bits == static_cast<uint32_t>(dbHandshakeCounter())) {
                    // The delayed state is received before the handshake and both take effect in
                    // one pass, so the settings are applied by the time the waiting task is let
                    // go.
                    receive(trigitem::delayedState, AnEnumInfo{delayedState});
                    receive(DB_HANDSHAKE_DATUM, static_cast<int32_t>(u.bits));
                    return pass();
                }
            taskDelay(1);
        }
        ADD_FAILURE() << "no handshake went up";
        return Events{};
    };
    answerHandshake(ON);
    EXPECT_TRUE(delayEdge->levelModel()->isActive()) << "the delayed trigger was on for the measurement";
    // The refresh must happen in this very pass. The delayed edge is only switched off, since the
    // state that came with the handshake is OFF; the main edge goes off, on and is updated.
    const Events refreshed = answerHandshake(OFF);
    for (const char* e : {"main:off", "main:on", "main:update", "delayed:off"})
        EXPECT_EQ(std::count(refreshed.begin(), refreshed.end(), e), 1) << e << ": the system was refreshed";
    // The task holds references to period, done and the fixture's system, so its end is awaited
    // before any of them is read or goes away.
    ASSERT_EQ(vxsimTaskWait(tid, 20000), 0);
    EXPECT_TRUE(done.load());
    EXPECT_EQ(period, 0.0) << "no trigger, no period";
    EXPECT_FALSE(delayEdge->levelModel()->isActive()) << "the delayed trigger is off again";
    std::vector<Up> states;
    for (const Up& u : sent)
        if (u.id == static_cast<int32_t>(trigMgr_delayedState))
            states.push_back(u);
    EXPECT_EQ(states, (std::vector<Up>{enumUp(trigMgr_delayedState, ON), enumUp(trigMgr_delayedState, OFF)}));
    // The silence belongs to the simulator and not to this fixture, so it is lifted again for
    // whatever runs next.
    triggerStatusSimSilence(0, 0);
}

namespace {

// A consumer function of the pass whose body the test gives it.
struct PassStep : ConsFuncObjectInterface {
    // Without a body it does nothing, so it can be registered before build() and stay registered
    // after the test that uses it.
    void execute() override
    {
        if (body)
            body();
    }
    std::function<void()> body;
};

}  // namespace

TEST_F(TriggerSystemTest, ThePeriodMeasurementsRefreshLeavesAnInit50OfTheRunningPassItsComparator)
{
    static Records r;
    // Where the init-50 command runs, after the pass's leases (3).
    auto* init50Step = new PassStep();
    rtlMapperHelper->addCallback(init50Step, TRIGGER_INIT50_PRIORITY);
    rtlHandshakeHookup();
    build(r);
    setupTrigSupervisor();
    checkPoint.enums[trigMgr_delayedState] = OFF;
    ASSERT_EQ(triggerStatusSimSilence(0, 1), 0);   // channel 1 never triggers
    TriggerLevelModel* level = mainEdge->levelModel();
    CvxComparator* alpha = chip(TRIG_ALLOC_MAIN, WFMch1);
    ASSERT_EQ(alpha->getLessee(), static_cast<ITriggerLevel*>(level));

    std::vector<Up> sent;
    // More than a question: each call also moves what is on the immediate queue into sent. A check
    // that wants the latest values in sent has to call it first.
    auto handshakeUp = [&] {
        for (const Up& u : upTaken(UPQ_IMMEDIATE))
            sent.push_back(u);
        for (const Up& u : sent)
            if (u.id == static_cast<int32_t>(CALMGR_HANDSHAKE_ID) && u.bits == static_cast<uint32_t>(dbHandshakeCounter()))
                return true;
        return false;
    };
    // Gives up after 20000 ticks instead of hanging, and asks once more at the end, so the result
    // is the condition's state at return.
    auto waitFor = [](const std::function<bool()>& done) {
        for (int i = 0; i < 20000 && !done(); ++i)
            taskDelay(1);
        return done();
    };
    // Does not wait for the handshake as the test before does; it sends down the current counter
    // at once, so the caller must have seen the handshake go up.
    auto answerHandshake = [&](uint32_t delayedState) {
        receive(trigitem::delayedState, AnEnumInfo{delayedState});
        receive(DB_HANDSHAKE_DATUM, dbHandshakeCounter());
        return pass();
    };
    std::function<void()> autoset = [&] { system->measurePeriod(WFMch1); };
    TASK_ID tid = fwtest::spawnFunction("tAutoset", &autoset);
    ASSERT_TRUE(waitFor(handshakeUp));

    // Another task holds the immediate queue: after the measurement the autoset
    // task waits for it where it restores the delayed state.
    std::atomic<int> holder{0};
    std::function<void()> hold = [&] {
        openImmediateQ();
        holder = 1;
        while (holder.load() != 2)
            taskDelay(1);
        closeImmediateQ();
    };
    TASK_ID holderTid = fwtest::spawnFunction("tHolder", &hold);
    ASSERT_TRUE(waitFor([&] { return holder.load() == 1; }));
    answerHandshake(ON);

    // A pass already past its leases lets the autoset task go on and, once that
    // has restored the state and waits for its handshake, searches as the init-50
    // command does. On a comparator taken back the search would stop this task at
    // the comparator's assertion with the immediate queue open: it is only looked at.
    ITriggerLevel* lessee = nullptr;
    // Runs in the pass's task, in the middle of the pass, while the autoset and the holder task go
    // on beside it. The wait inside the body is what places the autoset task's restore between
    // this pass's leases and its init-50.
    init50Step->body = [&] {
        holder = 2;
        EXPECT_TRUE(waitFor(handshakeUp)) << "the autoset task restored the delayed state";
        lessee = alpha->getLessee();
        // The level's own view and the comparator's must agree before the search is started; if
        // they don't, the test fails on the recorded lessee below instead of on a stopped task.
        if (lessee == level && level->leased() == alpha)
            mainEvent->doInit50Now();
    };
    rtlMapperHelper->schedule(init50Step);
    // A single "main:update" also shows that the refresh did not run in this pass: it would have
    // added "main:off" and "main:on".
    EXPECT_EQ(pass(), Events{"main:update"}) << "the search programs the type again";
    // The body refers to locals of this test, but the step stays with the dispatcher, so the body
    // has to go before the test ends.
    init50Step->body = nullptr;
    EXPECT_EQ(lessee, static_cast<ITriggerLevel*>(level)) << "the refresh took the comparator back mid-pass";
    handshakeUp();   // takes what the search sent
    EXPECT_NE(std::find(sent.begin(), sent.end(), enumUp(trigMgr_mainTriggerInit50, DONE)), sent.end())
        << "the search answered";

    // The refresh comes with the handshake's pass, and its leases in the same pass.
    const Events refreshed = answerHandshake(OFF);
    for (const char* e : {"main:off", "main:on", "main:update", "delayed:off"})
        EXPECT_EQ(std::count(refreshed.begin(), refreshed.end(), e), 1) << e << ": the system was refreshed";
    EXPECT_EQ(alpha->getLessee(), static_cast<ITriggerLevel*>(level));
    EXPECT_EQ(level->leased(), alpha);
    EXPECT_EQ(vxsimTaskWait(tid, 20000), 0);
    // Both tasks work on locals of this test, so each must have ended before it returns.
    EXPECT_EQ(vxsimTaskWait(holderTid, 20000), 0);
    triggerStatusSimSilence(0, 0);
}

// ---- the exchange with a requester in another task

TEST_F(TriggerSystemTest, ARequesterInAnotherTaskSeesTheRangeOnceItSeesReady)
{
    static Records r;
    build(r);
    setupTrigSupervisor();
    trigHardwareReady = true;
    // Moves the level off its 0.5 from the records, in a pass of its own, so that the request
    // below starts from a known 0.0.
    receive(trigitem::mainTriggerLevel, AFloatInfo{0.0f});
    pass();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Not-a-number marks the range as unwritten. If the requester were told it is ready before the
    // extremes were stored, it would read these marks and the isnan checks below would fail.
    triggerIPClevelMin = nan;
    triggerIPClevelMax = nan;
    std::atomic<int> phase{0};
    float seenMin = nan, seenMax = nan;
    uint32_t ready = 0;
    std::function<void()> requester = [&] {
        // Runs in the requester's task and must come before the poll, since it starts the exchange
        // that isInit50Complete() reports on. phase then tells the test's task that the request
        // stands, so the pass is not run too early.
        TriggerFacade::beginInit50(TRIG_IPC_OFF);
        phase = 1;
        for (int i = 0; i < 5000 && TriggerFacade::isInit50Complete() == 0; ++i)
            taskDelay(1);
        // The order is the point of the test: first ready, then the range. Reading the range first
        // would prove nothing about what ready promises.
        ready = TriggerFacade::isInit50Complete();
        seenMin = TriggerFacade::getMinTriggerLevel();
        seenMax = TriggerFacade::getMaxTriggerLevel();
    };
    TASK_ID tid = fwtest::spawnFunction("tMask", &requester);
    for (int i = 0; i < 5000 && phase.load() == 0; ++i)
        taskDelay(1);
    ASSERT_EQ(phase.load(), 1);
    // Still 0 although the request was made: only the pass that handles the internal request
    // completes it.
    EXPECT_EQ(TriggerFacade::isInit50Complete(), 0u);
    receive(trigitem::internalInit50, AnEnumInfo{START});
    pass();
    // Its end is awaited before ready, seenMin and seenMax are read, as these are plain variables
    // written by the other task.
    ASSERT_EQ(vxsimTaskWait(tid, 20000), 0);
    EXPECT_EQ(ready, 1u);
    ASSERT_FALSE(std::isnan(seenMin));
    ASSERT_FALSE(std::isnan(seenMax));
    EXPECT_LT(seenMin, seenMax) << "the simulated sine's extremes";
    EXPECT_EQ(triggerIPCmaskRequest.load(), TRIG_IPC_OFF);
    // The edge type's level moves even without change-levels; it went up on the
    // internal request's parameter.
    const std::vector<Up> sent = upTaken(UPQ_IMMEDIATE);
    // At least the level, DONE and the end of the transaction, so the entries looked at below
    // exist.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0].id, static_cast<int32_t>(trigMgr_mainTriggerLevel));
    EXPECT_EQ(sent[1], enumUp(trigMgr_internalInit50, DONE));
    float level;
    std::memcpy(&level, &sent[0].bits, 4);
    // The level is set to the middle of the range the requester was given: extremes of -1 and 1
    // would put it at 0. The tolerance of 0.02 leaves room for the steps of a measured level.
    EXPECT_NEAR(level, (seenMin + seenMax) / 2.0f, 0.02f);
}
