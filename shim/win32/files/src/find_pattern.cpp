#include "find_pattern.h"

#include <cctype>

namespace mvlfiles {
namespace {

bool same(char a, char b)
{
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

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
