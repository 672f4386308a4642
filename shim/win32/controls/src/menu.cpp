// Menu objects and accelerator tables: the handle tables, loading from compiled
// resources, the query and edit calls, the window's bar and TranslateAccelerator.
#include <algorithm>
#include <cctype>
#include <map>

#include "base/errors.h"
#include "base/last_error.h"
#include "controls/controls.h"
#include "menu_format.h"
#include "menu_internal.h"

namespace win32::menus {

namespace {

// Maps opaque menu and accelerator handles to shared objects and implements the calls that work on
// them. Calls on a single item go through find, which turns a position or command id into a Found,
// and then read or change that item while menuLock is held. Edits build their new item with
// describe first, and sub-menus dropped by an edit are destroyed after its lock scope ends.
// Accelerator tables have their own map and mutex; TranslateAcceleratorA matches a key message
// against one and sends WM_COMMAND.
std::map<std::uintptr_t, std::shared_ptr<Menu>> menuTable;
// Only ever counts up, so the handle of a destroyed menu is not given to a later one. Guarded by
// menuLock.
std::uintptr_t nextMenu = 0x10000;

struct AccelTable {
    std::vector<menuformat::Accel> entries;
};
std::mutex accelMutex;
std::map<std::uintptr_t, std::shared_ptr<AccelTable>> accels;
std::uintptr_t nextAccel = 0x20000;

HMENU newMenu()
{
    std::lock_guard lock(menuLock());
    std::uintptr_t v = nextMenu++;
    menuTable[v] = std::make_shared<Menu>();
    return reinterpret_cast<HMENU>(v);
}

// Takes the menu out of the table before going into its sub-menus, so a menu reachable from itself
// is not found a second time and the recursion ends. The shared pointer keeps the items alive for
// the loop after the lock is released.
void destroy(HMENU h, int depth)
{
    std::shared_ptr<Menu> m;
    {
        std::lock_guard lock(menuLock());
        auto it = menuTable.find(reinterpret_cast<std::uintptr_t>(h));
        if (it == menuTable.end())
            return;
        m = it->second;
        menuTable.erase(it);
    }
    if (depth > 16)
        return;
    for (const Item& i : m->items)
        if (i.sub)
            destroy(i.sub, depth + 1);
}

// Builds the tree depth first, each pop-up becoming a menu with its own handle. The handle is
// known to nobody else until it is returned, so filling the items needs no lock.
HMENU build(const std::vector<menuformat::Item>& items)
{
    HMENU h = newMenu();
    auto m = menuOf(h);
    for (const menuformat::Item& src : items) {
        Item i;
        i.text = src.text;
        i.id = src.id;
        if (src.flags & menuformat::kGrayed)
            i.flags |= MF_GRAYED;
        if (src.flags & menuformat::kChecked)
            i.flags |= MF_CHECKED;
        if (src.flags & menuformat::kSeparator)
            i.flags |= MF_SEPARATOR;
        if (src.flags & menuformat::kPopup) {
            i.flags |= MF_POPUP;
            // A pop-up is reached through its sub handle, so it carries no command id.
            i.id = 0;
            i.sub = build(src.items);
        }
        m->items.push_back(std::move(i));
    }
    return h;
}

// Where an item is: its menu (a pop-up when found by command) and position.
struct Found {
    std::shared_ptr<Menu> menu;
    // The menu that really holds the item, which may be a sub-menu of the one searched.
    HMENU handle = nullptr;
    size_t pos = 0;
    // Points into the items vector, so it is valid only until that vector is changed; menuLock
    // must be held while it is used.
    Item* item() const { return &menu->items[pos]; }
};

// Searches in display order, going into each pop-up before the item after it, and the first match
// wins. Pop-ups and separators never match by id themselves. It reads menuTable directly, so the
// caller must hold menuLock, and a sub handle that no longer exists is passed over without setting
// an error.
bool findCommand(HMENU h, UINT id, Found& out, int depth)
{
    auto m = menuTable.find(reinterpret_cast<std::uintptr_t>(h));
    if (m == menuTable.end() || depth > 16)
        return false;
    for (size_t k = 0; k < m->second->items.size(); ++k) {
        const Item& i = m->second->items[k];
        if (!(i.flags & (MF_POPUP | MF_SEPARATOR)) && i.id == id) {
            out = Found{m->second, h, k};
            return true;
        }
        if (i.sub && findCommand(i.sub, id, out, depth + 1))
            return true;
    }
    return false;
}

// The item named by position or command (menuLock held); sets the error for none.
bool find(HMENU h, UINT which, UINT flags, Found& out)
{
    auto m = menuOf(h);
    if (!m)
        return false;
    // MF_BYCOMMAND is zero, so the lack of MF_BYPOSITION means a command id. A position counts
    // only in this menu, while a command is also looked for in its sub-menus.
    if (flags & MF_BYPOSITION) {
        if (which >= m->items.size()) {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return false;
        }
        out = Found{m, h, which};
        return true;
    }
    if (findCommand(h, which, out, 0))
        return true;
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return false;
}

// The item an insert or modify call describes; false for a pop-up that is no menu.
bool describe(UINT flags, UINT_PTR idOrMenu, LPCSTR text, Item& out)
{
    out = Item{};
    // Keeps only the state bits; MF_BYPOSITION and the like describe the call, not the item.
    out.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    if (flags & MF_SEPARATOR) {
        out.flags |= MF_SEPARATOR;
        return true;
    }
    if (flags & MF_POPUP) {
        HMENU sub = reinterpret_cast<HMENU>(idOrMenu);
        if (!menuOf(sub))
            return false;
        out.flags |= MF_POPUP;
        out.sub = sub;
    } else {
        // WM_COMMAND carries the id in 16 bits, so the rest is cut off: 0x12345 becomes 0x2345.
        out.id = static_cast<UINT>(idOrMenu & 0xFFFF);
    }
    if (flags & MF_BITMAP) {
        out.flags |= MF_BITMAP;
        // With MF_BITMAP the text argument is really a bitmap handle passed as a pointer, so it
        // must not be read as a string.
        out.bitmap = reinterpret_cast<HBITMAP>(const_cast<char*>(text));
    } else if (text) {
        out.text = text;
    }
    return true;
}

// RemoveMenu passes false for destroySub, which leaves the sub-menu's handle usable; DeleteMenu
// passes true.
bool remove(HMENU h, UINT which, UINT flags, bool destroySub)
{
    HMENU sub = nullptr;
    {
        std::lock_guard lock(menuLock());
        Found f;
        if (!find(h, which, flags, f))
            return false;
        // Has to be read before the erase, which invalidates the item.
        sub = f.item()->sub;
        f.menu->items.erase(f.menu->items.begin() + static_cast<std::ptrdiff_t>(f.pos));
    }
    if (destroySub && sub)
        destroy(sub, 0);
    return true;
}

HMENU loadMenu(HINSTANCE inst, LPCSTR name)
{
    HRSRC r = FindResourceA(inst, name, RT_MENU);
    if (!r)
        return nullptr;
    auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(inst, r)));
    std::vector<menuformat::Item> top;
    // The items are parsed in full before build makes any handle, so a resource that fails to
    // parse leaves nothing in menuTable.
    if (!menuformat::readMenu(data, SizeofResource(inst, r), top)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return build(top);
}

// Returns a shared pointer, so a table stays alive for its user even if it is destroyed meanwhile.
std::shared_ptr<AccelTable> tableOf(HACCEL h)
{
    std::lock_guard lock(accelMutex);
    auto it = accels.find(reinterpret_cast<std::uintptr_t>(h));
    if (it == accels.end()) {
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
        return nullptr;
    }
    return it->second;
}

}  // namespace

// Recursive because callers hold it while find, describe and menuOf lock it again. Being a local
// static, it is created on first use, whatever the order of static initialisation.
std::recursive_mutex& menuLock()
{
    static std::recursive_mutex m;
    return m;
}

// The lock covers only the lookup. A caller that goes on to read or change the items must hold
// menuLock around both.
std::shared_ptr<Menu> menuOf(HMENU h)
{
    std::lock_guard lock(menuLock());
    auto it = menuTable.find(reinterpret_cast<std::uintptr_t>(h));
    if (it == menuTable.end()) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return nullptr;
    }
    return it->second;
}

std::vector<Item> itemsOf(HMENU h)
{
    std::lock_guard lock(menuLock());
    auto m = menuOf(h);
    return m ? m->items : std::vector<Item>{};
}

// "&Open\tCtrl+O" gives text "Open", underline 0, access 'O' and key "Ctrl+O". A doubled '&' shows
// as one: "A && B" becomes "A & B".
Label labelOf(const std::string& text)
{
    Label l;
    size_t tab = text.find('\t');
    std::string shown = text.substr(0, tab);
    if (tab != std::string::npos)
        l.key = text.substr(tab + 1);
    for (size_t k = 0; k < shown.size(); ++k) {
        // A lone '&' at the very end has no letter to mark, so it is kept as text.
        if (shown[k] == '&' && k + 1 < shown.size()) {
            ++k;
            // Only the first marked letter counts; later ones just lose their '&'. The position is
            // taken before the letter is appended, so it indexes the shown text.
            if (shown[k] != '&' && l.underline < 0) {
                l.underline = static_cast<int>(l.text.size());
                l.access = static_cast<char>(std::toupper(static_cast<unsigned char>(shown[k])));
            }
        }
        l.text += shown[k];
    }
    return l;
}

}  // namespace win32::menus

using namespace win32;
using namespace win32::menus;

HMENU LoadMenuA(HINSTANCE hInstance, LPCSTR lpMenuName)
{
    return loadMenu(hInstance, lpMenuName);
}

HMENU CreateMenu()
{
    return newMenu();
}

HMENU CreatePopupMenu()
{
    return newMenu();
}

BOOL DestroyMenu(HMENU hMenu)
{
    // Called for its error: an unknown handle sets ERROR_INVALID_MENU_HANDLE, which destroy alone
    // would not.
    if (!menuOf(hMenu))
        return FALSE;
    destroy(hMenu, 0);
    return TRUE;
}

BOOL IsMenu(HMENU hMenu)
{
    std::lock_guard lock(menuLock());
    // Looks in the table itself rather than through menuOf, so a plain question does not disturb
    // the last error.
    return menuTable.count(reinterpret_cast<std::uintptr_t>(hMenu)) ? TRUE : FALSE;
}

int GetMenuItemCount(HMENU hMenu)
{
    std::lock_guard lock(menuLock());
    auto m = menuOf(hMenu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

HMENU GetSubMenu(HMENU hMenu, int nPos)
{
    std::lock_guard lock(menuLock());
    auto m = menuOf(hMenu);
    if (!m || nPos < 0 || static_cast<size_t>(nPos) >= m->items.size())
        return nullptr;
    return m->items[static_cast<size_t>(nPos)].sub;
}

// Returns -1 both for a position out of range and for a pop-up, which has no id.
UINT GetMenuItemID(HMENU hMenu, int nPos)
{
    std::lock_guard lock(menuLock());
    auto m = menuOf(hMenu);
    if (!m || nPos < 0 || static_cast<size_t>(nPos) >= m->items.size())
        return static_cast<UINT>(-1);
    const Item& i = m->items[static_cast<size_t>(nPos)];
    return (i.flags & MF_POPUP) ? static_cast<UINT>(-1) : i.id;
}

int GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags)
{
    std::lock_guard lock(menuLock());
    Found f;
    if (!find(hMenu, uIDItem, flags, f))
        return 0;
    const std::string& t = f.item()->text;
    // A null buffer asks for the full length. Otherwise the text is cut to fit: "Close" with
    // cchMax 5 gives "Clos" and 4. The text still has its '&' and tab.
    if (lpString == nullptr)
        return static_cast<int>(t.size());
    if (cchMax <= 0)
        return 0;
    size_t n = std::min(t.size(), static_cast<size_t>(cchMax - 1));
    std::copy_n(t.data(), n, lpString);
    lpString[n] = '\0';
    return static_cast<int>(n);
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags)
{
    std::lock_guard lock(menuLock());
    Found f;
    if (!find(hMenu, uId, uFlags, f))
        return static_cast<UINT>(-1);
    const Item& i = *f.item();
    if (i.flags & MF_POPUP) {
        auto sub = menuOf(i.sub);
        UINT count = sub ? static_cast<UINT>(sub->items.size()) : 0;
        // A pop-up reports its item count above the low byte: three items and only MF_POPUP (0x10)
        // set give 0x310.
        return (count << 8) | (i.flags & 0xFF);
    }
    return i.flags & kItemFlags;
}

BOOL InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem)
{
    std::lock_guard lock(menuLock());
    auto m = menuOf(hMenu);
    if (!m)
        return FALSE;
    Item item;
    if (!describe(uFlags, uIDNewItem, lpNewItem, item))
        return FALSE;
    if (uFlags & MF_BYPOSITION) {
        // A position past the end appends, which AppendMenuA uses by passing the largest UINT.
        size_t pos = std::min(static_cast<size_t>(uPosition), m->items.size());
        m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(pos), std::move(item));
        return TRUE;
    }
    Found f;
    if (!find(hMenu, uPosition, uFlags, f))
        return FALSE;
    // By command, the new item goes before the one found and into that item's own menu, which may
    // be a sub-menu.
    f.menu->items.insert(f.menu->items.begin() + static_cast<std::ptrdiff_t>(f.pos), std::move(item));
    return TRUE;
}

BOOL AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem)
{
    return InsertMenuA(hMenu, static_cast<UINT>(-1), (uFlags & ~static_cast<UINT>(MF_BYCOMMAND)) | MF_BYPOSITION,
                       uIDNewItem, lpNewItem);
}

BOOL ModifyMenuA(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem)
{
    HMENU old = nullptr;
    {
        std::lock_guard lock(menuLock());
        Found f;
        if (!find(hMnu, uPosition, uFlags, f))
            return FALSE;
        Item item;
        // Runs before anything is changed, so a bad pop-up handle leaves the old item as it was.
        if (!describe(uFlags, uIDNewItem, lpNewItem, item))
            return FALSE;
        // When the new item names the same sub-menu it is kept; otherwise the old one is destroyed
        // below, once the item no longer refers to it.
        if (f.item()->sub != item.sub)
            old = f.item()->sub;
        *f.item() = std::move(item);
    }
    if (old)
        destroy(old, 0);
    return TRUE;
}

BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags)
{
    return remove(hMenu, uPosition, uFlags, false) ? TRUE : FALSE;
}

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags)
{
    return remove(hMenu, uPosition, uFlags, true) ? TRUE : FALSE;
}

DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck)
{
    std::lock_guard lock(menuLock());
    Found f;
    if (!find(hMenu, uIDCheckItem, uCheck, f))
        return static_cast<DWORD>(-1);
    Item& i = *f.item();
    DWORD before = i.flags & MF_CHECKED;
    // uCheck serves two purposes: find reads MF_BYPOSITION from it, and here it gives the new
    // mark. The previous mark is returned.
    i.flags = (uCheck & MF_CHECKED) ? (i.flags | MF_CHECKED) : (i.flags & ~static_cast<UINT>(MF_CHECKED));
    return before;
}

// The item found for first decides which menu is worked on; when found by command that may be a
// sub-menu. With a range of 10 to 12 and check 11, item 11 gets the radio mark and 10 and 12 lose
// theirs. The ends may come in either order.
BOOL CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags)
{
    std::lock_guard lock(menuLock());
    Found f;
    if (!find(hmenu, first, flags, f))
        return FALSE;
    bool marked = false;
    auto& items = f.menu->items;
    for (size_t k = 0; k < items.size(); ++k) {
        Item& i = items[k];
        UINT key = (flags & MF_BYPOSITION) ? static_cast<UINT>(k) : i.id;
        if (key < std::min(first, last) || key > std::max(first, last))
            continue;
        // Pop-ups and separators are not commands, so their ids must not pull them into the range.
        if ((flags & MF_BYPOSITION) == 0 && (i.flags & (MF_POPUP | MF_SEPARATOR)))
            continue;
        if (key == check) {
            i.flags |= MF_CHECKED | MFT_RADIOCHECK;
            marked = true;
        } else {
            i.flags &= ~static_cast<UINT>(MF_CHECKED);
        }
    }
    if (!marked)
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return marked ? TRUE : FALSE;
}

BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable)
{
    std::lock_guard lock(menuLock());
    Found f;
    if (!find(hMenu, uIDEnableItem, uEnable, f))
        return -1;
    Item& i = *f.item();
    UINT before = i.flags & (MF_GRAYED | MF_DISABLED);
    // Replaces both bits at once; MF_ENABLED is zero, so passing it clears them.
    i.flags = (i.flags & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(before);
}

HMENU GetMenu(HWND hWnd)
{
    return windowMenu(hWnd);
}

BOOL SetMenu(HWND hWnd, HMENU hMenu)
{
    // Null skips the handle check and goes straight on to attachMenu.
    if (hMenu != nullptr && !menuOf(hMenu))
        return FALSE;
    return attachMenu(hWnd, hMenu) ? TRUE : FALSE;
}

BOOL DrawMenuBar(HWND hWnd)
{
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    menuBarChanged(hWnd);
    return TRUE;
}

HACCEL LoadAcceleratorsA(HINSTANCE hInstance, LPCSTR lpTableName)
{
    HRSRC r = FindResourceA(hInstance, lpTableName, RT_ACCELERATOR);
    if (!r)
        return nullptr;
    auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(hInstance, r)));
    auto t = std::make_shared<AccelTable>();
    // Filled before the table gets a handle, so a failed read registers nothing.
    if (!menuformat::readAccelerators(data, SizeofResource(hInstance, r), t->entries)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard lock(accelMutex);
    std::uintptr_t v = nextAccel++;
    accels[v] = t;
    return reinterpret_cast<HACCEL>(v);
}

BOOL DestroyAcceleratorTable(HACCEL hAccel)
{
    std::lock_guard lock(accelMutex);
    if (accels.erase(reinterpret_cast<std::uintptr_t>(hAccel)) == 0) {
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
        return FALSE;
    }
    return TRUE;
}

int TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg)
{
    auto t = tableOf(hAccTable);
    if (!t || lpMsg == nullptr || hWnd == nullptr)
        return 0;
    UINT msg = lpMsg->message;
    bool keyDown = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
    bool character = msg == WM_CHAR || msg == WM_SYSCHAR;
    if (!keyDown && !character)
        return 0;
    std::uint16_t held = 0;
    if (GetKeyState(VK_SHIFT) & 0x8000)
        held |= FSHIFT;
    if (GetKeyState(VK_CONTROL) & 0x8000)
        held |= FCONTROL;
    // The WM_SYS messages count as Alt even if GetKeyState does not report it.
    if ((GetKeyState(VK_MENU) & 0x8000) || msg == WM_SYSKEYDOWN || msg == WM_SYSCHAR)
        held |= FALT;
    for (const menuformat::Accel& a : t->entries) {
        bool virt = (a.flags & FVIRTKEY) != 0;
        // Virtual-key entries match only key-down messages and character entries only character
        // messages, so the message kind must fit as well as the key.
        if (virt != keyDown || a.key != (lpMsg->wParam & 0xFFFF))
            continue;
        // A character entry matches the character itself (Shift and Ctrl are in it);
        // only Alt is told apart.
        std::uint16_t want = a.flags & (virt ? (FSHIFT | FCONTROL | FALT) : FALT);
        std::uint16_t have = held & (virt ? (FSHIFT | FCONTROL | FALT) : FALT);
        // The modifiers must match exactly: a virtual-key entry for Ctrl+S does not fire while
        // Shift is held too.
        if (want != have)
            continue;
        // The 1 in the high word marks the command as coming from an accelerator. The message is
        // sent, not posted, so the command has been handled by the time 1 is returned.
        SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
