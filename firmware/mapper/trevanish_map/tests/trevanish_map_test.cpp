// The segmented-frame, clock-offset and fast-raster display map layers on the
// instrument's own definition: committed values are written straight into the store
// (no constraints), the reported pairs arm the transformers, the run goes in a kernel
// task and the block's fetch shows which items travelled.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "map_layer_fixture.h"
#include "mapper/trevanish_map.h"

namespace {

// Enumerators.
constexpr uint32_t ON = 0x00268004, OFF = 0x00264004;
// The layer keeps its identifiers in an unnamed namespace, so the test needs its own copies. A
// parameter renumbered in one place has to be renumbered in the other.
constexpr uint32_t TREVANISHall = 0x00A30004, WFMref2 = 0x004A4004, WFMmath3 = 0x0048C004;
constexpr uint32_t DSYxyFormat = 0x000DC004, DSYvariable = 0x000D4004, DSYdotStyle = 0x000C0004;

// Parameters.
constexpr uint32_t acqMgr_trevanishMode = 0x00078070, trevanish_count = 0x00B180D4;
constexpr uint32_t trevanish_refWfmR = 0x00B4C070, trevanish_refFrameR = 0x00B44054;
constexpr uint32_t trevanish_selFrameLiveR = 0x011A4054, trevanish_selFrameRefR = 0x011A8054;
constexpr uint32_t trevanish_trackR = 0x011C0070, trevanish_readouts = 0x00B28070;
constexpr uint32_t trevanish_tableWfm = 0x011B8070, trevanish_tableFrom = 0x011B0054;
constexpr uint32_t trevanish_tableTo = 0x011B4054, realDateTime_ppcOffset = 0x01278054;
constexpr uint32_t dsyMgr_autoBright = 0x0076C070, dsyMgr_format = 0x00124070;
constexpr uint32_t dsyMgr_persistence = 0x00130070, dsyMgr_style = 0x0013C070;
constexpr uint32_t dsyMgr_traceIntensity = 0x01BD40DC;
constexpr uint32_t trevanish_controlsAgg = 0x02024064, trevanish_controlsTableAgg = 0x02028064;
constexpr uint32_t zvh_dsyZvhAgg = 0x02020064;

// Starts from a store with factory values and a layer that has already run and been fetched once,
// so each test sees just the items its own commits cause.
class TrevanishMap : public maptest::MapLayerFixture {
protected:
    // The store and the connection come before the hookups, because these assert that
    // downmapHelper exists. zvhMapHookup() is called separately, as trevanishMapHookup() does not
    // cover the fast-raster item.
    void SetUp() override
    {
        startStore();
        connect(*new MapperRtlDataList());
        trevanishMapInit();
        trevanishMapHookup();
        zvhMapHookup();
        trevanishMapStartup();
        ASSERT_EQ(runAll(), 0);
        // Taking the first delivery here leaves nothing pending. Without it, the first fetch in a
        // test would also return the start-up items.
        firstRun = fetch();
    }

    std::set<int32_t> firstRun;
};

}  // namespace

// The count shows up twice, in the controls record and in the record of its own item, and both
// must hold the factory value 1.
TEST_F(TrevanishMap, TheFullRunSendsTheFiveItemsWithTheFactoryValues)
{
    EXPECT_EQ(firstRun, (std::set<int32_t>{0x250001, 0x250002, 0x250003, 0x250004, 0x280001}));
    EXPECT_EQ(downmapHelper->entries(), 5);
    EXPECT_EQ(trevanishMapControlsRecord().mode, OFF);
    EXPECT_EQ(trevanishMapControlsRecord().count, 1);
    EXPECT_EQ(trevanishMapCountRecord(), 1);
    EXPECT_FLOAT_EQ(zvhDsyInfo.traceIntensity, 80.0f);
}

// The aggregates come from the instrument definition and the fields from the mapping code. A field
// missing from its aggregate would be mapped but would not cause a delivery when it alone changes.
TEST_F(TrevanishMap, EachAggregateGathersExactlyTheFieldsOfItsItem)
{
    using Members = std::vector<std::pair<uint32_t, int32_t>>;
    struct Case {
        uint32_t aggregate;
        Members fields;
    } cases[] = {
        {trevanish_controlsAgg,
         {{acqMgr_trevanishMode, -1}, {trevanish_count, -1}, {trevanish_refWfmR, -1}, {trevanish_refFrameR, -1},
          {trevanish_selFrameLiveR, -1}, {trevanish_selFrameRefR, -1}, {trevanish_trackR, -1},
          {trevanish_readouts, -1}}},
        {trevanish_controlsTableAgg, {{trevanish_tableWfm, -1}, {trevanish_tableFrom, -1}, {trevanish_tableTo, -1}}},
        {zvh_dsyZvhAgg,
         {{dsyMgr_autoBright, -1}, {dsyMgr_format, -1}, {dsyMgr_persistence, -1}, {dsyMgr_style, -1},
          {dsyMgr_traceIntensity, 1}}},
    };
    for (Case& c : cases) {
        // The vectors are compared position by position, so the listed fields are put in order of
        // parameter and then element.
        std::sort(c.fields.begin(), c.fields.end());
        EXPECT_EQ(members(c.aggregate), c.fields) << std::hex << c.aggregate;
    }
}

// The count feeds two items through two subscriptions. Which item travels depends on the pair that
// is reported, not on the value that changed.
TEST_F(TrevanishMap, TheCountAloneTravelsAsItsOwnItemAndWithTheControlsOnlyWhenTheAggregateIsNotified)
{
    put(trevanish_count, int32_t{250});
    // Just the plain pair is reported, so the controls function is not armed and its record keeps
    // the count of 1 from the first run.
    ASSERT_EQ(commit({{trevanish_count, -1}}), 0);
    EXPECT_EQ(fetch(), std::set<int32_t>{0x250003});
    EXPECT_EQ(trevanishMapCountRecord(), 250);
    EXPECT_EQ(trevanishMapControlsRecord().count, 1) << "the controls were not mapped";

    put(acqMgr_trevanishMode, ON);
    put(trevanish_refWfmR, WFMref2);
    put(trevanish_refFrameR, int32_t{17});
    put(trevanish_selFrameLiveR, int32_t{5});
    put(trevanish_selFrameRefR, int32_t{6});
    put(trevanish_trackR, TREVANISHall);
    put(trevanish_readouts, ON);
    // With the aggregate reported alone, the controls function reads its fields afresh and picks
    // up the count of 250 committed earlier. The count item stays at home.
    ASSERT_EQ(commit({{trevanish_controlsAgg, -1}}), 0);
    EXPECT_EQ(fetch(), std::set<int32_t>{0x250001});
    const TrevanishControls& c = trevanishMapControlsRecord();
    EXPECT_EQ(c.mode, ON);
    EXPECT_EQ(c.count, trevanishMapCountRecord());
    EXPECT_EQ(c.refWfm, WFMref2);
    EXPECT_EQ(c.refFrame, 17);
    EXPECT_EQ(c.selFrameLive, 5);
    EXPECT_EQ(c.selFrameRef, 6);
    EXPECT_EQ(c.track, TREVANISHall);
    EXPECT_EQ(c.readouts, ON);
}

// Two subscriptions reported in one commit give two items in one fetch. The negative offset shows
// that the sign survives the trip.
TEST_F(TrevanishMap, TableAndClockOffsetPassThrough)
{
    put(trevanish_tableWfm, WFMmath3);
    put(trevanish_tableFrom, int32_t{3});
    put(trevanish_tableTo, int32_t{9});
    put(realDateTime_ppcOffset, int32_t{-7200});
    ASSERT_EQ(commit({{trevanish_controlsTableAgg, -1}, {realDateTime_ppcOffset, -1}}), 0);
    EXPECT_EQ(fetch(), (std::set<int32_t>{0x250002, 0x250004}));
    EXPECT_EQ(trevanishMapTableRecord().tableWfm, WFMmath3);
    EXPECT_EQ(trevanishMapTableRecord().from, 3);
    EXPECT_EQ(trevanishMapTableRecord().to, 9);
    EXPECT_EQ(trevanishMapClockOffsetRecord(), -7200);
}

// The two intensities differ on purpose: 20 goes to element 0 and 63 to element 1. The record must
// show 63; a 20 would mean that the wrong element was read.
TEST_F(TrevanishMap, FastRasterSettingsTakeTheSecondTraceIntensity)
{
    put(dsyMgr_autoBright, ON);
    put(dsyMgr_format, DSYxyFormat);
    put(dsyMgr_persistence, DSYvariable);
    put(dsyMgr_style, DSYdotStyle);
    put(dsyMgr_traceIntensity, 20.0f, 0);
    put(dsyMgr_traceIntensity, 63.0f, 1);
    ASSERT_EQ(commit({{zvh_dsyZvhAgg, -1}}), 0);
    EXPECT_EQ(fetch(), std::set<int32_t>{0x280001});
    EXPECT_EQ(zvhDsyInfo.autoBright, ON);
    EXPECT_EQ(zvhDsyInfo.format, DSYxyFormat);
    EXPECT_EQ(zvhDsyInfo.persistence, DSYvariable);
    EXPECT_EQ(zvhDsyInfo.style, DSYdotStyle);
    EXPECT_FLOAT_EQ(zvhDsyInfo.traceIntensity, 63.0f);
}
