// A mapping run as the mapper makes one: under the list lock, a new transaction,
// the test's writes, the changed items opened and the consumers notified; returns
// once the block has fetched the batch (its notify count back to 0), so that a
// later run is a transmission of its own.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "mapper/rtl_data.h"
#include "platform/tests/run_in_task.h"
#include "taskLib.h"

namespace exectest {

inline bool mappingRun(MapperRtlDataList& list, uint64_t transactionId, const std::vector<int32_t>& changed,
                       const std::function<void()>& write = {})
{
    return fwtest::runInTask([&] {
        list.lock();
        list.updateTransactionId(transactionId);
        if (write)
            write();
        for (int32_t id : changed)
            list.openDataForWrite(id);
        list.consumeChanges();
        list.unlock();
        for (;;) {
            list.lock();
            const bool fetched = list.getNotifyCount() == 0;
            list.unlock();
            if (fetched)
                break;
            taskDelay(0);   // the test clock may stand still
        }
    }, 20000);
}

}  // namespace exectest
