#include "remote/parser/kw_def_srun.h"

#include <cstring>

#include "platform/sys_assert.h"
#include "remote/parser/buffer_stream_srun.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/parse_tree_srun.h"
#include "remote/parser/help_buffer_srun.h"

namespace {

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char toUpper(char c) { return isLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
char toLower(char c) { return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
// Characters before which a keyword definition ends.
bool endsDefinition(char c)
{
    return c == '(' || c == ')' || c == ':' || c == '[' || c == ']' || c == '|';
}

BoolSrun asBool(bool b) { return b ? TrueSrun : FalseSrun; }

}  // namespace

// ---- KWDefSrun

BoolSrun KWDefSrun::parseKWDef(BufferStreamSrun& stream, PTErrorSrun& error)
{
    cleanUp();
    if (stream.isEmpty()) {
        error.init(PT_ILLEGAL_KWDEF_SRUN, stream);
        return FalseSrun;
    }
    const char c = stream.peekChar();
    if (c == '[') {
        stream.getChar();
        if (stream.isEmpty() || stream.getChar() != ':') {
            error.init(PT_ILLEGAL_KWDEF_SRUN, stream);
            return FalseSrun;
        }
        if (parseRawKWDef(stream, error) == FalseSrun)
            return FalseSrun;
        if (stream.isEmpty() || stream.getChar() != ']') {
            error.init(PT_ILLEGAL_KWDEF_SRUN, stream);
            return FalseSrun;
        }
        optional = TrueSrun;
        return TrueSrun;
    }
    if (c == ':')
        stream.getChar();
    else if (c != '*') {
        error.init(PT_ILLEGAL_KWDEF_SRUN, stream);
        return FalseSrun;
    }
    return parseRawKWDef(stream, error);
}

BoolSrun KWDefSrun::parsePlainKWDef(BufferStreamSrun& stream, PTErrorSrun& error)
{
    cleanUp();
    if (stream.isEmpty() || !isUpper(stream.peekChar())) {
        error.init(PT_ILLEGAL_KWDEF_SRUN, stream);
        return FalseSrun;
    }
    return parseRawKWDef(stream, error);
}

BoolSrun KWDefSrun::parseRawKWDef(BufferStreamSrun& stream, PTErrorSrun& error)
{
    enum State { Start, Upper, Lower, DigitsAfterUpper, DigitsAfterLower };
    char name[MAXKWSIZE_SRUN + 1];
    int nameLength = 0;
    int upperLength = 0;
    char digits[MAXKWSIZE_SRUN + 1];
    int digitCount = 0;
    State state = Start;
    bool indefinite = false;

    auto fail = [&]() {
        error.init(PT_ILLEGAL_KWDEF_SRUN, stream);
        return FalseSrun;
    };
    // Appends to the name; false when it would grow beyond the limit.
    auto append = [&](char c) {
        if (nameLength == MAXKWSIZE_SRUN)
            return false;
        name[nameLength++] = toUpper(c);
        return true;
    };
    auto absorbDigits = [&]() {
        for (int i = 0; i < digitCount; ++i)
            if (!append(digits[i]))
                return false;
        digitCount = 0;
        return true;
    };

    for (bool done = false; !done;) {
        if (stream.isEmpty())
            break;
        const char c = stream.getChar();
        if (endsDefinition(c)) {
            stream.skipBackOne();
            break;
        }
        switch (state) {
        case Start:
            if (!isUpper(c) && c != '*')
                return fail();
            append(c);
            upperLength = 1;
            state = Upper;
            break;
        case Upper:
            if (isUpper(c) || c == '_') {
                if (!append(c))
                    return fail();
                upperLength = nameLength;
            } else if (isLower(c)) {
                if (!append(c))
                    return fail();
                state = Lower;
            } else if (isDigit(c)) {
                digits[digitCount++] = c;
                state = DigitsAfterUpper;
            } else if (c == '?') {
                indefinite = true;
                done = true;
            } else {
                return fail();
            }
            break;
        case Lower:
            if (isLower(c) || c == '_') {
                if (!append(c))
                    return fail();
            } else if (isDigit(c)) {
                digits[digitCount++] = c;
                state = DigitsAfterLower;
            } else if (c == '?') {
                indefinite = true;
                done = true;
            } else {
                return fail();
            }
            break;
        case DigitsAfterUpper:
        case DigitsAfterLower:
            if (isDigit(c)) {
                if (digitCount == MAXKWSIZE_SRUN)
                    return fail();
                digits[digitCount++] = c;
            } else if (state == DigitsAfterUpper && (isUpper(c) || c == '_')) {
                // Digits inside the upper-case part belong to the short form.
                if (!absorbDigits() || !append(c))
                    return fail();
                upperLength = nameLength;
                state = Upper;
            } else if (isLower(c) || (state == DigitsAfterLower && c == '_')) {
                if (!absorbDigits() || !append(c))
                    return fail();
                state = Lower;
            } else {
                return fail();   // "?" after digits, or an upper-case letter after lower case
            }
            break;
        }
    }
    if (state == Start)
        return fail();
    name[nameLength] = '\0';
    std::memcpy(text, name, static_cast<size_t>(nameLength) + 1);
    shortLength = upperLength;
    indefSuffix = asBool(indefinite);
    suffixMax = 1;
    hasSuffixFlag = FalseSrun;
    if (digitCount > 0) {
        uint32_t value = 0;
        for (int i = 0; i < digitCount; ++i)
            value = value * 10 + static_cast<uint32_t>(digits[i] - '0');
        hasSuffixFlag = TrueSrun;
        suffixMax = value != 0 ? value : 1;
    }
    return TrueSrun;
}

BoolSrun KWDefSrun::isBaseMatch(const KeywordSrun& keyword) const
{
    if (isEmpty() == TrueSrun)
        return FalseSrun;
    if (keyword.hasSuffix() == TrueSrun && indefSuffix == FalseSrun &&
        (keyword.getSuffix() < 1 || keyword.getSuffix() > suffixMax))
        return FalseSrun;
    const int n = keyword.length();
    if (n < shortLength || n > static_cast<int>(std::strlen(text)))
        return FalseSrun;
    return asBool(std::strncmp(keyword.text(), text, static_cast<size_t>(n)) == 0);
}

BoolSrun KWDefSrun::isMatch(const KeywordSrun& keyword) const { return isBaseMatch(keyword); }

BoolSrun KWDefSrun::isBaseEqual(const KWDefSrun& other) const
{
    return asBool(optional == other.optional && indefSuffix == other.indefSuffix &&
                  suffixMax == other.suffixMax && shortLength == other.shortLength &&
                  std::strcmp(text, other.text) == 0);
}

BoolSrun KWDefSrun::isEqual(const KWDefSrun& other) const
{
    return asBool(other.isAliasedKWDef() == FalseSrun && isBaseEqual(other) == TrueSrun);
}

BoolSrun KWDefSrun::isAnyFormSame(const KWDefSrun& other) const
{
    const int n = shortLength > other.shortLength ? shortLength : other.shortLength;
    return asBool(std::strncmp(text, other.text, static_cast<size_t>(n)) == 0);
}

BoolSrun KWDefSrun::isBaseClassConflictingWith(const KWDefSrun& other) const
{
    return asBool(isBaseEqual(other) == FalseSrun && isAnyFormSame(other) == TrueSrun);
}

BoolSrun KWDefSrun::isConflictingWith(const KWDefSrun& other) const
{
    if (other.isAliasedKWDef() == TrueSrun)
        return other.isConflictingWith(*this);
    return isBaseClassConflictingWith(other);
}

void KWDefSrun::longForm(char* buffer, int size) const
{
    SYS_ASSERT(buffer != nullptr && size > 0);
    std::strncpy(buffer, text, static_cast<size_t>(size) - 1);
    buffer[size - 1] = '\0';
}

void KWDefSrun::shortForm(char* buffer, int size) const
{
    SYS_ASSERT(buffer != nullptr && size > 0);
    const int n = shortLength < size - 1 ? shortLength : size - 1;
    std::memcpy(buffer, text, static_cast<size_t>(n));
    buffer[n] = '\0';
}

BoolSrun KWDefSrun::hasShortForm() const { return asBool(shortLength < static_cast<int>(std::strlen(text))); }

void KWDefSrun::ROMClone(const KWDefSrun* other)
{
    SYS_ASSERT(other != nullptr);
    cleanUp();
    optional = other->optional;
    hasSuffixFlag = other->hasSuffixFlag;
    std::memcpy(text, other->text, sizeof text);
    shortLength = other->shortLength;
    suffixMax = other->suffixMax;
    indefSuffix = other->indefSuffix;
}

void KWDefSrun::generateOwnString(const KeywordSrun& keyword, HelpBufferSrun& help, BoolSrun flag) const
{
    if (text[0] != '*')
        help << ':';
    char form[MAXKWSIZE_SRUN + 1];
    for (int i = 0; text[i] != '\0'; ++i)
        form[i] = i < shortLength ? text[i] : toLower(text[i]);
    form[std::strlen(text)] = '\0';
    help << form;
    if (hasSuffixFlag == FalseSrun && indefSuffix == FalseSrun)
        return;
    if (keyword.hasSuffix() == TrueSrun)
        help << static_cast<unsigned int>(keyword.getSuffix());
    else if (flag == FalseSrun)
        help << "[1]";
    else if (indefSuffix == TrueSrun)
        help << "[?]";
    else
        help << '[' << static_cast<unsigned int>(suffixMax) << ']';
}

void KWDefSrun::generateString(const KeywordSrun& keyword, HelpBufferSrun& help, BoolSrun flag) const
{
    if (optional == TrueSrun)
        help << '[';
    generateOwnString(keyword, help, flag);
    if (optional == TrueSrun)
        help << ']';
}

void KWDefSrun::selfCheck() const
{
    const int n = static_cast<int>(strnlen(text, sizeof text));
    SYS_ASSERT(n <= MAXKWSIZE_SRUN);
    SYS_ASSERT(shortLength >= 0 && shortLength <= n);
    SYS_ASSERT(suffixMax >= 1);
}

void KWDefSrun::cleanUp()
{
    optional = hasSuffixFlag = indefSuffix = FalseSrun;
    text[0] = '\0';
    shortLength = 0;
    suffixMax = 1;
}

// ---- AliasedKWDefSrun

BoolSrun AliasedKWDefSrun::parseKWDef(BufferStreamSrun& stream, PTErrorSrun& error)
{
    cleanUp();
    if (stream.isEmpty() || stream.getChar() != '(') {
        error.init(PT_ILLEGAL_KWDEF_SRUN, stream);
        return FalseSrun;
    }
    if (KWDefSrun::parseKWDef(stream, error) == FalseSrun)
        return FalseSrun;
    for (;;) {
        if (stream.isEmpty()) {
            error.init(PT_ILLEGAL_KWDEF_SRUN, stream);
            return FalseSrun;
        }
        const char c = stream.getChar();
        if (c == ')')
            return TrueSrun;
        if (c != '|' || stream.isEmpty() || stream.peekChar() != ':' || count == MAX_ALIASES_SRUN) {
            error.init(PT_ILLEGAL_KWDEF_SRUN, stream);
            return FalseSrun;
        }
        auto* alternative = new KWDefSrun;
        aliases[count++] = alternative;
        if (alternative->parseKWDef(stream, error) == FalseSrun)
            return FalseSrun;
    }
}

BoolSrun AliasedKWDefSrun::isMatch(const KeywordSrun& keyword) const
{
    if (isBaseMatch(keyword) == TrueSrun)
        return TrueSrun;
    for (int i = 0; i < count; ++i)
        if (aliases[i]->isMatch(keyword) == TrueSrun)
            return TrueSrun;
    return FalseSrun;
}

BoolSrun AliasedKWDefSrun::isEqual(const KWDefSrun& other) const
{
    const AliasedKWDefSrun* o = other.asAliasedKWDef();
    if (o == nullptr || isBaseEqual(other) == FalseSrun || o->count != count)
        return FalseSrun;
    for (int i = 0; i < count; ++i)
        if (aliases[i]->isEqual(*o->aliases[i]) == FalseSrun)
            return FalseSrun;
    return TrueSrun;
}

BoolSrun AliasedKWDefSrun::isConflictingWith(const KWDefSrun& other) const
{
    if (isEqual(other) == TrueSrun)
        return FalseSrun;
    // Each of the other definition's forms against each of ours.
    auto conflictsWithForm = [&](const KWDefSrun& form) {
        if (const AliasedKWDefSrun* o = other.asAliasedKWDef()) {
            if (form.isBaseEqual(other) == TrueSrun || form.isBaseClassConflictingWith(other) == TrueSrun)
                return true;
            for (int i = 0; i < o->count; ++i)
                if (form.isBaseEqual(*o->aliases[i]) == TrueSrun ||
                    form.isBaseClassConflictingWith(*o->aliases[i]) == TrueSrun)
                    return true;
            return false;
        }
        return form.isBaseEqual(other) == TrueSrun || form.isBaseClassConflictingWith(other) == TrueSrun;
    };
    if (conflictsWithForm(*this))
        return TrueSrun;
    for (int i = 0; i < count; ++i)
        if (conflictsWithForm(*aliases[i]))
            return TrueSrun;
    return FalseSrun;
}

void AliasedKWDefSrun::ROMClone(const KWDefSrun* other)
{
    KWDefSrun::ROMClone(other);
    const AliasedKWDefSrun* o = other->asAliasedKWDef();
    if (o == nullptr)
        return;
    for (int i = 0; i < o->count; ++i) {
        aliases[i] = new KWDefSrun;
        aliases[i]->ROMClone(o->aliases[i]);
    }
    count = o->count;
}

void AliasedKWDefSrun::generateString(const KeywordSrun& keyword, HelpBufferSrun& help, BoolSrun flag) const
{
    if (optional == TrueSrun)
        help << '[';
    if (keyword.isEmpty() == TrueSrun) {
        generateOwnString(keyword, help, flag);
        for (int i = 0; i < count; ++i) {
            help << " | ";
            aliases[i]->generateString(keyword, help, flag);
        }
    } else {
        const KWDefSrun* form = this;
        for (int i = 0; i < count && isBaseMatch(keyword) == FalseSrun; ++i)
            if (aliases[i]->isMatch(keyword) == TrueSrun) {
                form = aliases[i];
                break;
            }
        if (form == this)
            generateOwnString(keyword, help, flag);
        else
            form->generateString(keyword, help, flag);
    }
    if (optional == TrueSrun)
        help << ']';
}

void AliasedKWDefSrun::selfCheck() const
{
    KWDefSrun::selfCheck();
    SYS_ASSERT(count >= 0 && count <= MAX_ALIASES_SRUN);
    for (int i = 0; i < count; ++i) {
        SYS_ASSERT(aliases[i] != nullptr);
        aliases[i]->selfCheck();
    }
}

void AliasedKWDefSrun::cleanUp()
{
    KWDefSrun::cleanUp();
    for (int i = 0; i < count; ++i) {
        delete aliases[i];
        aliases[i] = nullptr;
    }
    count = 0;
}

// ---- HeaderDefSrun

BoolSrun HeaderDefSrun::init(const char* text, PTErrorSrun& error)
{
    SYS_ASSERT(text != nullptr);
    BufferStreamSrun stream(text);
    return init(stream, error);
}

BoolSrun HeaderDefSrun::init(BufferStreamSrun& stream, PTErrorSrun& error)
{
    cleanUp();
    if (!stream.isEmpty() && stream.peekChar() == '*') {
        auto* def = new KWDefSrun;
        defs[count++] = def;
        common = TrueSrun;
        if (def->parseKWDef(stream, error) == FalseSrun)
            return FalseSrun;
        if (!stream.isEmpty()) {
            error.init(PT_ILLEGAL_KWDEF_SRUN, stream);
            return FalseSrun;
        }
        return TrueSrun;
    }
    if (stream.isEmpty()) {
        error.init(PT_ILLEGAL_KWDEF_SRUN, stream);
        return FalseSrun;
    }
    while (!stream.isEmpty()) {
        if (count == MAX_KW_IN_HEADER_SRUN) {
            error.init(PT_TOO_MANY_KWDEFS_SRUN, stream);
            return FalseSrun;
        }
        KWDefSrun* def = stream.peekChar() == '(' ? new AliasedKWDefSrun : new KWDefSrun;
        defs[count++] = def;
        if (def->parse(stream, error) == FalseSrun)
            return FalseSrun;
        if (def->isCommonCmd() == TrueSrun) {
            error.init(PT_ILLEGAL_KWDEF_SRUN, stream);
            return FalseSrun;
        }
    }
    return TrueSrun;
}

BoolSrun HeaderDefSrun::isEndVisibleFromLevel(int level) const
{
    for (int i = level; i < count; ++i)
        if (defs[i]->isDefault() == FalseSrun)
            return FalseSrun;
    return TrueSrun;
}

int HeaderDefSrun::minSize() const
{
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (defs[i]->isDefault() == FalseSrun)
            ++n;
    return n;
}

void HeaderDefSrun::selfCheck() const
{
    SYS_ASSERT(count >= 0 && count <= MAX_KW_IN_HEADER_SRUN);
    for (int i = 0; i < count; ++i) {
        SYS_ASSERT(defs[i] != nullptr);
        defs[i]->selfCheck();
    }
}

void HeaderDefSrun::cleanUp()
{
    for (int i = 0; i < count; ++i) {
        delete defs[i];
        defs[i] = nullptr;
    }
    count = 0;
    common = FalseSrun;
}

// ---- CanonicalHeaderDefSrun

CanonicalHeaderDefSrun::CanonicalHeaderDefSrun(const ParseTreeNodeSrun* leafNode) : leaf(leafNode)
{
    SYS_ASSERT(leaf != nullptr);
    const KWDefSrun* reversed[MAX_KW_IN_HEADER_SRUN];
    for (const ParseTreeNodeSrun* n = leaf; n != nullptr && n->getKWDef() != nullptr; n = n->getParent()) {
        SYS_ASSERT(count < MAX_KW_IN_HEADER_SRUN);
        reversed[count++] = n->getKWDef();
    }
    for (int i = 0; i < count; ++i)
        levels[i] = reversed[count - 1 - i];
}

BoolSrun CanonicalHeaderDefSrun::isCommonCmd() const
{
    return asBool(count == 1 && levels[0]->isCommonCmd() == TrueSrun);
}

BoolSrun CanonicalHeaderDefSrun::hasIndefSuffix() const
{
    for (int i = 0; i < count; ++i)
        if (levels[i]->hasIndefSuffix() == TrueSrun)
            return TrueSrun;
    return FalseSrun;
}

void CanonicalHeaderDefSrun::buildCanonicalHeader(HeaderSrun& out, const HeaderSrun& input,
                                                  BoolSrun longForm) const
{
    HeaderSrun result;
    if (input.numKeywords() == 0) {
        for (int i = 0; i < count; ++i) {
            if (longForm == FalseSrun && levels[i]->isDefault() == TrueSrun)
                continue;
            KeywordSrun k;
            k.setTo(*levels[i], 0, longForm);
            result.add(k);
        }
        result.setCommon(isCommonCmd());
        out = result;
        return;
    }
    SYS_ASSERT(count >= input.numKeywords());
    result.setAbsolute(input.isAbsolute());
    result.setQuery(input.isQuery());
    result.setCommon(input.isCommon());
    int cursor = 0;
    for (int i = 0; i < count; ++i) {
        const KeywordSrun* in = input.keyword(cursor);
        if (in != nullptr && levels[i]->isMatch(*in) == TrueSrun) {
            ++cursor;
            // An optional level typed without a suffix says nothing in short form;
            // its keyword is used up all the same, so later levels keep theirs.
            if (longForm == FalseSrun && levels[i]->isDefault() == TrueSrun && in->hasSuffix() == FalseSrun)
                continue;
            KeywordSrun k;
            k.setTo(*in, *levels[i], longForm);
            result.add(k);
        } else if (longForm == FalseSrun) {
            KeywordSrun k;
            k.setTo(*levels[i], 0, FalseSrun);
            result.add(k);
        }
    }
    out = result;
}

void CanonicalHeaderDefSrun::generateString(const HeaderSrun& header, HelpBufferSrun& help, BoolSrun flag) const
{
    const KeywordSrun none;
    for (int i = 0; i < count; ++i) {
        const KeywordSrun* k = header.keyword(i);
        levels[i]->generateString(k != nullptr ? *k : none, help, flag);
    }
}
