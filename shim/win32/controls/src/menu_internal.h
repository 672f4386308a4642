// Menus as the menu calls, the bar and the pop-ups share them.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "controls/menu.h"

namespace win32::menus {

// The flags an item keeps: its state and kind.
constexpr UINT kItemFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_BITMAP | MFT_RADIOCHECK;

struct Item {
    UINT flags = 0;
    UINT id = 0;
    std::string text;
    HMENU sub = nullptr;
    HBITMAP bitmap = nullptr;
};

struct Menu {
    std::vector<Item> items;
};

// Every menu call holds it; the menu loop takes copies of what it shows.
std::recursive_mutex& menuLock();
// The menu of a handle, or null (with ERROR_INVALID_MENU_HANDLE).
std::shared_ptr<Menu> menuOf(HMENU h);
// A copy of the items, empty for no menu.
std::vector<Item> itemsOf(HMENU h);

// The text shown (without '&'), the position of the access letter in it (-1: none)
// and what follows a tab (the key's name in a pop-up).
struct Label {
    std::string text;
    int underline = -1;
    std::string key;
    char access = 0;  // upper case
};
Label labelOf(const std::string& text);

}  // namespace win32::menus
