// Test support for the trace, vertical-limit, mask drawing and mask test layers: the
// store started on the instrument's own definition, a mapper control with a display
// list, the acquisition-mode layer and these layers hooked up and run once in full
// as at power-up, and commits that report chosen (parameter, element) pairs and run
// the armed mapping functions in a kernel task.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kept_for_good.h"
#include "dbf_source.h"
#include "display/records/dsy_acq_mode_record.h"
#include "display/records/dsy_autoset_record.h"
#include "display/records/dsy_global_modes_record.h"
#include "display/records/dsy_mask_boundary_record.h"
#include "display/records/dsy_mask_define_record.h"
#include "display/records/dsy_trace_record.h"
#include "display/records/dsy_trace_vlimit_record.h"
#include "display/records/dsy_user_palette_record.h"
#include "display/records/mask_test_mode_record.h"
#include "mapper/dsy_map_layers.h"
#include "mapper/dsy_mask_draw_mapper.h"
#include "mapper/dsy_trace_mapper.h"
#include "mapper/mapper_control.h"
#include "mapper/mask_test_mapper.h"
#include "mapper_test_support.h"
#include "paramdb/dbms_client_name.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/isdb_facade.h"
#include "store_test_support.h"
#include "mvl_test_paths.h"

namespace dsytest {

inline std::string definitionSource()
{
    std::ifstream in(MVL_DBDEF_SOURCE);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline const dbfgen::Definition& definition()
{
    static const dbfgen::Definition def = dbfgen::parseDefinition(definitionSource());
    return def;
}

// An enumerator's identifier by its name in the definition (0 when it has none).
inline uint32_t enumId(const std::string& name)
{
    for (const dbfgen::Enumerator& e : definition().enumerators)
        if (e.name == name)
            return e.id;
    ADD_FAILURE() << "no enumerator " << name;
    return 0;
}

class DsyLayerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        storetest::writeFile(root.startupDir() + "/MvlScope.DBF", storetest::compile(definitionSource()));
        std::string dir = root.startupDir();
        store = std::make_unique<dbmsDbObject>(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
        ASSERT_EQ(store->dbmsStart(0x14000), 0);
        checkPoint.reset(IsdbFacade::createCheckPointFacade(store.get()));
        dbCheckPoint = checkPoint.get();
        DbmsInterfaceLibPtr = store.get();

        MapperControlPtr = control;
        bridge->initCppNetMgr(process->pidCell());
        list->registerCppNetMgr(bridge);
        dsyAcqModeMapHookup(*list);   // the trace layer ORs its bit into this record
        int32_t before = control->numTransformers();
        for (auto hookup : {&dsyTraceMapHookup, &dsyTraceVLimitMapHookup, &dsyMaskDrawMapHookup, &maskTestMapHookup}) {
            hookup(*list);
            transformersAdded.push_back(control->numTransformers() - before);
            before = control->numTransformers();
        }
        runAll();
        fetch();
    }

    void TearDown() override
    {
        MapperControlPtr = nullptr;
        dbCheckPoint = nullptr;
        DbmsInterfaceLibPtr = nullptr;
    }

    // Working-area writes; commit() makes them the committed values.
    template <typename T>
    void put(uint32_t id, int32_t elem, T value)
    {
        ASSERT_EQ(store->dbmsSetCurrentValue(0, id, &value, elem), 0) << std::hex << id << " " << elem;
    }
    void putBlock(uint32_t id, int32_t elem, std::vector<uint8_t> bytes)
    {
        uint8_t none = 0;   // an empty block still names its bytes
        dbmsBlock block = {static_cast<int32_t>(bytes.size()), bytes.empty() ? &none : bytes.data()};
        ASSERT_EQ(store->dbmsSetCurrentValue(0, id, &block, elem), 0);
    }
    void putString(uint32_t id, const char* text)
    {
        dbmsNString s = {};
        s.fillWith(text);
        ASSERT_EQ(store->dbmsSetCurrentValue(0, id, &s, -1), 0);
    }

    // Commits the working values and runs the transformers of the reported pairs.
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

    // The display block's fetch: the identifiers of the items sent (the transaction
    // identifier left out); their changed marks are cleared.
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

    storetest::DataRoot root;
    std::unique_ptr<dbmsDbObject> store;
    std::unique_ptr<IsdbFacade> checkPoint;
    std::vector<int32_t> transformersAdded;   // per hookup, in the order above
    // Never freed, as in the firmware (list destructors assert).
    MapperControl* control = fwtest::keptForGood(new MapperControl(new ChangeNotifyRegistry(DBMS_CLIENT_MAPPER)));
    MapperRtlDataList* list = fwtest::keptForGood(new MapperRtlDataList());
    maptest::QueueOnlyNetMgr* process = fwtest::keptForGood(new maptest::QueueOnlyNetMgr());
    maptest::RecordingCppNetMgr* bridge = fwtest::keptForGood(new maptest::RecordingCppNetMgr());
};

}  // namespace dsytest
