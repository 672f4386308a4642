// The byte layout of calls between processes: big-endian integers, BSTRs as
// UTF-16 code units, VARIANTs with their type first. A reader that runs past its
// frame or meets a type it does not know throws BadFrame; the connection that
// sent it is closed.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "com/oleauto.h"

namespace win32::com {

struct BadFrame : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Writer {
public:
    void u8(uint8_t v) { out.push_back(static_cast<char>(v)); }
    void u16(uint16_t v);
    void u32(uint32_t v);
    void u64(uint64_t v);
    void guid(const GUID& g);
    void bstr(BSTR s);  // a null BSTR is kept apart from an empty one
    std::string out;
};

class Reader {
public:
    Reader(const char* p, size_t n) : p_(p), end_(p + n) {}
    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    uint64_t u64();
    GUID guid();
    BSTR bstr();  // caller frees
    bool atEnd() const { return p_ == end_; }
    size_t remaining() const { return static_cast<size_t>(end_ - p_); }

private:
    void need(size_t n) const;
    const char* p_;
    const char* end_;
};

// Bytes of a fixed-size VARIANT value (VT_I1 ... VT_UI8), SIZE_MAX for others.
size_t scalarBytes(VARTYPE vt);

// Interface pointers inside VARIANTs go through the connection's object table.
struct ObjectCodec {
    std::function<void(Writer&, IUnknown*, VARTYPE)> put;
    std::function<IUnknown*(Reader&, VARTYPE)> get;  // a new reference, or null
};

// The value of v (BYREF followed to what it names, which is written without the flag).
void putVariant(Writer& w, const VARIANT& v, const ObjectCodec& codec);
// A VARIANT the caller owns (VariantClear).
void getVariant(Reader& r, VARIANT& v, const ObjectCodec& codec);

}  // namespace win32::com
