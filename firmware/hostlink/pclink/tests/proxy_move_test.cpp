// sobj and asel on a store of the test's own: every read must name a value the
// test put there, and every set is recorded (and applied) with its width checked
// against the parameter's type, as the proxy's direct set would carry it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "hostlink/pclink/proxy_move.h"
#include "hostlink/pclink/proxy_object_ids.h"
#include "paramdb/dbms_ids.h"
#include "run_in_task.h"

namespace {

using namespace pickid;

// Enumerators and parameters of the instrument's definition.
constexpr uint32_t ZOOMvertical = 0x00A24004, ZOOMhorizontal = 0x00A20004;
constexpr uint32_t MEASgatingCursor = 0x00C58004;
constexpr uint32_t HISTOlimits = 0x00AD8004, HISTOhoriz = 0x00570004, HISTOvert = 0x0066C004;
constexpr uint32_t AUXtrigSrc = 0x0001C004, BASEtime = 0x00AF0004;

// The low byte 0xE0 puts 24, the double type, into bits 2-6, so a set of a cursor readout has to
// carry 8 bytes to pass the check in recordSet.
constexpr uint32_t cursor1HBar = 0x00F780E0, cursor2HBar = 0x00F880E0, cursor1VBar = 0x00F800E0,
                   cursor2VBar = 0x00F900E0;
constexpr uint32_t trigMgr_mainEdgeSource = 0x00D80070;
// Trigger sources the level table reads.
constexpr uint32_t kTrigSources[] = {0x00EB8070, 0x00D80070, 0x00EBC070, 0x00E10070, 0x00E08070,
                                     0x01994070, 0x01984070, 0x01B64070};

uint32_t type(uint32_t id) { return DBMS_GET_ID_TYPE(id); }
// Gives the bytes of one element: a list type counts like its scalar, because a set carries a
// single element of it. Floats, longs and enumerators share the default of 4.
uint32_t widthOf(uint32_t id)
{
    switch (type(id)) {
    case evalDouble: case evalDoubleList: return 8;
    case evalShort: return 2;
    default: return 4;
    }
}

// One set as the code under test made it. An elem of -1 means the set named no element. A double
// holds every 32-bit integer and every float exactly, so one field serves these types and == can
// compare without a tolerance.
struct SetRecord {
    uint32_t id;
    int32_t elem;
    double value;
    bool operator==(const SetRecord&) const = default;
};

// Lets a failed comparison print the id in hex, as the constants are written; the stream goes back
// to decimal before the element.
std::ostream& operator<<(std::ostream& o, const SetRecord& s)
{
    return o << std::hex << "{0x" << s.id << std::dec << "[" << s.elem << "] = " << s.value << "}";
}

// Stands in for the parameter store. Values are kept by id and element, with -1 for a parameter
// without elements, so the scalar and element 0 of one id are different entries. put() only
// changes values, while sets grows only through recordSet, which keeps a test's own preparation
// out of the sets it compares.
class FakeStore : public IsdbFacadeInterface {
public:
    std::map<std::pair<uint32_t, int32_t>, double> values;
    std::vector<SetRecord> sets;

    void put(uint32_t id, double v, int32_t elem = -1) { values[{id, elem}] = v; }
    // Fills elements 0 to count - 1 and leaves the scalar entry unset, so reading such a parameter
    // without an element fails the test.
    void putAll(uint32_t id, double v, int32_t count)
    {
        for (int32_t e = 0; e < count; ++e)
            put(id, v, e);
    }

    // All numeric getters end here. It checks that the id's type suits the getter and that the
    // test has put a value there. The lookup uses find() because operator[] would insert a 0 and
    // hide the second read of a missing value.
    double at(uint32_t id, int32_t elem, std::initializer_list<uint32_t> types)
    {
        bool typed = false;
        for (uint32_t t : types)
            typed = typed || type(id) == t;
        EXPECT_TRUE(typed) << std::hex << "getter of the wrong type for 0x" << id;
        auto it = values.find({id, elem});
        if (it == values.end()) {
            // This failure does not end the test: the caller gets 0 and runs on, so one run can
            // report several missing values.
            ADD_FAILURE() << std::hex << "read of a value the test did not set: 0x" << id << std::dec << "["
                          << elem << "]";
            return 0;
        }
        return it->second;
    }

    // The error behaviour and the default value are ignored on purpose of the check: a missing
    // parameter shows up as a failure instead of being covered by the caller's default.
    double getDouble(uint32_t id, dbErrorBehavior, double) override { return at(id, -1, {evalDouble}); }
    float getFloat(uint32_t id, dbErrorBehavior, float) override { return float(at(id, -1, {evalFloat})); }
    uint32_t getEnum(uint32_t id, dbErrorBehavior, uint32_t) override { return uint32_t(at(id, -1, {evalEnumList})); }
    int16_t getShort(uint32_t id, dbErrorBehavior, int16_t) override { return int16_t(at(id, -1, {evalShort})); }
    int32_t getLong(uint32_t id, dbErrorBehavior, int32_t) override { return int32_t(at(id, -1, {evalLong})); }
    int64_t getLongLong(uint32_t id, dbErrorBehavior, int64_t) override { return int64_t(at(id, -1, {evalLongLong})); }
    // Moves and selections need no text and no blocks, so any call of these getters fails the
    // test.
    void getString(uint32_t, char*, uint32_t, dbErrorBehavior, const char*) override { ADD_FAILURE(); }
    void getUnitsString(uint32_t, char*, uint32_t, dbErrorBehavior, const char*) override { ADD_FAILURE(); }
    int32_t getBlock(uint32_t, dbmsBlock*, dbErrorBehavior) override { ADD_FAILURE(); return -1; }
    void getBlockData(uint32_t, uint8_t*, uint32_t, dbErrorBehavior) override { ADD_FAILURE(); }
    // The element getters for double, float and long also accept the matching list type, since
    // both are read one element at a time. The scalar getters above do not.
    double getDoubleAt(uint32_t id, uint32_t e, dbErrorBehavior, double) override
    {
        return at(id, int32_t(e), {evalDouble, evalDoubleList});
    }
    float getFloatAt(uint32_t id, uint32_t e, dbErrorBehavior, float) override
    {
        return float(at(id, int32_t(e), {evalFloat, evalFloatList}));
    }
    uint32_t getEnumAt(uint32_t id, uint32_t e, dbErrorBehavior, uint32_t) override
    {
        return uint32_t(at(id, int32_t(e), {evalEnumList}));
    }
    int16_t getShortAt(uint32_t id, uint32_t e, dbErrorBehavior, int16_t) override
    {
        return int16_t(at(id, int32_t(e), {evalShort}));
    }
    int32_t getLongAt(uint32_t id, uint32_t e, dbErrorBehavior, int32_t) override
    {
        return int32_t(at(id, int32_t(e), {evalLong, evalLongList}));
    }
    int64_t getLongLongAt(uint32_t id, uint32_t e, dbErrorBehavior, int64_t) override
    {
        return int64_t(at(id, int32_t(e), {evalLongLong}));
    }
    void getStringAt(uint32_t, uint32_t, char*, uint32_t, dbErrorBehavior, const char*) override { ADD_FAILURE(); }
    int32_t getBlockAt(uint32_t, uint32_t, dbmsBlock*, dbErrorBehavior) override { ADD_FAILURE(); return -1; }
    void getBlockDataAt(uint32_t, uint32_t, uint8_t*, uint32_t, dbErrorBehavior) override { ADD_FAILURE(); }
    uint32_t getclientId() override { return 0; }
};

// recordSet is handed over as a plain function and gets no context argument, so it finds the
// current test's store through this pointer. It is valid from SetUp to TearDown.
FakeStore* store = nullptr;

void recordSet(uint32_t id, int32_t elem, uint32_t size, void* data)
{
    // The size is checked before the data is read, but the check only records a failure; the value
    // is still stored so that the rest of the test can run.
    EXPECT_EQ(size, widthOf(id)) << std::hex << "width of the set of 0x" << id;
    double v = 0;
    // The bytes are read by the id's type and not by the size passed. memcpy is used because data
    // is an untyped pointer.
    switch (type(id)) {
    case evalDouble: case evalDoubleList: std::memcpy(&v, data, 8); break;
    case evalFloat: case evalFloatList: { float f; std::memcpy(&f, data, 4); v = f; break; }
    case evalEnumList: { uint32_t u; std::memcpy(&u, data, 4); v = u; break; }
    default: { int32_t l; std::memcpy(&l, data, 4); v = l; break; }
    }
    store->sets.push_back({id, elem, v});
    // Applying the set makes later reads see it, within the same move as well as in the test's
    // next step. A test that needs the old value again has to put it back.
    store->put(id, v, elem);
}

// Each test gets a fresh fixture and so an empty store, which SetUp fills with a plain starting
// state: zoom off, factors of 1, positions of 0, references in the middle and channel 1 as every
// source. Tests then put only what differs.
class ProxyMoveTest : public ::testing::Test {
protected:
    FakeStore db;

    void SetUp() override
    {
        store = &db;
        // From here on the code under test reads from db and sets through recordSet. The pointer
        // above must already be in place, since recordSet uses it without a check.
        proxyMoveUseAccess(&db, &recordSet);
        db.put(zoomMgr_state, OFF);
        db.put(zoomMgr_graticuleSplit, GRAT5050);
        db.putAll(zoomMgr_multiState, OFF, 4);
        db.putAll(zoomMgr_horzPos, 50, 4);
        db.putAll(zoomMgr_horzScale, 1, 4);
        db.putAll(zoomMgr_source, ZOOMacq, 4);
        // The vertical zoom settings have 48 elements: 12 waveforms (4 channels, 4 maths, 4
        // references) for each of 4 zooms. The element is 12 x zoom + waveform, both counted from
        // 0, so zoom 2 of channel 3 is 12 + 2 = 14.
        db.putAll(zoomMgr_vertPos, 0, 48);
        db.putAll(zoomMgr_vertScale, 1, 48);
        db.put(zoomMgr_lastActivatedZoom, ZOOM1);
        // With 0.1 V and, below, 1 ms per division, many expected values are just the divisions
        // times these two numbers. The graticule is 500 columns by 400 rows, 50 of each to a
        // division.
        db.putAll(signalPathMgr_gain, 0.1, 4);
        db.putAll(signalPathMgr_position, 0, 4);
        db.putAll(signalPathMgr_offset, 0, 4);
        db.putAll(mathMgr_vertScale, 1, 4);
        db.putAll(mathMgr_vertPosition, 0, 4);
        db.putAll(refMgr_vertScale, 1, 4);
        db.putAll(refMgr_vertPosition, 0, 4);
        db.putAll(refMgr_acqVertOffset, 0, 4);
        db.put(horzCmdr_mainTDiv, 1e-3);
        db.putAll(mathMgr_horzTDiv, 1e-3, 4);
        db.putAll(refMgr_horzTDiv, 1e-3, 4);
        // The main reference sits at 50 %, column 250, but the one for delay mode at 0 %. A test
        // that switches delay mode on and wants the middle has to put the second one too.
        db.put(tposMgr_mainHRef, 50);
        db.put(tposMgr_mainDelayHRef, 0);
        db.put(tposMgr_mainDelayMode, OFF);
        db.put(horzCmdr_mainDTrigPosition, 0);
        db.put(horzCmdr_mainRLen, 5000);
        db.putAll(refMgr_hRef, 50, 4);
        db.putAll(refMgr_trigPositionDelay, 0, 4);
        db.putAll(refMgr_horzPosition, 50, 4);
        db.putAll(refMgr_viewSize, 10, 4);
        db.putAll(mathMgr_viewSize, 10, 4);
        db.putAll(mathMgr_baseType, BASEtime, 4);
        db.putAll(spectral_centerFreq, 1e6, 4);
        db.putAll(spectral_freqSpan, 2e6, 4);
        db.put(acqMgr_mainViewSize, 10);
        db.put(acqMgr_trevanishMode, OFF);
        db.put(cursorMgr_state, ON);
        db.put(cursorMgr_function, CURSORvbar);
        db.put(cursorMgr_source1, WFMch1);
        db.put(cursorMgr_source2, WFMch1);
        for (uint32_t id : kTrigSources)
            db.put(id, WFMch1);
        db.put(maskCount_source, WFMch1);
        db.put(wfmMgr_lastSelectedWFM, WFMch1);
    }
    void TearDown() override
    {
        // db is destroyed after TearDown, so both ways to it are cut here and no later call can
        // reach a dead store.
        proxyMoveUseAccess(nullptr, nullptr);
        store = nullptr;
    }

    // Screen coordinates of a graticule-relative point.
    static int32_t sx(int32_t x) { return x + PROXY_GRAT_LEFT; }
    static int32_t sy(int32_t y) { return y + PROXY_GRAT_TOP; }

    // Uses put(), so switching zoom on leaves no entry in sets.
    void zoomOn(uint32_t split)
    {
        db.put(zoomMgr_state, ON);
        db.put(zoomMgr_graticuleSplit, split);
    }
};

// ---- handles ----

TEST_F(ProxyMoveTest, AHandleInTheMainPaneSetsItsWaveformsPositionInDivisions)
{
    // Kinds 0-3 are channels, 4-7 maths and 8-11 references, and the element is the kind modulo 4.
    // The value is 4 - 8 x row / 400 divisions: row 100 gives 2, row 200 gives 0, row 400 gives
    // -4. A math is set through its UI parameter, not through the one SetUp fills.
    struct Case {
        int32_t kind, row;
        SetRecord expected;
    } cases[] = {
        {0, 100, {signalPathMgr_position, 0, 2.0}},     // float, channel 1
        {0, 200, {signalPathMgr_position, 0, 0.0}},
        {3, 400, {signalPathMgr_position, 3, -4.0}},
        {5, 300, {mathMgr_UIvertPosition, 1, -2.0}},    // double
        {10, 0, {refMgr_vertPosition, 2, 4.0}},
    };
    for (const Case& c : cases) {
        // Cleared for each case, because the comparison below covers the whole list and would also
        // catch an extra set.
        db.sets.clear();
        EXPECT_EQ(0u, proxyMoveObject({c.kind, 0, 0}, sx(250), sy(c.row)));
        EXPECT_EQ(db.sets, std::vector<SetRecord>{c.expected}) << "kind " << c.kind << " row " << c.row;
    }
}

TEST_F(ProxyMoveTest, AHandleInTheMainPaneUsesThatPanesHeightWithZoomOn)
{
    zoomOn(GRAT2080);   // main pane 80 rows: row 20 is one division below the top
    // 4 - 8 x 20 / 80 = 2. Taken over the full 400 rows, the same row would give 3.6, so the test
    // tells the two heights apart.
    EXPECT_EQ(0u, proxyMoveObject({1, 0, 0}, sx(0), sy(20)));
    EXPECT_EQ(db.sets, (std::vector<SetRecord>{{signalPathMgr_position, 1, 2.0}}));
}

TEST_F(ProxyMoveTest, AHandleInAZoomPaneSetsTheZoomsPositionLessTheChainsPosition)
{
    zoomOn(GRAT5050);   // zoom pane: 200 rows from row 204
    db.put(signalPathMgr_position, 1.0, 0);
    db.put(zoomMgr_vertScale, 2.0, 12 + 0);   // zoom 2, channel 1
    // The zoom is made the active one and the vertical axis selected before the position is set,
    // and the comparison keeps this order. The channel's own position of 1 division appears
    // doubled in the pane, so it is taken off after scaling by 2: 4 - 2 - 2 = 0.
    EXPECT_EQ(0u, proxyMoveObject({0, 1, 1}, sx(10), sy(204 + 50)));
    // 4 - 8 * 50 / 200 - 2 x 1
    EXPECT_EQ(db.sets, (std::vector<SetRecord>{{zoomMgr_lastActivatedZoom, -1, double(ZOOM2)},
                                               {zoomMgr_selectedAxis, -1, double(ZOOMvertical)},
                                               {zoomMgr_vertPos, 12, 0.0}}));

    // Zoom 2 shown from zoom 1: its position adds to the product of the factors.
    db.sets.clear();
    db.put(zoomMgr_source, ZOOM1, 1);
    db.put(zoomMgr_vertPos, 0.5, 0);
    // The first term is zoom 2's own position, 0.0 as the move above left it, since recordSet
    // applied it. Zoom 1's 0.5 is scaled by zoom 2's factor, and the channel's 1.0 by both
    // factors: 0 + 1 + 2 = 3.
    EXPECT_EQ(0.0 + 2.0 * 0.5 + 2.0 * 1.0 * 1.0, getZoomPosition(0, 1));
}

TEST_F(ProxyMoveTest, AZoomSourceLoopEndsTheChainWalk)
{
    // Zoom 1 shows zoom 2 and zoom 2 shows zoom 1, so following the sources never reaches the
    // acquisition.
    db.put(zoomMgr_source, ZOOM2, 0);
    db.put(zoomMgr_source, ZOOM1, 1);
    db.putAll(zoomMgr_vertPos, 1.0, 48);
    EXPECT_TRUE(fwtest::runInTask([] { getZoomPosition(0, 0); }));
    // The walk stops after four steps, one for each zoom there is. Each step adds a position of
    // 1.0 at a factor of 1 and the channel adds 0, so the result is 4.
    EXPECT_DOUBLE_EQ(4.0, getZoomPosition(0, 0));
}

TEST_F(ProxyMoveTest, AGrabInTheZoomPaneMovesNothingOnceZoomIsOff)
{
    // One kind of each sort: a waveform handle, a cursor and a trigger level. Zoom is off from
    // SetUp while the grab still says zoom pane. The answer is 0, not a rejection, as the PC may
    // still be dragging when zoom goes off.
    for (int32_t kind : {0, 12, 20})
        EXPECT_EQ(0u, proxyMoveObject({kind, 1, 0}, sx(100), sy(300)));
    EXPECT_TRUE(db.sets.empty());
}

// ---- zoom indicators, caret, vertex ----

TEST_F(ProxyMoveTest, AZoomIndicatorSetsTheZoomsHorizontalPositionInPercent)
{
    // Kind 39 belongs to zoom 3, element 2. Column 250 of 500 is 50 %, and the row plays no part.
    EXPECT_EQ(0u, proxyMoveObject({39, 0, 0}, sx(250), sy(5)));
    EXPECT_EQ(db.sets, (std::vector<SetRecord>{{zoomMgr_lastActivatedZoom, -1, double(ZOOM3)},
                                               {zoomMgr_selectedAxis, -1, double(ZOOMhorizontal)},
                                               {zoomMgr_horzPos, 2, 50.0}}));
}

TEST_F(ProxyMoveTest, TheCaretSetsTheHorizontalReferenceFromTheViewSize)
{
    // The percentage runs over the view, which is centred in the 10 divisions. A view of 8 covers
    // columns 50 to 450, so column 50 is 0 % and 450 is 100 %. With Trevanish the width comes from
    // the record length, 50 points to a division: 250 points cover 5 divisions, columns 125 to
    // 375, so column 375 is 100 %.
    struct Case {
        double viewSize;
        uint32_t trevanish;
        int32_t length, column;
        double percent;
    } cases[] = {
        {10, OFF, 5000, 125, 25}, {8, OFF, 5000, 50, 0}, {8, OFF, 5000, 450, 100},
        {7, OFF, 5000, 250, 50},                     // neither 8 nor 10: the full graticule
        {7, ON, 250, 375, 100}, {7, ON, 50, 250, 50},   // Trevanish: 5 and 1 divisions
    };
    for (const Case& c : cases) {
        db.sets.clear();
        db.put(acqMgr_mainViewSize, c.viewSize);
        db.put(acqMgr_trevanishMode, c.trevanish);
        db.put(horzCmdr_mainRLen, c.length);
        EXPECT_EQ(0u, proxyMoveObject({18, 0, 0}, sx(c.column), sy(3)));
        EXPECT_EQ(db.sets, (std::vector<SetRecord>{{tposMgr_mainHRef, -1, c.percent}}))
            << "view " << c.viewSize << " column " << c.column;
    }
    db.sets.clear();
    // In delay mode the caret stands for the other reference, so the same drag sets mainDelayHRef
    // and leaves mainHRef alone.
    db.put(tposMgr_mainDelayMode, ON);
    db.put(acqMgr_mainViewSize, 10);
    EXPECT_EQ(0u, proxyMoveObject({18, 0, 0}, sx(125), sy(3)));
    EXPECT_EQ(db.sets, (std::vector<SetRecord>{{tposMgr_mainDelayHRef, -1, 25.0}}));
}

TEST_F(ProxyMoveTest, TheCaretIsNotMovedWhenTheRecordFillsNoDivision)
{
    db.put(acqMgr_mainViewSize, 7);
    db.put(acqMgr_trevanishMode, ON);
    db.put(horzCmdr_mainRLen, 1000);
    EXPECT_EQ(0, getViewSize(0));
    // A view of 0 divisions has no width to take a percentage of, so the move is refused before
    // anything is set.
    EXPECT_EQ(PROXY_OBJ_REJECTED, proxyMoveObject({18, 0, 0}, sx(250), sy(3)));
    EXPECT_TRUE(db.sets.empty());
}

TEST_F(ProxyMoveTest, TheViewSizeOfMathAndReferenceIsTheirOwn)
{
    db.put(mathMgr_viewSize, 8, 1);
    db.put(refMgr_viewSize, 3, 2);
    // Kind 5 is math 2 and kind 10 is reference 3, hence the elements 1 and 2 above. The 10
    // divisions put for the acquisition play no part in the 8 answered here.
    EXPECT_EQ(8, getViewSize(5));
    EXPECT_EQ(10, getViewSize(10));   // 3 with Trevanish off
    db.put(acqMgr_trevanishMode, ON);
    EXPECT_EQ(3, getViewSize(10));
}

TEST_F(ProxyMoveTest, TheVertexTakesTheMaskSourcesVoltsAndSeconds)
{
    db.put(maskCount_source, WFMch3);
    db.put(signalPathMgr_gain, 0.5, 2);
    // The volts use channel 3's gain, 4 divisions x 0.5 = 2, and the seconds the acquisition's
    // scale, 5 x 1 ms. Any other channel would give 0.4 V with the gain from SetUp.
    EXPECT_EQ(0u, proxyMoveObject({41, 0, 0}, sx(500), sy(0)));
    // Row 0 is 4 divisions up; column 500 is 5 divisions right of the reference.
    ASSERT_EQ(2u, db.sets.size());
    EXPECT_EQ(maskEdit_vertexY, db.sets[0].id);
    EXPECT_FLOAT_EQ(2.0f, float(db.sets[0].value));
    EXPECT_EQ(maskEdit_vertexX, db.sets[1].id);
    EXPECT_FLOAT_EQ(5e-3f, float(db.sets[1].value));
}

// ---- conversions ----

TEST_F(ProxyMoveTest, RowsBecomeVoltsInTheMainAndTheZoomPane)
{
    db.put(signalPathMgr_gain, 0.5, 0);
    db.put(signalPathMgr_position, 1.0, 0);
    db.put(signalPathMgr_offset, 0.2, 0);
    // Row 100 lies 2 divisions above the middle. The position of 1 is taken off before scaling and
    // the offset in volts added after it: 0.5 x 1 + 0.2 = 0.7.
    EXPECT_NEAR(0.5 * (2.0 - 1.0) + 0.2, convertPixelLocationToVoltage(0, 100, 0, 0), 1e-6);   // float settings

    zoomOn(GRAT5050);
    db.put(zoomMgr_vertScale, 2.0, 12 * 3 + 0);
    db.put(zoomMgr_vertPos, 1.0, 12 * 3 + 0);
    // s' = 0.25; row 254 is 50 rows into the 200-row zoom pane
    const double expected = 0.25 * (8.0 * (100 - 50) / 200) - (1.0 * 0.5 - 0.2) - 1.0 * 0.25;
    // In the zoom pane the gain is divided by the factor, 0.5 / 2 = 0.25 V per division. The row
    // gives 2 divisions or 0.5 V, then the channel's position less its offset (0.3) and the zoom's
    // own position (0.25) come off, which leaves -0.05.
    EXPECT_NEAR(expected, convertPixelLocationToVoltage(0, 254, 1, 3), 1e-6);
    // Math has no offset; a reference has its acquisition offset.
    db.put(refMgr_acqVertOffset, 0.3, 0);
    // Kind 8 is reference 1. Row 0 is 4 divisions up whatever the height of the main pane, so zoom
    // still being on does not change the result.
    EXPECT_NEAR(1.0 * 4.0 + 0.3, convertPixelLocationToVoltage(8, 0, 0, 0), 1e-6);
}

TEST_F(ProxyMoveTest, ColumnsBecomeSecondsFromTheReferencePoint)
{
    // Seconds are (column - 250) / 50 x 1 ms in the main pane. With a factor of 10 the same
    // distance is a tenth: column 500 gives 5e-4.
    struct Case {
        int32_t kind, column, inZoom;
        double seconds;
    } cases[] = {
        {0, 250, 0, 0.0},        // the reference point in the middle
        {0, 500, 0, 5e-3},
        {4, 0, 0, -5e-3},        // a time-domain math keeps the acquisition's
        {9, 250, 0, 0.0},
        {0, 250, 1, 0.0},        // zoom x10 centred on the reference point
        {0, 500, 1, 5e-4},
    };
    // The factor applies only where the case asks for the zoom pane. Zoom itself is still off
    // here: the conversion goes by its argument, not by the zoom state.
    db.put(zoomMgr_horzScale, 10, 0);
    for (const Case& c : cases)
        EXPECT_NEAR(c.seconds, convertPixelLocationToTime(c.kind, c.column, c.inZoom, 0), 1e-12)
            << "kind " << c.kind << " column " << c.column;

    // A reference shifted by its own horizontal position and delay.
    db.put(refMgr_horzPosition, 40, 1);
    db.put(refMgr_trigPositionDelay, 1e-3, 1);
    // At 40 % the reference point is column 200, so column 250 is one division or 1 ms to its
    // right, and the 1 ms delay is added.
    EXPECT_NEAR(1e-3 + 1e-3, convertPixelLocationToTime(9, 250, 0, 0), 1e-12);
    // The delay counts for channels only with delay mode on.
    db.put(horzCmdr_mainDTrigPosition, 2e-3);
    EXPECT_NEAR(0.0, convertPixelLocationToTime(0, 250, 0, 0), 1e-12);
    db.put(tposMgr_mainDelayMode, ON);
    // SetUp leaves this reference at 0 %. At 50 % column 250 is the reference point in delay mode
    // too, so only the 2 ms delay remains in the result.
    db.put(tposMgr_mainDelayHRef, 50);
    EXPECT_NEAR(2e-3, convertPixelLocationToTime(0, 250, 0, 0), 1e-12);
}

// ---- cursors and trigger levels ----

TEST_F(ProxyMoveTest, CursorsSetTheirReadoutsFromTheWaveformTheyMeasure)
{
    // The second source is reference 2: 1 V and 2 ms per division (channel 1: 0.1 V, 1 ms).
    db.put(cursorMgr_source2, WFMref2);
    db.put(refMgr_horzTDiv, 2e-3, 1);
    // All cases use column 500 and row 100, 5 divisions right and 2 up. In the vbar function both
    // bars are timed by source 1, so kind 15 gives 5 ms; in split and screen the second cursor
    // goes by source 2 and gives 10 ms. Kinds 16 and 17 move both readouts, the time first.
    struct Case {
        uint32_t function;
        int32_t kind;
        std::vector<SetRecord> expected;
    } cases[] = {
        {CURSORhbar, 12, {{cursor1HBar, -1, 0.2}}},
        {CURSORscreen, 13, {{cursor2HBar, -1, 2.0}}},
        {CURSORvbar, 15, {{cursor2VBar, -1, 5e-3}}},
        {CURSORsplit, 14, {{cursor1VBar, -1, 5e-3}}},
        {CURSORsplit, 15, {{cursor2VBar, -1, 1e-2}}},
        {CURSORscreen, 17, {{cursor2VBar, -1, 1e-2}, {cursor2HBar, -1, 2.0}}},
        {CURSORscreen, 16, {{cursor1VBar, -1, 5e-3}, {cursor1HBar, -1, 0.2}}},
    };
    for (const Case& c : cases) {
        db.sets.clear();
        db.put(cursorMgr_function, c.function);
        EXPECT_EQ(0u, proxyMoveObject({c.kind, 0, 0}, sx(500), sy(100)));
        // A wrong count ends the test here, before the loop could read past the end of the shorter
        // list.
        ASSERT_EQ(c.expected.size(), db.sets.size()) << "kind " << c.kind;
        for (size_t k = 0; k < c.expected.size(); ++k) {
            EXPECT_EQ(c.expected[k].id, db.sets[k].id) << "kind " << c.kind;
            EXPECT_NEAR(c.expected[k].value, db.sets[k].value, 1e-6) << "kind " << c.kind;
        }
    }
    db.sets.clear();
    db.put(cursorMgr_state, OFF);
    // With the cursors switched off the drag is accepted and ignored, like a grab in a zoom pane
    // that is gone.
    EXPECT_EQ(0u, proxyMoveObject({12, 0, 0}, sx(500), sy(100)));
    EXPECT_TRUE(db.sets.empty());
}

TEST_F(ProxyMoveTest, TriggerLevelsTakeTheVoltsOfTheirSourceWaveform)
{
    db.put(signalPathMgr_gain, 1.0, 1);
    db.put(trigMgr_mainEdgeSource, WFMch2);
    // Row 150 is 4 - 3 = 1 division up, at 1 V per division for channel 2. Channel 1 would have
    // given 0.1, so the result shows which source was used.
    EXPECT_EQ(0u, proxyMoveObject({20, 0, 0}, sx(490), sy(150)));
    EXPECT_EQ(db.sets, (std::vector<SetRecord>{{trigMgr_UImainTriggerLevel, -1, 1.0}}));

    db.sets.clear();   // a logic threshold follows its own channel
    EXPECT_EQ(0u, proxyMoveObject({29, 0, 0}, sx(490), sy(150)));
    EXPECT_EQ(db.sets, (std::vector<SetRecord>{{trigMgr_UImainLogicCh2Threshold, -1, 1.0}}));

    // An auxiliary source is no waveform: the conversion's catch-all (math 4) stands in.
    db.sets.clear();
    db.put(trigMgr_mainEdgeSource, AUXtrigSrc);
    db.put(mathMgr_vertScale, 3.0, 3);
    // The scale of 3 is put on math 4 alone; any other waveform would answer 0.1 or 1.
    EXPECT_EQ(0u, proxyMoveObject({20, 0, 0}, sx(490), sy(150)));
    EXPECT_EQ(db.sets, (std::vector<SetRecord>{{trigMgr_UImainTriggerLevel, -1, 3.0}}));
}

// ---- zoom factor tables ----

TEST(ProxyZoomFactors, TablesAnswerTheFirstFittingEntry)
{
    // The factor is the largest table entry not above the ratio, so 95 gives 90 and 1.95 gives
    // 1.9. Ratios beyond the table take its ends: 150 gives 100, and anything below 1.1, negative
    // ones too, gives 1.
    struct V {
        double ratio, factor;
    } vertical[] = {{150, 100}, {100, 100}, {95, 90}, {19.5, 19}, {10, 10}, {1.95, 1.9}, {1.1, 1.1},
                    {1.09, 1}, {1, 1}, {-3, 1}};
    for (const V& v : vertical)
        EXPECT_DOUBLE_EQ(v.factor, calcVertZoomFactor(v.ratio)) << v.ratio;
    // The same rule on pane width / box width: 500 / 3 is 166 and gives 100, 500 / 51 is just
    // under 10 and gives 5. Rounding down keeps the whole box visible in the zoom pane.
    struct H {
        int32_t width, factor;
    } horizontal[] = {{1, 200}, {2, 200}, {3, 100}, {5, 100}, {10, 50}, {25, 20}, {50, 10},
                      {51, 5}, {100, 5}, {250, 2}, {251, 1}, {500, 1}};
    for (const H& h : horizontal)
        EXPECT_EQ(h.factor, calcHorzZoomFactor(h.width, 500)) << h.width;
}

// ---- area selection ----

TEST_F(ProxyMoveTest, ARectangleInTheMainPaneMakesAZoomBox)
{
    // 50 columns wide, 400 rows high: x10 horizontally, x1 vertically.
    EXPECT_EQ(0u, proxyAreaSelect(sx(225), sy(0), sx(275), sy(400), 20));
    // Zoom was off, so the four zooms are first switched off and then only the wanted one on; an
    // old zoom does not come back with the new box. The order counts, as the whole list is
    // compared.
    std::vector<SetRecord> expected = {
        {zoomMgr_multiState, 0, double(OFF)}, {zoomMgr_multiState, 1, double(OFF)},
        {zoomMgr_multiState, 2, double(OFF)}, {zoomMgr_multiState, 3, double(OFF)},
        {zoomMgr_multiState, 0, double(ON)},  {zoomMgr_state, -1, double(ON)},
        {zoomMgr_lastActivatedZoom, -1, double(ZOOM1)}, {zoomMgr_source, 0, double(ZOOMacq)},
        {zoomMgr_horzScale, 0, 10},           {zoomMgr_horzPos, 0, 50},
    };
    // Every waveform gets the factor and position of the box, not just the selected one. The
    // middle row 200 of 400 is 200 / 400 x 8 - 4 = 0 divisions.
    for (int32_t w = 0; w < 12; ++w) {
        expected.push_back({zoomMgr_vertScale, w, 1.0});
        expected.push_back({zoomMgr_vertPos, w, 0.0});
    }
    EXPECT_EQ(db.sets, expected);
}

TEST_F(ProxyMoveTest, TheRectanglesHeightAndMiddleGiveTheVerticalFactorAndPosition)
{
    zoomOn(GRAT5050);   // zoom 2 is added; the others keep their state
    EXPECT_EQ(0u, proxyAreaSelect(sx(0), sy(0), sx(100), sy(20), 21));   // main pane 200 rows: ratio 10
    // Keeps the last set of each parameter and element, for checks that do not depend on the
    // order. Absence has to be tested with count(), because operator[] would insert the entry.
    std::map<std::pair<uint32_t, int32_t>, double> last;
    for (const SetRecord& s : db.sets)
        last[{s.id, s.elem}] = s.value;
    EXPECT_EQ(0u, (last.count({zoomMgr_multiState, 0})));
    EXPECT_EQ(double(ON), (last[{zoomMgr_multiState, 1}]));
    EXPECT_EQ(5.0, (last[{zoomMgr_horzScale, 1}]));
    EXPECT_FLOAT_EQ(10.0f, float(last[{zoomMgr_horzPos, 1}]));
    // 200 rows / 20 rows = 10. Element 12 + 7 is math 4 in zoom 2, chosen to show that the factor
    // reaches waveforms other than the channels.
    EXPECT_FLOAT_EQ(10.0f, float(last[{zoomMgr_vertScale, 12 + 7}]));
    // middle row 10 of 200: (10 / 200 x 8 - 4) x 10
    EXPECT_DOUBLE_EQ((10.0 / 200 * 8 - 4) * 10, (last[{zoomMgr_vertPos, 12 + 7}]));

    // A box in the zoom pane: rows relative to the pane, 400 rows of GRAT100.
    db.sets.clear();
    zoomOn(GRAT100);
    EXPECT_EQ(0u, proxyAreaSelect(sx(0), sy(100), sx(500), sy(300), 22));
    last.clear();
    for (const SetRecord& s : db.sets)
        last[{s.id, s.elem}] = s.value;
    // Kind 22 makes zoom 3, whose elements start at 24. The box takes 200 of 400 rows, a factor of
    // 2, and its middle is the pane's middle, so the position is 0.
    EXPECT_FLOAT_EQ(2.0f, float(last[{zoomMgr_vertScale, 24}]));
    EXPECT_DOUBLE_EQ(0.0, (last[{zoomMgr_vertPos, 24}]));
}

TEST_F(ProxyMoveTest, AZoomOnZoomBoxInItsOwnPaneComposesWithWhatItShows)
{
    zoomOn(GRAT100);
    db.put(zoomMgr_multiState, ON, 1);
    db.put(zoomMgr_horzScale, 2, 1);
    db.put(zoomMgr_horzPos, 30, 1);
    db.put(zoomMgr_vertScale, 2.0, 12 + 0);
    db.put(zoomMgr_vertPos, 0.5, 12 + 0);
    // kind 25: zoom 2, source byte 1 (zoom 2 itself); 100 rows high: ratio 4
    EXPECT_EQ(0u, proxyAreaSelect(sx(200), sy(100), sx(300), sy(200), 25 | (1 << 8)));
    std::map<std::pair<uint32_t, int32_t>, double> last;
    for (const SetRecord& s : db.sets)
        last[{s.id, s.elem}] = s.value;
    EXPECT_EQ(0u, (last.count({zoomMgr_source, 1})));   // the source stays
    EXPECT_EQ(5.0 * 2, (last[{zoomMgr_horzScale, 1}]));
    EXPECT_FLOAT_EQ(30.0f, float(last[{zoomMgr_horzPos, 1}]));        // centre 50 stays where it was
    // Only channel 1's elements were put at 2.0 and 0.5, yet the values expected for channel 4
    // build on them: what the zoom already shows is combined once and given to each waveform.
    EXPECT_FLOAT_EQ(8.0f, float(last[{zoomMgr_vertScale, 12 + 3}]));  // table(2 x 4) / 2 x 2
    const double factor = 8.0 / 2.0;
    // The middle row 150 of 400 is -1 division; scaled by 4 it is -4, and the old position of 0.5
    // scaled alike adds 2, so the result is -2.
    EXPECT_DOUBLE_EQ((150.0 / 400 * 8 - 4) * factor + 0.5 * factor, (last[{zoomMgr_vertPos, 12 + 3}]));

    // Another source zoom: the box's zoom is shown from it.
    db.sets.clear();
    // Kind 26 is zoom 3, drawn in the pane of zoom 1 (source byte 0). The two differ, so this time
    // the source is set.
    EXPECT_EQ(0u, proxyAreaSelect(sx(200), sy(100), sx(300), sy(200), 26 | (0 << 8)));
    last.clear();
    for (const SetRecord& s : db.sets)
        last[{s.id, s.elem}] = s.value;
    EXPECT_EQ(double(ZOOM1), (last[{zoomMgr_source, 2}]));
}

TEST_F(ProxyMoveTest, SelectionKind28SwitchesZoom1OffAndNothingElse)
{
    zoomOn(GRAT5050);
    db.putAll(zoomMgr_multiState, ON, 4);
    // The rectangle has no influence on this kind. zoomMgr_state is not touched either, and zooms
    // 2 to 4 stay on.
    EXPECT_EQ(0u, proxyAreaSelect(sx(0), sy(0), sx(10), sy(10), 28));
    EXPECT_EQ(db.sets, (std::vector<SetRecord>{{zoomMgr_multiState, 0, double(OFF)}}));
}

TEST_F(ProxyMoveTest, GatingByCursorsTurnsHorizontalBarsIntoVerticalBarsAndGates)
{
    db.put(cursorMgr_function, CURSORhbar);
    db.put(cursorMgr_state, OFF);
    EXPECT_EQ(0u, proxyAreaSelect(sx(0), sy(0), sx(500), sy(400), 10));
    // Gates are times, so horizontal bars are of no use: the function is changed and the cursors
    // are switched on before gating is set. The bars then go to the edges of the rectangle,
    // columns 0 and 500, which are 5 divisions or 5 ms on either side of the reference point.
    EXPECT_EQ(db.sets, (std::vector<SetRecord>{{cursorMgr_function, -1, double(CURSORvbar)},
                                               {cursorMgr_state, -1, double(ON)},
                                               {measMgr_gating, 0, double(MEASgatingCursor)},
                                               {cursor1VBar, -1, -5e-3},
                                               {cursor2VBar, -1, 5e-3}}));
}

TEST_F(ProxyMoveTest, GatingByAZoomMakesTheBoxAndGatesByIt)
{
    EXPECT_EQ(0u, proxyAreaSelect(sx(0), sy(0), sx(250), sy(200), 13));
    // back() on an empty list is undefined, so the test has to stop here if nothing was set.
    ASSERT_FALSE(db.sets.empty());
    // Gating is the last set, made when the zoom it refers to is already on and has its place.
    EXPECT_EQ((SetRecord{measMgr_gating, 0, double(ZOOM3)}), db.sets.back());
    EXPECT_EQ(double(ON), (db.values[{zoomMgr_multiState, 2}]));
    EXPECT_EQ(double(ZOOMacq), (db.values[{zoomMgr_source, 2}]));
}

TEST_F(ProxyMoveTest, AHistogramBoxIsSetInPercentOfTheGraticule)
{
    db.put(wfmMgr_lastSelectedWFM, WFMref2);
    EXPECT_EQ(0u, proxyAreaSelect(sx(50), sy(40), sx(450), sy(360), 2));
    // The mode goes off before the box changes and gets its new value last, so the histogram is
    // not running on a half-changed box. Column 50 of 500 and row 40 of 400 are both 10 %.
    EXPECT_EQ(db.sets, (std::vector<SetRecord>{{histogram_mode, -1, double(OFF)},
                                               {histogram_source, -1, double(WFMref2)},
                                               {histogram_boxXYlock, -1, double(HISTOlimits)},
                                               {histogram_countReset, -1, double(ON)},
                                               {histogram_boxX1Pcnt, -1, 10},
                                               {histogram_boxX2Pcnt, -1, 90},
                                               {histogram_boxY1Pcnt, -1, 10},
                                               {histogram_boxY2Pcnt, -1, 90},
                                               {histogram_displayState, -1, double(ON)},
                                               {histogram_mode, -1, double(HISTOhoriz)}}));

    // Drawn in the pane of zoom 1 (x2 at 30 %, x2 vertically): mapped back.
    db.sets.clear();
    zoomOn(GRAT100);
    db.put(zoomMgr_horzScale, 2, 0);
    db.put(zoomMgr_horzPos, 30, 0);
    // Element 9 is zoom 1 of reference 2, the waveform selected above: the vertical mapping takes
    // the zoom settings of the histogram's own source.
    db.put(zoomMgr_vertScale, 2.0, 9);
    db.put(zoomMgr_vertPos, 0.0, 9);
    EXPECT_EQ(0u, proxyAreaSelect(sx(0), sy(100), sx(500), sy(300), 5));
    std::map<uint32_t, double> last;
    for (const SetRecord& s : db.sets)
        last[s.id] = s.value;
    // A point in the pane is its distance from 50 % divided by the factor, added to the zoom's
    // centre. The full width therefore covers 5 % to 55 % of the record, and rows 100 to 300
    // become 37.5 % to 62.5 %.
    EXPECT_DOUBLE_EQ(30 + (0 - 50) / 2.0, last[histogram_boxX1Pcnt]);
    EXPECT_DOUBLE_EQ(30 + (100 - 50) / 2.0, last[histogram_boxX2Pcnt]);
    EXPECT_DOUBLE_EQ(50 + (25 - 50) / 2.0, last[histogram_boxY1Pcnt]);
    EXPECT_DOUBLE_EQ(50 + (75 - 50) / 2.0, last[histogram_boxY2Pcnt]);
    EXPECT_EQ(double(HISTOvert), last[histogram_mode]);
}

TEST_F(ProxyMoveTest, AnAreaThatCannotBeMadeIsRefusedAndChangesNothing)
{
    // The first seven words name no selection, either in gaps between the valid kinds or beyond
    // them. The last four are valid kinds with an empty rectangle, which would mean dividing by a
    // width or height of 0.
    struct Case {
        int32_t x1, y1, x2, y2;
        uint32_t word;
    } cases[] = {
        {0, 0, 100, 100, 0}, {0, 0, 100, 100, 3}, {0, 0, 100, 100, 6},   {0, 0, 100, 100, 15},
        {0, 0, 100, 100, 19}, {0, 0, 100, 100, 32}, {0, 0, 100, 100, 0xFF},
        {0, 0, 100, 100, 24 | (4 << 8)},               // no fifth zoom to draw in
        {50, 10, 50, 100, 20}, {10, 50, 100, 50, 20},  // no width, no height
        {50, 10, 50, 100, 11}, {10, 50, 100, 50, 27 | (3 << 8)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PROXY_OBJ_REJECTED, proxyAreaSelect(sx(c.x1), sy(c.y1), sx(c.x2), sy(c.y2), c.word))
            << std::hex << c.word;
    }
    // One check after the loop covers all cases, as sets is not cleared in between: a refusal has
    // to come before the first set.
    EXPECT_TRUE(db.sets.empty());
}

// No word or coordinate from the PC may stop the reader task.
TEST_F(ProxyMoveTest, RandomMovesAndAreasNeverStopTheTask)
{
    const bool ended = fwtest::runInTask(
        [this] {
            // The fixed seed repeats the same sequence on each run, so a failure can be
            // reproduced.
            std::mt19937 random(86);
            std::uniform_int_distribution<int32_t> coordinate;   // the whole 32-bit range
            std::uniform_int_distribution<int32_t> pixel(-20, 660);
            std::uniform_int_distribution<uint32_t> word;
            const uint32_t splits[] = {GRAT5050, GRAT2080, GRAT100};
            for (int round = 0; round < 3000; ++round) {
                // Zoom alternates with every round and the split changes with a period of 3, so
                // six rounds go through all combinations of the two.
                db.put(zoomMgr_state, round % 2 != 0 ? ON : OFF);
                db.put(zoomMgr_graticuleSplit, splits[round % 3]);
                // Every fourth round uses the whole 32-bit range, where differences and products
                // can leave the range of an int; the others stay on or just beside the screen,
                // where moves get further into the code.
                auto c = [&] { return round % 4 == 0 ? coordinate(random) : pixel(random); };
                const int32_t kind = int32_t(word(random) % 42);
                proxyMoveObject({kind, int32_t(word(random) % 2), int32_t(word(random) % 4)}, c(), c());
                uint32_t selection = word(random);
                // A random 32-bit word hardly ever names a valid selection. Masking every second
                // one leaves a random low byte and a source zoom of 0 to 3, so valid kinds come up
                // often enough.
                if (round % 2 == 0)
                    selection &= 0x3FF;
                proxyAreaSelect(c(), c(), c(), c(), selection);
                // Keeps the list from growing over 3000 rounds. The values stay as set, so each
                // round also works on what the earlier ones left behind.
                db.sets.clear();
            }
        },
        60000);
    // The result looks only at whether the task ended in time. Reads of unknown parameters and
    // sets of the wrong width still fail the test through FakeStore and recordSet.
    EXPECT_TRUE(ended);
}

}  // namespace
