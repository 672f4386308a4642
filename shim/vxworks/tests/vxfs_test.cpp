// RAM disks and DOS volumes on host folders: mount and format, persistence across a
// restart, names without regard to case, capacity of the data area in whole clusters,
// the test switches, the I/O system table, the default path and paths that must not
// leave a device's folder.
#include "ioLib.h"
#include "ramDrv.h"
#include "vxfs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kBlock = 512;
constexpr int kNvBlocks = 254;
// What a DOS file system of 254 blocks leaves for files: FAT12 with one cluster per
// block; boot sector 1, two FATs of 1 block (246 entries of 12 bits = 369 bytes),
// root directory 112 entries x 32 bytes = 7 blocks.
constexpr int kNvDataBlocks = kNvBlocks - 1 - 2 * 1 - 7;

class VxfsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("MVL_TEST_TMP");
        fs::path parent = base && *base ? base : "/tmp";
        fs::create_directories(parent);
        std::string tmpl = (parent / "vxfs-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        vxfsResetDevices();
        vxfsSetDataRoot(root_);
    }
    void TearDown() override
    {
        vxfsSetFull("/nvram", false);
        vxfsResetDevices();
        fs::remove_all(root_);
    }

    static BLK_DEV* nvramDev(int blocks = kNvBlocks)
    {
        return ramDevCreate(nullptr, kBlock, kNvBlocks, blocks, 0);
    }
    static DOS_VOL_DESC* makeNvram() { return dosFsMkfs("/nvram", nvramDev()); }

    static bool writeFile(const char* path, const std::string& data, const char* mode = "wb")
    {
        FILE* f = vxfsFopen(path, mode);
        if (!f)
            return false;
        bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
        ok = std::fclose(f) == 0 && ok;
        return ok;
    }
    static std::string readFile(const char* path)
    {
        FILE* f = vxfsFopen(path, "rb");
        if (!f)
            return "<cannot open>";
        std::string out;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            out.append(buf, n);
        std::fclose(f);
        return out;
    }
    static std::string hostContents(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path root_;
};

TEST_F(VxfsTest, NeverFormattedDiskDoesNotMountAndMkfsMakesItEmpty)
{
    EXPECT_EQ(dosFsDevInit("/nvram", nvramDev(), nullptr), nullptr);
    ASSERT_NE(makeNvram(), nullptr);
    EXPECT_TRUE(fs::is_directory(root_ / "nvram"));
    EXPECT_TRUE(vxfsListDir("/nvram").empty());
    EXPECT_EQ(vxfsFreeBytes("/nvram"), kNvDataBlocks * kBlock);

    ASSERT_TRUE(writeFile("/nvram/Qrs0.DBS", "slot"));
    ASSERT_EQ(vxfsMkdir("/nvram/sub"), 0);
    ASSERT_TRUE(writeFile("/nvram/sub/x", "x"));
    ASSERT_NE(makeNvram(), nullptr);
    EXPECT_TRUE(vxfsListDir("/nvram").empty()) << "a new file system is empty";
    EXPECT_EQ(vxfsFreeBytes("/nvram"), kNvDataBlocks * kBlock);
}

TEST_F(VxfsTest, NvramFilesLandInTheDataRootAndSurviveARestart)
{
    ASSERT_NE(makeNvram(), nullptr);
    const std::string values(3000, 'v');
    ASSERT_TRUE(writeFile("/nvram/Qrs5100.CVN", values));
    EXPECT_EQ(hostContents(root_ / "nvram" / "Qrs5100.CVN"), values);
    EXPECT_EQ(vxfsHostPath("/nvram/Qrs5100.CVN"), (root_ / "nvram" / "Qrs5100.CVN").string());

    vxfsResetDevices();   // a new boot: nothing is mounted
    EXPECT_FALSE(vxfsExists("/nvram/Qrs5100.CVN"));
    BLK_DEV* dev = nvramDev();
    ASSERT_NE(dosFsDevInit("/nvram", dev, nullptr), nullptr);
    EXPECT_EQ(dev->bd_bytesPerBlk, kBlock);
    EXPECT_EQ(dev->bd_blksPerTrack, kNvBlocks);
    EXPECT_EQ(dev->bd_nBlocks, kNvBlocks);
    EXPECT_EQ(readFile("/nvram/Qrs5100.CVN"), values);
    EXPECT_EQ(vxfsFileSize("/nvram/Qrs5100.CVN"), 3000);
}

// A directory name glued to a file name ("/nvram" + "EVENTLOG.DAT") still names a
// file on the device, since the device name is matched as a prefix.
TEST_F(VxfsTest, DeviceNameIsMatchedAsAPrefixOfThePath)
{
    ASSERT_NE(makeNvram(), nullptr);
    ASSERT_TRUE(writeFile("/nvramEVENTLOG.DAT", "log"));
    EXPECT_EQ(hostContents(root_ / "nvram" / "EVENTLOG.DAT"), "log");
    EXPECT_EQ(readFile("/nvram/eventlog.dat"), "log");
}

TEST_F(VxfsTest, NamesAreMatchedWithoutRegardToCase)
{
    ASSERT_NE(makeNvram(), nullptr);
    ASSERT_NE(dosFsMkfs("C:\\vxBoot", ramDevCreate(nullptr, kBlock, 0, 4096, 0)), nullptr);
    ASSERT_TRUE(writeFile("/nvram/Qrs0.DBS", "zero"));
    ASSERT_TRUE(writeFile("C:/vxBoot/.sn", "sn"));
    ASSERT_EQ(vxfsMkdir("/nvram/Sub"), 0);
    ASSERT_TRUE(writeFile("/NVRAM/SUB/File.Txt", "inner"));

    struct Case {
        const char* path;
        const char* contents;
    };
    for (const Case& c : {Case{"/NVRAM/qrs0.dbs", "zero"}, Case{"/Nvram/QRS0.DBS", "zero"},
                          Case{"/nvram\\Qrs0.DBS", "zero"}, Case{"c:\\VXBOOT\\.SN", "sn"},
                          Case{"C:/vxboot/.Sn", "sn"}, Case{"/nvram/sub/file.txt", "inner"}}) {
        EXPECT_EQ(readFile(c.path), c.contents) << c.path;
        EXPECT_TRUE(vxfsExists(c.path)) << c.path;
    }
    EXPECT_EQ(vxfsHostPath("c:\\VXBOOT\\.SN"), (root_ / "c_vxboot" / ".sn").string());
    // Writing under another spelling replaces the file; it never makes a second one.
    ASSERT_TRUE(writeFile("/nvram/QRS0.dbs", "again"));
    EXPECT_EQ(vxfsListDir("/NVRAM"), (std::vector<std::string>{"Qrs0.DBS", "Sub"}));
    EXPECT_EQ(readFile("/nvram/Qrs0.DBS"), "again");
    EXPECT_EQ(vxfsListDir("/nvram/SUB"), (std::vector<std::string>{"File.Txt"}));
}

TEST_F(VxfsTest, AWritePastTheDiskCapacityFailsAndKeepsWhatFit)
{
    ASSERT_NE(makeNvram(), nullptr);
    // A one-byte file takes a whole block.
    ASSERT_TRUE(writeFile("/nvram/small", "s"));
    EXPECT_EQ(vxfsFreeBytes("/nvram"), (kNvDataBlocks - 1) * kBlock);

    const size_t fits = (kNvDataBlocks - 1) * kBlock;
    std::string big(fits + 100, 'b');
    FILE* f = vxfsFopen("/nvram/big", "wb");
    ASSERT_NE(f, nullptr);
    size_t written = std::fwrite(big.data(), 1, big.size(), f);
    errno = 0;
    int flushed = std::fflush(f);
    EXPECT_TRUE(written < big.size() || flushed == EOF);
    EXPECT_TRUE(std::ferror(f));
    EXPECT_EQ(errno, ENOSPC);
    std::fclose(f);
    EXPECT_EQ(vxfsFileSize("/nvram/big"), static_cast<long>(fits));
    EXPECT_EQ(vxfsFreeBytes("/nvram"), 0);

    // The last block of "small" still has room; one byte more needs a new block.
    EXPECT_TRUE(writeFile("/nvram/small", std::string(kBlock - 1, 's'), "ab"));
    EXPECT_FALSE(writeFile("/nvram/small", "!", "ab"));
    EXPECT_EQ(vxfsFileSize("/nvram/small"), kBlock);
    EXPECT_EQ(vxfsMkdir("/nvram/dir"), -1);

    // Reads and seeks work on a full disk.
    f = vxfsFopen("/nvram/big", "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fseek(f, 1000, SEEK_SET), 0);
    EXPECT_EQ(std::ftell(f), 1000);
    EXPECT_EQ(std::fgetc(f), 'b');
    ASSERT_EQ(std::fseek(f, 0, SEEK_END), 0);
    EXPECT_EQ(std::ftell(f), static_cast<long>(fits));
    std::fclose(f);

    // Removing a file gives its blocks back.
    ASSERT_EQ(vxfsRemove("/nvram/BIG"), 0);
    EXPECT_EQ(vxfsFreeBytes("/nvram"), (kNvDataBlocks - 1) * kBlock);
    EXPECT_TRUE(writeFile("/nvram/small", "!", "ab"));
}

// A folder takes a block of its own, also the last one free.
TEST_F(VxfsTest, AFolderTakesOneBlock)
{
    ASSERT_NE(makeNvram(), nullptr);
    const auto before = vxfsFreeBytes("/nvram");
    ASSERT_EQ(vxfsMkdir("/nvram/dir"), 0);
    EXPECT_EQ(vxfsFreeBytes("/nvram"), before - kBlock);
    ASSERT_TRUE(writeFile("/nvram/dir/x", "x"));
    EXPECT_EQ(vxfsFreeBytes("/nvram"), before - 2 * kBlock);

    ASSERT_TRUE(writeFile("/nvram/fill", std::string(vxfsFreeBytes("/nvram") - kBlock, 'f')));
    ASSERT_EQ(vxfsFreeBytes("/nvram"), kBlock);
    EXPECT_EQ(vxfsMkdir("/nvram/last"), 0);
    EXPECT_EQ(vxfsFreeBytes("/nvram"), 0);
}

TEST_F(VxfsTest, WritersOnTwoThreadsTogetherStayWithinTheCapacity)
{
    ASSERT_NE(makeNvram(), nullptr);
    auto writer = [](const char* path) {
        FILE* f = vxfsFopen(path, "wb");
        ASSERT_NE(f, nullptr);
        std::string chunk(700, 'w');
        for (int k = 0; k < 200; ++k)
            std::fwrite(chunk.data(), 1, chunk.size(), f);
        std::fclose(f);
    };
    std::thread a(writer, "/nvram/a");
    std::thread b(writer, "/nvram/b");
    a.join();
    b.join();
    long total = vxfsFileSize("/nvram/a") + vxfsFileSize("/nvram/b");
    EXPECT_LE(total, kNvDataBlocks * kBlock);
    EXPECT_GT(total, (kNvDataBlocks - 2) * kBlock);
    EXPECT_EQ(vxfsFreeBytes("/nvram"), 0);
}

TEST_F(VxfsTest, FullSwitchFailsEveryWriteUntilCleared)
{
    ASSERT_NE(makeNvram(), nullptr);
    vxfsSetFull("/NVRAM", true);
    EXPECT_EQ(vxfsFreeBytes("/nvram"), 0);
    FILE* f = vxfsFopen("/nvram/x", "w");
    ASSERT_NE(f, nullptr);
    std::fputs("data", f);
    errno = 0;
    EXPECT_EQ(std::fflush(f), EOF);
    EXPECT_EQ(errno, ENOSPC);
    std::fclose(f);
    EXPECT_EQ(vxfsFileSize("/nvram/x"), 0);
    EXPECT_EQ(vxfsMkdir("/nvram/d"), -1);
    vxfsSetFull("/nvram", false);
    EXPECT_TRUE(writeFile("/nvram/x", "data"));
    EXPECT_EQ(readFile("/nvram/x"), "data");
}

TEST_F(VxfsTest, MountFailureSwitchFailsOneMountAndKeepsTheFiles)
{
    ASSERT_NE(makeNvram(), nullptr);
    ASSERT_TRUE(writeFile("/nvram/keep", "kept"));
    vxfsResetDevices();
    vxfsFailNextMount("/NVRAM");
    EXPECT_EQ(dosFsDevInit("/nvram", nvramDev(), nullptr), nullptr);
    EXPECT_FALSE(vxfsExists("/nvram/keep"));
    ASSERT_NE(dosFsDevInit("/nvram", nvramDev(), nullptr), nullptr);
    EXPECT_EQ(readFile("/nvram/keep"), "kept");
}

TEST_F(VxfsTest, RebuildAfterAFailedMountThroughTheIoSystem)
{
    ASSERT_NE(makeNvram(), nullptr);
    ASSERT_TRUE(writeFile("/nvram/old", "old"));
    const char* tail = nullptr;
    DEV_HDR* hdr = iosDevFind("/NVRAM/old", &tail);
    ASSERT_NE(hdr, nullptr);
    EXPECT_STREQ(tail, "/old");
    EXPECT_EQ(iosDevFind("/nvramx/old", &tail), hdr);   // prefix match, as the kernel does
    EXPECT_STREQ(tail, "x/old");
    EXPECT_EQ(iosDevFind("/nvra/old", &tail), nullptr);

    // Deleting the device leaves its files on the host; paths no longer reach them.
    iosDevDelete(hdr);
    EXPECT_EQ(iosDevFind("/nvram", &tail), nullptr);
    EXPECT_FALSE(vxfsExists("/nvram/old"));
    EXPECT_TRUE(fs::exists(root_ / "nvram" / "old"));

    // A volume made for another geometry does not mount on this device: one of more
    // blocks than the device, or of another block size.
    EXPECT_EQ(dosFsDevInit("/nvram", nvramDev(200), nullptr), nullptr);
    EXPECT_EQ(dosFsDevInit("/nvram", ramDevCreate(nullptr, 1024, kNvBlocks, kNvBlocks, 0), nullptr), nullptr);
    iosDevDelete(iosDevFind("/nvram", nullptr));   // nothing to delete: harmless
    // A larger device of the same block size takes the volume with its files and
    // keeps the new size: the smaller one no longer fits it.
    ASSERT_NE(dosFsDevInit("/nvram", nvramDev(300), nullptr), nullptr);
    EXPECT_TRUE(vxfsExists("/nvram/old"));
    iosDevDelete(iosDevFind("/nvram", nullptr));
    EXPECT_EQ(dosFsDevInit("/nvram", nvramDev(), nullptr), nullptr);
    ASSERT_NE(dosFsMkfs("/nvram", nvramDev()), nullptr);
    EXPECT_FALSE(vxfsExists("/nvram/old"));
    EXPECT_NE(iosDevFind("/nvram", nullptr), nullptr);
}

TEST_F(VxfsTest, FirmwarePathsNeverLeaveTheDeviceFolder)
{
    ASSERT_NE(makeNvram(), nullptr);
    ASSERT_EQ(vxfsMkdir("/nvram/a"), 0);
    for (const char* path : {"/nvram/../escape", "/nvram/a/../../escape", "/nvram/..",
                             "/nvram\\..\\escape", "/nvram/C:/escape", "/nvram/.vxfs-format",
                             "/nvram/.VXFS-FORMAT", "/nvram/a|b", "/nvram/a/x?"}) {
        EXPECT_EQ(vxfsFopen(path, "w"), nullptr) << path;
        EXPECT_EQ(vxfsHostPath(path), "") << path;
        EXPECT_FALSE(vxfsOnDisk(path)) << path;
        EXPECT_NE(vxfsMkdir(path), 0) << path;
        EXPECT_FALSE(vxfsExists(path)) << path;
    }
    EXPECT_EQ(vxfsRemove("/nvram"), -1);
    EXPECT_EQ(vxfsFopen("/nvram", "r"), nullptr);
    EXPECT_EQ(vxfsFopen("/nvram/a", "r"), nullptr);
    // Device names that leave nothing usable as a folder name are refused.
    EXPECT_EQ(dosFsMkfs("/", nvramDev()), nullptr);
    EXPECT_EQ(dosFsMkfs("..", nvramDev()), nullptr);
    std::vector<std::string> top;
    for (auto& e : fs::directory_iterator(root_))
        top.push_back(e.path().filename().string());
    EXPECT_EQ(top, std::vector<std::string>{"nvram"});
    EXPECT_EQ(vxfsListDir("/nvram"), std::vector<std::string>{"a"});
}

TEST_F(VxfsTest, RenameAndRemoveStayOnTheirVolume)
{
    ASSERT_NE(makeNvram(), nullptr);
    ASSERT_NE(dosFsMkfs("C:/vxBoot", ramDevCreate(nullptr, kBlock, 0, 1000, 0)), nullptr);
    ASSERT_TRUE(writeFile("/nvram/a.txt", "A"));
    ASSERT_EQ(vxfsRename("/NVRAM/A.TXT", "/nvram/B.txt"), 0);
    EXPECT_EQ(vxfsListDir("/nvram"), std::vector<std::string>{"B.txt"});
    // A change of case alone renames the entry.
    ASSERT_EQ(vxfsRename("/nvram/b.txt", "/nvram/b.TXT"), 0);
    EXPECT_EQ(vxfsListDir("/nvram"), std::vector<std::string>{"b.TXT"});
    errno = 0;
    EXPECT_EQ(vxfsRename("/nvram/b.txt", "C:/vxBoot/b.txt"), -1);
    EXPECT_EQ(errno, EXDEV);
    EXPECT_EQ(vxfsRemove("/nvram/B.TXT"), 0);
    EXPECT_EQ(vxfsFileSize("/nvram/b.txt"), -1);
    EXPECT_EQ(vxfsRemove("/nvram/b.txt"), -1);
}

// Every name resolves onto a volume: relative names under the default path, ".." by
// name within its volume. A path on no device, or one that climbs above its volume,
// names no device and reaches nothing on the host.
TEST_F(VxfsTest, PathsResolveOntoAVolumeOrNameNoDevice)
{
    ASSERT_NE(makeNvram(), nullptr);
    ASSERT_NE(dosFsMkfs("C:\\vxBoot", ramDevCreate(nullptr, kBlock, 0, 1000, 0)), nullptr);
    ASSERT_EQ(vxfsMkdir("C:/vxBoot/sub"), 0);
    ASSERT_TRUE(writeFile("/nvram/a", "a"));
    const fs::path boot = root_ / "c_vxboot";
    const fs::path outside = root_.parent_path() / (root_.filename().string() + ".out");
    const std::string outsideName = outside.string();

    // No default path yet: a relative name names nothing.
    errno = 0;
    EXPECT_EQ(vxfsFopen("profile.data", "w"), nullptr);
    EXPECT_EQ(errno, S_iosLib_DEVICE_NOT_FOUND);
    errno = 0;
    EXPECT_EQ(ioDefPathSet("/etc"), ERROR);
    EXPECT_EQ(errno, S_iosLib_DEVICE_NOT_FOUND);
    ASSERT_EQ(ioDefPathSet("C:\\vxBoot"), OK);
    char current[MAX_FILENAME_LENGTH];
    ioDefPathGet(current);
    EXPECT_STREQ(current, "C:\\vxBoot");

    struct Case {
        const char* path;
        std::string host;   // empty: refused
    };
    const std::vector<Case> cases = {
        {"profile.data", (boot / "profile.data").string()},
        {"sub/x", (boot / "sub" / "x").string()},
        {"sub/../y", (boot / "y").string()},
        {"./z", (boot / "z").string()},
        {"/nvram/a/../b", (root_ / "nvram" / "b").string()},
        {"C:/vxBoot/sub/..\\w", (boot / "w").string()},
        {"/etc/x", ""},
        {"../x", ""},
        {"sub/../../x", ""},
        {"C:/../../x", ""},
        {"C:/vxBoot/../x", ""},
        {"/nvram/../../x", ""},
        {"D:/x", ""},
        {"\\tmp\\x", ""},
        {outsideName.c_str(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(vxfsHostPath(c.path), c.host);
        EXPECT_EQ(vxfsOnDisk(c.path), !c.host.empty());
        FILE* f = vxfsFopen(c.path, "w");
        if (c.host.empty()) {
            EXPECT_EQ(f, nullptr);
            errno = 0;
            EXPECT_EQ(vxfsRemove(c.path), -1);
            EXPECT_EQ(errno, S_iosLib_DEVICE_NOT_FOUND);
            EXPECT_EQ(vxfsMkdir(c.path), -1);
            EXPECT_EQ(vxfsRename("/nvram/a", c.path), -1);
            EXPECT_TRUE(vxfsExists("/nvram/a"));
            EXPECT_FALSE(vxfsExists(c.path));
        } else {
            ASSERT_NE(f, nullptr);
            std::fclose(f);
            EXPECT_TRUE(fs::exists(c.host));
        }
    }
    // Nothing was made beside the volumes, nor above the data root.
    std::vector<std::string> top;
    for (auto& e : fs::directory_iterator(root_))
        top.push_back(e.path().filename().string());
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"c_vxboot", "nvram"}));
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(root_.parent_path() / "x"));

    // A new boot forgets the default path with the devices.
    vxfsResetDevices();
    ioDefPathGet(current);
    EXPECT_STREQ(current, "");
}

// The boot sector, both FATs and the root directory are no file space; a larger
// volume maps its data in clusters of several blocks and counts files in them.
TEST_F(VxfsTest, FileSpaceIsTheDataAreaOfTheDosLayout)
{
    struct Case {
        const char* name;
        int blocks;
        long dataBytes;
        long clusterBytes;
    };
    const Case cases[] = {
        // FAT12: 1 + 2 x 1 + 7 blocks of overhead.
        {"/nvram", kNvBlocks, 244L * 512, 512},
        // FAT12: 1 + 2 x 12 (3970 entries of 12 bits) + 7.
        {"/mid", 4000, 3968L * 512, 512},
        // FAT16: 1 + 2 x 78 (19813 entries of 16 bits) + 512 entries x 32 bytes = 32.
        {"/big", 20000, 19811L * 512, 512},
        // FAT16 of 1 GiB: clusters of 32 blocks; 1 + 2 x 256 + 32 blocks, 65518 clusters.
        {"/huge", 2 * 1024 * 1024, 65518L * 16384, 16384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(dosFsMkfs(c.name, ramDevCreate(nullptr, kBlock, 0, c.blocks, 0)), nullptr);
        EXPECT_EQ(vxfsFreeBytes(c.name), c.dataBytes);
        std::string file = std::string(c.name) + "/one";
        ASSERT_TRUE(writeFile(file.c_str(), "1"));
        EXPECT_EQ(vxfsFreeBytes(c.name), c.dataBytes - c.clusterBytes);
        ASSERT_EQ(vxfsRemove(file.c_str()), 0);
    }

    // On "/nvram" a file of the whole data area fits exactly; one byte more does not.
    const std::string exact(244 * 512, 'e');
    ASSERT_TRUE(writeFile("/nvram/exact", exact));
    EXPECT_EQ(vxfsFileSize("/nvram/exact"), 244 * 512);
    EXPECT_EQ(vxfsFreeBytes("/nvram"), 0);
    EXPECT_FALSE(writeFile("/nvram/exact", "+", "ab"));
    EXPECT_EQ(vxfsFileSize("/nvram/exact"), 244 * 512);
    EXPECT_FALSE(writeFile("/nvram/other", "+"));
    ASSERT_EQ(vxfsRemove("/nvram/exact"), 0);
    const std::string oneMore(244 * 512 + 1, 'o');
    EXPECT_FALSE(writeFile("/nvram/over", oneMore));
    EXPECT_EQ(vxfsFileSize("/nvram/over"), 244 * 512);
}

}  // namespace
