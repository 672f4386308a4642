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
#include "remote/parser/help_buffer_srun.h"
#include "remote/parser/driver_srun.h"

namespace {

template <typename T>
T saturate(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    if (v <= static_cast<double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    return static_cast<T>(std::llround(v));
}

char upperOf(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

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

int32_t NrfDTO::getLongValue() const { return saturate<int32_t>(value); }

int64_t NrfDTO::getLongLongValue() const { return saturate<int64_t>(value); }

void NrfDTO::errorForParseToPDUS(ErrorCodeSrun& code, const char*& text)
{
    code = 121;
    text = "Unexpected input following numeric data";
}

void NrfDTO::format(std::string& out) const
{
    char text[64];
    if (std::isnan(value)) {
        out += "9.91E+37";   // not a number in the remote form
        return;
    }
    if (outputForm == NR1)
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(getLongLongValue()));
    else if (outputForm == NR2)
        std::snprintf(text, sizeof text, "%.6f", value);
    else
        std::snprintf(text, sizeof text, "%.7E", value);
    out += text;
}

bool NumericDTO::parse(const std::string& text)
{
    if (text.size() >= 3 && text[0] == '#') {
        int radix = 0;
        switch (upperOf(text[1])) {
        case 'H': radix = 16; break;
        case 'Q': radix = 8; break;
        case 'B': radix = 2; break;
        default: return false;
        }
        errno = 0;
        char* end = nullptr;
        unsigned long long v = std::strtoull(text.c_str() + 2, &end, radix);
        if (end == text.c_str() + 2 || *end != '\0' || errno != 0 || v > 0xFFFFFFFFULL)
            return false;
        value = static_cast<double>(v);
        outputForm = NR1;
        return true;
    }
    // Decimal: sign, digits with one optional point, optional exponent.
    size_t k = 0;
    if (k < text.size() && (text[k] == '+' || text[k] == '-'))
        ++k;
    size_t digits = 0;
    bool point = false;
    while (k < text.size() && (std::isdigit(static_cast<unsigned char>(text[k])) || (text[k] == '.' && !point))) {
        if (text[k] == '.')
            point = true;
        else
            ++digits;
        ++k;
    }
    if (digits == 0)
        return false;
    bool exponent = false;
    if (k < text.size() && (text[k] == 'e' || text[k] == 'E')) {
        exponent = true;
        ++k;
        if (k < text.size() && (text[k] == '+' || text[k] == '-'))
            ++k;
        size_t expDigits = 0;
        while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) {
            ++k;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    if (k != text.size())
        return false;
    double v = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(v))
        return false;
    value = v;
    outputForm = (point || exponent) ? NR3 : NR1;
    return true;
}

void NonDecimalDTO::format(std::string& out) const
{
    char text[48];
    if (radix == 16) {
        std::snprintf(text, sizeof text, "#H%X", bits);
    } else if (radix == 8) {
        std::snprintf(text, sizeof text, "#Q%o", bits);
    } else {
        std::string b;
        uint32_t v = bits;
        do {
            b.insert(b.begin(), static_cast<char>('0' + (v & 1)));
            v >>= 1;
        } while (v != 0);
        std::snprintf(text, sizeof text, "#B%s", b.c_str());
    }
    out += text;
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
