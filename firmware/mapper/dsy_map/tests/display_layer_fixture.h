// Test support for the display map layers: a store on a small definition with the
// parameters the cursor, histogram and zoom layers read, its committed view as
// dbCheckPoint, a mapper control and a display list of the test's own, and runs
// that report which items they opened.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kept_for_good.h"
#include "mapper/dsy_cursor_map.h"
#include "mapper/dsy_histo_map.h"
#include "mapper/dsy_zoom_map.h"
#include "mapper/mapper_control.h"
#include "mapper_test_support.h"
#include "paramdb/dbms_client_name.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/isdb_facade.h"
#include "store_test_support.h"

namespace dsytest {

// The same numbers are written again in the definition text below. The two have to be changed
// together, or a test would commit a value the store knows under another name or not at all.
constexpr uint32_t OFF = 0x00264004;
constexpr uint32_t ON = 0x00268004;
// A third state in the list of spectral_gateState, so that a test can set a gate that is neither
// OFF nor ON.
constexpr uint32_t INHIBITED = 0x00BF0004;
constexpr uint32_t CURSORvbar = 0x0007C004;
constexpr uint32_t CURSORindependent = 0x00060004;
constexpr uint32_t CURSORbarShort = 0x01538084;
constexpr uint32_t MEASgatingCursor = 0x00C58004;
constexpr uint32_t WFMch2 = 0x0044C004;
constexpr uint32_t WFMmath2 = 0x00488004;
constexpr uint32_t WFMmath3 = 0x0048C004;
constexpr uint32_t HISTOvert = 0x0066C004;
constexpr uint32_t SCROLLforward = 0x016E8004;
constexpr uint32_t ZOOMall = 0x0172C004;   // none of the translated zoom values

// The layers' parameters and the enumerators they list, but for OFF, ON, WFMch1,
// WFMch2 and WFMmath3, which a definition that takes them in has already. Factory
// values differ from one another and from zero, so that a field written from the
// wrong parameter shows.
inline std::string layerParameters()
{
    // One definition line per literal, each closed by a newline, except zoomMgr_source: its first
    // literal ends in a space so that value= continues the same line. Some lists are wider than
    // the layers' tables on purpose: graticuleSplit also takes OFF and the zoom sources also take
    // ZOOMall, which lets a test commit an untranslated value. The split starts at GRAT2080, size
    // 80, so a translated result cannot be mistaken for the default size of 50.
    return "enum INHIBITED 0x00BF0004\n"
           "enum CURSORhbar 0x0005C004\n"
           "enum CURSORvbar 0x0007C004\n"
           "enum CURSORtrack 0x00074004\n"
           "enum CURSORindependent 0x00060004\n"
           "enum CURSORbarLong 0x01534084\n"
           "enum CURSORbarShort 0x01538084\n"
           "enum CURSORscreen 0x016A4004\n"
           "enum MEASgatingOff 0x00C5C004\n"
           "enum MEASgatingCursor 0x00C58004\n"
           "enum WFMmath1 0x00484004\n"
           "enum WFMmath2 0x00488004\n"
           "enum HISTOhoriz 0x00570004\n"
           "enum HISTOvert 0x0066C004\n"
           "enum SCROLLstop 0x016F0004\n"
           "enum SCROLLforward 0x016E8004\n"
           "enum GRAT2080 0x00F70084\n"
           "enum GRAT5050 0x00F74084\n"
           "enum GRAT100 0x01588004\n"
           "enum ZOOMacq 0x004C4004\n"
           "enum ZOOM1 0x01704004\n"
           "enum ZOOM2 0x01708004\n"
           "enum ZOOM3 0x0170C004\n"
           "enum ZOOM4 0x01710004\n"
           "enum ZOOMall 0x0172C004\n"
           // cursors and gates
           "param cursorMgr_state 0x00E74070 enum list=OFF,ON value=ON\n"
           "param cursorMgr_function 0x00E700F0 enum list=CURSORhbar,CURSORvbar value=CURSORhbar\n"
           // The display draws the cursors on their sources: waveforms only.
           "param cursorMgr_source1 0x01100070 enum list=WFMch2,WFMmath2 value=WFMmath2\n"
           "param cursorMgr_source2 0x01104070 enum list=WFMch2,WFMmath2 value=WFMch2\n"
           "param cursorMgr_cursor1HBarPos 0x00F74060 double value=11.0 min=-1e+300 max=1e+300\n"
           "param cursorMgr_cursor2HBarPos 0x00F84060 double value=12.0 min=-1e+300 max=1e+300\n"
           "param cursorMgr_cursor1VBarPos 0x00F7C0E0 double value=13.0 min=-1e+300 max=1e+300\n"
           "param cursorMgr_cursor2VBarPos 0x00F8C0E0 double value=14.0 min=-1e+300 max=1e+300\n"
           "param preferenceMgr_cursorTickType 0x01CE40F0 enum list=CURSORbarLong,CURSORbarShort value=CURSORbarLong\n"
           "param cursorMgr_screenTickType 0x01E60070 enum list=CURSORbarLong,CURSORscreen value=CURSORscreen\n"
           "param measMgr_gating 0x007A4170 enum elems=9 list=MEASgatingOff,MEASgatingCursor value=MEASgatingOff\n"
           "param measMgr_startGate 0x007B0060 double elems=9 value=21.0 min=-1e+300 max=1e+300\n"
           "param measMgr_endGate 0x00750060 double elems=9 value=22.0 min=-1e+300 max=1e+300\n"
           "param spectral_gateState 0x00F68070 enum list=OFF,ON,INHIBITED value=ON\n"
           "param spectral_gateSource 0x00F64054 long value=3 min=0 max=12\n"
           "param spectral_gateWhichMath 0x016D8070 enum list=WFMmath1,WFMmath2,WFMmath3 value=WFMmath1\n"
           "param spectral_gatePosition 0x01094060 double elems=4 value=31.0,32.0,33.0,34.0 min=-100.0 max=100.0\n"
           "param spectral_gateWidth 0x01098060 double elems=4 value=41.0,42.0,43.0,44.0 min=0.0 max=1000.0\n"
           // histogram
           "param histogram_display 0x00A8C070 enum list=HISTOhoriz,HISTOvert value=HISTOhoriz\n"
           "param histogram_state 0x00AA4070 enum list=OFF,ON value=ON\n"
           "param histogram_displayState 0x01160070 enum list=OFF,ON value=OFF\n"
           "param histogram_size 0x00A9C060 double value=2.0 min=0.0 max=10.0\n"
           "param histogram_boxX1Pcnt 0x005F8060 double value=10.0 min=0.0 max=100.0\n"
           "param histogram_boxX2Pcnt 0x007C0060 double value=20.0 min=0.0 max=100.0\n"
           "param histogram_boxY1Pcnt 0x007D0060 double value=30.0 min=0.0 max=100.0\n"
           "param histogram_boxY2Pcnt 0x00A84060 double value=40.0 min=0.0 max=100.0\n"
           "param histogram_source 0x00AA00F0 enum list=WFMch1,WFMch2 value=WFMch1\n"
           "param zoomMgr_lastActivatedZoom 0x01EC0070 enum list=ZOOM1,ZOOM2,ZOOM3,ZOOM4,ZOOMall value=ZOOM2\n"
           // zoom
           "param zoomMgr_state 0x00BA8070 enum list=OFF,ON value=ON\n"
           "param zoomMgr_graticuleSplit 0x01B30170 enum list=GRAT5050,GRAT2080,GRAT100,OFF value=GRAT2080\n"
           "param zoomMgr_scrollState 0x01E24070 enum list=OFF,ON value=OFF\n"
           "param zoomMgr_scrollSpeed 0x01E1C050 short value=3 min=-8 max=8\n"
           "param zoomMgr_scrollDirection 0x01E8C070 enum list=SCROLLstop,SCROLLforward value=SCROLLstop\n"
           "param zoomMgr_multiState 0x01E20070 enum elems=4 list=OFF,ON value=ON,OFF,OFF,ON\n"
           "param zoomMgr_scrollLock 0x01E18070 enum elems=4 list=OFF,ON value=OFF,ON,OFF,OFF\n"
           "param zoomMgr_source 0x01EBC070 enum elems=4 list=ZOOMacq,ZOOM1,ZOOM2,ZOOM3,ZOOM4,ZOOMall "
           "value=ZOOMacq,ZOOM1,ZOOM2,ZOOM3\n"
           "param zoomMgr_horzScale 0x00E940F4 longlist elems=4 list=1,2,5,10,20 value=2,5,10,20\n"
           "param zoomMgr_horzPos 0x006500DC float elems=4 value=10.0,20.0,30.0,40.0 min=0.0 max=100.0\n"
           "param zoomMgr_vertScale 0x00EA40F8 floatlist elems=48 list=0.5,1.0,2.0,5.0 value=1.0\n"
           "param zoomMgr_vertPos 0x00BAC0E0 double elems=48 value=0.0 min=-100.0 max=100.0\n";
}

// A complete definition for the store: the database line, the five enumerators that
// layerParameters leaves out, and then its text. A test with a larger definition that already has
// those five can append layerParameters alone, without defining them twice.
inline std::string layerDefinition()
{
    return "database signature=DSYTEST id=DsyTest version=1.0.1\n"
           "enum OFF 0x00264004\n"
           "enum ON 0x00268004\n"
           "enum WFMch1 0x00448004\n"
           "enum WFMch2 0x0044C004\n"
           "enum WFMmath3 0x0048C004\n" +
           layerParameters();
}

// Every parameter the three layers register with the mapper.
inline std::vector<uint32_t> layerParameterIds()
{
    using namespace cursormap;
    using namespace histomap;
    using namespace zoommap;
    // spectral_gateWhichMath is in the definition but not in this list, which holds registered
    // parameters only. The three using directives work together because the names used here are
    // unique; ZOOM1, for instance, exists in both histomap and zoommap and would be ambiguous.
    return {cursorMgr_state, cursorMgr_function, cursorMgr_source1, cursorMgr_source2, cursorMgr_cursor1HBarPos,
            cursorMgr_cursor2HBarPos, cursorMgr_cursor1VBarPos, cursorMgr_cursor2VBarPos,
            preferenceMgr_cursorTickType, cursorMgr_screenTickType, measMgr_gating, measMgr_startGate,
            measMgr_endGate, spectral_gateState, spectral_gateSource, spectral_gatePosition, spectral_gateWidth,
            histogram_display, histogram_state, histogram_displayState, histogram_size, histogram_boxX1Pcnt,
            histogram_boxX2Pcnt, histogram_boxY1Pcnt, histogram_boxY2Pcnt, histogram_source,
            zoomMgr_lastActivatedZoom, zoomMgr_state, zoomMgr_graticuleSplit, zoomMgr_scrollState,
            zoomMgr_scrollSpeed, zoomMgr_scrollDirection, zoomMgr_multiState, zoomMgr_scrollLock, zoomMgr_source,
            zoomMgr_horzScale, zoomMgr_horzPos, zoomMgr_vertScale, zoomMgr_vertPos};
}

// Base for the layer tests. A test hooks up its layer on the list, calls runAll for a first full
// mapping, then commits a value with set and passes the matching notice to change, which returns
// the identifiers of the items opened by that run.
class DisplayLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The compiled definition has to be on disk before the store is started on that directory.
        storetest::writeFile(root.startupDir() + "/MvlScope.DBF", storetest::compile(layerDefinition()));
        const std::string dir = root.startupDir();
        store = std::make_unique<dbmsDbObject>(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
        // A failure here leaves SetUp at once; GoogleTest then skips the test body but still calls
        // TearDown.
        ASSERT_EQ(store->dbmsStart(0x14000), 0);
        checkPoint.reset(IsdbFacade::createCheckPointFacade(store.get()));
        // The global is a plain pointer to an object owned by checkPoint. Mapping functions read
        // through it, so it must be set before any run.
        dbCheckPoint = checkPoint.get();
        MapperControlPtr = control;
        // The bridge is tied to this process before the list takes it; it is the same process that
        // fetched() drains.
        bridge->initCppNetMgr(process->pidCell());
        list->registerCppNetMgr(bridge);
    }
    void TearDown() override
    {
        // The globals are cleared before the store goes, so that neither is left pointing at this
        // test's objects when the next test starts.
        dbCheckPoint = nullptr;
        MapperControlPtr = nullptr;
        storetest::dropStore(store);
    }

    // Commits one value, as a transaction would before the mapping run.
    template <typename T>
    void set(uint32_t id, int32_t elem, T value)
    {
        // The store receives only the address of value, so T must have the parameter's own type:
        // uint32_t for an enum, int16_t for the short scrollSpeed, 2.0f and not 2.0 for a float.
        // If the store refuses the value, the ASSERT leaves set before the copy, but the calling
        // test goes on.
        ASSERT_EQ(store->dbmsSetCurrentValue(0, id, &value, elem), 0) << std::hex << id << " " << elem;
        // Mapping functions read the committed view, so a value left in the working area alone
        // would not reach them. The whole area is copied, which commits any other pending change
        // along with this one. No notice is sent; that is left to change.
        std::memcpy(store->checkpointArea, store->workingArea, store->sizeOfRamDB);
    }

    // The change notices of a committed transaction, then its mapping run; the
    // items the run opened, after which the block has fetched them.
    std::set<int32_t> change(std::vector<CNotifyParamRecordType> records)
    {
        // The records only say what changed; the values must have been committed with set
        // beforehand, or the run maps the old ones. The vector is taken by value because the call
        // is given a non-const pointer to its data.
        EXPECT_EQ(mapperControlChangeNotification(control, static_cast<int32_t>(records.size()), records.data()), 0);
        control->executeMappingFunctions();
        return fetched();
    }
    std::set<int32_t> runAll()
    {
        // Needs no notices, which makes it the way to fill the records from the factory values
        // after a hookup.
        control->executeAllMappingFunctions();
        return fetched();
    }

    // Collects the identifiers first and completes the fetch afterwards; the other way round, the
    // items would no longer show as opened. Called after every run, it keeps one run's items out
    // of the next result. A run that opened nothing gives an empty set.
    std::set<int32_t> fetched()
    {
        std::set<int32_t> opened;
        for (int32_t i = 0; i < list->count(); ++i) {
            // The cast result is used unchecked, so the list may hold only items that are
            // MapperRtlData.
            MapperRtlData* item = list->itemAt(i)->castToMapperRtlData();
            if (item->isDirty())
                opened.insert(item->getId());
        }
        // Plays the receiving side: the list is locked, then told that all its data has arrived,
        // and last the messages queued meanwhile are drained, so that none is left over for the
        // next run.
        list->lock();
        list->allDataReceived();
        process->drain();
        return opened;
    }

    // Declared first and so destroyed last: the directory outlives the store that works in it.
    storetest::DataRoot root;
    std::unique_ptr<dbmsDbObject> store;
    std::unique_ptr<IsdbFacade> checkPoint;
    // Never freed, as in the firmware (their destructors assert).
    ChangeNotifyRegistry* registry = fwtest::keptForGood(new ChangeNotifyRegistry(DBMS_CLIENT_MAPPER));
    // Initialised from registry, which therefore has to stay declared above it. Each test builds a
    // new fixture object, so these kept objects are new for each test and are not shared between
    // tests.
    MapperControl* control = fwtest::keptForGood(new MapperControl(registry));
    MapperRtlDataList* list = fwtest::keptForGood(new MapperRtlDataList());
    maptest::QueueOnlyNetMgr* process = fwtest::keptForGood(new maptest::QueueOnlyNetMgr());
    maptest::RecordingCppNetMgr* bridge = fwtest::keptForGood(new maptest::RecordingCppNetMgr());
};

}  // namespace dsytest
