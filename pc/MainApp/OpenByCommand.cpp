/*
 * Passes requests for windows and menu add-ons on to the current action list. The list is fetched
 * anew on each call and never kept, and without one each request answers FALSE.
 */
#include "OpenByCommand.h"

#include "ActionItems.h"

BOOL OpenByCommand(UINT command)
{
    ActionItemList* list = ActionItemList::Current();
    return list && list->OpenByCommand(static_cast<int32_t>(command)) ? TRUE : FALSE;
}

BOOL OpenByButton(UINT button)
{
    ActionItemList* list = ActionItemList::Current();
    return list && list->OpenByButton(static_cast<int32_t>(button)) ? TRUE : FALSE;
}

BOOL ButtonWindowInstalled(UINT button)
{
    ActionItemList* list = ActionItemList::Current();
    // The entry found for the button goes straight to IsAvailable, which decides the answer;
    // nothing is opened.
    return list && list->IsAvailable(list->FindByButton(static_cast<int32_t>(button))) ? TRUE : FALSE;
}

BOOL OpenByProgId(const char* progId, int applyStart)
{
    ActionItemList* list = ActionItemList::Current();
    return list && list->OpenByProgId(progId, applyStart != 0) ? TRUE : FALSE;
}

BOOL ExecuteByCommand(UINT command)
{
    ActionItemList* list = ActionItemList::Current();
    return list && list->ExecuteByCommand(static_cast<int32_t>(command)) ? TRUE : FALSE;
}
