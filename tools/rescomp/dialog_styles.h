// Window, dialog and control style names as a .rsrc file writes them, and the
// control kinds of a dialog's "control" lines.
#pragma once

#include <cstdint>
#include <string>

namespace rescomp {

constexpr std::uint32_t kPopup = 0x80000000u;
constexpr std::uint32_t kChild = 0x40000000u;
constexpr std::uint32_t kVisible = 0x10000000u;
constexpr std::uint32_t kCaption = 0x00C00000u;
constexpr std::uint32_t kSetFont = 0x00000040u;

bool styleValue(const std::string& name, std::uint32_t& value);
// Kind (static, button, defbutton, checkbox, radio, groupbox, edit, combobox,
// scrollbar, tab, listview, animation, richedit) or a quoted class name: the
// window class and the style the kind implies.
bool controlKind(const std::string& kind, std::string& className, std::uint32_t& style);

}  // namespace rescomp
