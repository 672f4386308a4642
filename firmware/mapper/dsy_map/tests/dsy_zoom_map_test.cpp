// The zoom layer: its 53 items and 121 transformers, a full run from the committed
// values, which records a change of each kind reaches, the translations and the
// source that is none of them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "display_layer_fixture.h"
#include "display/records/dsy_zoom_records.h"
#include "mapper/dsy_zoom_map.h"
#include "mapper/dsy_map_layers.h"

using namespace dsytest;
using namespace zoommap;

namespace {

// Four windows of twelve waveforms give 48 records. Record 12 * z + w belongs to window z and
// waveform w.
constexpr int32_t RECORDS = ZOOM_WINDOWS * ZOOM_WAVEFORMS;

// Hooks the zoom layer onto the fixture's list and adds whole-layer copies, so that a test can
// state the one field it expects to differ and have all the other bytes checked too.
class ZoomMapTest : public DisplayLayerTest {
protected:
    // The hookup takes the base class's list, so the base set-up has to run first.
    void SetUp() override
    {
        DisplayLayerTest::SetUp();
        dsyZoomMapHookup(*list);
    }

    // Holds the records by value, so it keeps the old contents while the live ones change.
    struct Snapshot {
        ZoomGeneralRecord general;
        ZoomWaveformRecord waveforms[RECORDS];
        ZoomMultiRecord windows[ZOOM_WINDOWS];
    };
    static Snapshot snapshot()
    {
        Snapshot s;
        s.general = *ZoomGeneralDataRTLPtr;
        for (int32_t i = 0; i < RECORDS; ++i)
            s.waveforms[i] = *ZoomWaveformDataRTLPtr[i];
        for (int32_t z = 0; z < ZOOM_WINDOWS; ++z)
            s.windows[z] = *ZoomMultiDataRTLPtr[z];
        return s;
    }
    // Compares bytes instead of fields, so a stray write to a field the test never mentions, or to
    // a reserved word, also fails.
    static void expectRecords(const Snapshot& expected)
    {
        EXPECT_EQ(std::memcmp(&expected.general, ZoomGeneralDataRTLPtr, sizeof expected.general), 0);
        for (int32_t i = 0; i < RECORDS; ++i)
            EXPECT_EQ(std::memcmp(&expected.waveforms[i], ZoomWaveformDataRTLPtr[i], sizeof(ZoomWaveformRecord)), 0)
                << "waveform record " << i;
        for (int32_t z = 0; z < ZOOM_WINDOWS; ++z)
            EXPECT_EQ(std::memcmp(&expected.windows[z], ZoomMultiDataRTLPtr[z], sizeof(ZoomMultiRecord)), 0)
                << "window " << z;
    }
    // Both ends are included: range(0x200000, 0x200034) holds 53 identifiers.
    static std::set<int32_t> range(int32_t first, int32_t last)
    {
        std::set<int32_t> ids;
        for (int32_t id = first; id <= last; ++id)
            ids.insert(id);
        return ids;
    }
};

}  // namespace

// Fixes the item layout that the other tests rely on: the general record is 0x200000, waveform
// records 0 to 47 are 0x200001 to 0x200030, and windows 0 to 3 are 0x200031 to 0x200034.
TEST_F(ZoomMapTest, HookupCreatesFiftyThreeZeroedItemsAndOneHundredTwentyOneTransformers)
{
    // Fatal on a mismatch, because the loop below indexes all 53 items.
    ASSERT_EQ(list->count(), 53);
    for (int32_t i = 0; i < 53; ++i) {
        RtlData* item = list->itemAt(i);
        EXPECT_EQ(item->getId(), 0x200000 + i);
        const void* area = i == 0 ? static_cast<void*>(ZoomGeneralDataRTLPtr)
                           : i <= RECORDS ? static_cast<void*>(ZoomWaveformDataRTLPtr[i - 1])
                                          : static_cast<void*>(ZoomMultiDataRTLPtr[i - 1 - RECORDS]);
        EXPECT_EQ(item->getDataPtr(), area) << i;
        EXPECT_EQ(item->getSize(), i == 0 ? 20 : i <= RECORDS ? 24 : 16) << i;
        const auto* bytes = static_cast<const uint8_t*>(item->getDataPtr());
        // A fatal check stops at the first byte that isn't zero instead of reporting each one.
        for (int32_t b = 0; b < item->getSize(); ++b)
            ASSERT_EQ(bytes[b], 0) << "item " << i << " byte " << b;
    }
    // The total agrees with one transformer per parameter element: 5 single parameters, 5 with one
    // element per window (20) and 2 with one element per waveform record (96).
    EXPECT_EQ(control->numTransformers(), 121);
    // Checks the ends of the index ranges: 47 is the last waveform record, 3 the last window, and
    // 4 is just past it.
    EXPECT_TRUE(registry->isParameterRegistered(zoomMgr_vertPos, 47));
    EXPECT_TRUE(registry->isParameterRegistered(zoomMgr_source, 3));
    EXPECT_FALSE(registry->isParameterRegistered(zoomMgr_source, 4));
}

TEST_F(ZoomMapTest, AFullRunCopiesEveryFieldFromItsParameter)
{
    set(zoomMgr_vertScale, 13, 5.0f);
    set(zoomMgr_vertPos, 13, -1.5);
    // A full run has to report every item, not only the one behind the two values set above.
    EXPECT_EQ(runAll(), range(0x200000, 0x200034));

    const ZoomGeneralRecord& g = *ZoomGeneralDataRTLPtr;
    EXPECT_EQ(g.state, ON);
    EXPECT_EQ(g.windowSize, 80);   // GRAT2080
    EXPECT_EQ(g.scrollState, OFF);
    EXPECT_EQ(g.scrollSpeed, 3);
    EXPECT_EQ(g.scrollDirection, 0x016F0004u);   // SCROLLstop

    const uint32_t states[] = {ON, OFF, OFF, ON}, locks[] = {OFF, ON, OFF, OFF};
    // -1 stands for the acquisition; the other values are zero-based window indexes.
    const int32_t sources[] = {-1, 0, 1, 2};
    const int32_t horzScales[] = {2, 5, 10, 20};
    for (int32_t z = 0; z < ZOOM_WINDOWS; ++z) {
        SCOPED_TRACE(z);
        EXPECT_EQ(ZoomMultiDataRTLPtr[z]->state, states[z]);
        EXPECT_EQ(ZoomMultiDataRTLPtr[z]->scrollLock, locks[z]);
        EXPECT_EQ(ZoomMultiDataRTLPtr[z]->sourceIndex, sources[z]);
        EXPECT_EQ(ZoomMultiDataRTLPtr[z]->reserved, 0u);
        // The horizontal values exist once per window and must appear in all twelve of its
        // records, while the vertical values are separate for each record.
        for (int32_t w = 0; w < ZOOM_WAVEFORMS; ++w) {
            const ZoomWaveformRecord& r = *ZoomWaveformDataRTLPtr[ZOOM_WAVEFORMS * z + w];
            EXPECT_EQ(r.horzScale, horzScales[z]);
            EXPECT_EQ(r.horzPos, 10.0f * static_cast<float>(z + 1));
            // Element 13 is 12 * 1 + 1, so window 1, waveform 1 is the one record with the values
            // set above.
            const bool moved = z == 1 && w == 1;
            EXPECT_EQ(r.vertScale, moved ? 5.0f : 1.0f) << w;
            EXPECT_EQ(r.vertPos, moved ? -1.5 : 0.0) << w;
        }
    }
}

TEST_F(ZoomMapTest, EachChangeReachesItsRecordsOnly)
{
    runAll();
    // One change: set stores the value, notice is the reported parameter and element, items is the
    // exact set of items expected back, and expect makes the same edit on a snapshot.
    struct Case {
        const char* name;
        std::function<void()> set;
        CNotifyParamRecordType notice;
        std::set<int32_t> items;
        std::function<void(Snapshot&)> expect;
    };
    const Case cases[] = {
        {"state", [&] { set(zoomMgr_state, -1, OFF); }, {zoomMgr_state, -1}, {0x200000},
         [](Snapshot& s) { s.general.state = OFF; }},
        {"scroll state", [&] { set(zoomMgr_scrollState, -1, ON); }, {zoomMgr_scrollState, -1}, {0x200000},
         [](Snapshot& s) { s.general.scrollState = ON; }},
        {"scroll speed", [&] { set(zoomMgr_scrollSpeed, -1, int16_t{-2}); }, {zoomMgr_scrollSpeed, -1}, {0x200000},
         [](Snapshot& s) { s.general.scrollSpeed = -2; }},
        {"scroll direction", [&] { set(zoomMgr_scrollDirection, -1, SCROLLforward); }, {zoomMgr_scrollDirection, -1},
         {0x200000}, [](Snapshot& s) { s.general.scrollDirection = SCROLLforward; }},
        {"window 3 state", [&] { set(zoomMgr_multiState, 3, OFF); }, {zoomMgr_multiState, 3}, {0x200034},
         [](Snapshot& s) { s.windows[3].state = OFF; }},
        {"window 2 scroll lock", [&] { set(zoomMgr_scrollLock, 2, ON); }, {zoomMgr_scrollLock, 2}, {0x200033},
         [](Snapshot& s) { s.windows[2].scrollLock = ON; }},
        {"window 2 horizontal position", [&] { set(zoomMgr_horzPos, 2, 62.5f); }, {zoomMgr_horzPos, 2},
         range(0x200019, 0x200024),
         [](Snapshot& s) {
             // Window 2 starts at record 2 * 12 = 24, so its items run from 0x200001 + 24 =
             // 0x200019 to 0x200024.
             for (int32_t w = 0; w < ZOOM_WAVEFORMS; ++w)
                 s.waveforms[24 + w].horzPos = 62.5f;
         }},
        {"window 1 horizontal scale", [&] { set(zoomMgr_horzScale, 1, int32_t{20}); }, {zoomMgr_horzScale, 1},
         range(0x20000D, 0x200018),
         [](Snapshot& s) {
             // Window 1 covers records 12 to 23, which are items 0x20000D to 0x200018.
             for (int32_t w = 0; w < ZOOM_WAVEFORMS; ++w)
                 s.waveforms[12 + w].horzScale = 20;
         }},
        // Element 13: zoom window 1, waveform 1.
        {"vertical scale 13", [&] { set(zoomMgr_vertScale, 13, 0.5f); }, {zoomMgr_vertScale, 13}, {0x20000E},
         [](Snapshot& s) { s.waveforms[13].vertScale = 0.5f; }},
        {"vertical position 47", [&] { set(zoomMgr_vertPos, 47, 3.25); }, {zoomMgr_vertPos, 47}, {0x200030},
         [](Snapshot& s) { s.waveforms[47].vertPos = 3.25; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case and before its change, so edits from earlier cases are already
        // part of the expectation.
        Snapshot expected = snapshot();
        c.set();
        c.expect(expected);
        // Set equality fails on an extra item as well as on a missing one.
        EXPECT_EQ(change({c.notice}), c.items);
        expectRecords(expected);
    }
}

TEST_F(ZoomMapTest, TheSplitGivesTheWindowSizeAndAnyOtherSplitFifty)
{
    runAll();
    // OFF is not a split and covers the fallback of 50, the same size as GRAT5050.
    const struct {
        uint32_t split;
        int32_t size;
    } cases[] = {{GRAT100, 100}, {GRAT5050, 50}, {GRAT2080, 80}, {OFF, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.split);
        set(zoomMgr_graticuleSplit, -1, c.split);
        EXPECT_EQ(change({{zoomMgr_graticuleSplit, -1}}), std::set<int32_t>{0x200000});
        EXPECT_EQ(ZoomGeneralDataRTLPtr->windowSize, c.size);
        // The state shares the record with the window size and must survive the update.
        EXPECT_EQ(ZoomGeneralDataRTLPtr->state, ON);
    }
}

TEST_F(ZoomMapTest, TheSourceIsTheAcquisitionOrAZoomWindowIndex)
{
    runAll();
    const struct {
        uint32_t source;
        int32_t index;
    } cases[] = {{ZOOM1, 0}, {ZOOMacq, -1}, {ZOOM4, 3}, {ZOOM3, 2}, {ZOOM2, 1}};
    // The full run leaves index 0 in window 1, so the first case stores the same index again, and
    // its item must still be reported.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.source);
        set(zoomMgr_source, 1, c.source);
        EXPECT_EQ(change({{zoomMgr_source, 1}}), std::set<int32_t>{0x200032});
        EXPECT_EQ(ZoomMultiDataRTLPtr[1]->sourceIndex, c.index);
        // Window 0 keeps the acquisition as its source while window 1 changes.
        EXPECT_EQ(ZoomMultiDataRTLPtr[0]->sourceIndex, -1);
    }
}

TEST_F(ZoomMapTest, ASourceOutsideTheTableIsAnAssertionThatWritesNothing)
{
    runAll();
    const Snapshot before = snapshot();
    set(zoomMgr_source, 2, ZOOMall);
    // The text is compared with its file name and line number, so both are part of what the mapper
    // must produce.
    EXPECT_TRUE(maptest::assertsWith("Assertion failed: 0, file ../src/dsyZoomMapper.cpp, line 414",
                                     [&] { change({{zoomMgr_source, 2}}); }));
    expectRecords(before);
    // The item of window 2 must not be left marked as changed, in addition to its bytes being the
    // same.
    EXPECT_FALSE(list->retriveRtlDataElement(0x200033)->castToMapperRtlData()->isDirty());
}
