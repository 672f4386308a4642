// The IDL subset, parsed: a library with its interfaces, dispinterfaces,
// coclasses, enums and aliases, each with the line it was declared on.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace idlc {

// Attributes in source order: name -> argument text ("" when it has none).
using Attributes = std::vector<std::pair<std::string, std::string>>;
const std::string* findAttribute(const Attributes& attrs, const std::string& name);
bool hasAttribute(const Attributes& attrs, const std::string& name);

struct Type {
    std::string name;            // base type name, or "SAFEARRAY"
    std::shared_ptr<Type> elem;  // element type of a SAFEARRAY
    int pointers = 0;
    int line = 0;
};

struct Param {
    Attributes attrs;
    Type type;
    std::string name;
    int line = 0;
};

struct Method {
    Attributes attrs;
    Type ret;
    std::string name;
    std::vector<Param> params;
    int line = 0;
};

struct Interface {
    Attributes attrs;
    std::string name;
    std::string base;  // empty for a dispinterface
    bool dispinterface = false;
    bool forwardOnly = false;
    std::vector<Method> methods;
    int line = 0;
};

struct CoclassMember {
    Attributes attrs;
    std::string name;
    int line = 0;
};

struct Coclass {
    Attributes attrs;
    std::string name;
    std::vector<CoclassMember> members;
    int line = 0;
};

struct EnumValue {
    std::string name;
    long long value = 0;
    std::string doc;
};

struct Enum {
    Attributes attrs;
    std::string name;
    std::vector<EnumValue> values;
    int line = 0;
};

struct Alias {
    Attributes attrs;
    std::string name;
    Type type;
    int line = 0;
};

// One declaration in source order.
struct Item {
    enum Kind { InterfaceItem, CoclassItem, EnumItem, AliasItem } kind;
    size_t index;
};

struct Idl {
    std::string file;
    bool hasLibrary = false;
    Attributes libraryAttrs;
    std::string libraryName;
    int libraryLine = 0;
    std::vector<std::string> importlibs;
    std::vector<Interface> interfaces;
    std::vector<Coclass> coclasses;
    std::vector<Enum> enums;
    std::vector<Alias> aliases;
    std::vector<Item> items;
};

// A fault in the source: "file:line: error: message".
struct Error {
    std::string file;
    int line;
    std::string message;
    std::string text() const { return file + ":" + std::to_string(line) + ": error: " + message; }
};

// Parses the text of file; false with the first error.
bool parse(const std::string& file, const std::string& text, Idl& out, Error& error);

}  // namespace idlc
