// The database object's look-ups over the notification registries and the
// definition's aggregate-notification and change-list tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "paramdb/dbms_byte_order.h"
#include "paramdb/dbms_db_object.h"
#include "small_definition.h"
#include "store_test_support.h"

using namespace storetest;

namespace {

class NotifyLookups : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeFile(root.startupDir() + "/MvlScope.DBF", compile(smallDefinition()));
        std::string dir = root.startupDir();
        store = std::make_unique<dbmsDbObject>(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
        ASSERT_EQ(store->dbmsStart(0x14000), 0);
    }

    std::vector<uint32_t> clientsOf(uint32_t paramId, int32_t elem)
    {
        int32_t n = -1;
        uint32_t* clients = reinterpret_cast<uint32_t*>(1);
        EXPECT_EQ(store->dbmsGetClientsToNotify(0, paramId, &n, &clients, elem), 0);
        std::vector<uint32_t> out(clients, clients + n);
        if (n == 0) {
            EXPECT_EQ(clients, nullptr);
        }
        std::free(clients);
        return out;
    }

    std::vector<uint32_t> aggregatesOf(uint32_t paramId, int32_t elem)
    {
        int32_t n = -1;
        uint32_t* list = reinterpret_cast<uint32_t*>(1);
        EXPECT_EQ(store->dbmsGetAggregatesToNotify(0, paramId, &n, &list, elem), 0);
        EXPECT_EQ(store->currentCmdInProgress, 52);
        std::vector<uint32_t> out(list, list + n);
        if (n == 0) {
            EXPECT_EQ(list, nullptr);
        }
        std::free(list);
        return out;
    }

    DataRoot root;
    std::unique_ptr<dbmsDbObject> store;
};

}  // namespace

TEST_F(NotifyLookups, ClientsToNotifyInRegistryListOrder)
{
    EXPECT_EQ(clientsOf(kState, -1), (std::vector<uint32_t>{0x18000}));
    EXPECT_TRUE(clientsOf(kState, 0).empty());
    EXPECT_TRUE(clientsOf(kLevel, -1).empty());

    store->gpibRegistry->registerParameter(kLevel, -1);
    store->mapperRegistry->registerParameter(kLevel, -1);
    store->uiRegistry->registerParameter(kLevel, -1);
    EXPECT_EQ(clientsOf(kLevel, -1), (std::vector<uint32_t>{0xC000, 0x18000, 0x8000}));

    // Room for five; a sixth registry holding the pair stops the task.
    ChangeNotifyRegistry extra[3] = {ChangeNotifyRegistry(0x4000), ChangeNotifyRegistry(0x10000),
                                     ChangeNotifyRegistry(0x14000)};
    for (ChangeNotifyRegistry& r : extra) {
        r.registerParameter(kLevel, -1);
        cnotAddRegistry(&r);
    }
    extra[2].unregisterParameter(kLevel, -1);
    EXPECT_EQ(clientsOf(kLevel, -1).size(), 5u);
    extra[2].registerParameter(kLevel, -1);
    LogCapture log;
    int32_t n = 0;
    uint32_t* clients = nullptr;
    EXPECT_EQ(runInTask([&] { store->dbmsGetClientsToNotify(0, kLevel, &n, &clients, -1); }), 1);
    bool found = false;
    for (const std::string& l : log.lines())
        found = found || l.find("*numberOfClients < 5") != std::string::npos;
    EXPECT_TRUE(found);
    std::free(clients);
}

TEST_F(NotifyLookups, ParametersNotifyingAClientByClientNumber)
{
    store->uiRegistry->registerParameter(kArray, 2);
    struct Case {
        uint32_t client;
        int32_t count;
    } cases[] = {{0x18000, 2}, {0x18000 | (9u << 2), 2}, {0xC000, 0}, {0x4000, 0}};
    for (const Case& c : cases) {
        int32_t count = -1;
        dbmsParameterChangeNoticeType* list = reinterpret_cast<dbmsParameterChangeNoticeType*>(1);
        EXPECT_EQ(store->dbmsGetParametersNotifyingClient(0, c.client, &count, &list), 0);
        ASSERT_EQ(count, c.count) << std::hex << c.client;
        if (count == 0) {
            EXPECT_EQ(list, nullptr);
            continue;
        }
        std::vector<std::pair<uint32_t, int32_t>> pairs;
        for (int32_t i = 0; i < count; ++i)
            pairs.push_back({list[i].paramId, list[i].elem});
        std::sort(pairs.begin(), pairs.end());
        EXPECT_EQ(pairs, (std::vector<std::pair<uint32_t, int32_t>>{{kArray, 2}, {kState, -1}}));
        std::free(list);
    }
}

TEST_F(NotifyLookups, AggregatesNamingAnElement)
{
    // test_group names test_level and element 2 of test_array.
    EXPECT_EQ(aggregatesOf(kLevel, -1), (std::vector<uint32_t>{kGroup}));
    EXPECT_EQ(aggregatesOf(kArray, 2), (std::vector<uint32_t>{kGroup}));
    EXPECT_TRUE(aggregatesOf(kArray, 1).empty());
    EXPECT_TRUE(aggregatesOf(kCount, -1).empty());

    // The header look-up's failure is passed on.
    int32_t n = -1;
    uint32_t* list = nullptr;
    EXPECT_EQ(store->dbmsGetAggregatesToNotify(0, 0x00020054, &n, &list, -1), 1);
    EXPECT_EQ(store->exitStatus, -111);
    EXPECT_EQ(store->dbmsGetAggregatesToNotify(0, kArray, &n, &list, 4), 1);
    EXPECT_EQ(store->exitStatus, -109);
    EXPECT_EQ(list, nullptr);
}

TEST_F(NotifyLookups, DefinitionChangeListInTheHostsByteOrder)
{
    int32_t n = -1;
    EXPECT_EQ(store->dbmsGetParameterChangeList(0, &n, nullptr), 0);
    EXPECT_EQ(store->currentCmdInProgress, 53);
    EXPECT_EQ(n, 0);   // the generator writes the table empty

    // A definition whose table 81 holds two records: pointed at the 8-byte
    // records of the parameter hash table (identifier, native identifier).
    Bytes dbf = compile(smallDefinition());
    const size_t toc81 = DBMS_TOC_OFFSET + 80 * DBMS_TOC_ENTRY_SIZE;
    const size_t toc62 = DBMS_TOC_OFFSET + 61 * DBMS_TOC_ENTRY_SIZE;
    putBe32(dbf, toc81 + 4, be32(dbf, toc62 + 4));
    putBe32(dbf, toc81 + 8, 2);
    restamp(dbf);
    std::string dir = root.startupDir() + "/patched";
    ASSERT_EQ(vxfsMkdir(dir.c_str()), 0);
    writeFile(dir + "/MvlScope.DBF", dbf);
    dbmsDbObject patched(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
    ASSERT_EQ(patched.dbmsStart(0x14000), 0);

    const uint8_t* hashTable = patched.areaImage(dbmsFactoryArea) + patched.tablePosition(62, 0);
    dbmsParameterChangeListType out[2] = {};
    EXPECT_EQ(patched.dbmsGetParameterChangeList(0, &n, out), 0);
    ASSERT_EQ(n, 2);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(out[k].paramId, dbmsGetBE32(hashTable + 8 * k));
        EXPECT_EQ(out[k].elem, static_cast<int32_t>(dbmsGetBE32(hashTable + 8 * k + 4)));
    }
    EXPECT_EQ(out[0].paramId, kCount);   // the smallest key first
}
