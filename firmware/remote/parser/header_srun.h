// Keywords and headers of input: one keyword as typed (text in upper case and its
// numeric suffix) and the header of one program message unit as received. Headers
// are parsed from a driver, checked against keyword definitions, rewritten into
// canonical form and written back in responses.
#pragma once
#include <cstdint>

#include "remote/parser/bool_srun.h"

class BufferStreamSrun;
class DriverSrun;
class DriverMsgSrun;
class KWDefSrun;
class ParseStatusSrun;

constexpr int MAXKWSIZE_SRUN = 20;
constexpr int MAX_KW_IN_HEADER_SRUN = 13;
// A header token must stay below this many characters.
constexpr int MAX_HEADER_SIZE_SRUN = 100;
// Suffix digits a keyword may carry.
constexpr int MAX_SUFFIX_DIGITS_SRUN = 6;

class KeywordSrun {
public:
    KeywordSrun() = default;
    // A system-created keyword of that text (upper-cased) and suffix; a suffix of
    // 0 leaves the default (1, not present).
    KeywordSrun(const char* text, uint32_t suffix = 0);

    // One keyword of a header token, up to ":" or "?" or the end of the stream.
    void parse(BufferStreamSrun& stream, ParseStatusSrun& status);
    // Splits text into name and trailing suffix digits.
    void parse(const char* text, int length, ParseStatusSrun& status);
    // One keyword read directly from the driver.
    void parse(DriverSrun* driver, ParseStatusSrun& status);
    // An enumeration word: a letter first (else the failure 104, so another kind
    // may be tried), then letters, digits and "_".
    void parseEnum(DriverSrun* driver, ParseStatusSrun& status);

    // The text with the suffix appended when present; null when it does not fit.
    const char* getUpperCaseForm(char* buffer, int size) const;
    // The definition's long or short form with the given suffix (0: default).
    void setTo(const KWDefSrun& def, uint32_t suffix, BoolSrun longForm);
    void setTo(const KeywordSrun& other, const KWDefSrun& def, BoolSrun longForm);
    void cloneOf(const KeywordSrun& other) { *this = other; }
    // Same text and, when either has one, the same suffix.
    BoolSrun isEqualTo(const KeywordSrun& other) const;
    // Suffix n, present when n is not 0.
    void setSuffix(uint32_t n);
    void setDefaultSuffix();
    void clear();
    static BoolSrun isTerminalMsg(const DriverMsgSrun& msg);

    const char* text() const { return kwstore; }
    int length() const;
    uint32_t getSuffix() const { return suffix; }
    BoolSrun hasSuffix() const { return suffixPresent; }
    BoolSrun systemCreated() const { return isSystemCreated; }
    // The learn walk fixes a suffix: the suffix generator then leaves it alone.
    void setSystemCreated(BoolSrun v) { isSystemCreated = v; }
    BoolSrun isEmpty() const { return kwstore[0] == '\0' ? TrueSrun : FalseSrun; }

private:
    void setText(const char* text, int length);

    char kwstore[MAXKWSIZE_SRUN + 1] = {};
    uint32_t suffix = 1;
    BoolSrun suffixPresent = FalseSrun;
    BoolSrun isSystemCreated = TrueSrun;
};

class HeaderSrun {
public:
    HeaderSrun() = default;

    // Reads one header from the driver up to (not including) the white space,
    // ";" or terminator after it.
    void parse(DriverSrun* driver, ParseStatusSrun& status);
    // The same rules over a text in memory (a unit already read): the header
    // token, then white space, ";" or the end. The token's length (0 on error).
    int parse(const char* text, int length, ParseStatusSrun& status);
    // Scans a header token (no driver involved).
    void parseToken(const char* token, int length, ParseStatusSrun& status);
    // Writes the header (":" joined, a leading ":" when absolute, suffixes only
    // where present).
    void format(DriverSrun* driver) const;
    // ":"-joined upper-case forms; null when too long.
    const char* asString(char* buffer, int size) const;
    void cloneOf(const HeaderSrun& other) { *this = other; }
    // The compound-header rule: the parsed keywords replace the last keyword of
    // this path.
    void merge(const HeaderSrun& parsed);
    BoolSrun hasSuffixes() const;
    void stripSuffixes();
    // Appends the definition's short form as a system-created keyword.
    void addKeyword(const KWDefSrun* def);
    void add(const KeywordSrun& keyword);
    // Empties the header.
    void init();
    static BoolSrun isTerminalMsg(const DriverMsgSrun& msg);
    // Invariants; a violation is an assertion.
    void selfCheck() const;
    // The command's suffixes: error 114 in status when one is outside 1..99999.
    // Returns status's success.
    bool selfCheck(ParseStatusSrun& status) const;

    // Keyword i (0-based), null outside.
    KeywordSrun* keyword(int i);
    const KeywordSrun* keyword(int i) const;
    int numKeywords() const { return kwCount; }
    // Keyword i's suffix; 0 outside the header.
    int32_t suffix(int i) const;

    BoolSrun isAbsolute() const { return absolute; }
    BoolSrun isQuery() const { return query; }
    BoolSrun isCommon() const { return common; }
    void setAbsolute(BoolSrun v) { absolute = v; }
    void setQuery(BoolSrun v) { query = v; }
    void setCommon(BoolSrun v) { common = v; }

private:
    BoolSrun absolute = FalseSrun;
    BoolSrun query = FalseSrun;
    BoolSrun common = FalseSrun;
    int32_t kwCount = 0;
    KeywordSrun keywords[MAX_KW_IN_HEADER_SRUN];
};
