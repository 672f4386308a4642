// The main menu of the model: the menu resource, the items the model lacks taken
// out, the simpler Measure and Math menus put in, the picture at the bar's end.
#pragma once

#include <functional>

#include "mfc/gdi.h"
#include "mfc/menu.h"

struct MenuModel {
    bool smallSeries = false;
    bool windows9x = false;
    // 480 times the vertical screen scale.
    int screenHeight = 480;
    // HKLM "Software\Morvantel\MvlScope\Internal": "DebugMenus" non-zero, "VNCpcAnywhere" 1.
    bool debugMenus = false;
    bool remoteDisplay = false;
    std::function<bool(unsigned long code)> feature;
};

constexpr UINT kMenuBitmapItem = 104;

// Loads menu 128 (165 with communication mask testing) into menu and edits it
// for the model; the picture goes into bitmap. channelCount: 4 or 2. False when
// the menu resource cannot be loaded.
bool BuildMainMenu(CMenu& menu, CBitmap& bitmap, const MenuModel& model, int& channelCount);

// The model of this program: features, registry values and screen.
MenuModel ProgramMenuModel();
