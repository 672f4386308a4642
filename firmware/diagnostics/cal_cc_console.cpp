// The calibration-constant store's console commands (kernel shell).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "diagnostics/cal_bank_store.h"
#include "diagnostics/cal_const_ids.h"
#include "diagnostics/cal_const_store.h"
#include "platform/sys_assert.h"
#include "shellSym.h"

namespace {

float cellFloat(uint32_t cell)
{
    float f;
    std::memcpy(&f, &cell, 4);
    return f;
}

// Stores through cc_atStringPut in the constant's own type.
int32_t putAs(const char* name, int32_t type, double value)
{
    switch (type) {
    case CC_TYPE_UWORD: {
        const auto v = static_cast<uint16_t>(static_cast<int32_t>(value));
        return cc_atStringPut(name, &v);
    }
    case CC_TYPE_WORD: {
        const auto v = static_cast<int16_t>(static_cast<int32_t>(value));
        return cc_atStringPut(name, &v);
    }
    case CC_TYPE_LONG: {
        const auto v = static_cast<int32_t>(value);
        return cc_atStringPut(name, &v);
    }
    default: {
        const auto v = static_cast<float>(value);
        return cc_atStringPut(name, &v);
    }
    }
}

// The type of a settable constant; prints why not and gives 0 otherwise.
int32_t settableType(const char* name)
{
    const int32_t id = cc_idForString(name);
    if (id < 0) {
        std::printf("UNKOWN: %s", name != nullptr ? name : "(null)");
        return 0;
    }
    const int32_t type = cc_type(id);
    if (type == CC_TYPE_BLOCK) {
        std::printf("can't do blocks\n");
        return 0;
    }
    if (type < CC_TYPE_UWORD || type > CC_TYPE_FLOAT) {
        std::printf("INVALID\n");
        return 0;
    }
    return type;
}

std::string valueText(int32_t id)
{
    int32_t type = 0;
    const uint32_t cell = cc_atId(id, &type);
    char text[40];
    switch (type) {
    case CC_TYPE_UWORD: std::snprintf(text, sizeof text, "%12d", static_cast<int>(cell >> 16)); break;
    case CC_TYPE_WORD: std::snprintf(text, sizeof text, "%12d", static_cast<int16_t>(cell >> 16)); break;
    case CC_TYPE_LONG: std::snprintf(text, sizeof text, "%12ld", static_cast<long>(static_cast<int32_t>(cell))); break;
    case CC_TYPE_FLOAT: std::snprintf(text, sizeof text, "%#12.5g", static_cast<double>(cellFloat(cell))); break;
    case CC_TYPE_BLOCK: return "   Block\n";
    default: return "INVALID\n";
    }
    return text;
}

}  // namespace

void show_aCC(int32_t id)
{
    const int32_t type = cc_type(id);
    int32_t type_1 = 0;
    const uint32_t cell = cc_atId(id, &type_1);
    SYS_ASSERT(type == type_1);
    std::printf("cc[%5d] in bank %d, type ", static_cast<int>(id), static_cast<int>(cc_getBank(id)));
    const long size = cc_getSize(id);
    switch (type) {
    case CC_TYPE_UWORD: std::printf("unsigned int (%3ld bytes): %d\n", size, static_cast<int>(cell >> 16)); break;
    case CC_TYPE_WORD: std::printf("  signed int (%3ld bytes): %d\n", size, static_cast<int16_t>(cell >> 16)); break;
    case CC_TYPE_LONG: std::printf(" signed long (%3ld bytes): %ld\n", size, static_cast<long>(static_cast<int32_t>(cell))); break;
    case CC_TYPE_FLOAT: std::printf("       float (%3ld bytes): %f\n", size, static_cast<double>(cellFloat(cell))); break;
    case CC_TYPE_BLOCK: std::printf("       block (%3ld bytes): %p\n", size, cc_blockAddress(id)); break;
    default: std::printf("INVALID\n"); break;
    }
}

void showCC(int32_t id)
{
    if (id >= 0) {
        show_aCC(id);
        return;
    }
    for (int32_t k = 0; k < CC_CONSTANT_COUNT; ++k)
        show_aCC(k);
}

void showCCat(const char* name)
{
    const int32_t id = cc_idForString(name);
    if (id < 0) {
        std::printf("UNKOWN: %s", name != nullptr ? name : "(null)");
        return;
    }
    int32_t type = 0;
    const uint32_t cell = cc_atId(id, &type);
    switch (type) {
    case CC_TYPE_UWORD: std::printf("%d\n", static_cast<int>(cell >> 16)); break;
    case CC_TYPE_WORD: std::printf("%d\n", static_cast<int16_t>(cell >> 16)); break;
    case CC_TYPE_LONG: std::printf("%ld\n", static_cast<long>(static_cast<int32_t>(cell))); break;
    case CC_TYPE_FLOAT: std::printf("%f\n", static_cast<double>(cellFloat(cell))); break;
    case CC_TYPE_BLOCK: std::printf("%p\n", cc_blockAddress(id)); break;
    default: std::printf("INVALID\n"); break;
    }
}

int32_t setCCat(const char* name, int32_t value)
{
    const int32_t type = settableType(name);
    return type == 0 ? 0 : putAs(name, type, value);
}

int32_t setFloatCCat(const char* name, double value)
{
    const int32_t type = settableType(name);
    return type == 0 ? 0 : putAs(name, type, type == CC_TYPE_FLOAT ? value : std::trunc(value));
}

int32_t setFloatCCatDigits(const char* name, int32_t whole, int32_t digits)
{
    double value = whole;
    if (digits > 0) {
        const std::string d = std::to_string(digits);
        value += std::stod("0." + d);
    }
    return setFloatCCat(name, value);
}

void show_aCCstat(int32_t id)
{
    const std::string text = valueText(id);
    int32_t count = 0;
    float minimum = 0, mean = 0, maximum = 0;
    const int32_t type = cc_type(id);
    if (type != CC_TYPE_BLOCK && type != CC_TYPE_NONE)
        cc_statQuery(id, &count, &minimum, &mean, &maximum);
    if (count == 0)
        std::printf("[%4d] %s no stats\n", static_cast<int>(id), text.c_str());
    else
        std::printf("[%4d] %s  %#12.5g [ %-12.5g %12.5g]  %d\n", static_cast<int>(id), text.c_str(),
                    static_cast<double>(mean), static_cast<double>(minimum), static_cast<double>(maximum),
                    static_cast<int>(count));
}

void showCCstat(int32_t id)
{
    if (id >= 0) {
        show_aCCstat(id);
        return;
    }
    for (int32_t k = 0; k < CC_CONSTANT_COUNT; ++k)
        show_aCCstat(k);
}

void showCCstatAtString(const char* pattern)
{
    if (pattern == nullptr || pattern[0] == '\0') {
        std::printf("String argument required\n");
        return;
    }
    static const char* const kHeader1 =
        "     Constant Name              index       Current         Mean  [ Min                  Max ]  Count";
    static const char* const kHeader2 =
        "-------------------------------|------|-------------|-------------|-------------|------------|---------";
    int matches = 0;
    for (int32_t id = 0; id < CC_CONSTANT_COUNT; ++id) {
        const char* name = cc_nameOf(id);
        if (std::strstr(name, pattern) == nullptr)
            continue;
        if (matches++ % 16 == 0)
            std::printf("%s\n%s\n", kHeader1, kHeader2);
        std::printf("%-30s  ", name);
        show_aCCstat(id);
    }
}

void showCCstring(const char* pattern) { showCCstatAtString(pattern); }

SHELL_FUNC(show_aCC);
SHELL_FUNC(showCC);
SHELL_FUNC(showCCat);
SHELL_FUNC(setCCat);
SHELL_FUNC(setFloatCCat);
SHELL_FUNC(setFloatCCatDigits);
SHELL_FUNC(show_aCCstat);
SHELL_FUNC(showCCstat);
SHELL_FUNC(showCCstatAtString);
SHELL_FUNC(showCCstring);
