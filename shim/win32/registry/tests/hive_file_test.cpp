// A hive file shared by several users: reload, lock, rename, broken and read-only
// files. Two File objects stand for two processes (each has its own lock).
#include "hive_file.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using hive::File;
using hive::Key;
using hive::Status;

std::vector<uint8_t> dword(uint32_t x) { return {uint8_t(x), uint8_t(x >> 8), uint8_t(x >> 16), uint8_t(x >> 24)}; }

Status setDword(File& f, const hive::Path& key, const std::string& name, uint32_t x) {
    return f.change([&](Key& root) {
        Key* k = &root;
        for (const std::string& n : key) k = &k->makeSubkey(n);
        k->setValue(name, 4, dword(x));
        return true;
    });
}

// The value's data, or "-" when it or its key is missing; "?" when the read failed.
std::string dataOf(File& f, const hive::Path& key, const std::string& name) {
    std::string out = "?";
    f.read([&](const Key& root) {
        const Key* k = hive::find(root, key);
        const hive::Value* v = k ? k->value(name) : nullptr;
        out = v ? std::string(v->data.begin(), v->data.end()) : "-";
    });
    return out;
}

const hive::Path kKey = {"Software", "Morvantel", "MvlScope"};

TEST(HiveFile, AChangeIsSeenByEveryOtherUserAndNoneIsLost) {
    TempFolder dir;
    File a(dir.path() + "/registry", "HKEY_LOCAL_MACHINE", false);
    File b(dir.path() + "/registry", "HKEY_LOCAL_MACHINE", false);
    EXPECT_EQ(dataOf(b, kKey, "one"), "-");  // b has loaded the empty hive

    ASSERT_EQ(setDword(a, kKey, "one", 1), Status::ok);
    EXPECT_EQ(dataOf(b, kKey, "one"), std::string("\1\0\0\0", 4));

    // b changes from its old view: the reload under the lock keeps a's value.
    ASSERT_EQ(setDword(b, {"software", "MORVANTEL", "mvlscope"}, "two", 2), Status::ok);
    ASSERT_EQ(setDword(a, kKey, "three", 3), Status::ok);
    for (File* f : {&a, &b})
        for (const char* n : {"one", "two", "three"}) EXPECT_EQ(dataOf(*f, kKey, n).size(), 4u) << n;

    // A change that changes nothing leaves the file as it is.
    struct stat before, after;
    ASSERT_EQ(stat(a.path().c_str(), &before), 0);
    EXPECT_EQ(a.change([](Key&) { return false; }), Status::ok);
    ASSERT_EQ(stat(a.path().c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);

    // Nothing but the hive and its lock is left in the folder.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path() + "/registry")) {
        ++entries;
        EXPECT_TRUE(e.path().filename() == "HKEY_LOCAL_MACHINE.txt" || e.path().filename() == "HKEY_LOCAL_MACHINE.lock")
            << e.path();
    }
    EXPECT_EQ(entries, 2);
}

TEST(HiveFile, AFileEditedByHandIsReadAgain) {
    TempFolder dir;
    File f(dir.path(), "HKEY_CURRENT_USER", false);
    EXPECT_EQ(dataOf(f, kKey, "Model"), "-");
    writeFile(f.path(), "[Software\\Morvantel\\MvlScope]\n\"Model\" = sz:\"A\\0\"\n");
    EXPECT_EQ(dataOf(f, kKey, "Model"), std::string("A\0", 2));
    writeFile(f.path(), "[Software\\Morvantel\\MvlScope]\n\"Model\" = sz:\"BB\\0\"\n");
    EXPECT_EQ(dataOf(f, kKey, "Model"), std::string("BB\0", 3));
}

TEST(HiveFile, BaseKeysAreThereWithoutAFileAndReadingWritesNothing) {
    TempFolder dir;
    File f(dir.path() + "/registry", "HKEY_LOCAL_MACHINE", false, {{"SOFTWARE", "Classes"}});
    bool found = false;
    EXPECT_EQ(f.read([&](const Key& root) { found = hive::find(root, {"software", "classes"}) != nullptr; }), Status::ok);
    EXPECT_TRUE(found);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/registry"));

    // A file without them still has them, spelt as the file has them when it does.
    std::filesystem::create_directories(dir.path() + "/registry");
    writeFile(f.path(), "[software]\n");
    std::string spelling;
    f.read([&](const Key& root) {
        found = hive::find(root, {"SOFTWARE", "CLASSES"}) != nullptr;
        spelling = root.subkey("SOFTWARE")->name;
    });
    EXPECT_TRUE(found);
    EXPECT_EQ(spelling, "software");
}

TEST(HiveFile, ABrokenFileIsLoggedRefusedAndNeverWritten) {
    TempFolder dir;
    File f(dir.path(), "HKEY_LOCAL_MACHINE", false);
    const std::string broken = "[Software]\n\"Good\" = dword:00000001\n\"Bad\" = dword:xyz\n";
    writeFile(f.path(), broken);

    testing::internal::CaptureStderr();
    bool ran = false;
    EXPECT_EQ(f.read([&](const Key&) { ran = true; }), Status::broken);
    EXPECT_EQ(setDword(f, {"Software"}, "New", 1), Status::broken);
    EXPECT_EQ(f.read([&](const Key&) { ran = true; }), Status::broken);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ran);
    EXPECT_EQ(readFile(f.path()), broken);
    // One line, naming the file and the line, however often the file is refused.
    EXPECT_NE(log.find(f.path() + ":3:"), std::string::npos) << log;
    EXPECT_EQ(log.find(f.path() + ":3:"), log.rfind(f.path() + ":3:")) << log;

    // Mended by hand, the hive works again.
    writeFile(f.path(), "[Software]\n\"Good\" = dword:00000001\n");
    EXPECT_EQ(setDword(f, {"Software"}, "New", 1), Status::ok);
    EXPECT_EQ(dataOf(f, {"Software"}, "Good").size(), 4u);
    EXPECT_EQ(dataOf(f, {"Software"}, "New").size(), 4u);
}

TEST(HiveFile, AReadOnlyHiveIsReadButNeverChanged) {
    TempFolder dir;
    const std::string text = "[Software\\Morvantel\\MvlScope]\n\"Model\" = sz:\"M\\0\"\n";
    File writer(dir.path(), "HKEY_LOCAL_MACHINE", false);
    writeFile(writer.path(), text);

    File ro(dir.path(), "HKEY_LOCAL_MACHINE", true);
    EXPECT_TRUE(ro.readOnly());
    EXPECT_EQ(dataOf(ro, kKey, "Model"), std::string("M\0", 2));
    bool ran = false;
    EXPECT_EQ(ro.change([&](Key&) { return ran = true; }), Status::readOnly);
    EXPECT_FALSE(ran);
    EXPECT_EQ(readFile(ro.path()), text);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/HKEY_LOCAL_MACHINE.lock"));

    // A folder that cannot be made (below a plain file, even for root) is one
    // this process cannot write.
    File under(dir.path() + "/HKEY_LOCAL_MACHINE.txt/registry", "HKEY_LOCAL_MACHINE", false);
    EXPECT_TRUE(under.readOnly());
    EXPECT_EQ(setDword(under, kKey, "x", 1), Status::readOnly);
    EXPECT_EQ(dataOf(under, kKey, "x"), "-");
    EXPECT_FALSE(File(dir.path() + "/not/yet/made", "HKEY_LOCAL_MACHINE", false).readOnly());
}

}  // namespace
