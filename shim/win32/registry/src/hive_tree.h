// The key tree of one registry hive and its text form.
//
// Names are compared without regard to case (code page 1252 upper case, as the
// narrow calls see them) and keep the spelling they were created with. Subkeys
// enumerate in that case-blind order, values in the order they were first set. A
// value's data are the exact bytes the caller stored, whatever its type says.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hive {

// The name as it is compared: every letter in upper case.
std::string foldName(std::string_view name);

struct Value {
    std::string name;
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

struct Key {
    std::string name;
    std::vector<Value> values;
    std::map<std::string, std::unique_ptr<Key>> subkeys;  // by folded name

    Key* subkey(std::string_view name);
    const Key* subkey(std::string_view name) const;
    // The subkey of that name, made when it is missing (created set then).
    Key& makeSubkey(std::string_view name, bool* created = nullptr);
    bool removeSubkey(std::string_view name);

    Value* value(std::string_view name);
    const Value* value(std::string_view name) const;
    // Replaces the data of a value in place, or appends the value.
    void setValue(std::string_view name, uint32_t type, std::vector<uint8_t> data);
    bool removeValue(std::string_view name);
};

// A path of key names below a hive's root.
using Path = std::vector<std::string>;

Key* find(Key& root, const Path& path);
const Key* find(const Key& root, const Path& path);

// Text form: comment lines start with ';', each key is a line "[a\b\c]" (the root
// "[]"), its values follow as  "name" = type:data. Key names write bytes outside
// printable ASCII and '%' as %XX; quoted texts use \\ \" \0 \t \n \r and \xXX.
// Types: sz, expand_sz, multi_sz (quoted bytes), binary (hex bytes "01,ff"),
// dword (8 hex digits, only for 4 bytes of data) and hex(N) for any other type
// number N or size.
struct ParseResult {
    bool ok = true;
    int line = 0;        // the first broken line (1-based)
    std::string reason;
};
ParseResult parse(std::string_view text, Key& root);
std::string format(const Key& root, std::string_view hiveName);

}  // namespace hive
