/*
 * Keeps the changed pairs in one dictionary: single entries and arrays are added by the same path,
 * and reading them out leaves the dictionary filled until clearList.
 */
#include "paramdb/change_list.h"

void TmgrParameterChangeList::addEntry(const dbmsParameterChangeListType* entry)
{
    pairs.add(entry->paramId, entry->elem);
}

void TmgrParameterChangeList::addEntries(int32_t count, const dbmsParameterChangeListType* records)
{
    for (int32_t i = 0; i < count; ++i)
        addEntry(&records[i]);
}

void TmgrParameterChangeList::clearList()
{
    pairs.clear();
}

int32_t TmgrParameterChangeList::getListSize() const
{
    return pairs.numPairs();
}

void TmgrParameterChangeList::getEntries(dbmsParameterChangeNoticeType* out) const
{
    pairs.getPairs(out);
}
