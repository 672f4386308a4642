// The cursor and gate layer: its items and transformers, a full run from the
// committed values, and each change writing its own field and nothing else.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "display_layer_fixture.h"
#include "display/records/dsy_cursor_records.h"
#include "mapper/dsy_cursor_map.h"
#include "mapper/dsy_map_layers.h"

using namespace dsytest;
using cursormap::cursorMgr_state;
using cursormap::cursorMgr_function;
using cursormap::cursorMgr_source1;
using cursormap::cursorMgr_source2;
using cursormap::cursorMgr_cursor1HBarPos;
using cursormap::cursorMgr_cursor2HBarPos;
using cursormap::cursorMgr_cursor1VBarPos;
using cursormap::cursorMgr_cursor2VBarPos;
using cursormap::preferenceMgr_cursorTickType;
using cursormap::cursorMgr_screenTickType;
using cursormap::measMgr_gating;
using cursormap::measMgr_startGate;
using cursormap::measMgr_endGate;
using cursormap::spectral_gateState;
using cursormap::spectral_gateSource;
using cursormap::spectral_gateWhichMath;
using cursormap::spectral_gatePosition;
using cursormap::spectral_gateWidth;

namespace {

// Hooks up the cursor layer and nothing else, so the item and transformer counts below are totals,
// not differences against other layers.
class CursorMapTest : public DisplayLayerTest {
protected:
    void SetUp() override
    {
        // The base fixture has to be ready before the hookup, which adds its items to the
        // fixture's list.
        DisplayLayerTest::SetUp();
        dsyCursorMapHookup(*list);
    }
};

}  // namespace

// No mapping function has been run by this test, so the bytes checked are what the hookup itself
// left in the items.
TEST_F(CursorMapTest, HookupCreatesThreeZeroedItemsAndTwentyThreeTransformers)
{
    // Fatal on purpose: the loop below takes items 0 to 2 from the list.
    ASSERT_EQ(list->count(), 3);
    // The rows stand in list order, since row i is compared with itemAt(i). The area pointers are
    // read here, after SetUp has run the hookup that sets them.
    const struct {
        int32_t id, size;
        void* area;
    } items[] = {{0x300000, 48, CursorGeneralDataRTLPtr},
                 {0x300001, 32, CursorPosDataRTLPtr},
                 {0x300002, 96, SpectralGateDataRTLPtr}};
    for (int i = 0; i < 3; ++i) {
        RtlData* item = list->itemAt(i);
        EXPECT_EQ(item->getId(), items[i].id);
        EXPECT_EQ(item->getSize(), items[i].size);
        // The published pointer must be the item's own data area, because the other tests read the
        // records through these pointers and not through the list.
        EXPECT_EQ(item->getDataPtr(), items[i].area);
        const auto* bytes = static_cast<const uint8_t*>(item->getDataPtr());
        // Stops at the first byte that is not zero and names its item and offset, instead of
        // reporting up to 96 failures for one item.
        for (int32_t b = 0; b < item->getSize(); ++b)
            ASSERT_EQ(bytes[b], 0) << std::hex << items[i].id << " byte " << std::dec << b;
    }
    // Nine for the general record, four for the bar positions and ten for the spectral gates:
    // state, source, four positions and four widths.
    EXPECT_EQ(control->numTransformers(), 23);
    // Only element 0 of the measurement gate, every element of the spectral gates.
    EXPECT_TRUE(registry->isParameterRegistered(measMgr_startGate, 0));
    // Registration is per element. Element 1 belongs to another measurement, and -1 is the element
    // that parameters without elements are reported with; neither may arm a function here.
    EXPECT_FALSE(registry->isParameterRegistered(measMgr_startGate, 1));
    EXPECT_FALSE(registry->isParameterRegistered(measMgr_startGate, -1));
    EXPECT_TRUE(registry->isParameterRegistered(spectral_gatePosition, 3));
    // The math waveform has no transformer of its own; the functions of the other spectral gate
    // parameters copy it along.
    EXPECT_FALSE(registry->isParameterRegistered(spectral_gateWhichMath, -1));
}

TEST_F(CursorMapTest, AFullRunCopiesEveryFieldFromItsParameter)
{
    // The set is compared exactly, so an item that was left out fails as well as one too many.
    EXPECT_EQ(runAll(), (std::set<int32_t>{0x300000, 0x300001, 0x300002}));

    const CursorGeneralRecord& g = *CursorGeneralDataRTLPtr;
    EXPECT_EQ(g.state, ON);
    EXPECT_EQ(g.function, 0x0005C004u);        // CURSORhbar
    EXPECT_EQ(g.source1, WFMmath2);
    EXPECT_EQ(g.source2, WFMch2);
    EXPECT_EQ(g.gating, 0x00C5C004u);          // MEASgatingOff
    // Both gate limits come from element 0 of their parameters.
    EXPECT_EQ(g.gateStart, 21.0);
    EXPECT_EQ(g.gateEnd, 22.0);
    EXPECT_EQ(g.tickType, 0x01534084u);        // CURSORbarLong
    EXPECT_EQ(g.screenTickType, 0x016A4004u);  // CURSORscreen

    const CursorPosRecord& p = *CursorPosDataRTLPtr;
    // The four positions differ, so a function that wrote the wrong bar's field would show up.
    EXPECT_EQ(p.hBar1, 11.0);
    EXPECT_EQ(p.hBar2, 12.0);
    EXPECT_EQ(p.vBar1, 13.0);
    EXPECT_EQ(p.vBar2, 14.0);

    const SpectralGateRecord& s = *SpectralGateDataRTLPtr;
    EXPECT_EQ(s.state, ON);
    EXPECT_EQ(s.source, 3);
    EXPECT_EQ(s.whichMath, 0x00484004u);       // WFMmath1
    // Values run with the element: for e = 2 the position is 33.0 and the width 43.0, so a shifted
    // index or a swap of the two arrays fails.
    for (int e = 0; e < SPECTRAL_GATES; ++e) {
        EXPECT_EQ(s.position[e], 31.0 + e);
        EXPECT_EQ(s.width[e], 41.0 + e);
    }
    // Derived, not copied: 1 when the state is ON and 0 for any other state, as the OFF and
    // INHIBITED cases of the next test show.
    EXPECT_EQ(s.gateOn, 1u);
    // The two spare fields keep the zeros of the hookup, even after a full run.
    EXPECT_EQ(s.pad, 0u);
    EXPECT_EQ(s.reserved, 0);
}

// Each change opens one item and rewrites its own field (and, for the spectral
// gates, the math waveform, changed beforehand without a notice of its own).
TEST_F(CursorMapTest, EachChangeRewritesItsFieldOnly)
{
    // Fills the records from the committed values, which are the starting point that the cases
    // then change one by one.
    runAll();
    // One change: set writes the new value, notice is the (parameter, element) pair reported for
    // it, item is the only identifier that may be sent, and expect makes the same change in copies
    // of the three records.
    struct Case {
        const char* name;
        std::function<void()> set;
        CNotifyParamRecordType notice;
        int32_t item;
        std::function<void(CursorGeneralRecord&, CursorPosRecord&, SpectralGateRecord&)> expect;
    };
    // The cases run in order and their changes add up. The spectral gate cases switch the math
    // waveform between WFMmath2 and WFMmath3, so each of them finds a new value to bring along;
    // with an unchanged one the copy would go unseen.
    const Case cases[] = {
        {"state", [&] { set(cursorMgr_state, -1, OFF); }, {cursorMgr_state, -1}, 0x300000,
         [](auto& g, auto&, auto&) { g.state = OFF; }},
        {"function", [&] { set(cursorMgr_function, -1, CURSORvbar); }, {cursorMgr_function, -1}, 0x300000,
         [](auto& g, auto&, auto&) { g.function = CURSORvbar; }},
        {"source 1", [&] { set(cursorMgr_source1, -1, WFMch2); }, {cursorMgr_source1, -1}, 0x300000,
         [](auto& g, auto&, auto&) { g.source1 = WFMch2; }},
        {"source 2", [&] { set(cursorMgr_source2, -1, WFMmath2); }, {cursorMgr_source2, -1}, 0x300000,
         [](auto& g, auto&, auto&) { g.source2 = WFMmath2; }},
        {"tick type", [&] { set(preferenceMgr_cursorTickType, -1, CURSORbarShort); },
         {preferenceMgr_cursorTickType, -1}, 0x300000, [](auto& g, auto&, auto&) { g.tickType = CURSORbarShort; }},
        {"screen tick type", [&] { set(cursorMgr_screenTickType, -1, 0x01534084u); },
         {cursorMgr_screenTickType, -1}, 0x300000, [](auto& g, auto&, auto&) { g.screenTickType = 0x01534084u; }},
        {"gating", [&] { set(measMgr_gating, 0, MEASgatingCursor); }, {measMgr_gating, 0}, 0x300000,
         [](auto& g, auto&, auto&) { g.gating = MEASgatingCursor; }},
        {"gate start", [&] { set(measMgr_startGate, 0, -1.25); }, {measMgr_startGate, 0}, 0x300000,
         [](auto& g, auto&, auto&) { g.gateStart = -1.25; }},
        {"gate end", [&] { set(measMgr_endGate, 0, 7.75); }, {measMgr_endGate, 0}, 0x300000,
         [](auto& g, auto&, auto&) { g.gateEnd = 7.75; }},
        {"horizontal bar 1", [&] { set(cursorMgr_cursor1HBarPos, -1, -40.5); }, {cursorMgr_cursor1HBarPos, -1},
         0x300001, [](auto&, auto& p, auto&) { p.hBar1 = -40.5; }},
        {"horizontal bar 2", [&] { set(cursorMgr_cursor2HBarPos, -1, 60.25); }, {cursorMgr_cursor2HBarPos, -1},
         0x300001, [](auto&, auto& p, auto&) { p.hBar2 = 60.25; }},
        // Unscaled: seconds stay seconds, to the last bit.
        {"vertical bar 1", [&] { set(cursorMgr_cursor1VBarPos, -1, -2.5e-6); }, {cursorMgr_cursor1VBarPos, -1},
         0x300001, [](auto&, auto& p, auto&) { p.vBar1 = -2.5e-6; }},
        {"vertical bar 2", [&] { set(cursorMgr_cursor2VBarPos, -1, 3e-9); }, {cursorMgr_cursor2VBarPos, -1},
         0x300001, [](auto&, auto& p, auto&) { p.vBar2 = 3e-9; }},
        {"gate state off",
         [&] {
             set(spectral_gateState, -1, OFF);
             set(spectral_gateWhichMath, -1, WFMmath2);
         },
         {spectral_gateState, -1}, 0x300002,
         [](auto&, auto&, auto& s) {
             s.state = OFF;
             // The state goes from ON to OFF, so the derived flag has to drop from 1 to 0 with it.
             s.gateOn = 0;
             s.whichMath = WFMmath2;
         }},
        {"gate state on",
         [&] {
             set(spectral_gateState, -1, ON);
             set(spectral_gateWhichMath, -1, WFMmath3);
         },
         {spectral_gateState, -1}, 0x300002,
         [](auto&, auto&, auto& s) {
             s.state = ON;
             s.gateOn = 1;
             s.whichMath = WFMmath3;
         }},
        {"gate state neither",
         [&] {
             set(spectral_gateState, -1, INHIBITED);
             set(spectral_gateWhichMath, -1, WFMmath2);
         },
         {spectral_gateState, -1}, 0x300002,
         [](auto&, auto&, auto& s) {
             s.state = INHIBITED;
             // INHIBITED is copied to the state word as it is, but only ON raises the flag.
             s.gateOn = 0;
             s.whichMath = WFMmath2;
         }},
        {"gate source",
         [&] {
             set(spectral_gateSource, -1, int32_t{9});
             set(spectral_gateWhichMath, -1, WFMmath3);
         },
         {spectral_gateSource, -1}, 0x300002,
         [](auto&, auto&, auto& s) {
             s.source = 9;
             s.whichMath = WFMmath3;
         }},
        {"gate position 2",
         [&] {
             set(spectral_gatePosition, 2, -17.5);
             set(spectral_gateWhichMath, -1, WFMmath2);
         },
         {spectral_gatePosition, 2}, 0x300002,
         [](auto&, auto&, auto& s) {
             // Only index 2 moves, from 33.0 to -17.5; the neighbours have to stay at 31.0, 32.0
             // and 34.0.
             s.position[2] = -17.5;
             s.whichMath = WFMmath2;
         }},
        {"gate width 3",
         [&] {
             set(spectral_gateWidth, 3, 0.125);
             set(spectral_gateWhichMath, -1, WFMmath3);
         },
         {spectral_gateWidth, 3}, 0x300002,
         [](auto&, auto&, auto& s) {
             s.width[3] = 0.125;
             s.whichMath = WFMmath3;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Copies of the live records, taken before the change. They already hold what the earlier
        // cases did.
        CursorGeneralRecord g = *CursorGeneralDataRTLPtr;
        CursorPosRecord p = *CursorPosDataRTLPtr;
        SpectralGateRecord s = *SpectralGateDataRTLPtr;
        // The value has to be in place before the notice below is reported, because the mapping
        // function picks it up when it runs.
        c.set();
        c.expect(g, p, s);
        EXPECT_EQ(change({c.notice}), std::set<int32_t>{c.item});
        // Whole records are compared, the untouched ones too, so a write to any other field or
        // spare word fails. Doubles are compared bit by bit.
        EXPECT_EQ(std::memcmp(&g, CursorGeneralDataRTLPtr, sizeof g), 0);
        EXPECT_EQ(std::memcmp(&p, CursorPosDataRTLPtr, sizeof p), 0);
        EXPECT_EQ(std::memcmp(&s, SpectralGateDataRTLPtr, sizeof s), 0);
    }
}

TEST_F(CursorMapTest, OtherMeasurementGatesAndTheMathAloneDoNotReachTheDisplay)
{
    runAll();
    // Held by value: a reference would follow the live record and the comparisons below could not
    // fail.
    const CursorGeneralRecord g = *CursorGeneralDataRTLPtr;
    const SpectralGateRecord s = *SpectralGateDataRTLPtr;
    set(measMgr_startGate, 1, 99.0);
    set(measMgr_endGate, 8, 98.0);
    set(measMgr_gating, 1, MEASgatingCursor);
    set(spectral_gateWhichMath, -1, WFMmath3);
    // All four pairs are reported together, but none has a transformer registered for it, so no
    // function is armed and no item is sent.
    EXPECT_TRUE(change({{measMgr_endGate, 8}, {measMgr_gating, 1}, {measMgr_startGate, 1},
                        {spectral_gateWhichMath, -1}})
                    .empty());
    EXPECT_EQ(std::memcmp(&g, CursorGeneralDataRTLPtr, sizeof g), 0);
    EXPECT_EQ(std::memcmp(&s, SpectralGateDataRTLPtr, sizeof s), 0);

    // The math waveform comes along with the next spectral-gate change.
    EXPECT_EQ(change({{spectral_gateWidth, 0}}), std::set<int32_t>{0x300002});
    // The width reported for element 0 was not changed, yet its function ran and replaced WFMmath1
    // with the waveform set earlier.
    EXPECT_EQ(SpectralGateDataRTLPtr->whichMath, WFMmath3);
    // Element 1 of the start gate holds 99.0 by now; the record still shows element 0.
    EXPECT_EQ(CursorGeneralDataRTLPtr->gateStart, 21.0);
}
