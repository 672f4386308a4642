// CScopeServer's typed reads and writes: index checks, VARIANT conversions, lists,
// limits, units, labels and validity masks.
#include <cmath>
#include <cstdio>
#include <limits>

#include "client_dictionary.h"
#include "heskavel.h"
#include "scope_server.h"

namespace {

// The type packed into this id is (835804 >> 2) & 0x1F = 23, a type that writeVariant sends as
// VT_R4, which is why the text read looks at fltVal for it.
constexpr long kVideoHoldoffFields = 835804;   // shown with one decimal below one field

// These two ids stand for whatever parameter they are currently redirected to, so Checkindexs lets
// them through with any index, and GetMinMaxRes and the text read resolve them through
// GetRedirection before using a type.
bool isKnob(long id) { return id == 1 || id == 2; }

ISDBPARAM_TYPE pid(long id) { return static_cast<ISDBPARAM_TYPE>(id); }

// Truncated toward zero; values outside the 64-bit range end at its bounds.
int64_t truncated(double v)
{
    // NaN has to go first: it fails both comparisons below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(v)) return 0;
    // The constant is 2^63, one above the largest int64_t, hence >= and not >. With both ends
    // handled, the cast only sees values that fit: 1e19 gives the maximum and -2.9 gives -2.
    if (v >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (v <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

// Leaves out untouched when it returns false. VT_DECIMAL is refused here, so a 64-bit value
// carried that way has to be read through the long long overload.
bool toDouble(const VARIANT& v, double& out)
{
    switch (v.vt) {
    case VT_I2: out = v.iVal; return true;
    case VT_I4: out = v.lVal; return true;
    case VT_R4: out = v.fltVal; return true;
    case VT_R8: out = v.dblVal; return true;
    default: return false;
    }
}

// The widest of the integer conversions; toLong and toShort build on it and then cut the result
// down. Fractions are dropped toward zero, so 7.9 becomes 7.
bool toInt64(const VARIANT& v, int64_t& out)
{
    switch (v.vt) {
    case VT_I2: out = v.iVal; return true;
    case VT_I4: out = v.lVal; return true;
    case VT_R4: out = truncated(v.fltVal); return true;
    case VT_R8: out = truncated(v.dblVal); return true;
    // Takes the low 64 bits as they stand, without looking at sign, scale or the high part. The
    // value must therefore be an unscaled integer; a set top bit reads as negative.
    case VT_DECIMAL: out = static_cast<int64_t>(v.decVal.Lo64); return true;
    default: return false;
    }
}

bool toLong(const VARIANT& v, long& out)
{
    int64_t wide = 0;
    // Decimals are turned away before toInt64, which would accept them, so a 64-bit quantity is
    // not silently shortened to a long.
    if (v.vt == VT_DECIMAL || !toInt64(v, wide)) return false;
    // Integer sources pass unchanged. Floating ones keep the low 32 bits of the truncated value,
    // whatever the width of long: 4294967297.0 gives 1, and 1e19, held at the 64-bit maximum
    // first, gives -1.
    out = v.vt == VT_I2 || v.vt == VT_I4 ? static_cast<long>(wide) : static_cast<long>(static_cast<int32_t>(wide));
    return true;
}

bool toShort(const VARIANT& v, short& out)
{
    int64_t wide = 0;
    if (v.vt == VT_DECIMAL || !toInt64(v, wide)) return false;
    // Wraps to 16 bits instead of clamping: 70000 becomes 4464 and 40000 becomes -25536. Going
    // through unsigned types keeps the narrowing a plain cut of the upper bits.
    out = static_cast<short>(static_cast<uint16_t>(static_cast<uint64_t>(wide)));
    return true;
}

// The VARIANT a typed write sends for the type; false for a type the kind does not take.
bool writeVariant(long type, bool integerKind, double number, int64_t integer, VARIANT& v)
{
    VariantInit(&v);
    // Both forms are prepared up front so that the switch depends on the target type alone. The
    // caller fills either number or integer and says which with integerKind; the other argument is
    // ignored.
    const int64_t whole = integerKind ? integer : truncated(number);
    const double real = integerKind ? static_cast<double>(integer) : number;
    switch (type) {
    case 20:
        v.vt = VT_I2;
        // Keeps the low 16 bits, so 40000 is sent as -25536; no range check or clamping happens on
        // the way out.
        v.iVal = static_cast<SHORT>(static_cast<uint16_t>(static_cast<uint64_t>(whole)));
        return true;
    // An enumeration value can be written from an integer but not from a float or double. The
    // check comes before the shared 32-bit case so that types 21 and 29 still take both kinds.
    case 28:
        if (!integerKind) return false;
        [[fallthrough]];
    case 21:
    case 29:
        v.vt = VT_I4;
        v.lVal = static_cast<LONG>(static_cast<uint32_t>(static_cast<uint64_t>(whole)));
        return true;
    case 23:
    case 30:
        // A double loses precision here, and so does a long beyond 24 significant bits: 16777217
        // is sent as 16777216.
        v.vt = VT_R4;
        v.fltVal = static_cast<float>(real);
        return true;
    case 24:
    case 31:
        v.vt = VT_R8;
        v.dblVal = real;
        return true;
    default: return false;
    }
}

// Every element of a list VARIANT as a VARIANT of its own.
template <class F>
bool forEachElement(const VARIANT& list, F&& f)
{
    // The false result covers a VARIANT that is no array. The list readers ignore it, so such a
    // list simply adds nothing.
    if ((list.vt & VT_ARRAY) == 0 || list.parray == nullptr) return false;
    SAFEARRAY* sa = list.parray;
    VARTYPE vt = static_cast<VARTYPE>(list.vt & ~VT_ARRAY);
    // Bounds are inclusive, and an empty array has its upper bound one below the lower, so the
    // loop body is skipped and the function returns true.
    LONG lower = 0, upper = -1;
    if (FAILED(SafeArrayGetLBound(sa, 1, &lower)) || FAILED(SafeArrayGetUBound(sa, 1, &upper))) return false;
    for (LONG i = lower; i <= upper; ++i) {
        VARIANT e;
        VariantInit(&e);
        void* cell = nullptr;
        // Yields the address inside the array's own storage, with nothing copied. A failure part
        // way returns false, though the callback has already seen the earlier elements.
        if (FAILED(SafeArrayPtrOfIndex(sa, &i, &cell)) || cell == nullptr) return false;
        switch (vt) {
        case VT_I2: e.vt = VT_I2; e.iVal = *static_cast<SHORT*>(cell); break;
        case VT_I4: e.vt = VT_I4; e.lVal = *static_cast<LONG*>(cell); break;
        case VT_R4: e.vt = VT_R4; e.fltVal = *static_cast<FLOAT*>(cell); break;
        case VT_R8: e.vt = VT_R8; e.dblVal = *static_cast<DOUBLE*>(cell); break;
        case VT_BSTR: e.vt = VT_BSTR; e.bstrVal = *static_cast<BSTR*>(cell); break;
        // A shallow copy: any string inside still belongs to the list. A callback must copy what
        // it wants to keep before the list is cleared.
        case VT_VARIANT: e = *static_cast<VARIANT*>(cell); break;
        default: return false;
        }
        f(e);   // borrowed: not cleared here
    }
    return true;
}

}  // namespace

// ---- dictionary operations ---------------------------------------------------

long CScopeServer::GetType(long id) { return (id >> 2) & 0x1F; }

long CScopeServer::GetID(const CString& name) { return brv::clientDictionary().GetID(static_cast<LPCSTR>(name)); }

CString CScopeServer::GetName(long id) { return CString(brv::clientDictionary().GetName(id).c_str()); }

// Goes from parameter id to label id in the dictionary, then from label id to text. The second
// argument is ignored, so all elements of an array parameter share one label.
CString CScopeServer::GetShortLabel(long id, long) { return GetLabel(brv::clientDictionary().GetShortLabelId(id)); }

CString CScopeServer::GetLongLabel(long id, long) { return GetLabel(brv::clientDictionary().GetLongLabelId(id)); }

CString CScopeServer::GetEnumString(long enumId) { return GetEnumLabel(enumId); }

int CScopeServer::GetEnumIconID(long enumId, long& icon)
{
    icon = GetIconId(enumId);
    return 0;
}

// Returns 1 for an acceptable index and 0 otherwise, using the local dictionary alone, so a bad
// index is turned away without a call to the server.
int CScopeServer::Checkindexs(long id, long index)
{
    // Id 0 and the redirecting ids pass with any index, because the dictionary's count for them
    // says nothing about the parameter finally reached.
    if (id == 0 || isKnob(id)) return 1;
    const int n = brv::clientDictionary().GetIndexCount(id);
    if (n < 0) return 0;
    // A count of zero marks a parameter without elements, which must be addressed with -1. With a
    // count of 4, indexes 0 to 3 pass and -1 is refused.
    if (n == 0) return index == -1 ? 1 : 0;
    return index >= 0 && index < n ? 1 : 0;
}

// Appends to infos without emptying it first, so a second call with the same array adds the rows
// again.
int CScopeServer::ReadSymbols(const CArray<int, int>& types, CArray<CParamInfo, CParamInfo&>& infos)
{
    for (const brv::ClientParamRow& row : brv::kClientParamTable) {
        if (row.id == 0 || row.name == nullptr) continue;
        // The search does not stop at a match: a type listed twice in types adds the matching row
        // twice.
        for (int t = 0; t < types.GetSize(); ++t) {
            if (types[t] != GetType(row.id)) continue;
            CParamInfo info;
            info.AddIdValue(row.id);
            info.AddName(row.name);
            info.AddType(GetType(row.id));
            info.AddIndexCount(row.elements);
            infos.Add(info);
        }
    }
    return 0;
}

// ---- reads --------------------------------------------------------------------

int CScopeServer::GetValue(long id, VARIANT& value, int index, int sync)
{
    // The index test precedes Ready(), so it works without a connection and reports -1 before any
    // server call.
    if (!Checkindexs(id, index)) return -1;
    try {
        if (!Ready()) return -1;
        VARIANT v;
        VariantInit(&v);
        // A failing HRESULT becomes an exception, so the assignment below runs only after a
        // successful read and value keeps its old content otherwise. Exceptions end in this
        // function as -1.
        ThrowIfFailed(sync ? m_server->SyncGetISDBParamValue(m_session, pid(id), index, &v)
                           : m_server->GetISDBParamValue(m_session, pid(id), index, &v));
        // The struct is copied and v is deliberately not cleared, which hands over any string or
        // array it holds. The old content of value is overwritten without being released, so pass
        // an empty VARIANT and clear it after use.
        value = v;   // the caller owns it now
        return 0;
    } catch (const _com_error& e) {
        HandleCOMException(e, id);
    } catch (...) {
    }
    return -1;
}

int CScopeServer::GetValue(long id, COleVariant& value, int index, int sync)
{
    VARIANT v;
    VariantInit(&v);
    if (GetValue(id, v, index, sync) != 0) return -1;
    // COleVariant makes its own copy on assignment, so the local one must still be released.
    value = v;
    VariantClear(&v);
    return 0;
}

int CScopeServer::GetValue(long id, double& value, int index, int sync)
{
    VARIANT v;
    VariantInit(&v);
    if (GetValue(id, v, index, sync) != 0) return -1;
    double out = 0;
    const bool ok = toDouble(v, out);
    // Cleared before the result is tested, so a string or other type that the conversion refuses
    // is released too. The long and short overloads follow the same order.
    VariantClear(&v);
    if (!ok) return -1;
    value = out;
    return 0;
}

// Reads through the double overload, which represents a 32-bit float exactly, so a VT_R4 value
// survives the round trip unchanged.
int CScopeServer::GetValue(long id, float& value, int index, int sync)
{
    double out = 0;
    if (GetValue(id, out, index, sync) != 0) return -1;
    value = static_cast<float>(out);
    return 0;
}

int CScopeServer::GetValue(long id, long& value, int index, int sync)
{
    VARIANT v;
    VariantInit(&v);
    if (GetValue(id, v, index, sync) != 0) return -1;
    long out = 0;
    const bool ok = toLong(v, out);
    VariantClear(&v);
    if (!ok) return -1;
    value = out;
    return 0;
}

int CScopeServer::GetValue(long id, short& value, int index, int sync)
{
    VARIANT v;
    VariantInit(&v);
    if (GetValue(id, v, index, sync) != 0) return -1;
    short out = 0;
    const bool ok = toShort(v, out);
    VariantClear(&v);
    if (!ok) return -1;
    value = out;
    return 0;
}

// Talks to the server directly and leaves the index for it to judge, where the other numeric reads
// go through Checkindexs. Of the numeric overloads it is the one that accepts VT_DECIMAL.
int CScopeServer::GetValue(long id, long long& value, int index, int sync)
{
    try {
        if (!Ready()) return -1;
        VARIANT v;
        VariantInit(&v);
        ThrowIfFailed(sync ? m_server->SyncGetISDBParamValue(m_session, pid(id), index, &v)
                           : m_server->GetISDBParamValue(m_session, pid(id), index, &v));
        int64_t out = 0;
        const bool ok = toInt64(v, out);
        VariantClear(&v);
        if (!ok) return -1;
        value = out;
        return 0;
    } catch (const _com_error& e) {
        HandleCOMException(e, id);
    } catch (...) {
    }
    return -1;
}

int CScopeServer::GetValue(long id, CString& value, int index, int sync, long maxLength)
{
    if (!Checkindexs(id, index)) return -1;
    // The originals are kept because the text call below is given the id and index the caller
    // asked for, while type, units and number come from the redirected parameter.
    const long callerId = id, callerIndex = index;
    long readIndex = index;
    if (isKnob(id)) {
        long setID = 0, setIndex = -1;
        GetRedirection(id, setID, setIndex, id, readIndex);
    }
    try {
        // Worked out after the redirection, since the type bits are part of the id.
        const long type = GetType(id);
        // The server formats text parameters itself; the remaining types are read as a number and
        // formatted here with their units.
        if (type == 26) {
            // Raised as a COM error, not returned, so that it passes through HandleCOMException
            // like a failed call.
            if (!m_server) _com_issue_error(E_POINTER);
            BSTR text = nullptr;
            ThrowIfFailed(m_server->GetISDBParamAsciiValueEx(m_session, pid(callerId), callerIndex, sync, maxLength, &text));
            value = win32::ansiFromBstr(text).c_str();
            SysFreeString(text);
            return 0;
        }
        VARIANT v;
        VariantInit(&v);
        CString units;
        GetValue(id, v, static_cast<int>(readIndex), sync);
        GetUnits(id, readIndex, units);
        // The interval is open: 0.53 shows as 0.5 without units, whereas exactly 1.0 or -1.0 goes
        // to the general formatter.
        if (id == kVideoHoldoffFields && v.fltVal > -1.0f && v.fltVal < 1.0f) {
            value.Format("%0.1f", static_cast<double>(v.fltVal));
        } else {
            long t = type;
            value = GetEngFormat(t, v, units, maxLength);
        }
        VariantClear(&v);
        return 0;
    } catch (const _com_error& e) {
        HandleCOMException(e, id);
    } catch (...) {
    }
    return -1;
}

int CScopeServer::GetValue(const CString& name, CString& value, int index, int sync, long maxLength)
{
    // The name overloads look the id up on each call and then follow the same path as a read by
    // id, index check included.
    return GetValue(GetID(name), value, index, sync, maxLength);
}
int CScopeServer::GetValue(const CString& name, short& value, int index, int sync)
{
    return GetValue(GetID(name), value, index, sync);
}
int CScopeServer::GetValue(const CString& name, float& value, int index, int sync)
{
    return GetValue(GetID(name), value, index, sync);
}
int CScopeServer::GetValue(const CString& name, long long& value, int index, int sync)
{
    return GetValue(GetID(name), value, index, sync);
}
int CScopeServer::GetValue(const CString& name, long& value, int index, int sync)
{
    return GetValue(GetID(name), value, index, sync);
}
int CScopeServer::GetValue(const CString& name, double& value, int index, int sync)
{
    return GetValue(GetID(name), value, index, sync);
}

// The last two arguments are ignored: there is one server call for the short text, with no
// synchronous variant and no length limit. The index is passed on as given.
int CScopeServer::GetShortStringValue(long id, CString& value, int index, int, long)
{
    try {
        if (!Ready()) return -1;
        BSTR text = nullptr;
        ThrowIfFailed(m_server->GetISDBParamShortAsciiValue(m_session, pid(id), index, &text));
        value = win32::ansiFromBstr(text).c_str();
        SysFreeString(text);
        return 0;
    } catch (const _com_error& e) {
        HandleCOMException(e, id);
    } catch (...) {
    }
    return -1;
}

int CScopeServer::GetUnits(long id, long index, CString& units)
{
    try {
        if (!Ready()) return -1;
        const long type = GetType(id);
        // These types have no unit, so the answer is an empty string without a server call; a
        // ready connection is still required.
        if (type == 21 || type == 26 || type == 28) {
            units = "";
            return 0;
        }
        BSTR text = nullptr;
        ThrowIfFailed(m_server->GetISDBParamUnits(m_session, pid(id), index, &text));
        units = win32::ansiFromBstr(text).c_str();
        SysFreeString(text);
        return 0;
    } catch (const _com_error& e) {
        HandleCOMException(e, id);
    } catch (...) {
    }
    return -1;
}

int CScopeServer::GetMinMaxRes(long id, long type, long index, VARIANT& minimum, VARIANT& maximum, VARIANT& resolution)
{
    // The caller's type describes the redirecting id, so it is replaced by the target's before the
    // type test below.
    if (isKnob(id)) {
        long setID = 0, setIndex = -1;
        GetRedirection(id, setID, setIndex, id, index);
        type = GetType(id);
    }
    // Lets through 20, 21, 23, 24, 29, 30 and 31. Text and enumeration parameters have no numeric
    // limits to report.
    if (type < 20 || type > 31 || type == 22 || type == 25 || type == 26 || type == 27 || type == 28) return -1;
    try {
        if (!Ready()) return -1;
        // The three limits go straight into the caller's VARIANTs. If a later call fails, the
        // earlier ones are already filled although -1 is returned, so the caller should initialise
        // all three and clear them in either case.
        ThrowIfFailed(m_server->GetISDBParamMinLimit(m_session, pid(id), index, &minimum));
        ThrowIfFailed(m_server->GetISDBParamMaxLimit(m_session, pid(id), index, &maximum));
        ThrowIfFailed(m_server->GetISDBParamResolution(m_session, pid(id), index, &resolution));
        return 0;
    } catch (const _com_error& e) {
        HandleCOMException(e, id);
    } catch (...) {
    }
    return -1;
}

// Returns the position itself, so callers have to treat -1 as "no position"; it is also what a
// failed call gives.
int CScopeServer::GetListIndex(long id, long index, int sync)
{
    try {
        if (!Ready()) return -1;
        LONG position = -1;
        ThrowIfFailed(sync ? m_server->SyncGetISDBParamListIndex(m_session, pid(id), index, &position)
                           : m_server->GetISDBParamListIndex(m_session, pid(id), index, &position));
        return position;
    } catch (const _com_error& e) {
        HandleCOMException(e, id);
    } catch (...) {
    }
    return -1;
}

// Zero means an empty list or a failed call; the caller cannot tell them apart from the result.
long CScopeServer::GetListLength(long id, long index)
{
    try {
        if (!Ready()) return 0;
        LONG length = 0;
        ThrowIfFailed(m_server->GetISDBParamListLength(m_session, pid(id), index, &length));
        return length;
    } catch (const _com_error& e) {
        HandleCOMException(e, id);
    } catch (...) {
    }
    return 0;
}

// Asks the server for the element count, unlike Checkindexs, which relies on the dictionary. A
// failure gives -1.
int CScopeServer::GetIndexCount(long id, long)
{
    try {
        if (!Ready()) return -1;
        LONG n = 0;
        ThrowIfFailed(m_server->GetISDBParamArrayLength(m_session, pid(id), &n));
        return n;
    } catch (const _com_error& e) {
        HandleCOMException(e, id);
    } catch (...) {
    }
    return -1;
}

// The result is 0 on every path. After a failed call the outputs still hold what the caller put
// there, so preset them, as GetEnumGrayMask does with zeros.
int CScopeServer::GetListValidity(long id, long index, long enumMask[6], long grayMask[6], long& rangeStart,
                                  long& rangeEnd)
{
    try {
        if (!Ready()) return 0;
        // Received in locals first, so the caller's masks and range are replaced together or not
        // at all.
        LONG e[6] = {}, g[6] = {}, start = 0, end = 0;
        // The mask words are passed in descending order: the first one the server fills lands in
        // element 5 and the last in element 0, which GetEnumGrayMask reads as positions 0 to 31.
        ThrowIfFailed(m_server->GetISDBParamListValidity(m_session, pid(id), index, &e[5], &e[4], &e[3], &e[2], &e[1],
                                                         &e[0], &g[5], &g[4], &g[3], &g[2], &g[1], &g[0], &start, &end));
        for (int i = 0; i < 6; ++i) {
            enumMask[i] = e[i];
            grayMask[i] = g[i];
        }
        rangeStart = start;
        rangeEnd = end;
    } catch (const _com_error& e) {
        HandleCOMException(e, id);
    } catch (...) {
    }
    return 0;
}

// Squeezes the gray bits down to the valid entries, so bit j of the result refers to the j-th
// valid enumerator instead of the j-th possible one. With valid 1011 and gray 1000 in binary,
// positions 0, 1 and 3 become 0, 1 and 2, and the result is 0100.
int CScopeServer::GetEnumGrayMask(long id, long index, long grayMask[6])
{
    try {
        for (int i = 0; i < 6; ++i) grayMask[i] = 0;
        long valid[6] = {}, gray[6] = {}, start = 0, end = 0;
        GetListValidity(id, index, valid, gray, start, end);
        int j = 0;
        for (int i = 0; i < 192; ++i) {
            // Unsigned 32-bit arithmetic keeps the shift into bit 31 well defined and independent
            // of the width of long.
            const uint32_t bit = 1u << (i % 32);
            if ((static_cast<uint32_t>(valid[i / 32]) & bit) == 0) continue;
            if (static_cast<uint32_t>(gray[i / 32]) & bit)
                grayMask[j / 32] = static_cast<long>(static_cast<uint32_t>(grayMask[j / 32]) | (1u << (j % 32)));
            // Counts valid entries whether gray or not; i and j drift apart by one for each
            // invalid position skipped above.
            ++j;
        }
        return 0;
    } catch (...) {
        return -1;
    }
}

// ---- lists ----------------------------------------------------------------------

int CScopeServer::ReadList(long id, long index, VARIANT& list)
{
    // Failures leave this helper as exceptions, so its callers need a try block. It also
    // initialises list itself, which is why they pass an uninitialised VARIANT and clear it only
    // after a normal return.
    Initialize();
    VariantInit(&list);
    if (!m_server) _com_issue_error(E_POINTER);
    ThrowIfFailed(m_server->GetISDBParamList(m_session, pid(id), index, 0, 0, &list));
    return 0;
}

// Serves type 31 alone and appends to list without emptying it. The last argument is ignored, as
// in the other list overloads.
int CScopeServer::GetList(long id, long type, CArray<double, double>& list, int index, int)
{
    if (type != 31) return -1;
    try {
        VARIANT v;
        ReadList(id, index, v);
        forEachElement(v, [&](const VARIANT& e) {
            double d = 0;
            // An element that does not convert is left out, so later entries move up and their
            // positions no longer match the server's list.
            if (toDouble(e, d)) list.Add(d);
        });
        VariantClear(&v);
        return 0;
    } catch (const _com_error& e) {
        HandleCOMException(e, id);
    } catch (...) {
    }
    return -1;
}

int CScopeServer::GetList(long id, long type, CArray<float, float>& list, int index, int)
{
    if (type != 30) return -1;
    try {
        VARIANT v;
        ReadList(id, index, v);
        forEachElement(v, [&](const VARIANT& e) {
            double d = 0;
            if (toDouble(e, d)) list.Add(static_cast<float>(d));
        });
        VariantClear(&v);
        return 0;
    } catch (const _com_error& e) {
        HandleCOMException(e, id);
    } catch (...) {
    }
    return -1;
}

int CScopeServer::GetList(long id, long type, CArray<long, long>& list, int index, int)
{
    // For type 28 the numbers added are enumerator ids; the string overload is the one that turns
    // them into labels.
    if (type != 28 && type != 29) return -1;
    try {
        VARIANT v;
        ReadList(id, index, v);
        forEachElement(v, [&](const VARIANT& e) {
            long n = 0;
            if (toLong(e, n)) list.Add(n);
        });
        VariantClear(&v);
        return 0;
    } catch (const _com_error& e) {
        HandleCOMException(e, id);
    } catch (...) {
    }
    return -1;
}

int CScopeServer::GetList(long id, long type, CStringArray& list, int index, int)
{
    if (type < 28 || type > 31) return -1;
    try {
        VARIANT v;
        ReadList(id, index, v);
        forEachElement(v, [&](const VARIANT& e) {
            // An enumeration list holds enumerator ids; the other lists hold numbers.
            if (type == 28) {
                long n = 0;
                if (toLong(e, n)) list.Add(GetEnumLabel(n));
            } else if (type == 29) {
                long n = 0;
                CString text;
                if (toLong(e, n)) {
                    // The cast matches the int that %d expects, as long may be wider.
                    text.Format("%d", static_cast<int>(n));
                    list.Add(text);
                }
            } else {
                double d = 0;
                // Types 30 and 31 both come here, and the text carries no units because none are
                // fetched for lists.
                if (toDouble(e, d)) list.Add(EngFormat(d));
            }
        });
        VariantClear(&v);
        return 0;
    } catch (const _com_error& e) {
        HandleCOMException(e, id);
    } catch (...) {
    }
    return -1;
}

int CScopeServer::GetShortStringList(long id, long type, CStringArray& list, int index, int)
{
    // Number lists have no short form of their own, so they get the same text as the ordinary
    // string list.
    if (type >= 29 && type <= 31) return GetList(id, type, list, index, 0);
    if (type != 28) return -1;
    try {
        if (!m_server) _com_issue_error(E_POINTER);
        VARIANT v;
        VariantInit(&v);
        ThrowIfFailed(m_server->GetISDBParamShortAsciiList(m_session, pid(id), index, &v));
        forEachElement(v, [&](const VARIANT& e) {
            // The text is copied out of the borrowed string, which is freed by the VariantClear
            // that follows.
            if (e.vt == VT_BSTR) list.Add(win32::ansiFromBstr(e.bstrVal).c_str());
        });
        VariantClear(&v);
        return 0;
    } catch (const _com_error& e) {
        HandleCOMException(e, id);
    } catch (...) {
    }
    return -1;
}

// ---- writes -----------------------------------------------------------------------

int CScopeServer::SendValue(long id, const VARIANT& value, long index, int sync)
{
    // Common last step of the numeric and VARIANT writes. The value remains the caller's, so
    // whoever built it releases it.
    try {
        if (!Ready()) return -1;
        ThrowIfFailed(sync ? m_server->SyncSetISDBParamValue(m_session, pid(id), index, value)
                           : m_server->SetISDBParamValue(m_session, pid(id), index, value));
        return 0;
    } catch (const _com_error& e) {
        HandleCOMException(e, id);
    } catch (...) {
    }
    return -1;
}

// The || order matters: v is filled by writeVariant alone and is used only if that succeeded. A
// value of 2.9 with type 21 is sent as the integer 2.
int CScopeServer::SetValue(long id, long type, double value, int index, int sync)
{
    VARIANT v;
    if (!Checkindexs(id, index) || !writeVariant(type, false, value, 0, v)) return -1;
    return SendValue(id, v, index, sync);
}

int CScopeServer::SetValue(long id, long type, float value, int index, int sync)
{
    VARIANT v;
    if (!Checkindexs(id, index) || !writeVariant(type, false, value, 0, v)) return -1;
    return SendValue(id, v, index, sync);
}

int CScopeServer::SetValue(long id, long type, short value, int index, int sync)
{
    VARIANT v;
    // The integer kind also permits type 28. For a floating type the number is converted, so 5
    // with type 24 goes out as 5.0.
    if (!Checkindexs(id, index) || !writeVariant(type, true, 0, value, v)) return -1;
    return SendValue(id, v, index, sync);
}

int CScopeServer::SetValue(long id, long type, long value, int index, int sync)
{
    VARIANT v;
    if (!Checkindexs(id, index) || !writeVariant(type, true, 0, value, v)) return -1;
    return SendValue(id, v, index, sync);
}

int CScopeServer::SetValue(long id, long type, long long value, int index, int sync)
{
    VARIANT v;
    // Nothing here is sent as 64 bits: for type 21 the value 4294967298 is cut to its low 32 bits
    // and arrives as 2. The index is left to the server, as in the matching read.
    if (!writeVariant(type, true, 0, value, v)) return -1;
    return SendValue(id, v, index, sync);
}

int CScopeServer::SetValue(long id, long type, const CString& value, int index, int sync)
{
    // Text is accepted for type 26 only; strings are not parsed into numbers here.
    if (!Checkindexs(id, index) || type != 26) return -1;
    try {
        if (!Ready()) return -1;
        BSTR text = win32::bstrFromAnsi(static_cast<LPCSTR>(value));
        HRESULT hr;
        if (sync) {
            VARIANT v;
            VariantInit(&v);
            v.vt = VT_BSTR;
            // The VARIANT merely borrows text and must not be cleared, since the string is freed
            // once below for both branches.
            v.bstrVal = text;
            hr = m_server->SyncSetISDBParamValue(m_session, pid(id), index, v);
        } else {
            hr = m_server->SetISDBParamString(m_session, pid(id), index, text);
        }
        // Freed before the result is checked, because ThrowIfFailed would otherwise skip the
        // release.
        SysFreeString(text);
        ThrowIfFailed(hr);
        return 0;
    } catch (const _com_error& e) {
        HandleCOMException(e, id);
    } catch (...) {
    }
    return -1;
}

int CScopeServer::SetValue(long id, long, const VARIANT& value, int index, int sync)
{
    if (!Checkindexs(id, index)) return -1;
    VARIANT copy;
    VariantInit(&copy);
    // The deep copy gives this call strings and arrays of its own, so clearing it afterwards
    // leaves the caller's value intact. The type argument is ignored and the content is sent as it
    // is.
    if (FAILED(VariantCopy(&copy, &value))) return -1;
    const int result = SendValue(id, copy, index, sync);
    VariantClear(&copy);
    return result;
}

// Selects by position in the parameter's list, not by value; neither index is checked before the
// server sees it.
int CScopeServer::SetListIndex(long id, long index, long listIndex, int sync)
{
    try {
        if (!Ready()) return -1;
        ThrowIfFailed(sync ? m_server->SyncSetISDBParamListIndex(m_session, pid(id), index, listIndex)
                           : m_server->SetISDBParamListIndex(m_session, pid(id), index, listIndex));
        return 0;
    } catch (const _com_error& e) {
        HandleCOMException(e, id);
    } catch (...) {
    }
    return -1;
}

int CScopeServer::Increment(long id, long amount, int index, tagINCREMENT_TYPES incType)
{
    try {
        if (!Ready()) return -1;
        ThrowIfFailed(m_server->IncrementISDBParam(m_session, pid(id), index, amount, incType));
        return 0;
    } catch (const _com_error& e) {
        HandleCOMException(e, id);
    } catch (...) {
    }
    return -1;
}

int CScopeServer::Decrement(long id, long amount, int index, tagINCREMENT_TYPES incType)
{
    // There is no separate server call for stepping down; a decrement of 3 is sent as an increment
    // of -3.
    return Increment(id, -amount, index, incType);
}
