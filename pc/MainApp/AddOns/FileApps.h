// Applications installed beside the instrument software, announced in the
// registry under HKLM "Software\Morvantel\MvlScope\Menu": one entry (subkey) per
// application, each a menu item of "Run &Application" whose choice runs a
// command line, shows a web page, opens a control window or (a menu add-on)
// adds or removes items of its own across the top-level menus.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "mfc/string.h"
#include "registry/registry.h"

class CMenu;
class ActionItemList;

constexpr const char* kMenuAddOnKey = "Software\\Morvantel\\MvlScope\\Menu";
// The placeholder of "Run &Application" while no entry exists.
constexpr unsigned kNoAddOnsCommand = 33336;

// A key wrapper holding an open key.
class RegistryKey {
public:
    explicit RegistryKey(HKEY key = nullptr) : m_key(key) {}
    ~RegistryKey() { Close(); }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    LONG Open(HKEY parent, const char* name, REGSAM access);
    void Close();
    HKEY Get() const { return m_key; }
    // The 4-byte value; when it cannot be read the default is written and taken.
    LONG QueryOrCreateDword(DWORD& value, const char* name, DWORD defaultValue);
    // The string value (size in: the buffer's, out: the length); when it cannot be
    // read the default is written as REG_SZ and taken.
    LONG QueryOrCreateString(char* buffer, const char* name, DWORD& size, const char* defaultValue);

private:
    HKEY m_key;
};

// One add-on menu item of a menu add-on.
class AppMenuInfo {
public:
    enum Kind : int32_t { kCommandLine = 1, kCommandLineExt, kHtmlPage, kControlDialog, kGeneralOcx, kSendMessage };
    // 1 loaded (or no such subkey), 0 refused with message 209.
    int Load(HKEY key, const char* subkey);
    // The top-level menu whose text, blanks and full stops trimmed from both ends, is menu; -1 if none.
    int FindTopMenu(CMenu& bar) const;

    CString name;
    int32_t commandId = 0;
    int32_t kind = 0;
    CString value;
    CString menu;
    CString helpFile;
    int32_t helpId = 0;
};

class AppMenuInfoList {
public:
    // One item per subkey, in the registry's order; 0 at the first that fails.
    int LoadAll(HKEY key);
    AppMenuInfo* Item(int index) const;
    int Count() const { return static_cast<int>(m_items.size()); }

private:
    std::vector<std::unique_ptr<AppMenuInfo>> m_items;
};

// One application entry.
class FileAppInfo {
public:
    enum Kind : int32_t { kMenuAddOn = 1, kCommandLine, kCommandLineExt, kHtmlPage, kControlDialog, kGeneralOcx };
    // 1 accepted, 0 refused (a missing or unknown "Type", a missing "Value").
    int Load(HKEY key, const char* subkey);
    // The entry's action item, appended to list; none for "GENERALOCX".
    void CreateActionItem(ActionItemList& list);

    int32_t kind = 0;
    CString value;
    CString name;
    AppMenuInfoList items;
    int32_t commandId = 0;
    CString helpFile;
    int32_t helpId = 0;
};

class FileApps {
public:
    // The entries under the "Menu" key (none when it is missing).
    void Load();
    // Into menu's File > "Run &Application": one item per entry with a fresh
    // command id, the entry's action item into list; the placeholder goes when
    // there are entries.
    void BuildMenu(CMenu& menu, ActionItemList& list);
    int Count() const { return static_cast<int>(m_entries.size()); }
    FileAppInfo* Entry(int index) const;

private:
    std::vector<std::unique_ptr<FileAppInfo>> m_entries;
};

// The application's list, which the main frame puts into its menu (null before it is loaded).
FileApps* ProgramFileApps();
void SetProgramFileApps(FileApps* apps);

// The main window, the parent of the add-ons' messages.
class CWnd;
CWnd* AddOnMessageParent();
