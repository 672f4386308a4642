// The registrar: runs a registry script. Keys nest in braces under a root
// (HKCR, HKLM, HKCU); "name = s 'text'" sets a key's default value, "val name =
// s|d ..." a named value; NoRemove keeps a key on removal, ForceRemove removes
// its whole tree before registering it, Delete removes it on registering.
// "%MODULE%" in a text is the module's file.
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "atl/atlbase.h"
#include "registry/registry.h"

namespace atl {

namespace {

// Turns a script into trees of keys under their roots and applies them to the registry. Parser
// reads the whole text first, so a syntax error is reported before any key is touched.
// runRegistryScript then walks the trees: registerKey goes from parent to child, unregisterKey
// from child to parent, both joining names into a path below the root's handle. The same tree
// serves both directions, and the flags on a key decide what is created, kept or deleted.
struct Value {
    std::string name;
    char type = 's';  // s or d
    std::string data;
};

struct Key {
    std::string name;
    bool noRemove = false;
    bool forceRemove = false;
    bool del = false;
    // Needed beside def because an empty text is a value too: def.data alone cannot tell it from
    // no default at all.
    bool hasDefault = false;
    Value def;
    std::vector<Value> values;
    std::vector<Key> keys;
};

struct Root {
    HKEY hkey;
    std::vector<Key> keys;
};

class Parser {
public:
    // t_ is a reference, so the script must outlive the parser; module_ is a copy.
    Parser(const std::string& text, const std::string& module) : t_(text), module_(module) {}

    bool run(std::vector<Root>& roots)
    {
        for (;;) {
            std::string word = next();
            // An empty word means the end of the text or a quote left open, and ok_ tells the two
            // apart.
            if (word.empty()) return ok_;
            Root r;
            if (word == "HKCR" || word == "HKEY_CLASSES_ROOT")
                r.hkey = HKEY_CLASSES_ROOT;
            else if (word == "HKLM" || word == "HKEY_LOCAL_MACHINE")
                r.hkey = HKEY_LOCAL_MACHINE;
            else if (word == "HKCU" || word == "HKEY_CURRENT_USER")
                r.hkey = HKEY_CURRENT_USER;
            else
                return false;
            if (next() != "{") return false;
            if (!body(r.keys, nullptr)) return false;
            roots.push_back(std::move(r));
        }
    }

private:
    // The next token: a quoted text (quotes kept as the first character), a
    // lone brace or '=', or a word.
    std::string next()
    {
        // A token that peek has read ahead is handed out first, and the exchange empties the slot.
        if (!peeked_.empty()) return std::exchange(peeked_, {});
        while (pos_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[pos_]))) ++pos_;
        if (pos_ >= t_.size()) return {};
        char c = t_[pos_];
        if (c == '\'') {
            // The leading quote marks a text: a quoted 'NoRemove' is a name and not a flag, and an
            // empty text is still a non-empty token, distinct from the end of the script.
            std::string s = "'";
            for (++pos_; pos_ < t_.size(); ++pos_) {
                if (t_[pos_] == '\'') {
                    if (pos_ + 1 < t_.size() && t_[pos_ + 1] == '\'') {  // '' is a quote
                        s += '\'';
                        ++pos_;
                        continue;
                    }
                    ++pos_;
                    return expand(s);
                }
                s += t_[pos_];
            }
            ok_ = false;
            return {};
        }
        if (c == '=') {
            ++pos_;
            return "=";
        }
        // A brace is punctuation only before white space or the end of the text. A key name such
        // as {1234-ABCD} therefore falls through and is read as one word.
        if ((c == '{' || c == '}')
            && (pos_ + 1 >= t_.size() || std::isspace(static_cast<unsigned char>(t_[pos_ + 1])))) {
            ++pos_;
            return std::string(1, c);
        }
        size_t start = pos_;
        // A word also stops at '=' and at a quote, so name='x' splits into name, = and the text x.
        while (pos_ < t_.size() && !std::isspace(static_cast<unsigned char>(t_[pos_])) && t_[pos_] != '='
               && t_[pos_] != '\'')
            ++pos_;
        return t_.substr(start, pos_ - start);
    }
    std::string peek()
    {
        if (peeked_.empty()) peeked_ = next();
        return peeked_;
    }
    std::string expand(std::string s)
    {
        // Only quoted texts pass through here; 8 is the length of %MODULE%.
        for (size_t at; (at = s.find("%MODULE%")) != std::string::npos;) s.replace(at, 8, module_);
        return s;
    }
    static std::string unquote(const std::string& s) { return !s.empty() && s[0] == '\'' ? s.substr(1) : s; }

    bool value(Value& v)
    {
        std::string type = next();
        if (type != "s" && type != "d") return false;
        v.type = type[0];
        v.data = unquote(next());
        return true;
    }

    // Keys (and, inside a key, its named values) up to the closing brace.
    bool body(std::vector<Key>& keys, Key* owner)
    {
        for (;;) {
            std::string word = next();
            // Inside braces the end of the text is an error, where in run it is the normal finish.
            if (word.empty()) return false;
            if (word == "}") return ok_;
            // At the top level of a root owner is null, so there val is taken as a key's name.
            if (word == "val" && owner) {
                Value v;
                v.name = unquote(next());
                if (next() != "=" || !value(v)) return false;
                owner->values.push_back(std::move(v));
                continue;
            }
            Key k;
            // Flags may stand before the name in any number and order; the first other word is the
            // name.
            for (;;) {
                if (word == "NoRemove")
                    k.noRemove = true;
                else if (word == "ForceRemove")
                    k.forceRemove = true;
                else if (word == "Delete")
                    k.del = true;
                else
                    break;
                word = next();
            }
            if (word.empty() || word == "{" || word == "}" || word == "=") return false;
            k.name = unquote(word);
            // One token of look-ahead shows whether a default value and then a braced body follow.
            // Both are optional, but the value has to come first.
            if (peek() == "=") {
                next();
                k.hasDefault = true;
                if (!value(k.def)) return false;
            }
            if (peek() == "{") {
                next();
                if (!body(k.keys, &k)) return false;
            }
            keys.push_back(std::move(k));
        }
    }

    const std::string& t_;
    std::string module_;
    size_t pos_ = 0;
    std::string peeked_;
    bool ok_ = true;
};

// Works from the leaves up, because RegDeleteKeyA refuses a key that still has subkeys. A key that
// cannot be opened, such as one that does not exist, is passed over.
void deleteTree(HKEY parent, const std::string& path)
{
    HKEY k;
    if (RegOpenKeyExA(parent, path.c_str(), 0, KEY_ALL_ACCESS, &k) != 0) return;
    std::vector<std::string> subs;
    // The names are collected before anything is deleted: a deletion during the enumeration would
    // shift the indexes and skip keys.
    for (DWORD i = 0;; ++i) {
        char name[512];
        DWORD n = sizeof name;
        if (RegEnumKeyExA(k, i, name, &n, nullptr, nullptr, nullptr, nullptr) != 0) break;
        subs.emplace_back(name, n);
    }
    RegCloseKey(k);
    for (const std::string& s : subs) deleteTree(parent, path + "\\" + s);
    RegDeleteKeyA(parent, path.c_str());
}

LONG setValue(HKEY key, const Value& v, const char* name)
{
    if (v.type == 'd') {
        // Base 0 lets the prefix choose: 16 and 0x10 both give 16, while 010 is octal and gives 8.
        DWORD d = static_cast<DWORD>(std::stoul(v.data, nullptr, 0));
        return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d), sizeof d);
    }
    // The size of a REG_SZ counts its terminating null, so abc is stored as 4 bytes.
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.data.c_str()),
                          static_cast<DWORD>(v.data.size() + 1));
}

LONG registerKey(HKEY root, const std::string& parent, const Key& k)
{
    std::string path = parent.empty() ? k.name : parent + "\\" + k.name;
    // The key goes with its whole subtree, and nothing the script nests in it is registered.
    if (k.del) {
        deleteTree(root, path);
        return 0;
    }
    // Clears out what an earlier registration left. Without the flag RegCreateKeyExA opens an
    // existing key and its other contents remain.
    if (k.forceRemove) deleteTree(root, path);
    HKEY h;
    LONG rc = RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
    if (rc != 0) return rc;
    if (k.hasDefault) rc = setValue(h, k.def, "");
    // rc carries the first failure: later values and children are skipped, but the handle is still
    // closed.
    for (const Value& v : k.values)
        if (rc == 0) rc = setValue(h, v, v.name.c_str());
    RegCloseKey(h);
    for (const Key& child : k.keys)
        if (rc == 0) rc = registerKey(root, path, child);
    return rc;
}

bool hasSubkeys(HKEY root, const std::string& path)
{
    HKEY k;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &k) != 0) return false;
    char name[512];
    DWORD n = sizeof name;
    // Asking for index 0 is enough to learn whether there is a subkey at all.
    bool any = RegEnumKeyExA(k, 0, name, &n, nullptr, nullptr, nullptr, nullptr) == 0;
    RegCloseKey(k);
    return any;
}

void unregisterKey(HKEY root, const std::string& parent, const Key& k)
{
    std::string path = parent.empty() ? k.name : parent + "\\" + k.name;
    // Delete acts on registering only; here the key and everything nested in it are left alone.
    if (k.del) return;
    // Takes subkeys the script does not name as well. NoRemove on the same key outweighs
    // ForceRemove, and the children are then removed one by one.
    if (k.forceRemove && !k.noRemove) {
        deleteTree(root, path);
        return;
    }
    // Children go first, so that hasSubkeys below sees only what the script's own removal left.
    for (const Key& child : k.keys) unregisterKey(root, path, child);
    if (k.noRemove) return;
    // A key that others' keys still live under stays.
    if (!hasSubkeys(root, path)) RegDeleteKeyA(root, path.c_str());
}

}  // namespace

HRESULT runRegistryScript(const std::string& script, const std::string& module, bool bRegister)
{
    std::vector<Root> roots;
    if (!Parser(script, module).run(roots)) return DISP_E_EXCEPTION;
    for (const Root& r : roots)
        for (const Key& k : r.keys) {
            if (bRegister) {
                LONG rc = registerKey(r.hkey, "", k);
                // The first failure stops the run with the registry's code as an HRESULT: 5,
                // access denied, becomes 0x80070005. Removal reports no failures and ends in S_OK.
                if (rc != 0) return HRESULT_FROM_WIN32(static_cast<DWORD>(rc));
            } else {
                unregisterKey(r.hkey, "", k);
            }
        }
    return S_OK;
}

}  // namespace atl
