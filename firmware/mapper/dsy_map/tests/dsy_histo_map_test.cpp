// The histogram layer: its item and transformers, a full run from the committed
// values, each change writing its own field, and the zoom window it follows.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "display_layer_fixture.h"
#include "display/records/dsy_histo_mode_record.h"
#include "mapper/dsy_histo_map.h"
#include "mapper/dsy_map_layers.h"

using namespace dsytest;
using namespace histomap;

namespace {

// Hooks up the histogram layer alone, so the one item and ten transformers counted below are
// totals.
class HistoMapTest : public DisplayLayerTest {
protected:
    void SetUp() override
    {
        DisplayLayerTest::SetUp();
        dsyHistoMapHookup(*list);
    }
};

}  // namespace

TEST_F(HistoMapTest, HookupCreatesOneZeroedItemAndTenTransformers)
{
    // Fatal, because the next line takes the first item.
    ASSERT_EQ(list->count(), 1);
    RtlData* item = list->itemAt(0);
    EXPECT_EQ(item->getId(), 0x100003);
    EXPECT_EQ(item->getSize(), 64);
    EXPECT_EQ(item->getDataPtr(), DsyHistoModeRTLPtr);
    // Value-initialised, so one comparison covers the whole record.
    const DsyHistoModeRecord zero{};
    EXPECT_EQ(std::memcmp(DsyHistoModeRTLPtr, &zero, sizeof zero), 0);
    // Nine histogram parameters and the zoom manager's last activated zoom.
    EXPECT_EQ(control->numTransformers(), 10);
}

TEST_F(HistoMapTest, AFullRunCopiesEveryFieldFromItsParameter)
{
    EXPECT_EQ(runAll(), std::set<int32_t>{0x100003});
    const DsyHistoModeRecord& h = *DsyHistoModeRTLPtr;
    EXPECT_EQ(h.display, 0x00570004u);   // HISTOhoriz
    EXPECT_EQ(h.state, ON);
    // The two states have different committed values, so a function reading the other one's
    // parameter would be noticed.
    EXPECT_EQ(h.displayState, OFF);
    EXPECT_EQ(h.size, 2.0);
    EXPECT_EQ(h.boxX1Pcnt, 10.0);
    EXPECT_EQ(h.boxX2Pcnt, 20.0);
    EXPECT_EQ(h.boxY1Pcnt, 30.0);
    EXPECT_EQ(h.boxY2Pcnt, 40.0);
    EXPECT_EQ(h.source, 0x00448004u);    // WFMch1
    // Translated, not copied: the record holds the window's number from 1 to 4 instead of the
    // enumerator's identifier.
    EXPECT_EQ(h.zoomWindow, 2);          // ZOOM2
}

TEST_F(HistoMapTest, EachChangeRewritesItsFieldOnly)
{
    runAll();
    // The notice is built from param with element -1, and the expected item is the same
    // throughout, so neither needs a field here.
    struct Case {
        const char* name;
        std::function<void()> set;
        uint32_t param;
        std::function<void(DsyHistoModeRecord&)> expect;
    };
    // Order matters for the zoom rows. The full run leaves window 2, so ZOOM2 comes last, when it
    // is a real change from 3. ZOOMall follows ZOOM3, and the number therefore has to stay 3.
    const Case cases[] = {
        {"display", [&] { set(histogram_display, -1, HISTOvert); }, histogram_display,
         [](auto& h) { h.display = HISTOvert; }},
        {"state", [&] { set(histogram_state, -1, OFF); }, histogram_state, [](auto& h) { h.state = OFF; }},
        {"display state", [&] { set(histogram_displayState, -1, ON); }, histogram_displayState,
         [](auto& h) { h.displayState = ON; }},
        {"size", [&] { set(histogram_size, -1, 7.5); }, histogram_size, [](auto& h) { h.size = 7.5; }},
        {"x1", [&] { set(histogram_boxX1Pcnt, -1, 12.3); }, histogram_boxX1Pcnt, [](auto& h) { h.boxX1Pcnt = 12.3; }},
        {"x2", [&] { set(histogram_boxX2Pcnt, -1, 45.6); }, histogram_boxX2Pcnt, [](auto& h) { h.boxX2Pcnt = 45.6; }},
        {"y1", [&] { set(histogram_boxY1Pcnt, -1, 78.9); }, histogram_boxY1Pcnt, [](auto& h) { h.boxY1Pcnt = 78.9; }},
        {"y2", [&] { set(histogram_boxY2Pcnt, -1, 99.5); }, histogram_boxY2Pcnt, [](auto& h) { h.boxY2Pcnt = 99.5; }},
        {"source", [&] { set(histogram_source, -1, WFMch2); }, histogram_source, [](auto& h) { h.source = WFMch2; }},
        {"zoom 4", [&] { set(zoomMgr_lastActivatedZoom, -1, ZOOM4); }, zoomMgr_lastActivatedZoom,
         [](auto& h) { h.zoomWindow = 4; }},
        {"zoom 1", [&] { set(zoomMgr_lastActivatedZoom, -1, ZOOM1); }, zoomMgr_lastActivatedZoom,
         [](auto& h) { h.zoomWindow = 1; }},
        {"zoom 3", [&] { set(zoomMgr_lastActivatedZoom, -1, ZOOM3); }, zoomMgr_lastActivatedZoom,
         [](auto& h) { h.zoomWindow = 3; }},
        // None of the four windows: the number stays, the item is sent all the same.
        {"no zoom window", [&] { set(zoomMgr_lastActivatedZoom, -1, ZOOMall); }, zoomMgr_lastActivatedZoom,
         [](auto&) {}},
        {"zoom 2", [&] { set(zoomMgr_lastActivatedZoom, -1, ZOOM2); }, zoomMgr_lastActivatedZoom,
         [](auto& h) { h.zoomWindow = 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew from the live record in each round, so the changes of earlier cases are part
        // of what is expected.
        DsyHistoModeRecord h = *DsyHistoModeRTLPtr;
        c.set();
        c.expect(h);
        // An item is sent because its function ran, not because a value differs; the ZOOMall case
        // depends on this.
        EXPECT_EQ(change({{c.param, -1}}), std::set<int32_t>{0x100003});
        // The whole record is compared, so a write outside the case's own field fails too.
        EXPECT_EQ(std::memcmp(&h, DsyHistoModeRTLPtr, sizeof h), 0);
    }
}
