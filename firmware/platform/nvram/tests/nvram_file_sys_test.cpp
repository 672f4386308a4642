// The NVRAM disk at start-up: mount, rebuild when it cannot be mounted or an
// earlier rebuild did not finish, the clear switches, and a rebuild that fails.
#include "platform/nvram_file_sys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "nvram_test_support.h"
#include "platform/nvram_status.h"
#include "shellSym.h"

namespace {

using nvramtest::runTask;
using nvramtest::setStatusWord;
using nvramtest::statusWord;

class NvramFileSysTest : public nvramtest::NvramFixture {
protected:
    // Runs the start-up entry in a task: 0 when it returned, 1 when it stopped on
    // an assertion.
    int initFileSys() { return runTask([] { nvram_initFileSys(); }); }

    // A disk as an earlier run left it: mounted, with files on it.
    void prepareDisk(const std::vector<std::string>& files)
    {
        ASSERT_EQ(0, initFileSys());
        for (const std::string& name : files)
            writeFile(("/nvram/" + name).c_str(), "data of " + name);
        vxfsResetDevices();   // power off
        BLK_DEV* boot = ramDevCreate(nullptr, 512, 20000, 20000, 0);
        ASSERT_NE(dosFsDevInit("C:\\vxBoot", boot, nullptr), nullptr);
    }

    static void writeFile(const char* path, const std::string& text)
    {
        FILE* f = vxfsFopen(path, "wb");
        ASSERT_NE(f, nullptr) << path;
        ASSERT_EQ(1u, std::fwrite(text.data(), text.size(), 1, f));
        ASSERT_EQ(0, std::fclose(f));
    }

    bool logHas(const std::string& text)
    {
        auto lines = log.lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
};

TEST_F(NvramFileSysTest, NewBoardGetsAnEmptyDiskOfTheNvramGeometry)
{
    ASSERT_EQ(0, initFileSys());
    ASSERT_NE(pNvRamDiskBlkDev, nullptr);
    EXPECT_NE(pNvRamDiskVol, nullptr);
    EXPECT_EQ(512, pNvRamDiskBlkDev->bd_bytesPerBlk);
    EXPECT_EQ(336, pNvRamDiskBlkDev->bd_blksPerTrack);
    EXPECT_EQ(336, pNvRamDiskBlkDev->bd_nBlocks);
    EXPECT_EQ(usrNvGetBase() + 0x1004, pNvRamDiskBlkDev->ramAddr);
    EXPECT_EQ(0, pNvRamDiskBlkDev->blkOffset);
    EXPECT_TRUE(std::filesystem::is_directory(root_ / "nvram"));
    EXPECT_TRUE(vxfsListDir("/nvram").empty());
    // Files get what the boot sector, the two FATs and the root directory leave.
    EXPECT_EQ(326L * 512, vxfsFreeBytes("/nvram"));
    // The zeroed word of a new board did not count as a finished rebuild: made, then 1.
    EXPECT_EQ(1u, statusWord());
}

TEST_F(NvramFileSysTest, ExistingDiskIsMountedWithItsFilesAndTheStatusLeftAlone)
{
    prepareDisk({"Qrs5100.CVN", "Qrs3.DBS"});
    setStatusWord(2);
    ASSERT_EQ(0, initFileSys());
    EXPECT_NE(pNvRamDiskVol, nullptr);
    EXPECT_EQ("data of Qrs3.DBS", nvramtest::readHostFile(vxfsHostPath("/nvram/Qrs3.DBS")));
    EXPECT_TRUE(vxfsExists("/nvram/Qrs5100.CVN"));
    EXPECT_EQ(2u, statusWord()) << "a mount must not hide an unfinished start";
}

struct RebuildCase {
    const char* what;
    bool failMount;       // the disk cannot be mounted
    int clearNvram;       // NvramClearNvram
    uint32_t statusWord;  // left by the last run
};

const RebuildCase kRebuildCases[] = {
    {"mount fails", true, 0, 1},
    {"mount fails after an unfinished start", true, 0, 2},
    {"clear switch", false, 1, 2},
    {"rebuild left unfinished", false, 0, 3},
};

TEST_F(NvramFileSysTest, DiskIsRebuiltEmptyAndStatusEndsAtOne)
{
    for (const RebuildCase& c : kRebuildCases) {
        SCOPED_TRACE(c.what);
        TearDown();   // each case on a data root of its own
        SetUp();
        prepareDisk({"Qrs5100.CVN", "Qrs5100.CVO", "Qrs0.DBS", "EVENTLOG.DAT"});
        setStatusWord(c.statusWord);
        if (c.failMount)
            vxfsFailNextMount("/nvram");
        NvramClearNvram = c.clearNvram;
        ASSERT_EQ(0, initFileSys());
        EXPECT_NE(pNvRamDiskVol, nullptr);
        EXPECT_TRUE(std::filesystem::is_directory(root_ / "nvram"));
        EXPECT_TRUE(vxfsListDir("/nvram").empty());
        EXPECT_EQ(1u, statusWord());
        // The rebuilt disk is usable.
        writeFile("/nvram/Qrs5100.CVN", "new");
        EXPECT_EQ("new", nvramtest::readHostFile(vxfsHostPath("/nvram/Qrs5100.CVN")));
    }
}

TEST_F(NvramFileSysTest, DiskOfAnotherGeometryIsRebuiltAndTheSmallerOldDiskGrows)
{
    struct Case {
        const char* what;
        int bytesPerBlk, blocks;
        bool kept;
    } cases[] = {
        {"larger than the disk", 512, 400, false},
        {"other block size", 1024, 100, false},
        {"the older 254-block disk", 512, 254, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        BLK_DEV* old = ramDevCreate(nullptr, c.bytesPerBlk, c.blocks, c.blocks, 0);
        ASSERT_NE(dosFsMkfs("/nvram", old), nullptr);
        writeFile("/nvram/Qrs1.DBS", "old");
        vxfsResetDevices();
        BLK_DEV* boot = ramDevCreate(nullptr, 512, 20000, 20000, 0);
        ASSERT_NE(dosFsDevInit("C:\\vxBoot", boot, nullptr), nullptr);
        setStatusWord(2);

        ASSERT_EQ(0, initFileSys());
        EXPECT_EQ(c.kept, vxfsExists("/nvram/Qrs1.DBS"));
        EXPECT_EQ(326L * 512 - (c.kept ? 512 : 0), vxfsFreeBytes("/nvram"));
        EXPECT_EQ(c.kept ? 2u : 1u, statusWord());
        // Mounted again, a grown disk has the new size for good.
        vxfsResetDevices();
        ASSERT_NE(dosFsDevInit("C:\\vxBoot", boot, nullptr), nullptr);
        ASSERT_EQ(0, initFileSys());
        EXPECT_EQ(c.kept, vxfsExists("/nvram/Qrs1.DBS"));
    }
}

TEST_F(NvramFileSysTest, ClearDbRemovesCurrentValuesAndSlotsOnly)
{
    std::vector<std::string> database = {"Qrs5100.CVN", "Qrs5100.CVO"};
    for (int slot = 0; slot <= 10; ++slot)
        database.push_back("Qrs" + std::to_string(slot) + ".DBS");
    std::vector<std::string> files = database;
    files.push_back("EVENTLOG.DAT");
    files.push_back("Qrs11.DBS");
    prepareDisk(files);
    setStatusWord(2);
    NvramClearDb = 1;
    ASSERT_EQ(0, initFileSys());
    for (const std::string& name : database)
        EXPECT_FALSE(vxfsExists(("/nvram/" + name).c_str())) << name;
    EXPECT_TRUE(vxfsExists("/nvram/EVENTLOG.DAT"));
    EXPECT_TRUE(vxfsExists("/nvram/Qrs11.DBS"));
    EXPECT_EQ(2u, statusWord());

    // Files already missing are no error.
    ASSERT_EQ(0, initFileSys());
    EXPECT_TRUE(vxfsExists("/nvram/EVENTLOG.DAT"));
}

// A rebuild that cannot make the file system stops start-up and leaves status 3,
// so that the next start rebuilds at once.
TEST_F(NvramFileSysTest, FailedRebuildStopsAndIsRepeatedAtTheNextStart)
{
    nvramtest::writeHostFile((root_ / "nvram").string(), "not a folder");
    setStatusWord(1);
    EXPECT_EQ(1, initFileSys());
    EXPECT_EQ(nullptr, pNvRamDiskVol);
    EXPECT_EQ(3u, statusWord());
    EXPECT_TRUE(logHas("pNvRamDiskVol != NULL"));

    std::filesystem::remove(root_ / "nvram");
    ASSERT_EQ(0, initFileSys());
    EXPECT_NE(pNvRamDiskVol, nullptr);
    EXPECT_EQ(1u, statusWord());
}

TEST_F(NvramFileSysTest, UnsupportedBoardSupportStopsBeforeTheDisk)
{
    boardsimSetBspRev("1.0.3.0");
    boardsimSetBootRomVersion("1.0.3.0");
    pNvRamDiskBlkDev = nullptr;
    EXPECT_EQ(1, initFileSys());
    EXPECT_TRUE(logHas("vxWorks.st version 1.0.3.0 no longer supported!!!!\n"));
    EXPECT_EQ(nullptr, pNvRamDiskBlkDev);
    EXPECT_FALSE(std::filesystem::exists(root_ / "nvram"));
}

TEST_F(NvramFileSysTest, VersionMismatchIsLoggedAndStartUpGoesOn)
{
    boardsimSetBootRomVersion("1.0.4.0");
    ASSERT_EQ(0, initFileSys());
    EXPECT_TRUE(logHas("Kernel version 1.0.7.0 does not match Boot ROM version 1.0.4.0\n"));
    EXPECT_NE(pNvRamDiskVol, nullptr);
}

// The start-up script and the operator reach these by name.
TEST_F(NvramFileSysTest, EntryAndSwitchesArePublishedToTheShell)
{
    const ShellSym* entry = shellSymFind("nvram_initFileSys");
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->invoke, nullptr);
    for (auto [name, address] : {std::pair{"NvramClearNvram", &NvramClearNvram},
                                 std::pair{"NvramClearDb", &NvramClearDb}}) {
        const ShellSym* sym = shellSymFind(name);
        ASSERT_NE(sym, nullptr) << name;
        EXPECT_EQ(static_cast<void*>(address), sym->address);
        EXPECT_EQ(ShellVarType::Int32, sym->varType);
    }
}

}  // namespace
