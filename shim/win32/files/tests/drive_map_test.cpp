// Win32 names onto host folders: case, separators, "..", drives and host paths.
#include "drive_map.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Win32 error numbers as the drive map returns them directly; 0 means success.
constexpr uint32_t kPathNotFound = 3;
constexpr uint32_t kAccessDenied = 5;
constexpr uint32_t kInvalidName = 123;
constexpr uint32_t kDirectory = 267;

// Gives each test a C: and a D: made of temporary host folders. The drives come from the
// environment and the current directory belongs to the process, so SetUp has to set both again for
// each test.
class Win32DriveMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test runs going on at the same time apart, and remove_all clears
        // what an earlier run may have left.
        root = fs::temp_directory_path() / ("drive_map_test." + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "c/MvlScope/waveforms");
        fs::create_directories(root / "c/MvlScope/images");
        fs::create_directories(root / "d");
        std::ofstream(root / "c/MvlScope/waveforms/X.WFM") << "wave";
        // The two entries differ in form: C has a folder with a trailing slash, d is in lower case
        // with a colon. The tests expect both to work and no doubled slash in the results.
        setenv("MVL_DRIVES", ("C=" + (root / "c").string() + "/;d:=" + (root / "d").string()).c_str(), 1);
        ASSERT_EQ(0u, mvlfiles::setCurrentDirectory("C:\\"));
    }
    void TearDown() override
    {
        unsetenv("MVL_DRIVES");
        fs::remove_all(root);
    }
    // Resolves a name, checks the returned error and gives back the host path. When an error is
    // expected the callers ignore the path.
    std::string host(const char* name, uint32_t expect = 0)
    {
        std::string path;
        EXPECT_EQ(expect, mvlfiles::resolvePath(name, path)) << name;
        return path;
    }
    fs::path root;
};

TEST_F(Win32DriveMap, CaseAndSeparatorsNameOneFile)
{
    std::string wfm = (root / "c/MvlScope/waveforms/X.WFM").string();
    EXPECT_EQ(wfm, host("C:\\MvlScope/waveforms\\X.WFM"));
    EXPECT_EQ(wfm, host("c:/mvlscope/WAVEFORMS/x.wfm"));
    // The doubled separator counts as one, "." drops out and "images\.." cancels, which leaves
    // MvlScope\waveforms\x.wfm, found on the host as X.WFM.
    EXPECT_EQ(wfm, host("C:\\\\MvlScope\\.\\images\\..\\waveforms\\x.wfm"));
    std::string images = (root / "c/MvlScope/images").string();
    EXPECT_EQ(images, host("C:\\MvlScope\\images"));
    EXPECT_EQ(images, host("C:\\MvlScope\\Images\\"));
    // A missing component keeps its spelling, and so does everything after it.
    EXPECT_EQ((root / "c/MvlScope/New/Sub.txt").string(), host("c:\\MVLSCOPE\\New\\Sub.txt"));
    EXPECT_EQ((root / "d/a.txt").string(), host("D:\\a.txt"));

    // Code page 1252 names reach the host as UTF-8, and their letters have case too.
    fs::create_directories(root / "c/Messung \u00C9t\u00E9");
    // In code page 1252 C9 and E9 are the upper and lower case of one letter, so both spellings
    // must find the folder. The host name holds each as two UTF-8 bytes.
    EXPECT_EQ((root / "c/Messung \u00C9t\u00E9").string(), host("C:\\MESSUNG \xC9T\xC9"));
    EXPECT_EQ((root / "c/Messung \u00C9t\u00E9/\u00B5s.txt").string(), host("C:\\messung \xE9t\xE9\\\xB5s.txt"));
}

TEST_F(Win32DriveMap, RefusedNames)
{
    struct Case {
        const char* name;
        uint32_t error;
    };
    // A name may not climb above its drive: in the second row the depth goes 1, 0 and then below
    // the root. An unmapped drive, a server name and an empty name are paths not found, while a
    // forbidden character, a second colon or a wildcard makes the name invalid.
    const Case cases[] = {
        {"C:\\..\\..\\etc\\passwd", kAccessDenied},
        {"C:\\MvlScope\\..\\..\\etc\\passwd", kAccessDenied},
        {"c:/../d/a.txt", kAccessDenied},
        {"..", kAccessDenied},
        {"E:\\x", kPathNotFound},
        {"\\\\server\\share\\x", kPathNotFound},
        {"//server/share/x", kPathNotFound},
        {"", kPathNotFound},
        {"C:\\a<b", kInvalidName},
        {"C:\\a|b\\c", kInvalidName},
        {"C:\\dir:stream", kInvalidName},
        {"C:\\a*.txt", kInvalidName},
        {"C:\\a?\\b", kInvalidName},
    };
    for (const Case& c : cases)
        host(c.name, c.error);
}

TEST_F(Win32DriveMap, HostPathsAndWildcards)
{
    // One leading forward slash marks a host path, which passes through unchanged.
    EXPECT_EQ("/etc/passwd", host("/etc/passwd"));
    std::string path;
    // The third argument allows wildcards, but only in the last component. The folders before it
    // still get their host spelling, while the pattern stays as given.
    EXPECT_EQ(0u, mvlfiles::resolvePath("C:\\mvlscope\\WAVEFORMS\\*.wfm", path, true));
    EXPECT_EQ((root / "c/MvlScope/waveforms/*.wfm").string(), path);
    EXPECT_EQ(kInvalidName, mvlfiles::resolvePath("C:\\mvl*\\x.wfm", path, true));
}

TEST_F(Win32DriveMap, RelativeNamesFollowTheCurrentDirectory)
{
    ASSERT_EQ(0u, mvlfiles::setCurrentDirectory("c:/mvlscope/./WAVEFORMS"));
    EXPECT_EQ("C:\\mvlscope\\WAVEFORMS", mvlfiles::currentDirectory()) << "kept as given, normalised";
    EXPECT_EQ((root / "c/MvlScope/waveforms/X.WFM").string(), host("x.wfm"));
    EXPECT_EQ((root / "c/MvlScope/images").string(), host("..\\IMAGES"));
    // A drive letter without a separator is relative to that drive's current directory. C: has one
    // here, while D:a lands in the root of D:, and "\top" in the root of the current drive.
    EXPECT_EQ((root / "c/MvlScope/waveforms/X.WFM").string(), host("C:x.wfm"));
    EXPECT_EQ((root / "d/a").string(), host("D:a"));
    EXPECT_EQ((root / "c/top").string(), host("\\top"));
    // The current directory is two levels deep, so two ".." reach the root and the third would
    // leave the drive.
    host("..\\..\\..\\x", kAccessDenied);

    std::string full;
    // The full name is formed from the text alone: a.bmp does not exist, and "mvlscope" keeps the
    // spelling given to setCurrentDirectory instead of the host's.
    EXPECT_EQ(0u, mvlfiles::fullPathName("..\\images\\.\\a.bmp", full));
    EXPECT_EQ("C:\\mvlscope\\images\\a.bmp", full);

    // A failed change, whether to a missing folder or to a file, must leave the current directory
    // as it was.
    EXPECT_EQ(kPathNotFound, mvlfiles::setCurrentDirectory("C:\\nowhere"));
    EXPECT_EQ(kDirectory, mvlfiles::setCurrentDirectory("C:\\MvlScope\\waveforms\\X.WFM"));
    EXPECT_EQ("C:\\mvlscope\\WAVEFORMS", mvlfiles::currentDirectory());

    // The current directory may also be a host folder outside the drives; relative names then
    // start there.
    ASSERT_EQ(0u, mvlfiles::setCurrentDirectory(root.c_str()));
    EXPECT_EQ((root / "c/MvlScope").string(), host("c\\MvlScope"));
}

// Works without the fixture, so it sets and clears both variables itself. The trailing slash of
// the data root is dropped from the folder.
TEST(Win32DriveMapDefault, DriveCIsTheDataRoot)
{
    unsetenv("MVL_DRIVES");
    setenv("MVL_DATA_ROOT", "/srv/scope/", 1);
    auto drives = mvlfiles::driveMap();
    ASSERT_EQ(1u, drives.size());
    EXPECT_EQ('C', drives[0].letter);
    EXPECT_EQ("/srv/scope", drives[0].folder);
    // Entries that name no absolute folder are skipped; C: stays the data root.
    setenv("MVL_DRIVES", "D=relative;E;F=/media/usb", 1);
    // The changed variable takes effect without any reset, so the map has to follow the
    // environment at each call.
    drives = mvlfiles::driveMap();
    ASSERT_EQ(2u, drives.size());
    EXPECT_EQ('C', drives[0].letter);
    EXPECT_EQ('F', drives[1].letter);
    EXPECT_EQ("/media/usb", drives[1].folder);
    unsetenv("MVL_DRIVES");
    unsetenv("MVL_DATA_ROOT");
}

}  // namespace
