// The type library file: our own binary format, written by the IDL compiler and
// read by LoadTypeLib. Big-endian throughout:
//   "MVTL" u16 version; library {guid, name, doc, major, minor, lcid, flags, help file};
//   imports (u32 count) {guid, major, minor, name}; types (u32 count), each
//   {kind u8, guid, name, doc, flags u16, alias type, values, funcs, impls}.
// A text is u32 length + bytes (code page 1252); a GUID is Data1 u32, Data2 u16,
// Data3 u16, Data4 8 bytes. A type is a chain of VARTYPEs (u8 count, u16 each)
// ending at its base type, with a reference (u32) when that is VT_USERDEFINED:
// a type of this library by index, or (0x80000000 | import << 16 | index) a
// type of an imported library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/types.h"

namespace win32::typelib {

inline constexpr uint32_t kImportedRef = 0x80000000u;
inline constexpr uint16_t kFormatVersion = 2;  // 1 had no help file

struct TypeChain {
    std::vector<uint16_t> chain;  // e.g. VT_PTR, VT_SAFEARRAY, VT_R8
    uint32_t ref = 0;             // the VT_USERDEFINED type at the chain's end
};

struct Param {
    std::string name;
    uint16_t flags = 0;  // PARAMFLAG_*
    TypeChain type;
};

struct Func {
    int32_t memid = 0;
    uint8_t invkind = 1;   // INVOKE_*
    uint8_t funckind = 4;  // FUNC_*
    uint16_t flags = 0;    // FUNCFLAG_*
    uint16_t slot = 0;     // vtable slot
    std::string name;
    std::string doc;
    TypeChain ret;
    std::vector<Param> params;
};

struct EnumValue {
    std::string name;
    int32_t value = 0;
    std::string doc;
};

struct ImplType {
    uint32_t ref = 0;
    int32_t flags = 0;  // IMPLTYPEFLAG_*
};

struct TypeEntry {
    uint8_t kind = 0;  // TKIND_*
    GUID guid{};
    std::string name;
    std::string doc;
    uint16_t flags = 0;  // TYPEFLAG_*
    uint16_t major = 0;
    uint16_t minor = 0;
    uint16_t vtableSlots = 0;  // slots of the whole table, base included
    TypeChain alias;
    std::vector<EnumValue> values;
    std::vector<Func> funcs;
    std::vector<ImplType> impls;
};

struct Import {
    GUID libid{};
    uint16_t major = 0;
    uint16_t minor = 0;
    std::string name;
};

struct Library {
    GUID libid{};
    std::string name;
    std::string doc;
    uint16_t major = 0;
    uint16_t minor = 0;
    uint32_t lcid = 0;
    uint16_t flags = 0;
    std::string helpFile;
    std::vector<Import> imports;
    std::vector<TypeEntry> types;
};

std::vector<uint8_t> write(const Library& lib);
// False with a reason for a file that is not a whole, well-formed library.
bool read(const uint8_t* data, size_t size, Library& lib, std::string& error);

}  // namespace win32::typelib
