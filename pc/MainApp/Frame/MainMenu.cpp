/*
 * Builds the main menu by loading a full menu resource and then cutting, swapping and relabelling
 * entries until it fits the model. ProgramMenuModel collects the facts from the feature tests, the
 * registry, the platform and the screen; BuildMainMenu decides from that structure alone, so it
 * can be given a made-up model. Some edits go by command id, others by the position of a popup on
 * the bar, so the positions must stay as they are in the resource while the function runs. The
 * swaps come before the searches inside a popup, which therefore see the menu finally in place.
 */
#include "MainMenu.h"

#include <cctype>
#include <string>

#include "kernel/system.h"
#include "RemoteSnapshot.h"
#include "registry/registry.h"
#include "ulvastra.h"
#include "user/geometry.h"

namespace {

// Codes for MenuModel::feature, passed to it one at a time.
constexpr unsigned long kFourChannels = 0x2000000;
constexpr unsigned long kXyDisplays = 0x40000;
constexpr unsigned long kAdvancedMath = 0x800000;
constexpr unsigned long kRollMode = 0x10000;
constexpr unsigned long kFastAcquisition = 0x4000;
constexpr unsigned long kSegmented = 0x20000;
constexpr unsigned long kSerialPattern = 64;
constexpr unsigned long kCommMask = 32;
constexpr unsigned long kCommMeasurements = 8192;
constexpr unsigned long kCommTrigger = 4096;

std::string lower(std::string s)
{
    // The cast to unsigned char matters: tolower is undefined for the negative values that
    // characters above 0x7F have where char is signed.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The item of sub whose text is text (without case when asked); -1 when none.
int positionOfText(HMENU sub, const char* text, bool anyCase)
{
    // An invalid menu handle gives -1 here, so the loop does not run and the result is "not
    // found".
    const int n = ::GetMenuItemCount(sub);
    for (int k = 0; k < n; ++k) {
        // Zeroed for each item, so an item without text compares as "". The comparison includes
        // the "&" of the shortcut letter.
        char buf[128] = {};
        ::GetMenuStringA(sub, static_cast<UINT>(k), buf, sizeof buf, MF_BYPOSITION);
        if (anyCase ? lower(buf) == lower(text) : std::string(buf) == text)
            return k;
    }
    return -1;
}

// The popup at pos becomes the first popup of menu resource id, titled title.
void replacePopup(CMenu& menu, int pos, UINT id, const char* title)
{
    CMenu source;
    if (!source.LoadMenu(id))
        return;
    HMENU popup = ::GetSubMenu(source.m_hMenu, 0);
    if (!popup)
        return;
    // Taken out first, so that it outlives the source menu.
    ::RemoveMenu(source.m_hMenu, 0, MF_BYPOSITION);
    // The menu now owns the new popup, and the popup that stood at pos is destroyed; handles to it
    // taken earlier are no longer valid.
    menu.ModifyMenu(static_cast<UINT>(pos), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), title);
}

DWORD internalValue(const char* name)
{
    HKEY key = nullptr;
    DWORD value = 0, size = sizeof value, type = 0;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope\\Internal", 0, KEY_READ, &key)
        != ERROR_SUCCESS)
        return 0;
    // A missing value, one too long for a DWORD and one of another type all count as 0, just like
    // a missing key.
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS
        || type != REG_DWORD)
        value = 0;
    RegCloseKey(key);
    return value;
}

}  // namespace

bool BuildMainMenu(CMenu& menu, CBitmap& bitmap, const MenuModel& model, int& channelCount)
{
    // A model without a feature function has no features at all: it gets menu 128 and two
    // channels.
    auto feature = [&](unsigned long code) { return model.feature && model.feature(code); };
    const bool commMask = feature(kCommMask);
    if (!menu.LoadMenu(commMask ? 165u : 128u))
        return false;

    if (model.smallSeries) {
        menu.DeleteMenu(33226, MF_BYCOMMAND);
    } else {
        for (UINT id : {40170u, 32827u, 40145u, 40146u})
            menu.DeleteMenu(id, MF_BYCOMMAND);
        if (!model.debugMenus)
            menu.DeleteMenu(57665, MF_BYCOMMAND);
    }

    // The default picture also serves a height of 480 on other platforms and heights not listed,
    // such as 600.
    UINT picture = 133;
    if (model.screenHeight == 480 && model.windows9x)
        picture = 175;
    else if (model.screenHeight == 768)
        picture = 172;
    else if (model.screenHeight == 1024)
        picture = 173;
    // The menu item refers to the bitmap without copying it, so bitmap must live as long as menu.
    // The item goes at the end and shifts no popup position used below.
    if (bitmap.LoadBitmap(picture))
        menu.AppendMenu(MF_BITMAP, kMenuBitmapItem, &bitmap);

    menu.EnableMenuItem(33330, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);

    const bool four = feature(kFourChannels);
    channelCount = four ? 4 : 2;
    if (!four || !feature(kXyDisplays))
        menu.DeleteMenu(33236, MF_BYCOMMAND);
    // Menu 165 has one more bar entry ahead of Math than menu 128; Measure is at 7 in both.
    const int mathPos = commMask ? 9 : 8;
    // Without advanced math both popups are swapped whatever the channel count; with it, a
    // two-channel model gets only its own Math popup, and a four-channel model keeps the
    // resource's.
    if (!feature(kAdvancedMath)) {
        replacePopup(menu, mathPos, 161, "&Math  ");
        replacePopup(menu, 7, 158, "Mea&sure  ");
    } else if (!four) {
        replacePopup(menu, mathPos, 164, "&Math  ");
    }
    if (!feature(kRollMode))
        menu.DeleteMenu(32805, MF_BYCOMMAND);
    const bool fast = feature(kFastAcquisition);
    if (!fast) {
        // The entry is taken out of the popup at 3 first; the search from the bar down then
        // catches another entry with the same id, and does nothing when there is none.
        if (CMenu* horz = menu.GetSubMenu(3))
            horz->RemoveMenu(33401, MF_BYCOMMAND);
        menu.DeleteMenu(33401, MF_BYCOMMAND);
    }
    if (!model.smallSeries)
        for (UINT id : {40151u, 40164u, 40150u})
            menu.DeleteMenu(id, MF_BYCOMMAND);
    if (!feature(kSegmented)) {
        if (CMenu* horz = menu.GetSubMenu(3))
            horz->RemoveMenu(33404, MF_BYCOMMAND);
        menu.DeleteMenu(32809, MF_BYCOMMAND);
        menu.DeleteMenu(33404, MF_BYCOMMAND);
    }
    if (!feature(kSerialPattern)) {
        menu.DeleteMenu(33498, MF_BYCOMMAND);
        menu.DeleteMenu(40172, MF_BYCOMMAND);
    }
    if (commMask && !feature(kCommMeasurements)) {
        if (HMENU measure = ::GetSubMenu(menu.m_hMenu, 7)) {
            // This may be the popup just swapped in from menu 158; when it has no such text, -1
            // leaves it alone.
            const int pos = positionOfText(measure, "&Comm", false);
            if (pos >= 0)
                ::DeleteMenu(measure, static_cast<UINT>(pos), MF_BYPOSITION);
        }
    }
    if (!feature(kCommTrigger)) {
        menu.DeleteMenu(32828, MF_BYCOMMAND);
        menu.DeleteMenu(40171, MF_BYCOMMAND);
    }
    if (!model.remoteDisplay)
        menu.DeleteMenu(40238, MF_BYCOMMAND);
    if (!fast) {
        if (HMENU display = ::GetSubMenu(menu.m_hMenu, 5)) {
            const int pos = positionOfText(display, "&Hastlume/ZizIR Palette", true);
            if (pos >= 0) {
                // ModifyMenu replaces the flags too, so the greyed state is carried over. The mask
                // is needed because a popup's state has its item count in the high byte: a greyed
                // popup of 5 items gives 0x0511, of which 1 (MF_GRAYED) is kept.
                const UINT state = ::GetMenuState(display, static_cast<UINT>(pos), MF_BYPOSITION);
                // An entry that opens a popup has no command id, so its popup handle is passed on
                // in place of one.
                HMENU sub = ::GetSubMenu(display, pos);
                ::ModifyMenuA(display, static_cast<UINT>(pos),
                              MF_BYPOSITION | (sub ? MF_POPUP : 0) | (state & (MF_GRAYED | MF_DISABLED)),
                              sub ? reinterpret_cast<UINT_PTR>(sub) : ::GetMenuItemID(display, pos),
                              "ZizIR Palette");
            }
        }
    }
    menu.DeleteMenu(33297, MF_BYCOMMAND);
    return true;
}

MenuModel ProgramMenuModel()
{
    MenuModel m;
    CUIFeatures features;
    m.smallSeries = features.IsQrs5model() != FALSE;
    OSVERSIONINFOA version{};
    // The size must be set before the call, which fails without it and would leave windows9x
    // false.
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    m.windows9x = version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
    m.screenHeight = 480 * GetSystemMetrics(SM_CYSCREEN) / 480;
    m.debugMenus = internalValue("DebugMenus") != 0;
    m.remoteDisplay = IsRemoteViewAvailable() == 1;
    // Captures nothing, so the returned model does not depend on this function's locals.
    m.feature = [](unsigned long code) { return CUIModelSpecificFeatures::TestFeature(code) != FALSE; };
    return m;
}
