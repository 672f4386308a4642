/*
 * Rebuilds the add-on list from the subkeys of one registry key.
 */
#include "MenuAddOns.h"

#include "registry/registry.h"

void CMenuAddOnList::LoadFromRegistry()
{
    m_names.clear();
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope\\Menu", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    char name[256];
    for (DWORD k = 0;; ++k) {
        // The call overwrites size with the name's length, so each pass resets it.
        DWORD size = sizeof name;
        if (RegEnumKeyExA(key, k, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        m_names.emplace_back(name);
    }
    RegCloseKey(key);
}
