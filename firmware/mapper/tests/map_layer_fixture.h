// A map layer on a started store: the definition compiled into a data root, the
// check-point facade the transformers read, the mapper control, and the block's
// bridge posting to a net manager the test drains itself. Committed values are
// written straight into the store (no constraints); the reported pairs arm the
// transformers, and runs go in a kernel task.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kept_for_good.h"
#include "instrument_definition_source.h"
#include "mapper/downmap_helper.h"
#include "mapper/mapper_control.h"
#include "mapper_test_support.h"
#include "paramdb/dbms_client_name.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/isdb_facade.h"
#include "platform/tests/run_in_task.h"
#include "store_test_support.h"

namespace maptest {

class MapLayerFixture : public ::testing::Test {
protected:
    // Starts the store on the compiled source and points the firmware at it.
    void startStore(const std::string& source = storetest::instrumentDefinitionSource())
    {
        storetest::writeFile(root.startupDir() + "/MvlScope.DBF", storetest::compile(source));
        const std::string dir = root.startupDir();
        store = std::make_unique<dbmsDbObject>(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
        ASSERT_EQ(store->dbmsStart(0x14000), 0);
        checkPoint.reset(IsdbFacade::createCheckPointFacade(store.get()));
        dbCheckPoint = checkPoint.get();
        DbmsInterfaceLibPtr = store.get();
        MapperControlPtr = control;
    }

    // The block's list posts through the recording bridge; the down-map helper
    // counts the entries the layers make on it.
    void connect(MapperRtlDataList& blockList)
    {
        list = &blockList;
        bridge->initCppNetMgr(process->pidCell());
        list->registerCppNetMgr(bridge);
        downmapHelper = fwtest::keptForGood(new DownmapHelper(*list));
    }

    void TearDown() override
    {
        downmapHelper = nullptr;
        MapperControlPtr = nullptr;
        dbCheckPoint = nullptr;
        DbmsInterfaceLibPtr = nullptr;
    }

    template <typename T>
    void put(uint32_t id, T value, int32_t elem = -1)
    {
        ASSERT_EQ(store->dbmsSetCurrentValue(0, id, &value, elem), 0) << std::hex << id << " " << elem;
    }

    // The full run of every mapping function; 0, else the stopped task's state.
    int runAll()
    {
        return fwtest::runInTaskState([this] { control->executeAllMappingFunctions(); }, 30000);
    }

    // Commits the working values, reports the pairs (sorted, as the notifier hands
    // them) and runs what they armed; 0 when the run went through, else the stopped
    // task's state.
    int commit(std::vector<CNotifyParamRecordType> reported)
    {
        std::sort(reported.begin(), reported.end(), [](const CNotifyParamRecordType& a, const CNotifyParamRecordType& b) {
            return a.paramId != b.paramId ? a.paramId < b.paramId : a.elem < b.elem;
        });
        std::memcpy(store->checkpointArea, store->workingArea, store->sizeOfRamDB);
        EXPECT_EQ(mapperControlChangeNotification(control, static_cast<int32_t>(reported.size()), reported.data()), 0);
        return fwtest::runInTaskState([this] { control->executeMappingFunctions(); }, 30000);
    }

    // The block's fetch: the items sent, without the transaction identifier.
    std::set<int32_t> fetch()
    {
        list->getData();
        list->allDataReceived();
        std::set<int32_t> sent;
        for (const NetMgrSignal& s : process->drain())
            if (s.kind == NETMGR_SIG_DATA_ELEMENT_SENT && s.identifier != 0)
                sent.insert(s.identifier);
        return sent;
    }

    // The members of an aggregate as the definition gathers them, sorted.
    std::vector<std::pair<uint32_t, int32_t>> members(uint32_t aggregate)
    {
        dbmsRWAggType agg{};
        EXPECT_EQ(store->dbmsGetAggregateList(0, aggregate, &agg, -1), 0);
        std::vector<std::pair<uint32_t, int32_t>> out;
        for (int32_t i = 0; i < agg.memberCount; ++i)
            out.emplace_back(agg.members[i].paramId, agg.members[i].elem);
        std::sort(out.begin(), out.end());
        return out;
    }

    storetest::DataRoot root;
    std::unique_ptr<dbmsDbObject> store;
    std::unique_ptr<IsdbFacade> checkPoint;
    // Never freed, as in the firmware (list destructors assert).
    MapperControl* control = fwtest::keptForGood(new MapperControl(new ChangeNotifyRegistry(DBMS_CLIENT_MAPPER)));
    MapperRtlDataList* list = nullptr;
    QueueOnlyNetMgr* process = fwtest::keptForGood(new QueueOnlyNetMgr());
    RecordingCppNetMgr* bridge = fwtest::keptForGood(new RecordingCppNetMgr());
};

}  // namespace maptest
