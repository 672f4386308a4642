#include "remote/parser/header_srun.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sys_assert.h"
#include "remote/parser/arguments/dto_base.h"
#include "remote/parser/buffer_stream_srun.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/kw_def_srun.h"

namespace {

constexpr ErrorCodeSrun kIllegalHeaderCode = 102;
constexpr ErrorCodeSrun kCharacterDataCode = 104;
constexpr ErrorCodeSrun kHeaderSeparatorCode = 110;
constexpr ErrorCodeSrun kTooLongCode = 112;
constexpr ErrorCodeSrun kSuffixErrorCode = 114;
constexpr ErrorCodeSrun kCharacterDataTooLongCode = 144;

const char* const kIllegalHeader = "Illegal header";
const char* const kIllegalLeadingInKeyword = "Illegal leading character in keyword";
const char* const kIllegalCharInKeyword = "Illegal character in keyword";
// The limit is MAXKWSIZE_SRUN; the texts are those the instrument always gave.
const char* const kKeywordTooLong = "Keyword exceeds 12 characters";
const char* const kSuffixTooLong = "Suffix too long";
const char* const kEnumTooLong = "Exceeds 12 characters";
const char* const kUnrecognizedData = "Unrecognized character data";
const char* const kHeaderTooLong = "Command header too long";
const char* const kIllegalLeading = "Illegal leading character";
const char* const kIllegalCharInHeader = "Illegal character in header";
const char* const kTrailingColon = "Illegal trailing colon on header";
const char* const kCommonColons = "Colons are not allowed in common commands";
const char* const kTooManyKeywords = "Too many keywords in header";

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char toUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool isKeywordChar(char c) { return isLetter(c) || isDigit(c) || c == '_' || c == '*'; }

// A message that is neither data nor a terminator: a driver event for the status.
bool isEvent(const DriverMsgSrun& msg) { return msg.getType() != CharMsgSrun && msg.isPMT() == FalseSrun; }

// One more character of a keyword being read into text[0..n); false, with the
// error set, for a character no keyword holds or a keyword already full.
bool takeKeywordChar(char c, char* text, int& n, ParseStatusSrun& status)
{
    if (!isKeywordChar(c)) {
        status.setError(kIllegalHeaderCode, kIllegalCharInKeyword, 0);
        return false;
    }
    if (n == MAXKWSIZE_SRUN) {
        status.setError(kTooLongCode, kKeywordTooLong, 0);
        return false;
    }
    text[n++] = c;
    return true;
}

// The header character set: letters, digits, "*", ":", "?" and "_".
constexpr uint8_t kHeaderCharacters = CC_ALPHA_SRUN | CC_DIGIT_SRUN | CC_HEADER_SRUN;

}  // namespace

// ---- KeywordSrun

KeywordSrun::KeywordSrun(const char* text, uint32_t n)
{
    setText(text, text != nullptr ? static_cast<int>(std::strlen(text)) : 0);
    if (n != 0)
        setSuffix(n);
}

void KeywordSrun::setText(const char* text, int length)
{
    int n = 0;
    for (; text != nullptr && n < length && n < MAXKWSIZE_SRUN; ++n)
        kwstore[n] = toUpper(text[n]);
    kwstore[n] = '\0';
}

int KeywordSrun::length() const { return static_cast<int>(std::strlen(kwstore)); }

void KeywordSrun::clear()
{
    kwstore[0] = '\0';
    setDefaultSuffix();
    isSystemCreated = TrueSrun;
}

void KeywordSrun::setSuffix(uint32_t n)
{
    suffix = n;
    suffixPresent = n != 0 ? TrueSrun : FalseSrun;
}

void KeywordSrun::setDefaultSuffix()
{
    suffix = 1;
    suffixPresent = FalseSrun;
}

void KeywordSrun::parse(const char* text, int length, ParseStatusSrun& status)
{
    SYS_ASSERT(text != nullptr && length >= 0);
    int nameLength = length;
    while (nameLength > 0 && isDigit(text[nameLength - 1]))
        --nameLength;
    const int digits = length - nameLength;
    if (digits > MAX_SUFFIX_DIGITS_SRUN) {
        status.setError(kTooLongCode, kSuffixTooLong, 0);
        return;
    }
    if (nameLength > MAXKWSIZE_SRUN) {
        status.setError(kTooLongCode, kKeywordTooLong, 0);
        return;
    }
    setText(text, nameLength);
    if (digits > 0) {
        uint32_t value = 0;
        for (int i = nameLength; i < length; ++i)
            value = value * 10 + static_cast<uint32_t>(text[i] - '0');
        suffix = value;
        suffixPresent = TrueSrun;
    } else {
        setDefaultSuffix();
    }
    isSystemCreated = FalseSrun;
    status.setSuccess();
}

void KeywordSrun::parse(BufferStreamSrun& stream, ParseStatusSrun& status)
{
    if (stream.isEmpty() || stream.peekChar() == ':') {
        status.setError(kIllegalHeaderCode, kIllegalHeader, 0);
        return;
    }
    const char first = stream.peekChar();
    if (!isLetter(first) && first != '*') {
        status.setError(kIllegalHeaderCode, kIllegalLeadingInKeyword, 0);
        return;
    }
    char text[MAXKWSIZE_SRUN + 1];
    int n = 0;
    while (!stream.isEmpty() && stream.peekChar() != ':' && stream.peekChar() != '?')
        if (!takeKeywordChar(stream.getChar(), text, n, status))
            return;
    parse(text, n, status);
}

void KeywordSrun::parse(DriverSrun* driver, ParseStatusSrun& status)
{
    SYS_ASSERT(driver != nullptr);
    DriverMsgSrun msg = driver->peek();
    if (isEvent(msg)) {
        status.setDriverEvent(msg.getType());
        driver->consumeMsg();
        return;
    }
    if (isTerminalMsg(msg) == TrueSrun || msg.isChar(':')) {
        status.setError(kIllegalHeaderCode, kIllegalHeader, 0);
        return;
    }
    if (!isLetter(msg.getChar()) && msg.getChar() != '*') {
        status.setError(kIllegalHeaderCode, kIllegalLeadingInKeyword, 0);
        return;
    }
    char text[MAXKWSIZE_SRUN + 1];
    int n = 0;
    for (;;) {
        msg = driver->peek();
        // An event after the first character ends the keyword and stays in the input.
        if (msg.getType() != CharMsgSrun || isTerminalMsg(msg) == TrueSrun || msg.isChar(':') ||
            msg.isChar('?'))
            break;
        if (!takeKeywordChar(msg.getChar(), text, n, status))
            return;
        driver->consumeMsg();
    }
    parse(text, n, status);
}

void KeywordSrun::parseEnum(DriverSrun* driver, ParseStatusSrun& status)
{
    SYS_ASSERT(driver != nullptr);
    driver->skipWhiteSpace();
    DriverMsgSrun msg = driver->peek();
    if (isEvent(msg)) {
        status.setDriverEvent(msg.getType());
        driver->consumeMsg();
        return;
    }
    if (msg.getType() != CharMsgSrun || !isLetter(msg.getChar())) {
        // Not a word: another argument kind may fit.
        status.setFailure(kCharacterDataCode, kUnrecognizedData, 0);
        return;
    }
    char text[MAXKWSIZE_SRUN + 1];
    int n = 0;
    for (;;) {
        msg = driver->peek();
        if (msg.getType() != CharMsgSrun)
            break;
        const char c = msg.getChar();
        if (!isLetter(c) && !isDigit(c) && c != '_')
            break;
        if (n == MAXKWSIZE_SRUN) {
            status.setError(kCharacterDataTooLongCode, kEnumTooLong, 0);
            return;
        }
        text[n++] = toUpper(c);
        driver->consumeMsg();
    }
    parse(text, n, status);
}

const char* KeywordSrun::getUpperCaseForm(char* buffer, int size) const
{
    SYS_ASSERT(buffer != nullptr);
    int n = suffixPresent == TrueSrun ? std::snprintf(buffer, static_cast<size_t>(size), "%s%u", kwstore, suffix)
                                      : std::snprintf(buffer, static_cast<size_t>(size), "%s", kwstore);
    return n >= 0 && n < size ? buffer : nullptr;
}

void KeywordSrun::setTo(const KWDefSrun& def, uint32_t n, BoolSrun longForm)
{
    char form[MAXKWSIZE_SRUN + 1];
    if (longForm == TrueSrun)
        def.longForm(form, sizeof form);
    else
        def.shortForm(form, sizeof form);
    setText(form, static_cast<int>(std::strlen(form)));
    // Only a keyword that takes a suffix shows one.
    if (n != 0 && (def.hasSuffix() == TrueSrun || def.hasIndefSuffix() == TrueSrun))
        setSuffix(n);
    else
        setDefaultSuffix();
    isSystemCreated = TrueSrun;
}

void KeywordSrun::setTo(const KeywordSrun& other, const KWDefSrun& def, BoolSrun longForm)
{
    setTo(def, 0, longForm);
    // The other keyword's suffix as it is, 0 included (a range check may refuse it).
    if (def.hasSuffix() == TrueSrun || def.hasIndefSuffix() == TrueSrun) {
        suffix = other.suffix;
        suffixPresent = TrueSrun;
    }
    isSystemCreated = other.isSystemCreated;
}

BoolSrun KeywordSrun::isEqualTo(const KeywordSrun& other) const
{
    if (std::strcmp(kwstore, other.kwstore) != 0)
        return FalseSrun;
    if ((suffixPresent == TrueSrun || other.suffixPresent == TrueSrun) && suffix != other.suffix)
        return FalseSrun;
    return TrueSrun;
}

BoolSrun KeywordSrun::isTerminalMsg(const DriverMsgSrun& msg)
{
    return (msg.isPMT() == TrueSrun || msg.isWhiteSpace() == TrueSrun || msg.isChar(';')) ? TrueSrun
                                                                                          : FalseSrun;
}

// ---- HeaderSrun

void HeaderSrun::init()
{
    absolute = query = common = FalseSrun;
    kwCount = 0;
    for (KeywordSrun& k : keywords)
        k.clear();
}

BoolSrun HeaderSrun::isTerminalMsg(const DriverMsgSrun& msg) { return KeywordSrun::isTerminalMsg(msg); }

void HeaderSrun::parse(DriverSrun* driver, ParseStatusSrun& status)
{
    SYS_ASSERT(driver != nullptr);
    init();
    DriverMsgSrun msg = driver->peek();
    if (isEvent(msg)) {
        status.setDriverEvent(msg.getType());
        driver->consumeMsg();
        return;
    }
    if (msg.getType() != CharMsgSrun ||
        !(isLetter(msg.getChar()) || msg.isChar(':') || msg.isChar('*'))) {
        status.setError(kHeaderSeparatorCode, kIllegalLeading, 0);
        return;
    }
    char token[MAX_HEADER_SIZE_SRUN];
    const int32_t n = driver->getBuf(token, MAX_HEADER_SIZE_SRUN, ParserCharacterSetsSrun, kHeaderCharacters,
                                     FalseSrun, TrueSrun);
    if (n >= MAX_HEADER_SIZE_SRUN) {
        status.setError(kTooLongCode, kHeaderTooLong, 0);
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        token[i] = static_cast<char>(token[i] & 0x7F);
    msg = driver->peek();
    if (isEvent(msg)) {
        status.setDriverEvent(msg.getType());
        driver->consumeMsg();
        return;
    }
    if (isTerminalMsg(msg) == FalseSrun) {
        status.setError(kHeaderSeparatorCode, kIllegalCharInHeader, 0);
        return;
    }
    parseToken(token, n, status);
}

int HeaderSrun::parse(const char* text, int length, ParseStatusSrun& status)
{
    SYS_ASSERT(text != nullptr && length >= 0);
    init();
    if (length == 0 || !(isLetter(text[0]) || text[0] == ':' || text[0] == '*')) {
        status.setError(kHeaderSeparatorCode, kIllegalLeading, 0);
        return 0;
    }
    int n = 0;
    while (n < length && (ParserCharacterSetsSrun[static_cast<uint8_t>(text[n])] & kHeaderCharacters) != 0)
        ++n;
    if (n >= MAX_HEADER_SIZE_SRUN) {
        status.setError(kTooLongCode, kHeaderTooLong, 0);
        return 0;
    }
    const char next = n < length ? text[n] : '\n';
    if (!(next == ';' || next == '\n' || (ParserCharacterSetsSrun[static_cast<uint8_t>(next)] & CC_WHITE_SRUN) != 0)) {
        status.setError(kHeaderSeparatorCode, kIllegalCharInHeader, 0);
        return 0;
    }
    char token[MAX_HEADER_SIZE_SRUN];
    for (int i = 0; i < n; ++i)
        token[i] = static_cast<char>(text[i] & 0x7F);
    parseToken(token, n, status);
    return status.state() == ParseStatusSrun::SuccessSrun ? n : 0;
}

void HeaderSrun::parseToken(const char* token, int length, ParseStatusSrun& status)
{
    init();
    BufferStreamSrun stream(token, length);
    if (!stream.isEmpty() && stream.peekChar() == ':') {
        absolute = TrueSrun;
        stream.getChar();
    }
    // A keyword error whose detail names a bad leading character is a header error.
    auto parseKeyword = [&]() {
        KeywordSrun& k = keywords[kwCount];
        k.parse(stream, status);
        if (status.state() != ParseStatusSrun::SuccessSrun) {
            const char* detail = status.secondaryString();
            if (detail != nullptr && std::strcmp(detail, kIllegalLeadingInKeyword) == 0)
                status.setError(kHeaderSeparatorCode, kIllegalCharInHeader, 0);
            return false;
        }
        ++kwCount;
        return true;
    };
    // After the last keyword: "?" and nothing more.
    auto finish = [&]() {
        if (!stream.isEmpty() && stream.peekChar() == '?') {
            stream.getChar();
            query = TrueSrun;
        }
        if (!stream.isEmpty()) {
            status.setError(kHeaderSeparatorCode, kIllegalCharInHeader, 0);
            return;
        }
        status.setSuccess();
    };

    if (!stream.isEmpty() && stream.peekChar() == '*') {
        common = TrueSrun;
        if (!parseKeyword())
            return;
        if (!stream.isEmpty() && stream.peekChar() == ':') {
            status.setError(kHeaderSeparatorCode, kCommonColons, 0);
            return;
        }
        finish();
        return;
    }
    for (;;) {
        if (kwCount == MAX_KW_IN_HEADER_SRUN) {
            status.setError(kHeaderSeparatorCode, kTooManyKeywords, 0);
            return;
        }
        if (!parseKeyword())
            return;
        if (stream.isEmpty() || stream.peekChar() != ':')
            break;
        stream.getChar();
        if (stream.isEmpty()) {
            status.setError(kHeaderSeparatorCode, kTrailingColon, 0);
            return;
        }
    }
    finish();
}

void HeaderSrun::format(DriverSrun* driver) const
{
    SYS_ASSERT(driver != nullptr);
    for (int i = 0; i < kwCount; ++i) {
        if (i > 0 || absolute == TrueSrun)
            driver->putChr(':');
        driver->putBufCopy(keywords[i].text());
        if (keywords[i].hasSuffix() == TrueSrun) {
            char digits[16];
            std::snprintf(digits, sizeof digits, "%u", keywords[i].getSuffix());
            driver->putBufCopy(digits);
        }
    }
}

const char* HeaderSrun::asString(char* buffer, int size) const
{
    SYS_ASSERT(buffer != nullptr && size > 0);
    int pos = 0;
    buffer[0] = '\0';
    for (int i = 0; i < kwCount; ++i) {
        if (i > 0) {
            if (pos + 1 >= size)
                return nullptr;
            buffer[pos++] = ':';
            buffer[pos] = '\0';
        }
        if (keywords[i].getUpperCaseForm(buffer + pos, size - pos) == nullptr)
            return nullptr;
        pos += static_cast<int>(std::strlen(buffer + pos));
    }
    return buffer;
}

void HeaderSrun::merge(const HeaderSrun& parsed)
{
    if (parsed.kwCount == 0)
        return;
    if (kwCount <= 1) {
        *this = parsed;
        return;
    }
    int n = kwCount - 1;
    for (int i = 0; i < parsed.kwCount && n < MAX_KW_IN_HEADER_SRUN; ++i)
        keywords[n++] = parsed.keywords[i];
    SYS_ASSERT(kwCount - 1 + parsed.kwCount <= MAX_KW_IN_HEADER_SRUN);
    kwCount = n;
    query = parsed.query;
    common = parsed.common;
    absolute = TrueSrun;
}

BoolSrun HeaderSrun::hasSuffixes() const
{
    for (int i = 0; i < kwCount; ++i)
        if (keywords[i].hasSuffix() == TrueSrun)
            return TrueSrun;
    return FalseSrun;
}

void HeaderSrun::stripSuffixes()
{
    for (int i = 0; i < kwCount; ++i)
        keywords[i].setDefaultSuffix();
}

void HeaderSrun::addKeyword(const KWDefSrun* def)
{
    SYS_ASSERT(def != nullptr && kwCount < MAX_KW_IN_HEADER_SRUN - 1);
    keywords[kwCount++].setTo(*def, 1, FalseSrun);
}

void HeaderSrun::add(const KeywordSrun& keyword)
{
    SYS_ASSERT(kwCount < MAX_KW_IN_HEADER_SRUN);
    keywords[kwCount++] = keyword;
}

void HeaderSrun::selfCheck() const
{
    SYS_ASSERT(kwCount >= 0 && kwCount <= MAX_KW_IN_HEADER_SRUN);
    SYS_ASSERT(common == FalseSrun || kwCount <= 1);
    for (int i = 0; i < kwCount; ++i)
        SYS_ASSERT(keywords[i].length() <= MAXKWSIZE_SRUN);
}

bool HeaderSrun::selfCheck(ParseStatusSrun& status) const
{
    if (kwCount == 0) {
        status.setError(kEventUndefinedHeader, nullptr, 0);
        return false;
    }
    for (int i = 0; i < kwCount; ++i) {
        const uint32_t s = keywords[i].getSuffix();
        if (s < 1 || s > 99999) {
            status.setError(kSuffixErrorCode, nullptr, 0);
            return false;
        }
    }
    status.setSuccess();
    return true;
}

KeywordSrun* HeaderSrun::keyword(int i) { return i >= 0 && i < kwCount ? &keywords[i] : nullptr; }

const KeywordSrun* HeaderSrun::keyword(int i) const { return i >= 0 && i < kwCount ? &keywords[i] : nullptr; }

int32_t HeaderSrun::suffix(int i) const
{
    const KeywordSrun* k = keyword(i);
    return k != nullptr ? static_cast<int32_t>(k->getSuffix()) : 0;
}
