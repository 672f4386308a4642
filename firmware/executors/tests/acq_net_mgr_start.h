// The acquisition block's net manager started as the board starts it, for the
// executor tests: the test's items on the mapper's list, init and hookup, the
// test's `notePass` registered last in the block's pass, then start-up.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "acq_mapping_run.h"
#include "acquisition/acq_engine.h"
#include "acquisition/horiz_records.h"
#include "exec_test_support.h"
#include "executive/signal_ids.h"
#include "executors/acquisition/acq_net_mgr_process.h"
#include "mapper/acq_rtl_data.h"

namespace acqtest {

struct MapperItem {
    int32_t id;
    void* data;
    int32_t size;
};

// Fatal failures end the caller's set-up (check with ASSERT_NO_FATAL_FAILURE).
// `awaitAfterStartup` is a process the start-up reaches before the net manager ends it.
inline void startAcqNetMgr(std::initializer_list<MapperItem> items, SDL_PId* netMgrOut = nullptr,
                           SDL_PId awaitAfterStartup = SDL_NULL)
{
    MapperRtlDataList& list = AcqMapperRtlDataList;
    std::vector<int32_t> ids;
    for (const MapperItem& item : items) {
        list.addRtlData(*new MapperRtlData(item.id, item.data, item.size));
        ids.push_back(item.id);
    }
    const SDL_PId netMgr = xCreate(nullptr, &aAcqNetMgrSet);
    if (netMgrOut != nullptr)
        *netMgrOut = netMgr;
    exectest::sendFromEnv(netMgr, sig::systemInit);
    exectest::sendFromEnv(netMgr, sig::systemHookup);
    // The init phase builds the block's list in place and the hookup registers its
    // consumer functions in the net manager's task: look only once both are over.
    ASSERT_EQ(xAwaitTransitions(netMgr), OK);
    ASSERT_TRUE(eventually([] { return TheAcqRtlDataList.findIndexUsingId(HORIZ_FRAME_COUNT_ITEM) >= 0; }));
    TheAcqConsFuncDataDispatcher.addConsFunc(8, ids.data(), static_cast<int32_t>(ids.size()),
                                             new ConsFuncObject(&notePass));
    list.registerCppNetMgr(&TheAcqCppNetMgr);   // as the mapper area's hookup does
    exectest::sendFromEnv(netMgr, sig::systemStartup);
    ASSERT_TRUE(eventually([] { return acqLocalWfmHeader[3].header != nullptr; }));
    if (awaitAfterStartup != SDL_NULL) {
        ASSERT_EQ(xAwaitTransitions(awaitAfterStartup), OK);
    }
    ASSERT_EQ(xAwaitTransitions(netMgr), OK);
}

}  // namespace acqtest
