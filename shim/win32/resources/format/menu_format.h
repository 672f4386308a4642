// The compiled forms of menus and accelerator tables, written by tools/rescomp and
// read by LoadMenu and LoadAccelerators. Big-endian, versioned:
//   menu: "MMNU" u16 version, then items: u16 flags, u16 id, str text, a pop-up's
//         items after it up to the one with kEnd in its flags (the last of a level);
//   accelerators: "MACC" u16 version, u16 count, then u16 flags, u16 key, u16 command.
// A str is a u16 length and code page 1252 bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace win32::menuformat {

constexpr std::uint16_t kVersion = 1;
// Item flags (as MF_*): grayed, checked, pop-up, separator, and the level's last item.
constexpr std::uint16_t kGrayed = 0x0001;
constexpr std::uint16_t kChecked = 0x0008;
constexpr std::uint16_t kPopup = 0x0010;
constexpr std::uint16_t kEnd = 0x0080;
constexpr std::uint16_t kSeparator = 0x0800;

struct Item {
    std::uint16_t flags = 0;  // without kEnd: the form sets it
    std::uint16_t id = 0;
    std::string text;
    std::vector<Item> items;  // a pop-up's
};

// Accelerator flags (as F*): the key is a virtual key, Shift, Ctrl, Alt.
constexpr std::uint16_t kVirtKey = 0x01;
constexpr std::uint16_t kShift = 0x04;
constexpr std::uint16_t kControl = 0x08;
constexpr std::uint16_t kAlt = 0x10;

struct Accel {
    std::uint16_t flags = 0;
    std::uint16_t key = 0;
    std::uint16_t cmd = 0;
};

namespace detail {

inline void u16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

inline void items(std::vector<std::uint8_t>& out, const std::vector<Item>& level)
{
    for (size_t k = 0; k < level.size(); ++k) {
        const Item& i = level[k];
        u16(out, (i.flags & ~kEnd) | (k + 1 == level.size() ? kEnd : 0));
        u16(out, i.id);
        u16(out, static_cast<std::uint32_t>(i.text.size()));
        out.insert(out.end(), i.text.begin(), i.text.end());
        if (i.flags & kPopup) items(out, i.items);
    }
}

struct Reader {
    const std::uint8_t* p;
    size_t left;
    bool ok = true;
    std::uint16_t u16()
    {
        if (left < 2) {
            ok = false;
            return 0;
        }
        std::uint16_t v = static_cast<std::uint16_t>((p[0] << 8) | p[1]);
        p += 2;
        left -= 2;
        return v;
    }
    std::string str()
    {
        size_t n = u16();
        if (!ok || left < n) {
            ok = false;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(p), n);
        p += n;
        left -= n;
        return s;
    }
    void level(std::vector<Item>& out, int depth)
    {
        if (depth > 16) {
            ok = false;
            return;
        }
        while (ok && left > 0) {
            Item i;
            std::uint16_t flags = u16();
            i.flags = flags & ~kEnd;
            i.id = u16();
            i.text = str();
            if (ok && (i.flags & kPopup)) level(i.items, depth + 1);
            out.push_back(std::move(i));
            if (flags & kEnd) return;
        }
        ok = false;  // a level without its last item
    }
};

}  // namespace detail

inline std::vector<std::uint8_t> writeMenu(const std::vector<Item>& top)
{
    std::vector<std::uint8_t> out = {'M', 'M', 'N', 'U'};
    detail::u16(out, kVersion);
    detail::items(out, top);
    return out;
}

inline bool readMenu(const std::uint8_t* data, size_t size, std::vector<Item>& out)
{
    if (!data || size < 6 || std::memcmp(data, "MMNU", 4) != 0) return false;
    detail::Reader r{data + 4, size - 4};
    if (r.u16() != kVersion) return false;
    std::vector<Item> top;
    if (r.left > 0) r.level(top, 0);
    if (!r.ok || r.left != 0) return false;
    out = std::move(top);
    return true;
}

inline std::vector<std::uint8_t> writeAccelerators(const std::vector<Accel>& table)
{
    std::vector<std::uint8_t> out = {'M', 'A', 'C', 'C'};
    detail::u16(out, kVersion);
    detail::u16(out, static_cast<std::uint32_t>(table.size()));
    for (const Accel& a : table) {
        detail::u16(out, a.flags);
        detail::u16(out, a.key);
        detail::u16(out, a.cmd);
    }
    return out;
}

inline bool readAccelerators(const std::uint8_t* data, size_t size, std::vector<Accel>& out)
{
    if (!data || size < 8 || std::memcmp(data, "MACC", 4) != 0) return false;
    detail::Reader r{data + 4, size - 4};
    if (r.u16() != kVersion) return false;
    size_t n = r.u16();
    std::vector<Accel> table;
    for (size_t k = 0; k < n && r.ok; ++k) {
        Accel a;
        a.flags = r.u16();
        a.key = r.u16();
        a.cmd = r.u16();
        table.push_back(a);
    }
    if (!r.ok || r.left != 0) return false;
    out = std::move(table);
    return true;
}

}  // namespace win32::menuformat
