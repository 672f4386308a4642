// The compiled form of a dialog template, shared by tools/rescomp (which writes
// it) and the dialog manager (which reads it). Big-endian, versioned:
//   "MDLG" u16 version, u32 style, u32 exStyle, i16 x y cx cy, str font,
//   u16 pointSize, str caption, u16 count, then per item:
//   u16 id, str class, str text, i16 x y cx cy, u32 style, u32 exStyle, u32 dataSize, data
// A str is a u16 length and code page 1252 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace win32::dialogformat {

constexpr std::uint16_t kVersion = 1;

struct Item {
    std::uint16_t id = 0;
    std::string className;  // "Button", "Edit", ... or a registered class
    std::string text;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::vector<std::uint8_t> data;  // creation data (e.g. a persisted property bag)
};

struct Template {
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string font;  // empty: the system font
    std::uint16_t pointSize = 0;
    std::string caption;
    std::vector<Item> items;
};

std::vector<std::uint8_t> write(const Template& t);
// False for data that is not a whole template of this version.
bool read(const std::uint8_t* data, std::size_t size, Template& out);

}  // namespace win32::dialogformat
