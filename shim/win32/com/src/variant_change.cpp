// VariantChangeType: every source goes through one of four forms (an exact
// integer, a double, a decimal, a text) before it becomes the target type. The
// result is built apart and put in place only when the whole change succeeded.
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/errors.h"
#include "com/dispatch.h"
#include "com/oleauto.h"
#include "variant_internal.h"

namespace {

using u128 = unsigned __int128;
// The largest mantissa a DECIMAL can hold, 79228162514264337593543950335, which has 29 digits.
constexpr u128 kMax96 = (u128(1) << 96) - 1;

// A decimal value: (sign ? -1 : 1) * mant / 10^scale.
struct Dec {
    u128 mant = 0;
    // parseDec delivers 0 to 28 here, the range a DECIMAL allows.
    int scale = 0;
    bool neg = false;
};

Dec fromDecimal(const DECIMAL& d)
{
    // Hi32 is widened before the shift; in its own 32 bits it would be shifted out.
    return {u128(d.Hi32) << 64 | d.Lo64, d.scale, (d.sign & DECIMAL_NEG) != 0};
}

// Expects a mantissa of at most 96 bits, as parseDec ensures; the casts would drop anything above
// that.
DECIMAL toDecimal(const Dec& v)
{
    DECIMAL d{};
    d.scale = static_cast<BYTE>(v.scale);
    d.sign = v.neg ? DECIMAL_NEG : 0;
    d.Hi32 = static_cast<ULONG>(v.mant >> 64);
    d.Lo64 = static_cast<ULONGLONG>(v.mant);
    return d;
}

// Drops one decimal digit, rounding half to even.
u128 dropDigit(u128 m)
{
    u128 q = m / 10;
    unsigned r = static_cast<unsigned>(m % 10);
    // A tie goes to the even neighbour: 125 becomes 12, 135 becomes 14, and 126 becomes 13.
    if (r > 5 || (r == 5 && (q & 1))) ++q;
    return q;
}

// The integer part, rounded half to even; false when it does not fit 64 bits.
bool roundToInteger(const Dec& v, long long& out)
{
    // p becomes 10 to the power of the scale, so that q is the integer part and r the fraction in
    // units of 1/p.
    u128 p = 1;
    for (int s = 0; s < v.scale; ++s) p *= 10;
    u128 q = v.mant / p;
    u128 r = v.mant % p;
    // For 2.5 the mantissa is 25 and p is 10, so q is 2 and r is 5: an exact tie with an even q,
    // which stays 2. In the same way 3.5 becomes 4.
    if (v.scale > 0 && (r * 2 > p || (r * 2 == p && (q & 1)))) ++q;
    constexpr u128 kLimit = u128(1) << 63;
    // The magnitude 2^63 fits only as a negative number.
    if (q > kLimit || (!v.neg && q == kLimit)) return false;
    // Subtracting one before the negation and again after it reaches -2^63 without overflowing on
    // the way. It also works for a negative zero: q - 1 wraps to all ones, is cast to -1, and the
    // result is 0.
    out = v.neg ? -static_cast<long long>(q - 1) - 1 : static_cast<long long>(q);
    return true;
}

double decToDouble(const Dec& v)
{
    // The divisions run in long double, and the value is narrowed to double only at the end.
    long double x = static_cast<long double>(v.mant);
    for (int i = 0; i < v.scale; ++i) x /= 10;
    return static_cast<double>(v.neg ? -x : x);
}

// Reads a decimal number text: spaces, sign, digits, '.', digits, exponent, spaces.
// False when it is not a number; overflow set when it is too large for 96 bits.
bool parseDec(std::u16string_view t, Dec& out, bool& overflow)
{
    // Overflow is reported with a true result, because the text is still a number; callers must
    // test both, and out is not set in that case.
    overflow = false;
    size_t i = 0;
    auto space = [&] {
        while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    };
    space();
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
    std::string digits;
    // The number of digits before the point, or -1 while none was seen. A second point ends the
    // loop, and the text then fails the end test below.
    int pointPos = -1;
    size_t start = i;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9')
            digits.push_back(static_cast<char>(t[i]));
        else if (t[i] == '.' && pointPos < 0)
            pointPos = static_cast<int>(digits.size());
        else
            break;
    }
    // Rejects texts without a digit, such as "", "-" and ".".
    if (digits.empty() || i == start) return false;
    long exp = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool eneg = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) eneg = t[i++] == '-';
        size_t estart = i;
        // The exponent stops growing once it reaches 100000, so it can't overflow, but the
        // remaining digits are still consumed.
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
            if (exp < 100000) exp = exp * 10 + (t[i] - '0');
        // An 'e' must be followed by at least one digit: "1e" is not a number.
        if (i == estart) return false;
        if (eneg) exp = -exp;
    }
    space();
    if (i != t.size()) return false;
    // The count of fractional digits less the exponent. "12.50e1" has digits 1250 and two
    // decimals, so the scale is 1 and the value 125.0. It is negative when zeros have to be added,
    // as in "12e2".
    long scale = (pointPos < 0 ? 0 : static_cast<long>(digits.size()) - pointPos) - exp;
    // Leading zeros must not count against the 29-digit limit. A text of zeros alone is zero
    // whatever its exponent, and keeps its sign.
    size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        out = {0, 0, neg};
        return true;
    }
    digits.erase(0, first);
    // Too many digits for 96 bits: round off fractional digits, else overflow.
    while (scale > 28 || digits.size() > 29) {
        // No fractional digit is left to give up, so the number is too large.
        if (scale <= 0) {
            overflow = true;
            return true;
        }
        char dropped = digits.back();
        digits.pop_back();
        --scale;
        // Every digit was rounded away, as with "1e-40", which becomes zero.
        if (digits.empty()) {
            out = {0, 0, neg};
            return true;
        }
        // The dropped digit rounds half to even, with the carry moving left by hand: 199 rounded
        // up becomes 200.
        bool up = dropped > '5' || (dropped == '5' && (digits.back() - '0') % 2 == 1);
        for (int k = static_cast<int>(digits.size()) - 1; up && k >= 0; --k) {
            if (digits[k] == '9') {
                digits[k] = '0';
            } else {
                ++digits[k];
                up = false;
            }
        }
        // The carry ran off the front: 99 rounded up has become 00 and now 100. The loop condition
        // then checks the longer text again.
        if (up) digits.insert(digits.begin(), '1');
    }
    // At most 29 digits remain, which fit easily in 128 bits.
    u128 m = 0;
    for (char c : digits) m = m * 10 + static_cast<unsigned>(c - '0');
    for (; scale < 0; ++scale) {
        // Tested before the multiplication, so m stays within 96 bits. It also ends the loop early
        // for huge exponents, since m is not zero here.
        if (m > kMax96 / 10) {
            overflow = true;
            return true;
        }
        m *= 10;
    }
    // Even 29 digits can exceed 96 bits: 8 with 28 decimals needs the mantissa 8 * 10^28, above
    // the limit of about 7.9 * 10^28, so one decimal is dropped.
    while (m > kMax96) {
        if (scale == 0) {
            overflow = true;
            return true;
        }
        m = dropDigit(m);
        --scale;
    }
    out = {m, static_cast<int>(scale), neg};
    return true;
}

// Converts character by character, which is correct only for ASCII such as the number texts made
// here.
std::u16string widenAscii(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

std::string decText(const Dec& v)
{
    std::string digits;
    u128 m = v.mant;
    // Runs at least once, so that zero gives "0".
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
        m /= 10;
    } while (m);
    // Zeros are put in front until a digit stands before the point: mantissa 5 with scale 2 goes
    // from "5" to "005" to "0.05". Trailing zeros stay, so 150 with scale 2 gives "1.50".
    if (v.scale > 0) {
        while (static_cast<int>(digits.size()) <= v.scale) digits.insert(digits.begin(), '0');
        digits.insert(digits.end() - v.scale, '.');
    }
    // A negative zero is written without its sign.
    return (v.neg && v.mant ? "-" : "") + digits;
}

std::string doubleText(double x, int digits)
{
    char buf[64];
    // %G drops trailing zeros and turns to an exponent for large or small values, as in "1E+20", a
    // form parseDec can read back.
    std::snprintf(buf, sizeof buf, "%.*G", digits, x);
    return buf;
}

// The source value in one of its forms.
enum class Form { Empty, Int, Real, Decimal, Text, Bool, Error, Object, Other };
// Only the member that belongs to the form is set. The text and the object are borrowed from the
// source variant, which must outlive this value.
struct Value {
    Form form = Form::Other;
    long long i = 0;
    double r = 0;
    Dec d;
    std::u16string_view text;
    IUnknown* obj = nullptr;
};

// Expects a variant already dereferenced by derefView. Types without a form, VT_NULL and arrays
// among them, come back as Form::Other.
Value readValue(const VARIANT& v)
{
    Value x;
    switch (v.vt) {
    case VT_EMPTY:
        x.form = Form::Empty;
        break;
    case VT_I1:
        x.form = Form::Int, x.i = v.cVal;
        break;
    case VT_UI1:
        x.form = Form::Int, x.i = v.bVal;
        break;
    case VT_I2:
        x.form = Form::Int, x.i = v.iVal;
        break;
    case VT_UI2:
        x.form = Form::Int, x.i = v.uiVal;
        break;
    case VT_I4:
    case VT_INT:
        x.form = Form::Int, x.i = v.lVal;
        break;
    case VT_UI4:
    case VT_UINT:
        // Read as unsigned, so values above 2^31 stay positive in the wider integer.
        x.form = Form::Int, x.i = v.ulVal;
        break;
    case VT_BOOL:
        // Any nonzero flag is normalized to -1, the platform's value for true.
        x.form = Form::Bool, x.i = v.boolVal ? -1 : 0;
        break;
    case VT_R4:
        x.form = Form::Real, x.r = v.fltVal;
        break;
    case VT_R8:
        x.form = Form::Real, x.r = v.dblVal;
        break;
    case VT_DECIMAL:
        x.form = Form::Decimal, x.d = fromDecimal(v.decVal);
        break;
    case VT_BSTR:
        x.form = Form::Text, x.text = win32::bstrView(v.bstrVal);
        break;
    case VT_ERROR:
        x.form = Form::Error, x.i = v.scode;
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        x.form = Form::Object, x.obj = v.punkVal;
        break;
    default:
        break;
    }
    return x;
}

// The value as an integer (rounded half to even), for the integer targets.
HRESULT asInteger(const Value& x, long long& out)
{
    switch (x.form) {
    case Form::Empty:
        out = 0;
        return S_OK;
    case Form::Int:
    case Form::Bool:
        out = x.i;
        return S_OK;
    case Form::Real: {
        // In the default rounding mode, ties go to the even integer, matching roundToInteger: 2.5
        // becomes 2.
        double r = std::nearbyint(x.r);
        // Written as a negated range test so that NaN fails it too. The bounds lie just inside the
        // 64-bit range, which keeps the cast below defined.
        if (!(r >= -9.2e18 && r <= 9.2e18)) return DISP_E_OVERFLOW;
        out = static_cast<long long>(r);
        return S_OK;
    }
    case Form::Decimal:
        return roundToInteger(x.d, out) ? S_OK : DISP_E_OVERFLOW;
    case Form::Text: {
        Dec d;
        bool overflow;
        // Text goes through the decimal form rather than a double, so that large integers keep all
        // their digits.
        if (!parseDec(x.text, d, overflow)) return DISP_E_TYPEMISMATCH;
        if (overflow) return DISP_E_OVERFLOW;
        return roundToInteger(d, out) ? S_OK : DISP_E_OVERFLOW;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

HRESULT asDouble(const Value& x, double& out)
{
    switch (x.form) {
    case Form::Empty:
        out = 0;
        return S_OK;
    case Form::Int:
    case Form::Bool:
        out = static_cast<double>(x.i);
        return S_OK;
    case Form::Real:
        out = x.r;
        return S_OK;
    case Form::Decimal:
        out = decToDouble(x.d);
        return S_OK;
    case Form::Text: {
        Dec d;
        bool overflow;
        // Used only to check the syntax. Its overflow flag is ignored because a double reaches far
        // beyond 96 bits: "1e40" is valid here.
        if (!parseDec(x.text, d, overflow)) return DISP_E_TYPEMISMATCH;
        // The text itself, read by the library, gives the nearest double.
        std::string s;
        // std::from_chars accepts neither leading spaces nor a leading plus sign. Dropping the
        // plus of an exponent changes nothing: "1E+5" becomes "1E5".
        for (char16_t c : x.text)
            if (c != ' ' && c != '\t' && c != '+') s.push_back(static_cast<char>(c));
        double r = 0;
        auto res = std::from_chars(s.data(), s.data() + s.size(), r);
        if (res.ec == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
        if (res.ec != std::errc()) return DISP_E_TYPEMISMATCH;
        out = r;
        return S_OK;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

HRESULT asDec(const Value& x, Dec& out)
{
    switch (x.form) {
    case Form::Empty:
        out = {};
        return S_OK;
    case Form::Int:
    case Form::Bool:
        out.neg = x.i < 0;
        // Adding one before the negation avoids overflow for the smallest 64-bit integer: -5 gives
        // 4 + 1.
        out.mant = x.i < 0 ? u128(-(x.i + 1)) + 1 : u128(x.i);
        out.scale = 0;
        return S_OK;
    case Form::Real: {
        // Infinities and NaN have no decimal form and are stopped before they are turned into
        // text.
        if (!std::isfinite(x.r)) return DISP_E_OVERFLOW;
        bool overflow;
        // Fifteen digits give the short decimal a reader expects: the double nearest to 0.1
        // becomes exactly 0.1, not its long binary expansion.
        std::string s = doubleText(x.r, 15);
        if (!parseDec(widenAscii(s), out, overflow)) return DISP_E_TYPEMISMATCH;
        if (overflow) return DISP_E_OVERFLOW;
        // Brings the value to its smallest scale: 1500 with scale 3 becomes 15 with scale 1.
        while (out.scale > 0 && out.mant % 10 == 0) {
            out.mant /= 10;
            --out.scale;
        }
        return S_OK;
    }
    case Form::Decimal:
        out = x.d;
        return S_OK;
    case Form::Text: {
        bool overflow;
        if (!parseDec(x.text, out, overflow)) return DISP_E_TYPEMISMATCH;
        return overflow ? DISP_E_OVERFLOW : S_OK;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// Folds only the ASCII letters, which is enough for the words compared in toBool.
bool equalsNoCase(std::u16string_view a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char16_t c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c - 'A' + 'a');
        char d = b[i];
        if (d >= 'A' && d <= 'Z') d = static_cast<char>(d - 'A' + 'a');
        if (c != static_cast<char16_t>(d)) return false;
    }
    return true;
}

// Strips the same two characters that parseDec skips, and returns a view into the caller's text.
std::u16string_view trimmed(std::u16string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
}

HRESULT toInteger(const Value& x, VARTYPE vt, VARIANT& out)
{
    long long i;
    HRESULT hr = asInteger(x, i);
    if (FAILED(hr)) return hr;
    // True is -1; it fills an unsigned target with ones, as the platform does.
    bool boolOnes = x.form == Form::Bool && i == -1;
    // Kept in 64 bits so that the bounds of signed and unsigned targets can be compared alike.
    long long lo, hi;
    switch (vt) {
    case VT_I1:
        lo = -128, hi = 127;
        break;
    case VT_UI1:
        lo = 0, hi = 255;
        break;
    case VT_I2:
        lo = -32768, hi = 32767;
        break;
    case VT_UI2:
        lo = 0, hi = 65535;
        break;
    case VT_I4:
    case VT_INT:
        lo = INT32_MIN, hi = INT32_MAX;
        break;
    // What remains is VT_UI4 and VT_UINT, here and in the second switch.
    default:
        lo = 0, hi = UINT32_MAX;
        break;
    }
    // True as VT_UI1 passes and is cut to 255, whereas the integer -1 is out of range for the same
    // target.
    if (!boolOnes && (i < lo || i > hi)) return DISP_E_OVERFLOW;
    out.vt = vt;
    switch (vt) {
    case VT_I1:
        out.cVal = static_cast<CHAR>(i);
        break;
    case VT_UI1:
        out.bVal = static_cast<BYTE>(i);
        break;
    case VT_I2:
        out.iVal = static_cast<SHORT>(i);
        break;
    case VT_UI2:
        out.uiVal = static_cast<USHORT>(i);
        break;
    case VT_I4:
    case VT_INT:
        out.lVal = static_cast<LONG>(i);
        break;
    default:
        out.ulVal = static_cast<ULONG>(i);
        break;
    }
    return S_OK;
}

// Text has no case here, because change() copies a string to a string before it gets this far.
HRESULT toText(const Value& x, USHORT flags, VARIANT& out)
{
    std::string s;
    switch (x.form) {
    // An empty source gives an allocated string of length zero, not a null one.
    case Form::Empty:
        break;
    case Form::Int:
        s = std::to_string(x.i);
        break;
    case Form::Bool:
        s = (flags & VARIANT_ALPHABOOL) ? (x.i ? "True" : "False") : (x.i ? "-1" : "0");
        break;
    case Form::Real:
        s = doubleText(x.r, 15);
        break;
    case Form::Decimal:
        s = decText(x.d);
        break;
    default:
        return DISP_E_TYPEMISMATCH;
    }
    std::u16string w = widenAscii(s);
    BSTR b = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
    if (!b) return E_OUTOFMEMORY;
    // The type is set only after the allocation succeeded, so a failed call leaves out empty for
    // the caller to clear.
    out.vt = VT_BSTR;
    out.bstrVal = b;
    return S_OK;
}

// Single-precision: the source rounded to float, which must stay finite.
HRESULT toFloat(const Value& x, VARIANT& out)
{
    double d;
    HRESULT hr = asDouble(x, d);
    if (FAILED(hr)) return hr;
    // The range is checked while the value is still a double: 1e39 overflows. Infinities and NaN
    // in the source pass through.
    if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return DISP_E_OVERFLOW;
    out.vt = VT_R4;
    out.fltVal = static_cast<float>(d);
    return S_OK;
}

HRESULT toBool(const Value& x, VARIANT& out)
{
    bool b;
    if (x.form == Form::Text) {
        std::u16string_view t = trimmed(x.text);
        // The words are tried before the number, since asDouble would reject them as a type
        // mismatch. Other text counts by its value, so "0.0" is false.
        if (equalsNoCase(t, "true"))
            b = true;
        else if (equalsNoCase(t, "false"))
            b = false;
        else {
            double d;
            HRESULT hr = asDouble(x, d);
            if (FAILED(hr)) return hr;
            b = d != 0;
        }
    } else if (x.form == Form::Decimal) {
        // The mantissa alone decides, with no need to convert: the scale can't make a nonzero
        // value zero.
        b = x.d.mant != 0;
    } else {
        double d;
        HRESULT hr = asDouble(x, d);
        if (FAILED(hr)) return hr;
        b = d != 0;
    }
    out.vt = VT_BOOL;
    out.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT toObject(const Value& x, VARTYPE vt, VARIANT& out)
{
    // An empty source becomes a null object pointer.
    if (x.form == Form::Empty) {
        out.vt = vt;
        out.punkVal = nullptr;
        return S_OK;
    }
    if (x.form != Form::Object) return DISP_E_TYPEMISMATCH;
    void* p = nullptr;
    // A null object stays null under the new type, with no interface to ask for.
    if (x.obj) {
        // The reference QueryInterface returns belongs to out; the source keeps its own.
        HRESULT hr = x.obj->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &p);
        if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
    }
    out.vt = vt;
    // byref shares its storage with punkVal and pdispVal, so this one store serves both targets.
    out.byref = p;
    return S_OK;
}

// Expects out to be initialized and empty: the VT_EMPTY target returns it untouched, and a failing
// path leaves it fit for VariantClear.
HRESULT change(VARIANT& out, const VARIANT& src, USHORT flags, VARTYPE vt)
{
    VARIANT view;
    // The view only borrows the source's data and is therefore not cleared on any path.
    if (!win32::com::derefView(src, view)) return E_INVALIDARG;
    // An equal type is a plain deep copy. This is the only way to succeed for VT_NULL, VT_ERROR
    // and arrays, which have no conversion below.
    if (view.vt == vt) return VariantCopy(&out, &view);
    if ((view.vt & VT_ARRAY) || (vt & (VT_ARRAY | VT_BYREF))) return DISP_E_TYPEMISMATCH;
    Value x = readValue(view);
    // VT_NULL is a known type without a conversion, so it gets a mismatch; other types without a
    // form are reported as bad.
    if (x.form == Form::Other) return view.vt == VT_NULL ? DISP_E_TYPEMISMATCH : DISP_E_BADVARTYPE;
    switch (vt) {
    case VT_EMPTY:
        return S_OK;
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
        return toInteger(x, vt, out);
    case VT_R4:
        return toFloat(x, out);
    case VT_R8: {
        double d;
        HRESULT hr = asDouble(x, d);
        if (FAILED(hr)) return hr;
        out.vt = VT_R8;
        out.dblVal = d;
        return S_OK;
    }
    case VT_DECIMAL: {
        Dec d;
        HRESULT hr = asDec(x, d);
        if (FAILED(hr)) return hr;
        out.decVal = toDecimal(d);
        // Must follow the store of decVal, which covers the whole variant and overwrites vt.
        out.vt = VT_DECIMAL;
        return S_OK;
    }
    case VT_BSTR:
        return toText(x, flags, out);
    case VT_BOOL:
        return toBool(x, out);
    case VT_DISPATCH:
    case VT_UNKNOWN:
        return toObject(x, vt, out);
    case VT_ERROR:
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

}  // namespace

// The locale is not used: numbers are read and written with a point, and truth values in English.
HRESULT VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID, USHORT wFlags, VARTYPE vt)
{
    if (!pvargDest || !pvarSrc) return E_INVALIDARG;
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = change(result, *pvarSrc, wFlags, vt);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    // The source may be the target: the result is complete before it is cleared.
    hr = VariantClear(pvargDest);
    // The target couldn't be released and keeps its value, so the finished result is freed
    // instead.
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    // Ownership of any string or object moves with the bits, so result is not cleared afterwards.
    std::memcpy(pvargDest, &result, sizeof(VARIANT));
    return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt)
{
    return VariantChangeTypeEx(pvargDest, pvarSrc, LOCALE_USER_DEFAULT, wFlags, vt);
}
