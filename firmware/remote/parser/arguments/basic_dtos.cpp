#include "remote/parser/arguments/basic_dtos.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/sys_assert.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/enum_list_srun.h"
#include "remote/parser/help_buffer_srun.h"
#include "remote/parser/driver_srun.h"

namespace {

char upperOf(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The short form: the leading part before the first lower-case letter, then any
// trailing digits of the definition ("MEAS1" stays whole).
std::string shortForm(const std::string& def)
{
    size_t k = 0;
    while (k < def.size() && !std::islower(static_cast<unsigned char>(def[k])))
        ++k;
    return def.substr(0, k);
}

std::string upperString(const std::string& s)
{
    std::string u = s;
    for (char& c : u)
        c = upperOf(c);
    return u;
}

bool sameIgnoringCase(const std::string& def, const char* input)
{
    size_t n = std::strlen(input);
    if (n != def.size())
        return false;
    for (size_t i = 0; i < n; ++i) {
        char d = def[i] == '?' && i + 1 == n ? '0' : upperOf(def[i]);
        if (d != upperOf(input[i]))
            return false;
    }
    return true;
}

}  // namespace

void TextFormDTO::parse(DriverSrun*, ParseStatusSrun&, SuffixDTO*)
{
    // These kinds are built from a unit's text by the command processor.
    SYS_ASSERT(false && "argument kind is not read through a driver");
}

void TextFormDTO::errorForParseToPDUS(ErrorCodeSrun& code, const char*& text)
{
    code = 101;
    text = "Unexpected character found";
}

void TextFormDTO::generateHelpString(HelpBufferSrun& help)
{
    std::string text;
    format(text);
    help << text.c_str();
}

void TextFormDTO::dtoFormatter(DriverSrun* driver, ParseStatusSrun& status)
{
    std::string text;
    format(text);
    driver->putBufCopy(text.data(), static_cast<int32_t>(text.size()));
    // A copy went out: nothing to wait for.
    outputComplete();
    status.setSuccess();
}

StringBufDTO::StringBufDTO(const char* text, int32_t length) : capacity(length), growable(true)
{
    setValue(text, length);
}

void StringBufDTO::setValue(const char* value, int32_t length, int, int)
{
    if (value == nullptr || length < 0)
        length = 0;
    if (!growable && length > capacity)
        length = capacity;
    text.assign(value != nullptr ? value : "", static_cast<size_t>(length));
    if (growable && length > capacity)
        capacity = length;
}

void StringBufDTO::format(std::string& out) const
{
    out += '"';
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

BlockDTO::BlockDTO(const char* data, int32_t capacity, int, int) : capacity(capacity)
{
    if (data != nullptr && capacity > 0)
        bytes.assign(data, static_cast<size_t>(capacity));
}

void BlockDTO::setValue(const char* value, int32_t length, int, int)
{
    if (value == nullptr || length < 0)
        length = 0;
    bytes.assign(value != nullptr ? value : "", static_cast<size_t>(length));
    if (length > capacity)
        capacity = length;
}

void BlockDTO::format(std::string& out) const
{
    std::string count = std::to_string(bytes.size());
    out += '#';
    out += static_cast<char>('0' + count.size());
    out += count;
    out += bytes;
}

EnumDTO::EnumDTO(const char* keyword) : list(nullptr)
{
    ownList = new EnumListSrun;
    if (keyword != nullptr)
        ownList->addEnum(keyword);
    list = ownList;
}

EnumDTO::EnumDTO(const EnumListSrun* shared) : list(shared) {}

EnumDTO::~EnumDTO() { delete ownList; }

bool EnumDTO::keywordMatches(const char* def, const char* input)
{
    if (def == nullptr || input == nullptr || input[0] == '\0')
        return false;
    std::string d(def);
    if (sameIgnoringCase(d, input))
        return true;
    std::string s = shortForm(d);
    return !s.empty() && s.size() < d.size() && sameIgnoringCase(s, input);
}

void EnumDTO::setValue(const char* keyword, ParseStatusSrun& status)
{
    if (list == nullptr) {   // any keyword
        value = keyword != nullptr ? keyword : "";
        status.setSuccess();
        return;
    }
    for (int i = 0; i < list->count(); ++i) {
        if (keywordMatches(list->keyword(i), keyword)) {
            // A list keyword ending in "?" takes the given keyword's digit 0.
            std::string def = list->keyword(i);
            if (!def.empty() && def.back() == '?')
                def.back() = '0';
            value = def;
            if (keyword != nullptr && std::strlen(keyword) == def.size() &&
                upperString(keyword) == upperString(def))
                value = keyword;   // a full value given (responses keep their case)
            status.setSuccess();
            return;
        }
    }
    status.setError(224, nullptr, 0);
}

void EnumDTO::getLongValue(char* buffer, int32_t size) const
{
    if (buffer == nullptr || size <= 0)
        return;
    std::string u = upperString(value);
    std::snprintf(buffer, static_cast<size_t>(size), "%s", u.c_str());
}

bool EnumDTO::isMatch(const char* keyword) const
{
    return !value.empty() && keywordMatches(value.c_str(), keyword);
}

void EnumDTO::format(std::string& out) const
{
    std::string s = shortForm(value);
    out += s.empty() ? value : s;
}

