// File-name patterns of the find calls: '*' any run of characters, '?' one
// character, without regard to case; a pattern ending in ".*" also takes names
// without a dot, as "*.*" takes every name.
#pragma once
#include <string>

namespace mvlfiles {

// Both in code page 1252.
bool patternMatches(const std::string& pattern, const std::string& name);

// The upper-case letter of a code page 1252 character (others unchanged), and
// names equal without regard to case.
char upperCp1252(char c);
bool sameName(const std::string& a, const std::string& b);

}  // namespace mvlfiles
