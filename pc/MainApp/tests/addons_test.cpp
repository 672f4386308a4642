// The registry's applications in "Run &Application", their action items, the
// outside application's share of the screen and the small dialogs, on a docking
// frame with the program's view over the fake instrument server. What they ask
// or show is in the outside libraries' record (answered by script), what they
// start in the argument files of the kernel tests' viewer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "AddOnItems.h"
#include "ControlWindowSlots.h"
#include "ExternalAppManager.h"
#include "FileApps.h"
#include "FrameCommands.h"
#include "FrameDialogs.h"
#include "GraticuleAreaManager.h"
#include "MarbleckView.h"
#include "../ControlWindows/tests/docked_view.h"
#include "base/settings.h"
#include "com/comdef.h"
#include "entry_points.h"
#include "kernel/handle.h"
#include "kernel/wait.h"
#include "fake_server.h"
#include "files/directory.h"
#include "kernel/event.h"
#include "ostrivel.h"
#include "outside/core.h"
#include "registry/registry.h"
#include "user/geometry.h"
#include "user/window.h"

namespace {

fakeisdb::Table& fake() { return fakeisdb::Table::instance(); }

// Counts the recorded calls that contain the text, so a test can give a whole call with its
// arguments or only its beginning.
size_t calls(const std::string& part)
{
    const auto all = outside::recordedCalls();
    return static_cast<size_t>(
        std::count_if(all.begin(), all.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

std::string hexId(const char* name)
{
    char b[24];
    // The cast through uint32_t keeps a negative id at eight digits: -2 prints as 0xfffffffe, not
    // sign-extended to 64 bits.
    std::snprintf(b, sizeof b, "0x%lx", static_cast<unsigned long>(static_cast<uint32_t>(String2ID(name, ""))));
    return b;
}

// Journal lines of calls naming the parameter.
size_t touched(const std::string& method, const char* name)
{
    // The closing space ends the id, so that 0x12 does not also count lines naming 0x123.
    return fake().count(method + " " + hexId(name) + " ");
}

void pumpFor(int ms)
{
    // Only the sleeps are counted, so ms is a lower bound: 100 gives ten rounds of pumping and
    // sleeping. The fake server's deliveries are queued for this thread and arrive only while it
    // pumps.
    for (int t = 0; t < ms; t += 10) {
        pumpMessages();
        Sleep(10);
    }
}

// One value of an entry key (created with its parents).
void setValue(const std::string& key, const char* name, const std::string& value)
{
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    // The stored size includes the closing NUL, as REG_SZ data should.
    RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(h);
}

// The key and everything under it.
void deleteTree(const std::string& path)
{
    HKEY h = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &h) != ERROR_SUCCESS) return;
    std::vector<std::string> children;
    char name[1100];
    // The names are collected before the first deletion, because deleting subkeys during the
    // enumeration would shift the indexes and skip some.
    for (DWORD k = 0;; ++k) {
        DWORD size = sizeof name;
        if (RegEnumKeyExA(h, k, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        children.emplace_back(name);
    }
    RegCloseKey(h);
    // Children go first: RegDeleteKeyA refuses a key that still has subkeys.
    for (const std::string& c : children) deleteTree(path + "\\" + c);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, path.c_str());
}

std::string entryKey(const std::string& entry) { return std::string(kMenuAddOnKey) + "\\" + entry; }

void entry(const std::string& name, const char* type, const char* value)
{
    if (type) setValue(entryKey(name), "Type", type);
    if (value) setValue(entryKey(name), "Value", value);
    // An entry without type and value must still exist as a key, so an unrelated value is written
    // to create it.
    if (!type && !value) setValue(entryKey(name), "HelpFile", "");
}

void addOnItem(const std::string& addOn, const std::string& item, const char* menu, const char* type, const char* value)
{
    // A null argument leaves that value out of the key altogether, while an empty string stores an
    // empty value. The refusal test below needs both forms.
    const std::string key = entryKey(addOn) + "\\" + item;
    if (menu) setValue(key, "Menu", menu);
    if (type) setValue(key, "Type", type);
    if (value) setValue(key, "Value", value);
}

std::vector<std::string> menuTexts(CMenu& menu)
{
    std::vector<std::string> texts;
    for (UINT k = 0; k < menu.GetMenuItemCount(); ++k) {
        CString t;
        menu.GetMenuString(k, t, MF_BYPOSITION);
        texts.emplace_back(t.GetString());
    }
    return texts;
}

// The argument files the viewer left (its command line, then its arguments).
std::vector<std::string> viewerRuns()
{
    std::vector<std::string> runs;
    // Directory order is unspecified, so the tests look at a run by position only after checking
    // that there is exactly one.
    for (const auto& f : std::filesystem::directory_iterator(win32::runtimeDir()))
        if (f.path().extension() == ".args") {
            std::ifstream in(f.path(), std::ios::binary);
            runs.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
    return runs;
}

std::vector<std::string> waitForRuns(size_t count)
{
    // Waits up to 300 times 20 ms, about 6 seconds, then returns whatever is there; the callers
    // check the number themselves. It returns as soon as enough runs exist and so cannot show that
    // no further one follows.
    for (int i = 0; i < 300 && viewerRuns().size() < count; ++i)
        Sleep(20);
    return viewerRuns();
}

// Tests first write their entries with entry() and addOnItem(), then call build(), which reads the
// registry once; entries written later are not in files_ or in the menu.
class AddOns : public DockedView {
protected:
    void BeforeTheView() override
    {
        fake().setLong("extAppMgr_extensionAppState", -1, ENUM_EXTAPPnotRunning);
        fake().setLong("extAppMgr_windowAppFullScreen", -1, ENUM_EXTAPPfullScreen);
        fake().setText("extAppMgr_activate", -1, "");
        // Command ids start afresh for each test, which the expected numbers from 32914 on depend
        // on.
        ResetUniqueNumbersForTests();
        // The registry copy lasts for the whole test program, so entries of an earlier test would
        // otherwise be loaded again.
        deleteTree(kMenuAddOnKey);
    }
    void SetUp() override
    {
        DockedView::SetUp();
        ASSERT_TRUE(menu_.LoadMenu(128));
        SetAddOnMenuBarForTests(&menu_);
        outside::addScriptLine("outside clear");
    }
    void TearDown() override
    {
        // A manual-reset event stays set for any number of waiting viewers. The handle is kept to
        // the end of the teardown, because a named event disappears with its last handle.
        HANDLE quit = CreateEventA(nullptr, TRUE, FALSE, "ViewerQuit");
        SetEvent(quit);
        // The manager goes before the base teardown, since its destructor still writes the
        // not-running state to the server.
        apps_.reset();
        // The add-on code holds a pointer to menu_, a member of this fixture, and must let go of
        // it before the fixture is destroyed.
        SetAddOnMenuBarForTests(nullptr);
        DockedView::TearDown();
        CloseHandle(quit);
    }
    // The entries loaded and put into the menu, with scripted answers for the n notices they give.
    void build(int notices = 0)
    {
        // Each expected notice gets an answer for all three notice functions, so the caller need
        // not know which of them will ask: build(3) adds nine script lines.
        for (int k = 0; k < notices; ++k) {
            outside::addScriptLine("NotifyMessageEx 1");
            outside::addScriptLine("NotifyMessageInfo 1");
            outside::addScriptLine("NotifyMessageInfoEx 1");
        }
        files_.Load();
        files_.BuildMenu(menu_, view_->actionList);
    }
    CMenu& runMenu() { return *menu_.GetSubMenu(0)->GetSubMenu(4); }
    int32_t idOf(const char* name)
    {
        // An unknown name gives -1, the same value FindByCommand returns when no item has the
        // command.
        for (int k = 0; k < files_.Count(); ++k)
            if (files_.Entry(k)->name == name) return files_.Entry(k)->commandId;
        return -1;
    }
    // The entry must have an action item, because the result of the search goes straight to At. A
    // GENERALOCX entry has none and cannot be run this way.
    int run(const char* name) { return view_->actionList.At(view_->actionList.FindByCommand(idOf(name)))->Execute(true); }

    CMenu menu_;
    FileApps files_;
    std::unique_ptr<ExternalAppManager> apps_;
};

TEST_F(AddOns, WithoutEntriesTheGreyedPlaceholderStays)
{
    // Taken before build, so the last check shows that an empty registry key adds no action item.
    const int before = view_->actionList.Count();
    build();
    EXPECT_EQ(files_.Count(), 0);
    EXPECT_EQ(menuTexts(runMenu()), std::vector<std::string>{"(None)"});
    EXPECT_TRUE(runMenu().GetMenuState(kNoAddOnsCommand, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ(view_->actionList.Count(), before);
}

TEST_F(AddOns, EntriesBecomeItemsInRegistryOrderAndBadOnesAreReportedByName)
{
    entry("Alpha Tool", "COMMANDLINE", "viewer.exe one");
    entry("Beta Page", "HTMLPAGE", "http://example.invalid/help.html");
    entry("Chart Window", "CONTROLDIALOG", "TESTPANEL.PartialPanel.1");
    entry("Delta Ocx", "GENERALOCX", "Some.Ocx.1");
    entry("Echo Ext", "COMMANDLINEEXT", "viewer.exe ext");
    entry("Foxtrot Tools", "MENUADDON", nullptr);
    // The last three entries are the bad ones: no type, an unknown type and no value. They match
    // the three notices announced to build. Foxtrot Tools also lacks a value but is accepted,
    // since a MENUADDON gets its content from subkeys.
    entry("Golf NoType", nullptr, nullptr);
    entry("Hotel Odd", "BATCHFILE", "x");
    entry("India NoValue", "COMMANDLINE", nullptr);
    const int before = view_->actionList.Count();
    build(3);
    EXPECT_EQ(menuTexts(runMenu()), (std::vector<std::string>{"Alpha Tool", "Beta Page", "Chart Window", "Delta Ocx",
                                                              "Echo Ext", "Foxtrot Tools"}));
    // Fresh ids of the pool, in order; every kind but the OCX has its item.
    for (int k = 0; k < files_.Count(); ++k) EXPECT_EQ(files_.Entry(k)->commandId, 32914 + k);
    // Six entries are accepted and the OCX gets no item, which leaves five.
    EXPECT_EQ(view_->actionList.Count(), before + 5);
    EXPECT_EQ(view_->actionList.FindByCommand(idOf("Delta Ocx")), -1);
    EXPECT_NE(dynamic_cast<HTMLWinActItem*>(view_->actionList.At(view_->actionList.FindByCommand(idOf("Beta Page")))),
              nullptr);
    auto* window = dynamic_cast<LwWinActItem*>(view_->actionList.At(view_->actionList.FindByCommand(idOf("Chart Window"))));
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->ProgId(), "TESTPANEL.PartialPanel.1");
    // The notice names the entry, so that the user can find it in the registry. An unknown type is
    // reported through a different function, which also carries a file name and a number.
    EXPECT_EQ(calls("NotifyMessageEx(0, 2, 208, 1, \"\", \"Golf NoType\")"), 1u);
    EXPECT_EQ(calls("NotifyMessageInfoEx(0, 2, 208, 1, \"\", \"Hotel Odd\", \"File: FileAppInfo\", 127)"), 1u);
    EXPECT_EQ(calls("NotifyMessageEx(0, 2, 208, 1, \"\", \"India NoValue\")"), 1u);
}

TEST_F(AddOns, ACommandLineRunsAsItStandsWithoutAShell)
{
    // The line holds characters that a shell would expand or split at, so a start through a shell
    // would change the arguments. Only the double quotes group words; the single quotes and the
    // two backslashes before b must arrive unchanged.
    const std::string line = "viewer.exe \"two words\" $HOME;touch_x `id` 'q' a\\\\b";
    entry("Recorder", "COMMANDLINE", line.c_str());
    entry("Missing", "COMMANDLINE", "no-such-program.exe --flag");
    build();
    EXPECT_EQ(run("Recorder"), 1);
    const std::vector<std::string> runs = waitForRuns(1);
    ASSERT_EQ(runs.size(), 1u);
    // The viewer's record: the command line as it came, then each argument.
    static const char kArgs[] = "two words\0$HOME;touch_x\0`id`\0'q'\0a\\\\b\0";
    // The expected text contains NULs, so its length is given explicitly. Subtracting one drops
    // the NUL the compiler adds to the literal and keeps the one that ends the last argument.
    EXPECT_EQ(runs[0], line + "\n" + std::string(kArgs, sizeof kArgs - 1));
    // The failed start asks through this notice and needs an answer ready beforehand.
    outside::addScriptLine("NotifyMessageInfoEx 1");
    EXPECT_EQ(run("Missing"), 0);
    EXPECT_EQ(calls("NotifyMessageInfoEx(0, 2, 210, 1, \"\", \"no-such-program.exe --flag\", \"CommandActionItem\", 85)"),
              1u);
}

TEST_F(AddOns, AnOutsideApplicationsCommandLineWaitsUntilTheOneRunningHasEnded)
{
    entry("Ext", "COMMANDLINEEXT", "viewer.exe ext");
    build();
    // The manager has to exist before the state changes. setLong only stores the new value; notify
    // sends it and pumpFor lets it arrive.
    apps_ = std::make_unique<ExternalAppManager>();
    fake().setLong("extAppMgr_extensionAppState", -1, ENUM_EXTAPPrunning);
    fake().notify("extAppMgr_extensionAppState", -1);
    pumpFor(100);
    ASSERT_TRUE(ExternalAppRunning());
    EXPECT_EQ(run("Ext"), 0);
    EXPECT_EQ(calls("TimedDisplayNotification(0, 234)"), 1u);
    // That nothing happens cannot be polled for, so a viewer started by mistake gets 300 ms to
    // leave its file.
    Sleep(300);
    EXPECT_TRUE(viewerRuns().empty());
    fake().setLong("extAppMgr_extensionAppState", -1, ENUM_EXTAPPnotRunning);
    fake().notify("extAppMgr_extensionAppState", -1);
    pumpFor(100);
    ASSERT_FALSE(ExternalAppRunning());
    // The refusal is not remembered: the same item runs once the state has changed back.
    EXPECT_EQ(run("Ext"), 1);
    EXPECT_EQ(waitForRuns(1).size(), 1u);
    auto* item = dynamic_cast<CommandExtActionItem*>(view_->actionList.At(view_->actionList.FindByCommand(idOf("Ext"))));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->started);
    EXPECT_NE(ExtAppProcess().dwProcessId, 0u);
    char folder[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof folder, folder);
    // This is the test process's own current directory, which must be the drive's root after the
    // start.
    EXPECT_STREQ(folder, "C:\\");
}

TEST_F(AddOns, AMenuAddOnTogglesItsItemsIntoTheNamedTopMenus)
{
    // A top menu whose text has blanks and full stops around it, as the simpler Measure menu's has.
    menu_.ModifyMenu(7, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(menu_.GetSubMenu(7)->m_hMenu), " Mea&sure  ");
    entry("Tools", "MENUADDON", nullptr);
    addOnItem("Tools", "A Measure Tool", "Mea&sure", "COMMANDLINE", "viewer.exe measure");
    addOnItem("Tools", "B File Page", "&File", "HTMLPAGE", "file.html");
    build();
    ASSERT_EQ(files_.Count(), 1);
    // The add-on's own menu item carries the check mark that shows whether its items are in the
    // menus.
    const int32_t own = idOf("Tools");
    const int listBefore = view_->actionList.Count();
    // The counts are taken before the first toggle, so each removal must bring the menus back to
    // exactly these sizes, while the action list keeps its two new items in both rounds.
    const size_t measureItems = menu_.GetSubMenu(7)->GetMenuItemCount();
    const size_t fileItems = menu_.GetSubMenu(0)->GetMenuItemCount();
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(run("Tools"), 1);
        EXPECT_TRUE(menu_.GetMenuState(static_cast<UINT>(own), MF_BYCOMMAND) & MF_CHECKED);
        EXPECT_EQ(menuTexts(*menu_.GetSubMenu(7)).back(), "A Measure Tool");
        EXPECT_EQ(menuTexts(*menu_.GetSubMenu(0)).back(), "B File Page");
        // The items of the first adding are used again.
        EXPECT_EQ(view_->actionList.Count(), listBefore + 2);
        EXPECT_EQ(run("Tools"), 1);
        EXPECT_FALSE(menu_.GetMenuState(static_cast<UINT>(own), MF_BYCOMMAND) & MF_CHECKED);
        EXPECT_EQ(menu_.GetSubMenu(7)->GetMenuItemCount(), measureItems);
        EXPECT_EQ(menu_.GetSubMenu(0)->GetMenuItemCount(), fileItems);
    }
    // An added item runs its own action.
    EXPECT_EQ(run("Tools"), 1);
    // The added item is found by its own command id, not the add-on's, because the add-on's action
    // only toggles.
    ActionItem* measure = view_->actionList.At(view_->actionList.FindByCommand(files_.Entry(0)->items.Item(0)->commandId));
    ASSERT_NE(dynamic_cast<CommandActionItem*>(measure), nullptr);
    EXPECT_EQ(measure->Execute(true), 1);
    ASSERT_EQ(waitForRuns(1).size(), 1u);
    // The first 19 characters are the 18 of the command line and the line break; the argument list
    // follows them.
    EXPECT_EQ(viewerRuns()[0].substr(0, 19), "viewer.exe measure\n");
}

TEST_F(AddOns, AnItemWithoutItsTopMenuStopsTheAddingThere)
{
    // The three items are numbered so that registry order puts the one without a menu in the
    // middle. What was added before it stays, what comes after is not reached, and the add-on
    // reports 0 and stays unchecked.
    entry("Tools", "MENUADDON", nullptr);
    addOnItem("Tools", "1 First", "&Edit", "COMMANDLINE", "viewer.exe first");
    addOnItem("Tools", "2 Lost", "No Such Menu", "COMMANDLINE", "viewer.exe lost");
    addOnItem("Tools", "3 After", "&Edit", "COMMANDLINE", "viewer.exe after");
    build();
    outside::addScriptLine("NotifyMessageInfo 1");
    EXPECT_EQ(run("Tools"), 0);
    EXPECT_EQ(calls("NotifyMessageInfo(0, 2, 216, 1, \"ExtenAddOnActionItem\", 98)"), 1u);
    const std::vector<std::string> edit = menuTexts(*menu_.GetSubMenu(1));
    EXPECT_EQ(std::count(edit.begin(), edit.end(), "1 First"), 1);
    EXPECT_EQ(std::count(edit.begin(), edit.end(), "3 After"), 0);
    EXPECT_FALSE(menu_.GetMenuState(static_cast<UINT>(idOf("Tools")), MF_BYCOMMAND) & MF_CHECKED);
}

TEST_F(AddOns, AddOnItemsWithFaultsAreRefusedWithTheirLine)
{
    // Each case spoils one field of the middle item: no menu, no type, an unknown type, no value
    // and an empty value. The number is the one its notice must carry.
    struct Case {
        const char* menu;
        const char* type;
        const char* value;
        int line;
    } cases[] = {
        {nullptr, "COMMANDLINE", "x", 79}, {"&Edit", nullptr, "x", 94}, {"&Edit", "SCRIPT", "x", 127},
        {"&Edit", "COMMANDLINE", nullptr, 139}, {"&Edit", "COMMANDLINE", "", 148},
    };
    for (const Case& c : cases) {
        // The key is cleared for each case, because a null field writes nothing and the value of
        // the case before would still be there.
        deleteTree(kMenuAddOnKey);
        const std::string key = std::string(kMenuAddOnKey) + "\\Tools";
        addOnItem("Tools", "1 Good", "&Edit", "COMMANDLINE", "viewer.exe good");
        addOnItem("Tools", "2 Bad", c.menu, c.type, c.value);
        addOnItem("Tools", "3 Later", "&Edit", "COMMANDLINE", "viewer.exe later");
        outside::addScriptLine("NotifyMessageInfo 1");
        HKEY h = nullptr;
        // LoadAll reads from an open key and leaves it to the caller to close.
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h), ERROR_SUCCESS);
        AppMenuInfoList list;
        const UINT before = UniqueNumbersEnd();
        EXPECT_EQ(list.LoadAll(h), 0) << c.line;
        RegCloseKey(h);
        // Loading stops at the bad item: the good one before it is kept and the later one, though
        // correct, is not loaded.
        EXPECT_EQ(list.Count(), 1) << c.line;
        EXPECT_EQ(UniqueNumbersEnd(), before + 1) << "only the good item took an id";
        // The record runs on through all cases, yet a count of one holds because the five numbers
        // differ.
        EXPECT_EQ(calls("NotifyMessageInfo(0, 2, 209, 1, \"AppMenuInfo\", " + std::to_string(c.line) + ")"), 1u)
            << c.line;
    }
}

TEST_F(AddOns, AWebPageShowsInTheBrowserOverTheBottomOfTheView)
{
    entry("Help Page", "HTMLPAGE", "http://example.invalid/help.html");
    build();
    EXPECT_EQ(run("Help Page"), 1);
    pumpMessages();
    auto* item = dynamic_cast<HTMLWinActItem*>(view_->actionList.At(view_->actionList.FindByCommand(idOf("Help Page"))));
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->browser.m_hWnd, nullptr);
    EXPECT_TRUE(item->shown);
    EXPECT_TRUE(::IsWindowVisible(item->browser.m_hWnd));
    CRect view, browser;
    view_->GetClientRect(&view);
    ::GetWindowRect(item->browser.m_hWnd, &browser);
    // The window rectangle comes in screen coordinates and is converted, so that it can be
    // compared with the view's client area.
    view_->ScreenToClient(&browser);
    // The page covers a strip 236 high at the bottom: in a view 400 high it would start at 164.
    EXPECT_EQ(browser.top, view.bottom - 236);
    EXPECT_EQ(browser.bottom, view.bottom);
    EXPECT_EQ(browser.left, 0);
    EXPECT_EQ(calls("WebBrowser::Navigate(\"http://example.invalid/help.html\") -> shown"), 1u);
    // Closing destroys the window and clears the created flag; it does not merely hide the
    // browser.
    item->Close();
    EXPECT_FALSE(item->created);
    EXPECT_EQ(item->browser.m_hWnd, nullptr);
}

TEST_F(AddOns, RegistryValuesAreReadOrCreatedWithTheirDefault)
{
    RegistryKey key;
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope\\Internal", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    // Values left from an earlier run would be read back, and the defaults would never be written.
    RegDeleteValueA(h, "AddOnDword");
    RegDeleteValueA(h, "AddOnText");
    RegistryKey owned(h);
    DWORD dword = 0;
    EXPECT_EQ(owned.QueryOrCreateDword(dword, "AddOnDword", 42), ERROR_SUCCESS);
    EXPECT_EQ(dword, 42u);
    const DWORD seven = 7;
    // A stored value wins over the default: 7 comes back although 42 is offered again.
    RegSetValueExA(h, "AddOnDword", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seven), sizeof seven);
    EXPECT_EQ(owned.QueryOrCreateDword(dword, "AddOnDword", 42), ERROR_SUCCESS);
    EXPECT_EQ(dword, 7u);
    char text[8] = {};
    DWORD size = sizeof text;
    // The default has 12 characters and the buffer 8 bytes, so the caller gets seven characters
    // and a NUL. The size returned is the full length without the NUL, and the registry receives
    // the uncut text.
    EXPECT_EQ(owned.QueryOrCreateString(text, "AddOnText", size, "default text"), ERROR_SUCCESS);
    EXPECT_STREQ(text, "default");
    EXPECT_EQ(size, 12u);
    char stored[32] = {};
    DWORD storedSize = sizeof stored, type = 0;
    ASSERT_EQ(RegQueryValueExA(h, "AddOnText", nullptr, &type, reinterpret_cast<BYTE*>(stored), &storedSize),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_STREQ(stored, "default text");
}

// ---- the outside application's share of the screen ---------------------------------------

class SharedScreen : public AddOns {
protected:
    // The manager is made after the view's first update, because the changes it handles show, hide
    // and release the bars and knob readouts created there.
    void SetUp() override
    {
        AddOns::SetUp();
        // The view's bars and knob readouts, as the program's first update makes them.
        view_->OnInitialUpdate();
        pumpMessages();
        apps_ = std::make_unique<ExternalAppManager>();
        pumpMessages();
    }
    static void change(const char* name, long value)
    {
        // The value is stored before the notification goes out, so a handler that reads the
        // parameter again finds the new value.
        fake().setLong(name, -1, value);
        fake().notify(name, -1);
        pumpFor(100);
    }
    CSize frameSize()
    {
        CRect r;
        frame_->GetWindowRect(&r);
        return CSize(r.Width(), r.Height());
    }
};

TEST_F(SharedScreen, StartValuesAreWrittenAndTheEndSaysNotRunning)
{
    // The width and height describe the lower strip offered to the application; the 236 left over
    // from a screen of 480 gives the instrument window its 244.
    EXPECT_EQ(fake().longValue("extAppMgr_extensionAppWindowWidth", -1), 640);
    EXPECT_EQ(fake().longValue("extAppMgr_extensionAppWindowHeight", -1), 236);
    EXPECT_EQ(fake().longValue("extAppMgr_windowAppState", -1), ENUM_EXTAPPrunning);
    // The knob mode is kept per knob, under index 0 and 1, unlike the other start values, which
    // use the current element.
    EXPECT_EQ(fake().longValue("extAppMgr_MPKMode", 0), ENUM_EXTAPPcoarse);
    EXPECT_EQ(fake().longValue("extAppMgr_MPKMode", 1), ENUM_EXTAPPcoarse);
    EXPECT_EQ(fake().longValue("extAppMgr_grendavik", -1), ENUM_EXTAPPfullScreen);
    EXPECT_EQ(apps_->ScreenIndex(), 0);
    // Destroying the manager writes the not-running state and also clears Current, so later
    // callers find no manager.
    apps_.reset();
    EXPECT_EQ(fake().longValue("extAppMgr_windowAppState", -1), ENUM_EXTAPPnotRunning);
    EXPECT_EQ(ExternalAppManager::Current(), nullptr);
}

TEST_F(SharedScreen, TheInstrumentWindowFollowsTheApplicationsShare)
{
    change("extAppMgr_extensionAppState", ENUM_EXTAPPrunning);
    EXPECT_TRUE(apps_->IsRunning());
    // Running: the application takes the lower part; the instrument window shrinks.
    EXPECT_EQ(fake().longValue("extAppMgr_windowAppFullScreen", -1), ENUM_EXTAPPhalfScreen);
    // 480 less the application's 236 leaves 244.
    EXPECT_EQ(frameSize(), CSize(640, 244));
    // The index is 0 for the full screen, 1 for half and 2 for minimized.
    EXPECT_EQ(apps_->ScreenIndex(), 1);
    EXPECT_FALSE(::IsWindowVisible(view_->AppBar().m_hWnd));
    EXPECT_EQ(fake().longValue("extAppMgr_appButtonState", -1), ENUM_EXTAPPhide);
    change("extAppMgr_windowAppFullScreen", ENUM_EXTAPPfullScreen);
    EXPECT_EQ(frameSize(), CSize(640, 480));
    EXPECT_TRUE(::IsWindowVisible(view_->AppBar().m_hWnd));
    EXPECT_EQ(fake().longValue("extAppMgr_appButtonState", -1), ENUM_EXTAPPshow);
    // The state just left is remembered here.
    EXPECT_EQ(apps_->previousScreen, ENUM_EXTAPPhalfScreen);
    change("extAppMgr_windowAppFullScreen", ENUM_EXTAPPminimized);
    EXPECT_TRUE(::IsIconic(frame_->m_hWnd));
    EXPECT_TRUE(apps_->IsMinimized());
    EXPECT_EQ(apps_->ScreenIndex(), 2);
    // The window comes back at 480, the full size it had before it was minimized, and not at the
    // half size used earlier.
    apps_->RestoreFromMinimized();
    pumpFor(100);
    EXPECT_FALSE(::IsIconic(frame_->m_hWnd));
    EXPECT_EQ(frameSize(), CSize(640, 480));
    // Leaving half screen only while it is half screen and the application runs.
    apps_->SetHalfScreen();
    // Pumping between the two calls lets the change to half screen arrive before it is taken back.
    pumpFor(100);
    apps_->LeaveHalfScreen();
    pumpFor(100);
    EXPECT_EQ(fake().longValue("extAppMgr_windowAppFullScreen", -1), ENUM_EXTAPPfullScreen);
    // Stopped with no bar docked: the graticule and the window have the whole screen.
    change("extAppMgr_extensionAppState", ENUM_EXTAPPnotRunning);
    // The share was already full before the stop, so what the stop itself must show is the ended
    // state and a graticule of full height.
    EXPECT_FALSE(apps_->IsRunning());
    EXPECT_FALSE(ExternalAppRunning());
    EXPECT_EQ(fake().longValue("extAppMgr_windowAppFullScreen", -1), ENUM_EXTAPPfullScreen);
    EXPECT_TRUE(view_->GraticuleArea().FullHeight());
}

TEST_F(SharedScreen, KnobStepsReachTheApplicationOnlyWhileItRuns)
{
    fake().setLong("extAppMgr_MPKInteger", 1, 10);
    // Without a running application the step is dropped and not saved up: the value is still 10
    // here.
    apps_->KnobStep(1, 3);
    pumpFor(50);
    EXPECT_EQ(fake().longValue("extAppMgr_MPKInteger", 1), 10);
    change("extAppMgr_extensionAppState", ENUM_EXTAPPrunning);
    apps_->KnobStep(1, 3);
    apps_->KnobStep(1, -1);
    pumpFor(100);
    // Steps are added to the stored value: 10 plus 3 minus 1 is 12. The step from before the start
    // is missing from the sum, and the other knob's value stays 0.
    EXPECT_EQ(fake().longValue("extAppMgr_MPKInteger", 1), 12);
    EXPECT_EQ(fake().longValue("extAppMgr_MPKInteger", 0), 0);
    // Setting one knob's mode leaves the other's unchanged.
    apps_->SetKnobMode(ENUM_EXTAPPfine, 1);
    EXPECT_EQ(fake().longValue("extAppMgr_MPKMode", 1), ENUM_EXTAPPfine);
    EXPECT_EQ(fake().longValue("extAppMgr_MPKMode", 0), ENUM_EXTAPPcoarse);
}

TEST_F(SharedScreen, TakingTheKnobsReleasesBothReadouts)
{
    view_->Knob(1).SetMPK(String2ID("horzCmdr_mainTimePerDiv", ""), -1);
    view_->Knob(2).SetMPK(String2ID("tposMgr_mainHRef", ""), -1);
    pumpMessages();
    // The readout's shown parameter (property 2, "MPKString" aside) empties when it is released.
    auto showing = [](CCvxMPK& knob) {
        CString v;
        knob.GetProperty(2, VT_BSTR, &v);
        return std::string(v.GetString());
    };
    // Both readouts must show something first, or their being empty at the end would prove
    // nothing.
    ASSERT_NE(showing(view_->Knob(1)), "");
    ASSERT_NE(showing(view_->Knob(2)), "");
    // A notification that says OFF must not release anything, so it is the value that counts and
    // not the mere arrival of a message.
    fake().setLong("extAppMgr_MPKActive", 0, ENUM_OFF);
    fake().notify("extAppMgr_MPKActive", 0);
    pumpFor(100);
    EXPECT_NE(showing(view_->Knob(1)), "");
    // Only index 0 is switched on, yet both readouts are expected to empty.
    fake().setLong("extAppMgr_MPKActive", 0, ENUM_ON);
    fake().notify("extAppMgr_MPKActive", 0);
    pumpFor(100);
    EXPECT_EQ(showing(view_->Knob(1)), "");
    EXPECT_EQ(showing(view_->Knob(2)), "");
}

TEST_F(SharedScreen, AnApplicationThatStopsBesideADockedBarLeavesTheGraticuleHalf)
{
    change("extAppMgr_extensionAppState", ENUM_EXTAPPrunning);
    // Opening this table row docks a bar, which the two conditions below confirm before the
    // application is stopped.
    ASSERT_EQ(slots_->OpenTableRow(view_->actionList, 1), 1);
    pumpFor(100);
    ASSERT_TRUE(slots_->AnyBarDocked());
    ASSERT_FALSE(view_->GraticuleArea().FullHeight());
    // The running state has already caused writes of the share; clearing the journal limits the
    // count below to what the stop does.
    fake().clearJournal();
    change("extAppMgr_extensionAppState", ENUM_EXTAPPnotRunning);
    EXPECT_FALSE(view_->GraticuleArea().FullHeight());
    // With a bar docked, the stop neither writes the share nor gives the graticule its full height
    // back.
    EXPECT_EQ(touched("SetISDBParamValue", "extAppMgr_windowAppFullScreen"), 0u);
}

TEST_F(SharedScreen, AnActivationByNameRunsThatEntryOnceAndTakesNoIds)
{
    entry("Recorder", "COMMANDLINE", "viewer.exe activated");
    build();
    // The application waits for its own start report; it comes at once here.
    fake().setLong("extAppMgr_extensionAppState", -1, ENUM_EXTAPPrunning);
    fake().setText("extAppMgr_activate", -1, "Recorder");
    EXPECT_EQ(apps_->ActivateByName(), 1);
    VARIANT v;
    VariantInit(&v);
    // The text is emptied by the activation itself, so a later call does not start the same entry
    // again.
    ASSERT_TRUE(fake().value("extAppMgr_activate", -1, v));
    EXPECT_EQ(std::string(_bstr_t(v.bstrVal)), "");
    // The value fetched holds a string that this test must free.
    VariantClear(&v);
    EXPECT_EQ(waitForRuns(1).size(), 1u);
    // waitForRuns returns at the first run, so this extra time is what would reveal a second
    // start.
    Sleep(300);
    EXPECT_EQ(viewerRuns().size(), 1u);
    // Names of no entry, many times over: the pool keeps its ids for the add-ons.
    fake().setLong("extAppMgr_extensionAppState", -1, ENUM_EXTAPPnotRunning);
    // The end of the pool is noted after build, when the one entry already has its id. If each of
    // the 400 failed activations took even one id, the end would move by 400.
    const UINT end = UniqueNumbersEnd();
    for (int k = 0; k < 400; ++k) {
        fake().setText("extAppMgr_activate", -1, "Nothing Here");
        apps_->ActivateByName();
    }
    EXPECT_EQ(UniqueNumbersEnd(), end);
    // Taking a real id confirms it: the next one handed out is still the old end. This call uses
    // that id up, so it has to come after the comparison.
    EXPECT_EQ(NextUniqueNumber(), end);
    // An empty text does nothing.
    EXPECT_EQ(apps_->ActivateByName(), 0);
}

// ---- the small dialogs ------------------------------------------------------------------------

class SmallDialogs : public AddOns {};

TEST_F(SmallDialogs, TheDiagnosticsNoticeIgnoresEnterAndEscapeAndAbortsOnce)
{
    CDiagInProgressDlg dialog(frame_);
    ASSERT_TRUE(dialog.Create(CDiagInProgressDlg::kTemplate, frame_));
    // Enter and Escape reach a dialog as the commands IDOK and IDCANCEL, whose default handlers
    // would close it.
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    pumpMessages();
    EXPECT_TRUE(::IsWindow(dialog.m_hWnd));
    EXPECT_TRUE(::IsWindowVisible(dialog.m_hWnd));
    fake().clearJournal();
    dialog.OnAbort();
    // The abort is asked for by a synchronous read of the parameter, so the journal is searched
    // for a get and not for a set.
    EXPECT_EQ(touched("SyncGetISDBParamValue", "diag_abort"), 1u);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, CDiagInProgressDlg::kAbort)));
    // A direct call bypasses the disabled button, so the unchanged count shows that the handler
    // itself ignores a repeat.
    dialog.OnAbort();
    EXPECT_EQ(touched("SyncGetISDBParamValue", "diag_abort"), 1u);
    dialog.DestroyWindow();
}

// The notice's own timer, fired at once instead of after 20 minutes.
class QuickLongOperation : public CLongOperationDlg {
public:
    using CLongOperationDlg::CLongOperationDlg;
    CString shownMessage;

protected:
    BOOL OnInitDialog() override
    {
        // The base class runs first, since it fills in the message and starts the timer that the
        // next lines look at.
        const BOOL r = CLongOperationDlg::OnInitDialog();
        char text[128] = {};
        ::GetDlgItemTextA(m_hWnd, kMessage, text, sizeof text);
        shownMessage = text;
        started = timerId;
        // Posted and not sent, so that it is handled in the modal loop after the dialog has
        // finished initializing.
        PostMessage(WM_TIMER, kTimer, 0);
        return r;
    }

public:
    UINT_PTR started = 0;
};

TEST_F(SmallDialogs, TheLongOperationNoticeEndsWithCancelWhenItsTimerFires)
{
    QuickLongOperation dialog(frame_);
    dialog.SetMessage("Saving all waveforms");
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The id recorded at the start shows that the real timer was set, although the test does not
    // wait for it.
    EXPECT_EQ(dialog.started, CLongOperationDlg::kTimer);
    EXPECT_EQ(dialog.shownMessage, "Saving all waveforms");
    // 20 minutes times 60 seconds times 1000.
    EXPECT_EQ(CLongOperationDlg::kTimeoutMs, 1200000u);
}

TEST_F(SmallDialogs, TheAboutBoxShowsTheFirmwareVersionOnlyWhenItDiffers)
{
    // The program's own version is 2.5.5. An equal firmware text is shown once, and a different
    // one follows the program's after a slash.
    struct Case {
        const char* firmware;
        const char* shown;
    } cases[] = {{"2.5.5", "2.5.5"}, {"2.5.5 Beta", "2.5.5 / 2.5.5 Beta"}, {"3.0.1", "2.5.5 / 3.0.1"}};
    for (const Case& c : cases) {
        // Both texts must be on the server before Create, because the dialog fills its fields
        // while it is being created.
        fake().setText("hwAccount_Scope_build_version", -1, c.firmware);
        fake().setText("hwAccount_Scope_serial", -1, "B010203");
        CAboutDlg about(frame_);
        ASSERT_TRUE(about.Create(CAboutDlg::kTemplate, frame_));
        char text[64] = {};
        ::GetDlgItemTextA(about.m_hWnd, CAboutDlg::kVersion, text, sizeof text);
        EXPECT_STREQ(text, c.shown);
        ::GetDlgItemTextA(about.m_hWnd, CAboutDlg::kSerial, text, sizeof text);
        EXPECT_STREQ(text, "B010203");
        // Created without a modal loop, each box has to be destroyed by the test before the next
        // case.
        about.DestroyWindow();
    }
    EXPECT_EQ(CAboutDlg::VersionText("2.5.5"), "2.5.5");
    // The comparison is of plain text, so a leading v is enough to count as a different version.
    EXPECT_EQ(CAboutDlg::VersionText("v2.5.5"), "2.5.5 / v2.5.5");
}

TEST_F(SmallDialogs, WithoutTheFirmwareVersionTheAboutBoxKeepsItsTemplate)
{
    // An absent parameter differs from an empty one: the read fails, the field keeps the
    // template's text, and the member holds a fixed phrase in place of a version.
    fake().setAbsent("hwAccount_Scope_build_version");
    CAboutDlg about(frame_);
    ASSERT_TRUE(about.Create(CAboutDlg::kTemplate, frame_));
    char text[64] = {};
    ::GetDlgItemTextA(about.m_hWnd, CAboutDlg::kVersion, text, sizeof text);
    EXPECT_STREQ(text, "Version");
    EXPECT_EQ(about.firmwareVersion, "unknown scope version");
    about.DestroyWindow();
}

}  // namespace
