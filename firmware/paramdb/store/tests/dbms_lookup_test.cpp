// Resolving identifiers to their definitions: hash and native forms, elements,
// header information, attributes, lengths and the value-enable table.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "paramdb/dbms_byte_order.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_value_types.h"
#include "small_definition.h"
#include "store_test_support.h"

using namespace storetest;

namespace {

class StoreLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeFile(root.startupDir() + "/MvlScope.DBF", compile(smallDefinition()));
        std::string dir = root.startupDir();
        store = std::make_unique<dbmsDbObject>(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
        ASSERT_EQ(store->dbmsStart(0x14000), 0);
    }

    dbmsDbIdType native(dbmsDbIdType id)
    {
        dbmsDbIdType n = 0;
        EXPECT_EQ(store->dbmsHashLookup(id, &n), 0);
        return n;
    }

    DataRoot root;
    std::unique_ptr<dbmsDbObject> store;
};

}  // namespace

TEST_F(StoreLookup, HashLookupComparesOnlyTheDictionaryKey)
{
    dbmsDbIdType plain = native(kCount);
    EXPECT_NE(plain & 0x3u, 0u);                       // native form
    EXPECT_EQ(DBMS_GET_ID_TYPE(plain), 22u);
    EXPECT_EQ(native(kCount | 0x3F80u), plain);        // bits 7-13 ignored
    EXPECT_EQ(native(kCount | 0x80000000u), plain);    // bit 31 ignored
    EXPECT_NE(native(kLevel), plain);
    EXPECT_EQ(DBMS_GET_ID_TYPE(native(kEnumOn)), 1u);  // enumerators have their own table

    struct Case {
        dbmsDbIdType id;
        int32_t code;
    } failures[] = {
        {plain, -110},                 // native form
        {kCount | 0x2u, -110},         // form tag 2
        {0x00004014, -110},            // type code 5
        {0x00020054, -111},            // a long that is not defined
        {0x0002C004, -111},            // an enumerator that is not defined
    };
    for (const Case& c : failures) {
        dbmsDbIdType out = 0xAAAAAAAA;
        store->exitStatus = 0;
        EXPECT_EQ(store->dbmsHashLookup(c.id, &out), 1) << std::hex << c.id;
        EXPECT_EQ(store->exitStatus, c.code) << std::hex << c.id;
        EXPECT_EQ(out, 0xAAAAAAAAu);
    }
}

TEST_F(StoreLookup, HeaderLocationOfScalarsAndArrayElements)
{
    // A hash identifier is translated and written back in native form.
    dbmsDbIdType id = kCount | 0x1000u;
    int32_t scalarPos = -1;
    ASSERT_EQ(store->dbmsGetHdrRecLocation(&id, -1, &scalarPos), 0);
    EXPECT_EQ(id, native(kCount));
    // A native identifier is used as it is.
    int32_t again = -1;
    ASSERT_EQ(store->dbmsGetHdrRecLocation(&id, -1, &again), 0);
    EXPECT_EQ(again, scalarPos);

    // Each element of the array has its own 36-byte header record, in element order.
    int32_t pos[4];
    for (int32_t e = 0; e < 4; ++e) {
        dbmsDbIdType a = kArray;
        ASSERT_EQ(store->dbmsGetHdrRecLocation(&a, e, &pos[e]), 0) << e;
    }
    for (int e = 1; e < 4; ++e)
        EXPECT_EQ(pos[e], pos[e - 1] + 36);
    // The header of element 3 points to the fourth factory value.
    const uint8_t* rec = store->definitionImage + pos[3];
    uint32_t valueLoc = dbmsGetBE32(rec + 28);
    EXPECT_EQ(DBMS_LOC_TABLE(valueLoc), 10u);
    const uint8_t* value = store->definitionImage +
                           store->tablePosition(10, DBMS_LOC_INDEX(valueLoc));
    EXPECT_EQ(dbmsGetBE32(value), 4u);
}

TEST_F(StoreLookup, IllegalElementFailsWithLogLine)
{
    struct Case {
        dbmsDbIdType id;
        int32_t elem;
    } cases[] = {{kCount, 0}, {kCount, 3}, {kArray, 4}, {kArray, -1}, {kArray, -2}};
    for (const Case& c : cases) {
        LogCapture log;
        dbmsDbIdType id = c.id;
        int32_t pos = 12345;
        EXPECT_EQ(store->dbmsGetHdrRecLocation(&id, c.elem, &pos), 1);
        EXPECT_EQ(store->exitStatus, -109);
        EXPECT_EQ(pos, 12345);
        char expected[120];
        std::snprintf(expected, sizeof expected,
                      ">>  paramId %#x, element %d is not a legal full-meal deal combo\n", c.id, c.elem);
        std::vector<std::string> lines = log.lines();
        ASSERT_EQ(lines.size(), 1u) << c.elem;
        EXPECT_EQ(lines[0], expected);
    }
}

TEST_F(StoreLookup, TypeMismatchFailsWithoutStatus)
{
    // The native identifier of the long long parameter with the type bits of a long.
    dbmsDbIdType id = (native(kCount) & ~0x7Cu) | (21u << 2);
    store->exitStatus = 4242;
    int32_t pos = 0;
    EXPECT_EQ(store->dbmsGetHdrRecLocation(&id, -1, &pos), 1);
    EXPECT_EQ(store->exitStatus, 4242);
    dbmsParameterHeaderType header;
    EXPECT_EQ(store->dbmsGetParameterHeaderInfo(id, -1, &header), 1);
    EXPECT_EQ(store->exitStatus, 4242);
}

TEST_F(StoreLookup, NativeIdentifierPastTheDirectoryIsNotFound)
{
    // Identifiers typed at the shell or sent by a client: one index past the last
    // parameter, a hash identifier with its form tag mistyped, all bits set, and
    // a large index. Each is "not found" and stops nothing.
    const uint32_t entries = store->tocEntry(dbmsDirectoryTbl).numElements;
    const dbmsDbIdType ids[] = {(entries << 7) | (21u << 2) | 1u, kLevel | 1u, 0xFFFFFFFFu, 0x9E3015DDu};
    for (dbmsDbIdType bad : ids) {
        SCOPED_TRACE(bad);
        ASSERT_GE(DBMS_GET_DIR_INDEX(bad), entries);
        EXPECT_EQ(runInTask([&] {
                      dbmsDbIdType id = bad;
                      int32_t pos = 12345;
                      EXPECT_EQ(store->dbmsGetHdrRecLocation(&id, -1, &pos), 1);
                      EXPECT_EQ(store->exitStatus, -111);
                      EXPECT_EQ(id, bad);
                      EXPECT_EQ(pos, 12345);
                      int32_t count = 99;
                      store->exitStatus = 0;
                      EXPECT_EQ(store->dbmsGetArrayNumElems(bad, &count), 1);
                      EXPECT_EQ(store->exitStatus, -111);
                      EXPECT_EQ(count, 99);
                      unsigned char name[256] = "untouched";
                      store->exitStatus = 0;
                      EXPECT_EQ(store->dbmsGetFullName(0x14000, bad, name), 1);
                      EXPECT_EQ(store->exitStatus, -111);
                      EXPECT_STREQ(reinterpret_cast<char*>(name), "untouched");
                  }),
                  0);
    }
}

TEST_F(StoreLookup, HeaderInformationAndAttributes)
{
    dbmsParameterHeaderType header = {};
    ASSERT_EQ(store->dbmsGetParameterHeaderInfo(kLevel, -1, &header), 0);
    EXPECT_EQ(header.attributes, 0x40000000u);
    dbmsParameterHeaderType same = {};
    ASSERT_EQ(store->dbmsGetParameterHeader(kLevel, &same, -1), 0);
    EXPECT_EQ(same.attributes, header.attributes);

    uint32_t save = 0xDEAD;
    ASSERT_EQ(store->dbmsGetSaveAttribute(kLevel, &save, -1), 0);
    EXPECT_EQ(save, 0x40000000u);
    ASSERT_EQ(store->dbmsGetSaveAttribute(kCount, &save, -1), 0);
    EXPECT_EQ(save, 0u);

    // An aggregate reports its two words as the second and third header words.
    ASSERT_EQ(store->dbmsGetParameterHeaderInfo(kGroup, -1, &header), 0);
    EXPECT_EQ(header.attributes, 0u);
    EXPECT_EQ(header.constraintId, 5u);
    EXPECT_EQ(header.thirdWord, 9u);
    EXPECT_EQ(header.functionId, 0u);
    EXPECT_EQ(header.aggregateNotifyLocation, 0u);
    // test_level is a member of the group: its header names the notify list.
    ASSERT_EQ(store->dbmsGetParameterHeaderInfo(kLevel, -1, &header), 0);
    EXPECT_EQ(DBMS_LOC_TABLE(header.aggregateNotifyLocation), 87u);

    // Failures leave the output alone and pass the look-up's code on.
    uint32_t attributes = 0x77;
    EXPECT_EQ(store->dbmsGetParameterAttributes(kCount, &attributes, 1), 1);
    EXPECT_EQ(store->exitStatus, -109);
    EXPECT_EQ(store->dbmsGetParameterAttributes(0x00020054, &attributes, -1), 1);
    EXPECT_EQ(store->exitStatus, -111);
    EXPECT_EQ(attributes, 0x77u);
}

TEST_F(StoreLookup, ElementCountsAndMaximumLengths)
{
    int32_t count = 0;
    ASSERT_EQ(store->dbmsGetArrayNumElems(kArray, &count), 0);
    EXPECT_EQ(count, 4);
    ASSERT_EQ(store->dbmsGetArrayNumElems(kCount | 0x2000u, &count), 0);
    EXPECT_EQ(count, -1);
    ASSERT_EQ(store->dbmsGetArrayNumElems(native(kArray), &count), 0);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(store->dbmsGetArrayNumElems(0x00004014, &count), 1);
    EXPECT_EQ(store->exitStatus, -110);

    EXPECT_EQ(store->dbmsGetStringMaxLen(kName, -1), 16);
    EXPECT_EQ(store->dbmsGetBlockMaxLen(kBlob, -1), 32);
}

TEST_F(StoreLookup, ReverseLookupAndCanonicalIdentifiers)
{
    dbmsDbIdType hash = 0;
    store->dbmsDbmsIdLookup(native(kArray), &hash);
    EXPECT_EQ(hash, kArray);

    LogCapture log;
    dbmsDbIdType unchanged = 0x1234;
    store->dbmsDbmsIdLookup(0x7FFF0055u, &unchanged);
    EXPECT_EQ(unchanged, 0x1234u);
    std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], ">> lkup for paramId index 0x7fff0055 failed\n");

    // The make-native operations give the table's own hash identifier.
    dbmsDbIdType p = kArray | 0x80001F80u;
    store->dbmsMakeParamNative(&p);
    EXPECT_EQ(p, kArray);
    dbmsDbIdType e = kEnumOn | 0x0100u;
    store->dbmsMakeEnumNative(&e);
    EXPECT_EQ(e, kEnumOn);
}

TEST_F(StoreLookup, MisusedMakeNativeIsAnAssertion)
{
    for (dbmsDbIdType bad : {native(kArray), dbmsDbIdType(0x00020054)}) {
        int r = runInTask([&] {
            dbmsDbIdType id = bad;
            store->dbmsMakeParamNative(&id);
        });
        EXPECT_EQ(r, 1) << std::hex << bad;
    }
    int r = runInTask([&] {
        dbmsDbIdType id = kArray;   // not an enumerator
        store->dbmsMakeEnumNative(&id);
    });
    EXPECT_EQ(r, 1);
}

TEST_F(StoreLookup, ValueEnableTable)
{
    EXPECT_EQ(store->dbmsGetValueEnable(0x4000), 0xFFFFFFFFu);
    store->dbmsSetValueEnable(0x4000 | (9u << 2), 0x3);
    // Bits 2-6 select the area, not the key: both words share the entry.
    EXPECT_EQ(store->dbmsGetValueEnable(0x4000 | (11u << 2)), 0x3u);
    store->dbmsSetValueEnable(0x4000, 0x11);
    EXPECT_EQ(store->dbmsGetValueEnable(0x4000 | (10u << 2)), 0x11u);
    EXPECT_EQ(store->numValueEnables, 1);

    for (uint32_t k = 2; k <= 50; ++k)
        store->dbmsSetValueEnable(k << 14, k);
    EXPECT_EQ(store->numValueEnables, 50);
    EXPECT_EQ(store->dbmsGetValueEnable(50u << 14), 50u);
    EXPECT_EQ(store->dbmsGetValueEnable(51u << 14), 0xFFFFFFFFu);
    EXPECT_EQ(runInTask([&] { store->dbmsSetValueEnable(51u << 14, 1); }), 1);
    EXPECT_EQ(store->numValueEnables, 50);
    EXPECT_EQ(store->dbmsGetValueEnable(51u << 14), 0xFFFFFFFFu);
}

TEST_F(StoreLookup, ConstructorRegistersTheSetupStateForTheHostLink)
{
    EXPECT_EQ(store->mapperRegistry->changeNotifClientId(), 0xC000u);
    EXPECT_EQ(store->uiRegistry->changeNotifClientId(), 0x18000u);
    EXPECT_EQ(store->gpibRegistry->changeNotifClientId(), 0x8000u);
    EXPECT_TRUE(store->uiRegistry->isParameterRegistered(0x016F0070, -1));
    EXPECT_FALSE(store->uiRegistry->isParameterRegistered(0x016F0070, 0));
    EXPECT_EQ(store->mapperRegistry->numEntries(), 0);

    // The registry list holds the three in delivery order.
    std::vector<ChangeNotifyRegistry*> order;
    for (CNotifyRegistryNode* n = cnotGetNextRegistry(nullptr); n; n = cnotGetNextRegistry(n))
        order.push_back(n->registry);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], store->mapperRegistry);
    EXPECT_EQ(order[1], store->uiRegistry);
    EXPECT_EQ(order[2], store->gpibRegistry);
}
