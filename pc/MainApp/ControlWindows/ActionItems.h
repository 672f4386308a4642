// The action list: one polymorphic item per control-window table row, in table
// order (the menu add-ons append theirs after them), and every way of opening a
// control window through it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "mfc/string.h"

class LwWinActItem;

class ActionItem {
public:
    ActionItem() = default;
    ActionItem(const ActionItem&) = delete;
    ActionItem& operator=(const ActionItem&) = delete;
    virtual ~ActionItem() = default;
    // Runs the action; nonzero when it ran.
    virtual int Execute(bool applyStart) = 0;
    // Creates the window (window items only).
    virtual int Open() { return 0; }
    // The window item's ProgID and strip button ("" and 0 for other kinds).
    virtual const char* ProgId() const { return ""; }
    virtual int32_t ButtonId() const { return 0; }
    // Whether Execute can do what the item is for: a table item only once the
    // control its ProgID names is registered.
    virtual bool Available() const { return true; }

    int32_t commandId = 0;
    // Table items: the placement (1 or 2); 0 for plain command items.
    int32_t kind = 0;
};

class ActionItemList {
public:
    // Builds the items of the control-window table.
    ActionItemList();
    ~ActionItemList();
    ActionItemList(const ActionItemList&) = delete;
    ActionItemList& operator=(const ActionItemList&) = delete;

    // The view's list, null when there is none.
    static ActionItemList* Current();

    int FindByCommand(int32_t command) const;
    int FindByProgId(const char* progId) const;
    int FindByButton(int32_t button) const;
    LwWinActItem* FindStripItem(int32_t command) const;

    // False for a missing item and for one whose control is not registered.
    bool IsAvailable(int index) const;

    int OpenByButton(int32_t button);
    int OpenByCommand(int32_t command);
    int OpenByProgId(const char* progId, bool applyStart);
    void OpenLinked(int sourceId, const char* progId, int32_t linkKind);
    int HasCursorWindow();
    // An add-on's command: runs the item, then waits for the external application.
    int ExecuteByCommand(int32_t command);
    // Opens the command's window with 20 as its first start value just this once.
    int OpenWithLong20(int32_t command);

    void Append(std::unique_ptr<ActionItem> item) { m_items.push_back(std::move(item)); }
    ActionItem* At(int index) const;
    int Count() const { return static_cast<int>(m_items.size()); }

private:
    std::vector<std::unique_ptr<ActionItem>> m_items;
};
