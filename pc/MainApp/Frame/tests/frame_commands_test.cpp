// The frame's command helpers that need no instrument: the number texts, the
// "$$" expansion, the command-id pool, the recent-file list and the stored bar mode.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "FrameCommands.h"
#include "mfc/doc.h"
#include "outside/core.h"
#include "registry/registry.h"

namespace {

// Gives the whole run its own registry, runtime and C: drive folders, so that the tests neither
// read nor change what is stored elsewhere. The process id in the name keeps parallel runs apart.
class FolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const char* tmp = std::getenv("MVL_TEST_TMP");
        root = std::filesystem::path(tmp ? tmp : "/tmp") / ("frame_commands." + std::to_string(getpid()));
        // A run that was cut short may have left a folder under the same process id.
        std::filesystem::remove_all(root);
        for (const char* d : {"runtime", "registry", "c"})
            std::filesystem::create_directories(root / d);
        // Set before the first test runs, so that the registry and file calls of the tests already
        // find these folders.
        setenv("MVL_WIN32_RUNTIME", (root / "runtime").c_str(), 1);
        setenv("MVL_REGISTRY_DIR", (root / "registry").c_str(), 1);
        setenv("MVL_DRIVES", ("C=" + (root / "c").string()).c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    std::filesystem::path root;
};
// Registered while globals are initialised, ahead of the tests; the test library owns the object
// and deletes it.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new FolderEnvironment);

// Counts the recorded calls that contain the text anywhere in the line. The record may already
// hold calls of earlier tests, so callers compare with a count taken beforehand.
size_t countCalls(const std::string& prefix)
{
    const auto calls = outside::recordedCalls();
    return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [&](const std::string& line) {
        return line.find(prefix) != std::string::npos;
    }));
}

TEST(FormatEngineering, PrefixesDigitsAndSpecialValues)
{
    // digits counts significant digits: 1234 with 3 is "1.23k". Trailing zeros go, but one decimal
    // stays where the digits reach past the point: -0.0015 with 3 gives "-1.5m" instead of
    // "-1.50m", and 100 gives "100" with 3 but "100.0" with 5. Beyond the last prefix the number
    // itself grows or shrinks, as in "15E" and "0.3y".
    struct Case {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {1234, 4, "1.234k"},
        {1234, 3, "1.23k"},
        {-0.0015, 3, "-1.5m"},
        {2.5e-6, 2, "2.5\xB5"},
        {100, 3, "100"},
        {100, 5, "100.0"},
        {47e3, 2, "47k"},
        {0, 3, "0.0"},
        {1e19, 3, "10.0E"},
        {1.5e19, 2, "15E"},
        {3e-25, 2, "0.3y"},
        {1.5e9, 4, "1.5G"},
        {std::numeric_limits<double>::quiet_NaN(), 4, "?"},
        {1e20, 4, "-"},
        {-std::numeric_limits<double>::infinity(), 4, "-"},
    };
    for (const Case& c : cases) {
        // A starting text that no case expects shows up a call that leaves its output unwritten.
        CString text = "unset";
        FormatEngineering(c.value, c.digits, text);
        EXPECT_EQ(std::string(text.GetString()), c.text) << c.value << " with " << c.digits;
    }
}

TEST(FormatNotANumber, OnlySpecialValuesAreReplaced)
{
    CString text = "kept";
    // 9e19 is still a number while 9.5e19 of either sign is not; for numbers the output text must
    // stay as it was.
    EXPECT_FALSE(FormatNotANumber(9e19, text));
    EXPECT_FALSE(FormatNotANumber(-5, text));
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(FormatNotANumber(-9.5e19, text));
    EXPECT_EQ(text, "-");
    EXPECT_TRUE(FormatNotANumber(std::nan(""), text));
    EXPECT_EQ(text, "?");
}

TEST(ExpandParameterText, FirstPlaceholderBecomesTheParameterValue)
{
    std::vector<std::string> asked;
    // Stands in for the instrument: it knows one parameter and notes each name asked for, so the
    // test can check where a name ends (at a space, comma or full stop here).
    SetParameterTextReaderForTests([&](const CString& name, CString& value) {
        asked.push_back(name.GetString());
        if (name == "setupMgr_filename") {
            value = "C:\\setups\\a.set";
            return true;
        }
        return false;
    });
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Saved $$setupMgr_filename today", "Saved C:\\setups\\a.set today"},
        {"$$setupMgr_filename, then $$setupMgr_filename", "C:\\setups\\a.set, then $$setupMgr_filename"},
        {"Unknown $$noSuch_name.", "Unknown ."},
        {"No placeholder", "No placeholder"},
        {"Ends with $$", "Ends with "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(ExpandParameterText(c.in).GetString()), c.out) << c.in;
    // One question at most for each text: the second placeholder of a text is never looked up, a
    // text without "$$" asks nothing, and a bare "$$" asks for the empty name.
    EXPECT_EQ(asked, (std::vector<std::string>{"setupMgr_filename", "setupMgr_filename", "noSuch_name", ""}));
    // The reader refers to the local asked, so it must not stay installed after this test.
    SetParameterTextReaderForTests(nullptr);
}

TEST(NextUniqueNumber, HandsOutThePoolThenWarnsOnce)
{
    // The pool is shared by the whole process, so it is reset before and after to keep the tests
    // independent of their order.
    ResetUniqueNumbersForTests();
    // 300 numbers, 32914 to 33213. ASSERT stops at the first wrong one instead of reporting each
    // that follows.
    for (UINT expected = 32914; expected < 33214; ++expected)
        ASSERT_EQ(NextUniqueNumber(), expected);
    const size_t before = countCalls("NotifyMessageInfo(0, 2, 215, 1");
    // The scripted answer has to be in place before the call that shows the notice; 0 then means
    // that no number is left.
    outside::addScriptLine("NotifyMessageInfo 1");
    EXPECT_EQ(NextUniqueNumber(), 0u);
    EXPECT_EQ(countCalls("NotifyMessageInfo(0, 2, 215, 1"), before + 1);
    ResetUniqueNumbersForTests();
    EXPECT_EQ(NextUniqueNumber(), 32914u);
}

class RecentFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The key comes first, because loading the settings reads the list from under it.
        app.SetRegistryKey("MvlScope frame commands test");
        app.LoadStdProfileSettings(4);
        ASSERT_NE(app.m_pRecentFileList, nullptr);
        // From the end down, since removing an entry moves the later ones up. The emptied list is
        // then written out, or the entries an earlier test stored would come back.
        for (int k = app.m_pRecentFileList->GetSize() - 1; k >= 0; --k)
            app.m_pRecentFileList->Remove(k);
        app.m_pRecentFileList->WriteList();
    }
    std::vector<std::string> stored()
    {
        // Read by a list of its own, as the next start of the program would.
        CRecentFileList list(57616, app.m_pRecentFileList->m_strSectionName, app.m_pRecentFileList->m_strEntryFormat, 4);
        list.ReadList();
        std::vector<std::string> names;
        // GetSize is the capacity of 4, not the number of files, so unused slots are skipped.
        for (int k = 0; k < list.GetSize(); ++k)
            if (!list[k].IsEmpty())
                names.push_back(list[k].GetString());
        return names;
    }
    CWinApp app{"framecommands"};
};

TEST_F(RecentFiles, AddAndRemoveIgnoreCaseAndAreStored)
{
    AddMruEntry("C:\\setups\\one.set");
    AddMruEntry("C:\\setups\\two.set");
    // Differs from the first entry only in case, so it replaces that entry, moves to the front and
    // brings its own spelling: two entries, not three.
    AddMruEntry("c:\\SETUPS\\ONE.SET");
    EXPECT_EQ(stored().size(), 2u);
    EXPECT_EQ(stored().front(), "c:\\SETUPS\\ONE.SET");
    RemoveMruEntry("C:\\Setups\\Two.Set");
    EXPECT_EQ(stored(), std::vector<std::string>{"c:\\SETUPS\\ONE.SET"});
    RemoveMruEntry("C:\\setups\\absent.set");
    EXPECT_EQ(stored(), std::vector<std::string>{"c:\\SETUPS\\ONE.SET"});
}

TEST_F(RecentFiles, AMissingFileLeavesTheListWithANotice)
{
    // Nothing creates this file on the test's C: drive. The second add pushes it from slot 0 to
    // slot 1, which is command 57616 + 1.
    AddMruEntry("C:\\setups\\gone-for-good.set");
    AddMruEntry("C:\\setups\\second.set");
    const size_t before = countCalls("\"File or directory name not found.\"");
    outside::addScriptLine("Informer 1");
    // Entry 2 (57617) is the older, missing file.
    EXPECT_TRUE(OnApplicationCommand(57617));
    EXPECT_EQ(stored(), std::vector<std::string>{"C:\\setups\\second.set"});
    EXPECT_EQ(countCalls("\"File or directory name not found.\""), before + 1);
    // An empty entry does nothing.
    EXPECT_TRUE(OnApplicationCommand(57619));
    EXPECT_EQ(stored(), std::vector<std::string>{"C:\\setups\\second.set"});
    // Four slots take the ids 57616 to 57619; the next id is not a recent file and is reported as
    // not handled.
    EXPECT_FALSE(OnApplicationCommand(57620));
}

TEST(StoredMenuBarFlag, ReadsTheInternalValue)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope\\Internal", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Removed first so that the missing value is what gets tested: it reads as 0. The later 1
    // shows that the registry is read at each call and no earlier result is kept.
    RegDeleteValueA(key, "BUTTON_BAR_BUTTON");
    EXPECT_EQ(StoredMenuBarFlag(), 0u);
    const DWORD one = 1;
    RegSetValueExA(key, "BUTTON_BAR_BUTTON", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    EXPECT_EQ(StoredMenuBarFlag(), 1u);
    RegDeleteValueA(key, "BUTTON_BAR_BUTTON");
    RegCloseKey(key);
}

}  // namespace
