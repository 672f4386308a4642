// A parsed command header: its keywords as the keyword tree defines them, each
// with the numeric suffix the input gave (1 when the keyword takes one and the
// input gave none, 0 when it takes none), and whether it is a query.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class ParseStatusSrun;

class KeywordSrun {
public:
    KeywordSrun() = default;
    KeywordSrun(std::string definition, bool takesSuffix, int32_t suffix)
        : definition(std::move(definition)), takesSuffix(takesSuffix), suffix(suffix)
    {
    }
    void setSuffix(int32_t value) { suffix = value; }
    int32_t getSuffix() const { return suffix; }
    // The definition in mixed case, without its suffix mark.
    const std::string& getDefinition() const { return definition; }
    bool hasSuffix() const { return takesSuffix; }
    // "SAMple" gives "SAM" (short) or "SAMPLE" (long); the suffix follows when the
    // keyword takes one.
    std::string text(bool longForm) const;

private:
    std::string definition;
    bool takesSuffix = false;
    int32_t suffix = 0;
};

class HeaderSrun {
public:
    // Keyword i (0-based), null outside.
    KeywordSrun* keyword(int i);
    const KeywordSrun* keyword(int i) const;
    int numKeywords() const { return static_cast<int>(keywords.size()); }
    // Keyword i's suffix; 0 outside the header.
    int32_t suffix(int i) const;

    // Resets every suffix to its default (1 where a keyword takes one).
    void init();
    // Success when the header has keywords and its suffixes are in 1..99999 where
    // taken; otherwise error 114 in status. Returns status's success.
    bool selfCheck(ParseStatusSrun& status) const;

    bool isQuery() const { return query; }
    bool isCommon() const { return common; }
    // The response header (":ACQUIRE:MODE" long, ":ACQ:MOD" short; "*IDN" as is).
    std::string responseText(bool longForm) const;

    void add(const KeywordSrun& k) { keywords.push_back(k); }
    void clear()
    {
        keywords.clear();
        query = common = false;
    }
    bool query = false;
    bool common = false;

private:
    std::vector<KeywordSrun> keywords;
};
