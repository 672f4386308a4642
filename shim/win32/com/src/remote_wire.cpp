// VARIANTs and their parts as bytes between processes.
#include "remote_wire.h"

#include <cstring>
#include <vector>

namespace win32::com {

void Writer::u16(uint16_t v)
{
    u8(static_cast<uint8_t>(v >> 8));
    u8(static_cast<uint8_t>(v));
}

void Writer::u32(uint32_t v)
{
    u16(static_cast<uint16_t>(v >> 16));
    u16(static_cast<uint16_t>(v));
}

void Writer::u64(uint64_t v)
{
    u32(static_cast<uint32_t>(v >> 32));
    u32(static_cast<uint32_t>(v));
}

void Writer::guid(const GUID& g)
{
    u32(g.Data1);
    u16(g.Data2);
    u16(g.Data3);
    for (BYTE b : g.Data4) u8(b);
}

void Writer::bstr(BSTR s)
{
    if (!s) {
        u32(0xFFFFFFFFu);
        return;
    }
    UINT n = SysStringLen(s);
    u32(n);
    for (UINT i = 0; i < n; ++i) u16(static_cast<uint16_t>(s[i]));
}

void Reader::need(size_t n) const
{
    if (static_cast<size_t>(end_ - p_) < n) throw BadFrame("truncated");
}

uint8_t Reader::u8()
{
    need(1);
    return static_cast<uint8_t>(*p_++);
}

uint16_t Reader::u16()
{
    uint16_t hi = u8();
    return static_cast<uint16_t>(hi << 8 | u8());
}

uint32_t Reader::u32()
{
    uint32_t hi = u16();
    return hi << 16 | u16();
}

uint64_t Reader::u64()
{
    uint64_t hi = u32();
    return hi << 32 | u32();
}

GUID Reader::guid()
{
    GUID g;
    g.Data1 = u32();
    g.Data2 = u16();
    g.Data3 = u16();
    for (BYTE& b : g.Data4) b = u8();
    return g;
}

BSTR Reader::bstr()
{
    uint32_t n = u32();
    if (n == 0xFFFFFFFFu) return nullptr;
    need(static_cast<size_t>(n) * 2);
    std::u16string text(n, u'\0');
    for (uint32_t i = 0; i < n; ++i) text[i] = static_cast<char16_t>(u16());
    return SysAllocStringLen(text.data(), n);
}

namespace {

constexpr int kMaxDepth = 8;  // VARIANTs inside arrays of VARIANTs inside ...

}  // namespace

size_t scalarBytes(VARTYPE vt)
{
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL: return 0;
    case VT_I1:
    case VT_UI1: return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR: return 4;
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_I8:
    case VT_UI8: return 8;
    default: return SIZE_MAX;
    }
}

namespace {

size_t scalarSize(VARTYPE vt)
{
    return scalarBytes(vt);
}

void putScalar(Writer& w, const void* p, size_t size)
{
    switch (size) {
    case 1: w.u8(*static_cast<const uint8_t*>(p)); break;
    case 2: { uint16_t v; std::memcpy(&v, p, 2); w.u16(v); break; }
    case 4: { uint32_t v; std::memcpy(&v, p, 4); w.u32(v); break; }
    case 8: { uint64_t v; std::memcpy(&v, p, 8); w.u64(v); break; }
    default: break;
    }
}

void getScalar(Reader& r, void* p, size_t size)
{
    switch (size) {
    case 1: { uint8_t v = r.u8(); std::memcpy(p, &v, 1); break; }
    case 2: { uint16_t v = r.u16(); std::memcpy(p, &v, 2); break; }
    case 4: { uint32_t v = r.u32(); std::memcpy(p, &v, 4); break; }
    case 8: { uint64_t v = r.u64(); std::memcpy(p, &v, 8); break; }
    default: break;
    }
}

void putDecimal(Writer& w, const DECIMAL& d)
{
    w.u8(d.scale);
    w.u8(d.sign);
    w.u32(d.Hi32);
    w.u64(d.Lo64);
}

void getDecimal(Reader& r, DECIMAL& d)
{
    d.wReserved = 0;
    d.scale = r.u8();
    d.sign = r.u8();
    d.Hi32 = r.u32();
    d.Lo64 = r.u64();
    if (d.scale > 28) throw BadFrame("decimal scale");
}

void putValue(Writer& w, VARTYPE vt, const void* p, const ObjectCodec& codec, int depth);
void getValue(Reader& r, VARTYPE vt, void* p, const ObjectCodec& codec, int depth);
void putVariantAt(Writer& w, const VARIANT& v, const ObjectCodec& codec, int depth);
void getVariantAt(Reader& r, VARIANT& v, const ObjectCodec& codec, int depth);

void putArray(Writer& w, SAFEARRAY* sa, VARTYPE elem, const ObjectCodec& codec, int depth)
{
    if (!sa) {
        w.u16(0);
        return;
    }
    w.u16(sa->cDims);
    size_t count = 1;
    for (USHORT d = 0; d < sa->cDims; ++d) {
        w.u32(sa->rgsabound[d].cElements);
        w.u32(static_cast<uint32_t>(sa->rgsabound[d].lLbound));
        count *= sa->rgsabound[d].cElements;
    }
    const char* data = static_cast<const char*>(sa->pvData);
    for (size_t i = 0; i < count; ++i) putValue(w, elem, data + i * sa->cbElements, codec, depth + 1);
}

SAFEARRAY* getArray(Reader& r, VARTYPE elem, const ObjectCodec& codec, int depth)
{
    USHORT dims = r.u16();
    if (dims == 0) return nullptr;
    if (dims > 8) throw BadFrame("array dimensions");
    std::vector<SAFEARRAYBOUND> bounds(dims);
    uint64_t count = 1;
    for (auto& b : bounds) {
        b.cElements = r.u32();
        b.lLbound = static_cast<LONG>(r.u32());
        count *= b.cElements;
        // Each element takes at least one byte of the frame, so the count is bounded by it.
        if (count > (1u << 26)) throw BadFrame("array size");
    }
    SAFEARRAY* sa = SafeArrayCreate(elem, dims, bounds.data());
    if (!sa) throw BadFrame("array type");
    try {
        char* data = static_cast<char*>(sa->pvData);
        for (uint64_t i = 0; i < count; ++i) getValue(r, elem, data + i * sa->cbElements, codec, depth + 1);
    } catch (...) {
        SafeArrayDestroy(sa);
        throw;
    }
    return sa;
}

void putValue(Writer& w, VARTYPE vt, const void* p, const ObjectCodec& codec, int depth)
{
    if (depth > kMaxDepth) throw BadFrame("nesting");
    if (vt & VT_ARRAY) {
        putArray(w, *static_cast<SAFEARRAY* const*>(p), static_cast<VARTYPE>(vt & ~VT_ARRAY), codec, depth);
        return;
    }
    switch (vt) {
    case VT_BSTR: w.bstr(*static_cast<const BSTR*>(p)); return;
    case VT_DECIMAL: putDecimal(w, *static_cast<const DECIMAL*>(p)); return;
    case VT_VARIANT: putVariantAt(w, *static_cast<const VARIANT*>(p), codec, depth + 1); return;
    case VT_UNKNOWN:
    case VT_DISPATCH: codec.put(w, *static_cast<IUnknown* const*>(p), vt); return;
    default: break;
    }
    size_t size = scalarSize(vt);
    if (size == SIZE_MAX) throw BadFrame("type " + std::to_string(vt) + " cannot cross");
    putScalar(w, p, size);
}

void getValue(Reader& r, VARTYPE vt, void* p, const ObjectCodec& codec, int depth)
{
    if (depth > kMaxDepth) throw BadFrame("nesting");
    if (vt & VT_ARRAY) {
        *static_cast<SAFEARRAY**>(p) = getArray(r, static_cast<VARTYPE>(vt & ~VT_ARRAY), codec, depth);
        return;
    }
    switch (vt) {
    case VT_BSTR: *static_cast<BSTR*>(p) = r.bstr(); return;
    case VT_DECIMAL: getDecimal(r, *static_cast<DECIMAL*>(p)); return;
    case VT_VARIANT: getVariantAt(r, *static_cast<VARIANT*>(p), codec, depth + 1); return;
    case VT_UNKNOWN:
    case VT_DISPATCH: *static_cast<IUnknown**>(p) = codec.get(r, vt); return;
    default: break;
    }
    size_t size = scalarSize(vt);
    if (size == SIZE_MAX) throw BadFrame("type " + std::to_string(vt));
    getScalar(r, p, size);
}

void putVariantAt(Writer& w, const VARIANT& v, const ObjectCodec& codec, int depth)
{
    if (depth > kMaxDepth) throw BadFrame("nesting");
    if (v.vt == (VT_BYREF | VT_VARIANT)) {
        putVariantAt(w, *v.pvarVal, codec, depth + 1);
        return;
    }
    VARTYPE vt = static_cast<VARTYPE>(v.vt & ~VT_BYREF);
    w.u16(vt);
    const void* p;
    if (v.vt & VT_BYREF)
        p = v.byref;
    else if (vt == VT_DECIMAL)
        p = &v.decVal;
    else
        p = &v.lVal;
    putValue(w, vt, p, codec, depth);
}

void getVariantAt(Reader& r, VARIANT& v, const ObjectCodec& codec, int depth)
{
    VariantInit(&v);
    VARTYPE vt = r.u16();
    if (vt & VT_BYREF) throw BadFrame("reference inside a value");
    if (vt == VT_VARIANT) throw BadFrame("bare VARIANT type");
    if (vt == VT_DECIMAL) {
        getDecimal(r, v.decVal);
        v.vt = VT_DECIMAL;
        return;
    }
    getValue(r, vt, &v.lVal, codec, depth);
    v.vt = vt;
}

}  // namespace

void putVariant(Writer& w, const VARIANT& v, const ObjectCodec& codec)
{
    putVariantAt(w, v, codec, 0);
}

void getVariant(Reader& r, VARIANT& v, const ObjectCodec& codec)
{
    getVariantAt(r, v, codec, 0);
}

}  // namespace win32::com
