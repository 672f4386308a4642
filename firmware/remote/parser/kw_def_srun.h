// Keyword definitions: one keyword of a command-table header text ("MEASUrement",
// "CH4", "STDdev?", "[:STATE]", "(:ALIas|:ALI2)"), parsed once when the keyword
// tree is built, and the sequences of them that define one command. Definition
// errors go to the tree's error record with code 5 or 6.
#pragma once
#include <cstdint>

#include "remote/parser/bool_srun.h"
#include "remote/parser/header_srun.h"

class AliasedKWDefSrun;
class BufferStreamSrun;
class HelpBufferSrun;
class PTErrorSrun;
class ParseTreeNodeSrun;

constexpr int MAX_ALIASES_SRUN = 10;
constexpr int32_t PT_ILLEGAL_KWDEF_SRUN = 5;
constexpr int32_t PT_TOO_MANY_KWDEFS_SRUN = 6;

class KWDefSrun {
public:
    KWDefSrun() = default;
    virtual ~KWDefSrun() = default;
    KWDefSrun(const KWDefSrun&) = delete;
    KWDefSrun& operator=(const KWDefSrun&) = delete;

    // One definition with its ":" or "*" introducer, or "[:" keyword "]".
    virtual BoolSrun parse(BufferStreamSrun& stream, PTErrorSrun& error) { return parseKWDef(stream, error); }
    BoolSrun parseKWDef(BufferStreamSrun& stream, PTErrorSrun& error);
    // A bare keyword starting with an upper-case letter (enumerators).
    BoolSrun parsePlainKWDef(BufferStreamSrun& stream, PTErrorSrun& error);
    // The keyword itself, up to the first character that cannot belong to it.
    BoolSrun parseRawKWDef(BufferStreamSrun& stream, PTErrorSrun& error);

    virtual BoolSrun isMatch(const KeywordSrun& keyword) const;
    virtual BoolSrun isEqual(const KWDefSrun& other) const;
    virtual BoolSrun isConflictingWith(const KWDefSrun& other) const;
    BoolSrun isBaseEqual(const KWDefSrun& other) const;
    BoolSrun isBaseClassConflictingWith(const KWDefSrun& other) const;
    BoolSrun isAnyFormSame(const KWDefSrun& other) const;
    BoolSrun isBaseMatch(const KeywordSrun& keyword) const;

    // The long form, or its first short-form-length characters, cut to the buffer.
    void longForm(char* buffer, int size) const;
    void shortForm(char* buffer, int size) const;
    // Copies another definition, with its alternatives.
    virtual void ROMClone(const KWDefSrun* other);
    // The help form of the keyword; flag set: no "[1]" for an untyped suffix.
    virtual void generateString(const KeywordSrun& keyword, HelpBufferSrun& help, BoolSrun flag) const;

    BoolSrun isDefault() const { return optional; }
    BoolSrun hasSuffix() const { return hasSuffixFlag; }
    BoolSrun hasIndefSuffix() const { return indefSuffix; }
    uint32_t suffixRange() const { return suffixMax; }
    int32_t shortFormLength() const { return shortLength; }
    BoolSrun hasShortForm() const;
    BoolSrun isCommonCmd() const { return text[0] == '*' ? TrueSrun : FalseSrun; }
    const char* asString() const { return text; }
    BoolSrun isKWDef() const { return TrueSrun; }
    virtual BoolSrun isAliasedKWDef() const { return FalseSrun; }
    virtual AliasedKWDefSrun* asAliasedKWDef() { return nullptr; }
    virtual const AliasedKWDefSrun* asAliasedKWDef() const { return nullptr; }
    BoolSrun isEmpty() const { return text[0] == '\0' ? TrueSrun : FalseSrun; }
    virtual void selfCheck() const;
    virtual void cleanUp();

protected:
    void generateOwnString(const KeywordSrun& keyword, HelpBufferSrun& help, BoolSrun flag) const;

    BoolSrun optional = FalseSrun;
    BoolSrun hasSuffixFlag = FalseSrun;
    char text[MAXKWSIZE_SRUN + 1] = {};
    int32_t shortLength = 0;
    uint32_t suffixMax = 1;
    BoolSrun indefSuffix = FalseSrun;
};

// A keyword with alternative forms, "(:FIRst|:SECond)"; its own fields are those
// of the first form.
class AliasedKWDefSrun : public KWDefSrun {
public:
    AliasedKWDefSrun() = default;
    ~AliasedKWDefSrun() override { cleanUp(); }

    BoolSrun parse(BufferStreamSrun& stream, PTErrorSrun& error) override { return parseKWDef(stream, error); }
    // "(" first definition, then "|:" keyword pairs, then ")".
    BoolSrun parseKWDef(BufferStreamSrun& stream, PTErrorSrun& error);

    BoolSrun isMatch(const KeywordSrun& keyword) const override;
    BoolSrun isEqual(const KWDefSrun& other) const override;
    BoolSrun isConflictingWith(const KWDefSrun& other) const override;
    void ROMClone(const KWDefSrun* other) override;
    void generateString(const KeywordSrun& keyword, HelpBufferSrun& help, BoolSrun flag) const override;
    BoolSrun isAliasedKWDef() const override { return TrueSrun; }
    AliasedKWDefSrun* asAliasedKWDef() override { return this; }
    const AliasedKWDefSrun* asAliasedKWDef() const override { return this; }
    void selfCheck() const override;
    void cleanUp() override;

    int numAliases() const { return count; }
    const KWDefSrun* alias(int i) const { return i >= 0 && i < count ? aliases[i] : nullptr; }

private:
    int32_t count = 0;
    KWDefSrun* aliases[MAX_ALIASES_SRUN] = {};
};

// The keyword definitions of one command, from its header text.
class HeaderDefSrun {
public:
    HeaderDefSrun() = default;
    ~HeaderDefSrun() { cleanUp(); }
    HeaderDefSrun(const HeaderDefSrun&) = delete;
    HeaderDefSrun& operator=(const HeaderDefSrun&) = delete;

    BoolSrun init(const char* text, PTErrorSrun& error);
    BoolSrun init(BufferStreamSrun& stream, PTErrorSrun& error);
    // All definitions from that level on are optional.
    BoolSrun isEndVisibleFromLevel(int level) const;
    int minSize() const;
    int size() const { return count; }
    KWDefSrun* operator[](int i) const { return i >= 0 && i < count ? defs[i] : nullptr; }
    BoolSrun isCommonCmd() const { return common; }
    void selfCheck() const;
    void cleanUp();

private:
    int32_t count = 0;
    KWDefSrun* defs[MAX_KW_IN_HEADER_SRUN] = {};
    BoolSrun common = FalseSrun;
};

// The definitions of a command as they hang in the keyword tree: those of the
// nodes from below the root down to the command's leaf.
class CanonicalHeaderDefSrun {
public:
    explicit CanonicalHeaderDefSrun(const ParseTreeNodeSrun* leaf);

    int size() const { return count; }
    const KWDefSrun* ithKWDef(int i) const { return i >= 0 && i < count ? levels[i] : nullptr; }
    BoolSrun isCommonCmd() const;
    BoolSrun hasIndefSuffix() const;
    // The header the processor reports for input (see the source for the rules).
    void buildCanonicalHeader(HeaderSrun& out, const HeaderSrun& input, BoolSrun longForm) const;
    void generateString(const HeaderSrun& header, HelpBufferSrun& help, BoolSrun flag) const;
    // A response header of the learn string or a branch query: one keyword per
    // level with suffixes[level] (short form drops optional levels at suffix 1),
    // relative to previous where the new header extends previous's path.
    // previous becomes the new header's absolute form.
    void buildRTWHeader(HeaderSrun& out, HeaderSrun& previous, const uint32_t* suffixes, BoolSrun longForm) const;

private:
    const ParseTreeNodeSrun* leaf;
    int32_t count = 0;
    const KWDefSrun* levels[MAX_KW_IN_HEADER_SRUN] = {};
};
