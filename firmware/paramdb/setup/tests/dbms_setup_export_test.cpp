// Exported set-up files: their layout, native recall under the same definition,
// recall through the set-up hash table after a definition change, and refusals of
// names and of files that do not hold what they claim.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "paramdb/dbms_db_object.h"
#include "setup_test_support.h"

using namespace setuptest;
using storetest::be32;
using storetest::Bytes;
using storetest::putBe32;

namespace {

const char* const kExport = "C:\\vxBoot\\user.set";

bool logged(storetest::LogCapture& log, const std::string& text)
{
    return log.count(text) > 0;
}

std::string hex(uint32_t enumerator)
{
    std::ostringstream out;
    out << std::hex << enumerator;
    return out.str();
}

// Value-file table-of-contents entry i (1 to 12) of a file.
struct Entry {
    uint32_t flagsAndSize, offset, numElements;
};

Entry entry(const Bytes& file, int i)
{
    size_t at = 64 + 16 * static_cast<size_t>(i - 1);
    return {be32(file, at), be32(file, at + 4), be32(file, at + 8)};
}

class SetupExport : public SetupFiles {};

}  // namespace

TEST_F(SetupExport, LayoutOfAnExportedFile)
{
    ASSERT_EQ(save(kExport), 0);
    Bytes file = fileBytes(kExport);
    ASSERT_GT(file.size(), 256u);
    EXPECT_EQ(be32(file, 16), file.size());
    EXPECT_NE(be32(file, 24), store->databaseStamp);   // the creation time instead

    // The factory string "abc" is packed as {3, 'a', 'b', 'c'}: 7 bytes; the
    // block 01 02 as 6.
    Entry strings = entry(file, 5);
    EXPECT_EQ(strings.numElements, 7u);
    EXPECT_EQ(be32(file, strings.offset), 3u);
    EXPECT_EQ(std::string(file.begin() + strings.offset + 4, file.begin() + strings.offset + 7), "abc");
    EXPECT_EQ(entry(file, 8).numElements, 6u);
    // Tables with persistent-only values keep only their set-up part.
    EXPECT_EQ(entry(file, 2).numElements, 4u);   // s_long and three elements of s_array
    EXPECT_EQ(entry(file, 2).flagsAndSize, 0x80000004u);

    Entry hash = entry(file, 12);
    EXPECT_EQ(hash.flagsAndSize >> 16, 0x8000u);
    EXPECT_EQ(hash.numElements, store->setupHashTable.size());
    EXPECT_EQ(hash.offset + 8 * hash.numElements, file.size());
    EXPECT_EQ(be32(file, hash.offset), store->setupHashTable[0].hashId);
    EXPECT_EQ(store->dbmsCheckForValidSetupDB(kExport), 0);
}

TEST_F(SetupExport, RecalledNativelyUnderTheSameDefinition)
{
    userValues(1);
    std::string saved = dump(setupParams());
    ASSERT_EQ(save(kExport), 0);

    userValues(2);
    std::string own = dump(ownParams());
    storetest::LogCapture log;
    EXPECT_EQ(recall(kExport), 0);
    EXPECT_EQ(dump(setupParams()), saved);
    EXPECT_EQ(dump(ownParams()), own);
    EXPECT_EQ(value(kWorkingWord, kRecall), hex(kDone));
    EXPECT_FALSE(logged(log, "recalling BLOCKS"));   // the foreign recall's line
}

TEST_F(SetupExport, RecalledThroughItsSetupHashTableAfterADefinitionChange)
{
    userValues(1);
    std::string shortValue = value(kWorkingWord, kShort);
    std::string stringValue = value(kWorkingWord, kString);
    std::string blockValue = value(kWorkingWord, kBlock);
    std::vector<std::string> arrayValues = {value(kWorkingWord, kArray, 0), value(kWorkingWord, kArray, 1)};
    std::string rest = dump({{kEnum, -1}, {kFloat, -1}, {kDouble, -1}, {kLLong, -1}, {kLongList, -1},
                             {kFloatList, -1}, {kDoubleList, -1}});
    ASSERT_EQ(save(kExport), 0);

    // Another definition: s_long gone, a new long and a new string in front of
    // the others (every index moves), s_array one element shorter.
    std::vector<std::string> lines = setupLines();
    lines.erase(lines.begin() + 1);
    lines[1] = "param s_array 0x00048054 long elems=2 value=1,2 min=0 max=100 persist=setup";
    lines.push_back("param n_long 0x00034054 long value=77 persist=setup");
    lines.push_back("param n_string 0x00038068 string value=\"new\" maxlen=20 persist=setup");
    install(definition("database signature=SETUPSIG id=SetupDb version=1.1.0", lines));

    storetest::LogCapture log;
    EXPECT_EQ(recall(kExport), 0);
    EXPECT_EQ(value(kWorkingWord, kShort), shortValue);
    EXPECT_EQ(value(kWorkingWord, kString), stringValue);
    EXPECT_EQ(value(kWorkingWord, kBlock), blockValue);
    EXPECT_EQ(value(kWorkingWord, kArray, 0), arrayValues[0]);
    EXPECT_EQ(value(kWorkingWord, kArray, 1), arrayValues[1]);
    EXPECT_EQ(dump({{kEnum, -1}, {kFloat, -1}, {kDouble, -1}, {kLLong, -1}, {kLongList, -1},
                    {kFloatList, -1}, {kDoubleList, -1}}),
              rest);
    EXPECT_EQ(value(kWorkingWord, id(0x0D, 21)), "77");
    EXPECT_EQ(value(kWorkingWord, id(0x0E, 26)), "\"new\"");
    EXPECT_EQ(value(kWorkingWord, kRecall), hex(kDone));
    EXPECT_TRUE(logged(log, "recalling BLOCKS!!!!"));
    EXPECT_TRUE(logged(log, "recalling block param 0x6006c"));
}

TEST_F(SetupExport, AForeignRecallSetsWhatItCanAndReportsTheRest)
{
    userValues(1);
    std::string longValue = value(kWorkingWord, kLong);
    ASSERT_EQ(save(kExport), 0);

    // s_enum's chosen enumerator disabled, s_short's key now a string.
    std::vector<std::string> lines = setupLines();
    lines[0] = "param s_short 0x00040068 string value=\"was short\" maxlen=16 persist=setup";
    lines[3] = "param s_enum 0x0004C070 enum list=OFF,ON,AUTO value=OFF disable=ON persist=setup";
    install(definition("database signature=SETUPSIG id=OtherDb version=1.0.1", lines));

    EXPECT_EQ(recall(kExport), 256);
    EXPECT_EQ(value(kWorkingWord, kLong), longValue);
    EXPECT_EQ(value(kWorkingWord, id(0x10, 26)), "\"was short\"");
    EXPECT_EQ(value(kWorkingWord, kEnum), hex(kOff));
}

TEST_F(SetupExport, ErrorsOfExportedFiles)
{
    ASSERT_EQ(save(kExport), 0);
    Bytes good = fileBytes(kExport);
    EXPECT_EQ(recall("C:\\vxBoot\\none.set"), 161);
    EXPECT_EQ(store->dbmsCheckForValidSetupDB("C:\\vxBoot\\none.set"), 161);
    Bytes damaged = good;
    damaged[300] ^= 1;
    storetest::writeFile(host(kExport), damaged);
    EXPECT_EQ(recall(kExport), -123);
    EXPECT_EQ(store->dbmsCheckForValidSetupDB(kExport), -123);

    // A failed creation: no folder of that name.
    EXPECT_EQ(save("C:\\vxBoot\\nofolder\\user.set"), 256);
    EXPECT_EQ(lastStatus, 162);
    EXPECT_FALSE(vxfsExists("C:\\vxBoot\\nofolder"));
    // A disk that takes no write: the partial file is removed.
    vxfsSetFull("C:\\vxBoot", true);
    EXPECT_EQ(save("C:\\vxBoot\\full.set"), 256);
    EXPECT_EQ(lastStatus, -131);
    vxfsSetFull("C:\\vxBoot", false);
    EXPECT_FALSE(vxfsExists("C:\\vxBoot\\full.set"));
}

TEST_F(SetupExport, NamesOfTheStoresOwnFilesAreRefused)
{
    userValues(1);
    ASSERT_EQ(save("Qrs3.DBS"), 0);
    Bytes cvn = fileBytes("/nvram/Qrs5100.CVN");
    Bytes slot = fileBytes("/nvram/Qrs3.DBS");
    std::string dir = root.startupDir();
    Bytes dbf = storetest::readFile(dir + "/MvlScope.DBF");
    for (std::string name : {std::string("/nvram/Qrs5100.CVN"), std::string("/NVRAM/qrs5100.cvo"),
                             std::string("/nvram/Qrs3.DBS"), std::string("/nvram/qrs3.dbs."),
                             std::string("C:\\vxBoot\\Qrs10.DBS"), std::string("C:/vxBoot/sub/QRS5100.CVF"),
                             std::string("Qrs5100.CVX"), dir + "/MvlScope.DBF", dir + "/mvlscope.dbf "}) {
        EXPECT_EQ(save(name.c_str()), 256) << name;
        EXPECT_EQ(lastStatus, 162) << name;
    }
    EXPECT_EQ(fileBytes("/nvram/Qrs5100.CVN"), cvn);
    EXPECT_EQ(fileBytes("/nvram/Qrs3.DBS"), slot);
    EXPECT_EQ(storetest::readFile(dir + "/MvlScope.DBF"), dbf);
    EXPECT_FALSE(vxfsExists("C:\\vxBoot\\Qrs10.DBS"));
    EXPECT_FALSE(vxfsExists("Qrs5100.CVX"));
    // Names that only resemble them are ordinary files.
    EXPECT_EQ(save("C:\\vxBoot\\Qrs3.DBS.set"), 0);
    EXPECT_EQ(save("C:\\vxBoot\\MyQrs5100.CVN"), 0);
}

// Files whose contents point outside themselves, or at what they do not hold, are
// refused as a whole with 256 and exitStatus 160, under the same definition
// (native) and under another (foreign).
TEST_F(SetupExport, BadFilesAreRefusedWithoutSettingAnything)
{
    userValues(1);
    ASSERT_EQ(save(kExport), 0);
    const Bytes good = fileBytes(kExport);
    const Entry hash = entry(good, 12);
    const Entry strings = entry(good, 5);
    // The set-up hash table entry of s_long (the second set-up key).
    const size_t longEntry = hash.offset + 8;
    ASSERT_EQ(be32(good, longEntry), kLong);
    const size_t stringEntry = hash.offset + 8 * 5;
    ASSERT_EQ(be32(good, stringEntry), kString);
    auto location = [&](uint32_t table, uint32_t index, uint32_t count) {
        return (table << 27) | (index << 10) | (count << 2);
    };

    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
        bool foreign;
    };
    const std::vector<Case> cases = {
        {"table index 0", [&](Bytes& b) { putBe32(b, longEntry + 4, location(0, 0, 255)); }, true},
        {"table index 12", [&](Bytes& b) { putBe32(b, longEntry + 4, location(12, 0, 255)); }, true},
        {"table index 31", [&](Bytes& b) { putBe32(b, longEntry + 4, location(31, 0, 255)); }, true},
        {"element index past the table", [&](Bytes& b) { putBe32(b, longEntry + 4, location(2, 0x1FFFF, 255)); }, true},
        {"array past the table", [&](Bytes& b) { putBe32(b, longEntry + 4, location(2, 1, 200)); }, true},
        {"table of another type", [&](Bytes& b) { putBe32(b, longEntry + 4, location(6, 0, 255)); }, true},
        {"string record past the table", [&](Bytes& b) { putBe32(b, stringEntry + 4, location(5, 1, 255)); }, true},
        {"hash table past the end", [&](Bytes& b) { putBe32(b, 64 + 16 * 11 + 8, 0x10000000); }, true},
        {"table offset past the end", [&](Bytes& b) { putBe32(b, 64 + 16 + 4, 0xFFFFFFF0); }, false},
        {"table offset past the end", [&](Bytes& b) { putBe32(b, 64 + 16 + 4, 0xFFFFFFF0); }, true},
        {"table longer than the set-up", [&](Bytes& b) { putBe32(b, 64 + 16 + 8, 5); }, false},
        {"wrong element size", [&](Bytes& b) { b[64 + 16 + 3] = 8; }, false},
        {"string of 200 characters", [&](Bytes& b) { putBe32(b, strings.offset, 200); }, true},
        {"string longer than its table", [&](Bytes& b) { putBe32(b, strings.offset, 100); }, false},
        {"string longer than its parameter", [&](Bytes& b) {
             // Grow "first" to 20 characters: within 127, beyond maxlen 16.
             std::vector<uint8_t> more(15, 'x');
             b.insert(b.begin() + strings.offset + 9, more.begin(), more.end());
             putBe32(b, strings.offset, 20);
             putBe32(b, 64 + 16 * 4 + 8, strings.numElements + 15);
             for (int i = 6; i <= 12; ++i)
                 putBe32(b, 64 + 16 * (i - 1) + 4, be32(b, 64 + 16 * (i - 1) + 4) + 15);
             putBe32(b, 16, static_cast<uint32_t>(b.size()));
         }, false},
        {"header of a definition file", [&](Bytes& b) { b[33] = 20; }, false},
    };
    auto foreignDefinition = definition("database signature=SETUPSIG id=SetupDb version=1.0.2");
    for (const Case& c : cases) {
        install(c.foreign ? foreignDefinition : definition());
        Bytes bad = good;
        c.spoil(bad);
        storetest::restamp(bad);
        storetest::writeFile(host(kExport), bad);
        std::string before = dump(setupParams());
        storetest::LogCapture log;
        EXPECT_EQ(recall(kExport), 256) << c.what;
        EXPECT_EQ(store->exitStatus, 160) << c.what;
        EXPECT_EQ(dump(setupParams()), before) << c.what;
        EXPECT_TRUE(logged(log, "set-up file refused: ")) << c.what;
    }
}

// Files of version 1.0.0 have no set-up hash table of their own and need a table
// of that old definition that the store does not have: they are refused.
TEST_F(SetupExport, VersionOneZeroZeroFilesAreRefused)
{
    install(definition("database signature=00000000 id=OldDb version=1.0.0"));
    transaction([&] { applySetupValues(1); });
    ASSERT_EQ(save(kExport), 0);
    Bytes file = fileBytes(kExport);
    Entry hash = entry(file, 12);
    file.resize(hash.offset);
    putBe32(file, 64 + 16 * 11, 0x00000008);   // entry 12 not present
    putBe32(file, 16, static_cast<uint32_t>(file.size()));
    storetest::restamp(file);
    storetest::writeFile(host(kExport), file);

    install(definition());
    std::string before = dump(setupParams());
    storetest::LogCapture log;
    EXPECT_EQ(recall(kExport), 256);
    EXPECT_EQ(store->exitStatus, 160);
    EXPECT_EQ(dump(setupParams()), before);
    EXPECT_TRUE(logged(log, "version 1.0.0 set-up files carry no set-up hash table and cannot be recalled"));

    // The same file without the old signature: refused for want of a table.
    file[36] = 'X';
    storetest::restamp(file);
    storetest::writeFile(host(kExport), file);
    EXPECT_EQ(recall(kExport), 256);
    EXPECT_TRUE(logged(log, "set-up file refused: no set-up hash table"));
}
