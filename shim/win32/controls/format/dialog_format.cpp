// Reading and writing the compiled dialog template.
#include "dialog_format.h"

#include <cstring>

namespace win32::dialogformat {

namespace {

struct Writer {
    std::vector<std::uint8_t> out;
    void u16(std::uint32_t v)
    {
        out.push_back(static_cast<std::uint8_t>(v >> 8));
        out.push_back(static_cast<std::uint8_t>(v));
    }
    void u32(std::uint32_t v)
    {
        u16(v >> 16);
        u16(v & 0xFFFF);
    }
    void str(const std::string& s)
    {
        u16(static_cast<std::uint32_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
};

struct Reader {
    const std::uint8_t* p;
    std::size_t left;
    bool ok = true;
    bool need(std::size_t n)
    {
        if (left < n) ok = false;
        return ok;
    }
    std::uint16_t u16()
    {
        if (!need(2)) return 0;
        std::uint16_t v = static_cast<std::uint16_t>((p[0] << 8) | p[1]);
        p += 2;
        left -= 2;
        return v;
    }
    std::uint32_t u32()
    {
        std::uint32_t hi = u16();
        return (hi << 16) | u16();
    }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::string str()
    {
        std::size_t n = u16();
        if (!need(n)) return {};
        std::string s(reinterpret_cast<const char*>(p), n);
        p += n;
        left -= n;
        return s;
    }
};

}  // namespace

std::vector<std::uint8_t> write(const Template& t)
{
    Writer w;
    w.out = {'M', 'D', 'L', 'G'};
    w.u16(kVersion);
    w.u32(t.style);
    w.u32(t.exStyle);
    for (std::int16_t v : {t.x, t.y, t.cx, t.cy}) w.u16(static_cast<std::uint16_t>(v));
    w.str(t.font);
    w.u16(t.pointSize);
    w.str(t.caption);
    w.u16(static_cast<std::uint32_t>(t.items.size()));
    for (const Item& i : t.items) {
        w.u16(i.id);
        w.str(i.className);
        w.str(i.text);
        for (std::int16_t v : {i.x, i.y, i.cx, i.cy}) w.u16(static_cast<std::uint16_t>(v));
        w.u32(i.style);
        w.u32(i.exStyle);
        w.u32(static_cast<std::uint32_t>(i.data.size()));
        w.out.insert(w.out.end(), i.data.begin(), i.data.end());
    }
    return w.out;
}

bool read(const std::uint8_t* data, std::size_t size, Template& out)
{
    if (!data || size < 6 || std::memcmp(data, "MDLG", 4) != 0) return false;
    Reader r{data + 4, size - 4};
    if (r.u16() != kVersion) return false;
    Template t;
    t.style = r.u32();
    t.exStyle = r.u32();
    t.x = r.i16();
    t.y = r.i16();
    t.cx = r.i16();
    t.cy = r.i16();
    t.font = r.str();
    t.pointSize = r.u16();
    t.caption = r.str();
    std::size_t count = r.u16();
    for (std::size_t k = 0; k < count && r.ok; ++k) {
        Item i;
        i.id = r.u16();
        i.className = r.str();
        i.text = r.str();
        i.x = r.i16();
        i.y = r.i16();
        i.cx = r.i16();
        i.cy = r.i16();
        i.style = r.u32();
        i.exStyle = r.u32();
        std::size_t n = r.u32();
        if (r.need(n)) {
            i.data.assign(r.p, r.p + n);
            r.p += n;
            r.left -= n;
        }
        t.items.push_back(std::move(i));
    }
    if (!r.ok || r.left != 0) return false;
    out = std::move(t);
    return true;
}

}  // namespace win32::dialogformat
