/*
 * Keeps a fixed table of user-defined labels and their bodies, checks new ones and looks them up.
 * A label passes a character check first, is then parsed as a keyword and must match its own
 * upper-case form. addAlias builds and checks a whole candidate before it touches a slot, and
 * lookups turn their input into the same label form before findSlot compares it. The inUse flags
 * say which slots count, and the table's operations hold the lock while they read or change slots.
 */
#include "remote/parser/alias_srun.h"

#include <cstring>

#include "platform/sys_assert.h"
#include "remote/parser/parse_tree_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "platform/str_utils.h"

namespace {

constexpr ErrorCodeSrun kAliasError = 2270;
constexpr ErrorCodeSrun kIllegalAliasLabel = 2273;
constexpr ErrorCodeSrun kAliasRedefinition = 2277;
constexpr ErrorCodeSrun kAliasNotFound = 2278;
constexpr int kMaxSuffixDigits = 6;

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Holds the table's lock for one operation.
class Hold {
public:
    explicit Hold(SemaphoreSrun& lock) : lock(lock) { lock.lock(); }
    // Releasing in the destructor covers each early return in the table's methods.
    ~Hold() { lock.unlock(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    SemaphoreSrun& lock;
};

}  // namespace

void AliasLabelSrun::verifyLabelSyntax(const char* text, int length, ParseStatusSrun& status) const
{
    SYS_ASSERT(length >= 0 && (text != nullptr || length == 0));
    status.setSuccess();
    // One leading colon is dropped before the length is measured, so ":" alone is reported as
    // empty and "::A" fails on its leading character.
    if (length > 0 && text[0] == ':') {
        ++text;
        --length;
    }
    if (length > MAXKWSIZE_SRUN) {
        status.setError(kIllegalAliasLabel, "Alias label too long", 0);
        return;
    }
    // This test has to come before text[0] is read below.
    if (length == 0) {
        status.setError(kIllegalAliasLabel, "Empty alias label", 0);
        return;
    }
    if (!isLetter(text[0])) {
        status.setError(kIllegalAliasLabel, "Illegal leading character", 0);
        return;
    }
    int digits = 0;
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        if (!isLetter(c) && !isDigit(c) && c != '_') {
            status.setError(kIllegalAliasLabel, "Illegal character data", 0);
            return;
        }
        // Only digits at the end count, because any other character sets the count back to 0:
        // A1234567B ends with 0, while A1234567 ends with 7 and is refused.
        digits = isDigit(c) ? digits + 1 : 0;
    }
    if (digits > kMaxSuffixDigits)
        status.setError(kIllegalAliasLabel, "Suffix too large", 0);
}

void AliasLabelSrun::verifyKwToLabel(const char* text, unsigned length, KeywordSrun& keyword,
                                     ParseStatusSrun& status) const
{
    // The caller must have checked the length already, as initializeTo does through
    // verifyLabelSyntax.
    SYS_ASSERT(length <= static_cast<unsigned>(MAXKWSIZE_SRUN));
    keyword.parse(text, static_cast<int>(length), status);
    if (!status.isSuccess())
        return;
    char form[MAXKWSIZE_SRUN + 16];
    // The lengths are compared as well because strncasecmp looks at no more than length characters
    // and would accept a form that goes on after them.
    if (keyword.getUpperCaseForm(form, sizeof form) == nullptr || std::strlen(form) != length ||
        instfw::strncasecmp(form, text, static_cast<int>(length)) != 0)
        status.setError(kIllegalAliasLabel, nullptr, 0);
}

void AliasLabelSrun::initializeTo(const char* text, int length, ParseStatusSrun& status)
{
    SYS_ASSERT(length >= 0);
    verifyLabelSyntax(text, length, status);
    if (!status.isSuccess())
        return;
    // verifyLabelSyntax dropped the colon only from its own copies of text and length, so it is
    // dropped again here. A label that passed is not empty, so text[0] can be read.
    if (text[0] == ':') {
        ++text;
        --length;
    }
    verifyKwToLabel(text, static_cast<unsigned>(length), *this, status);
}

BoolSrun AliasLabelSrun::checkForConflict(const ParseTreeSrun* tree) const
{
    return tree != nullptr ? tree->checkForConflict(*this) : FalseSrun;
}

void AliasLabelSrun::getString(char* buffer, int size) const
{
    SYS_ASSERT(buffer != nullptr && size > MAXKWSIZE_SRUN);
    SYS_ASSERT(getUpperCaseForm(buffer, size) != nullptr);
}

BoolSrun AliasLabelSrun::isSameLabel(const AliasLabelSrun& other) const
{
    if (std::strcmp(text(), other.text()) != 0 || hasSuffix() != other.hasSuffix())
        return FalseSrun;
    // At this point both labels have a number or neither has, so the numbers are compared only
    // when both exist.
    return hasSuffix() == FalseSrun || getSuffix() == other.getSuffix() ? TrueSrun : FalseSrun;
}

// Only the length is judged, not the content: 256 bytes pass, 257 do not.
void AliasSrun::verifyBodySyntax(const char*, int length, ParseStatusSrun& status) const
{
    SYS_ASSERT(length >= 0);
    if (length > MAX_SIZE_OF_ALIAS_BODY)
        status.setError(kIllegalAliasLabel, "Alias body too long", 0);
    else
        status.setSuccess();
}

void AliasSrun::initializeTo(const char* label, int labelLength, const char* bodyText, int bodyLength,
                             ParseStatusSrun& status)
{
    AliasLabelSrun::initializeTo(label, labelLength, status);
    if (!status.isSuccess())
        return;
    // This check has to come before the copy, since it is what keeps memcpy within body.
    verifyBodySyntax(bodyText, bodyLength, status);
    if (!status.isSuccess())
        return;
    SYS_ASSERT(bodyText != nullptr || bodyLength == 0);
    // An empty body may come with a null pointer, which memcpy must not be given even for zero
    // bytes. Bytes of a longer earlier body stay behind the new one, so readers must go by
    // getBodySize().
    if (bodyLength > 0)
        std::memcpy(body, bodyText, static_cast<size_t>(bodyLength));
    aliasBodySize = bodyLength;
}

void AliasSrun::selfCheck() const
{
    SYS_ASSERT(aliasBodySize >= 0 && aliasBodySize <= MAX_SIZE_OF_ALIAS_BODY);
    AliasLabelSrun::selfCheck();
}

// A slot that was freed still holds its old label, hence the inUse test. addAlias refuses
// duplicates, so the first match is the only one.
int AliasesSrun::findSlot(const AliasLabelSrun& label) const
{
    for (int i = 0; i < MAX_ALIAS_DEFINITIONS_SRUN; ++i)
        if (inUse[i] == TrueSrun && aliases[i].isSameLabel(label) == TrueSrun)
            return i;
    return -1;
}

void AliasesSrun::addAlias(const char* label, int labelLength, const char* bodyText, int bodyLength,
                           const ParseTreeSrun* tree, ParseStatusSrun& status)
{
    SYS_ASSERT(labelLength >= 0);
    // The lock is held from the duplicate search to the store, so two tasks cannot add the same
    // label or take the same slot.
    Hold hold(lock);
    AliasSrun candidate;
    candidate.initializeTo(label, labelLength, bodyText, bodyLength, status);
    if (!status.isSuccess())
        return;
    if (candidate.checkForConflict(tree) == TrueSrun) {
        status.setError(kIllegalAliasLabel, "Label conflicts with predefined keyword", 0);
        return;
    }
    int freeSlot = -1;
    // The search goes on after a free slot is found because the label may sit in a later one: with
    // slot 0 free and the label in slot 3, the result is 2277 and not a second entry.
    for (int i = 0; i < MAX_ALIAS_DEFINITIONS_SRUN; ++i) {
        if (inUse[i] == FalseSrun) {
            if (freeSlot < 0)
                freeSlot = i;
        } else if (aliases[i].isSameLabel(candidate) == TrueSrun) {
            status.setError(kAliasRedefinition, "Duplicate alias labels", 0);
            return;
        }
    }
    if (freeSlot < 0) {
        status.setError(kAliasError, "No more alias definitions allowed", 0);
        return;
    }
    aliases[freeSlot].initializeTo(candidate);
    inUse[freeSlot] = TrueSrun;
}

void AliasesSrun::deleteAlias(const char* label, int labelLength, ParseStatusSrun& status)
{
    SYS_ASSERT(labelLength >= 0);
    Hold hold(lock);
    AliasLabelSrun wanted;
    wanted.initializeTo(label, labelLength, status);
    // A text that breaks the label rules counts as not found, so its 2273 is replaced by 2278
    // below.
    const int slot = status.isSuccess() ? findSlot(wanted) : -1;
    if (slot < 0) {
        status.setError(kAliasNotFound, nullptr, 0);
        return;
    }
    // Only the flag is cleared. Label and body stay in the slot until addAlias copies a new entry
    // over them.
    inUse[slot] = FalseSrun;
    status.setSuccess();
}

void AliasesSrun::deleteAll()
{
    Hold hold(lock);
    for (BoolSrun& used : inUse)
        used = FalseSrun;
}

BoolSrun AliasesSrun::aliasFor(const char* label, int labelLength, AliasSrun& alias)
{
    SYS_ASSERT(labelLength >= 0);
    AliasLabelSrun wanted;
    ParseStatusSrun status;
    wanted.initializeTo(label, labelLength, status);
    if (!status.isSuccess())
        return FalseSrun;
    // Parsing the label uses no shared data, so the lock is taken only now. It is held through the
    // copy, so the caller gets a whole entry that later changes to the table do not affect.
    Hold hold(lock);
    const int slot = findSlot(wanted);
    if (slot < 0)
        return FalseSrun;
    alias.initializeTo(aliases[slot]);
    return TrueSrun;
}

BoolSrun AliasesSrun::aliasFor(const HeaderSrun& header, AliasSrun& alias)
{
    if (header.numKeywords() != 1)
        return FalseSrun;
    AliasLabelSrun wanted;
    // The header's keyword is already parsed, so only the keyword part of the label is assigned
    // and the label rules are not run.
    static_cast<KeywordSrun&>(wanted) = *header.keyword(0);
    Hold hold(lock);
    const int slot = findSlot(wanted);
    if (slot < 0)
        return FalseSrun;
    alias.initializeTo(aliases[slot]);
    return TrueSrun;
}

void AliasesSrun::catalog(AliasLabelSrun* labels, int& count)
{
    SYS_ASSERT(labels != nullptr);
    Hold hold(lock);
    count = 0;
    // The labels are packed, so their index is not the slot number: with slots 0 and 2 in use,
    // labels[0] and labels[1] are filled and count is 2. Only the label part of each entry is
    // copied, not the body.
    for (int i = 0; i < MAX_ALIAS_DEFINITIONS_SRUN; ++i)
        if (inUse[i] == TrueSrun)
            labels[count++].initializeTo(aliases[i]);
}

BoolSrun AliasesSrun::findMatch(const char* label, int labelLength, int& index) const
{
    AliasLabelSrun wanted;
    ParseStatusSrun status;
    wanted.initializeTo(label, labelLength, status);
    // For a text that is no label, index keeps its old value; for a valid label that is not in the
    // table the overload sets it to -1.
    if (!status.isSuccess())
        return FalseSrun;
    return findMatch(wanted, index);
}

BoolSrun AliasesSrun::findMatch(const AliasLabelSrun& label, int& index) const
{
    Hold hold(lock);
    index = findSlot(label);
    return index >= 0 ? TrueSrun : FalseSrun;
}

void AliasesSrun::selfCheck() const
{
    Hold hold(lock);
    // Free slots are checked too; one that was never used has body size 0 and passes.
    for (const AliasSrun& alias : aliases)
        alias.selfCheck();
}
