// Reading and writing the type library file (format in typelib_format.h).
#include "typelib_format.h"

#include <cstring>

namespace win32::typelib {

namespace {

constexpr char kMagic[4] = {'M', 'V', 'T', 'L'};

class Writer {
public:
    void u8(uint8_t v) { out_.push_back(v); }
    void u16(uint16_t v)
    {
        u8(static_cast<uint8_t>(v >> 8));
        u8(static_cast<uint8_t>(v));
    }
    void u32(uint32_t v)
    {
        u16(static_cast<uint16_t>(v >> 16));
        u16(static_cast<uint16_t>(v));
    }
    void text(const std::string& s)
    {
        u32(static_cast<uint32_t>(s.size()));
        out_.insert(out_.end(), s.begin(), s.end());
    }
    void guid(const GUID& g)
    {
        u32(g.Data1);
        u16(g.Data2);
        u16(g.Data3);
        for (BYTE b : g.Data4) u8(b);
    }
    void type(const TypeChain& t)
    {
        u8(static_cast<uint8_t>(t.chain.size()));
        for (uint16_t vt : t.chain) u16(vt);
        u32(t.ref);
    }
    std::vector<uint8_t> take() { return std::move(out_); }

private:
    std::vector<uint8_t> out_;
};

class Reader {
public:
    Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return pos_ == n_; }
    uint8_t u8()
    {
        if (!need(1)) return 0;
        return p_[pos_++];
    }
    uint16_t u16()
    {
        uint16_t hi = u8();
        return static_cast<uint16_t>(hi << 8 | u8());
    }
    uint32_t u32()
    {
        uint32_t hi = u16();
        return hi << 16 | u16();
    }
    std::string text()
    {
        uint32_t n = u32();
        if (!need(n)) return {};
        std::string s(reinterpret_cast<const char*>(p_ + pos_), n);
        pos_ += n;
        return s;
    }
    GUID guid()
    {
        GUID g;
        g.Data1 = u32();
        g.Data2 = u16();
        g.Data3 = u16();
        for (BYTE& b : g.Data4) b = u8();
        return g;
    }
    TypeChain type()
    {
        TypeChain t;
        uint8_t n = u8();
        for (uint8_t i = 0; i < n && ok_; ++i) t.chain.push_back(u16());
        t.ref = u32();
        return t;
    }
    // A count that cannot exceed what is left (each element takes at least one byte).
    uint32_t count()
    {
        uint32_t n = u32();
        if (n > n_ - pos_) ok_ = false;
        return ok_ ? n : 0;
    }

private:
    bool need(size_t k)
    {
        if (!ok_ || n_ - pos_ < k) ok_ = false;
        return ok_;
    }
    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace

std::vector<uint8_t> write(const Library& lib)
{
    Writer w;
    for (char c : kMagic) w.u8(static_cast<uint8_t>(c));
    w.u16(kFormatVersion);
    w.guid(lib.libid);
    w.text(lib.name);
    w.text(lib.doc);
    w.u16(lib.major);
    w.u16(lib.minor);
    w.u32(lib.lcid);
    w.u16(lib.flags);
    w.text(lib.helpFile);
    w.u32(static_cast<uint32_t>(lib.imports.size()));
    for (const Import& i : lib.imports) {
        w.guid(i.libid);
        w.u16(i.major);
        w.u16(i.minor);
        w.text(i.name);
    }
    w.u32(static_cast<uint32_t>(lib.types.size()));
    for (const TypeEntry& t : lib.types) {
        w.u8(t.kind);
        w.guid(t.guid);
        w.text(t.name);
        w.text(t.doc);
        w.u16(t.flags);
        w.u16(t.major);
        w.u16(t.minor);
        w.u16(t.vtableSlots);
        w.type(t.alias);
        w.u32(static_cast<uint32_t>(t.values.size()));
        for (const EnumValue& v : t.values) {
            w.text(v.name);
            w.u32(static_cast<uint32_t>(v.value));
            w.text(v.doc);
        }
        w.u32(static_cast<uint32_t>(t.funcs.size()));
        for (const Func& f : t.funcs) {
            w.u32(static_cast<uint32_t>(f.memid));
            w.u8(f.invkind);
            w.u8(f.funckind);
            w.u16(f.flags);
            w.u16(f.slot);
            w.text(f.name);
            w.text(f.doc);
            w.type(f.ret);
            w.u32(static_cast<uint32_t>(f.params.size()));
            for (const Param& p : f.params) {
                w.text(p.name);
                w.u16(p.flags);
                w.type(p.type);
            }
        }
        w.u32(static_cast<uint32_t>(t.impls.size()));
        for (const ImplType& i : t.impls) {
            w.u32(i.ref);
            w.u32(static_cast<uint32_t>(i.flags));
        }
    }
    return w.take();
}

bool read(const uint8_t* data, size_t size, Library& lib, std::string& error)
{
    if (size < 6 || std::memcmp(data, kMagic, 4) != 0) {
        error = "not a type library";
        return false;
    }
    Reader r(data + 4, size - 4);
    // Version 1 libraries (without a help file) still load.
    uint16_t version = r.u16();
    if (version != kFormatVersion && version != 1) {
        error = "unknown type library version";
        return false;
    }
    Library out;
    out.libid = r.guid();
    out.name = r.text();
    out.doc = r.text();
    out.major = r.u16();
    out.minor = r.u16();
    out.lcid = r.u32();
    out.flags = r.u16();
    if (version >= 2) out.helpFile = r.text();
    for (uint32_t n = r.count(); n-- && r.ok();) {
        Import i;
        i.libid = r.guid();
        i.major = r.u16();
        i.minor = r.u16();
        i.name = r.text();
        out.imports.push_back(std::move(i));
    }
    for (uint32_t n = r.count(); n-- && r.ok();) {
        TypeEntry t;
        t.kind = r.u8();
        t.guid = r.guid();
        t.name = r.text();
        t.doc = r.text();
        t.flags = r.u16();
        t.major = r.u16();
        t.minor = r.u16();
        t.vtableSlots = r.u16();
        t.alias = r.type();
        for (uint32_t k = r.count(); k-- && r.ok();) {
            EnumValue v;
            v.name = r.text();
            v.value = static_cast<int32_t>(r.u32());
            v.doc = r.text();
            t.values.push_back(std::move(v));
        }
        for (uint32_t k = r.count(); k-- && r.ok();) {
            Func f;
            f.memid = static_cast<int32_t>(r.u32());
            f.invkind = r.u8();
            f.funckind = r.u8();
            f.flags = r.u16();
            f.slot = r.u16();
            f.name = r.text();
            f.doc = r.text();
            f.ret = r.type();
            for (uint32_t m = r.count(); m-- && r.ok();) {
                Param p;
                p.name = r.text();
                p.flags = r.u16();
                p.type = r.type();
                f.params.push_back(std::move(p));
            }
            t.funcs.push_back(std::move(f));
        }
        for (uint32_t k = r.count(); k-- && r.ok();) {
            ImplType i;
            i.ref = r.u32();
            i.flags = static_cast<int32_t>(r.u32());
            t.impls.push_back(i);
        }
        out.types.push_back(std::move(t));
    }
    if (!r.ok() || !r.atEnd()) {
        error = "truncated or damaged type library";
        return false;
    }
    // Every reference must name a type that exists.
    auto refOk = [&](uint32_t ref) {
        if (ref & kImportedRef) return ((ref >> 16) & 0x7FFF) < out.imports.size();
        return ref < out.types.size();
    };
    auto typeOk = [&](const TypeChain& s) { return !s.chain.empty() && (s.chain.back() != 29 || refOk(s.ref)); };
    for (const TypeEntry& t : out.types) {
        bool good = t.kind != 6 || typeOk(t.alias);
        good = good && (t.alias.chain.empty() || typeOk(t.alias));
        for (const Func& f : t.funcs) {
            good = good && typeOk(f.ret);
            for (const Param& p : f.params) good = good && typeOk(p.type);
        }
        for (const ImplType& i : t.impls) good = good && refOk(i.ref);
        if (!good) {
            error = "type library refers to a type it does not hold: " + t.name;
            return false;
        }
    }
    lib = std::move(out);
    return true;
}

}  // namespace win32::typelib
