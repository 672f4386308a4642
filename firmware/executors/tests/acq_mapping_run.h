// The acquisition block's mapping runs as the acquisition executor tests play them:
// the test's items written under the block's list lock with a transaction of the
// test's own, then a wait until the executor's pass has applied the batch. A
// consumer function the test registers last in the block's pass (`notePass`) tells
// which transaction the pass applied.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "acq_slot_reader.h"
#include "mapper/acq_rtl_data.h"
#include "mapper/block_mapper_lists.h"
#include "mapper/cpp_net_mgr.h"

namespace acqtest {

// The transaction of the last mapping run.
inline uint64_t transaction = 0x1000;
// The transaction the block's last pass applied.
inline std::atomic<uint64_t> lastPass{0};

inline void notePass() { lastPass = getAcqTransactionId(); }

// One mapping run writing the items named, as the mapper ends it; returns its
// transaction id at once, whatever the block does with it.
inline uint64_t publishMappingRun(std::initializer_list<int32_t> items, const std::function<void()>& write)
{
    MapperRtlDataList& list = AcqMapperRtlDataList;
    list.lock();
    write();
    for (int32_t id : items)
        list.openDataForWrite(id);
    list.updateTransactionId(++transaction);
    const uint64_t id = transaction;
    list.consumeChanges();   // under the lock, as the mapper's run ends
    list.unlock();
    return id;
}

// One mapping run writing the items named; returns its transaction id once the
// executor has applied the batch. Without an executor no consumer function runs:
// the net manager's completion alone then counts.
inline uint64_t mappingRun(std::initializer_list<int32_t> items, const std::function<void()>& write = [] {},
                           bool executorRuns = true)
{
    const uint64_t id = publishMappingRun(items, write);
    EXPECT_TRUE(eventually([id, executorRuns] {
        return (executorRuns ? lastPass.load() : getAcqTransactionId()) == id &&
               TheAcqConsFuncDataDispatcher.getResetLevel() == RTL_RESET_ASYNC;
    })) << "batch " << id << " not applied";
    return id;
}

}  // namespace acqtest
