// Support routines of the store: CRCs over memory and files, the clean-up registry
// for replaced buffers, client names, counted strings, enumeration masks and the
// name-table comparisons.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "paramdb/dbms_client_name.h"
#include "paramdb/dbms_crc.h"
#include "paramdb/dbms_mem_cleanup.h"
#include "paramdb/dbms_name_compare.h"
#include "paramdb/dbms_records.h"
#include "store_test_support.h"

using namespace storetest;

namespace {

const unsigned char* bytes(const char* s)
{
    return reinterpret_cast<const unsigned char*>(s);
}

}  // namespace

TEST(DbmsCrc, CheckValuesOverMemory)
{
    struct Case {
        const char* text;
        uint32_t crc32;
    } cases[] = {{"123456789", 0x0376E6E7}, {"abc", 0x9B73448C}};
    for (const Case& c : cases) {
        uint32_t crc = 0xFFFFFFFF;
        const unsigned char* p = bytes(c.text);
        ASSERT_EQ(crc32AddressAddressMem(p, p + std::strlen(c.text) - 1, &crc), 0);
        EXPECT_EQ(crc, c.crc32) << c.text;
    }
    // Running CRC: two halves give the same as the whole.
    uint32_t crc = 0xFFFFFFFF;
    const unsigned char* p = bytes("123456789");
    crc32AddressAddressMem(p, p + 3, &crc);
    crc32AddressAddressMem(p + 4, p + 8, &crc);
    EXPECT_EQ(crc, 0x0376E6E7u);
    // first > last fails and leaves the CRC alone.
    crc = 0x1234;
    EXPECT_EQ(crc32AddressAddressMem(p + 1, p, &crc), 1);
    EXPECT_EQ(crc, 0x1234u);
}

TEST(DbmsCrc, FileRoutines)
{
    DataRoot root;
    const std::string path = root.startupDir() + "/crc.bin";
    writeFile(path, Bytes{'x', 'x', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'y'});

    uint32_t crc = 0xFFFFFFFF;
    EXPECT_EQ(crc32AddressAddress(path.c_str(), 2, 10, &crc), 0);
    EXPECT_EQ(crc, 0x0376E6E7u);
    crc = 0xFFFFFFFF;
    EXPECT_EQ(crc32AddressCount(path.c_str(), 2, 9, &crc), 0);
    EXPECT_EQ(crc, 0x0376E6E7u);
    uint16_t ccitt = 0xFFFF;
    EXPECT_EQ(crcCcittAddressCount(path.c_str(), 2, 9, &ccitt), 0);
    EXPECT_EQ(ccitt, 0x29B1);
    ccitt = 0xFFFF;
    EXPECT_EQ(crcCcittAddressAddress(path.c_str(), 2, 10, &ccitt), 0);
    EXPECT_EQ(ccitt, 0x29B1);

    // Failures leave the caller's CRC unchanged.
    struct Failure {
        const char* what;
        int32_t first, last;
        const char* file;
    } failures[] = {
        {"count 0", 2, 1, path.c_str()},
        {"past the end", 5, 12, path.c_str()},
        {"missing file", 0, 3, "/nonexistent/crc.bin"},
    };
    for (const Failure& f : failures) {
        crc = 0x55AA55AA;
        EXPECT_EQ(crc32AddressAddress(f.file, f.first, f.last, &crc), 1) << f.what;
        EXPECT_EQ(crc, 0x55AA55AAu) << f.what;
    }
    crc = 0x55AA55AA;
    EXPECT_EQ(crc32AddressCount(path.c_str(), 3, 0, &crc), 1);
    EXPECT_EQ(crc, 0x55AA55AAu);

    // On an open file: leaves it open and positioned after last.
    FILE* f = vxfsFopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    crc = 0xFFFFFFFF;
    EXPECT_EQ(crc32AddressAddressFp(&f, 2, 10, &crc), 0);
    EXPECT_EQ(crc, 0x0376E6E7u);
    EXPECT_EQ(std::ftell(f), 11);
    crc = 7;
    EXPECT_EQ(crc32AddressAddressFp(&f, 8, 20, &crc), 1);
    EXPECT_EQ(crc, 7u);
    std::fclose(f);
}

namespace {

std::vector<std::string> freed;
void freeOld(void* p) { freed.push_back(std::string("old:") + static_cast<char*>(p)); }
void freeNew(void* p) { freed.push_back(std::string("new:") + static_cast<char*>(p)); }

}  // namespace

TEST(DbmsMemCleanup, RunsTheOldOrTheNewBuffersInOrder)
{
    char a[] = "a", b[] = "b", c[] = "c";
    freed.clear();
    registerForAllocatedMemoryCleanup(freeOld, a, freeNew, b);
    registerForAllocatedMemoryCleanup(freeOld, c, freeNew, nullptr);
    registerForAllocatedMemoryCleanup(freeOld, nullptr, freeNew, a);
    executeNewAllocatedMemoryCleanup();
    EXPECT_EQ(freed, (std::vector<std::string>{"new:b", "new:a"}));
    EXPECT_EQ(DbmsNumMemoryCleanupCallbacks, 0);

    freed.clear();
    registerForAllocatedMemoryCleanup(freeOld, a, freeNew, b);
    registerForAllocatedMemoryCleanup(freeOld, c, freeNew, nullptr);
    executeOldAllocatedMemoryCleanup();
    EXPECT_EQ(freed, (std::vector<std::string>{"old:a", "old:c"}));
    EXPECT_EQ(DbmsNumMemoryCleanupCallbacks, 0);
}

TEST(DbmsMemCleanup, FullRegistryAndNullFunctionsAreAssertions)
{
    DataRoot root;
    static char x[] = "x";
    // 76 records fit; the 77th stops the task.
    EXPECT_EQ(runInTask([] {
                  for (int i = 0; i < DBMS_MAX_NUM_CALLBACKS; ++i)
                      registerForAllocatedMemoryCleanup(freeOld, nullptr, freeNew, nullptr);
              }),
              0);
    EXPECT_EQ(DbmsNumMemoryCleanupCallbacks, DBMS_MAX_NUM_CALLBACKS);
    EXPECT_EQ(runInTask([] { registerForAllocatedMemoryCleanup(freeOld, x, freeNew, x); }), 1);
    EXPECT_EQ(DbmsNumMemoryCleanupCallbacks, DBMS_MAX_NUM_CALLBACKS);
    executeOldAllocatedMemoryCleanup();
    EXPECT_EQ(runInTask([] { registerForAllocatedMemoryCleanup(nullptr, x, freeNew, x); }), 1);
    EXPECT_EQ(runInTask([] { registerForAllocatedMemoryCleanup(freeOld, x, nullptr, x); }), 1);
    EXPECT_EQ(DbmsNumMemoryCleanupCallbacks, 0);
}

TEST(DbmsSupport, ClientNames)
{
    DataRoot root;
    struct Case {
        uint32_t id;
        const char* name;
    } cases[] = {{0x4000, "ERRORSYS"}, {0x8000, "GPIB"}, {0xC000, "MAPPER"},
                 {0x10000, "RTL"},     {0x14000, "TMGR"}, {0x18000, "UI"}};
    for (const Case& c : cases)
        EXPECT_STREQ(dbmsGetClientName(c.id), c.name);
    LogCapture log;
    EXPECT_EQ(dbmsGetClientName(0x24), nullptr);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"no client for ID 0x24\n"}));
}

TEST(DbmsSupport, CountedStringKeepsAtMost127Characters)
{
    dbmsNString s;
    std::memset(&s, '#', sizeof s);
    s.fillWith("hello");
    EXPECT_EQ(s.numChars, 5);
    EXPECT_EQ(std::string(s.chars, 5), "hello");
    EXPECT_EQ(s.chars[5], '#');   // no terminator is written

    std::string longText(200, 'z');
    s.fillWith(longText.c_str());
    EXPECT_EQ(s.numChars, 127);
    EXPECT_EQ(s.chars[127], '#');
}

TEST(DbmsSupport, EnumerationMasksByListPosition)
{
    dbmsRWEnumListType rec = {};
    rec.list.numValues = 130;
    for (int i = 0; i < 130; ++i)
        rec.list.values[i] = 0x00004004u + (static_cast<uint32_t>(i) << 14);
    const uint32_t at0 = rec.list.values[0], at70 = rec.list.values[70], at129 = rec.list.values[129];

    rec.setEnable(at70, true);
    EXPECT_EQ(rec.list.enableMask.word[1], 1ULL << 6);
    EXPECT_EQ(rec.list.enableMask.word[0] | rec.list.enableMask.word[2], 0u);
    rec.setEnable(at0, true);
    rec.setEnable(at129, true);
    EXPECT_EQ(rec.list.enableMask.word[2], 1ULL);
    EXPECT_EQ(rec.list.enableMask.word[0], 1ULL << 1);
    EXPECT_TRUE(rec.getEnable(at70));
    EXPECT_FALSE(rec.getEnable(rec.list.values[71]));
    rec.setEnable(at70, false);
    EXPECT_FALSE(rec.getEnable(at70));
    EXPECT_EQ(rec.list.enableMask.word[1], 0u);

    rec.setGrayout(at129, true);
    EXPECT_EQ(rec.list.grayMask.word[0], 1ULL << 1);
    EXPECT_EQ(rec.list.enableMask.word[0], 1ULL << 1);   // gray bits are separate

    // An identifier beyond numValues is not in the list.
    DataRoot root;
    rec.list.values[140] = 0x00ABC004;
    EXPECT_EQ(runInTask([&] { rec.getEnable(0x00ABC004); }), 1);
    EXPECT_EQ(runInTask([&] { rec.setGrayout(0x00ABC004, true); }), 1);
    // Enabling one the list lacks changes nothing and goes on.
    const dbmsEnumMaskType before = rec.list.enableMask;
    EXPECT_EQ(runInTask([&] { rec.setEnable(0x00ABC004, true); }), 0);
    EXPECT_EQ(0, std::memcmp(&before, &rec.list.enableMask, sizeof before));
}

TEST(DbmsSupport, NameTableComparisonsAreUnsigned)
{
    dbmsLoggerStringType table[] = {{0x00004058, "a"}, {0x016F0070, "b"}, {0x80000010, "c"}};
    uint32_t key = 0x80000010;
    auto* found = static_cast<dbmsLoggerStringType*>(
        std::bsearch(&key, table, 3, sizeof table[0], dbmsParamValCompare));
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->name, "c");
    EXPECT_EQ(dbmsEnumValCompare(&table[2], &table[0]), 1);
    EXPECT_EQ(dbmsEnumValCompare(&table[0], &table[2]), -1);
    EXPECT_EQ(dbmsParamValCompare(&table[1], &table[1]), 0);
}
