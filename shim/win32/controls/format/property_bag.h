// The persisted properties of an ActiveX item of a dialog template (its item's
// creation data), written by tools/rescomp from the control's IDL and read when
// the control is made. Big-endian, versioned:
//   "MPBG" u16 version, u16 count, then per property: str name, u16 VARTYPE, value
//   (VT_BSTR: str; VT_I2, VT_I4, VT_BOOL: i32; VT_R4, VT_R8: the IEEE double's u64).
// A str is a u16 length and code page 1252 bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace win32::propertybag {

constexpr std::uint16_t kVersion = 1;
constexpr std::uint16_t kI2 = 2, kI4 = 3, kR4 = 4, kR8 = 5, kBstr = 8, kBool = 11;

struct Property {
    std::string name;
    std::uint16_t type = 0;
    std::string text;      // VT_BSTR
    std::int32_t integer = 0;  // VT_I2, VT_I4, VT_BOOL (-1 true, 0 false)
    double real = 0;       // VT_R4, VT_R8
};

inline std::vector<std::uint8_t> write(const std::vector<Property>& bag)
{
    std::vector<std::uint8_t> out = {'M', 'P', 'B', 'G'};
    auto u16 = [&](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v >> 8));
        out.push_back(static_cast<std::uint8_t>(v));
    };
    auto str = [&](const std::string& s) {
        u16(static_cast<std::uint32_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    };
    u16(kVersion);
    u16(static_cast<std::uint32_t>(bag.size()));
    for (const Property& p : bag) {
        str(p.name);
        u16(p.type);
        if (p.type == kBstr) {
            str(p.text);
        } else if (p.type == kR4 || p.type == kR8) {
            std::uint64_t bits;
            std::memcpy(&bits, &p.real, sizeof bits);
            for (int s = 56; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(bits >> s));
        } else {
            auto v = static_cast<std::uint32_t>(p.integer);
            u16(v >> 16);
            u16(v & 0xFFFF);
        }
    }
    return out;
}

// False for data that is not a whole bag of this version.
inline bool read(const std::uint8_t* data, std::size_t size, std::vector<Property>& out)
{
    if (!data || size < 8 || std::memcmp(data, "MPBG", 4) != 0) return false;
    std::size_t at = 4;
    bool ok = true;
    auto need = [&](std::size_t n) { return ok = ok && size - at >= n; };
    auto u16 = [&]() -> std::uint32_t {
        if (!need(2)) return 0;
        std::uint32_t v = (data[at] << 8) | data[at + 1];
        at += 2;
        return v;
    };
    auto str = [&]() {
        std::size_t n = u16();
        if (!need(n)) return std::string();
        std::string s(reinterpret_cast<const char*>(data + at), n);
        at += n;
        return s;
    };
    if (u16() != kVersion) return false;
    std::size_t count = u16();
    std::vector<Property> bag;
    for (std::size_t k = 0; k < count && ok; ++k) {
        Property p;
        p.name = str();
        p.type = static_cast<std::uint16_t>(u16());
        if (p.type == kBstr) {
            p.text = str();
        } else if (p.type == kR4 || p.type == kR8) {
            if (!need(8)) break;
            std::uint64_t bits = 0;
            for (int i = 0; i < 8; ++i) bits = (bits << 8) | data[at + i];
            at += 8;
            std::memcpy(&p.real, &bits, sizeof bits);
        } else if (p.type == kI2 || p.type == kI4 || p.type == kBool) {
            std::uint32_t hi = u16();
            p.integer = static_cast<std::int32_t>((hi << 16) | u16());
        } else {
            return false;
        }
        bag.push_back(std::move(p));
    }
    if (!ok || at != size) return false;
    out = std::move(bag);
    return true;
}

}  // namespace win32::propertybag
