// The text of a private-profile (".ini") file: "[section]" lines, "key=value"
// lines, ';' comments. Names match without regard to case; values lose the blanks
// around them and one pair of enclosing quotes.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace mvlfiles {

std::optional<std::string> profileValue(const std::string& text, const std::string& section,
                                        const std::string& key);
// The section names in file order, or the key names of one section.
std::vector<std::string> profileSections(const std::string& text);
std::vector<std::string> profileKeys(const std::string& text, const std::string& section);

// The text after a write: value replaces the key's value (the key is appended to
// its section, the section to the file, when missing); a null key removes the
// whole section, a null value removes the key. Lines the write does not concern
// stay as they were.
std::string profileWrite(const std::string& text, const std::string& section, const char* key,
                         const char* value);

}  // namespace mvlfiles
