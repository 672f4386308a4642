// The menu add-ons listed in the registry (HKLM "Software\Morvantel\MvlScope\Menu").
#pragma once

#include <vector>

#include "mfc/string.h"

class CMenuAddOnList {
public:
    // The add-on names under the key; none when it is missing.
    void LoadFromRegistry();
    const std::vector<CString>& Names() const { return m_names; }

private:
    std::vector<CString> m_names;
};
