// Reads a definition file back the way the parameter store does: big-endian
// fields, table of contents, hash look-up, directory, location words.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

struct TocEntry {
    uint16_t flags;
    uint16_t elementSize;
    uint32_t offset;
    uint32_t numElements;
    uint32_t numPersistent;
    uint32_t numPersistentOnly;
    uint32_t size() const { return elementSize ? numElements * elementSize : numElements; }
};

class DbfReader {
public:
    explicit DbfReader(const std::vector<uint8_t>& bytes) : b_(bytes) {}

    uint16_t u16(size_t at) const { return static_cast<uint16_t>(b_.at(at) << 8 | b_.at(at + 1)); }
    uint32_t u32(size_t at) const { return static_cast<uint32_t>(u16(at)) << 16 | u16(at + 2); }
    uint64_t u64(size_t at) const { return static_cast<uint64_t>(u32(at)) << 32 | u32(at + 4); }
    std::string text(size_t at, size_t n) const { return std::string(b_.begin() + at, b_.begin() + at + n); }

    TocEntry toc(int table) const {
        size_t at = 64 + 20 * static_cast<size_t>(table - 1);
        return {u16(at), u16(at + 2), u32(at + 4), u32(at + 8), u32(at + 12), u32(at + 16)};
    }

    // Position of element k of a table (byte k for byte-addressed tables).
    size_t element(int table, uint32_t k) const {
        TocEntry e = toc(table);
        return e.offset + (e.elementSize ? k * e.elementSize : k);
    }

    size_t at(uint32_t locationWord) const {
        return element(static_cast<int>((locationWord >> 24) & 0x7F), (locationWord >> 7) & 0x1FFFF);
    }

    // Binary search of a hash table (62 or 63) on the 17-bit key.
    std::optional<uint32_t> native(int table, uint32_t id) const {
        TocEntry e = toc(table);
        uint32_t key = (id >> 14) & 0x1FFFF;
        uint32_t lo = 0, hi = e.numElements;
        while (lo < hi) {
            uint32_t mid = (lo + hi) / 2;
            uint32_t k = (u32(element(table, mid)) >> 14) & 0x1FFFF;
            if (k == key) return u32(element(table, mid) + 4);
            if (k < key) lo = mid + 1; else hi = mid;
        }
        return std::nullopt;
    }

    // Header record position of an element (-1 for a scalar), as the store
    // resolves it; nullopt for an unknown identifier or illegal element.
    std::optional<size_t> header(uint32_t id, int32_t elem) const {
        auto n = native(62, id);
        if (!n) return std::nullopt;
        uint32_t dir = (*n >> 7) & 0x1FFFF;
        size_t d = element(1, dir);
        uint32_t w0 = u32(d), w1 = u32(d + 4);
        uint32_t first = (w1 >> 9) & 0x7FFF;
        bool array = (w0 & 0x80000000u) != 0;
        uint32_t count = w0 & 0xFF;
        uint32_t index = first;
        if (array && elem >= 0 && static_cast<uint32_t>(elem) < count) index += static_cast<uint32_t>(elem);
        else if (array || elem != -1) return std::nullopt;
        uint32_t loc = u32(element(95, index * 4));
        if ((loc & 0x7C) != (*n & 0x7C)) return std::nullopt;
        return at(loc);
    }

    int32_t arrayCount(uint32_t id) const {
        uint32_t dir = (*native(62, id) >> 7) & 0x1FFFF;
        uint32_t w0 = u32(element(1, dir));
        return (w0 & 0x80000000u) ? static_cast<int32_t>(w0 & 0xFF) : -1;
    }

    size_t size() const { return b_.size(); }
    const std::vector<uint8_t>& bytes() const { return b_; }

private:
    const std::vector<uint8_t>& b_;
};

inline float asFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

inline double asDouble(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}
