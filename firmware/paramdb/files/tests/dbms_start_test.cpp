// Start-up of the store from a definition file: finding and checking the
// definition, the version rule, and every repair of the factory set-up file, the
// current-value files and the set-up slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <memory>
#include <string>

#include "paramdb/dbms_db_object.h"
#include "platform/nvram_config.h"
#include "small_definition.h"
#include "store_test_support.h"
#include "sysLib.h"

using namespace storetest;

namespace {

const char* const kCvn = "/nvram/Qrs5100.CVN";
const char* const kCvo = "/nvram/Qrs5100.CVO";

class StoreStart : public ::testing::Test {
protected:
    void SetUp() override { dbf = compile(smallDefinition()); }

    void installDefinition(const Bytes& bytes) { writeFile(dbfPath(), bytes); }
    std::string dbfPath() const { return root.startupDir() + "/MvlScope.DBF"; }
    std::string cvfPath() const { return root.startupDir() + "/Qrs5100.CVF"; }
    std::string host(const char* path) const { return root.host(path); }

    std::unique_ptr<dbmsDbObject> makeStore()
    {
        std::string dir = root.startupDir();
        return std::make_unique<dbmsDbObject>(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
    }

    // Starts a store on the installed definition and drops it again.
    int32_t startOnce()
    {
        auto store = makeStore();
        return store->dbmsStart(0x14000);
    }

    DataRoot root;
    Bytes dbf;
};

bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string hex(uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%x", v);
    return buf;
}

// A valid value file with a different value in its first data bytes.
Bytes alteredValueFile(Bytes file)
{
    file[256 + 3] ^= 0x5A;
    restamp(file);
    return file;
}

}  // namespace

TEST_F(StoreStart, LoadsDefinitionAndWritesValueFilesInTheFileLayout)
{
    installDefinition(dbf);
    auto store = makeStore();
    ASSERT_EQ(store->dbmsStart(0x14000), 0);

    EXPECT_TRUE(store->dbStarted);
    EXPECT_EQ(store->databaseStartOffset, 0);
    EXPECT_EQ(store->dbVersion.major, 1);
    EXPECT_EQ(store->dbVersion.patch, 1);
    EXPECT_STREQ(store->databaseSignature, "TESTSIG");
    EXPECT_STREQ(store->databaseID, "TestDb");
    EXPECT_EQ(store->databaseStamp, be32(dbf, 24));

    // Factory set-up and both current-value files: the same value file.
    Bytes cvf = readFile(cvfPath());
    ASSERT_GE(cvf.size(), 256u);
    EXPECT_EQ(readFile(host(kCvn)), cvf);
    EXPECT_EQ(readFile(host(kCvo)), cvf);
    EXPECT_EQ(store->internalSetupDBSize, static_cast<int32_t>(cvf.size()));

    EXPECT_EQ(be32(cvf, 0), 0xDB10ADEDu);
    EXPECT_EQ(be32(cvf, 4), (256u << 16) | 1u);   // first data 256, file kind 1
    EXPECT_EQ(be32(cvf, 8), (1u << 16) | 0u);     // version 1.0 ...
    EXPECT_EQ(be32(cvf, 16), cvf.size());
    EXPECT_EQ(be32(cvf, 24), store->databaseStamp);
    EXPECT_EQ(be32(cvf, 28), 64u);
    EXPECT_EQ(be32(cvf, 32), (16u << 16) | 12u);  // entry size 16, 12 entries
    Bytes crcCheck = cvf;
    restamp(crcCheck);
    EXPECT_EQ(crcCheck, cvf);

    // Value-file table 2 is the long table 10: test_level (persistent only) and the
    // four set-up elements of test_array, factory values 3, 1, 2, 3, 4.
    const size_t longEntry = 64 + 16 * 1;
    EXPECT_EQ(be32(cvf, longEntry), (0x8000u << 16) | 4u);
    uint32_t at = be32(cvf, longEntry + 4);
    ASSERT_EQ(be32(cvf, longEntry + 8), 5u);
    const uint32_t expected[5] = {3, 1, 2, 3, 4};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(be32(cvf, at + 4 * i), expected[i]) << i;
    // The float table (value-file table 4) keeps nothing: an all-zero entry.
    for (size_t k = 0; k < 16; k += 4)
        EXPECT_EQ(be32(cvf, 64 + 16 * 3 + k), 0u);
    // Entry 12: the set-up hash table, not present, behind the data.
    EXPECT_EQ(be32(cvf, 64 + 16 * 11), 8u);
    EXPECT_EQ(be32(cvf, 64 + 16 * 11 + 4), cvf.size());
    EXPECT_EQ(be32(cvf, 64 + 16 * 11 + 8), 2u);   // test_count and test_array

    // A slot omits the persistent-only values: test_level (4 bytes) and the string
    // record of test_name (length word and 16 characters).
    EXPECT_EQ(store->internalSetupSlotSize, store->internalSetupDBSize - 4 - 20);

    // Working and check-point areas: tables 1 to 51 and table 95, equal at start.
    ASSERT_GT(store->sizeOfRamDB, 1984);
    EXPECT_EQ(std::memcmp(store->workingArea, store->checkpointArea, store->sizeOfRamDB), 0);
    EXPECT_EQ(be32(Bytes(store->workingArea, store->workingArea + 64), 16),
              static_cast<uint32_t>(store->sizeOfRamDB));
}

TEST_F(StoreStart, FindsTheHeaderOnlyWithinTheFirst128Bytes)
{
    struct Case {
        size_t prefix;
        int32_t found;
    } cases[] = {{0, 0}, {1, 0}, {124, 0}, {125, 1}, {200, 1}};
    for (const Case& c : cases) {
        Bytes file(c.prefix, 0x00);
        file.insert(file.end(), dbf.begin(), dbf.end());
        installDefinition(file);
        auto store = makeStore();
        FILE* f = vxfsFopen(dbfPath().c_str(), "rb");
        ASSERT_NE(f, nullptr);
        int32_t position = -1;
        EXPECT_EQ(store->dbmsFindDbStart(&f, &position), c.found) << c.prefix;
        if (c.found == 0) {
            EXPECT_EQ(position, static_cast<int32_t>(c.prefix));
        }
        std::fclose(f);
    }

    Bytes late(125, 0x00);
    late.insert(late.end(), dbf.begin(), dbf.end());
    installDefinition(late);
    auto store = makeStore();
    EXPECT_EQ(store->dbmsStart(0), 1);
    EXPECT_EQ(store->exitStatus, -124);
    EXPECT_FALSE(store->dbStarted);
}

// A definition file that ends before any header is refused like one without a
// header, an empty one included.
TEST_F(StoreStart, ShortOrEmptyDefinitionIsRefused)
{
    for (size_t length : {size_t(0), size_t(3), size_t(60)}) {
        installDefinition(Bytes(dbf.begin() + 4, dbf.begin() + 4 + static_cast<long>(length)));
        auto store = makeStore();
        int32_t result = -1;
        // In a task of its own: an assertion there must not stop the test.
        EXPECT_EQ(runInTask([&] { result = store->dbmsStart(0); }), 0) << length;
        EXPECT_EQ(result, 1) << length;
        EXPECT_EQ(store->exitStatus, -124) << length;
        EXPECT_FALSE(store->dbStarted) << length;
        EXPECT_FALSE(vxfsExists(kCvn)) << length;
    }
}

TEST_F(StoreStart, MissingDefinitionOrInitialisationFails)
{
    auto store = makeStore();
    EXPECT_EQ(store->dbmsStart(0), 1);
    EXPECT_EQ(store->exitStatus, -120);
    EXPECT_EQ(store->currentCmdInProgress, dbmsStartCmd);

    installDefinition(dbf);
    store->dbInitialized = false;
    EXPECT_EQ(store->dbmsStart(0), 1);
    EXPECT_EQ(store->exitStatus, -126);
    EXPECT_FALSE(vxfsExists(kCvn));
}

TEST_F(StoreStart, MajorVersionMustMatch)
{
    struct Case {
        const char* version;
        bool loads;
    } cases[] = {{"1.7.3", true}, {"1.0.0", true}, {"2.0.0", false}, {"0.9.9", false}};
    for (const Case& c : cases) {
        installDefinition(compile(smallDefinition(
            std::string("database signature=TESTSIG id=TestDb version=") + c.version)));
        LogCapture log;
        auto store = makeStore();
        int32_t result = store->dbmsStart(0);
        bool complained = contains(log.lines(), "DBMS not compatible with factory DB\n");
        if (c.loads) {
            EXPECT_EQ(result, 0) << c.version;
            EXPECT_FALSE(complained) << c.version;
        } else {
            EXPECT_EQ(result, 1) << c.version;
            EXPECT_EQ(store->exitStatus, -125) << c.version;
            EXPECT_TRUE(complained) << c.version;
        }
        vxfsRemove(cvfPath().c_str());
        vxfsRemove(kCvn);
        vxfsRemove(kCvo);
    }
}

TEST_F(StoreStart, ChangedByteFailsTheCrcWithThreeLogLines)
{
    const uint32_t stored = be32(dbf, 20);
    for (size_t at : {size_t(5), size_t(21), size_t(40), dbf.size() / 2, dbf.size() - 1}) {
        Bytes damaged = dbf;
        damaged[at] ^= 0x01;
        installDefinition(damaged);
        uint32_t computed = dbfCrc32(damaged.data(), 20);
        computed = dbfCrc32(damaged.data() + 24, damaged.size() - 24, computed);

        LogCapture log;
        auto store = makeStore();
        EXPECT_EQ(store->dbmsStart(0), 1) << at;
        EXPECT_EQ(store->exitStatus, -121) << at;
        std::vector<std::string> lines = log.lines();
        EXPECT_TRUE(contains(lines, ">> DB file CRC FAILED\n")) << at;
        EXPECT_TRUE(contains(lines, ">> seed is " + hex(computed) + "\n")) << at;
        EXPECT_TRUE(contains(lines, ">> original db crc is " + hex(be32(damaged, 20)) + "\n")) << at;
        if (at != 21) {
            EXPECT_EQ(be32(damaged, 20), stored);
        }
    }
}

TEST_F(StoreStart, RepairsCurrentValueFiles)
{
    installDefinition(dbf);
    ASSERT_EQ(startOnce(), 0);
    const Bytes factory = readFile(cvfPath());
    const Bytes altered = alteredValueFile(factory);
    Bytes damaged = factory;
    damaged[damaged.size() - 1] ^= 0xFF;

    enum Expect { NewIsOld, OldIsNew, BothFactory };
    struct Case {
        const char* name;
        std::function<void()> prepare;
        Expect expect;
        bool saysReset = false;   // values that were there are lost
    } cases[] = {
        {"new deleted",
         [&] {
             writeFile(host(kCvo), altered);
             vxfsRemove(kCvn);
         },
         NewIsOld},
        {"new empty",
         [&] {
             writeFile(host(kCvo), altered);
             writeFile(host(kCvn), {});
         },
         NewIsOld},
        {"new damaged",
         [&] {
             writeFile(host(kCvo), altered);
             writeFile(host(kCvn), damaged);
         },
         NewIsOld},
        {"old deleted",
         [&] {
             writeFile(host(kCvn), altered);
             vxfsRemove(kCvo);
         },
         OldIsNew},
        {"old damaged",
         [&] {
             writeFile(host(kCvn), altered);
             writeFile(host(kCvo), damaged);
         },
         OldIsNew},
        {"both damaged",
         [&] {
             writeFile(host(kCvn), damaged);
             writeFile(host(kCvo), Bytes(factory.begin(), factory.begin() + 100));
         },
         BothFactory, true},
        {"new empty, old damaged",
         [&] {
             writeFile(host(kCvn), {});
             writeFile(host(kCvo), damaged);
         },
         BothFactory, true},
        {"both deleted",
         [&] {
             vxfsRemove(kCvn);
             vxfsRemove(kCvo);
         },
         BothFactory},
    };
    for (const Case& c : cases) {
        c.prepare();
        LogCapture log;
        ASSERT_EQ(startOnce(), 0) << c.name;
        EXPECT_EQ(contains(log.lines(),
                           "dbmsStart: no valid current-value file, values reset to factory\n"),
                  c.saysReset)
            << c.name;
        Bytes cvn = readFile(host(kCvn));
        Bytes cvo = readFile(host(kCvo));
        switch (c.expect) {
        case NewIsOld:
            EXPECT_EQ(cvo, altered) << c.name;
            EXPECT_EQ(cvn, altered) << c.name;
            break;
        case OldIsNew:
            EXPECT_EQ(cvn, altered) << c.name;
            EXPECT_EQ(cvo, altered) << c.name;
            break;
        case BothFactory:
            EXPECT_EQ(cvn, factory) << c.name;
            EXPECT_EQ(cvo, factory) << c.name;
            break;
        }
    }
}

TEST_F(StoreStart, ValidCurrentValueFilesAreKeptAndDamagedFactorySetupIsRebuilt)
{
    installDefinition(dbf);
    ASSERT_EQ(startOnce(), 0);
    const Bytes factory = readFile(cvfPath());
    const Bytes altered = alteredValueFile(factory);
    writeFile(host(kCvn), altered);
    writeFile(host(kCvo), altered);
    Bytes damagedFactory = factory;
    damagedFactory[260] ^= 0x10;
    writeFile(cvfPath(), damagedFactory);

    ASSERT_EQ(startOnce(), 0);
    EXPECT_EQ(readFile(cvfPath()), factory);
    EXPECT_EQ(readFile(host(kCvn)), altered);
    EXPECT_EQ(readFile(host(kCvo)), altered);
}

TEST_F(StoreStart, ValueFilesOfAnotherDefinitionAreReplaced)
{
    installDefinition(dbf);
    ASSERT_EQ(startOnce(), 0);
    const Bytes before = readFile(host(kCvn));
    writeFile(host("/nvram/Qrs2.DBS"), before);   // a slot saved under the old definition

    Bytes other = compile(smallDefinition(
        "database signature=TESTSIG id=TestDb version=1.0.1 stamp=0x12345678"));
    installDefinition(other);
    LogCapture log;
    auto store = makeStore();
    ASSERT_EQ(store->dbmsStart(0), 0);
    EXPECT_EQ(store->databaseStamp, 0x12345678u);
    for (const std::string& path : {host(kCvn), host(kCvo), cvfPath()})
        EXPECT_EQ(be32(readFile(path), 24), 0x12345678u) << path;
    EXPECT_NE(be32(before, 24), 0x12345678u);
    EXPECT_FALSE(vxfsExists("/nvram/Qrs2.DBS"));
    EXPECT_FALSE(store->setupExists[2]);
    EXPECT_TRUE(contains(log.lines(), " removing /nvram/Qrs2.DBS...\n"));
    EXPECT_TRUE(contains(log.lines(), "dbmsStart: the current values belong to another "
                                      "definition, values reset to factory\n"));
}

TEST_F(StoreStart, NewFactoryValuesUnderTheKeptStampKeepTheUsersValues)
{
    const std::string kept = "database signature=TESTSIG id=TestDb version=1.0.1 stamp=0x12345678";
    installDefinition(compile(smallDefinition(kept)));
    ASSERT_EQ(startOnce(), 0);
    const Bytes oldFactory = readFile(cvfPath());
    const Bytes users = alteredValueFile(oldFactory);
    writeFile(host(kCvn), users);
    writeFile(host(kCvo), users);
    writeFile(host("/nvram/Qrs2.DBS"), users);

    // The next definition changes a set-up element's factory value only.
    std::string next = smallDefinition(kept);
    const std::string from = "value=1,2,3,4", to = "value=1,2,9,4";
    ASSERT_NE(next.find(from), std::string::npos);
    next.replace(next.find(from), from.size(), to);
    installDefinition(compile(next));
    {
        auto store = makeStore();
        ASSERT_EQ(store->dbmsStart(0), 0);
        EXPECT_TRUE(store->setupExists[2]);
    }
    EXPECT_EQ(readFile(host(kCvn)), users);
    EXPECT_EQ(readFile(host(kCvo)), users);
    EXPECT_EQ(readFile(host("/nvram/Qrs2.DBS")), users);
    const Bytes upgraded = readFile(cvfPath());
    EXPECT_NE(upgraded, oldFactory);

    // The factory set-up is the one a fresh instrument on the new definition makes.
    for (const char* path : {kCvn, kCvo, "/nvram/Qrs2.DBS"})
        std::remove(host(path).c_str());
    std::remove(cvfPath().c_str());
    ASSERT_EQ(startOnce(), 0);
    EXPECT_EQ(readFile(cvfPath()), upgraded);
}

TEST_F(StoreStart, ValidatesSetupSlots)
{
    installDefinition(dbf);
    ASSERT_EQ(startOnce(), 0);
    const Bytes valid = readFile(host(kCvn));
    writeFile(host("/nvram/Qrs0.DBS"), valid);
    writeFile(host("C:\\vxBoot/Qrs9.DBS"), valid);
    Bytes badCrc = valid;
    badCrc[258] ^= 0x01;
    writeFile(host("/nvram/Qrs4.DBS"), badCrc);
    writeFile(host("/nvram/Qrs5.DBS"), Bytes(300, 0xAB));
    writeFile(host("/nvram/Qrs9.DBS"), valid);    // former places of slots 9 and 10
    writeFile(host("/nvram/Qrs10.DBS"), valid);

    LogCapture log;
    auto store = makeStore();
    ASSERT_EQ(store->dbmsStart(0), 0);
    for (int n = 0; n < 11; ++n)
        EXPECT_EQ(store->setupExists[n], n == 0 || n == 9) << n;
    EXPECT_STREQ(store->setupFilename[9], "C:\\vxBoot/Qrs9.DBS");
    EXPECT_STREQ(store->setupFilename[4], "/nvram/Qrs4.DBS");
    EXPECT_TRUE(vxfsExists("/nvram/Qrs0.DBS"));
    EXPECT_TRUE(vxfsExists("C:\\vxBoot/Qrs9.DBS"));
    for (const char* gone : {"/nvram/Qrs4.DBS", "/nvram/Qrs5.DBS", "/nvram/Qrs9.DBS", "/nvram/Qrs10.DBS"})
        EXPECT_FALSE(vxfsExists(gone)) << gone;

    std::vector<std::string> removals;
    for (const std::string& line : log.lines())
        if (line.rfind(" removing ", 0) == 0)
            removals.push_back(line);
    EXPECT_EQ(removals, (std::vector<std::string>{" removing /nvram/Qrs4.DBS...\n",
                                                  " removing /nvram/Qrs5.DBS...\n"}));
}

TEST_F(StoreStart, SecondStartChangesNothing)
{
    installDefinition(dbf);
    auto store = makeStore();
    ASSERT_EQ(store->dbmsStart(0), 0);
    uint8_t* working = store->workingArea;
    int32_t size = store->sizeOfRamDB;
    Bytes image(working, working + size);
    vxfsRemove(kCvo);

    EXPECT_EQ(store->dbmsStart(0), 256);
    EXPECT_EQ(store->exitStatus, 113);
    EXPECT_EQ(store->workingArea, working);
    EXPECT_EQ(store->sizeOfRamDB, size);
    EXPECT_EQ(Bytes(working, working + size), image);
    EXPECT_FALSE(vxfsExists(kCvo));
}

TEST_F(StoreStart, SerialNumberOfAnOlderValueFileGoesToNvram)
{
    installDefinition(dbf);
    ASSERT_EQ(startOnce(), 0);
    // An old-format (1.0.0) current-value file with the serial number at 1974.
    Bytes old = readFile(host(kCvn));
    old.resize(2100, 0);
    putBe32(old, 16, static_cast<uint32_t>(old.size()));
    old[8] = 0, old[9] = 1, old[10] = 0, old[11] = 0, old[12] = 0, old[13] = 0;
    putBe32(old, 1974, 7);
    std::memcpy(old.data() + 1978, "B012345", 7);
    restamp(old);
    writeFile(host(kCvn), old);

    ASSERT_EQ(startOnce(), 0);
    uint8_t block[NVRAM_CONFIG_BLOCK_SIZE];
    ASSERT_EQ(sysNvRamGet(reinterpret_cast<char*>(block), sizeof block, NVRAM_CONFIG_OFFSET), OK);
    EXPECT_EQ(be32(Bytes(block, block + 4), 0), 7u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block) + 4, 7), "B012345");
    Bytes backup = readFile(root.host("C:/vxBoot/.sn"));
    ASSERT_EQ(backup.size(), 11u);
    EXPECT_EQ(be32(backup, 0), 7u);
    EXPECT_EQ(std::string(backup.begin() + 4, backup.end()), "B012345");
    // The file itself is valid and stays.
    EXPECT_EQ(readFile(host(kCvn)), old);
}
