// The hardware trigger factory: its receivers with their records, sizes and reset
// levels, the records before the first delivery, the main
// and delayed type graphs with each level model's records and rule, the builders a
// derived factory replaces, the failures, and the settings definition against
// the selectors' keys and the comparators the warehouse serves.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kept_for_good.h"
#include "acqproc_sim.h"
#include "dbf_source.h"
#include "mapper/acq_rtl_data.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/rtl_mapper_helper.h"
#include "mapper/rtl_data.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_dtc.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/device_table_preamp.h"
#include "platform/hw/rax_init.h"
#include "platform/tests/run_in_task.h"
#include "serial_trace.h"
#include "trigger/comm_types.h"
#include "trigger/cvx_comparator_warehouse.h"
#include "trigger/cvx_edge_implementor.h"
#include "trigger/cvx_sequencer_implementors.h"
#include "trigger/edge_type.h"
#include "trigger/logic_types.h"
#include "trigger/pulse_types.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_factory.h"
#include "trigger/trigger_sequencers.h"
#include "trigger/trigger_system.h"
#include "trigger/video_type.h"
#include "mvl_test_paths.h"

using namespace trigenum;
using namespace commcode;

namespace {

// Builds the hardware trigger factory on a simulated board and compares what it leaves behind,
// mostly by pointer identity, with tables written out here. The board is prepared once per
// process, while the block that receives settings is renewed before each test. Steps that build or
// may assert run mostly inside a task, whose end state is 0 for a normal finish and 1 for an
// assertion. The factory keeps its models in public members, so a test builds first and then
// reaches each model through its member. The last test compares the same selectors with the
// settings definition, and the comparators with its source lists.
constexpr uint32_t TRIGglitch = 0x008C8004u;
constexpr uint32_t TRIGrunt = 0x008F0004u;
constexpr uint32_t TRIGwidth = 0x00910004u;
constexpr uint32_t TRIGtimeout = 0x0093C004u;
constexpr uint32_t TRIGtransition = 0x00B60004u;
constexpr uint32_t TRIGpattern = 0x008E8004u;
constexpr uint32_t TRIGstate = 0x00900004u;
constexpr uint32_t TRIGsetupHold = 0x008BC004u;

// Runs the callable in a task and hands back the task's end state. Callers capture locals by
// reference and read them on the next line, so they depend on the task being finished when this
// returns.
int inTask(std::function<void()> fn) { return fwtest::runInTaskState(std::move(fn)); }

class CvxTriggerFactoryTest : public ::testing::Test {
protected:
    // GoogleTest constructs a new fixture for each test, so this body runs before every one of
    // them, ahead of any factory.
    CvxTriggerFactoryTest()
    {
        // The initializer of a function-local static runs once per process. The board, the
        // simulator and the device set-up are therefore shared by all tests here, and register
        // contents carry over from one test to the next.
        static bool registers = [] {
            hwtest::prepareBoard();
            acqprocSimInstall();
            acqprocSimReset();
            for (const RaxDevice* device : {&GTL, &BTL, &DTC, &Preamp, &DAC})
                raxRequireInitOf(device);
            return true;
        }();
        (void)registers;
        // A fresh block: its data list, dispatcher and mapper helper.
        acqCppNetMgrInit(nullptr);
        acqModelSupportInit();
    }
    // Makes a factory and lets it build the complete trigger system, after which tests may also
    // use the global triggerSystem and trigComparatorWarehouse. The check is an EXPECT because a
    // fatal ASSERT cannot be used in a function that returns a value, so after a failed build the
    // caller still gets the factory and carries on.
    static CvxTriggerFactory* built()
    {
        CvxTriggerFactory* f = makeTriggerFactory();
        EXPECT_EQ(inTask([f] { f->makeTriggerSystems(); }), 0);
        return f;
    }
};

TEST_F(CvxTriggerFactoryTest, EveryReceiverHasItsRecordSizeAndResetLevel)
{
    // Only the receivers are made here, not the type graph, so the records can be examined as the
    // factory's construction and makeDataReceivers leave them.
    CvxTriggerFactory* f = makeTriggerFactory();
    // The list may already hold items from the set-up of the block, so the test measures growth
    // rather than the absolute count.
    const int32_t before = TheAcqRtlDataList.count();
    ASSERT_EQ(inTask([f] { f->makeDataReceivers(); }), 0);

    // One expected receiver: the identifier it listens to, the factory member it must fill, the
    // number of bytes, and the reset level a delivery asks for.
    struct Row {
        int32_t id;
        void* record;
        int32_t size;
        RtlResetLevels reset;
    };
    constexpr RtlResetLevels R0 = RTL_RESET_ASYNC, R1 = RTL_RESET_ACQ;
    // The member addresses are the heart of this table: a receiver bound to a neighbour of the
    // same size, such as the delayed level in place of the main one, would pass the size check and
    // fail only on the pointer.
    const Row rows[] = {
        {0x300001, &f->delayedTriggerForced, 4, R0}, {0x300002, &f->mainTriggerForced, 4, R0},
        {0x300003, &f->mainTriggerInit50, 4, R1}, {0x300004, &f->delayedTriggerInit50, 4, R1},
        {0x30003C, &f->internalInit50, 4, R1}, {0x30003D, &f->internalInit50Change, 4, R1},
        {0x30002E, &f->statusStart, 4, R0}, {0x300005, &f->delayedTriggerType, 4, R1},
        {0x300006, &f->mainTriggerType, 4, R1}, {0x300007, &f->mainPulseTriggerClass, 4, R1},
        {0x300008, &f->mainLogicTriggerClass, 4, R1}, {0x30000A, &f->mainTriggerLevel, 4, R0},
        {0x30000B, &f->delayTriggerLevel, 4, R0}, {0x30000C, &f->mainLogicThreshold[0], 4, R0},
        {0x30000D, &f->mainLogicThreshold[1], 4, R0}, {0x30000E, &f->mainLogicThreshold[2], 4, R0},
        {0x30000F, &f->mainLogicThreshold[3], 4, R0}, {0x300010, &f->setHoldClockLevel, 4, R1},
        {0x300011, &f->setHoldDataLevel, 4, R0}, {0x300030, &f->setHoldClockSource, 4, R1},
        {0x300031, &f->setHoldDataSource, 4, R0}, {0x300012, &f->pulseRuntHighThreshold, 4, R0},
        {0x300013, &f->pulseRuntLowThreshold, 4, R0}, {0x300014, &f->pulseTransitionHighThreshold, 4, R0},
        {0x300015, &f->pulseTransitionLowThreshold, 4, R0}, {0x300016, &f->delaySequencerInfo, 16, R1},
        {0x30002C, &f->triggerQualifier, 16, R1}, {0x300018, &f->mainEdge, 8, R1},
        {0x300019, &f->mainEdgeSource, 4, R1}, {0x30002F, &f->delayedState, 4, R1},
        {0x30001A, &f->delayEdge, 8, R1}, {0x30001B, &f->delayEdgeSource, 4, R1},
        {0x30001C, &f->mainLogicCommon, 16, R1}, {0x30001D, &f->mainLogicPattern, 16, R1},
        {0x30001E, &f->mainLogicState, 8, R1}, {0x30001F, &f->mainLogicSetHold, 12, R1},
        {0x300020, &f->mainPulseSource, 4, R1}, {0x300021, &f->mainPulseGlitch, 12, R1},
        {0x300022, &f->mainPulseRunt, 12, R1}, {0x300023, &f->mainPulseTransition, 12, R1},
        {0x300024, &f->mainPulseTimeout, 8, R1}, {0x300025, &f->mainPulseWidth, 16, R1},
        {0x30003E, &f->commSource, 4, R1}, {0x30003F, &f->commSourceType, 4, R1},
        {0x300009, &f->mainCommTriggerClass, 4, R1}, {0x300048, &f->commClockPolarity, 8, R1},
        {0x300032, &f->commAMIpulseform, 4, R1}, {0x300033, &f->mainCommCMI, 8, R1},
        {0x300034, &f->mainCommCommon, 12, R1}, {0x300037, &f->commAMIHighThreshold, 4, R0},
        {0x300038, &f->commAMILowThreshold, 4, R0}, {0x300026, &f->channelInfo[0], 24, R0},
        {0x300027, &f->channelInfo[1], 24, R0}, {0x300028, &f->channelInfo[2], 24, R0},
        {0x300029, &f->channelInfo[3], 24, R0}, {0x300039, &f->mainTimePerDiv, 8, R1},
        {0x30004A, &f->horizAcqMode, 4, R1}, {0x30004B, &f->acqMgrAcqType, 4, R1},
        {0x300040, &f->commBitInfo, 8, R1}, {0x300047, &f->videoTrigInfo, 28, R1},
        {0x300049, &f->mainVideoSource, 4, R1},
    };
    constexpr int32_t kRows = sizeof rows / sizeof rows[0];
    // Guards the table itself. Dropping a row by accident stops the compilation, and the count
    // check that follows then ties the same 61 to the receivers really made.
    static_assert(kRows == 61);
    // The list keeps its items by identifier.
    ASSERT_EQ(TheAcqRtlDataList.count() - before, kRows);
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.id);
        AcqRtlData* item = nullptr;
        // Looks the item up by identifier instead of by position, so the order of creation does
        // not matter. An item of another class makes the cast yield null, which the assertion
        // below reports just like a missing identifier.
        for (int32_t i = 0; i < TheAcqRtlDataList.count(); ++i)
            if (TheAcqRtlDataList.itemAt(i)->getId() == r.id)
                item = dynamic_cast<AcqRtlData*>(TheAcqRtlDataList.itemAt(i));
        ASSERT_NE(item, nullptr);
        // The receiver must point at the factory's own member and not at a copy, because the level
        // and type models read those same members.
        EXPECT_EQ(item->getDataPtr(), r.record);
        EXPECT_EQ(item->getSize(), r.size);
        EXPECT_EQ(item->getResetLevel(), r.reset);
    }

    // Before any delivery: the glitch class, the delayed edge on channel 1, every
    // other record zero; the constants filled.
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.id);
        // Comparing raw bytes over the whole record covers every field without naming it. A float
        // field passes only as positive zero, since negative zero has a sign bit set.
        std::vector<unsigned char> zero(static_cast<size_t>(r.size), 0);
        if (r.record == &f->mainPulseTriggerClass)
            EXPECT_EQ(f->mainPulseTriggerClass.value, TRIGglitch);
        else if (r.record == &f->delayEdgeSource)
            EXPECT_EQ(f->delayEdgeSource.value, WFMch1);
        else
            EXPECT_EQ(std::memcmp(r.record, zero.data(), zero.size()), 0);
    }
    // These fixed records serve as the sources of the pattern and state thresholds, which have one
    // level for each channel: index 0 is channel 1 and index 3 is channel 4.
    const uint32_t channels[4] = {WFMch1, WFMch2, WFMch3, WFMch4};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f->constChannelSource[i].value, channels[i]);
    // This constant edge is the one handed to makeInit50Safe for the two clock types, as the
    // derived factory further down checks.
    EXPECT_EQ(f->dcRise.coupling, TRIGdc);
    EXPECT_EQ(f->dcRise.slope, TRIGslopePositive);

    // The set-up/hold clock restarts the acquisition, its data does not.
    TheAcqConsFuncDataDispatcher.optimize();
    // Completes any open transaction first, so that the reset level read below comes from the
    // deliveries made here.
    TheAcqConsFuncDataDispatcher.transactionCompete();
    const float level = 0.25f;
    // The data level is sent before the clock level on purpose. In the other order, the
    // acquisition reset asked for by the clock could hide what the data level asks for by itself.
    TheAcqCppNetMgr.handleDataElementSent(0x300011, sizeof level, const_cast<float*>(&level));
    EXPECT_EQ(TheAcqConsFuncDataDispatcher.getResetLevel(), RTL_RESET_ASYNC);
    EXPECT_EQ(f->setHoldDataLevel.level, 0.25f);
    TheAcqCppNetMgr.handleDataElementSent(0x300010, sizeof level, const_cast<float*>(&level));
    EXPECT_EQ(TheAcqConsFuncDataDispatcher.getResetLevel(), RTL_RESET_ACQ);
    EXPECT_EQ(f->setHoldClockLevel.level, 0.25f);
    // The dispatcher is a global shared with the other tests, so the transaction is completed
    // again instead of being left open.
    TheAcqConsFuncDataDispatcher.transactionCompete();
}

// One expected level model. The records are held as untyped addresses because the levels and
// sources of different trigger types need not share a class; only their identity matters.
struct LevelCase {
    const char* name;
    TriggerLevelModel* model;
    const void* level;
    const void* source;
    int32_t rule;
};

// Checks that each model reads exactly the given records and has the given rule. A null model ends
// this helper at once, leaving the remaining cases unchecked, but the calling test continues.
void expectLevels(const std::vector<LevelCase>& cases)
{
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.model, nullptr);
        EXPECT_EQ(static_cast<const void*>(c.model->levelRecord()), c.level);
        EXPECT_EQ(static_cast<const void*>(c.model->sourceRecord()), c.source);
        EXPECT_EQ(c.model->getAllocationRule(), c.rule);
    }
}

TEST_F(CvxTriggerFactoryTest, TheMainGraphHasEachSelectorsKeysAndEveryLevelItsRecordsAndRule)
{
    CvxTriggerFactory* f = built();
    TriggerEvent* mainEvent = triggerSystem->getTriggerEvent(0);
    TriggerEvent* delayedEvent = triggerSystem->getTriggerEvent(1);
    ASSERT_NE(mainEvent, nullptr);
    ASSERT_NE(delayedEvent, nullptr);
    // Event 0 is the main trigger and event 1 the delayed one; their sequence numbers are 45 and
    // 46. The main event's type is a selector that switches with the settings, while the delayed
    // event is tied directly to one edge model.
    EXPECT_EQ(mainEvent->getSequenceId(), 45);
    EXPECT_EQ(delayedEvent->getSequenceId(), 46);
    EXPECT_NE(dynamic_cast<NullTriggerSequencer*>(mainEvent->getSequencer()), nullptr);
    EXPECT_NE(dynamic_cast<TriggerSequencer*>(delayedEvent->getSequencer()), nullptr);
    EXPECT_EQ(mainEvent->getType(), static_cast<ITriggerType*>(f->mainSelector));
    EXPECT_EQ(delayedEvent->getType(), static_cast<ITriggerType*>(f->delayEdgeModel));

    // The selectors form a tree. An AMI eye diagram, for example, is reached from the main
    // selector through TRIGcomm, then TRIGdata in the source selector, MASKcodeAMI in the code
    // selector and TRIGeyeDiagram in the AMI selector, ending at amiEyeModel.
    const struct {
        TriggerTypeSelector* selector;
        std::vector<std::pair<uint32_t, ITriggerType*>> keys;
    } selectors[] = {
        {f->mainSelector,
         {{TRIGedge, f->mainEdgeModel}, {TRIGpulse, f->pulseSelector}, {TRIGlogic, f->logicSelector},
          {TRIGcomm, f->commSourceSelector}, {TRIGvideoType, f->videoModel}}},
        {f->pulseSelector,
         {{TRIGglitch, f->glitchModel}, {TRIGrunt, f->runtModel}, {TRIGwidth, f->widthModel},
          {TRIGtimeout, f->timeoutModel}, {TRIGtransition, f->transitionModel}}},
        {f->logicSelector,
         {{TRIGpattern, f->patternModel}, {TRIGstate, f->stateModel}, {TRIGsetupHold, f->setHoldModel}}},
        {f->commSourceSelector,
         {{TRIGdata, f->commCodeSelector}, {TRIGclock, f->commClockModel}, {TRIGrecovered, f->commRecoveredModel}}},
        {f->commCodeSelector,
         {{MASKcodeAMI, f->amiSelector}, {MASKcodeCMI, f->cmiModel}, {MASKcodeNRZ, f->nrzModel},
          {MASKcodeMLT3, f->mlt3Model}}},
        {f->amiSelector,
         {{TRIGplusOne, f->amiPlusModel}, {TRIGminusOne, f->amiMinusModel}, {TRIGeyeDiagram, f->amiEyeModel}}},
    };
    for (const auto& s : selectors) {
        ASSERT_NE(s.selector, nullptr);
        // The count and the lookups below work together: the lookups prove that each listed key is
        // present, and the count proves that there is no further one. The main selector, for
        // instance, must have exactly 5.
        EXPECT_EQ(s.selector->keyCount(), static_cast<int32_t>(s.keys.size()));
        for (const auto& [key, type] : s.keys) {
            SCOPED_TRACE(testing::Message() << std::hex << key);
            ASSERT_NE(type, nullptr);
            EXPECT_EQ(s.selector->subtypeOf(key), type);
        }
    }

    // One new object per builder call: the eye-diagram type is not the MLT3 class
    // type, nor the two AMI forms nor the two clock types one another.
    const std::pair<AbstractTriggerType*, AbstractTriggerType*> distinct[] = {
        {f->amiEyeModel, f->mlt3Model},
        {f->amiPlusModel, f->amiMinusModel},
        {f->commClockModel, f->commRecoveredModel},
    };
    for (const auto& [a, b] : distinct) {
        EXPECT_NE(a, b);
        EXPECT_NE(a->getImplementor(), b->getImplementor());
        EXPECT_NE(a->getImplementor(), nullptr);
    }
    EXPECT_NE(f->amiEyeModel->levelModel(), f->mlt3Model->levelModel());
    EXPECT_NE(f->amiPlusModel->highThresholdModel(), f->amiMinusModel->highThresholdModel());
    EXPECT_NE(f->commClockModel->levelModel(), f->commRecoveredModel->levelModel());
    // Pattern and state share the threshold records and the constant sources, as the rows below
    // show, yet each must own its level models.
    EXPECT_NE(f->patternModel->thresholdModel(0), f->stateModel->thresholdModel(0));

    // Types with two thresholds on one source use rule 1 for the high level and rule 0 for the low
    // one, so the two do not compete for the same allocation. Setup/hold splits likewise, with the
    // clock on 0 and the data on 1. Video reads the main trigger level but has rule 1.
    std::vector<LevelCase> levels = {
        {"main edge", f->mainEdgeModel->levelModel(), &f->mainTriggerLevel, &f->mainEdgeSource, 0},
        {"delayed edge", f->delayEdgeModel->levelModel(), &f->delayTriggerLevel, &f->delayEdgeSource, 1},
        {"glitch", f->glitchModel->levelModel(), &f->mainTriggerLevel, &f->mainPulseSource, 0},
        {"width", f->widthModel->levelModel(), &f->mainTriggerLevel, &f->mainPulseSource, 0},
        {"timeout", f->timeoutModel->levelModel(), &f->mainTriggerLevel, &f->mainPulseSource, 0},
        {"runt high", f->runtModel->highThreshold(), &f->pulseRuntHighThreshold, &f->mainPulseSource, 1},
        {"runt low", f->runtModel->lowThreshold(), &f->pulseRuntLowThreshold, &f->mainPulseSource, 0},
        {"transition high", f->transitionModel->highThreshold(), &f->pulseTransitionHighThreshold,
         &f->mainPulseSource, 1},
        {"transition low", f->transitionModel->lowThreshold(), &f->pulseTransitionLowThreshold,
         &f->mainPulseSource, 0},
        {"setup/hold clock", f->setHoldModel->clockLevelModel(), &f->setHoldClockLevel, &f->setHoldClockSource, 0},
        {"setup/hold data", f->setHoldModel->dataLevelModel(), &f->setHoldDataLevel, &f->setHoldDataSource, 1},
        {"video", f->videoModel->levelModel(), &f->mainTriggerLevel, &f->mainVideoSource, 1},
        {"AMI+ high", f->amiPlusModel->highThresholdModel(), &f->commAMIHighThreshold, &f->commSource, 1},
        {"AMI+ low", f->amiPlusModel->lowThresholdModel(), &f->commAMILowThreshold, &f->commSource, 0},
        {"AMI- high", f->amiMinusModel->highThresholdModel(), &f->commAMIHighThreshold, &f->commSource, 1},
        {"AMI- low", f->amiMinusModel->lowThresholdModel(), &f->commAMILowThreshold, &f->commSource, 0},
        {"AMI eye", f->amiEyeModel->levelModel(), &f->mainTriggerLevel, &f->commSource, 0},
        {"CMI", f->cmiModel->levelModel(), &f->mainTriggerLevel, &f->commSource, 0},
        {"NRZ", f->nrzModel->levelModel(), &f->mainTriggerLevel, &f->commSource, 0},
        {"MLT3", f->mlt3Model->levelModel(), &f->mainTriggerLevel, &f->commSource, 0},
        {"clock", f->commClockModel->levelModel(), &f->mainTriggerLevel, &f->commSource, 0},
        {"recovered clock", f->commRecoveredModel->levelModel(), &f->mainTriggerLevel, &f->commSource, 0},
    };
    // Adds eight rows, a pattern and a state threshold for each channel, all with rule 2. Both
    // types use the same level record and source for a given channel.
    for (int i = 0; i < 4; ++i) {
        levels.push_back({"pattern threshold", f->patternModel->thresholdModel(i), &f->mainLogicThreshold[i],
                          &f->constChannelSource[i], 2});
        levels.push_back({"state threshold", f->stateModel->thresholdModel(i), &f->mainLogicThreshold[i],
                          &f->constChannelSource[i], 2});
    }
    expectLevels(levels);

    // Every other index makes another delayed edge type of its own.
    ITriggerType* other = nullptr;
    // Index 3 belongs to neither of the two events. The model returned must be a different object
    // from the delayed event's type, while still reading the delayed level and source records with
    // rule 1.
    ASSERT_EQ(inTask([&] { other = f->makeTriggerTypeOn(3); }), 0);
    auto* otherEdge = dynamic_cast<EdgeTypeModel*>(other);
    ASSERT_NE(otherEdge, nullptr);
    EXPECT_NE(other, delayedEvent->getType());
    expectLevels({{"index 3", otherEdge->levelModel(), &f->delayTriggerLevel, &f->delayEdgeSource, 1}});
}

// A factory that replaces the choices: the CMI, NRZ and clock types take them, the
// MLT3 types keep their own.
class ChoosingFactory : public CvxTriggerFactory {
public:
    // The base factory's answer leads to rule 0 for CMI, NRZ and the clocks in the test above.
    // Returning the delayed rule makes any type that goes through this virtual call show 1
    // instead.
    int32_t makeBestAllocationRule() override { return TRIG_ALLOC_DELAYED; }
    IEdgeImplementor* makeBestEdgeImplementor() override
    {
        auto* impl = new CvxEdgeImplementor();
        // Stored as the interface pointer that getImplementor is compared with, because converting
        // to a base class may change the address.
        chosen.insert(static_cast<ITriggerTypeImplementor*>(impl));
        return impl;
    }
    // Returns the type unwrapped, so the graph keeps the plain model. It counts the calls and
    // checks that each passes this factory's own communication source and constant edge.
    ITriggerType* makeInit50Safe(ITriggerType* type, AnEnumInfo* source, TriggerEdgeInfo* edge) override
    {
        ++init50Safe;
        EXPECT_EQ(source, &commSource);
        EXPECT_EQ(edge, &dcRise);
        return type;
    }
    std::set<ITriggerTypeImplementor*> chosen;
    int init50Safe = 0;
};

TEST_F(CvxTriggerFactoryTest, ADerivedFactorysChoicesReachTheCommunicationTypesThroughDispatch)
{
    auto* f = fwtest::keptForGood(new ChoosingFactory());   // factories live on
    // Building the main type graph alone is enough here; the receivers and the events play no part
    // in the choices being checked.
    ASSERT_EQ(inTask([f] { f->makeMainTriggerType(); }), 0);
    for (AbstractTriggerType* t : std::initializer_list<AbstractTriggerType*>{f->cmiModel, f->nrzModel,
                                                                              f->commClockModel, f->commRecoveredModel})
        EXPECT_EQ(f->chosen.count(t->getImplementor()), 1u);
    // Together with the four lookups above, a size of 4 means that each of these types got its own
    // implementor and that no other type in the graph asked this method for one.
    EXPECT_EQ(f->chosen.size(), 4u);
    EXPECT_EQ(f->chosen.count(f->mlt3Model->getImplementor()), 0u);
    EXPECT_EQ(f->init50Safe, 2) << "the clock and the recovered clock";
    // Compared with the base factory's graph, CMI, NRZ and the clock move from rule 0 to 1, while
    // MLT3 and the AMI eye diagram stay at 0.
    expectLevels({
        {"CMI", f->cmiModel->levelModel(), &f->mainTriggerLevel, &f->commSource, 1},
        {"NRZ", f->nrzModel->levelModel(), &f->mainTriggerLevel, &f->commSource, 1},
        {"clock", f->commClockModel->levelModel(), &f->mainTriggerLevel, &f->commSource, 1},
        {"MLT3", f->mlt3Model->levelModel(), &f->mainTriggerLevel, &f->commSource, 0},
        {"AMI eye", f->amiEyeModel->levelModel(), &f->mainTriggerLevel, &f->commSource, 0},
    });
}

TEST_F(CvxTriggerFactoryTest, IndexesBeyondTheHardwareAreAssertionFailures)
{
    CvxTriggerFactory* f = built();
    fwtest::LogCapture log;
    // Each index is the first invalid one or has nothing to build: there are two events, 0 and 1,
    // and four logic thresholds, 0 to 3. Sequencer implementor 0 is refused because the main event
    // uses the null sequencer.
    const struct {
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[f] { f->makeTriggerEventOn(2); }, "Assertion failed: numberOfEvents() > index"},
        {[f] { f->makeSequencerOn(2); }, "Assertion failed: 0, file ../src/CvxTriggerFactory"},
        {[f] { f->makeSequencerImplementorOn(0); }, "Assertion failed: 0, file ../src/CvxTriggerFactory"},
        {[f] { f->makeMainLogicThreshold(4); }, "Assertion failed: 0, file ../src/CvxTriggerFactory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Three of the cases expect the same text, so without clearing, the count of one would
        // fail from the second of them onwards.
        log.clear();
        EXPECT_EQ(inTask(c.call), 1);
        EXPECT_EQ(log.count(c.text), 1);
    }
    // The nearest valid indexes, 1 for the implementor and 3 for the threshold, must still work,
    // which shows that the limits are not set too low.
    ISequencerImplementor* impl = nullptr;
    ASSERT_EQ(inTask([&] { impl = f->makeSequencerImplementorOn(1); }), 0);
    fwtest::keepForGood(impl);   // implementors and levels live on
    EXPECT_NE(dynamic_cast<CvxSequencerImplementor*>(impl), nullptr);
    EXPECT_NE(fwtest::keptForGood(f->makeMainLogicThreshold(3)), nullptr);
}

// The settings the selectors key on offer exactly their keys (a code the trigger
// system has no model for selects nothing), and every source a level's setting
// offers has a comparator for the level's rule: a client's value never reaches an
// assertion in the executor's task.
TEST_F(CvxTriggerFactoryTest, TheDefinitionOffersExactlyTheSelectorsKeysAndSourcesTheWarehouseServes)
{
    CvxTriggerFactory* f = built();
    std::ifstream in(MVL_DBDEF_SOURCE);
    std::stringstream text;
    text << in.rdbuf();
    const dbfgen::Definition def = dbfgen::parseDefinition(text.str());
    std::map<std::string, uint32_t> codes;
    for (const dbfgen::Enumerator& e : def.enumerators)
        codes[e.name] = e.id;
    // Resolves a setting's enumerator names to their numeric codes. A name without a definition
    // makes at() throw, which fails the test. The check for an empty list matters because a
    // misspelled setting would otherwise give the source loops below nothing to test, and they
    // would pass.
    auto listOf = [&](const std::string& name) {
        std::vector<uint32_t> list;
        for (const dbfgen::Parameter& p : def.parameters)
            if (p.name == name)
                for (const std::string& e : p.enumList)
                    list.push_back(codes.at(e));
        EXPECT_FALSE(list.empty()) << name;
        return list;
    };

    const struct {
        const char* setting;
        TriggerTypeSelector* selector;
    } selectors[] = {
        {"trigMgr_mainTriggerType", f->mainSelector},
        {"trigMgr_mainPulseTriggerClass", f->pulseSelector},
        {"trigMgr_mainLogicTriggerClass", f->logicSelector},
        {"trigMgr_mainCommTriggerClass", f->commCodeSelector},
        {"trigMgr_commSourceType", f->commSourceSelector},
        {"trigMgr_commAmiPulseForm", f->amiSelector},
    };
    for (const auto& s : selectors) {
        SCOPED_TRACE(s.setting);
        int32_t keys = 0;
        for (uint32_t code : listOf(s.setting)) {
            // A code on offer must either select a model or be one the selector itself reports as
            // unbuilt; any other code is an error in the definition.
            const bool key = s.selector->subtypeOf(code) != nullptr;
            EXPECT_TRUE(key || s.selector->isUnbuiltCode(code)) << std::hex << code;
            keys += key ? 1 : 0;
        }
        // Closes the other direction. The pulse selector has 5 keys, so its setting must offer
        // five codes that select a model; offering only four, or listing one twice, makes the
        // numbers differ.
        EXPECT_EQ(keys, s.selector->keyCount()) << "a key the setting never offers";
    }

    // The rules follow from the level table of the main graph. Pulse and communication sources
    // need both, because runt, transition and AMI place their high threshold on the delayed rule
    // and their low one on the main rule, whereas video uses the delayed rule alone.
    const struct {
        const char* setting;
        std::vector<int32_t> rules;
    } sources[] = {
        {"trigMgr_mainEdgeSource", {TRIG_ALLOC_MAIN}},
        {"trigMgr_delayEdgeSource", {TRIG_ALLOC_DELAYED}},
        {"trigMgr_mainPulseSource", {TRIG_ALLOC_MAIN, TRIG_ALLOC_DELAYED}},
        {"trigMgr_setHoldClockSource", {TRIG_ALLOC_MAIN}},
        {"trigMgr_setHoldDataSource", {TRIG_ALLOC_DELAYED}},
        {"trigMgr_videoSource", {TRIG_ALLOC_DELAYED}},
        {"trigMgr_commSource", {TRIG_ALLOC_MAIN, TRIG_ALLOC_DELAYED}},
    };
    for (const auto& s : sources)
        for (int32_t rule : s.rules)
            for (uint32_t code : listOf(s.setting)) {
                SCOPED_TRACE(testing::Message() << s.setting << " rule " << rule << " " << std::hex << code);
                // Starts as null for each combination, so a comparator found for the previous
                // source cannot satisfy the check. The task state shows that no assertion was
                // raised, and the pointer shows that something was found.
                CvxComparator* comparator = nullptr;
                EXPECT_EQ(inTask([&] { comparator = trigComparatorWarehouse->comparatorFor(rule, code); }), 0);
                EXPECT_NE(comparator, nullptr);
            }
}

}  // namespace
