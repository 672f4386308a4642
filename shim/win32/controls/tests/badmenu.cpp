// A module whose compiled menu and accelerator table (id 900) are cut short, as a
// damaged file would hold them; its table enters itself when it loads.
#include <vector>

#include "kernel/resource.h"
#include "menu_format.h"

namespace {

std::vector<unsigned char> cut(const std::vector<std::uint8_t>& whole)
{
    size_t kept = whole.size() > 3 ? whole.size() - 3 : 0;
    return {whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(kept)};
}

const std::vector<unsigned char> menu = cut(win32::menuformat::writeMenu(
    {{win32::menuformat::kPopup, 0, "&File", {{0, 100, "&Open", {}}, {0, 101, "&Close", {}}}}}));
const std::vector<unsigned char> keys = cut(win32::menuformat::writeAccelerators({{1, 'P', 101}, {1, 'Q', 102}}));

const win32::ResourceEntry entries[] = {
    {"#4", "#900", menu.data(), static_cast<DWORD>(menu.size())},
    {"#9", "#900", keys.data(), static_cast<DWORD>(keys.size())},
};
const win32::ResourceTable table{entries, 2};

struct Enter {
    Enter() { win32::registerModuleResources(&table); }
    ~Enter() { win32::unregisterModuleResources(&table); }
} enter;

}  // namespace

extern "C" int mvlBadMenuVersion()
{
    return 1;
}
