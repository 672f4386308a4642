#include "remote/parser/arguments/suffix_dto.h"

#include <cstring>

#include "platform/sys_assert.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/help_buffer_srun.h"

namespace {

struct Prefix {
    const char* text;
    double multiplier;
};

// Tried in this order: the two-letter prefixes come before their first letters.
constexpr Prefix kPrefixes[] = {
    {"EX", 1E18}, {"PE", 1E15}, {"T", 1E12},  {"G", 1E9},   {"MA", 1E6},  {"K", 1E3},
    {"M", 1E-3},  {"U", 1E-6},  {"N", 1E-9},  {"P", 1E-12}, {"F", 1E-15}, {"A", 1E-18},
};

const char kUnrecognizedSuffix[] = "Unrecognized suffix";

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char toUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool isEvent(const DriverMsgSrun& msg) { return msg.getType() != CharMsgSrun && msg.isPMT() == FalseSrun; }

}  // namespace

// ---- SuffixListSrun

void SuffixListSrun::addSuffix(const char* name)
{
    SYS_ASSERT(numSuffixes < MAXNUMOFSUFFIXES_SRUN && "unit list is full");
    SYS_ASSERT(name != nullptr && "unit name missing");
    const size_t length = std::strlen(name);
    SYS_ASSERT(length < static_cast<size_t>(MAXSUFFIXSIZE_SRUN) && "unit name longer than 12 characters");
    char* slot = suffixes[numSuffixes];
    for (size_t i = 0; i < length; ++i)
        slot[i] = toUpper(name[i]);
    slot[length] = '\0';
    if (std::strcmp(slot, "HZ") == 0)
        hzIndex = numSuffixes;
    else if (std::strcmp(slot, "OHM") == 0)
        ohmIndex = numSuffixes;
    ++numSuffixes;
}

int SuffixListSrun::matchSuffix(const char* text) const
{
    SYS_ASSERT(text != nullptr);
    for (int i = 0; i < numSuffixes; ++i)
        if (std::strcmp(suffixes[i], text) == 0)
            return i;
    return -1;
}

const char* SuffixListSrun::fetchSuffix(int index) const
{
    if (index == -1)
        return nullptr;
    SYS_ASSERT(index >= 0 && index < numSuffixes && "unit index outside the list");
    return suffixes[index];
}

void SuffixListSrun::format(int index, DriverSrun* driver, ParseStatusSrun& status) const
{
    SYS_ASSERT(driver != nullptr);
    status.setSuccess();
    const char* name = fetchSuffix(index);
    if (name != nullptr)
        driver->putBuf(name);
}

BoolSrun SuffixListSrun::isSpecial(int index) const
{
    return index != -1 && (index == hzIndex || index == ohmIndex) ? TrueSrun : FalseSrun;
}

void SuffixListSrun::selfCheck() const
{
    SYS_ASSERT(refCount > 0 && "unit list without references");
    SYS_ASSERT(numSuffixes > 0 && numSuffixes <= MAXNUMOFSUFFIXES_SRUN && "unit count out of range");
    for (int i = 0; i < numSuffixes; ++i)
        SYS_ASSERT(std::memchr(suffixes[i], '\0', MAXSUFFIXSIZE_SRUN) != nullptr && "unit name unterminated");
}

void SuffixListSrun::decRefCount()
{
    SYS_ASSERT(refCount > 0);
    if (--refCount == 0)
        delete this;
}

// ---- SuffixDTO

SuffixDTO::SuffixDTO(SuffixListSrun* shared) : list(shared)
{
    SYS_ASSERT(shared != nullptr && "unit list missing");
    shared->selfCheck();
    shared->incRefCount();
}

SuffixDTO::~SuffixDTO() { list->decRefCount(); }

void SuffixDTO::parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix)
{
    SYS_ASSERT(driver != nullptr);
    SYS_ASSERT(suffix == nullptr && "a unit takes no unit of its own");
    driver->skipWhiteSpace();
    status.setSuccess();
    DriverMsgSrun msg = driver->peek();
    if (isEvent(msg)) {
        status.setEvent(msg);
        driver->consumeMsg();
        return;
    }
    if (msg.getType() != CharMsgSrun || !isLetter(msg.getChar())) {
        // No unit: the number stands alone.
        status.setFailure(130, kUnrecognizedSuffix, 0);
        return;
    }

    unitIndex = -1;
    char word[MAXSUFFIXSIZE_SRUN];
    int n = 0;
    for (;;) {
        msg = driver->peek();
        if (msg.getType() != CharMsgSrun || !isLetter(msg.getChar()))
            break;
        driver->consumeMsg();
        if (n == MAXSUFFIXSIZE_SRUN - 1) {
            // A 13th letter: too long, unless an event ends the unit here.
            msg = driver->peek();
            if (isEvent(msg)) {
                status.setEvent(msg);
                driver->consumeMsg();
            } else {
                status.setError(134, "Too many characters in suffix", 0);
            }
            return;
        }
        word[n++] = toUpper(msg.getChar());
    }
    word[n] = '\0';
    if (isEvent(msg)) {
        status.setEvent(msg);
        driver->consumeMsg();
        return;
    }

    int start = 0;
    int index = -1;
    for (; start < n; ++start) {
        index = list->matchSuffix(word + start);
        if (index != -1)
            break;
    }
    if (index == -1) {
        status.setError(130, kUnrecognizedSuffix, 0);
        return;
    }
    if (start == 0) {
        multiplier = 1.0;
    } else if (list->isSpecial(index) == TrueSrun && word[0] == 'M') {
        // MHZ and MOHM mean mega: nobody asks for milli-hertz or milli-ohm.
        multiplier = 1E6;
    } else {
        parseMultiplier(word, start, status);
        if (!status.isSuccess())
            return;
    }
    unitIndex = index;
}

void SuffixDTO::parseMultiplier(char* prefix, int length, ParseStatusSrun& status)
{
    SYS_ASSERT(prefix != nullptr && length >= 0);
    for (const Prefix& p : kPrefixes) {
        if (std::strlen(p.text) == static_cast<size_t>(length) && std::strncmp(p.text, prefix, length) == 0) {
            multiplier = p.multiplier;
            status.setSuccess();
            return;
        }
    }
    status.setError(102, "Invalid Suffix Multiplier", 0);
}

void SuffixDTO::formatMultiplier(DriverSrun* driver, ParseStatusSrun& status)
{
    SYS_ASSERT(driver != nullptr);
    status.setSuccess();
    for (const Prefix& p : kPrefixes) {
        if (p.multiplier == multiplier) {
            if (p.text[1] != '\0')
                driver->putBuf(p.text, 2);
            else
                driver->putChr(p.text[0]);
            return;
        }
    }
}

void SuffixDTO::dtoFormatter(DriverSrun* driver, ParseStatusSrun& status)
{
    SYS_ASSERT(driver != nullptr);
    status.setSuccess();
    // The unit name is lent from the list: keep the object until it is written.
    lockForLentOutput(driver, status);
    if (!status.isSuccess())
        return;
    formatMultiplier(driver, status);
    list->format(unitIndex, driver, status);
}

BoolSrun SuffixDTO::matchSuffix(const char* text) const
{
    SYS_ASSERT(text != nullptr);
    const char* name = getSuffix();
    if (name == nullptr)
        return FalseSrun;
    char upper[MAXSUFFIXSIZE_SRUN];
    int i = 0;
    for (; i < MAXSUFFIXSIZE_SRUN - 1 && text[i] != '\0'; ++i)
        upper[i] = toUpper(text[i]);
    upper[i] = '\0';
    if (text[i] != '\0')
        return FalseSrun;   // longer than any unit
    return std::strcmp(name, upper) == 0 ? TrueSrun : FalseSrun;
}

void SuffixDTO::setSuffixValue(int index)
{
    SYS_ASSERT(index >= -1 && index < list->count() && "unit index outside the list");
    unitIndex = index;
}

void SuffixDTO::errorForParseToPDUS(ErrorCodeSrun& code, const char*& text)
{
    code = 131;
    text = "Invalid characters encountered in suffix";
}

void SuffixDTO::generateHelpString(HelpBufferSrun& help) { help << "<amplitude_unit>"; }

void SuffixDTO::selfCheck() const
{
    SYS_ASSERT(list != nullptr && "unit list missing");
    SYS_ASSERT(unitIndex >= -1 && unitIndex < MAXNUMOFSUFFIXES_SRUN && "unit index out of range");
    list->selfCheck();
}
