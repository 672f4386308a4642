// Aliases: user-defined headers that stand for a string of program message units.
// Each command processor owns one table of up to 10; the alias commands define,
// list and delete entries, and the processor looks up headers the keyword tree
// does not know.
#pragma once
#include <cstdint>

#include "remote/parser/bool_srun.h"
#include "remote/parser/header_srun.h"
#include "remote/parser/host_services_srun.h"

class ParseStatusSrun;
class ParseTreeSrun;

constexpr int MAX_SIZE_OF_ALIAS_BODY = 256;
constexpr int MAX_ALIAS_DEFINITIONS_SRUN = 10;

// A label: the upper-cased text without its trailing number, and the number when
// one was written. SETUP and SETUP1 are different labels.
class AliasLabelSrun : public KeywordSrun {
public:
    AliasLabelSrun() = default;
    virtual ~AliasLabelSrun() = default;

    // Applies the label rules; 2273 "Illegal alias label" with the reason in
    // status when they are broken (the label is then not usable).
    void initializeTo(const char* text, int length, ParseStatusSrun& status);
    void initializeTo(const AliasLabelSrun& other) { *this = other; }
    // Whether a keyword definition anywhere in the tree accepts this label.
    BoolSrun checkForConflict(const ParseTreeSrun* tree) const;
    // Rules on the characters: length, leading character, character set, suffix.
    void verifyLabelSyntax(const char* text, int length, ParseStatusSrun& status) const;
    // The parsed keyword must read back as the label (so A01 is refused).
    void verifyKwToLabel(const char* text, unsigned length, KeywordSrun& keyword, ParseStatusSrun& status) const;
    // The upper-case form; size must exceed MAXKWSIZE_SRUN.
    void getString(char* buffer, int size) const;
    BoolSrun isSameLabel(const AliasLabelSrun& other) const;
    void selfCheck() const {}
};

class AliasSrun : public AliasLabelSrun {
public:
    AliasSrun() = default;

    // The label (rules above), then the body: at most 256 bytes, else 2273 "Alias
    // body too long". On an error the alias is partly set.
    void initializeTo(const char* label, int labelLength, const char* body, int bodyLength,
                      ParseStatusSrun& status);
    void initializeTo(const AliasSrun& other) { *this = other; }
    void verifyBodySyntax(const char* body, int length, ParseStatusSrun& status) const;
    using AliasLabelSrun::checkForConflict;

    const char* getBody() const { return body; }
    int getBodySize() const { return aliasBodySize; }
    void selfCheck() const;

private:
    char body[MAX_SIZE_OF_ALIAS_BODY] = {};   // not zero-terminated
    int32_t aliasBodySize = 0;
};

// One channel's table; every operation takes its lock (the alias commands run in
// other tasks than the processor's own lookups).
class AliasesSrun {
public:
    AliasesSrun() = default;
    AliasesSrun(const AliasesSrun&) = delete;
    AliasesSrun& operator=(const AliasesSrun&) = delete;

    // Into the lowest free slot. Errors in status, the table unchanged: label or
    // body rules (2273), a label the tree accepts (2273 "Label conflicts with
    // predefined keyword"), a label defined already (2277 "Duplicate alias
    // labels"), a full table (2270 "No more alias definitions allowed").
    void addAlias(const char* label, int labelLength, const char* body, int bodyLength, const ParseTreeSrun* tree,
                  ParseStatusSrun& status);
    // 2278 "Alias header not found" when no entry has that label.
    void deleteAlias(const char* label, int labelLength, ParseStatusSrun& status);
    void deleteAll();
    // A copy of the entry with that label; a text that is no label finds nothing.
    BoolSrun aliasFor(const char* label, int labelLength, AliasSrun& alias);
    // Only a header of exactly one keyword names an alias.
    BoolSrun aliasFor(const HeaderSrun& header, AliasSrun& alias);
    // The labels in use in slot order into labels (room for 10); count receives
    // their number.
    void catalog(AliasLabelSrun* labels, int& count);
    // The first slot in use with that label; FalseSrun when none.
    BoolSrun findMatch(const char* label, int labelLength, int& index) const;
    BoolSrun findMatch(const AliasLabelSrun& label, int& index) const;
    void selfCheck() const;

private:
    // Caller holds the lock.
    int findSlot(const AliasLabelSrun& label) const;

    mutable SemaphoreSrun lock;
    AliasSrun aliases[MAX_ALIAS_DEFINITIONS_SRUN];
    BoolSrun inUse[MAX_ALIAS_DEFINITIONS_SRUN] = {};
};
