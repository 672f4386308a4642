// The utility area's two map layers on the instrument's own definition: the
// records they write for the utility block, what a commit sends, and the
// translation tables against the definition's enumerator lists.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kept_for_good.h"
#include "dbf_source.h"
#include "diagnostics/powerup_diags.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/mapper_control.h"
#include "mapper/util_map.h"
#include "mapper/util_map_ids.h"
#include "mapper_test_support.h"
#include "paramdb/dbms_client_name.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/isdb_facade.h"
#include "instrument_definition_source.h"
#include "store_test_support.h"
#include "vertical/cal_underway.h"
#include "waveform/sr_wfm_flags.h"

using namespace utilmap;

namespace {

// Parsed once and kept for the whole test program; pointers into it, as the table test takes, stay
// valid.
const dbfgen::Definition& definition()
{
    static const dbfgen::Definition def = dbfgen::parseDefinition(storetest::instrumentDefinitionSource());
    return def;
}

// Runs both map layers on a real parameter store, with a recording bridge in place of the utility
// block. A test changes parameters with put or set, and then looks either at the mapper's records
// or, through fetch, at what was sent.
class UtilMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The compiled definition must be in the startup directory before the store is started on
        // it.
        storetest::writeFile(root.startupDir() + "/MvlScope.DBF", storetest::compile(storetest::instrumentDefinitionSource()));
        std::string dir = root.startupDir();
        store = std::make_unique<dbmsDbObject>(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
        ASSERT_EQ(store->dbmsStart(0x14000), 0);
        checkPoint.reset(IsdbFacade::createCheckPointFacade(store.get()));
        // The mapping functions reach the store through these globals, so they must be set before
        // any function runs. They are plain pointers to objects the fixture owns; TearDown clears
        // them before those objects go.
        dbCheckPoint = checkPoint.get();
        DbmsInterfaceLibPtr = store.get();
        // This flag and the calibration state are shared by the whole process and are put back to
        // idle, whatever an earlier test left.
        srWfmInRecallSetup = 0;
        announceCalComplete();

        // As utilMapInit and utilMapHookup do, with a recording bridge for the block.
        MapperControlPtr = control;
        caldiagMapInit();
        // Empties the list for each test, as all fixtures share this one object. It may come after
        // caldiagMapInit because that only stores a reference to the list; the items are added at
        // the hookup below.
        new (&UtilMapperRtlDataList) MapperRtlDataList();
        bridge->initCppNetMgr(process->pidCell());
        UtilMapperRtlDataList.registerCppNetMgr(bridge);
        saveRecallWfmMapHookup();
        caldiagMapHookup();
        // Stands for the power-up run: every mapping function runs once without a reported change.
        // The fetch after it discards what that run sent, so a test sees only its own traffic.
        runAll();
        fetch();
    }

    // Ends a calibration or recall that a test left running, also when the test stopped early.
    void TearDown() override
    {
        announceCalComplete();
        srWfmInRecallSetup = 0;
        MapperControlPtr = nullptr;
        dbCheckPoint = nullptr;
        DbmsInterfaceLibPtr = nullptr;
    }

    // Changes the working value only; no mapping function sees it before the next commit. The
    // bytes are passed as they are, so T must have the parameter's own type, which is why the
    // callers write int32_t{17} or int16_t{1}.
    template <typename T>
    void put(uint32_t id, int32_t elem, T value)
    {
        ASSERT_EQ(store->dbmsSetCurrentValue(0, id, &value, elem), 0) << std::hex << id << " " << elem;
    }
    void putString(uint32_t id, const char* text)
    {
        // String parameters are stored as counted strings, so the text cannot go through put.
        dbmsNString s = {};
        s.fillWith(text);
        ASSERT_EQ(store->dbmsSetCurrentValue(0, id, &s, -1), 0);
    }
    void commit(std::vector<CNotifyParamRecordType> reported)
    {
        // The copy comes first, because the mapping functions read committed values. It takes over
        // the whole area, so every earlier put is committed too, reported or not; the reported
        // list only decides which functions run.
        std::memcpy(store->checkpointArea, store->workingArea, store->sizeOfRamDB);
        ASSERT_EQ(mapperControlChangeNotification(control, static_cast<int32_t>(reported.size()), reported.data()), 0);
        ASSERT_EQ(fwtest::runInTaskState([this] { control->executeMappingFunctions(); }, 30000), 0);
    }
    // Reports just this one parameter. Values put before it are committed along with it but start
    // no mapping of their own.
    template <typename T>
    void set(uint32_t id, int32_t elem, T value)
    {
        put(id, elem, value);
        commit({{id, elem}});
    }
    // Needs no reported change, unlike commit.
    void runAll() { ASSERT_EQ(fwtest::runInTaskState([this] { control->executeAllMappingFunctions(); }, 30000), 0); }

    // The identifiers the block received since the last fetch.
    std::set<int32_t> fetch()
    {
        // Stands in for the block asking for its data and confirming it; the signals this causes
        // are then taken from the recorded queue.
        UtilMapperRtlDataList.getData();
        UtilMapperRtlDataList.allDataReceived();
        std::set<int32_t> sent;
        // Only signals that carry a data element count. The set drops order and repetition, so a
        // test can tell which records were sent but not how often.
        for (const NetMgrSignal& s : process->drain())
            if (s.kind == NETMGR_SIG_DATA_ELEMENT_SENT && s.identifier != 0)
                sent.insert(s.identifier);
        return sent;
    }

    // The mapper's copy, which shows what a mapping wrote even if nothing has been fetched.
    const CalDiagSetting& calDiag()
    {
        return *calDiagSettingRTLPtr;
    }

    // Members are destroyed in reverse order, so the facade goes before the store it was made
    // from, and the directory goes last.
    storetest::DataRoot root;
    std::unique_ptr<dbmsDbObject> store;
    std::unique_ptr<IsdbFacade> checkPoint;
    MapperControl* control = fwtest::keptForGood(new MapperControl(new ChangeNotifyRegistry(DBMS_CLIENT_MAPPER)));
    maptest::QueueOnlyNetMgr* process = fwtest::keptForGood(new maptest::QueueOnlyNetMgr());
    maptest::RecordingCppNetMgr* bridge = fwtest::keptForGood(new maptest::RecordingCppNetMgr());
};

TEST_F(UtilMapTest, HookupMakesEightSaveRecallItemsAndTwentyFourTransformers)
{
    // 22 of the save/recall layer, 2 of the cal/diag layer.
    EXPECT_EQ(control->numTransformers(), 24);
    // Eight save/recall records, four of them reference placements, and two of the
    // calibration/diagnostics layer.
    EXPECT_EQ(UtilMapperRtlDataList.count(), 10);
    std::set<int32_t> ids;
    for (int32_t i = 0; i < UtilMapperRtlDataList.count(); ++i)
        ids.insert(UtilMapperRtlDataList.itemAt(i)->getId());
    EXPECT_EQ(ids, (std::set<int32_t>{0x200000, 0x200001, 0x200002, 0x200003, 0x300000, 0x300001, 0x300002, 0x300003,
                                      0x400000, 0x400001}));
    // The startup phase must add nothing to what the hookups made.
    utilMapStartup();
    EXPECT_EQ(control->numTransformers(), 24);
    EXPECT_EQ(UtilMapperRtlDataList.count(), 10);
}

TEST_F(UtilMapTest, PowerUpRunFillsTheRequestAndReleasesThePowerUpDiagnostics)
{
    // Already true, since SetUp has run every mapping function once.
    EXPECT_TRUE(calDiagSetting_firstDownmapOccured.load());
    EXPECT_EQ(map_puMode.load(), 1);   // DIAGuserMode
    // These wait in the working area until the request set below commits and maps them together.
    put(diag_puMode, -1, DIAGfieldSvcMode);
    put(diag_puCount, -1, int32_t{17});
    put(diag_calChannel, -1, WFMch8);
    putString(diag_testKey, "ab12");
    put(diag_controlHalt, -1, ON);
    set(diag_calDiagRequest, -1, DIAGrequestFromUI);
    const CalDiagSetting& s = calDiag();
    EXPECT_EQ(s.calDiagRequest, 4);
    EXPECT_EQ(s.calChannel, 8);
    EXPECT_STREQ(s.testKey, "ab12");
    EXPECT_EQ(s.halt, 1);
    EXPECT_EQ(s.loop, 0);
    // Field service mode translates to 0, which differs from the 1 of the power-up run, so the
    // change is visible.
    EXPECT_EQ(s.puMode, 0);
    EXPECT_EQ(s.puCount, 17);
    EXPECT_EQ(map_puMode.load(), 0);
    EXPECT_EQ(map_puCount.load(), 17);

    // The power-up diagnostics take over what the first mapping left.
    takePowerupRequest();
    // The values come from map_puMode and map_puCount, not from the record, and match what the
    // last mapping stored there.
    EXPECT_EQ(lastPowerupDiagsRequest().mode, 0);
    EXPECT_EQ(lastPowerupDiagsRequest().count, 17);
    EXPECT_TRUE(lastPowerupDiagsRequest().enabled);
}

TEST_F(UtilMapTest, SettingsTravelOnlyWithTheRequest)
{
    set(diag_level, -1, DIAGtest);
    // No transformer is bound to diag_level, so its commit neither sends nor writes anything.
    EXPECT_TRUE(fetch().empty());
    EXPECT_EQ(calDiag().diagLevel, 0);
    put(diag_calChannel, -1, ALL);
    set(diag_calDiagRequest, -1, DIAGtestRequest);
    // Only the request record goes out, and it now brings the level committed earlier: DIAGtest is
    // 2.
    EXPECT_EQ(fetch(), std::set<int32_t>{0x400001});
    EXPECT_EQ(calDiag().diagLevel, 2);
    EXPECT_EQ(calDiag().calChannel, 0);
}

TEST_F(UtilMapTest, CalibrationRequestGoesDownAsNoRequest)
{
    set(diag_calDiagRequest, -1, DIAGtestRequest);
    fetch();
    // A request other than 0 comes first, so that the 0 below is shown to replace it and is not
    // just the starting value.
    EXPECT_EQ(calDiag().calDiagRequest, 2);
    set(diag_calDiagRequest, -1, DIAGcalRequest);
    fetch();
    EXPECT_EQ(calDiag().calDiagRequest, 0);
}

TEST_F(UtilMapTest, NothingIsDeliveredWhileACalibrationRuns)
{
    set(diag_mode, -1, ON);
    EXPECT_EQ(fetch(), std::set<int32_t>{0x400000});
    announceCalStart();
    set(diag_mode, -1, OFF);
    set(diag_calDiagRequest, -1, DIAGcalRequest);
    // Both commits were reported and their functions ran, but each returned before opening its
    // item.
    EXPECT_TRUE(fetch().empty());
    const CalDiagDiagModeSetting* mode = calDiagDiagModeRTLPtr;
    // Still the ON from before the calibration.
    EXPECT_EQ(mode->diagMode, 1);
    announceCalComplete();
    set(diag_mode, -1, OFF);
    // The end of the calibration does not deliver the skipped change; OFF had to be set once more.
    EXPECT_EQ(fetch(), std::set<int32_t>{0x400000});
    EXPECT_EQ(mode->diagMode, 0);
}

// Every enumerator of a translated parameter's list has a row, and every row names
// an enumerator of that list.
TEST_F(UtilMapTest, TranslationTablesMatchTheDefinitionsLists)
{
    int32_t count = 0;
    const CalDiagTranslationTable* tables = calDiagTranslationTables(&count);
    ASSERT_EQ(count, 12);
    for (int32_t t = 0; t < count; ++t) {
        const CalDiagTranslationTable& table = tables[t];
        const dbfgen::Parameter* param = nullptr;
        // Tables name a parameter by identifier and the definition lists names, so both the
        // parameter and its enumerators have to be searched for.
        for (const dbfgen::Parameter& p : definition().parameters)
            if (p.id == table.paramId)
                param = &p;
        ASSERT_NE(param, nullptr) << table.field;
        std::set<uint32_t> listed, rows;
        for (const std::string& name : param->enumList)
            for (const dbfgen::Enumerator& e : definition().enumerators)
                if (e.name == name)
                    listed.insert(e.id);
        for (int32_t r = 0; r < table.count; ++r)
            rows.insert(table.rows[r].enumerator);
        // Comparing the sets checks both directions at once: an enumerator without a row fails as
        // well as a row the list does not know.
        EXPECT_EQ(listed, rows) << table.field;
    }
}

TEST_F(UtilMapTest, ModeRecordCarriesTheOperandsOfItsMode)
{
    // One record serves all the modes below, so each step checks only the fields its own mode
    // writes.
    auto* rec = saveWfmDataRTLPtr;
    // A curve query wrapped around a save is a curve query of the curve source.
    put(saveRecallWfm_source, -1, WFMref2);
    put(saveRecallWfm_modeWrapper, -1, WFMcurveQuery);
    set(saveRecallWfm_mode, -1, WFMsave);
    EXPECT_EQ(rec->mode, WFMcurveQuery);
    EXPECT_EQ(rec->sources[0], WFMref2);

    // The wrapper must be taken off first, or every later mode would still be mapped as a curve
    // query.
    put(saveRecallWfm_modeWrapper, -1, OFF);
    put(saveRecallWfm_saveSource, -1, WFMch3);
    put(saveRecallWfm_saveDestination, -1, WFMref4);
    set(saveRecallWfm_mode, -1, WFMcopy);
    EXPECT_EQ(rec->mode, WFMcopy);
    EXPECT_EQ(rec->sources[0], WFMch3);
    EXPECT_EQ(rec->destinations[0], WFMref4);

    // Entries 1 and 3 are left at their defaults and must come out as WFMnone.
    put(saveRecallWfm_activationList, 0, DBMStrue);
    put(saveRecallWfm_activationList, 2, DBMStrue);
    put(saveRecallWfm_expectedHdr, 2, int32_t{77});
    set(saveRecallWfm_mode, -1, WFMactivation);
    EXPECT_EQ(rec->destinations[0], WFMref1);
    EXPECT_EQ(rec->destinations[1], WFMnone);
    EXPECT_EQ(rec->destinations[2], WFMref3);
    EXPECT_EQ(rec->destinations[3], WFMnone);
    EXPECT_EQ(rec->expectedHdr[2], 77);

    put(trevanish_tsQuerySrc, -1, WFMch2);
    // Element 1 belongs to WFMch2, the query source set above. The 5 becomes 4 and the reference
    // frame 1 becomes 0, as the record counts frames from 0.
    put(trevanish_selFrame, 1, int32_t{5});
    put(trevanish_refFrame, -1, int32_t{1});
    set(saveRecallWfm_mode, -1, TREVANISHTSquery);
    EXPECT_EQ(rec->tsQuerySrc, WFMch2);
    EXPECT_EQ(rec->selFrame, 4);
    EXPECT_EQ(rec->refFrame, 0);

    // A read acknowledgement names the effective mode, OFF when there is none.
    set(saveRecallWfm_sendReadDone, -1, DBMStrue);
    // The mode is read afresh from the database, where the query is still committed.
    EXPECT_EQ(srReadDoneRTLPtr->mode, TREVANISHTSquery);
    set(saveRecallWfm_sendReadDone, -1, DBMSfalse);
    EXPECT_EQ(srReadDoneRTLPtr->mode, OFF);
}

TEST_F(UtilMapTest, WriteDoneDuringARecallIsDropped)
{
    // Put without a report: the mode is committed with the acknowledgement, and only the
    // write-done function runs.
    put(saveRecallWfm_mode, -1, WFMsave);
    set(saveRecallWfm_sendWriteDone, 1, uint32_t{0x00B90004});   // WFMwriteDone
    EXPECT_EQ(srWriteDoneRTLPtr->mode, WFMsave);
    EXPECT_EQ(srWriteDoneRTLPtr->writeDone[1], 0x00B90004u);
    srWfmInRecallSetup = 1;
    set(saveRecallWfm_sendWriteDone, 2, uint32_t{0x00B90004});
    // The save mode is still committed; the recall flag alone turns it into OFF.
    EXPECT_EQ(srWriteDoneRTLPtr->mode, OFF);
    EXPECT_EQ(srWriteDoneRTLPtr->writeDone[2], WFMwriteNone);
}

TEST_F(UtilMapTest, ReferencePlacementMaskOnlyWhileShownAndIdle)
{
    // Element 10 is reference index 2, as the references start at element 8.
    put(wfmMgr_activationState, 10, int16_t{1});
    put(refMgr_vertPosition, 2, 1.5);
    set(refMgr_vertScale, 2, 0.2);
    EXPECT_EQ(fetch().count(0x300002), 1u);
    const Struct_refUpdateData* rec = refUpdateDataRTLPtr[2];
    // Only the scale was reported, yet the position is there too, because a vertical change writes
    // both.
    EXPECT_DOUBLE_EQ(rec->vertPosition, 1.5);
    EXPECT_DOUBLE_EQ(rec->vertScale, 0.2);
    // Bit 2 for reference index 2.
    EXPECT_EQ(rec->updateMask, 4u);
    put(saveRecallWfm_mode, -1, WFMsave);
    set(refMgr_horzPosition, 2, 30.0);
    EXPECT_DOUBLE_EQ(rec->horzPosition, 30.0);
    // The new position is written all the same; only the mask is cleared while a save is set.
    EXPECT_EQ(rec->updateMask, 0u);
}

TEST_F(UtilMapTest, InactiveReferencesAreNamedForDeletion)
{
    // The power-up run names every inactive reference.
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(srDeleteRefRTLPtr->ref[r], WFMref1 + 0x4000u * static_cast<uint32_t>(r));
    set(wfmMgr_activationState, 9, int16_t{1});
    // Element 9 is reference index 1, so Ref 2 leaves the delete record and comes back when it is
    // switched off again.
    EXPECT_EQ(srDeleteRefRTLPtr->ref[1], WFMnone);
    set(wfmMgr_activationState, 9, int16_t{0});
    EXPECT_EQ(srDeleteRefRTLPtr->ref[1], WFMref2);
}

}  // namespace
