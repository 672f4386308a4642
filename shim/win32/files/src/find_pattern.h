// File-name patterns of the find calls: '*' any run of characters, '?' one
// character, without regard to case; a pattern ending in ".*" also takes names
// without a dot, as "*.*" takes every name.
#pragma once
#include <string>

namespace mvlfiles {

bool patternMatches(const std::string& pattern, const std::string& name);

}  // namespace mvlfiles
