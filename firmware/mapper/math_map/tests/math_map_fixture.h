// Test support for the math area: the store started on the instrument's own
// definition, a mapper control of the test's own, the math block's bridge on a
// process whose queue the test reads, the area hooked up and run once in full as
// at power-up, commits that report chosen (parameter, element) pairs, and the
// block's fetch driven by the test, with each delivered environment applied to
// environment managers of the targets as their executors would apply it.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kept_for_good.h"
#include "dbf_source.h"
#include "mapper/mapper_control.h"
#include "mapper/mathmeas_map_ids.h"
#include "mapper/mathmeas_mapper.h"
#include "mapper_test_support.h"
#include "mathmeas/runtime/math_cpp_net_mgr.h"
#include "mathmeas/runtime/math_program_handles.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "mathmeas/runtime/math_runtime.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "platform/dl_lib.h"
#include "paramdb/dbms_client_name.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/isdb_facade.h"
#include "instrument_definition_source.h"
#include "store_test_support.h"

namespace mathtest {

inline const dbfgen::Definition& definition()
{
    static const dbfgen::Definition def = dbfgen::parseDefinition(storetest::instrumentDefinitionSource());
    return def;
}

// An enumerator's identifier by its name in the definition.
inline uint32_t enumIdOf(const std::string& name)
{
    for (const dbfgen::Enumerator& e : definition().enumerators)
        if (e.name == name)
            return e.id;
    ADD_FAILURE() << "no enumerator " << name;
    return 0;
}

class MathMapFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        storetest::writeFile(root.startupDir() + "/MvlScope.DBF", storetest::compile(storetest::instrumentDefinitionSource()));
        std::string dir = root.startupDir();
        store = std::make_unique<dbmsDbObject>(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
        ASSERT_EQ(store->dbmsStart(0x14000), 0);
        checkPoint.reset(IsdbFacade::createCheckPointFacade(store.get()));
        dbCheckPoint = checkPoint.get();
        DbmsInterfaceLibPtr = store.get();
        MapperControlPtr = control;

        if (dlopen("Rtl_Dll", _Vx_usr_arg_t{0}) == nullptr) {
            ASSERT_NE(dlReg("Rtl_Dll", 4), nullptr);
        }
        for (MathMeasEnvMgr*& e : envMgrs)
            e = createEnvMgr();
        mathCppNetMgrInit(process->pidCell());
        mathCppNetMgrHookup();
        MathMeasCreateMappingFcns = createMappingFcns();
        const int32_t before = control->numTransformers();
        MathMeasMapHookup();
        transformers = control->numTransformers() - before;
        runAll();
        powerUpIds = deliver();
    }

    void TearDown() override
    {
        MathMeasCreateMappingFcns = 1;
        for (MathMeasEnvMgr*& e : envMgrs)
            deleteEnvMgr(e);
        MapperControlPtr = nullptr;
        dbCheckPoint = nullptr;
        DbmsInterfaceLibPtr = nullptr;
    }

    virtual int32_t createMappingFcns() const { return 1; }

    // Working-area writes, as a client's set leaves them; commit() makes them the
    // committed values.
    template <typename T>
    void put(uint32_t id, int32_t elem, T value)
    {
        ASSERT_EQ(store->dbmsSetCurrentValue(0, id, &value, elem), 0) << std::hex << id << " " << elem;
    }
    void putBlock(uint32_t id, std::vector<uint8_t> bytes)
    {
        uint8_t none = 0;
        dbmsBlock block = {static_cast<int32_t>(bytes.size()), bytes.empty() ? &none : bytes.data()};
        ASSERT_EQ(store->dbmsSetCurrentValue(0, id, &block, -1), 0);
    }
    void commit(std::vector<CNotifyParamRecordType> reported)
    {
        std::memcpy(store->checkpointArea, store->workingArea, store->sizeOfRamDB);
        ASSERT_EQ(mapperControlChangeNotification(control, static_cast<int32_t>(reported.size()), reported.data()), 0);
        ASSERT_EQ(fwtest::runInTaskState([this] { control->executeMappingFunctions(); }, 30000), 0);
    }
    template <typename T>
    void set(uint32_t id, int32_t elem, T value)
    {
        put(id, elem, value);
        commit({{id, elem}});
    }
    void runAll()
    {
        ASSERT_EQ(fwtest::runInTaskState([this] { control->executeAllMappingFunctions(); }, 30000), 0);
    }

    // The math block's fetch, release and processing: the identifiers of the items
    // sent, the transaction identifier left out.
    std::vector<int32_t> deliver()
    {
        process->drain();
        std::vector<int32_t> all;
        cppNetMgrGetDataFromMapper(&TheMathCppNetMgr);
        for (const NetMgrSignal& s : process->drain()) {
            if (s.kind != NETMGR_SIG_DATA_ELEMENT_SENT)
                continue;
            all.push_back(s.identifier);
            cppNetMgrHandleDataElementSent(&TheMathCppNetMgr, s.identifier, s.size, s.data);
        }
        cppNetMgrAllDataReceived(&TheMathCppNetMgr);
        for (int32_t id : all)
            applyEnvironment(id);
        std::vector<int32_t> ids;
        for (int32_t id : all)
            if (id != 0)
                ids.push_back(id);
        return ids;
    }

    // The targets' environment managers: maths 0-3, measurement slots 4-12, the
    // histogram 13.
    const MathMeas_Environment& mathEnv(int32_t m) const { return mathEnvMgrEnvironment(envMgrs[m]); }
    const MathMeas_Environment& measEnv(int32_t k) const { return mathEnvMgrEnvironment(envMgrs[4 + k]); }
    const MathMeas_Environment& histoEnv() const { return mathEnvMgrEnvironment(envMgrs[13]); }
    // The block sees the target of program item id as one to run.
    static bool runs(int32_t id) { return fetchExecutorState(id) == 1; }

    void applyEnvironment(int32_t id)
    {
        auto apply = [&](int32_t first, int32_t count) {
            for (int32_t t = first; t < first + count; ++t) {
                setEnvironmentTransactionId(envMgrs[t], TheMathRtlDataList.getTransactionId());
                setupEnvironments(envMgrs[t], id, mathReceivedRecord(id));
            }
        };
        if (id == MATHMEAS_ENVIRONMENT_ITEM)
            apply(0, 14);
        else if (id == MATHMEAS_MATH_ENVIRONMENT_ITEM)
            apply(0, 4);
        else if (id == MATHMEAS_MEAS_ENVIRONMENT_ITEM)
            apply(4, 9);
        else if (id == MATHMEAS_HISTO_ENVIRONMENT_ITEM)
            apply(13, 1);
        else if (id >= MATHMEAS_MATH_SPECIFIC_ITEM && id < MATHMEAS_MATH_SPECIFIC_ITEM + 4)
            apply(id - MATHMEAS_MATH_SPECIFIC_ITEM, 1);
        else if (id >= MATHMEAS_MEAS_SPECIFIC_ITEM && id < MATHMEAS_MEAS_SPECIFIC_ITEM + 9)
            apply(4 + id - MATHMEAS_MEAS_SPECIFIC_ITEM, 1);
    }

    template <class Record>
    static Record& item(int32_t id)
    {
        return *static_cast<Record*>(TheMathMeasRtlDataList.retriveRtlDataElement(id)->getDataPtr());
    }
    template <class Record>
    static const Record& receivedRecord(int32_t id)
    {
        return *static_cast<const Record*>(mathReceivedRecord(id));
    }

    storetest::DataRoot root;
    std::unique_ptr<dbmsDbObject> store;
    std::unique_ptr<IsdbFacade> checkPoint;
    int32_t transformers = 0;
    std::vector<int32_t> powerUpIds;
    // Never freed, as in the firmware (list destructors assert).
    MapperControl* control = fwtest::keptForGood(new MapperControl(new ChangeNotifyRegistry(DBMS_CLIENT_MAPPER)));
    maptest::QueueOnlyNetMgr* process = fwtest::keptForGood(new maptest::QueueOnlyNetMgr());
    MathMeasEnvMgr* envMgrs[14] = {};
};

}  // namespace mathtest
