/*
 * Checks the simulated NVRAM: the bounds of its accesses, how its contents last in a backing file,
 * and its checksum. boardsimSetNvramFile chooses the backing for the whole process, and
 * sysNvRamSet, sysNvRamGet and the bus window then work on it. The fixture therefore detaches the
 * file after each of its tests. The kill test attaches its file in a forked child and reads the
 * result back from disk in the parent.
 */
#include "sysLib.h"
#include "boardsim.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::filesystem::path freshDir(const char* name)
{
    const char* tmp = std::getenv("MVL_TEST_TMP");
    std::filesystem::path dir = std::filesystem::path(tmp ? tmp : "/tmp") /
                                ("boardsim_" + std::string(name) + "_" + std::to_string(getpid()));
    // Clears what an earlier run with the same process id may have left, so the caller starts with
    // an empty directory.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::vector<unsigned char> fileBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class NvramTest : public ::testing::Test {
protected:
    void TearDown() override { boardsimSetNvramFile(""); }
};

TEST_F(NvramTest, RangeChecks)
{
    // The limit is on offset + length: 4 bytes ending exactly at NV_RAM_SIZE pass, 5 do not, and a
    // zero length is accepted even at the end.
    struct Case {
        int length, offset;
        STATUS expected;
    } cases[] = {
        {4, 0, OK},
        {4, NV_RAM_SIZE - 4, OK},
        {5, NV_RAM_SIZE - 4, ERROR},
        {1, NV_RAM_SIZE, ERROR},
        {-1, 0, ERROR},
        {1, -1, ERROR},
        {0, NV_RAM_SIZE, OK},
    };
    char buf[8] = "abcdefg";
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, sysNvRamSet(buf, c.length, c.offset)) << c.length << "@" << c.offset;
        EXPECT_EQ(c.expected, sysNvRamGet(buf, c.length, c.offset)) << c.length << "@" << c.offset;
    }
}

TEST_F(NvramTest, FileKeepsContentAcrossReopenAndBaseStays)
{
    auto dir = freshDir("reopen");
    // freshDir does not make "sub", so attaching the file has to create it.
    auto file = dir / "sub" / "nvram.img";
    char* base = sysNvRamBase();
    boardsimSetNvramFile(file.string());
    EXPECT_EQ(NV_RAM_SIZE, static_cast<long>(std::filesystem::file_size(file)));

    const char status[4] = {0, 0, 0, 2};
    ASSERT_EQ(OK, sysNvRamSet(status, 4, 0x1000));
    boardsimSetNvramFile("");
    // Filled with 9 so that the zero expected below can only come from the read.
    char back[4] = {9, 9, 9, 9};
    ASSERT_EQ(OK, sysNvRamGet(back, 4, 0x1000));
    EXPECT_EQ(0, back[3]) << "memory NVRAM starts zero-filled";

    boardsimSetNvramFile(file.string());
    ASSERT_EQ(OK, sysNvRamGet(back, 4, 0x1000));
    EXPECT_EQ(2, back[3]);
    EXPECT_EQ(base, sysNvRamBase());
    EXPECT_EQ(base, usrNvGetBase());
    EXPECT_EQ(2, base[0x1003]);
}

TEST_F(NvramTest, ShortFileIsExtendedKeepingItsBytes)
{
    auto file = freshDir("short") / "nvram.img";
    // The temporary stream closes at the end of this statement, so both bytes are on disk before
    // the file is attached.
    std::ofstream(file, std::ios::binary) << "SN";
    boardsimSetNvramFile(file.string());
    char back[3] = {};
    ASSERT_EQ(OK, sysNvRamGet(back, 3, 0));
    EXPECT_EQ(std::string("SN", 2), std::string(back, 2));
    EXPECT_EQ(0, back[2]);
    EXPECT_EQ(NV_RAM_SIZE, static_cast<long>(std::filesystem::file_size(file)));
}

TEST_F(NvramTest, SetSurvivesKill)
{
    auto file = freshDir("kill") / "nvram.img";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        boardsimSetNvramFile(file.string());
        const char block[5] = {'B', '0', '5', '0', 0};
        sysNvRamSet(block, 5, 0x804);
        sysBusWrite32(0xFD0E0000 + 0x1000, 0x00000001);   // status word through the window
        // SIGKILL runs no exit handlers or destructors, so the stores themselves must have reached
        // the file. _exit is reached only if the kill fails, and WIFSIGNALED then fails the test.
        kill(getpid(), SIGKILL);
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status));
    auto bytes = fileBytes(file);
    ASSERT_EQ(static_cast<size_t>(NV_RAM_SIZE), bytes.size());
    EXPECT_EQ("B050", std::string(bytes.begin() + 0x804, bytes.begin() + 0x808));
    EXPECT_EQ((std::vector<unsigned char>{0, 0, 0, 1}),
              std::vector<unsigned char>(bytes.begin() + 0x1000, bytes.begin() + 0x1004));
}

TEST(NvramChecksum, CrcOfKnownData)
{
    // The standard check value of CRC-16 with polynomial 0x1021 and start value 0xFFFF; zero bytes
    // leave the start value unchanged.
    EXPECT_EQ(0x29B1, sysNvRamChecksum("123456789", 9));
    EXPECT_EQ(0xFFFF, sysNvRamChecksum("", 0));
    char table[3582] = {};
    UINT16 clean = sysNvRamChecksum(table, sizeof table);
    table[1000] = 1;
    EXPECT_NE(clean, sysNvRamChecksum(table, sizeof table)) << "one changed byte changes the checksum";
}

}  // namespace
