// The display mapper area running for real: committed sets in "tmgr", the
// acquisition-mode, trigger and annotation layers' mapping functions, and the
// display block's fetch and executor, driven by the test so that it can place a
// mapping run between the fetch and the executor. Also the area's init on its own.
#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "display/dsy_draw.h"
#include "display/dsy_net_mgr.h"
#include "display/dsy_sync.h"
#include "executors/display/dsy_executor.h"
#include "executors/display/dsy_net_mgr_process.h"
#include "display/dsy_tx.h"
#include "display/records/dsy_acq_mode_record.h"
#include "display/records/dsy_global_modes_record.h"
#include "display/records/dsy_meas_anno_record.h"
#include "display/records/dsy_trig_level_record.h"
#include "display_layer_fixture.h"
#include "mapper/dsy_acq_mode_map.h"
#include "mapper/dsy_map_layers.h"
#include "mapper/dsy_meas_anno_map.h"
#include "mapper/dsy_trig_map.h"
#include "dsy_trace_mask_definition.h"
#include "mapper_test_support.h"
#include "tmgr_test_support.h"
#include "up_queues.h"

using namespace tmgrtest;

namespace {

// What the display net manager and then its executor do with a fetched batch.
void applyBatch(std::vector<int32_t> ids)
{
    const auto count = static_cast<int32_t>(ids.size());
    // Both stages get the same identifiers, the net manager's share first and the executor's after
    // it.
    dsyNetMgrApplyOwnChanges(ids.data(), count);
    dsyExecApplyChanges(ids.data(), count);
}

// Identifiers as the store and the records hold them. Those declared again in the definition text
// below must carry the same number there, since the tests send these values and compare record
// words with them.
constexpr uint32_t DBMSfalse = 0x008B0004, DBMStrue = 0x008B4004;
constexpr uint32_t OFF = 0x00264004, ON = 0x00268004;
constexpr uint32_t ACQrt = 0x006C0004, ACQtrevanish = 0x006B4004;
constexpr uint32_t WFMch2 = 0x0044C004, WFMmath3 = 0x0048C004, WFMref1 = 0x004A0004, WFMref4 = 0x004AC004;
constexpr uint32_t TRIGbarLong = 0x002E0004, AUXtrigSrc = 0x0001C004, MEASindicDetailed = 0x016A8004;

// The parameters the three layers read, with factory values a test can tell apart.
std::string dsyOwnDefinition()
{
    // The frame numbers run from 1 to 7 and the four main levels all differ, so a value that lands
    // in the wrong field or element is visible. The main source lists one value for its four
    // elements, and each of them starts as WFMch1.
    return tmgrDefinition() +
           "enum DBMSfalse 0x008B0004\n"
           "enum DBMStrue 0x008B4004\n"
           "enum ACQrt 0x006C0004\n"
           "enum ACQtrevanish 0x006B4004\n"
           "enum WFMch1 0x00448004\n"
           "enum WFMch2 0x0044C004\n"
           "enum WFMmath3 0x0048C004\n"
           "enum WFMref1 0x004A0004\n"
           "enum WFMref4 0x004AC004\n"
           "enum TRIGbarLong 0x002E0004\n"
           "enum TRIGbarShort 0x002E4004\n"
           "enum AUXtrigSrc 0x0001C004\n"
           "enum MEASindicDetailed 0x016A8004\n"
           "enum MEASindicStandard 0x016AC004\n"
           "param acqMgr_acqType 0x009AC070 enum list=ACQrt,ACQtrevanish value=ACQrt\n"
           "param trevanish_selFrameLiveR 0x011A4054 long value=1 min=0 max=1000\n"
           "param trevanish_selFrameRefR 0x011A8054 long value=2 min=0 max=1000\n"
           "param wfmMgr_lastSelectedWFM 0x00E88070 enum list=WFMch1,WFMch2,WFMmath3 value=WFMch1\n"
           "param trevanish_selWfm 0x01834070 enum list=WFMch1,WFMch2,WFMmath3 value=WFMch1\n"
           "param trevanish_refWfmR 0x00B4C070 enum list=WFMref1,WFMref4 value=WFMref1\n"
           "param trevanish_refFrameR 0x00B44054 long value=3 min=0 max=1000\n"
           "param trevanish_multipleFrames 0x01DE8070 enum list=OFF,ON value=OFF\n"
           "param trevanish_startFrameLiveR 0x01DE0054 long value=4 min=0 max=1000\n"
           "param trevanish_startFrameRefR 0x01DE4054 long value=5 min=0 max=1000\n"
           "param trevanish_numFramesLiveR 0x01DD4054 long value=6 min=0 max=1000\n"
           "param trevanish_numFramesRefR 0x01DD8054 long value=7 min=0 max=1000\n"
           "param dsyMgr_trigTState 0x0048C070 enum list=OFF,ON value=ON\n"
           "param acqMgr_rollAllowsMathMeasToRun 0x01360070 enum list=DBMSfalse,DBMStrue value=DBMStrue\n"
           "param dsyMgr_trigBarStyle 0x00488070 enum list=OFF,TRIGbarShort,TRIGbarLong value=TRIGbarShort\n"
           "param trigMgr_mainSource 0x0170C070 enum elems=4 list=WFMch1,WFMch2,AUXtrigSrc value=WFMch1\n"
           "param trigMgr_delaySource 0x00850070 enum list=WFMch1,WFMch2,AUXtrigSrc value=WFMch1\n"
           "param trigMgr_mainLevel 0x0170805C float elems=4 value=0.25,0.5,0.75,1.0 min=-12.0 max=12.0\n"
           "param trigMgr_delayLevel 0x0155005C float value=-0.5 min=-12.0 max=12.0\n"
           "param tposMgr_mainDelayMode 0x00D10070 enum list=OFF,ON value=OFF\n"
           "param tposMgr_mainHRef 0x00D141E0 double value=12.5 min=0.0 max=100.0\n"
           "param tposMgr_mainDelayHRef 0x00D0C160 double value=37.5 min=0.0 max=100.0\n"
           "param measMgr_indicatorDetail 0x01E38070 enum list=MEASindicStandard,MEASindicDetailed "
           "value=MEASindicStandard\n"
           "param measMgr_allDisplayState 0x01174070 enum list=OFF,ON value=OFF\n"
           "param measMgr_measIdxToAnnotate 0x006440D4 long value=-1 min=-1 max=8\n" +
           dsytest::layerParameters();
}

// With the parameters of the trace and mask layers, which the hookup builds too.
std::string dsyDefinition()
{
    // The trace and mask text is worked out from the layers' own text, so that text is made first
    // and then put in front of it.
    const std::string own = dsyOwnDefinition();
    return own + dsytest::traceAndMaskLayerDefinition(own);
}

// Every item of the catalogue, in identifier order.
std::vector<int32_t> builtItems()
{
    // Each range stands for count consecutive identifiers: first 0x300000 with count 3 gives
    // 0x300000, 0x300001 and 0x300002. Nothing is sorted here, so the order is that of the
    // catalogue.
    std::vector<int32_t> ids;
    for (const DsyItemRange& r : DSY_ITEM_CATALOGUE)
        for (int32_t k = 0; k < r.count; ++k)
            ids.push_back(r.first + k);
    return ids;
}

// The client sends 32-bit integers, so a float travels as its bit pattern: 1.0f becomes
// 0x3F800000. A plain conversion would turn -2.5f into -2.
int32_t floatBits(float f) { return std::bit_cast<int32_t>(f); }

// Runs the path from a client's set to the display's working records. The client's transaction
// commits and the mapping functions run, which leaves a change signal in the queue of process.
// Nothing takes it from there until the test calls fetch and execute, so a test decides what
// happens between the two.
class DsyMapTest : public TmgrFixture {
protected:
    std::string definition() const override { return dsyDefinition(); }

    void SetUp() override
    {
        // The hookups below rely on the mapper control, which the base set-up has to provide
        // first.
        TmgrFixture::SetUp();
        dsyMapInit();
        // The display's syncs send marker positions and answers up.
        if (UpMapperQueues[UPQ_IMMEDIATE] == nullptr)
            uptest::installQuietUpQueues();
        // Ties the display's net manager to the test's own queue before the hookup, so that the
        // change signals of the mapping runs arrive where fetch looks for them.
        dsyCppNetMgrInit(process->pidCell());
        dsyCppNetMgrHookup();
        // The fixture may have transformers of its own in the control, so only the difference
        // belongs to the display layers.
        const int32_t before = MapperControlPtr->numTransformers();
        // Has to come before the start: the power-up run can only fill items whose functions are
        // already hooked up.
        dsyMapHookup();
        layerTransformers = MapperControlPtr->numTransformers() - before;
        startTmgr();
        // The power-up run goes on after the fixture's own function has run.
        for (int k = 0; k < 20 * sysClkRateGet() && !process->pending(); ++k)
            taskDelay(1);
        // The wait above ends after 20 seconds at the latest. If no signal came, this list stays
        // empty and the power-up test fails. Taking the first delivery here also means that each
        // test begins with nothing left to fetch.
        powerUpIds = deliver();
        gpib.create(DBMS_CLIENT_GPIB, 10);
    }
    void TearDown() override
    {
        TmgrFixture::TearDown();
        // The mapper's registry lives on in the process: leave it as it was.
        for (uint32_t id : registered)
            DbmsInterfaceLibPtr->mapperRegistry->unregisterParameter(id, -1);
        // The layers shared with the other display tests keep their own list of parameters.
        for (uint32_t id : dsytest::layerParameterIds())
            DbmsInterfaceLibPtr->mapperRegistry->unregisterParameter(id, -1);
        // Sources and levels were registered element by element, so they are also removed element
        // by element; -1 would name a different registration.
        for (uint32_t id : {dsytrigmap::trigMgr_mainSource, dsytrigmap::trigMgr_mainLevel})
            for (int32_t e = 0; e < 4; ++e)
                DbmsInterfaceLibPtr->mapperRegistry->unregisterParameter(id, e);
    }

    // The block's fetch: the identifiers that came, each received and the list
    // released. Nothing when no change signal is waiting.
    std::vector<int32_t> fetch()
    {
        std::vector<int32_t> ids;
        bool notified = false;
        // Takes every waiting signal and remembers whether one of them announced a change. Several
        // mapping runs before a fetch thus end in a single fetch.
        for (const NetMgrSignal& s : process->drain())
            notified = notified || s.kind == NETMGR_SIG_CHANGE_NOTIFY;
        // Without a change signal the list is not asked at all, and the caller gets an empty
        // result.
        if (!notified)
            return ids;
        // Makes the list send its changed items; they arrive as signals in the same queue, which
        // is why it is drained a second time.
        cppNetMgrGetDataFromMapper(&TheDsyCppNetMgr);
        for (const NetMgrSignal& s : process->drain()) {
            if (s.kind != NETMGR_SIG_DATA_ELEMENT_SENT)
                continue;
            // Identifier 0, the transaction's own entry, is kept as well, so a delivery with one
            // changed item reads {0, item}.
            ids.push_back(s.identifier);
            // Stores the item in the display's received copy, which the executor works from later.
            cppNetMgrHandleDataElementSent(&TheDsyCppNetMgr, s.identifier, s.size, s.data);
        }
        // Closes the fetch after the last item has been taken. What a mapping function changes
        // from here on belongs to the next delivery.
        cppNetMgrAllDataReceived(&TheDsyCppNetMgr);
        return ids;
    }
    void execute(const std::vector<int32_t>& ids)
    {
        applyBatch(ids);
    }
    std::vector<int32_t> deliver()
    {
        // Fetch and execute back to back, for tests that need nothing to happen between them.
        std::vector<int32_t> ids = fetch();
        execute(ids);
        return ids;
    }
    void set(uint32_t id, int32_t elem, int32_t value)
    {
        // One transaction with a single (parameter, element, value) triple.
        gpib.send({{id, elem, value}});
        // The tests fetch straight after this call, so it has to wait for the transaction to end.
        // A failed assertion leaves only this helper; the test goes on after it.
        ASSERT_TRUE(gpib.waitDone());
    }
    template <class Record>
    static const Record& working(int32_t item)
    {
        // A view of the live working record, not a copy: a reference kept by a test shows later
        // deliveries too. The cast is unchecked, so the caller has to name the record type that
        // belongs to the item.
        return *static_cast<const Record*>(dsyWorkingRecord(item));
    }

    // The display net manager's process, run by the test.
    struct Process : maptest::QueueOnlyNetMgr {
        // Looks without consuming: the signal is taken and put back, so the fetch that follows
        // still finds it. NO_WAIT makes an empty queue return false at once.
        bool pending()
        {
            NetMgrSignal s;
            if (!receive(&s, NO_WAIT))
                return false;
            post(s);   // the only signal while the block has not fetched
            return true;
        }
    };
    Process* process = new Process();
    Client gpib;
    // Transformers added by dsyMapHookup alone.
    int32_t layerTransformers = 0;
    // Identifiers of the first delivery, kept because SetUp has already emptied the queue when a
    // test starts.
    std::vector<int32_t> powerUpIds;
    // Parameters of the three layers that are registered under -1: twelve for the acquisition
    // mode, eight for the trigger and three for the annotation. The main source and main level are
    // missing because TearDown removes them by element.
    const std::vector<uint32_t> registered = {
        dsyacqmap::acqMgr_acqType, dsyacqmap::trevanish_selFrameLiveR, dsyacqmap::trevanish_selFrameRefR,
        dsyacqmap::wfmMgr_lastSelectedWFM, dsyacqmap::trevanish_selWfm, dsyacqmap::trevanish_refWfmR,
        dsyacqmap::trevanish_refFrameR, dsyacqmap::trevanish_multipleFrames, dsyacqmap::trevanish_startFrameLiveR,
        dsyacqmap::trevanish_startFrameRefR, dsyacqmap::trevanish_numFramesLiveR,
        dsyacqmap::trevanish_numFramesRefR, dsytrigmap::dsyMgr_trigTState,
        dsytrigmap::acqMgr_rollAllowsMathMeasToRun, dsytrigmap::dsyMgr_trigBarStyle,
        dsytrigmap::trigMgr_delaySource, dsytrigmap::trigMgr_delayLevel, dsytrigmap::tposMgr_mainDelayMode,
        dsytrigmap::tposMgr_mainHRef, dsytrigmap::tposMgr_mainDelayHRef, dsyannomap::measMgr_indicatorDetail,
        dsyannomap::measMgr_allDisplayState, dsyannomap::measMgr_measIdxToAnnotate};
};

}  // namespace

TEST_F(DsyMapTest, HookupBuildsTheLayersItemsZeroedAndPublishesTheLists)
{
    // Acquisition mode 12, trigger 16 (four elements each of sources and levels),
    // annotation 3; cursors 23, histogram 10, zoom 121; trace 97, vertical limits 8,
    // mask drawing 39, mask test 25: the area's 354.
    EXPECT_EQ(layerTransformers, 354);
    // Collected in list order and compared unsorted, so the order of the hookups is checked
    // together with gaps and duplicates.
    std::vector<int32_t> items;
    for (int32_t k = 0; k < DsyMapperRtlDataList.count(); ++k)
        items.push_back(DsyMapperRtlDataList.itemAt(k)->getId());
    // 0x100001 is the trace layer's; the trigger layer writes its trigger-T word.
    EXPECT_EQ(items, builtItems());
    // Looks up each item by its identifier; the size the mapper gave it has to agree with the one
    // the display expects.
    for (int32_t id : items)
        EXPECT_EQ(DsyMapperRtlDataList.retriveRtlDataElement(id)->getSize(), dsyItemSize(id)) << std::hex << id;
    EXPECT_EQ(DsyMapperRtlDataList.getCppNetMgr(), &TheDsyCppNetMgr);
    // The published pointers must lead to the items' own areas: the mapping functions and the
    // tests write through them, while the fetch sends what the list holds.
    EXPECT_EQ(DsyAcqModeRTLPtr, DsyMapperRtlDataList.retriveRtlDataElement(DSY_ACQ_MODE_ITEM)->getDataPtr());
    EXPECT_EQ(DsyTrigLevelRTLPtr, DsyMapperRtlDataList.retriveRtlDataElement(DSY_TRIG_LEVEL_ITEM)->getDataPtr());
    EXPECT_EQ(DsyMeasAnnoDataRtlPtr, DsyMapperRtlDataList.retriveRtlDataElement(DSY_MEAS_ANNO_ITEM)->getDataPtr());
    // The power-up run wrote every field its functions own; reserved words stay 0.
    EXPECT_EQ(DsyAcqModeRTLPtr->reserved, 0u);
    const auto* modes = static_cast<const DsyGlobalModesRecord*>(
        DsyMapperRtlDataList.retriveRtlDataElement(DSY_GLOBAL_MODES_ITEM)->getDataPtr());
    EXPECT_EQ(modes->reserved1, 0u);
    EXPECT_EQ(modes->reserved2, 0u);

    // The lists are published as symbols of this table, so a lookup by name must return the
    // address of the very same objects.
    SYMTAB_ID mapDll = dlopen("Map_Dll", 0);
    ASSERT_NE(mapDll, nullptr);
    EXPECT_EQ(dlsym(mapDll, "DsyMapperRtlDataList"), &DsyMapperRtlDataList);
    // The math list gets its name only now, in the table that already holds the display's list.
    mathMapperInit();
    EXPECT_EQ(dlsym(mapDll, "TheMathMeasRtlDataList"), &TheMathMeasRtlDataList);
}

TEST_F(DsyMapTest, ThePowerUpRunDeliversEveryFieldWithTheFactoryValues)
{
    std::vector<int32_t> everyBuiltItem = builtItems();
    // The transaction's entry comes before all items.
    everyBuiltItem.insert(everyBuiltItem.begin(), 0);
    EXPECT_EQ(powerUpIds, everyBuiltItem);
    const auto& acq = working<DsyAcqModeRecord>(DSY_ACQ_MODE_ITEM);
    EXPECT_EQ(acq.acqType, ACQrt);
    // The numbers follow the factory values in the definition text, so two frame fields that
    // changed places would break the sequence.
    EXPECT_EQ(std::make_tuple(acq.selFrameLive, acq.selFrameRef, acq.refFrame, acq.startFrameLive,
                              acq.startFrameRef, acq.numFramesLive, acq.numFramesRef),
              std::make_tuple(1, 2, 3, 4, 5, 6, 7));
    EXPECT_EQ(acq.refWfm, WFMref1);
    // Fourteen bits make 0x3FFF, less 0x0002 gives 0x3FFD. The twelve parameters of this layer
    // account for 0x3EFD and the trace layer for the remaining 0x0100.
    EXPECT_EQ(acq.changeMask, 0x3FFDu);   // every bit but 0x0002, the trace layer's 0x0100 included
    EXPECT_EQ(DsyAcqModeRTLPtr->changeMask, 0u) << "cleared in the fetch";

    const auto& trig = working<DsyTrigLevelRecord>(DSY_TRIG_LEVEL_ITEM);
    // The factory levels are exact in binary, so they can be compared for equality.
    EXPECT_EQ(trig.mainLevel[0], 0.25f);
    EXPECT_EQ(trig.mainLevel[3], 1.0f);
    EXPECT_EQ(trig.delayLevel, -0.5f);
    EXPECT_EQ(trig.mainHRef, 12.5);
    EXPECT_EQ(trig.mainDelayHRef, 37.5);
    EXPECT_EQ(working<DsyGlobalModesRecord>(DSY_GLOBAL_MODES_ITEM).trigTState, ON);
    EXPECT_EQ(working<DsyMeasAnnoRecord>(DSY_MEAS_ANNO_ITEM).measIdxToAnnotate, -1);
}

// The display's copy accumulates the acquisition-mode changes it took; emptied, it
// shows the bits of the next delivery alone.
void forgetAcqModeChanges()
{
    // Clears the display's side only. The mapper's mask, behind DsyAcqModeRTLPtr, keeps the bits
    // that still wait for a fetch.
    static_cast<DsyAcqModeRecord*>(dsyWorkingRecord(DSY_ACQ_MODE_ITEM))->changeMask = 0;
}

TEST_F(DsyMapTest, EachAcquisitionModeChangeStoresItsWordAndSetsOnlyItsBit)
{
    // The field is given by its byte offset, so one loop can check words of different types.
    struct Row {
        uint32_t param;
        int32_t value;
        size_t offset;
        uint32_t bit;
    };
    using namespace dsyacqmap;
    // The bits do not follow the order of the rows: the selected waveform has 0x0080, behind the
    // reference's 0x0020 and 0x0040. The frame values 11 to 17 differ from the factory's 1 to 7,
    // so each row is a real change.
    const Row rows[] = {
        {acqMgr_acqType, static_cast<int32_t>(ACQtrevanish), offsetof(DsyAcqModeRecord, acqType), 0x0001},
        {trevanish_selFrameLiveR, 11, offsetof(DsyAcqModeRecord, selFrameLive), 0x0004},
        {trevanish_selFrameRefR, 12, offsetof(DsyAcqModeRecord, selFrameRef), 0x0008},
        {wfmMgr_lastSelectedWFM, static_cast<int32_t>(WFMmath3), offsetof(DsyAcqModeRecord, lastSelectedWfm),
         0x0010},
        {trevanish_selWfm, static_cast<int32_t>(WFMch2), offsetof(DsyAcqModeRecord, selWfm), 0x0080},
        {trevanish_refWfmR, static_cast<int32_t>(WFMref4), offsetof(DsyAcqModeRecord, refWfm), 0x0020},
        {trevanish_refFrameR, 13, offsetof(DsyAcqModeRecord, refFrame), 0x0040},
        {trevanish_multipleFrames, static_cast<int32_t>(ON), offsetof(DsyAcqModeRecord, multipleFrames), 0x0200},
        {trevanish_startFrameLiveR, 14, offsetof(DsyAcqModeRecord, startFrameLive), 0x0400},
        {trevanish_startFrameRefR, 15, offsetof(DsyAcqModeRecord, startFrameRef), 0x0800},
        {trevanish_numFramesLiveR, 16, offsetof(DsyAcqModeRecord, numFramesLive), 0x1000},
        {trevanish_numFramesRefR, 17, offsetof(DsyAcqModeRecord, numFramesRef), 0x2000},
    };
    // Word 1 is written by nobody: a value there must survive every run.
    DsyAcqModeRTLPtr->reserved = 0xA5A5A5A5;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << "parameter 0x" << row.param);
        // Must come before the delivery, or the bits of the power-up run and of earlier rows would
        // still be in the display's mask.
        forgetAcqModeChanges();
        set(row.param, -1, row.value);
        EXPECT_EQ(deliver(), (std::vector<int32_t>{0, DSY_ACQ_MODE_ITEM}));
        const auto& received = working<DsyAcqModeRecord>(DSY_ACQ_MODE_ITEM);
        int32_t word = 0;
        // Copies the four bytes at the offset, which works for identifiers and frame numbers
        // alike.
        std::memcpy(&word, reinterpret_cast<const uint8_t*>(&received) + row.offset, sizeof word);
        EXPECT_EQ(word, row.value);
        // Compared for equality, so a second bit set by the same change fails too.
        EXPECT_EQ(received.changeMask, row.bit);
        EXPECT_EQ(received.reserved, 0xA5A5A5A5u);
    }
}

TEST_F(DsyMapTest, TwoChangesBeforeAFetchLeaveTheLatestValueAndOneBit)
{
    set(dsyacqmap::trevanish_selFrameLiveR, -1, 21);
    set(dsyacqmap::trevanish_selFrameLiveR, -1, 22);
    // The mapper's mask already holds the bit of both runs at this point; only the display's old
    // bits go.
    forgetAcqModeChanges();
    EXPECT_EQ(deliver(), (std::vector<int32_t>{0, DSY_ACQ_MODE_ITEM}));
    EXPECT_EQ(working<DsyAcqModeRecord>(DSY_ACQ_MODE_ITEM).selFrameLive, 22);
    // Both runs set the same bit, so the mask looks as it would after one change; only the value
    // tells that the second run happened.
    EXPECT_EQ(working<DsyAcqModeRecord>(DSY_ACQ_MODE_ITEM).changeMask, DSY_ACQ_CHG_SEL_FRAME_LIVE);
    // The delivery above took all waiting signals, so there is no second announcement to act on.
    EXPECT_EQ(fetch(), std::vector<int32_t>{}) << "two runs, one fetch";
}

TEST_F(DsyMapTest, ABitSetBetweenTheFetchAndTheSyncReachesTheNextDelivery)
{
    set(dsyacqmap::trevanish_selWfm, -1, static_cast<int32_t>(WFMch2));
    const std::vector<int32_t> first = fetch();   // copied, mask cleared, list released
    set(dsyacqmap::trevanish_refWfmR, -1, static_cast<int32_t>(WFMref4));   // lands before the sync
    forgetAcqModeChanges();
    // The executor uses what the first fetch received, so the reference waveform set since then is
    // not part of it.
    execute(first);
    EXPECT_EQ(working<DsyAcqModeRecord>(DSY_ACQ_MODE_ITEM).changeMask, DSY_ACQ_CHG_SEL_WFM);
    EXPECT_EQ(DsyAcqModeRTLPtr->changeMask, DSY_ACQ_CHG_REF_WFM) << "the sync left the mapper's mask alone";

    forgetAcqModeChanges();
    // The later change announced itself with its own signal, so a second delivery follows without
    // another set.
    EXPECT_EQ(deliver(), (std::vector<int32_t>{0, DSY_ACQ_MODE_ITEM}));
    EXPECT_EQ(working<DsyAcqModeRecord>(DSY_ACQ_MODE_ITEM).changeMask, DSY_ACQ_CHG_REF_WFM);
    EXPECT_EQ(working<DsyAcqModeRecord>(DSY_ACQ_MODE_ITEM).refWfm, WFMref4);
}

TEST_F(DsyMapTest, AMainLevelElementRewritesAllFourLevelsAndSendsOnlyTheTriggerItem)
{
    // Stale values a function that wrote only its own element would leave.
    for (float& level : DsyTrigLevelRTLPtr->mainLevel)
        level = 99.0f;
    set(dsytrigmap::trigMgr_mainLevel, 2, floatBits(-2.5f));
    // Other elements are rewritten too, but they share one record, so a single item is sent.
    EXPECT_EQ(deliver(), (std::vector<int32_t>{0, DSY_TRIG_LEVEL_ITEM}));
    const auto& trig = working<DsyTrigLevelRecord>(DSY_TRIG_LEVEL_ITEM);
    // Elements 0, 1 and 3 return from 99.0 to their committed 0.25, 0.5 and 1.0, which shows that
    // the function reads the whole array again.
    EXPECT_EQ(std::vector<float>(trig.mainLevel, trig.mainLevel + 4), (std::vector<float>{0.25f, 0.5f, -2.5f, 1.0f}));

    // The same check for the sources, with 0 as the stale value; WFMch1, 0x00448004, has to come
    // back in the first three.
    for (uint32_t& source : DsyTrigLevelRTLPtr->mainSource)
        source = 0;
    set(dsytrigmap::trigMgr_mainSource, 3, static_cast<int32_t>(AUXtrigSrc));
    deliver();
    // The reference taken before this second delivery still shows the current working record.
    EXPECT_EQ(std::vector<uint32_t>(trig.mainSource, trig.mainSource + 4),
              (std::vector<uint32_t>{0x00448004, 0x00448004, 0x00448004, AUXtrigSrc}));
}

TEST_F(DsyMapTest, ASettingReachesItsReceiverByteForByteWithItsTransactionAndTheExecutor)
{
    // Remembered first, because the fetch below replaces it with the number of the new
    // transaction.
    const uint64_t before = getDsyTransactionId();
    // Forgets the calls recorded during the power-up delivery, so the sync found below comes from
    // this setting.
    dsyClearRecords();
    set(dsytrigmap::trigMgr_mainLevel, 1, floatBits(-1.75f));
    const std::vector<int32_t> ids = fetch();
    EXPECT_EQ(ids, (std::vector<int32_t>{0, DSY_TRIG_LEVEL_ITEM}));
    // The received copy is the display's own record, equal to the mapper's.
    ASSERT_NE(DsyTrigLevelRtlPtr, nullptr);
    // The two names differ only in case: DsyTrigLevelRTLPtr is the mapper's record,
    // DsyTrigLevelRtlPtr the copy the display received. Equal contents prove a transfer only if
    // the addresses differ.
    EXPECT_NE(static_cast<void*>(DsyTrigLevelRtlPtr), static_cast<void*>(DsyTrigLevelRTLPtr));
    EXPECT_EQ(std::memcmp(DsyTrigLevelRtlPtr, DsyTrigLevelRTLPtr, sizeof(DsyTrigLevelRecord)), 0);
    EXPECT_EQ(DsyTrigLevelRtlPtr->mainLevel[1], -1.75f);
    EXPECT_NE(getDsyTransactionId(), before);
    // Both sides must agree on the number, which reaches the display as the entry with identifier
    // 0.
    EXPECT_EQ(getDsyTransactionId(), DsyMapperRtlDataList.getTransactionId());

    execute(ids);
    std::vector<int32_t> synced;
    // Other entries may have been recorded as well; only the trigger level's sync counts, and it
    // has to appear exactly once.
    for (const DsyCall& c : dsyCalls())
        if (std::string(c.entry) == "dsySyncTrigLevel")
            synced.push_back(c.identifier);
    EXPECT_EQ(synced, (std::vector<int32_t>{DSY_TRIG_LEVEL_ITEM}));
    EXPECT_EQ(working<DsyTrigLevelRecord>(DSY_TRIG_LEVEL_ITEM).mainLevel[1], -1.75f);
}

TEST_F(DsyMapTest, TheTriggerTStateIsOffWhileRollForbidsMathAndFollowsItOtherwise)
{
    set(dsytrigmap::acqMgr_rollAllowsMathMeasToRun, -1, static_cast<int32_t>(DBMSfalse));
    // One parameter feeds two layers, so a single set changes two items; the trace item has the
    // lower identifier and comes first.
    EXPECT_EQ(deliver(), (std::vector<int32_t>{0, DSY_TRACE_ITEM, DSY_GLOBAL_MODES_ITEM}));   // the math traces too
    // The trigger-T parameter itself is still ON here; the roll setting overrides it.
    EXPECT_EQ(working<DsyGlobalModesRecord>(DSY_GLOBAL_MODES_ITEM).trigTState, OFF);

    // From the factory ON, through OFF, back to ON.
    set(dsytrigmap::dsyMgr_trigTState, -1, static_cast<int32_t>(OFF));
    set(dsytrigmap::dsyMgr_trigTState, -1, static_cast<int32_t>(ON));
    EXPECT_EQ(deliver(), (std::vector<int32_t>{0, DSY_GLOBAL_MODES_ITEM})) << "the global item, not the trigger's";
    // The function ran for both changes and stored OFF each time, because roll still forbids math.
    EXPECT_EQ(working<DsyGlobalModesRecord>(DSY_GLOBAL_MODES_ITEM).trigTState, OFF);

    set(dsytrigmap::acqMgr_rollAllowsMathMeasToRun, -1, static_cast<int32_t>(DBMStrue));
    deliver();
    // Nothing was set on the trigger-T parameter in this step: the function for the roll setting
    // reads it again and finds the latest ON.
    EXPECT_EQ(working<DsyGlobalModesRecord>(DSY_GLOBAL_MODES_ITEM).trigTState, ON);
}

TEST_F(DsyMapTest, EachCopiedSettingLandsInItsField)
{
    struct Row {
        uint32_t param;
        int32_t value;
        int32_t item;
        size_t offset;
    };
    using namespace dsytrigmap;
    using namespace dsyannomap;
    // Only settings of one 32-bit word fit this table. The two horizontal references are doubles,
    // and the power-up test checks them with 12.5 and 37.5.
    const Row rows[] = {
        {dsyMgr_trigBarStyle, static_cast<int32_t>(TRIGbarLong), DSY_TRIG_LEVEL_ITEM,
         offsetof(DsyTrigLevelRecord, trigBarStyle)},
        {trigMgr_delaySource, static_cast<int32_t>(AUXtrigSrc), DSY_TRIG_LEVEL_ITEM,
         offsetof(DsyTrigLevelRecord, delaySource)},
        {trigMgr_delayLevel, floatBits(3.75f), DSY_TRIG_LEVEL_ITEM, offsetof(DsyTrigLevelRecord, delayLevel)},
        {tposMgr_mainDelayMode, static_cast<int32_t>(ON), DSY_TRIG_LEVEL_ITEM,
         offsetof(DsyTrigLevelRecord, mainDelayMode)},
        {measMgr_indicatorDetail, static_cast<int32_t>(MEASindicDetailed), DSY_MEAS_ANNO_ITEM,
         offsetof(DsyMeasAnnoRecord, indicatorDetail)},
        {measMgr_allDisplayState, static_cast<int32_t>(ON), DSY_MEAS_ANNO_ITEM,
         offsetof(DsyMeasAnnoRecord, allDisplayState)},
        {measMgr_measIdxToAnnotate, 7, DSY_MEAS_ANNO_ITEM, offsetof(DsyMeasAnnoRecord, measIdxToAnnotate)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << "parameter 0x" << row.param);
        forgetAcqModeChanges();
        set(row.param, -1, row.value);
        // A trigger setting must not send the annotation item, nor the other way round.
        EXPECT_EQ(deliver(), (std::vector<int32_t>{0, row.item}));
        int32_t word = 0;
        // The record type changes from row to row, so the word is read from the raw working record
        // at the row's offset.
        std::memcpy(&word, static_cast<const uint8_t*>(dsyWorkingRecord(row.item)) + row.offset, sizeof word);
        EXPECT_EQ(word, row.value);
    }
}

// The area's init on its own: the assertions that stop it name their place.
TEST(DsyMapInit, AMissingTableOrATakenNameStopsTheInitWithItsMessage)
{
    // Starts from an empty set of tables, which is why this test does without the fixture: its
    // SetUp would already have run the display's init. Both inits have to stop at their first
    // check.
    dlLibInit();   // no "Map_Dll"
    EXPECT_TRUE(maptest::assertsWith("Assertion failed: NULL != map_Dll, file ../src/dsyMapper.cpp, line 74",
                                     [] { dsyMapInit(); }));
    EXPECT_TRUE(maptest::assertsWith(
        "Assertion failed: NULL != map_Dll, file ../src/mathmeas_Mapper.cpp, line 424", [] { mathMapperInit(); }));

    // With the table in place, the first call of each init succeeds and the second one finds its
    // name taken.
    ASSERT_NE(dlReg("Map_Dll", 4), nullptr);
    // Cleared first, so the 400.0 checked below can only come from the init and not from an
    // earlier test in the process.
    for (auto& view : DsyTx)
        for (DsyTxEntry& entry : view)
            entry.divToRowScale = 0.0;
    dsyMapInit();
    EXPECT_EQ(DsyTx[8][11].divToRowScale, 400.0) << "the transform table is filled";
    EXPECT_TRUE(maptest::assertsWith(
        "Assertion failed: EXIT_SUCCESS == returnVal, file ../src/dsyMapper.cpp, line 79", [] { dsyMapInit(); }));
    // Uses the same table under a different name, so it still succeeds after the display's init;
    // only repeating it fails.
    mathMapperInit();
    EXPECT_TRUE(maptest::assertsWith(
        "Assertion failed: EXIT_SUCCESS == returnVal, file ../src/mathmeas_Mapper.cpp, line 429",
        [] { mathMapperInit(); }));
}
