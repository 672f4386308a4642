// The store started from the instrument's own generated definition: every
// parameter element resolves, and the shell command prints a definition.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/dbms_param_print.h"
#include "paramdb/dbms_status.h"
#include "paramdb/dbms_value_types.h"
#include "shellSym.h"
#include "instrument_definition_store.h"
#include "store_test_support.h"

using namespace storetest;

namespace {

using FullDefinition = InstrumentDefinitionStore;

}  // namespace

TEST_F(FullDefinition, EveryParameterElementResolves)
{
    EXPECT_EQ(store->paramHashTable.size(), 1119u);
    EXPECT_EQ(store->enumHashTable.size(), 962u);
    for (const dbmsHashEntryType& e : store->paramHashTable) {
        int32_t count = 0;
        ASSERT_EQ(store->dbmsGetArrayNumElems(e.hashId, &count), 0) << std::hex << e.hashId;
        for (int32_t elem = count < 0 ? -1 : 0; elem < (count < 0 ? 0 : count); ++elem) {
            dbmsParameterHeaderType header;
            ASSERT_EQ(store->dbmsGetParameterHeaderInfo(e.hashId, elem, &header), 0)
                << std::hex << e.hashId << " " << std::dec << elem;
        }
        dbmsDbIdType hash = 0;
        store->dbmsDbmsIdLookup(e.nativeId, &hash);
        EXPECT_EQ(hash, e.hashId);
    }
    for (const dbmsHashEntryType& e : store->enumHashTable) {
        dbmsDbIdType native = 0;
        ASSERT_EQ(store->dbmsHashLookup(e.hashId, &native), 0);
        EXPECT_EQ(native, e.nativeId);
    }
}

TEST_F(FullDefinition, ShellCommandPrintsADefinition)
{
    const ShellSym* sym = shellSymFind("dbmsShowParam");
    ASSERT_NE(sym, nullptr);
    ASSERT_NE(sym->invoke, nullptr);
    EXPECT_EQ(sym->address, reinterpret_cast<void*>(&dbmsShowParam));
    DbmsInterfaceLibPtr = store.get();

    ShellValue id;
    id.i = 0x4058;   // acqMgr_acqCount
    ShellValue result;
    testing::internal::CaptureStdout();
    sym->invoke(sym->address, {id}, &result);
    std::string out = testing::internal::GetCapturedStdout();
    DbmsInterfaceLibPtr = nullptr;

    EXPECT_EQ(result.i, 0);
    EXPECT_NE(out.find("Acquisition Count: paramId 0x00004058"), std::string::npos) << out;
    EXPECT_NE(out.find("long long, scalar"), std::string::npos) << out;
    EXPECT_NE(out.find("value 0 range 0 .. 9223372036854775807"), std::string::npos) << out;

    // An identifier the store does not know.
    testing::internal::CaptureStdout();
    id.i = 0x7FFFC054;
    sym->invoke(sym->address, {id}, &result);
    DbmsInterfaceLibPtr = nullptr;
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result.i, 1);
}

TEST_F(FullDefinition, DebugDump)
{
    testing::internal::CaptureStdout();
    dbmsDumpDbms(store.get());
    std::string out = testing::internal::GetCapturedStdout();
    const std::string rule59(59, '=');
    EXPECT_EQ(out.rfind("\n" + rule59 + "\nDatabases:\n" + std::string(10, '=') + "\n", 0), 0u) << out;
    for (const std::string& line :
         {std::string("databaseSignature: MVLSCOPE databaseID MvlScope\n"),
          "factoryDbFilename: " + root.startupDir() + "/MvlScope.DBF\n",
          std::string("currValNewFilename: /nvram/Qrs5100.CVN\n"),
          std::string("Setup #9 Exists: 0 Filename: C:\\vxBoot/Qrs9.DBS\n"),
          std::string("dbmsVersion: 1.0.1\n"), std::string("dbInitialized: 1 dbStarted: 1\n"),
          std::string("\n(use DbgPrintRegistry to view)\n"),
          std::string("currentCmdInProgress: 1\n")})
        EXPECT_NE(out.find(line), std::string::npos) << line;
}

// The trigger system's selectors stop the executor's task on a code outside their
// trees, so the settings that drive them hold exactly those codes: the store
// refuses any other (nothing stored) and takes every listed one.
TEST_F(FullDefinition, TriggerSelectorSettingsTakeOnlyTheCodesOfTheirTrees)
{
    struct Case {
        const char* name;
        uint32_t param;
        std::vector<uint32_t> listed;
        uint32_t foreign;
    } cases[] = {
        {"trigMgr_mainPulseTriggerClass", 0x00DC0070,
         {0x008C8004, 0x008F0004, 0x00910004, 0x0093C004, 0x00B60004}, 0x008C0004 /* TRIGedge */},
        {"trigMgr_commSource", 0x01B64070, {0x00448004, 0x0044C004, 0x00450004, 0x00454004}, 0x0001C004 /* AUX */},
        {"trigMgr_commSourceType", 0x01B68070, {0x012D0004, 0x012CC004, 0x012D8004}, 0x00E64004 /* AMI */},
        {"trigMgr_mainCommTriggerClass", 0x01A840F0, {0x00E64004, 0x00E70004, 0x00E80004, 0x00E78004},
         0x00268004 /* ON */},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const dbmsDbIdType param = c.param;
        for (uint32_t code : c.listed) {
            dbmsInOutCurrValueDataType v;
            v.enumValue = code;
            EXPECT_EQ(store->dbmsSet(0, param, &v, -1), 0) << std::hex << code;
        }
        uint32_t before = 0;
        ASSERT_EQ(store->dbmsGetCurrentValue(0, param, &before, -1), 0);
        dbmsInOutCurrValueDataType v;
        v.enumValue = c.foreign;
        EXPECT_NE(store->dbmsSet(0, param, &v, -1), 0);
        EXPECT_EQ(store->exitStatus, DBMS_ENUM_NOT_IN_LIST);
        uint32_t after = 0;
        ASSERT_EQ(store->dbmsGetCurrentValue(0, param, &after, -1), 0);
        EXPECT_EQ(after, before);
    }
}
