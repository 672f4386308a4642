/*
 * Compares file names without regard to case, either whole or against a wildcard pattern. Both
 * ways fold letters through upperCp1252, so a pattern and a plain name agree on which letters are
 * equal. A pattern is tried as written first; only when that fails is a final ".*" cut off for a
 * second try. No state is kept between calls.
 */
#include "find_pattern.h"


namespace mvlfiles {
namespace {

bool same(char a, char b) { return upperCp1252(a) == upperCp1252(b); }

// Iterative match with one back-track point per '*'.
bool match(const std::string& p, const std::string& n)
{
    size_t pi = 0, ni = 0, starP = std::string::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || (p[pi] != '*' && same(p[pi], n[ni])))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            starP = pi++;
            starN = ni;
        } else if (starP != std::string::npos) {
            // The last '*' takes one more character and the rest of the pattern starts again:
            // "a*c" on "abcc" fails at b, matches the first c too early, then ends on the second.
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

}  // namespace

char upperCp1252(char c)
{
    // Plain char may be signed; bytes from 0x80 up would then be negative and miss the ranges
    // below.
    auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z')
        return static_cast<char>(u - 0x20);
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7)   // a-grave ... thorn, not the division sign
        return static_cast<char>(u - 0x20);
    switch (u) {
    case 0x9A: return static_cast<char>(0x8A);   // s caron
    case 0x9C: return static_cast<char>(0x8C);   // oe
    case 0x9E: return static_cast<char>(0x8E);   // z caron
    case 0xFF: return static_cast<char>(0x9F);   // y diaeresis
    default: return c;
    }
}

bool sameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (!same(a[k], b[k]))
            return false;
    return true;
}

bool patternMatches(const std::string& pattern, const std::string& name)
{
    if (match(pattern, name))
        return true;
    // "name.*" and "*.*" take names without an extension too.
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
        name.find('.') == std::string::npos)
        return match(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

}  // namespace mvlfiles
