// The display work list: the build-then-run cycle returns the items in the order
// appended and -1 at the end; an index at the capacity asserts in each checking
// entry.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "display/dsy_work_list.h"
#include "mapper_test_support.h"

TEST(DsyWorkList, ACycleRunsTheItemsInTheirOrderThenEnds)
{
    dsyWLClear(&DsyWList);
    dsyWLReset(&DsyWList);
    EXPECT_EQ(dsyWLTestEOL(&DsyWList), 1);
    EXPECT_EQ(dsyWLGet(&DsyWList), -1) << "a cleared list holds only the end";

    // A channel drawn in the main graticule and zooms 8 and 1, with its markers and
    // the hooks' cursor jobs.
    const std::vector<uint16_t> items = {
        DSY_WL_LOCKED_MASK, DSY_WL_APPLY_MASK, DSY_WL_DRAW_TRACE,
        DSY_WL_DRAW_TRACE + (8 << DSY_WL_ZOOM_SHIFT), DSY_WL_DRAW_TRACE + (1 << DSY_WL_ZOOM_SHIFT),
        DSY_WL_MARKERS, DSY_WL_TRIG_LEVEL, DSY_WL_CURSOR1_TICKS, DSY_WL_ALL_CURSORS};
    dsyWLClear(&DsyWList);
    for (uint16_t item : items)
        dsyWLAppend(&DsyWList, item);
    EXPECT_EQ(DsyWList.index, items.size());
    dsyWLCapOff(&DsyWList);
    dsyWLReset(&DsyWList);

    std::vector<uint16_t> run;
    std::vector<int32_t> lastFlags;
    for (int16_t item = dsyWLGet(&DsyWList); item != -1; item = dsyWLGet(&DsyWList)) {
        run.push_back(static_cast<uint16_t>(item));
        lastFlags.push_back(dsyWLTestEOL(&DsyWList));
    }
    EXPECT_EQ(run, items);
    std::vector<int32_t> wantFlags(items.size(), 0);
    wantFlags.back() = 1;
    EXPECT_EQ(lastFlags, wantFlags) << "the end test tells the last job";
    EXPECT_EQ(run[3] & DSY_WL_JOB_MASK, DSY_WL_DRAW_TRACE);
    EXPECT_EQ(run[3] >> DSY_WL_ZOOM_SHIFT, 8);
}

TEST(DsyWorkList, AnIndexAtTheCapacityAssertsInEveryCheckingEntry)
{
    static DsyWorkList list;
    // 27 items and the end marker fill it without a word.
    dsyWLClear(&list);
    for (int k = 0; k < DSY_WL_MAX - 1; ++k)
        dsyWLAppend(&list, DSY_WL_MARKERS);
    dsyWLCapOff(&list);
    EXPECT_EQ(list.index, DSY_WL_MAX);

    const std::function<void()> entries[] = {
        [] { dsyWLAppend(&list, DSY_WL_MARKERS); },
        [] { dsyWLTestEOL(&list); },
        [] { dsyWLGet(&list); },
    };
    for (const auto& entry : entries) {
        list.index = DSY_WL_MAX;
        EXPECT_TRUE(maptest::assertsWith("Assertion failed: DSY_WL_MAX > pDWL->index", entry));
    }
}
