// A list of keywords that a command record offers as the choices of one keyword
// argument or response. Keywords are written in mixed case (upper case = short
// form); a "?" in the place of a trailing digit 0 stands for that digit.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

class EnumListSrun {
public:
    // At most this many keywords at construction; addEnum grows the list further.
    static constexpr int kMaxInitialKeywords = 47;

    EnumListSrun() = default;
    // The keywords up to the first empty (or null) one, at most kMaxInitialKeywords.
    EnumListSrun(std::initializer_list<const char*> keywords);
    // count keywords from the array (at most kMaxInitialKeywords).
    EnumListSrun(int count, const char* const* keywords);

    void addEnum(const char* keyword);

    int count() const { return static_cast<int>(keywords.size()); }
    // Keyword i (0-based); null outside the list.
    const char* keyword(int i) const;

private:
    std::vector<std::string> keywords;
};
