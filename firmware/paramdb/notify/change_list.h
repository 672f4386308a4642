// The transaction's change list: every (parameter, element) pair a transaction
// changed, each once. Filled by the constraint manager, delivered and cleared by
// the transaction manager; all of it happens in the "tmgr" task, so no lock.
#pragma once
#include <cstdint>

#include "paramdb/change_notify_records.h"
#include "paramdb/param_elem_dictionary.h"

class TmgrParameterChangeList {
public:
    TmgrParameterChangeList() = default;

    void addEntry(const dbmsParameterChangeListType* entry);
    void addEntries(int32_t count, const dbmsParameterChangeListType* records);
    void clearList();
    // Number of pairs.
    int32_t getListSize() const;
    // out holds getListSize() records; the order carries no meaning.
    void getEntries(dbmsParameterChangeNoticeType* out) const;

private:
    ParamElemDictionary pairs;
};
