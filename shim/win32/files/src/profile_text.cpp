// Private-profile text, line by line. A write keeps every other line, comment and
// blank as it was, so a hand-edited file keeps its look.
#include "profile_text.h"

#include <cctype>

namespace mvlfiles {
namespace {

// A string of blanks only comes back empty. The casts matter because isspace is undefined for
// negative values other than EOF.
std::string trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// Folds case by the C locale; unless the program sets another, that covers only A to Z and other
// letters must match exactly.
bool sameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k])))
            return false;
    return true;
}

// Splits at line feeds and drops one carriage return before each. A final line feed adds no empty
// line: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t k = 0;
    while (k < text.size()) {
        size_t end = text.find('\n', k);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(k, end - k);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
        k = end + 1;
    }
    return out;
}

// A "[name]" line gives its name.
bool sectionLine(const std::string& line, std::string& name)
{
    std::string t = trim(line);
    if (t.size() < 2 || t[0] != '[')
        return false;
    // Text after the first ']' is ignored: "[ Main ] x" gives "Main".
    size_t close = t.find(']');
    if (close == std::string::npos)
        return false;
    name = trim(t.substr(1, close - 1));
    return true;
}

// A "key=value" line (not a comment) gives its key and value.
bool keyLine(const std::string& line, std::string& key, std::string& value)
{
    std::string t = trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '[')
        return false;
    // The first '=' divides the line, so "path = a=b" has the key "path" and the value "a=b".
    size_t eq = t.find('=');
    if (eq == std::string::npos)
        return false;
    key = trim(t.substr(0, eq));
    value = trim(t.substr(eq + 1));
    // Removes one pair of equal quotes. Blanks inside them survive, as trimming came first; the
    // size check keeps a lone quote from counting as a pair.
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    return true;
}

}  // namespace

// The first matching key wins, and a section that appears twice is searched in both places. An
// empty value is still a value; nullopt means that no such key was found.
std::optional<std::string> profileValue(const std::string& text, const std::string& section,
                                        const std::string& key)
{
    bool inSection = false;
    for (const std::string& line : lines(text)) {
        std::string name, k, v;
        if (sectionLine(line, name))
            inSection = sameName(name, section);
        else if (inSection && keyLine(line, k, v) && sameName(k, key))
            return v;
    }
    return std::nullopt;
}

// Names come in file order, and a repeated section is listed again.
std::vector<std::string> profileSections(const std::string& text)
{
    std::vector<std::string> out;
    for (const std::string& line : lines(text)) {
        std::string name;
        if (sectionLine(line, name))
            out.push_back(name);
    }
    return out;
}

std::vector<std::string> profileKeys(const std::string& text, const std::string& section)
{
    std::vector<std::string> out;
    bool inSection = false;
    for (const std::string& line : lines(text)) {
        std::string name, k, v;
        if (sectionLine(line, name))
            inSection = sameName(name, section);
        else if (inSection && keyLine(line, k, v))
            out.push_back(k);
    }
    return out;
}

// Copies the lines to a new list and changes only what the call asks for. A null key drops the
// section's header with everything up to the next header, comments included; a null value drops
// the key's line.
std::string profileWrite(const std::string& text, const std::string& section, const char* key,
                         const char* value)
{
    std::vector<std::string> in = lines(text), out;
    bool inSection = false, found = false, done = false;
    size_t sectionEnd = 0;   // where a new key of the section goes
    for (const std::string& line : in) {
        std::string name, k, v;
        if (sectionLine(line, name)) {
            inSection = sameName(name, section);
            if (inSection) {
                found = true;
                if (key == nullptr)
                    continue;
                out.push_back(line);
                sectionEnd = out.size();
                continue;
            }
        } else if (inSection) {
            if (key == nullptr)
                continue;
            if (keyLine(line, k, v) && sameName(k, key) && !done) {
                done = true;
                // Keeps the key's spelling from the file, but not the blanks around it or around
                // '='.
                if (value != nullptr)
                    out.push_back(k + "=" + value);
                continue;
            }
            out.push_back(line);
            // Blank lines don't move the insertion point, so a new key lands before the gap that
            // parts two sections. For "[A]", "x=1", "", "[B]" the point stays at 2, right after
            // "x=1".
            if (!trim(line).empty())
                sectionEnd = out.size();
            continue;
        }
        out.push_back(line);
    }
    // Reached with a value that replaced no line. Removing a key that isn't there adds nothing.
    if (key != nullptr && value != nullptr && !done) {
        if (found) {
            out.insert(out.begin() + static_cast<long>(sectionEnd), std::string(key) + "=" + value);
        } else {
            out.push_back("[" + section + "]");
            out.push_back(std::string(key) + "=" + value);
        }
    }
    std::string result;
    // Every line gets a carriage return and line feed, whichever ending it had before, as lines()
    // has stripped them.
    for (const std::string& line : out)
        result += line + "\r\n";
    return result;
}

}  // namespace mvlfiles
