// The trigger map layer and the auxiliary output layer on the instrument's own
// definition: committed values, the change notices a transaction would give
// (aggregates included, from the store), the mapping run, and the block's fetch
// into the trigger system's receivers, whose consumer functions keep what arrived.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "kept_for_good.h"
#include "dbf_source.h"
#include "mapper/acq_rtl_data.h"
#include "mapper/downmap_helper.h"
#include "mapper/mapper_control.h"
#include "mapper/rtl_mapper_helper.h"
#include "mapper/trig_map_layer.h"
#include "mapper_test_support.h"
#include "paramdb/dbms_client_name.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/isdb_facade.h"
#include "instrument_definition_source.h"
#include "store_test_support.h"
#include "trigger/trigger_facade.h"
#include "trigger/trigger_records.h"

using namespace trigmap;

namespace {

constexpr uint32_t TRIGac = 0x002D4004;
constexpr uint32_t TRIGhfRej = 0x00324004;
constexpr uint32_t AUXnegative = 0x00504004;
constexpr uint32_t AUXswPulse = 0x00E08084;
constexpr uint32_t TRIGsyncNegative = 0x003B8004;

// The lists of the settings other layers decide: the test fixes the enumerators it
// writes, whatever the definition lists today (factory value the first of them).
std::string withList(const std::string& source, const std::string& name, const std::string& list)
{
    // The newline in front and the blank behind make this match a whole name at the start of a
    // line, so a parameter whose name merely begins the same way is not taken.
    const std::string key = "\nparam " + name + " ";
    const size_t begin = source.find(key);
    EXPECT_NE(begin, std::string::npos) << "no parameter " << name;
    // EXPECT records the failure without leaving the function, so the unchanged text is returned
    // here before the missing position can be used.
    if (begin == std::string::npos)
        return source;
    // The match begins on the newline before the line, so the search for its end starts one
    // character later.
    const size_t end = source.find('\n', begin + 1);
    std::string line = source.substr(begin, end - begin);
    // The old list goes, and with it the attributes that could name enumerators the new list no
    // longer has.
    line = std::regex_replace(line, std::regex(" (list|value|disable|gray)=\\S+"), "");
    // The factory value is the text up to the first comma: "TRIGdc,TRIGac" gives value=TRIGdc. A
    // list without a comma is taken whole, since find() then returns npos.
    const std::string fields = " enum list=" + list + " value=" + list.substr(0, list.find(',')) + " ";
    line = std::regex_replace(line, std::regex(" enum "), fields, std::regex_constants::format_first_only);
    return source.substr(0, begin) + line + source.substr(end);
}

// Each call works on the result of the one before, so the replacements add up in one text.
std::string testDefinition()
{
    std::string s = storetest::instrumentDefinitionSource();
    s = withList(s, "trigMgr_mainActualCoupling", "TRIGdc,TRIGac,TRIGhfRej,TRIGlfRej,TRIGnoiseRej");
    // TRIGmainTrigger comes first and is thus the factory value: the delayed edge starts out
    // following the main coupling.
    s = withList(s, "trigMgr_delayActualCoupling", "TRIGmainTrigger,TRIGdc,TRIGac,TRIGhfRej");
    s = withList(s, "trigMgr_mainSlope", "TRIGslopePositive,TRIGslopeNegative");
    // TRIGdc is no polarity. It is listed so that the clock edge test can store it and see what
    // the mapping makes of it.
    s = withList(s, "trigMgr_commClockPolarity", "TRIGsyncNegative,TRIGsyncPositive,TRIGdc");
    s = withList(s, "auxOutMgr_auxSrc", "AUXmain,AUXdelayed,AUXswPulse");
    s = withList(s, "auxOutMgr_auxPolarity", "AUXpositive,AUXnegative");
    s = withList(s, "trigMgr_videoFormat", "TRIGvideoFormatNTSC,TRIGvideoFormatPAL");
    s = withList(s, "trigMgr_videoHoldoff", "TRIGvideoHoldoffTime,TRIGvideoHoldoffField");
    s = withList(s, "trigMgr_videoScanRate", "TRIGvideoScanRate1,TRIGvideoScanRate3");
    s = withList(s, "trigMgr_videoScanType", "TRIGvideoScanInterlaced,TRIGvideoScanProg");
    s = withList(s, "trigMgr_videoTriggerOn", "TRIGvideoOnField,TRIGvideoOnLine");
    s = withList(s, "trigMgr_triggerVideoOnField", "TRIGvideoOnFieldAll,TRIGvideoOnFieldOdd");
    return s;
}

// Builds the whole path for each test: a store compiled from the adapted definition, the mapping
// side with its registry and control, and the block's receiving side with the trigger system
// hooked up. A test writes with put(), makes the values current with commit() and moves the items
// with deliver(); set() does the three for a single pair.
class TrigMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Static, so the definition text is adapted once for the test program, though every test
        // compiles it into its own data root.
        static const std::string source = testDefinition();
        storetest::writeFile(root.startupDir() + "/MvlScope.DBF", storetest::compile(source));
        std::string dir = root.startupDir();
        store = std::make_unique<dbmsDbObject>(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
        ASSERT_EQ(store->dbmsStart(0x14000), 0);
        checkPoint.reset(IsdbFacade::createCheckPointFacade(store.get()));
        // The layer reads through this global, so it has to be set before the first mapping run.
        dbCheckPoint = checkPoint.get();
        // The level pseudos the layer reads look at the working values.
        dirty.reset(IsdbFacade::createDirtyFacade(store.get()));
        dbDirty = dirty.get();
        DbmsInterfaceLibPtr = store.get();
        MapperControlPtr = control;

        // The acquisition block's receiving side, as its init and hookup make it.
        TheAcqConsFuncDataDispatcher.~AcqConsFuncDataDispatcher();
        // The dispatcher is a global that outlives the test. It is destroyed and built again in
        // place, so that consumer functions of the previous test are not called again.
        new (&TheAcqConsFuncDataDispatcher) AcqConsFuncDataDispatcher();
        // Built over the old list without destroying it, because list destructors assert.
        new (&TheAcqRtlDataList) AcqRtlDataList(ACQ_RTL_DATA_LIST_CAPACITY);
        acqModelSupportInit();   // the trigger models' subscriptions
        (new TriggerFacade())->hookup();
        rtlAuxTrigHookup();
        // Comes after the hookups above, when the consumer functions have been subscribed, and
        // before the first delivery.
        TheAcqConsFuncDataDispatcher.optimize();
        bridge->initCppNetMgr(process->pidCell());
        bridge->setRtlDataList(&TheAcqRtlDataList);
        list->registerCppNetMgr(bridge);

        // The map hookups below register through this helper, so it must exist first.
        downmapHelper = fwtest::keptForGood(new DownmapHelper(*list));
        trigMapHookup();
        auxTrigMapHookup();
        // The first run takes all mapping functions, armed or not, as no change has been reported
        // yet.
        ASSERT_EQ(fwtest::runInTaskState([this] { control->executeAllMappingFunctions(); }, 30000), 0);
        // This delivery counts: when a test begins, each item it brought has arrived once, so the
        // next arrival of that item is number 2.
        powerUp = deliver();
    }
    // Runs before the fixture's members are destroyed, so the globals do not point to a store or
    // facade that is gone.
    void TearDown() override
    {
        MapperControlPtr = nullptr;
        dbCheckPoint = nullptr;
        dbDirty = nullptr;
        DbmsInterfaceLibPtr = nullptr;
        downmapHelper = nullptr;
    }

    template <typename T>
    void put(uint32_t id, int32_t elem, T value)
    {
        // The store gets just an address, so T must be the parameter's own type: the actual
        // holdoff time is passed as the double 0.1, the glitch width as the float 0.25f. The value
        // lands in the working area and reaches the mapping only through commit().
        ASSERT_EQ(store->dbmsSetCurrentValue(0, id, &value, elem), 0) << std::hex << id << " " << elem;
    }
    // Commits the working values and runs the transformers that the transaction's
    // notices arm: each pair and the aggregates that name it.
    void commit(std::vector<CNotifyParamRecordType> changed)
    {
        // Copies the whole working area, so everything written with put() since the last commit
        // becomes current, even a pair missing from the argument. The argument decides only what
        // is reported.
        std::memcpy(store->checkpointArea, store->workingArea, store->sizeOfRamDB);
        std::vector<CNotifyParamRecordType> notices;
        for (const CNotifyParamRecordType& c : changed) {
            notices.push_back(c);
            int32_t n = 0;
            uint32_t* aggregates = nullptr;
            // Asks the store which aggregates contain this pair, so the definition is tested along
            // with the layer. A mapping function subscribed to an aggregate would not be armed by
            // the plain pair.
            ASSERT_EQ(store->dbmsGetAggregatesToNotify(0, c.paramId, &n, &aggregates, c.elem), 0);
            for (int32_t i = 0; i < n; ++i)
                notices.push_back({aggregates[i], -1});
            // The array belongs to the caller. With no aggregates the pointer may still be null,
            // which free() accepts.
            std::free(aggregates);
        }
        // Sorted, as the change notifier hands them over.
        std::sort(notices.begin(), notices.end(), [](const CNotifyParamRecordType& a, const CNotifyParamRecordType& b) {
            return a.paramId != b.paramId ? a.paramId < b.paramId : a.elem < b.elem;
        });
        // Arms the mapping functions of the reported pairs; the next step runs those and leaves
        // the others alone.
        ASSERT_EQ(mapperControlChangeNotification(control, static_cast<int32_t>(notices.size()), notices.data()), 0);
        ASSERT_EQ(fwtest::runInTaskState([this] { control->executeMappingFunctions(); }, 30000), 0);
    }
    template <typename T>
    std::set<int32_t> set(uint32_t id, int32_t elem, T value)
    {
        // Values written earlier with put() go along with this commit, which lets a test prepare
        // several fields and trigger the delivery with the last.
        put(id, elem, value);
        commit({{id, elem}});
        return deliver();
    }

    // The block's fetch and its executor's pass: the items sent.
    std::set<int32_t> deliver()
    {
        // Posts the changed items to the process queue. Changes from several commits gather until
        // this call, so one delivery can answer them together.
        list->getData();
        std::set<int32_t> sent;
        for (const NetMgrSignal& s : process->drain())
            if (s.kind == NETMGR_SIG_DATA_ELEMENT_SENT) {
                // Copies the item into the block's receiving list, the work the net-manager
                // process would do.
                bridge->handleDataElementSent(s.identifier, s.size, s.data);
                // Element zero travels with every transfer and is no trigger item. Leaving it out
                // lets a test expect an empty set when nothing was mapped.
                if (s.identifier != 0)
                    sent.insert(s.identifier);
            }
        // Ends the transfer after the last element, which releases the items; otherwise the next
        // delivery would bring them again.
        list->allDataReceived();
        // The consumer functions run after the copying. What received() reports is what they kept,
        // not the contents of the receiving list.
        EXPECT_EQ(fwtest::runInTaskState([] { TheAcqConsFuncDataDispatcher.runConsFuncs(); }, 30000), 0);
        return sent;
    }

    // What the trigger system holds of an item, and how often it arrived.
    template <typename Record>
    Record received(int32_t item, int32_t* deliveries = nullptr)
    {
        Record r;
        // The pattern makes unwritten bytes visible: a reserved word that reads zero was really
        // delivered as zero.
        std::memset(&r, 0xA5, sizeof r);
        // The return value is the number of arrivals so far; a negative one counts as a failure.
        const int32_t n = triggerItemReceived(item, &r, sizeof r);
        EXPECT_GE(n, 0) << std::hex << item;
        if (deliveries != nullptr)
            *deliveries = n;
        return r;
    }

    // The order of these members matters, as they are destroyed in reverse: the facades go before
    // the store they were created on, and the store before its data directory.
    storetest::DataRoot root;
    std::unique_ptr<dbmsDbObject> store;
    std::unique_ptr<IsdbFacade> checkPoint, dirty;
    std::set<int32_t> powerUp;
    // Never freed, as in the firmware (list destructors assert).
    ChangeNotifyRegistry* registry = fwtest::keptForGood(new ChangeNotifyRegistry(DBMS_CLIENT_MAPPER));
    // Built on the registry, which therefore has to be declared above it.
    MapperControl* control = fwtest::keptForGood(new MapperControl(registry));
    MapperRtlDataList* list = fwtest::keptForGood(new MapperRtlDataList());
    maptest::QueueOnlyNetMgr* process = fwtest::keptForGood(new maptest::QueueOnlyNetMgr());
    maptest::RecordingCppNetMgr* bridge = fwtest::keptForGood(new maptest::RecordingCppNetMgr());
};

// Checks both ends: the mapper's item must have the size from the table, and the trigger system
// must have received it exactly once.
TEST_F(TrigMapTest, ThePowerUpRunDeliversEveryTriggerItemIntoAReceiverOfItsSize)
{
    // The auxiliary output word is added by hand; the size table supplies the others.
    std::set<int32_t> expected{trigitem::auxTrigOutput};
    for (const TrigItemSize& item : triggerItemSizes) {
        expected.insert(item.id);
        RtlData* sent = list->retriveRtlDataElement(item.id);
        ASSERT_NE(sent, nullptr) << std::hex << item.id;
        EXPECT_EQ(sent->getSize(), item.size) << std::hex << item.id;
    }
    EXPECT_EQ(powerUp, expected);
    for (int32_t id : expected) {
        // One buffer serves items of different sizes. Its contents do not matter here, only the
        // arrival count.
        uint8_t record[32];
        EXPECT_EQ(triggerItemReceived(id, record, sizeof record), 1) << std::hex << id;
    }
}

// A delayed coupling of TRIGmainTrigger means that the main coupling is used in its place. The
// delayed item therefore depends on main settings and has to travel whenever the main edge does.
TEST_F(TrigMapTest, TheDelayedEdgeFollowsTheMainCouplingAndComesAgainWithTheMainEdge)
{
    put(trigMgr_delayActualCoupling, -1, TRIGmainTrigger);
    // Differs from what the main edge has at this point, to show that the coupling alone is
    // borrowed and the slope stays the delayed trigger's own.
    put(trigMgr_delaySlope, -1, TRIGslopeNegative);
    EXPECT_EQ(set(trigMgr_mainActualCoupling, -1, TRIGac),
              (std::set<int32_t>{trigitem::mainEdge, trigitem::delayEdge}));
    int32_t n = 0;
    TrigEdgeRecord edge = received<TrigEdgeRecord>(trigitem::delayEdge, &n);
    EXPECT_EQ(edge.coupling, TRIGac);
    EXPECT_EQ(edge.slope, TRIGslopeNegative);
    // One arrival from the power-up run and one from this change.
    EXPECT_EQ(n, 2);

    // A main-edge change that leaves the coupling: the delayed edge comes again.
    EXPECT_EQ(set(trigMgr_mainSlope, -1, TRIGslopeNegative),
              (std::set<int32_t>{trigitem::mainEdge, trigitem::delayEdge}));
    edge = received<TrigEdgeRecord>(trigitem::delayEdge, &n);
    EXPECT_EQ(edge.coupling, TRIGac);
    // The delayed record did not change this time, yet it was sent again: delivery follows the
    // reported pair and does not compare values.
    EXPECT_EQ(n, 3);
    EXPECT_EQ(received<TrigEdgeRecord>(trigitem::mainEdge).slope, TRIGslopeNegative);

    // Its own coupling, once it has one.
    EXPECT_EQ(set(trigMgr_delayActualCoupling, -1, TRIGhfRej), (std::set<int32_t>{trigitem::delayEdge}));
    EXPECT_EQ(received<TrigEdgeRecord>(trigitem::delayEdge).coupling, TRIGhfRej);
}

TEST_F(TrigMapTest, AChannelSettingRedeliversOnlyItsChannelsTriggerInformation)
{
    // The channel items have consecutive identifiers, so element n of a channel parameter belongs
    // to item ch1 + n: element 2 of the offset re-delivers ch1 + 2.
    const int32_t ch1 = trigitem::ch1TriggerInfo;
    // An empty set is a case of its own. The probe type matters for element 0 and not for element
    // 1, and the wavelength, which has no elements, reaches the first channel alone.
    struct Case {
        uint32_t param;
        int32_t elem;
        std::set<int32_t> items;
    } cases[] = {
        {signalPathMgr_offset, 2, {ch1 + 2}},
        {signalPathMgr_acqGain, 0, {ch1}},
        {signalPathMgr_bandwidthSetting, 3, {ch1 + 3}},
        {signalPathMgr_externalAtten, 1, {ch1 + 1}},
        {signalPathMgr_probeType, 0, {ch1}},
        {signalPathMgr_probeType, 1, {}},
        {optRefRcvr_wavelength, -1, {ch1}},
        {signalPathMgr_UIbandwidth, 3, {}},   // carried, but not what re-delivers it
    };
    for (const Case& c : cases) {
        // No value is written: the report by itself arms the function.
        commit({{c.param, c.elem}});
        EXPECT_EQ(deliver(), c.items) << std::hex << c.param << " element " << c.elem;
    }

    // Every field from the channel's own elements.
    put(signalPathMgr_acqPosition, 2, 1.5f);
    put(signalPathMgr_acqGain, 2, 2.5f);
    put(signalPathMgr_probeGain, 2, 10.0f);
    put(signalPathMgr_externalAtten, 2, 4.0f);
    // A neighbour gets a different value, so a record filled from the wrong element would show
    // -3.0 in place of 1.5.
    put(signalPathMgr_acqPosition, 1, -3.0f);
    // The offset is the one pair reported; the gains, the position and the attenuation written
    // above become current with it and are read in the same run.
    EXPECT_EQ(set(signalPathMgr_offset, 2, 0.25f), (std::set<int32_t>{ch1 + 2}));
    const ChannelTriggerInfo info = received<ChannelTriggerInfo>(ch1 + 2);
    EXPECT_EQ(info.acqPosition, 1.5f);
    EXPECT_EQ(info.acqGain, 2.5f);
    EXPECT_EQ(info.offset, 0.25f);
    // The record carries the user-interface bandwidth, although a change of the bandwidth setting
    // is what sends it.
    EXPECT_EQ(info.bandwidth, dbCheckPoint->getEnumAt(signalPathMgr_UIbandwidth, 2, dbErrorAssert, 0));
    EXPECT_EQ(info.probeGain, 10.0f);
    EXPECT_EQ(info.externalAtten, 4.0f);
}

// Each aggregate of the definition names exactly the fields of its item: a change
// of any member re-delivers the item, and nothing else of the layer.
TEST_F(TrigMapTest, EveryMemberOfATriggerAggregateRedeliversItsItem)
{
    // The members are reported one at a time. A member missing from its aggregate would give an
    // empty delivery, and one placed in the wrong aggregate would bring another item.
    struct Case {
        int32_t item;
        std::vector<uint32_t> members;
    } cases[] = {
        {trigitem::mainEdge, {trigMgr_mainSlope}},   // with the delayed edge, below
        {trigitem::triggerQualifier, {trigMgr_holdoffActualTime, trigMgr_holdoffRequestedTime, trigMgr_modeActual}},
        {trigitem::delaySequencer, {trigMgr_actualBy, trigMgr_delayEventsCount, trigMgr_delayTime}},
        {trigitem::delayEdge, {trigMgr_delayActualCoupling, trigMgr_delaySlope}},
        {trigitem::mainPulseGlitch, {trigMgr_glitchFilter, trigMgr_glitchPolarity, trigMgr_glitchWidth}},
        {trigitem::mainPulseRunt, {trigMgr_runtPolarity, trigMgr_runtWhen, trigMgr_runtWidth}},
        {trigitem::mainPulseWidth,
         {trigMgr_widthHighLimit, trigMgr_widthLowLimit, trigMgr_widthPolarity, trigMgr_widthWhen}},
        {trigitem::mainPulseTimeout, {trigMgr_timeoutPolarity, trigMgr_timeoutWidth}},
        {trigitem::mainPulseTransition, {trigMgr_transitionTime, trigMgr_transitionPolarity, trigMgr_transitionWhen}},
        {trigitem::mainLogicCommon,
         {trigMgr_commonFunction, trigMgr_commonInputCh1, trigMgr_commonInputCh2, trigMgr_commonInputCh3}},
        {trigitem::mainLogicPattern,
         {trigMgr_patternCh4Input, trigMgr_patternWhen, trigMgr_patternLessLimit, trigMgr_patternMoreLimit}},
        {trigitem::mainLogicState, {trigMgr_stateInputCh4, trigMgr_stateWhen}},
        {trigitem::mainLogicSetHold, {trigMgr_setHoldClockEdge, trigMgr_setHoldHoldTime, trigMgr_setHoldSetupTime}},
    };
    for (const Case& c : cases)
        for (uint32_t member : c.members) {
            commit({{member, -1}});
            std::set<int32_t> expected{c.item};
            // The main edge brings the delayed edge along, as the delayed coupling may refer to
            // it.
            if (c.item == trigitem::mainEdge)
                expected.insert(trigitem::delayEdge);
            EXPECT_EQ(deliver(), expected) << std::hex << member;
        }
    // The holdoff rule is both in the aggregate and subscribed on its own.
    commit({{trigMgr_holdoffByActual, -1}});
    EXPECT_EQ(deliver(), (std::set<int32_t>{trigitem::triggerQualifier}));
    commit({{trigMgr_mainActualCoupling, -1}});
    // The coupling is the other member of the main edge aggregate and gives the same two items as
    // the slope.
    EXPECT_EQ(deliver(), (std::set<int32_t>{trigitem::mainEdge, trigitem::delayEdge}));
}

TEST_F(TrigMapTest, RecordsCarryTheirFieldsInOrderWithTheFreeWordsZero)
{
    // Writes the committed value back, so the field is set by the test without changing what it
    // holds.
    put(trigMgr_actualBy, -1, dbCheckPoint->getEnum(trigMgr_actualBy, dbErrorAssert, 0));
    put(trigMgr_delayEventsCount, -1, int32_t{7});
    put(trigMgr_delayTime, -1, 0.5f);
    commit({{trigMgr_delayEventsCount, -1}, {trigMgr_delayTime, -1}});
    // Stored as a double but carried as a float, hence the cast in the check further down: a float
    // 0.1 does not equal the double 0.1.
    put(trigMgr_holdoffActualTime, -1, 0.1);
    commit({{trigMgr_holdoffActualTime, -1}});
    put(horzCmdr_mainTDiv, -1, 2e-9);
    put(trigMgr_glitchWidth, -1, 0.25f);
    commit({{horzCmdr_mainTDiv, -1}, {trigMgr_glitchWidth, -1}});
    // Three commits went by without a delivery, and their four items come together in this one.
    EXPECT_EQ(deliver(), (std::set<int32_t>{trigitem::delaySequencer, trigitem::triggerQualifier,
                                            trigitem::mainTimePerDiv, trigitem::mainPulseGlitch}));

    const auto seq = received<TrigDelaySequencerRecord>(trigitem::delaySequencer);
    EXPECT_EQ(seq.delayBy, dbCheckPoint->getEnum(trigMgr_actualBy, dbErrorAssert, 0));
    // received() filled the record with 0xA5 bytes beforehand, so a zero here was sent by the
    // mapper.
    EXPECT_EQ(seq.reserved, 0u);
    EXPECT_EQ(seq.eventCount, 7);
    EXPECT_EQ(seq.delayTime, 0.5f);
    const auto qualifier = received<TrigQualifierRecord>(trigitem::triggerQualifier);
    EXPECT_EQ(qualifier.actualHoldoff, static_cast<float>(0.1));
    EXPECT_EQ(qualifier.mode, dbCheckPoint->getEnum(trigMgr_modeActual, dbErrorAssert, 0));
    // Unlike the holdoff time, this value stays a double all the way and is compared as one.
    EXPECT_EQ(received<TrigTimePerDivRecord>(trigitem::mainTimePerDiv).timePerDiv, 2e-9);
    const auto glitch = received<TrigGlitchRecord>(trigitem::mainPulseGlitch);
    EXPECT_EQ(glitch.filter, dbCheckPoint->getEnum(trigMgr_glitchFilter, dbErrorAssert, 0));
    EXPECT_EQ(glitch.polarity, dbCheckPoint->getEnum(trigMgr_glitchPolarity, dbErrorAssert, 0));
    EXPECT_EQ(glitch.width, 0.25f);

    // Nothing in this test touches the item, so these are the values from the power-up run.
    const auto cmi = received<TrigCmiRecord>(trigitem::mainCommCMI);
    EXPECT_EQ(cmi.pulseForm, dbCheckPoint->getEnum(trigMgr_commCmiPulseForm, dbErrorAssert, 0));
    EXPECT_EQ(cmi.reserved, 0u);

    // A bit-rate change carries standard and code along.
    EXPECT_EQ(set(trigMgr_commBitRate, -1, 1.5e6), (std::set<int32_t>{trigitem::mainCommCommon}));
    const auto common = received<TrigCommCommonRecord>(trigitem::mainCommCommon);
    EXPECT_EQ(common.standard, dbCheckPoint->getEnum(trigMgr_commStandard, dbErrorAssert, 0));
    EXPECT_EQ(common.code, dbCheckPoint->getEnum(trigMgr_commCode, dbErrorAssert, 0));
    EXPECT_EQ(common.bitRate, 1.5e6f);
}

// The slope is derived, not copied: TRIGsyncPositive gives the positive slope, and whatever else
// is stored gives the negative one.
TEST_F(TrigMapTest, OnlyPositiveSyncGivesARisingClockEdge)
{
    // The positive case stands at both ends, so the slope has to change in both directions and a
    // value left over from an earlier case would be noticed.
    const struct {
        uint32_t polarity;
        uint32_t slope;
    } cases[] = {
        {TRIGsyncPositive, TRIGslopePositive},
        {TRIGsyncNegative, TRIGslopeNegative},
        {TRIGdc, TRIGslopeNegative},   // not a polarity at all
        {TRIGsyncPositive, TRIGslopePositive},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(set(trigMgr_commClockPolarity, -1, c.polarity), (std::set<int32_t>{trigitem::commClockPolarity}));
        const auto clock = received<TrigCommClockRecord>(trigitem::commClockPolarity);
        // The coupling is constant in this item and does not depend on the polarity, not even when
        // the stored polarity happens to be TRIGdc.
        EXPECT_EQ(clock.coupling, TRIGdc);
        EXPECT_EQ(clock.slope, c.slope) << std::hex << c.polarity;
    }
}

// Seven settings share one record. First six are changed together, then the seventh alone, and the
// six must still be there afterwards.
TEST_F(TrigMapTest, EachVideoSettingRewritesItsOwnFieldOfTheSharedItem)
{
    put(trigMgr_videoFormat, -1, TRIGvideoFormatPAL);
    put(trigMgr_videoHoldoff, -1, TRIGvideoHoldoffField);
    put(trigMgr_videoScanRate, -1, TRIGvideoScanRate3);
    put(trigMgr_videoTriggerOn, -1, TRIGvideoOnLine);
    put(trigMgr_triggerVideoOnLine, -1, int32_t{520});
    put(trigMgr_triggerVideoOnField, -1, TRIGvideoOnFieldOdd);
    // Six reported pairs lead to a single item, as they write to the same record.
    commit({{trigMgr_videoFormat, -1}, {trigMgr_videoHoldoff, -1}, {trigMgr_videoScanRate, -1},
            {trigMgr_videoTriggerOn, -1}, {trigMgr_triggerVideoOnLine, -1}, {trigMgr_triggerVideoOnField, -1}});
    EXPECT_EQ(deliver(), (std::set<int32_t>{trigitem::videoTrigInfo}));

    int32_t before = 0, after = 0;
    // Just the count is wanted here. Taking it now keeps the later check independent of the number
    // of deliveries before it.
    received<TrigVideoRecord>(trigitem::videoTrigInfo, &before);
    EXPECT_EQ(set(trigMgr_videoScanType, -1, TRIGvideoScanProg), (std::set<int32_t>{trigitem::videoTrigInfo}));
    const auto video = received<TrigVideoRecord>(trigitem::videoTrigInfo, &after);
    // One setting means one more arrival, not one for each field of the record.
    EXPECT_EQ(after, before + 1);
    EXPECT_EQ(video.format, TRIGvideoFormatPAL);
    EXPECT_EQ(video.holdoff, TRIGvideoHoldoffField);
    EXPECT_EQ(video.scanRate, TRIGvideoScanRate3);
    EXPECT_EQ(video.scanType, TRIGvideoScanProg);
    EXPECT_EQ(video.triggerOn, TRIGvideoOnLine);
    EXPECT_EQ(video.line, 520);
    EXPECT_EQ(video.field, TRIGvideoOnFieldOdd);
}

// These parameters have subscriptions but no item. The registration is checked separately, because
// an empty delivery alone would look the same if the layer did not know the parameter.
TEST_F(TrigMapTest, SerialTriggerChangesAreRegisteredAndDeliverNothing)
{
    const uint32_t serial[] = {trigMgr_serialBitRate,       trigMgr_serialCode,          trigMgr_serialPattern,
                               trigMgr_serialDataSource,    trigMgr_serialClockSource,   trigMgr_serialClockPolarity,
                               trigMgr_UIserialClockLevel,  trigMgr_serialClockActive};
    for (uint32_t id : serial) {
        EXPECT_TRUE(registry->isParameterRegistered(id, -1)) << std::hex << id;
        commit({{id, -1}});
        EXPECT_EQ(deliver(), std::set<int32_t>{}) << std::hex << id;
    }
}

// The source gives 0 for AUXmain, 1 for AUXdelayed and 2 for AUXswPulse, and negative polarity
// adds 4. AUXswPulse with AUXnegative is therefore 2 + 4 = 6.
TEST_F(TrigMapTest, TheAuxiliaryOutputWordPacksSourceAndPolarity)
{
    const struct {
        uint32_t source, polarity, word;
    } cases[] = {
        {AUXswPulse, AUXnegative, 6},
        {AUXmain, AUXnegative, 4},
        {AUXdelayed, AUXpositive, 1},
        {AUXmain, AUXpositive, 0},
        {AUXswPulse, AUXpositive, 2},
    };
    // The word is kept from case to case, so bits not cleared would show: from 6 to 4 the source
    // bits must go, and from 4 to 1 the polarity bit.
    for (const auto& c : cases) {
        put(auxOutMgr_auxSrc, -1, c.source);
        put(auxOutMgr_auxPolarity, -1, c.polarity);
        commit({{auxOutMgr_auxSrc, -1}, {auxOutMgr_auxPolarity, -1}});
        EXPECT_EQ(deliver(), (std::set<int32_t>{trigitem::auxTrigOutput}));
        EXPECT_EQ(received<uint32_t>(trigitem::auxTrigOutput), c.word) << std::hex << c.source << " " << c.polarity;
    }
    // One setting alone keeps the other's bits.
    EXPECT_EQ(set(auxOutMgr_auxSrc, -1, AUXdelayed), (std::set<int32_t>{trigitem::auxTrigOutput}));
    EXPECT_EQ(received<uint32_t>(trigitem::auxTrigOutput), 1u);
    EXPECT_EQ(set(auxOutMgr_auxPolarity, -1, AUXnegative), (std::set<int32_t>{trigitem::auxTrigOutput}));
    EXPECT_EQ(received<uint32_t>(trigitem::auxTrigOutput), 5u);
}

// Needs no store or mapping run, hence no fixture: the printers work on the identifier alone.
TEST(TrigMapPrintersTest, KnownIdentifiersPrintTheirNameOthersTheUndefinedMessage)
{
    // The unknown cases include an enumerator of another setting: TRIGvideoScanProg is valid, but
    // not as a format, and is printed as undefined. The identifier appears as a signed decimal, so
    // 0x00F30004 reads 15925252 and -1 stays -1.
    const struct {
        void (*print)(int32_t);
        int32_t id;
        const char* text;
    } cases[] = {
        {&printVideoHoldoff, 5, "\nTRIGvideoHoldoff UNDEFINED; ID = 5\n"},
        {&printVideoHoldoff, static_cast<int32_t>(TRIGvideoHoldoffField), "\nTRIGvideoHoldoffField\n"},
        {&printVideoFormat, static_cast<int32_t>(TRIGvideoFormat1080sf24), "\nTRIGvideoFormat1080sf24\n"},
        {&printVideoFormat, static_cast<int32_t>(TRIGvideoScanProg), "\nTRIGvideoFormat UNDEFINED; ID = 15925252\n"},
        {&printVideoScanRate, static_cast<int32_t>(TRIGvideoScanRate5), "\nTRIGvideoScanRate5\n"},
        {&printVideoScanType, -1, "\nTRIGvideoScanType UNDEFINED; ID = -1\n"},
        {&printVideoTriggerOn, static_cast<int32_t>(TRIGvideoOnLineAll), "\nTRIGvideoOnLineAll\n"},
        {&printVideoSource, static_cast<int32_t>(WFMch3), "\nTRIG video source WFMch3\n"},
        {&printVideoSource, 0, "\nTRIGvideoSource UNDEFINED; ID = 0\n"},
        {&printVideoOnField, static_cast<int32_t>(TRIGvideoOnFieldEven), "\nTRIGvideoOnFieldEven\n"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStdout();
        c.print(c.id);
        // Pushes out text still held in the stdio buffer before the capture is read.
        std::fflush(stdout);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.text);
    }
}

}  // namespace
