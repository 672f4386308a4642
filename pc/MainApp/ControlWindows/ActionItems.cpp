/*
 * Builds one item for each row of the control-window table and finds items again by command,
 * ProgID or strip button. The finders give the first match in list order, or -1 or null. The open
 * calls turn their key into an index and pass it with the list to the current ControlWindowSlots,
 * which does the opening. ExecuteByCommand runs the item itself instead. The newest list is the
 * one Current returns.
 */
#include "ActionItems.h"

#include <cstring>

#include "ControlWindowSlots.h"
#include "ControlWindowTable.h"
#include "FrameCommands.h"
#include "WinActItems.h"
#include "entry_points.h"
#include "ostrivel.h"
#include "param_base.h"

namespace {
ActionItemList* s_actionList = nullptr;
}

ActionItemList::ActionItemList()
{
    // The table has no count: the row with PlacementEnd closes it and must stay last.
    for (const ControlWindowEntry* row = kControlWindowTable; row->placement != PlacementEnd; ++row) {
        std::unique_ptr<WinActItem> item;
        if (row->placement == PlacementStrip)
            item = std::make_unique<LwWinActItem>();
        else
            item = std::make_unique<LwRtWinActItem>();
        item->Init(row->progId, row->commandId, row->buttonId);
        for (int k = 0; k < 4; ++k)
            item->persistentLong[k] = row->persistentLong[k];
        m_items.push_back(std::move(item));
    }
    s_actionList = this;
}

ActionItemList::~ActionItemList()
{
    // A list built later has already taken the pointer over, and deleting the older one must not
    // clear it.
    if (s_actionList == this)
        s_actionList = nullptr;
}

ActionItemList* ActionItemList::Current() { return s_actionList; }

ActionItem* ActionItemList::At(int index) const
{
    // The range check lets callers pass a finder's -1 straight in and get null back.
    return index >= 0 && index < Count() ? m_items[static_cast<size_t>(index)].get() : nullptr;
}

int ActionItemList::FindByCommand(int32_t command) const
{
    // Items of kind 0 match here too, unlike in the ProgID and button searches.
    for (int i = 0; i < Count(); ++i)
        if (m_items[static_cast<size_t>(i)]->commandId == command)
            return i;
    return -1;
}

int ActionItemList::FindByProgId(const char* progId) const
{
    for (int i = 0; i < Count(); ++i) {
        const ActionItem& item = *m_items[static_cast<size_t>(i)];
        // Items of kind 0 answer "" by default, so without the kind test an empty or null ProgID
        // would match one.
        if (item.kind != 0 && std::strcmp(item.ProgId(), progId ? progId : "") == 0)
            return i;
    }
    return -1;
}

int ActionItemList::FindByButton(int32_t button) const
{
    for (int i = 0; i < Count(); ++i) {
        const ActionItem& item = *m_items[static_cast<size_t>(i)];
        // The same goes for button 0, the default answer of items without a button.
        if (item.kind != 0 && item.ButtonId() == button)
            return i;
    }
    return -1;
}

LwWinActItem* ActionItemList::FindStripItem(int32_t command) const
{
    for (const auto& item : m_items)
        if (item->kind == 1 && item->commandId == command)
            if (auto* strip = dynamic_cast<LwWinActItem*>(item.get()))
                return strip;
    return nullptr;
}

bool ActionItemList::IsAvailable(int index) const
{
    const ActionItem* item = At(index);
    return item && item->Available();
}

int ActionItemList::OpenByButton(int32_t button)
{
    const int index = FindByButton(button);
    ControlWindowSlots* slots = ControlWindowSlots::Current();
    return index >= 0 && slots ? slots->OpenTableRow(*this, index) : 0;
}

int ActionItemList::OpenByCommand(int32_t command)
{
    const int index = FindByCommand(command);
    ControlWindowSlots* slots = ControlWindowSlots::Current();
    return index >= 0 && slots ? slots->OpenTableRow(*this, index) : 0;
}

int ActionItemList::OpenByProgId(const char* progId, bool applyStart)
{
    const int index = FindByProgId(progId);
    if (index < 0)
        return 0;
    ControlWindowSlots* slots = ControlWindowSlots::Current();
    // A known ProgID gives 1 when there are no slots, where opening by button or command gives 0.
    return slots ? slots->OpenRow(*this, index, applyStart) : 1;
}

void ActionItemList::OpenLinked(int sourceId, const char* progId, int32_t linkKind)
{
    if (ControlWindowSlots* slots = ControlWindowSlots::Current())
        slots->OpenLinked(*this, sourceId, progId, linkKind);
}

int ActionItemList::HasCursorWindow()
{
    ControlWindowSlots* slots = ControlWindowSlots::Current();
    return slots ? slots->HasCursorWindow() : 0;
}

int ActionItemList::ExecuteByCommand(int32_t command)
{
    ActionItem* item = At(FindByCommand(command));
    if (!item)
        return 0;
    // The wait follows only an Execute that ran. Its outcome is not passed on: the result is 1 for
    // any item found.
    if (item->Execute(true)) {
        // The add-on's application reports itself running through the instrument.
        std::unique_ptr<CParamBase> state(CreateParam("extAppMgr_extensionAppState", "", 3));
        // Without the parameter there is nothing to wait on. Otherwise it is disconnected before
        // the pointer deletes it.
        if (state) {
            WaitForValue(state.get(), ENUM_EXTAPPrunning, 20000);
            state->Disconnect();
        }
    }
    return 1;
}

int ActionItemList::OpenWithLong20(int32_t command)
{
    const int index = FindByCommand(command);
    // Index 0 is refused as a miss is.
    if (index == 0 || index == -1)
        return 0;
    // Plain command items have no start values, so the cast turns them away with 0.
    auto* item = dynamic_cast<WinActItem*>(At(index));
    if (!item)
        return 0;
    // Set before the call because OpenTableRow gets just the list and the index. Afterwards the
    // value is -1, whether or not a window opened.
    item->persistentLong[0] = 20;
    ControlWindowSlots* slots = ControlWindowSlots::Current();
    const int result = slots ? slots->OpenTableRow(*this, index) : 0;
    item->persistentLong[0] = -1;
    return result;
}
