// The file-system group on the harness over a "C:" disk of its own: where the
// file-name rule puts names, the bytes read and written, the 3,000,000-byte
// limit, the error codes of failed copies, renames, deletes, directory calls
// and writes (nothing left behind), the directory listing and names that must
// stay on the disks.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gpib_harness.h"
#include "hostlink/gpib/gpib_service_actions.h"
#include "ramDrv.h"
#include "remote/commands/gpib_cmd_groups.h"
#include "remote/parser/cp_srun.h"
#include "vxfs.h"

namespace {

namespace fs = std::filesystem;

class FileSystemCmds : public ::testing::Test {
protected:
    void SetUp() override
    {
        h = std::make_unique<cmdtest::GpibHarness>(std::vector<cmdtest::GroupLoader>{gpibFileSystemCmds});
        h->processor(0).headerFlag = 0;
        // 8 MiB: room for the largest file the group reads.
        BLK_DEV* dev = ramDevCreate(nullptr, 512, 16384, 16384, 0);
        ASSERT_NE(dev, nullptr);
        ASSERT_NE(dosFsMkfs("C:", dev), nullptr);
        root = vxfsHostPath("C:\\");
        ASSERT_FALSE(root.empty());
    }
    void TearDown() override
    {
        vxfsSetFull("C:", false);
        backdoorPasswordEnabled = 0;
    }

    std::string host(const char* path) { return vxfsHostPath(path); }
    static std::string contents(const std::string& hostPath)
    {
        std::ifstream in(hostPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void writeHost(const std::string& hostPath, const std::string& bytes)
    {
        std::ofstream(hostPath, std::ios::binary) << bytes;
    }
    std::vector<int32_t> codes() { return h->eventCodes(0); }

    std::unique_ptr<cmdtest::GpibHarness> h;
    std::string root;
};

TEST_F(FileSystemCmds, NamesArePlacedByTheFileNameRule)
{
    ASSERT_EQ(vxfsMkdir("C:\\TMP"), 0);
    struct Case {
        const char* name;
        const char* path;   // where the bytes must land
    } cases[] = {
        {"X.TXT", "C:\\X.TXT"},
        {"\\TMP\\A.TXT", "C:\\TMP\\A.TXT"},
        {"/TMP/B.TXT", "C:\\TMP/B.TXT"},
        {"", "C:\\untitled"},
        {"C:\\TMP\\D.TXT", "C:\\TMP\\D.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(h->send(0, std::string(":FILESystem:WRITEFile \"") + c.name + "\",#15hello"), "");
        EXPECT_TRUE(codes().empty());
        EXPECT_EQ(contents(host(c.path)), "hello");
    }
    // A drive name is used as given: a drive the disks do not have is a name error.
    h->send(0, ":FILESystem:WRITEFile \"A:\\X.TXT\",#15hello");
    EXPECT_EQ(codes(), std::vector<int32_t>{257});
    h->send(0, ":FILESystem:DELEte \"/TMP/B.TXT\"");
    EXPECT_TRUE(codes().empty());
    EXPECT_FALSE(fs::exists(host("C:\\TMP\\B.TXT")));
}

TEST_F(FileSystemCmds, ReadFileSendsTheBytesAloneUpToTheLimit)
{
    writeHost(root + "/X.TXT", "hello");
    EXPECT_EQ(h->send(0, ":FILESystem:READFile \"X.TXT\""), "hello");
    // With headers on there is still neither header nor quotes.
    h->processor(0).headerFlag = 1;
    EXPECT_EQ(h->send(0, ":FILESystem:PRInt \"X.TXT\",GPIb"), "hello");
    h->processor(0).headerFlag = 0;

    // A file that may not be written is still read.
    ASSERT_EQ(::chmod((root + "/X.TXT").c_str(), 0444), 0);
    EXPECT_EQ(h->send(0, ":FILESystem:READFile \"X.TXT\""), "hello");

    std::string big(3000000, 'a');
    big.back() = 'z';
    writeHost(root + "/BIG.BIN", big);
    EXPECT_EQ(h->send(0, ":FILESystem:READFile \"BIG.BIN\""), big);
    writeHost(root + "/BIG.BIN", big + "!");
    EXPECT_EQ(h->send(0, ":FILESystem:READFile \"BIG.BIN\""), "");
    EXPECT_EQ(codes(), std::vector<int32_t>{2259});

    struct Case {
        const char* name;
    } missing[] = {{"NOPE.TXT"}, {"C:\\..\\..\\etc\\hostname"}, {"B:\\X.TXT"}};
    for (const Case& c : missing) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(h->send(0, std::string(":FILESystem:READFile \"") + c.name + "\""), "");
        EXPECT_EQ(codes(), std::vector<int32_t>{256});
    }
    EXPECT_TRUE(codes().empty());
}

TEST_F(FileSystemCmds, CopyAndRenameMoveTheBytesAndFailuresLeaveNoDestination)
{
    writeHost(root + "/X.TXT", "hello");
    h->send(0, ":FILESystem:COPy \"X.TXT\",\"Y.TXT\"");
    EXPECT_TRUE(codes().empty());
    EXPECT_EQ(h->send(0, ":FILESystem:READFile \"Y.TXT\""), "hello");
    h->send(0, ":FILESystem:REName \"Y.TXT\",\"Z.TXT\"");
    EXPECT_TRUE(codes().empty());
    EXPECT_FALSE(fs::exists(root + "/Y.TXT"));
    EXPECT_EQ(contents(root + "/Z.TXT"), "hello");

    struct Case {
        const char* message;
        int32_t code;
        const char* absent;   // must not exist afterwards
    } failures[] = {
        {":FILESystem:COPy \"NOPE.TXT\",\"D1.TXT\"", 250, "D1.TXT"},
        {":FILESystem:COPy \"X.TXT\",\"C:\\..\\D2.TXT\"", 250, "D2.TXT"},
        {":FILESystem:REName \"NOPE.TXT\",\"D3.TXT\"", 257, "D3.TXT"},
        {":FILESystem:DELEte \"NOPE.TXT\"", 257, "NOPE.TXT"},
        {":FILESystem:MKDir \"X.TXT\"", 257, "NOPE.TXT"},
        {":FILESystem:RMDir \"NODIR\"", 257, "NODIR"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(h->send(0, c.message), "");
        EXPECT_EQ(codes(), std::vector<int32_t>{c.code});
        EXPECT_FALSE(fs::exists(root + "/" + c.absent));
    }
    // A copy on a full disk fails and leaves nothing.
    vxfsSetFull("C:", true);
    h->send(0, ":FILESystem:COPy \"X.TXT\",\"FULL.TXT\"");
    EXPECT_EQ(codes().front(), 250);
    EXPECT_FALSE(fs::exists(root + "/FULL.TXT"));
    EXPECT_EQ(contents(root + "/X.TXT"), "hello");
}

TEST_F(FileSystemCmds, DirectoriesAreMadeAndRemovedAndAWriteOnAFullDiskLeavesNothing)
{
    h->send(0, ":FILESystem:MKDir \"SUB\"");
    EXPECT_TRUE(fs::is_directory(root + "/SUB"));
    h->send(0, ":FILESystem:WRITEFile \"\\SUB\\F.TXT\",#13abc");
    EXPECT_EQ(contents(host("C:\\SUB\\F.TXT")), "abc");
    // Not empty: refused.
    h->send(0, ":FILESystem:RMDir \"SUB\"");
    EXPECT_EQ(codes(), std::vector<int32_t>{257});
    h->send(0, ":FILESystem:DELEte \"\\SUB\\F.TXT\";:FILESystem:RMDir \"SUB\"");
    EXPECT_TRUE(codes().empty());
    EXPECT_FALSE(fs::exists(root + "/SUB"));

    vxfsSetFull("C:", true);
    h->send(0, ":FILESystem:WRITEFile \"W.TXT\",#15hello");
    EXPECT_EQ(codes(), std::vector<int32_t>{250});
    EXPECT_FALSE(fs::exists(root + "/W.TXT"));
}

TEST_F(FileSystemCmds, DirListsQuotedNamesWithEmbeddedQuotesDoubled)
{
    // The disk as made: nothing after the header.
    h->processor(0).headerFlag = 1;
    const std::string empty = h->send(0, ":FILESystem:DIR?");
    EXPECT_EQ(empty.rfind(":FILESYSTEM:DIR", 0), 0u) << empty;
    EXPECT_EQ(empty.find('"'), std::string::npos) << empty;

    writeHost(root + "/X.TXT", "1");
    writeHost(root + "/Y.TXT", "2");
    // Possible here, where the disk is a host folder.
    writeHost(root + "/a\"b", "3");
    EXPECT_EQ(h->send(0, ":FILESystem:DIR?"), ":FILESYSTEM:DIR \"X.TXT\",\"Y.TXT\",\"a\"\"b\"");
    h->processor(0).headerFlag = 0;
    EXPECT_EQ(h->send(0, ":FILESystem:DIR?"), "\"X.TXT\",\"Y.TXT\",\"a\"\"b\"");

    // A directory that cannot be read answers an empty string.
    const std::string away = root + ".away";
    fs::rename(root, away);
    EXPECT_EQ(h->send(0, ":FILESystem:DIR?"), "\"\"");
    fs::rename(away, root);
    EXPECT_TRUE(codes().empty());
}

TEST_F(FileSystemCmds, CurrentDirectoryIsBehindTheServiceGate)
{
    backdoorPasswordEnabled = 0;
    h->send(0, ":FILESystem:CWD \"SUB\"");
    EXPECT_EQ(codes(), std::vector<int32_t>{113});
    backdoorPasswordEnabled = 1;
    ASSERT_EQ(vxfsMkdir("C:\\SUB"), 0);
    h->send(0, ":FILESystem:CWD \"\\SUB\"");
    EXPECT_TRUE(codes().empty());
    EXPECT_EQ(h->send(0, ":FILESystem:CWD?"), "\"C:\\SUB\"");
    h->send(0, ":FILESystem:CWD \"\\NODIR\\X\\..\\..\\..\"");
    EXPECT_EQ(codes(), std::vector<int32_t>{257});
}

TEST_F(FileSystemCmds, PathsLongerThanTheBufferAreRefusedNotCut)
{
    // 27 folders of eight letters: "C:\" and 243 characters.
    std::string folders;
    for (int i = 0; i < 27; ++i)
        folders += "D2345678\\";
    std::string hostFolders = root;
    for (int i = 0; i < 27; ++i)
        hostFolders += "/D2345678";
    fs::create_directories(hostFolders);
    // 255 characters in all: taken whole.
    h->send(0, ":FILESystem:WRITEFile \"\\" + folders + "ABCDE.TXT\",#11x");
    EXPECT_TRUE(codes().empty());
    EXPECT_EQ(contents(hostFolders + "/ABCDE.TXT"), "x");
    // 256: refused, and nothing is written under a shortened name.
    h->send(0, ":FILESystem:WRITEFile \"\\" + folders + "ABCDEF.TXT\",#11y");
    EXPECT_EQ(codes(), std::vector<int32_t>{257});
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(hostFolders))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"ABCDE.TXT"});
}

}  // namespace
