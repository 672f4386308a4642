#include "FileApps.h"

#include <cstring>
#include <new>

#include "ActionItems.h"
#include "AddOnItems.h"
#include "FrameCommands.h"
#include "mfc/menu.h"
#include "outside/notify.h"

namespace {
constexpr DWORD kTextSize = 1024;

// A string value; false when it is missing or no string.
bool readString(HKEY key, const char* name, CString& out)
{
    char buffer[kTextSize] = {};
    DWORD type = 0, size = sizeof buffer - 1;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS
        || (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    buffer[size < sizeof buffer ? size : sizeof buffer - 1] = '\0';
    out = buffer;
    return true;
}

// The optional "HelpFile" (default empty) and "HelpID" (default 0).
void readHelp(HKEY key, CString& file, int32_t& id)
{
    if (!readString(key, "HelpFile", file)) file.Empty();
    DWORD value = 0, type = 0, size = sizeof value;
    id = RegQueryValueExA(key, "HelpID", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS
                 && type == REG_DWORD
             ? static_cast<int32_t>(value)
             : 0;
}

CString trimmed(const CString& text)
{
    std::string s = text.GetString();
    const char* cut = " .";
    const size_t first = s.find_first_not_of(cut);
    if (first == std::string::npos) return CString("");
    return CString(s.substr(first, s.find_last_not_of(cut) - first + 1).c_str());
}

int refuseItem(int line)
{
    NotifyMessageInfo(AddOnMessageParent(), 2, 209, 1, "AppMenuInfo", line);
    return 0;
}
}  // namespace

CWnd* AddOnMessageParent() { return ProgramMainWindow(); }

namespace {
FileApps* s_programApps = nullptr;
}
FileApps* ProgramFileApps() { return s_programApps; }
void SetProgramFileApps(FileApps* apps) { s_programApps = apps; }

// ---- the registry key ------------------------------------------------------------

LONG RegistryKey::Open(HKEY parent, const char* name, REGSAM access)
{
    Close();
    return RegOpenKeyExA(parent, name, 0, access, &m_key);
}

void RegistryKey::Close()
{
    if (m_key) RegCloseKey(m_key);
    m_key = nullptr;
}

LONG RegistryKey::QueryOrCreateDword(DWORD& value, const char* name, DWORD defaultValue)
{
    DWORD read = 0, type = 0, size = sizeof read;
    LONG status = RegQueryValueExA(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(&read), &size);
    if (status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof read) {
        value = read;
        return status;
    }
    status = RegSetValueExA(m_key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&defaultValue),
                            sizeof defaultValue);
    value = defaultValue;
    return status;
}

LONG RegistryKey::QueryOrCreateString(char* buffer, const char* name, DWORD& size, const char* defaultValue)
{
    DWORD type = 0, got = size;
    LONG status = RegQueryValueExA(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &got);
    if (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        size = got;
        return status;
    }
    const DWORD length = static_cast<DWORD>(std::strlen(defaultValue));
    status = RegSetValueExA(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(defaultValue), length + 1);
    if (size > 0) {
        // The buffer takes what fits of the default, always ended.
        const DWORD copied = length < size ? length : size - 1;
        std::memcpy(buffer, defaultValue, copied);
        buffer[copied] = '\0';
    }
    size = length;
    return status;
}

// ---- an add-on's menu item ----------------------------------------------------------

int AppMenuInfo::Load(HKEY parent, const char* subkey)
{
    RegistryKey key;
    if (key.Open(parent, subkey, KEY_READ) != ERROR_SUCCESS) return 1;
    name = subkey;
    if (!readString(key.Get(), "Menu", menu)) return refuseItem(79);
    CString type;
    if (!readString(key.Get(), "Type", type)) return refuseItem(94);
    static const char* const kKinds[] = {"COMMANDLINE", "COMMANDLINEEXT", "HTMLPAGE",
                                         "CONTROLDIALOG", "GENERALOCX", "SENDMESSAGE"};
    kind = 0;
    for (int k = 0; k < 6; ++k)
        if (type == kKinds[k]) kind = k + 1;
    if (kind == 0) return refuseItem(127);
    if (!readString(key.Get(), "Value", value)) return refuseItem(139);
    if (value.IsEmpty()) return refuseItem(148);
    commandId = static_cast<int32_t>(NextUniqueNumber());
    readHelp(key.Get(), helpFile, helpId);
    return 1;
}

int AppMenuInfo::FindTopMenu(CMenu& bar) const
{
    const int count = static_cast<int>(bar.GetMenuItemCount());
    for (int k = 0; k < count; ++k) {
        CString text;
        bar.GetMenuString(static_cast<UINT>(k), text, MF_BYPOSITION);
        if (trimmed(text) == menu) return k;
    }
    return -1;
}

int AppMenuInfoList::LoadAll(HKEY key)
{
    for (DWORD k = 0;; ++k) {
        char subkey[kTextSize + 1];
        DWORD size = sizeof subkey;
        const LONG r = RegEnumKeyExA(key, k, subkey, &size, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS) return 1;
        if (r != ERROR_SUCCESS) continue;
        auto item = std::make_unique<AppMenuInfo>();
        if (!item->Load(key, subkey)) return 0;
        m_items.push_back(std::move(item));
    }
}

AppMenuInfo* AppMenuInfoList::Item(int index) const
{
    return index >= 0 && index < Count() ? m_items[static_cast<size_t>(index)].get() : nullptr;
}

// ---- an application entry -----------------------------------------------------------

int FileAppInfo::Load(HKEY parent, const char* subkey)
{
    RegistryKey key;
    if (key.Open(parent, subkey, KEY_READ) != ERROR_SUCCESS) return 0;
    name = subkey;
    CString type;
    if (!readString(key.Get(), "Type", type)) {
        NotifyMessageEx(AddOnMessageParent(), 2, 208, 1, "", name);
        return 0;
    }
    static const char* const kKinds[] = {"MENUADDON", "COMMANDLINE", "COMMANDLINEEXT",
                                         "HTMLPAGE",  "CONTROLDIALOG", "GENERALOCX"};
    kind = 0;
    for (int k = 0; k < 6; ++k)
        if (type == kKinds[k]) kind = k + 1;
    if (kind == 0) {
        NotifyMessageInfoEx(AddOnMessageParent(), 2, 208, 1, "", name, "File: FileAppInfo", 127);
        return 0;
    }
    if (kind == kMenuAddOn) {
        items.LoadAll(key.Get());
    } else if (!readString(key.Get(), "Value", value)) {
        NotifyMessageEx(AddOnMessageParent(), 2, 208, 1, "", name);
        return 0;
    }
    readHelp(key.Get(), helpFile, helpId);
    return 1;
}

void FileAppInfo::CreateActionItem(ActionItemList& list)
{
    ActionItem* item = nullptr;
    int line = 0;
    switch (kind) {
    case kMenuAddOn:
        item = new (std::nothrow) ExtenAddOnActionItem(*this, commandId, list);
        line = 224;
        break;
    case kCommandLine:
        item = new (std::nothrow) CommandActionItem(value, commandId);
        line = 240;
        break;
    case kCommandLineExt:
        item = new (std::nothrow) CommandExtActionItem(value, commandId, helpFile, helpId);
        line = 256;
        break;
    case kHtmlPage:
        if (auto* html = new (std::nothrow) HTMLWinActItem) {
            html->Init(value, commandId);
            item = html;
        }
        line = 272;
        break;
    case kControlDialog:
        if (auto* window = new (std::nothrow) LwWinActItem) {
            window->Init(value, commandId, 0);
            item = window;
        }
        line = 290;
        break;
    case kGeneralOcx:
        return;
    default:
        NotifyMessageInfo(AddOnMessageParent(), 2, 209, 1, "FileAppInfo", 306);
        return;
    }
    if (!item) {
        NotifyMessageInfo(AddOnMessageParent(), 2, 206, 1, "FileAppInfo", line);
        return;
    }
    list.Append(std::unique_ptr<ActionItem>(item));
}

// ---- the list -------------------------------------------------------------------------

void FileApps::Load()
{
    m_entries.clear();
    RegistryKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, kMenuAddOnKey, KEY_READ) != ERROR_SUCCESS) return;
    for (DWORD k = 0;; ++k) {
        char subkey[kTextSize + 1];
        DWORD size = sizeof subkey;
        const LONG r = RegEnumKeyExA(key.Get(), k, subkey, &size, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS) break;
        if (r != ERROR_SUCCESS) continue;
        auto entry = std::make_unique<FileAppInfo>();
        if (entry->Load(key.Get(), subkey)) m_entries.push_back(std::move(entry));
    }
}

void FileApps::BuildMenu(CMenu& menu, ActionItemList& list)
{
    if (m_entries.empty()) return;
    CMenu* file = menu.GetSubMenu(0);
    CMenu* run = file ? file->GetSubMenu(4) : nullptr;
    if (!run) return;
    run->DeleteMenu(kNoAddOnsCommand, MF_BYCOMMAND);
    UINT position = 0;
    for (auto& entry : m_entries) {
        entry->commandId = static_cast<int32_t>(NextUniqueNumber());
        run->InsertMenu(position++, MF_BYPOSITION | MF_STRING, static_cast<UINT_PTR>(entry->commandId), entry->name);
        entry->CreateActionItem(list);
    }
}

FileAppInfo* FileApps::Entry(int index) const
{
    return index >= 0 && index < Count() ? m_entries[static_cast<size_t>(index)].get() : nullptr;
}
