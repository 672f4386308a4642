// The action list built from the control-window table, its look-ups, and the
// opens that need no window: what is found where, which start values an item
// carries, and what an open does while there is no slot manager or it fails.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ActionItems.h"
#include "ControlWindowSlots.h"
#include "ControlWindowTable.h"
#include "WinActItems.h"

namespace {

WinActItem& item(ActionItemList& list, int i)
{
    auto* w = dynamic_cast<WinActItem*>(list.At(i));
    EXPECT_NE(w, nullptr) << "item " << i;
    return *w;
}

TEST(ActionItemList, OneItemPerRowUpToTheTerminatingRow)
{
    ActionItemList list;
    ASSERT_EQ(list.Count(), 108);
    EXPECT_EQ(list.At(108), nullptr);
    for (int i = 0; i < list.Count(); ++i) {
        const ControlWindowEntry& row = kControlWindowTable[i];
        WinActItem& w = item(list, i);
        EXPECT_EQ(w.kind, row.placement) << i;
        EXPECT_EQ(row.placement == 1, dynamic_cast<LwWinActItem*>(&w) != nullptr) << i;
        EXPECT_EQ(row.placement == 2, dynamic_cast<LwRtWinActItem*>(&w) != nullptr) << i;
        EXPECT_STREQ(w.ProgId(), row.progId) << i;
        EXPECT_EQ(w.commandId, row.commandId) << i;
        EXPECT_EQ(w.ButtonId(), row.buttonId) << i;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(w.persistentLong[k], row.persistentLong[k]) << i << " value " << k;
        EXPECT_FALSE(w.created);
    }
    EXPECT_EQ(kControlWindowTable[108].placement, PlacementEnd);
    EXPECT_STREQ(kControlWindowTable[108].progId, "");
}

TEST(ActionItemList, LookupsFindTheFirstMatchingRow)
{
    ActionItemList list;
    int triggerRows = 0;
    for (int i = 0; i < list.Count(); ++i)
        triggerRows += std::strcmp(list.At(i)->ProgId(), "Quilmet.TriggerCntrl") == 0;
    EXPECT_EQ(triggerRows, 16);
    struct Case {
        const char* what;
        int found, want;
    } cases[] = {
        {"trigger panel", list.FindByProgId("Quilmet.TriggerCntrl"), 0},
        {"ProgIDs compare with case", list.FindByProgId("quilmet.triggercntrl"), -1},
        {"cursor controls", list.FindByProgId("VARNHOLM.VarnholmCtrl.1"), 25},
        {"instrument set-up (two rows)", list.FindByProgId("KAMBREL.KambrelCtrl.1"), 29},
        {"the terminating row's empty ProgID", list.FindByProgId(""), -1},
        {"Trig button", list.FindByButton(1002), 0},
        {"Cursors button", list.FindByButton(1004), 25},
        {"math button", list.FindByButton(1036), 27},
        {"set-up button", list.FindByButton(1007), 31},
        {"no button 0 among the table's items", list.FindByButton(1009), -1},
        {"edge setup", list.FindByCommand(32819), 16},
        {"undo last autoset", list.FindByCommand(40149), 82},
        {"zoom window with knobs", list.FindByCommand(40307), 107},
        {"a command no row has", list.FindByCommand(12345), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found, c.want) << c.what;
    // Strip items only.
    LwWinActItem* snapshot = list.FindStripItem(32848);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_STREQ(snapshot->ProgId(), "KESTIVAR.KestivarCtrl.1");
    EXPECT_EQ(list.FindStripItem(32791), nullptr);
}

TEST(ActionItemList, OpensWithoutASlotManager)
{
    ASSERT_EQ(ControlWindowSlots::Current(), nullptr);
    ActionItemList list;
    EXPECT_EQ(list.OpenByButton(1002), 0);
    EXPECT_EQ(list.OpenByCommand(32817), 0);
    // Found is enough without a manager; a ProgID no row has is not.
    EXPECT_EQ(list.OpenByProgId("Quilmet.TriggerCntrl", true), 1);
    EXPECT_EQ(list.OpenByProgId("NOBODY.NobodyCtrl.1", true), 0);
    EXPECT_EQ(list.HasCursorWindow(), 0);
    // The first start value is 20 only while the open runs.
    WinActItem& snapshot = item(list, 52);
    EXPECT_EQ(list.OpenWithLong20(32848), 0);
    EXPECT_EQ(snapshot.persistentLong[0], -1);
    EXPECT_EQ(list.OpenWithLong20(32817), 0) << "row 0 is refused";
    EXPECT_EQ(item(list, 0).persistentLong[0], 0);
    EXPECT_EQ(list.OpenWithLong20(1), 0);
}

TEST(ActionItemList, FailedOpenStillRestoresTheFirstStartValue)
{
    // A manager without a frame can create no bar: the open fails.
    ControlWindowSlots slots;
    ActionItemList list;
    WinActItem& histogram = item(list, 51);
    ASSERT_EQ(histogram.persistentLong[0], 0);
    EXPECT_EQ(list.OpenWithLong20(32853), 0);
    EXPECT_EQ(histogram.persistentLong[0], -1);
    EXPECT_FALSE(histogram.created);
    EXPECT_TRUE(slots.openProgId[histogram.slot].IsEmpty());
}

}  // namespace
