/*
 * Turns numbers, variants and enumeration ids into display text, and reads such numbers back.
 * GetEngFormat() picks a conversion by type code and passes numbers to the EngFormat() pair, which
 * scale by powers of a thousand and add a prefix letter; ParseEngFormat() uses the same prefix
 * table in reverse. Labels, icons and parameter ids come from constant tables compiled in from the
 * included row files, apart from GetLabel(), which reads string resources.
 */
#include "heskavel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "kernel/resource.h"

namespace {

struct EnumRow {
    int32_t id;
    const char* name;
    const char* text;
    const char* shortText;
    uint32_t icon;
};

const EnumRow kEnumRows[] = {
#include "isdb_enum_rows.inc"
};

// The index is built on the first call and points into the constant table. Id 0 is left out, and
// of rows sharing an id the first one wins; an unknown id gives null.
const EnumRow* enumRow(long id)
{
    static const std::unordered_map<long, const EnumRow*> rows = [] {
        std::unordered_map<long, const EnumRow*> m;
        for (const EnumRow& r : kEnumRows)
            if (r.id != 0) m.emplace(r.id, &r);
        return m;
    }();
    auto it = rows.find(id);
    return it == rows.end() ? nullptr : it->second;
}

// Powers of a thousand from 10^-24 (index 0) to 10^24 (index 16).
const char kPrefixes[] = {'y', 'z', 'a', 'f', 'p', 'n', '\xB5', 'm', 0, 'k', 'M', 'G', 'T', 'P', 'E', 'Z', 'Y'};
// Index of the entry without a prefix. A power p of a thousand has its letter at p + 8, so this
// must move with the table.
constexpr int kUnitPower = 8;

// Keeps one digit after the point: "1.5000" becomes "1.5" and "1.0000" becomes "1.0".
void trimZeros(std::string& s)
{
    const size_t point = s.find('.');
    if (point == std::string::npos) return;
    size_t end = s.size();
    while (end > point + 2 && s[end - 1] == '0') --end;
    s.resize(end);
}

}  // namespace

CString EngFormat(double value)
{
    // Zero has no logarithm, so it must leave before the scaling.
    if (value == 0.0) return CString("0.0");
    std::string out = value < 0 ? "-" : "";
    const double magnitude = std::fabs(value);
    // For 0.00025, log10 / 3 is about -1.2, which floors to -2; the mantissa is then 250 and the
    // result "250.0" with the micro sign.
    int power = static_cast<int>(std::floor(std::log10(magnitude) / 3.0));
    double mantissa = magnitude / std::pow(1000.0, power);
    // log10 may land just beside a power of a thousand
    if (mantissa >= 1000.0) {
        ++power;
        mantissa /= 1000.0;
    } else if (mantissa < 1.0) {
        --power;
        mantissa *= 1000.0;
    }
    char b[64];
    // Below 10^-24 there is no letter left, so the unscaled magnitude is written with an exponent.
    if (power < -kUnitPower) {
        std::snprintf(b, sizeof b, "%5.4e", magnitude);
        return CString((out + b).c_str());
    }
    // Above the last letter the mantissa grows instead: 1e27 reads "1000.0Y".
    if (power > kUnitPower) {
        mantissa = magnitude / std::pow(1000.0, kUnitPower);
        power = kUnitPower;
    }
    std::snprintf(b, sizeof b, mantissa < 10.0 ? "%5.4f" : mantissa < 100.0 ? "%5.3f" : "%5.2f", mantissa);
    std::string number = b;
    trimZeros(number);
    out += number;
    if (const char prefix = kPrefixes[power + kUnitPower]) out += prefix;
    return CString(out.c_str());
}

// A variant of another type than these gives an empty text, without the units.
CString EngFormat(const VARIANT& value, const CString& units)
{
    CString text;
    switch (value.vt) {
    case VT_I2: text.Format("%d%s", value.iVal, static_cast<LPCSTR>(units)); break;
    case VT_I4: text.Format("%d%s", static_cast<int>(value.lVal), static_cast<LPCSTR>(units)); break;
    case VT_R4: text = EngFormat(static_cast<double>(value.fltVal)) + units; break;
    case VT_R8: text = EngFormat(value.dblVal) + units; break;
    case VT_BSTR: text = CString(win32::ansiFromBstr(value.bstrVal).c_str()) + units; break;
    default: break;
    }
    return text;
}

// A value that cannot be converted gives an empty text, and a maxLength of zero or less means no
// limit. VariantChangeType writes to a local variant, so the caller's value stays as it was.
CString GetEngFormat(long& type, VARIANT& value, CString& units, long maxLength)
{
    CString text;
    try {
        switch (type) {
        case 20: case 21: case 29: {
            // Counts and other whole numbers read as integers, as the instrument
            // writes them; one too long for the room keeps the engineering form
            // rather than losing digits.
            VARIANT number;
            VariantInit(&number);
            if (SUCCEEDED(VariantChangeType(&number, &value, 0, VT_I4))) {
                text = EngFormat(number, units);
                // With room for 7 characters and no units, 12345678 is one too long and becomes
                // "12.346M".
                if (maxLength > 0 && text.GetLength() > maxLength)
                    text = EngFormat(static_cast<double>(number.lVal)) + units;
            }
            VariantClear(&number);
            break;
        }
        case 23: case 24: case 30: case 31: {
            VARIANT number;
            VariantInit(&number);
            if (SUCCEEDED(VariantChangeType(&number, &value, 0, VT_R8))) text = EngFormat(number.dblVal) + units;
            VariantClear(&number);
            break;
        }
        case 26:
            if (value.vt == VT_BSTR) text = win32::ansiFromBstr(value.bstrVal).c_str();
            break;
        case 28: {
            VARIANT number;
            VariantInit(&number);
            if (SUCCEEDED(VariantChangeType(&number, &value, 0, VT_I4))) {
                // GetEnumLabel() takes a reference to a long, hence the local copy.
                long id = number.lVal;
                text = GetEnumLabel(id);
            }
            break;
        }
        default: break;
        }
    } catch (...) {
        // Returned as it is, without the cut to maxLength.
        return CString("Error");
    }
    // Cuts from the right, so the units go before the digits.
    if (maxLength > 0 && text.GetLength() > maxLength) text = text.Left(static_cast<int>(maxLength));
    return text;
}

// Returns 0 and leaves value alone when no number is found. "2.5k" stops at k, index 9, and gives
// 2.5 * 1000^(9 - 8) = 2500. Case matters, m being 10^-3 and M 10^6, and whatever follows the
// prefix is ignored.
int ParseEngFormat(const CString& text, double& value)
{
    const char* s = text;
    while (*s == ' ' || *s == '\t') ++s;
    char* end = nullptr;
    double v = std::strtod(s, &end);
    if (end == s) return 0;
    for (int i = 0; i < static_cast<int>(sizeof kPrefixes); ++i) {
        if (kPrefixes[i] != 0 && *end == kPrefixes[i]) {
            v *= std::pow(1000.0, i - kUnitPower);
            break;
        }
    }
    value = v;
    return 1;
}

CString GetLabel(long number)
{
    // The address of a table in this library selects the module whose strings are searched. A
    // number without a string gives an empty text.
    char buffer[512];
    const int n = LoadStringA(win32::moduleOfAddress(reinterpret_cast<const void*>(&kEnumRows)),
                              static_cast<UINT>(number), buffer, static_cast<int>(sizeof buffer));
    return n > 0 ? CString(buffer, n) : CString();
}

CString GetEnumLabel(long& enumId)
{
    const EnumRow* r = enumRow(enumId);
    return r ? CString(r->text) : CString();
}

long GetIconId(long enumId)
{
    const EnumRow* r = enumRow(enumId);
    return r ? static_cast<long>(r->icon) : 0;
}

namespace {

struct ParamRow {
    int32_t id;
    const char* name;
    int elements, shortLabel, longLabel, flags;
};

const ParamRow kParamRows[] = {
#include "isdb_param_rows.inc"
};

// Returns 0 for an unknown name; rows without a name are skipped because strcmp needs a string.
long paramId(const char* name)
{
    for (const ParamRow& r : kParamRows)
        if (r.name && std::strcmp(r.name, name) == 0) return r.id;
    return 0;
}

}  // namespace

long heskavel::GetParamDigitsRightOfRadix(long id)
{
    // The table is searched once, on the first call. The test for 0 below keeps id 0 from matching
    // a name that was not found.
    static const long delayPosition = paramId("horzCmdr_mainDTrigPosition");
    return id != 0 && id == delayPosition ? 11 : 4;
}
