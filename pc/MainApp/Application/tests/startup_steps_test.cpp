// The start-up steps on the registry and the disk: the DirPaths values, the data
// directories, the once-only display gamma fix and the registry clean-ups.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "StartupSteps.h"
#include "files/directory.h"
#include "files/profile.h"

namespace fs = std::filesystem;

namespace {

// Moves the registry and drive C: into a folder tree of this process through environment
// variables. gtest runs SetUp once before the first test and TearDown after the last, so the tests
// share one tree, and what one leaves in the registry is still there for the next.
class FolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const char* tmp = std::getenv("MVL_TEST_TMP");
        // The process id keeps test programs that run side by side apart: process 1234 without
        // MVL_TEST_TMP works in /tmp/mainapp_steps.1234.
        root = fs::path(tmp ? tmp : "/tmp") / ("mainapp_steps." + std::to_string(getpid()));
        // A process id can come round again, so a run that broke off may have left a tree of this
        // name. Removing a path that doesn't exist is no error.
        fs::remove_all(root);
        for (const char* d : {"runtime", "registry", "c"})
            fs::create_directories(root / d);
        setenv("MVL_WIN32_RUNTIME", (root / "runtime").c_str(), 1);
        setenv("MVL_REGISTRY_DIR", (root / "registry").c_str(), 1);
        setenv("MVL_DRIVES", ("C=" + (root / "c").string()).c_str(), 1);
    }
    void TearDown() override { fs::remove_all(root); }
    static fs::path root;
};
fs::path FolderEnvironment::root;
// The initialiser runs before main, which registers the environment in time for the test run.
// gtest owns the object and deletes it.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new FolderEnvironment);

// Creates the key with its parents when it is missing and opens it otherwise, so a test can call
// this at any point. The caller closes the key. A failure is recorded, but the test goes on.
HKEY openKey(const char* path)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
}

void setText(HKEY key, const char* name, const char* text)
{
    // REG_SZ data includes its terminating zero, hence the one added to the length.
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(strlen(text) + 1));
}

std::string text(HKEY key, const char* name)
{
    char buf[512] = {};
    // One byte is held back from the zeroed buffer, so the text ends properly even when a value
    // was stored without its zero. A value above 511 bytes fails the query and reads as
    // "(missing)".
    DWORD size = sizeof buf - 1, type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) != ERROR_SUCCESS)
        return "(missing)";
    return type == REG_SZ ? buf : "(not text)";
}

DWORD number(HKEY key, const char* name)
{
    // The odd start value survives a failed query, so a missing value can't pass for 0 or 1.
    DWORD v = 0xDEAD, size = sizeof v, type = 0;
    RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size);
    return v;
}

TEST(StartupSteps, DirPathsKeepExistingFoldersAndResetTheRest)
{
    // Without this folder ImagePath would be reset like WaveformDataPath.
    fs::create_directories(FolderEnvironment::root / "c" / "Kept");
    HKEY key = openKey("Software\\Morvantel\\MvlScope\\DirPaths");
    setText(key, "ImagePath", "C:\\kept");                 // exists (any letter case)
    setText(key, "WaveformDataPath", "C:\\gone\\nowhere");  // does not exist
    // A value of the right name but the wrong type: SetupPath must come out as text with its
    // default.
    const DWORD dword = 7;
    RegSetValueExA(key, "SetupPath", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dword), sizeof dword);
    setText(key, "RefPath", std::string(400, 'x').c_str());  // longer than a path: counts as missing
    // MeasurementPath and UserMaskPath are missing.
    EXPECT_TRUE(InitDirectoryPaths());
    // The value keeps its own spelling; it isn't rewritten to the "Kept" found on the disk.
    EXPECT_EQ(text(key, "ImagePath"), "C:\\kept");
    EXPECT_EQ(text(key, "WaveformDataPath"), "C:\\MvlScope\\data");
    EXPECT_EQ(text(key, "MeasurementPath"), "C:\\MvlScope\\data");
    EXPECT_EQ(text(key, "SetupPath"), "C:\\MvlScope\\setups");
    EXPECT_EQ(text(key, "RefPath"), "C:\\MvlScope\\waveforms");
    EXPECT_EQ(text(key, "UserMaskPath"), "C:\\MvlScope\\Masks");
    RegCloseKey(key);

    MakeDataDirectories();
    MakeDataDirectories();   // existing folders are no error
    // This check goes to the host's file system, where letter case may count: the folder must be
    // named Data although the registry default says data.
    for (const char* d : {"Data", "Images", "Masks", "Setups", "Waveforms"})
        EXPECT_TRUE(fs::is_directory(FolderEnvironment::root / "c" / "MvlScope" / d)) << d;
}

TEST(StartupSteps, GammaTableMatchesModelThenSerialThreshold)
{
    struct Case {
        const char* model;
        const char* serial;
        // The expected return value, with -1 for a unit that gets no adjustment.
        int adjust;
    } cases[] = {
        {"Qrs5105", "", 72},          // every unit of the model
        {"Bvq5105", "A000001", 72},
        {"Qrs5052", "B030000", 72},   // above the threshold "B020000"
        {"Qrs5052", "B020000", -1},   // equal is not above
        {"Qrs5052", "B010000", -1},
        {"Xyz1234", "B999999", -1},   // not in the table
        {"qrs5105", "", -1},          // the model compares exactly
    };
    for (const Case& c : cases)
        EXPECT_EQ(LookUpGammaType(c.model, c.serial), c.adjust) << c.model << " " << c.serial;
}

std::string profile(const std::string& file, const char* keyName)
{
    char buf[64] = {};
    // "(none)" comes back when the file, the section or the key is missing, which keeps those
    // cases apart from an empty value.
    GetPrivateProfileStringA("GammaCorrection", keyName, "(none)", buf, sizeof buf, file.c_str());
    return buf;
}

TEST(StartupSteps, GammaFileIsWrittenOncePerInstallationOnAListedModel)
{
    char dir[MAX_PATH] = {};
    // The system directory comes back without a trailing backslash, so the file name brings its
    // own.
    GetSystemDirectoryA(dir, sizeof dir);
    const std::string file = std::string(dir) + "\\CHIPSDSP.DAT";
    HKEY internal = openKey("Software\\Morvantel\\MvlScope\\Internal");
    // Starts from the state of a new installation. The result is ignored because the value may not
    // exist yet.
    RegDeleteValueA(internal, "AdjustedGamma");

    // An unlisted model writes nothing, but the check is done.
    ApplyDisplayGamma("Xyz1234", "");
    EXPECT_EQ(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);
    // The flag records that the check ran, not that a file was written, which is why the listed
    // model below finds nothing left to do.
    EXPECT_EQ(number(internal, "AdjustedGamma"), 1u);

    // Done once: a listed model later writes nothing either.
    ApplyDisplayGamma("Qrs5105", "");
    EXPECT_EQ(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);

    // A flag of 0 counts as not done, just as a missing one does, so this call writes the file and
    // sets the flag back to 1.
    const DWORD zero = 0;
    RegSetValueExA(internal, "AdjustedGamma", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), sizeof zero);
    ApplyDisplayGamma("Qrs5105", "");
    EXPECT_EQ(profile(file, "AdjustType"), "32771");
    EXPECT_EQ(profile(file, "Gamma"), "80");
    EXPECT_EQ(number(internal, "AdjustedGamma"), 1u);
    RegCloseKey(internal);
}

TEST(StartupSteps, KeyTreesGoDepthFirstAndTabPersistenceAlone)
{
    // Two branches, one of them two levels deep, and a sibling outside the tree. The registry call
    // that deletes a key refuses one with subkeys, so Page has to go before Vertical, and Vertical
    // before TabPersistence.
    for (const char* path : {"Software\\Morvantel\\MvlScope\\TabPersistence\\Vertical\\Page",
                             "Software\\Morvantel\\MvlScope\\TabPersistence\\Trigger",
                             "Software\\Morvantel\\MvlScope\\Kept"}) {
        HKEY k = openKey(path);
        setText(k, "v", "1");
        RegCloseKey(k);
    }
    DeleteTabPersistence();
    HKEY probe = nullptr;
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope\\TabPersistence", 0, KEY_READ,
                            &probe),
              ERROR_SUCCESS);
    // This has to be fatal, since the lines below read through probe and close it.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope\\Kept", 0, KEY_READ, &probe),
              ERROR_SUCCESS);
    EXPECT_EQ(text(probe, "v"), "1");
    RegCloseKey(probe);
    HKEY parent = openKey("Software\\Morvantel\\MvlScope");
    // A name that isn't there is reported as an error, not taken as already deleted.
    EXPECT_NE(DeleteKeyTree(parent, "NoSuchKey"), ERROR_SUCCESS);
    RegCloseKey(parent);
}

}  // namespace
