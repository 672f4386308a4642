// The serial trigger's bit pattern as text: binary digits 0, 1 and X (don't
// care), at most 32, or hexadecimal digits where "X" is four don't-care bits and
// "?" four bits partly don't-care. Shared by the serial page and its editor.
#pragma once

#include <string>

namespace serialpattern {

constexpr size_t kMaxBits = 32, kMaxDigits = 8;

inline std::string WithoutBlanks(const std::string& s)
{
    std::string r;
    for (char c : s)
        if (c != ' ') r += c;
    return r;
}

// Groups of four counted from the right, joined by sep.
inline std::string Grouped(const std::string& s, const char* sep)
{
    std::string r;
    size_t end = s.size();
    while (end > 0) {
        const size_t start = end >= 4 ? end - 4 : 0;
        r = s.substr(start, end - start) + (r.empty() ? "" : sep) + r;
        end = start;
    }
    return r;
}
inline std::string GroupByFour(const std::string& s) { return Grouped(s, " "); }

inline bool IsDontCare(char c) { return c == 'x' || c == 'X'; }

inline std::string BinaryToHex(const std::string& bits)
{
    const std::string b = WithoutBlanks(bits);
    std::string digits;
    size_t end = b.size();
    while (end > 0) {
        const size_t start = end >= 4 ? end - 4 : 0;
        const std::string g = b.substr(start, end - start);
        size_t x = 0;
        unsigned value = 0;
        for (char c : g) {
            if (IsDontCare(c)) ++x;
            value = value * 2 + (c == '1' ? 1 : 0);
        }
        digits.insert(digits.begin(), x == g.size() ? 'X' : x ? '?' : "0123456789ABCDEF"[value]);
        end = start;
    }
    return GroupByFour(digits);
}

inline int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "?" keeps the four bits old has at that place (none where old is shorter).
inline std::string HexToBinary(const std::string& hex, const std::string& old)
{
    const std::string h = WithoutBlanks(hex);
    std::string rest = WithoutBlanks(old), bits;
    for (size_t i = h.size(); i-- > 0;) {
        const char c = h[i];
        std::string four;
        if (IsDontCare(c)) {
            four = "XXXX";
        } else if (c == '?') {
            four = rest.size() >= 4 ? rest.substr(rest.size() - 4) : rest;
        } else if (const int v = HexValue(c); v >= 0) {
            for (int bit = 3; bit >= 0; --bit) four += (v >> bit) & 1 ? '1' : '0';
        }
        bits = four + bits;
        rest.resize(rest.size() >= 4 ? rest.size() - 4 : 0);
    }
    return bits;
}

// The edit box's regrouping: groups of four from the right joined by two
// blanks, and where the caret goes to stay after the same count of characters.
struct Regrouped {
    std::string text;
    int caret;
};
inline Regrouped Regroup(const std::string& text, int selStart)
{
    int n = 0;
    for (int i = 0; i < selStart && i < static_cast<int>(text.size()); ++i)
        if (text[static_cast<size_t>(i)] != ' ') ++n;
    Regrouped r{Grouped(WithoutBlanks(text), "  "), 0};
    if (n > 0) {
        int seen = 0;
        for (size_t i = 0; i < r.text.size(); ++i)
            if (r.text[i] != ' ' && ++seen == n) {
                r.caret = static_cast<int>(i) + 1;
                break;
            }
    }
    return r;
}

// Navigation over the grouped text; each gives the new caret.
inline int CaretLeft(const std::string& t, int s)
{
    if (s <= 1) return 0;
    int c = s - 1;
    while (c > 0 && t[static_cast<size_t>(c) - 1] == ' ') --c;
    return c;
}
inline int CaretRight(const std::string& t, int s)
{
    const int len = static_cast<int>(t.size());
    if (s >= len - 1) return len;
    int c = s + 1;
    if (t[static_cast<size_t>(s)] == ' ') {
        while (c < len && t[static_cast<size_t>(c)] == ' ') ++c;
        if (c < len) ++c;
    }
    return c;
}

}  // namespace serialpattern
