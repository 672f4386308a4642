/*
 * Turns parameter records into display text. ValueText picks the formatter by record kind and
 * passes the value, its units and the maximum length m. Integers stay decimal until their digits
 * exceed m, then go through FormatDouble, which scales by a prefix and spends what is left of m on
 * decimals. Enumerations and strings ignore m.
 */
#include "value_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "isdb_dictionary.h"

namespace osv {

namespace {

struct Prefix {
    char symbol[4];
    char name[12];
    double threshold;
    double scale;
};

// Must stay sorted from largest to smallest: FormatDouble takes the threshold of the entry before
// as the upper bound of each range. It starts at index 1, so the first entry serves as a bound
// only.
const Prefix kPrefixes[17] = {
    {"Y", "yotta", 1e24, 1e-24}, {"Z", "zetta", 1e21, 1e-21}, {"E", "exa", 1e18, 1e-18},
    {"P", "peta", 1e15, 1e-15},  {"T", "tera", 1e12, 1e-12},  {"G", "giga", 1e9, 1e-9},
    {"M", "mega", 1e6, 1e-6},    {"k", "kilo", 1e3, 1e-3},    {"", "", 1.0, 1.0},
    {"m", "milli", 1e-3, 1e3},   {"\xB5", "micro", 1e-6, 1e6}, {"n", "nano", 1e-9, 1e9},
    {"p", "pico", 1e-12, 1e12},  {"f", "femto", 1e-15, 1e15}, {"a", "atto", 1e-18, 1e18},
    {"z", "zepto", 1e-21, 1e21}, {"y", "yocto", 1e-24, 1e24},
};

// The field may lack a terminator. The result points into copy and lives as long as that buffer.
const char* units(const char (&field)[kParamUnitsSize], char (&copy)[kParamUnitsSize + 1])
{
    std::memcpy(copy, field, kParamUnitsSize);
    copy[kParamUnitsSize] = 0;
    return copy;
}

}  // namespace

std::string FormatDouble(double v, const std::string& u, long m)
{
    if (v == 0) return "0.0" + u;
    if (v > 9.8e37) return "\xB2" + u;
    if (v < -9.8e37) return "-\xB2" + u;
    if (std::fabs(v) < 1e-25) return "0.0" + u;

    const bool negative = v < 0;
    v = std::fabs(v);
    std::string prefix;
    for (int i = 1; i < 17; ++i) {
        // The factor lets a value just below a threshold keep the larger unit: 0.999991 V becomes
        // ".99999V" and not a figure in mV.
        if (v < kPrefixes[i - 1].threshold && v >= kPrefixes[i].threshold * 0.99999) {
            v *= kPrefixes[i].scale;
            prefix = kPrefixes[i].symbol;
            break;
        }
    }
    const long digits = static_cast<long>(std::log10(v) + 1);
    const std::string b = prefix + u;
    const long sign = negative ? 1 : 0;
    const long blen = static_cast<long>(b.size());
    // With enough room the number gets five digits, otherwise what m leaves after digits, sign,
    // point and suffix. 123.456 with "MHz" gets 5 - 3 = 2 decimals at m = 25, 8 - 3 - 3 - 1 = 1 at
    // m = 8, and none at m = 6.
    long decimals = m >= blen + sign + 6 ? 5 - digits : m - blen - digits - sign - 1;
    if (decimals < 0) decimals = 0;

    // The digits rounded to that many decimals, split at the point; a value below
    // one has no digit before it.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(decimals), v);
    std::string all = buf;
    const size_t dot = all.find('.');
    std::string before = all.substr(0, dot);
    std::string after = dot == std::string::npos ? std::string() : all.substr(dot + 1);
    if (before == "0") before.clear();
    std::string a = (negative ? "-" : "") + before;
    // The point is added only if it and one decimal fit into m.
    if (static_cast<long>(a.size()) + blen + 2 <= m) {
        while (after.size() > 1 && after.back() == '0') after.pop_back();
        if (!after.empty()) a += "." + after;
    }
    return a + b;
}

namespace {

// Counts digits without units. Zero and negative values are not measured and stay decimal.
template <class Int>
bool tooLong(Int v, long m)
{
    if (v <= 0) return false;
    return static_cast<long>(std::floor(std::log10(static_cast<double>(v)))) + 1 > m;
}

}  // namespace

std::string FormatLong(int32_t v, const std::string& u, long m)
{
    if (tooLong(v, m)) return FormatDouble(v, u, m);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(v));
    return buf + u;
}

std::string FormatLongLong(int64_t v, const std::string& u, long m)
{
    if (tooLong(v, m)) return FormatDouble(static_cast<double>(v), u, m);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    return buf + u;
}

std::string ValueText(const ParamInfoRecord& r, long m, bool shortForm)
{
    char u[kParamUnitsSize + 1];
    switch (r.type) {
    case PARAM_RECORD_SHORT: return FormatLong(r.shortInfo.value, units(r.shortInfo.units, u), m);
    case PARAM_RECORD_LONG: return FormatLong(r.longInfo.value, units(r.longInfo.units, u), m);
    case PARAM_RECORD_LONG_LIST: return FormatLong(r.longList.value, units(r.longList.units, u), m);
    case PARAM_RECORD_FLOAT: return FormatDouble(r.floatInfo.value, units(r.floatInfo.units, u), m);
    case PARAM_RECORD_DOUBLE: return FormatDouble(r.doubleInfo.value, units(r.doubleInfo.units, u), m);
    case PARAM_RECORD_FLOAT_LIST: return FormatDouble(r.floatList.value, units(r.floatList.units, u), m);
    case PARAM_RECORD_DOUBLE_LIST: return FormatDouble(r.doubleList.value, units(r.doubleList.units, u), m);
    case PARAM_RECORD_LONG_LONG: return FormatLongLong(r.longLongInfo.value, units(r.longLongInfo.units, u), m);
    case PARAM_RECORD_ENUM:
        return shortForm ? isdbDictionary().enumShortText(r.enumInfo.value) : isdbDictionary().enumText(r.enumInfo.value);
    case PARAM_RECORD_STRING: return std::string(r.text, strnlen(r.text, sizeof r.text));
    default: return "";
    }
}

}  // namespace osv
