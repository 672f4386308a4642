#include "hive_tree.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace hive {
namespace {

// Type numbers that have a text form of their own.
constexpr uint32_t kSz = 1, kExpandSz = 2, kBinary = 3, kDword = 4, kMultiSz = 7;

struct TypeName {
    uint32_t type;
    std::string_view name;
};
constexpr TypeName kTypeNames[] = {
    {kSz, "sz"}, {kExpandSz, "expand_sz"}, {kBinary, "binary"}, {kDword, "dword"}, {kMultiSz, "multi_sz"},
};

bool isQuotedType(uint32_t type) { return type == kSz || type == kExpandSz || type == kMultiSz; }

unsigned char upper1252(unsigned char c) {
    if (c >= 'a' && c <= 'z') return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    switch (c) {
    case 0x9A: return 0x8A;  // s caron
    case 0x9C: return 0x8C;  // oe
    case 0x9E: return 0x8E;  // z caron
    case 0xFF: return 0x9F;  // y diaeresis
    default: return c;
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void appendHex(std::string& out, unsigned char b) {
    static const char digits[] = "0123456789abcdef";
    out += digits[b >> 4];
    out += digits[b & 15];
}

std::string quote(const uint8_t* p, size_t n) {
    std::string out = "\"";
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = p[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case 0: out += "\\0"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20 || c >= 0x7F) {
                out += "\\x";
                appendHex(out, c);
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string escapeKeyName(std::string_view name) {
    std::string out;
    for (unsigned char c : name) {
        if (c < 0x20 || c == '%' || c >= 0x7F) {
            out += '%';
            appendHex(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void formatKey(const Key& key, std::string& path, bool isRoot, std::string& out) {
    if (!isRoot || !key.values.empty()) {
        out += "\n[" + path + "]\n";
        for (const Value& v : key.values) {
            out += quote(reinterpret_cast<const uint8_t*>(v.name.data()), v.name.size()) + " = ";
            const auto* named = std::find_if(std::begin(kTypeNames), std::end(kTypeNames),
                                             [&](const TypeName& t) { return t.type == v.type; });
            if (v.type == kDword && v.data.size() == 4) {
                char buf[16];
                uint32_t x = v.data[0] | v.data[1] << 8 | v.data[2] << 16 | uint32_t(v.data[3]) << 24;
                std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(x));
                out += std::string("dword:") + buf;
            } else if (isQuotedType(v.type)) {
                out += std::string(named->name) + ":" + quote(v.data.data(), v.data.size());
            } else {
                if (v.type == kBinary)
                    out += "binary:";
                else
                    out += "hex(" + std::to_string(v.type) + "):";
                for (size_t i = 0; i < v.data.size(); ++i) {
                    if (i) out += ',';
                    appendHex(out, v.data[i]);
                }
            }
            out += '\n';
        }
    }
    for (const auto& [folded, sub] : key.subkeys) {
        size_t mark = path.size();
        if (!isRoot) path += '\\';
        path += escapeKeyName(sub->name);
        formatKey(*sub, path, false, out);
        path.resize(mark);
    }
}

// Reads a quoted text at s[pos] (the opening quote); false on a broken form.
bool unquote(std::string_view s, size_t& pos, std::string& out) {
    if (pos >= s.size() || s[pos] != '"') return false;
    for (++pos; pos < s.size(); ++pos) {
        unsigned char c = s[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c < 0x20 || c >= 0x7F) return false;  // written escaped, so a hand edit went wrong
        if (c != '\\') {
            out += static_cast<char>(c);
            continue;
        }
        if (++pos >= s.size()) return false;
        switch (s[pos]) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case '0': out += '\0'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 'x': {
            if (pos + 2 >= s.size()) return false;
            int hi = hexDigit(s[pos + 1]), lo = hexDigit(s[pos + 2]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi << 4 | lo);
            pos += 2;
            break;
        }
        default: return false;
        }
    }
    return false;
}

bool parseKeyPath(std::string_view s, Path& path) {
    path.clear();
    if (s.empty()) return true;  // the root
    std::string name;
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == '\\') {
            if (name.empty()) return false;
            path.push_back(std::move(name));
            name.clear();
            continue;
        }
        unsigned char c = s[i];
        if (c < 0x20 || c >= 0x7F) return false;
        if (c == '%') {
            if (i + 2 >= s.size()) return false;
            int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
            if (hi < 0 || lo < 0) return false;
            name += static_cast<char>(hi << 4 | lo);
            i += 2;
        } else {
            name += static_cast<char>(c);
        }
    }
    return true;
}

bool parseHexBytes(std::string_view s, std::vector<uint8_t>& out) {
    if (s.empty()) return true;
    for (size_t i = 0;; i += 3) {
        if (i + 2 > s.size()) return false;
        int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<uint8_t>(hi << 4 | lo));
        if (i + 2 == s.size()) return true;
        if (s[i + 2] != ',') return false;
    }
}

// One value line into (name, type, data); the reason when it is broken.
const char* parseValue(std::string_view s, Value& v) {
    size_t pos = 0;
    if (!unquote(s, pos, v.name)) return "broken value name";
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
    if (pos >= s.size() || s[pos] != '=') return "'=' missing after the value name";
    ++pos;
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
    size_t colon = s.find(':', pos);
    if (colon == std::string_view::npos) return "':' missing after the type";
    std::string_view type = s.substr(pos, colon - pos);
    std::string_view data = s.substr(colon + 1);
    if (type.starts_with("hex(") && type.ends_with(")")) {
        std::string_view num = type.substr(4, type.size() - 5);
        if (num.empty() || num.size() > 10) return "unknown type";
        uint64_t n = 0;
        for (char c : num) {
            if (c < '0' || c > '9') return "unknown type";
            n = n * 10 + (c - '0');
        }
        if (n > 0xFFFFFFFFu) return "unknown type";
        v.type = static_cast<uint32_t>(n);
        return parseHexBytes(data, v.data) ? nullptr : "broken hex bytes";
    }
    const auto* named = std::find_if(std::begin(kTypeNames), std::end(kTypeNames),
                                     [&](const TypeName& t) { return t.name == type; });
    if (named == std::end(kTypeNames)) return "unknown type";
    v.type = named->type;
    if (v.type == kDword) {
        if (data.size() != 8) return "a dword is 8 hex digits";
        uint32_t x = 0;
        for (char c : data) {
            int d = hexDigit(c);
            if (d < 0) return "a dword is 8 hex digits";
            x = x << 4 | d;
        }
        v.data = {uint8_t(x), uint8_t(x >> 8), uint8_t(x >> 16), uint8_t(x >> 24)};
        return nullptr;
    }
    if (v.type == kBinary) return parseHexBytes(data, v.data) ? nullptr : "broken hex bytes";
    std::string text;
    size_t qpos = 0;
    if (!unquote(data, qpos, text) || qpos != data.size()) return "broken quoted text";
    v.data.assign(text.begin(), text.end());
    return nullptr;
}

}  // namespace

std::string foldName(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = static_cast<char>(upper1252(static_cast<unsigned char>(c)));
    return out;
}

Key* Key::subkey(std::string_view name) {
    auto it = subkeys.find(foldName(name));
    return it == subkeys.end() ? nullptr : it->second.get();
}

const Key* Key::subkey(std::string_view name) const { return const_cast<Key*>(this)->subkey(name); }

Key& Key::makeSubkey(std::string_view name, bool* created) {
    auto& slot = subkeys[foldName(name)];
    if (created) *created = !slot;
    if (!slot) {
        slot = std::make_unique<Key>();
        slot->name = std::string(name);
    }
    return *slot;
}

bool Key::removeSubkey(std::string_view name) { return subkeys.erase(foldName(name)) != 0; }

Value* Key::value(std::string_view name) {
    std::string folded = foldName(name);
    for (Value& v : values)
        if (v.name.size() == folded.size() && foldName(v.name) == folded) return &v;
    return nullptr;
}

const Value* Key::value(std::string_view name) const { return const_cast<Key*>(this)->value(name); }

void Key::setValue(std::string_view name, uint32_t type, std::vector<uint8_t> data) {
    Value* v = value(name);
    if (!v) {
        values.emplace_back();
        v = &values.back();
        v->name = std::string(name);
    }
    v->type = type;
    v->data = std::move(data);
}

bool Key::removeValue(std::string_view name) {
    Value* v = value(name);
    if (!v) return false;
    values.erase(values.begin() + (v - values.data()));
    return true;
}

Key* find(Key& root, const Path& path) {
    Key* k = &root;
    for (const std::string& name : path)
        if (!(k = k->subkey(name))) return nullptr;
    return k;
}

const Key* find(const Key& root, const Path& path) { return find(const_cast<Key&>(root), path); }

ParseResult parse(std::string_view text, Key& root) {
    root.values.clear();
    root.subkeys.clear();
    Key* current = nullptr;
    std::set<std::string> declared;  // folded paths that had a header line
    int lineNo = 0;
    Path path;
    auto broken = [&](const char* reason) { return ParseResult{false, lineNo, reason}; };
    while (!text.empty()) {
        ++lineNo;
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.remove_suffix(1);
        size_t lead = line.find_first_not_of(" \t");
        if (lead == std::string_view::npos || line[lead] == ';') continue;
        line.remove_prefix(lead);
        if (line.front() == '[') {
            if (line.back() != ']') return broken("a key line ends with ']'");
            if (!parseKeyPath(line.substr(1, line.size() - 2), path)) return broken("broken key name");
            std::string folded;
            for (const std::string& n : path) folded += foldName(n) + '\\';
            if (!declared.insert(folded).second) return broken("the key is listed twice");
            current = &root;
            for (const std::string& n : path) current = &current->makeSubkey(n);
            continue;
        }
        if (!current) return broken("a value before the first key line");
        Value v;
        if (const char* reason = parseValue(line, v)) return broken(reason);
        if (current->value(v.name)) return broken("the value is listed twice");
        current->values.push_back(std::move(v));
    }
    return {};
}

std::string format(const Key& root, std::string_view hiveName) {
    std::string out = "; registry hive " + std::string(hiveName) +
                      ": [key] lines, each followed by its values as \"name\" = type:data\n";
    std::string path;
    formatKey(root, path, true, out);
    return out;
}

}  // namespace hive
