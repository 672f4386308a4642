// Picking screen objects: the checkers over published pixel positions, the
// touched-object data of each kind and the held-object state, on a proxy whose
// store holds the real definitions of the settings involved.
#include <climits>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "hostlink/pclink/proxy_object_ids.h"
#include "hostlink/pclink/proxy_objects.h"
#include "paramdb/values/isdb_facade.h"
#include "proxy_test_support.h"
#include "mvl_test_paths.h"

namespace proxytest {
namespace {

using namespace pickid;

// The settings that picking reads, taken from the definition source without their
// constraints, so that a test value stays as written.
std::string pickingDefinition()
{
    const std::set<std::string> names = {
        "wfmMgr_state", "wfmMgr_lastSelectedWFM", "zoomMgr_state", "zoomMgr_multiState",
        "zoomMgr_graticuleSplit", "zoomMgr_horzScale", "zoomMgr_source", "zoomMgr_vertPos",
        "zoomMgr_vertScale", "zoomMgr_horzPos", "zoomMgr_UIhorzPos", "cursorMgr_state",
        "cursorMgr_function", "cursorMgr_screenTickType", "preferenceMgr_cursorTickType",
        "dsyMgr_trigBarStyle", "trigMgr_uiMainType", "trigMgr_commSourceType",
        "trigMgr_serialClockActive", "trigMgr_UIBTrigger", "trigMgr_delayedTriggerType",
        "trigMgr_commCode", "trigMgr_delayedState", "extAppMgr_UIctrlWin", "extAppMgr_grendavik",
        "tposMgr_mainDelayMode", "dsyMgr_dmiWfmPosY", "dsyMgr_dmiZoomWfmPosY", "dsyMgr_dmiCursorPosX",
        "dsyMgr_dmiCursorPosY", "dsyMgr_dmiZoomCursorPosX", "dsyMgr_dmiZoomCursorPosY",
        "dsyMgr_dmiTrigALevPosY", "dsyMgr_dmiZoomTrigALevPosY", "dsyMgr_dmiTrigBLevPosY",
        "dsyMgr_dmiZoomTrigBLevPosY", "dsyMgr_dmiZoomSliderPosX", "dsyMgr_dmiZoomSliderPosY",
        "dsyMgr_dmiMaskEditVertexPosX", "dsyMgr_dmiMaskEditVertexPosY", "dsyMgr_dmiCaretPosX"};
    std::ifstream in(MVL_DBDEF_SOURCE);
    std::ostringstream out;
    const std::regex drop(R"(\s+(constraint|function|attr|persist)=\S+)");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string what, name;
        words >> what >> name;
        // A comment starts at a " #" outside a quoted text (a display text may hold one).
        bool quoted = false;
        for (size_t k = 0; k < line.size(); ++k) {
            if (line[k] == '"') quoted = !quoted;
            if (!quoted && line.compare(k, 2, " #") == 0) {
                line.erase(k);
                break;
            }
        }
        if (what == "enum" && name != "ON" && name != "OFF")
            out << line << "\n";
        else if (what == "param" && names.count(name) != 0)
            out << std::regex_replace(line, drop, "") << "\n";
    }
    return out.str();
}

// Enumerators the ids header does not carry, looked up in the definition source.
uint32_t enumeratorNamed(const std::string& name)
{
    std::ifstream in(MVL_DBDEF_SOURCE);
    std::string what, n, id;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        words >> what >> n >> id;
        if (what == "enum" && n == name)
            return uint32_t(std::stoul(id, nullptr, 16));
    }
    ADD_FAILURE() << "no enumerator " << name;
    return 0;
}

struct Setting {
    uint32_t id;
    int32_t elem;
    enum Kind { Enum, Short, Long } kind;
    int32_t value;
};
Setting en(uint32_t id, uint32_t v, int32_t elem = -1) { return {id, elem, Setting::Enum, int32_t(v)}; }
Setting px(uint32_t id, int32_t v, int32_t elem = -1) { return {id, elem, Setting::Short, v}; }
Setting lg(uint32_t id, int32_t v, int32_t elem = -1) { return {id, elem, Setting::Long, v}; }
Setting named(uint32_t id, const char* name) { return en(id, enumeratorNamed(name)); }

class PickingFixture : public ProxyFixture {
protected:
    std::string definition() const override { return ProxyFixture::definition() + pickingDefinition(); }
    void SetUp() override
    {
        ProxyFixture::SetUp();
        proxyPicking = ProxyPickingState{};
    }
    void TearDown() override
    {
        proxyPicking = ProxyPickingState{};
        ProxyFixture::TearDown();
    }
    void apply(const std::vector<Setting>& settings)
    {
        dbmsDbObject* db = DbmsInterfaceLibPtr;
        int32_t transId = 0;
        ASSERT_EQ(db->dbmsBegin(0x14000, &transId), 0);
        for (const Setting& s : settings) {
            int32_t r;
            if (s.kind == Setting::Short) {
                int16_t v = int16_t(s.value);
                r = db->dbmsSetCurrentValue(0x14000, s.id, &v, s.elem);
            } else if (s.kind == Setting::Long) {
                int32_t v = s.value;
                r = db->dbmsSetCurrentValue(0x14000, s.id, &v, s.elem);
            } else {
                dbmsInOutCurrValueDataType v;
                v.enumValue = uint32_t(s.value);
                r = db->dbmsSet(0x14000, s.id, &v, s.elem);
            }
            ASSERT_EQ(r, 0) << std::hex << s.id << " " << std::dec << s.elem;
        }
        ASSERT_EQ(db->dbmsCommit(0x14000, transId, 0), 0);
    }
    // A grab straight at the proxy, with its record.
    uint32_t grab(int32_t x, int32_t y, ProxyTouchableObjectData* data, uint32_t word = 7)
    {
        ProxyRequestData r = {};
        r.kind = PROXY_MSG_GOBJ;
        r.requestWord = word;
        r.x = x;
        r.y = y;
        return proxy->processGetObjectCommand(r, *data);
    }
    uint32_t release()
    {
        ProxyRequestData r = {};
        r.kind = PROXY_MSG_ROBJ;
        return proxy->processReleaseObjectCommand(r);
    }
    // The kind under the pointer, the grab let go again.
    int32_t kindAt(int32_t x, int32_t y)
    {
        ProxyTouchableObjectData d;
        uint32_t s = grab(x, y, &d);
        int32_t kind = proxyPicking.lastTouched;
        if (s == 0)
            EXPECT_EQ(release(), 0u);
        else
            EXPECT_EQ(kind, NO_OBJECT);
        return kind;
    }
    static Bytes gobjMsg(uint32_t word, int32_t x, int32_t y)
    {
        return Msg(PROXY_MSG_GOBJ).uw(word).raw(iw(x)).raw(iw(y)).done();
    }
    uint32_t checkpointEnum(uint32_t id) { return dbCheckPoint->getEnum(id, dbErrorLog, 0); }
};

// ---- one row per object kind: settings, pointer, and what the grab answers ----

struct KindCase {
    const char* name;
    std::vector<Setting> settings;
    int32_t x, y;
    int32_t kind;
    LastTouchedInZoomType inZoom;
    std::vector<std::pair<int32_t, int32_t>> outline;
    int32_t direction;
    int32_t extent[4];
    int32_t index;
    uint32_t knobs[4];
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class PickingKinds : public PickingFixture, public ::testing::WithParamInterface<KindCase> {};

TEST_P(PickingKinds, AnswerTheirOutlineExtentAndKnobs)
{
    const KindCase& c = GetParam();
    apply(c.settings);
    ProxyTouchableObjectData d;
    ASSERT_EQ(grab(c.x, c.y, &d), 0u);
    EXPECT_EQ(proxyPicking.lastTouched, c.kind);
    EXPECT_EQ(proxyPicking.heldRequest, 7);
    EXPECT_EQ(proxyPicking.inZoom.inZoom, c.inZoom.inZoom);
    EXPECT_EQ(proxyPicking.inZoom.zoomIndex, c.inZoom.zoomIndex);
    EXPECT_EQ(d.updateRate, 50u);
    ASSERT_EQ(d.pointCount, c.outline.size());
    for (size_t k = 0; k < c.outline.size(); ++k) {
        EXPECT_EQ(d.polyX[k], c.outline[k].first) << "point " << k;
        EXPECT_EQ(d.polyY[k], c.outline[k].second) << "point " << k;
    }
    EXPECT_EQ(d.direction, c.direction);
    EXPECT_EQ(d.bLeft, c.extent[0]);
    EXPECT_EQ(d.bTop, c.extent[1]);
    EXPECT_EQ(d.bRight, c.extent[2]);
    EXPECT_EQ(d.bBottom, c.extent[3]);
    EXPECT_EQ(d.bAssignKnobs, 1);
    EXPECT_EQ(d.indexMPK, c.index);
    EXPECT_EQ(uint32_t(d.setParamMPK1), c.knobs[0]);
    EXPECT_EQ(uint32_t(d.getParamMPK1), c.knobs[1]);
    EXPECT_EQ(uint32_t(d.setParamMPK2), c.knobs[2]);
    EXPECT_EQ(uint32_t(d.getParamMPK2), c.knobs[3]);
}

const std::vector<Setting> kZoom5050 = {en(zoomMgr_state, ON), en(zoomMgr_graticuleSplit, GRAT5050)};
std::vector<Setting> with(std::vector<Setting> a, const std::vector<Setting>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const KindCase kKinds[] = {
    {"Channel1HandleMainPane", {px(dsyMgr_dmiWfmPosY, 200, 0)}, 20, 195, CH1_HANDLE, {0, 0},
     {{6, 204}, {21, 204}, {21, 201}, {24, 204}, {21, 207}, {21, 204}}, 0, {0, 42, 29, 442}, 0,
     {signalPathMgr_position, signalPathMgr_position, signalPathMgr_gainReq, signalPathMgr_gain}},
    {"Math2HandleInZoom2HalfScreen",
     with(kZoom5050, {en(zoomMgr_multiState, ON, 1), en(wfmMgr_state, ON, 5), px(dsyMgr_dmiZoomWfmPosY, 300, 17),
                      px(dsyMgr_dmiWfmPosY, 100, 0), en(extAppMgr_grendavik, EXTAPPhalfScreen)}),
     10, 300, MATH2_HANDLE, {1, 1},
     {{6, 306}, {21, 306}, {21, 303}, {24, 306}, {21, 309}, {21, 306}}, 0, {0, 246, 29, 446}, 17,
     {zoomMgr_vertPos, zoomMgr_vertPos, zoomMgr_vertScale, zoomMgr_vertScale}},
    {"Math3HandleMainPane", {en(wfmMgr_state, ON, 6), px(dsyMgr_dmiWfmPosY, 120, 6), px(dsyMgr_dmiWfmPosY, 300, 0)},
     0, 110, MATH3_HANDLE, {0, 0},
     {{6, 124}, {21, 124}, {21, 121}, {24, 124}, {21, 127}, {21, 124}}, 0, {0, 42, 29, 442}, 2,
     {mathMgr_UIvertPosition, mathMgr_vertPosition, mathMgr_vertScale, mathMgr_vertScale}},
    {"Ref4HandleMainPaneOfA2080Split",
     {en(zoomMgr_state, ON), en(zoomMgr_graticuleSplit, GRAT2080), en(wfmMgr_state, ON, 11),
      px(dsyMgr_dmiWfmPosY, 60, 11), px(dsyMgr_dmiWfmPosY, 300, 0)},
     28, 80, REF4_HANDLE, {0, 0},
     {{6, 64}, {21, 64}, {21, 61}, {24, 64}, {21, 67}, {21, 64}}, 0, {0, 42, 29, 122}, 3,
     {refMgr_vertPosition, refMgr_vertPosition, refMgr_vertScale, refMgr_vertScale}},
    {"Cursor2HorizontalBar",
     {en(cursorMgr_state, ON), en(cursorMgr_function, CURSORhbar), px(dsyMgr_dmiCursorPosY, 150, 1)},
     300, 155, CURSOR2_HBAR, {0, 0}, {{29, 150}, {519, 150}}, 0, {24, 42, 523, 442}, -1,
     {cursorMgr_cursor1HBarPosReadOut, cursorMgr_cursor1HBarPosReadOut, cursorMgr_cursor2HBarPosReadOut,
      cursorMgr_cursor2HBarPosReadOut}},
    {"Cursor1VerticalBarInZoom3",
     with(kZoom5050, {en(zoomMgr_multiState, ON, 2), en(cursorMgr_state, ON), en(cursorMgr_function, CURSORvbar),
                      px(dsyMgr_dmiZoomCursorPosX, 100, 4)}),
     108, 300, CURSOR1_VBAR, {1, 2}, {{100, 245}, {100, 445}}, 1, {24, 246, 523, 446}, -1,
     {cursorMgr_cursor1VBarPosReadOut, cursorMgr_cursor1VBarPosReadOut, cursorMgr_cursor2VBarPosReadOut,
      cursorMgr_cursor2VBarPosReadOut}},
    {"Cursor2ScreenCrossingLongTicks",
     {en(cursorMgr_state, ON), en(cursorMgr_function, CURSORscreen), en(cursorMgr_screenTickType, CURSORbarLong),
      px(dsyMgr_dmiCursorPosX, 200, 1), px(dsyMgr_dmiCursorPosY, 100, 1)},
     203, 98, CURSOR2_SCREEN, {0, 0}, {{194, 94}, {206, 106}, {200, 100}, {206, 94}, {194, 106}}, 2,
     {24, 42, 523, 442}, -1, {cursorMgr_cursor2VBarPosReadOut, 0, cursorMgr_cursor2HBarPosReadOut,
                              cursorMgr_cursor2HBarPosReadOut}},
    {"Cursor1ScreenCrossingShortTicksHalfScreen",
     {en(cursorMgr_state, ON), en(cursorMgr_function, CURSORscreen), named(cursorMgr_screenTickType, "CURSORbarShort"),
      px(dsyMgr_dmiCursorPosX, 200, 0), px(dsyMgr_dmiCursorPosY, 100, 0), px(dsyMgr_dmiCursorPosX, 400, 1),
      en(extAppMgr_grendavik, EXTAPPhalfScreen)},
     195, 105, CURSOR1_SCREEN, {0, 0}, {{200, 88}, {200, 104}, {200, 96}, {192, 96}, {209, 96}}, 2,
     {24, 42, 523, 442}, -1, {cursorMgr_cursor1VBarPosReadOut, cursorMgr_cursor1HBarPosReadOut,
                              cursorMgr_cursor1HBarPosReadOut, 0}},
    {"Caret", {px(dsyMgr_dmiCaretPosX, 274)}, 270, 45, HREF_CARET, {0, 0},
     {{273, 44}, {285, 44}, {279, 50}, {273, 44}}, 1, {24, 42, 524, 52}, -1,
     {tposMgr_mainHRef, tposMgr_mainHRef, horzCmdr_mainTimePerDiv, horzCmdr_mainTimePerDiv}},
    {"CaretDelayedHalfScreen",
     {px(dsyMgr_dmiCaretPosX, 274), en(tposMgr_mainDelayMode, ON), en(extAppMgr_grendavik, EXTAPPhalfScreen)},
     280, 52, HREF_CARET, {0, 0}, {{273, 50}, {285, 50}, {279, 56}, {273, 50}}, 1, {24, 42, 524, 62}, -1,
     {horzCmdr_mainDTrigPosition, horzCmdr_mainDTrigPosition, tposMgr_mainDelayHRef, tposMgr_mainDelayHRef}},
    {"EdgeLevelShortBar", {px(dsyMgr_dmiTrigALevPosY, 220, 0), en(trigMgr_delayedState, ON)}, 510, 225,
     ATRIG_EDGE_LEVEL, {0, 0}, {{524, 223}, {515, 223}, {515, 218}, {510, 223}, {515, 228}, {515, 223}}, 0,
     {506, 42, 524, 442}, -1,
     {trigMgr_UImainTriggerLevel, trigMgr_UImainTriggerLevel, trigMgr_UIdelayedTriggerLevel,
      trigMgr_UIdelayedTriggerLevel}},
    {"RuntLowThresholdLongBar",
     {en(trigMgr_uiMainType, TRIGrunt), en(dsyMgr_trigBarStyle, TRIGbarLong), px(dsyMgr_dmiTrigBLevPosY, 300),
      px(dsyMgr_dmiTrigALevPosY, 100, 0)},
     40, 310, RUNT_LOW, {0, 0}, {{29, 300}, {519, 300}}, 0, {44, 42, 504, 442}, -1,
     {trigMgr_UIruntHighThreshold, trigMgr_UIruntHighThreshold, trigMgr_UIruntLowThreshold,
      trigMgr_UIruntLowThreshold}},
    {"SetHoldClockShortBarInZoomPane",
     with(kZoom5050, {en(trigMgr_uiMainType, TRIGsetupHold), px(dsyMgr_dmiZoomTrigBLevPosY, 350, 0)}), 502, 345,
     SETHOLD_CLOCK, {1, 0}, {{518, 353}, {509, 353}, {509, 348}, {504, 353}, {509, 358}, {509, 353}}, 0,
     {500, 246, 524, 446}, -1,
     {trigMgr_setHoldDataLevel, trigMgr_setHoldDataLevel, trigMgr_setHoldClockLevel, trigMgr_setHoldClockLevel}},
    {"LogicThresholdOfChannel3",
     {en(trigMgr_uiMainType, TRIGpattern), px(dsyMgr_dmiTrigALevPosY, 100, 0), px(dsyMgr_dmiTrigALevPosY, 180, 2)},
     520, 190, LOGIC_CH3, {0, 0}, {{524, 183}, {515, 183}, {515, 178}, {510, 183}, {515, 188}, {515, 183}}, 0,
     {506, 42, 524, 442}, -1, {trigMgr_UImainLogicCh3Threshold, trigMgr_UImainLogicCh3Threshold,
                               trigMgr_UImainLogicCh4Threshold, trigMgr_UImainLogicCh4Threshold}},
    {"SerialClockLevel",
     {en(trigMgr_uiMainType, TRIGserial), px(dsyMgr_dmiTrigBLevPosY, 150), px(dsyMgr_dmiTrigALevPosY, 300, 0)},
     505, 150, SERIAL_CLOCK, {0, 0}, {{524, 153}, {515, 153}, {515, 148}, {510, 153}, {515, 158}, {515, 153}}, 0,
     {506, 42, 524, 442}, -1, {0, trigMgr_serialClockLevel, trigMgr_serialClockLevel, 0}},
    {"CommAmiLowThresholdKnobsOnlyTheDelayedLevel",
     {en(trigMgr_uiMainType, TRIGcomm), en(trigMgr_commCode, MASKcodeHDB3), px(dsyMgr_dmiTrigBLevPosY, 150),
      px(dsyMgr_dmiTrigALevPosY, 300, 0)},
     505, 150, COMM_LOW, {0, 0}, {{524, 153}, {515, 153}, {515, 148}, {510, 153}, {515, 158}, {515, 153}}, 0,
     {506, 42, 524, 442}, -1, {0, 0, 0, 0}},
    {"BTriggerEdgeLevel",
     {named(trigMgr_UIBTrigger, "TRIGbByEvents"), px(dsyMgr_dmiTrigBLevPosY, 150),
      px(dsyMgr_dmiTrigALevPosY, 300, 0), en(trigMgr_delayedTriggerType, TRIGedge)},
     505, 150, BTRIG_LEVEL, {0, 0}, {{518, 153}, {509, 153}, {509, 148}, {504, 153}, {509, 158}, {509, 153}}, 0,
     {500, 42, 524, 442}, -1, {trigMgr_UImainTriggerLevel, trigMgr_UImainTriggerLevel, 0, 0}},
    {"Zoom1IndicatorMainPane",
     with(kZoom5050, {en(zoomMgr_multiState, ON, 0), lg(zoomMgr_horzScale, 10, 0), px(dsyMgr_dmiZoomSliderPosX, 100, 0),
                      px(dsyMgr_dmiZoomSliderPosY, 238, 0)}),
     120, 240, ZOOM_IND1, {0, 0}, {{100, 238}, {151, 238}, {151, 242}, {100, 242}, {100, 238}}, 1,
     {23, 234, 524, 241}, 0, {zoomMgr_UIhorzPos, zoomMgr_horzPos, zoomMgr_horzScale, zoomMgr_horzScale}},
    {"Zoom3IndicatorOfAZoomOnZoom",
     {en(zoomMgr_state, ON), en(zoomMgr_graticuleSplit, GRAT2080), en(zoomMgr_multiState, ON, 2),
      en(zoomMgr_source, ZOOM1, 2), lg(zoomMgr_horzScale, 1000, 2), px(dsyMgr_dmiZoomSliderPosX, 300, 2),
      px(dsyMgr_dmiZoomSliderPosY, 126, 2)},
     297, 121, ZOOM_IND3, {1, 2}, {{300, 126}, {311, 126}, {311, 130}, {300, 130}, {300, 126}}, 1,
     {23, 125, 524, 129}, 2, {zoomMgr_UIhorzPos, zoomMgr_horzPos, zoomMgr_horzScale, zoomMgr_horzScale}},
    {"MaskEditorVertex",
     {named(extAppMgr_UIctrlWin, "EXTAPPmaskEditHSCW"), px(dsyMgr_dmiMaskEditVertexPosX, 200),
      px(dsyMgr_dmiMaskEditVertexPosY, 200)},
     212, 212, SELECTED_VERTEX, {0, 0}, {{208, 203}, {208, 213}, {208, 208}, {203, 208}, {214, 208}}, 2,
     {23, 41, 524, 441}, -1, {maskEdit_vertexX, maskEdit_vertexX, maskEdit_vertexY, maskEdit_vertexY}},
};

INSTANTIATE_TEST_SUITE_P(Objects, PickingKinds, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& i) { return std::string(i.param.name); });

// ---- hit edges and the order of the checkers ----

TEST_F(PickingFixture, HitEdgesOfHandlesTriggerBarsAndZoomIndicators)
{
    apply({px(dsyMgr_dmiWfmPosY, 200, 0), px(dsyMgr_dmiTrigALevPosY, 300, 0)});
    struct Point {
        int32_t x, y, kind;
    } points[] = {
        {28, 190, CH1_HANDLE}, {28, 220, CH1_HANDLE}, {0, 205, CH1_HANDLE},
        {29, 200, NO_OBJECT},  {28, 189, NO_OBJECT},  {28, 221, NO_OBJECT},
        {510, 300, ATRIG_EDGE_LEVEL}, {507, 320, ATRIG_EDGE_LEVEL}, {506, 300, NO_OBJECT},
        {505, 300, NO_OBJECT}, {510, 289, NO_OBJECT}, {510, 321, NO_OBJECT},
    };
    for (const Point& p : points)
        EXPECT_EQ(kindAt(p.x, p.y), p.kind) << p.x << "," << p.y;

    // A x1 zoom's indicator spans the graticule and is never picked; a x2 one is.
    apply(with(kZoom5050, {en(zoomMgr_multiState, ON, 0), lg(zoomMgr_horzScale, 1, 0),
                           px(dsyMgr_dmiZoomSliderPosX, 24, 0), px(dsyMgr_dmiZoomSliderPosY, 238, 0)}));
    EXPECT_EQ(kindAt(200, 238), NO_OBJECT);
    apply({lg(zoomMgr_horzScale, 2, 0)});
    EXPECT_EQ(kindAt(200, 238), ZOOM_IND1);
    EXPECT_EQ(kindAt(24 + 250 + 3, 238), ZOOM_IND1);
    EXPECT_EQ(kindAt(24 + 250 + 4, 238), NO_OBJECT);
}

TEST_F(PickingFixture, HandlesComeBeforeCursorsAndCursorsBeforeTriggerLevels)
{
    apply({px(dsyMgr_dmiWfmPosY, 200, 0), en(cursorMgr_state, ON), en(cursorMgr_function, CURSORhbar),
           px(dsyMgr_dmiCursorPosY, 200, 0), en(dsyMgr_trigBarStyle, TRIGbarLong),
           px(dsyMgr_dmiTrigALevPosY, 205, 0)});
    EXPECT_EQ(kindAt(20, 200), CH1_HANDLE);
    EXPECT_EQ(kindAt(100, 200), CURSOR1_HBAR);
    apply({en(cursorMgr_state, OFF)});
    EXPECT_EQ(kindAt(100, 200), ATRIG_EDGE_LEVEL);
}

TEST_F(PickingFixture, ScreenCursorsPickTheCrossingOrABarByTheirTicks)
{
    apply({en(cursorMgr_state, ON), en(cursorMgr_function, CURSORscreen), en(cursorMgr_screenTickType, CURSORbarLong),
           px(dsyMgr_dmiCursorPosX, 200, 0), px(dsyMgr_dmiCursorPosY, 100, 0), px(dsyMgr_dmiCursorPosX, 400, 1),
           px(dsyMgr_dmiCursorPosY, 300, 1)});
    EXPECT_EQ(kindAt(200, 100), CURSOR1_SCREEN);
    EXPECT_EQ(kindAt(200, 250), CURSOR1_VBAR);   // long ticks: the bars span
    EXPECT_EQ(kindAt(100, 300), CURSOR2_HBAR);
    apply({en(cursorMgr_screenTickType, CURSORbarX)});
    EXPECT_EQ(kindAt(400, 300), CURSOR2_SCREEN);
    EXPECT_EQ(kindAt(200, 250), NO_OBJECT);     // X ticks: only the crossing
    EXPECT_EQ(kindAt(205, 105), CURSOR1_SCREEN);
    // Bars of a zoom that is not shown are not there.
    apply(with(kZoom5050, {en(zoomMgr_multiState, OFF, 0), px(dsyMgr_dmiZoomCursorPosX, 300, 0),
                           px(dsyMgr_dmiZoomCursorPosY, 350, 0), en(cursorMgr_screenTickType, CURSORbarLong)}));
    EXPECT_EQ(kindAt(300, 350), NO_OBJECT);
    apply({en(zoomMgr_multiState, ON, 0)});
    ProxyTouchableObjectData d;
    ASSERT_EQ(grab(300, 350, &d), 0u);
    EXPECT_EQ(proxyPicking.lastTouched, CURSOR1_SCREEN);
    EXPECT_EQ(proxyPicking.inZoom.inZoom, 1);
    EXPECT_EQ(d.bTop, 246);
}

TEST_F(PickingFixture, ACommunicationCodeWithUnknownLevelsPicksNothingAndTheReaderGoesOn)
{
    apply({en(trigMgr_uiMainType, TRIGcomm), named(trigMgr_commCode, "MASKcodeManch"),
           px(dsyMgr_dmiTrigALevPosY, 200, 0)});
    EXPECT_EQ(kindAt(510, 200), NO_OBJECT);
    apply({en(trigMgr_commCode, MASKcodeNRZ)});
    EXPECT_EQ(kindAt(510, 200), COMM_LEVEL);
}

TEST_F(PickingFixture, PointersAnywhereInTheWordRangeAnswerWithoutHarm)
{
    apply({en(cursorMgr_state, ON), en(cursorMgr_function, CURSORscreen), en(cursorMgr_screenTickType, CURSORbarLong),
           px(dsyMgr_dmiCursorPosX, 200, 0), px(dsyMgr_dmiCursorPosY, 100, 0), px(dsyMgr_dmiCaretPosX, 274)});
    apply(with(kZoom5050, {en(zoomMgr_multiState, ON, 0), lg(zoomMgr_horzScale, 10, 0)}));
    const int32_t extremes[] = {INT32_MIN, INT32_MIN + 1, -1025, -1, 0, 28, 506, 1024, INT32_MAX - 1, INT32_MAX};
    uint32_t seed = 86;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int k = 0; k < 400; ++k) {
        int32_t x = k < 100 ? extremes[k % 10] : int32_t(next());
        int32_t y = k < 100 ? extremes[(k / 10) % 10] : int32_t(next());
        auto replies = serve({gobjMsg(uint32_t(k), x, y)});
        ASSERT_EQ(replies.size(), 1u);
        if (replies[0].kind == PROXY_MSG_RETV)
            EXPECT_EQ(status(Msg(PROXY_MSG_ROBJ).uw(0).done()), 0u);
        else
            EXPECT_EQ(replies[0].chunk(0), 5u) << x << "," << y;
    }
    EXPECT_EQ(kindAt(200, 100), CURSOR1_SCREEN);
}

// ---- the held object over the wire ----

TEST_F(PickingFixture, GobjRobjFollowTheHeldObjectAndSelectThePickedWaveform)
{
    apply({en(wfmMgr_state, ON, 1), px(dsyMgr_dmiWfmPosY, 300, 0), px(dsyMgr_dmiWfmPosY, 200, 1)});
    EXPECT_EQ(status(Msg(PROXY_MSG_ROBJ).uw(1).done()), 4u);   // nothing held
    EXPECT_EQ(status(gobjMsg(1, 200, 200)), 5u);                // empty screen
    EXPECT_EQ(proxyPicking.heldRequest, -1);

    auto replies = serve({gobjMsg(0x1234, 20, 205)});
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_EQ(replies[0].kind, PROXY_MSG_RETV);
    const Received& r = replies[0];
    std::vector<uint32_t> tags, values;
    for (size_t p = 0; p + 12 <= r.body.size(); p += 12) {
        tags.push_back(r.word(p));
        values.push_back(r.chunk(p));
    }
    // status, rate, extent, count, 6 pairs, direction, assign, index, four knobs
    const std::vector<uint32_t> expected = {
        0, 50, 0, 42, 29, 442, 6, 6, 204, 21, 204, 21, 201, 24, 204, 21, 207, 21, 204, 0, 1, 1,
        signalPathMgr_position, signalPathMgr_position, signalPathMgr_gainReq, signalPathMgr_gain};
    EXPECT_EQ(values, expected);
    for (size_t k = 0; k < tags.size(); ++k)
        EXPECT_EQ(tags[k], (k <= 1 || k == 6) ? UIPROXY_UINT32_ID : UIPROXY_INT32_ID) << "chunk " << k;
    EXPECT_EQ(proxyPicking.heldRequest, 0x1234);
    EXPECT_EQ(checkpointEnum(wfmMgr_lastSelectedWFM), WFMch2);

    // A second grab only lets go.
    EXPECT_EQ(status(gobjMsg(2, 20, 205)), 4u);
    EXPECT_EQ(proxyPicking.heldRequest, -1);
    EXPECT_EQ(status(Msg(PROXY_MSG_ROBJ).uw(1).done()), 4u);

    ASSERT_EQ(serve({gobjMsg(3, 20, 300)})[0].kind, PROXY_MSG_RETV);
    EXPECT_EQ(checkpointEnum(wfmMgr_lastSelectedWFM), WFMch1);
    EXPECT_EQ(status(Msg(PROXY_MSG_ROBJ).uw(3).done()), 0u);
    EXPECT_EQ(proxyPicking.lastTouched, NO_OBJECT);
    EXPECT_EQ(status(Msg(PROXY_MSG_ROBJ).uw(3).done()), 4u);
}

TEST_F(PickingFixture, AGrabShowsNoKnobOfThePreviousGrab)
{
    apply({en(cursorMgr_state, ON), en(cursorMgr_function, CURSORscreen), en(cursorMgr_screenTickType, CURSORbarLong),
           px(dsyMgr_dmiCursorPosX, 200, 0), px(dsyMgr_dmiCursorPosY, 100, 0), px(dsyMgr_dmiWfmPosY, 300, 0)});
    // The handle fills all four knob fields; the crossing of cursor 1 leaves the
    // last one alone.
    ASSERT_EQ(serve({gobjMsg(1, 20, 300)})[0].kind, PROXY_MSG_RETV);
    EXPECT_EQ(status(Msg(PROXY_MSG_ROBJ).uw(1).done()), 0u);
    auto replies = serve({gobjMsg(2, 200, 100)});
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_EQ(replies[0].kind, PROXY_MSG_RETV);
    const Received& r = replies[0];
    const size_t last = r.body.size() - 12;
    EXPECT_EQ(r.chunk(last), 0u);
    EXPECT_EQ(r.chunk(last - 12), cursorMgr_cursor1HBarPosReadOut);
}

}  // namespace
}  // namespace proxytest
