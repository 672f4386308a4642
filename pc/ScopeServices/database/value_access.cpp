// The value methods: every read answered from an information record (cached or
// fresh), every asynchronous write through the set queue.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/text.h"
#include "change_mask.h"
#include "checks.h"
#include "isdb_dictionary.h"
#include "isdb_params.h"
#include "link_proxy.h"
#include "value_format.h"

using namespace osv;

namespace {

// How begin obtains the record: None leaves it zeroed, Cached calls ReadParamInfo with a last
// argument of 0 and Fresh with 1.
enum class Fetch { None, Cached, Fresh };
// The identifier types a method accepts, as decided by typeAccepted.
enum class Types { Any, String, Lists, Numbers };

// The check is made on the type encoded in the identifier, before a record is read. Types 29 to 31
// pass as Lists and as Numbers, while 28 passes as Lists but not as Numbers. A record of an
// unexpected kind can still arrive afterwards, so the callers keep a default branch in their
// switch over the record type.
bool typeAccepted(Types types, int32_t id)
{
    const int32_t t = isdbType(id);
    switch (types) {
    case Types::Any: return true;
    case Types::String: return t == 26;
    case Types::Lists: return t >= 28 && t <= 31;
    case Types::Numbers: return (t >= 20 && t <= 24) || (t >= 29 && t <= 31);
    }
    return false;
}

// The bounds of a list's value range inside the record's arrays.
template <class List>
void rangeOf(const List& l, int32_t& first, int32_t& last)
{
    // Both bounds are inclusive and clamped to the array, so a loop from first to last cannot
    // index outside it. A start of 2 and an end of 4 cover three elements; an end below the start
    // gives a loop that runs zero times.
    first = std::max(l.valueStart, 0);
    last = std::min(l.valueEnd, static_cast<int32_t>(kParamListEntries) - 1);
}

// The mask words are stored highest first. Position 0 is bit 0 of mask[2], position 64 is bit 0 of
// mask[1] and position 130 is bit 2 of mask[0]. The position must lie in 0 to 191.
bool validBit(const uint64_t (&mask)[3], int position) { return (mask[2 - position / 64] >> (position % 64)) & 1u; }

// The result is compacted: with bits 0 and 2 set out of three entries it holds entries[0] and
// entries[2] at positions 0 and 1. A position in this vector is therefore not an index into
// entries, which is what ValueAccess::element expects.
std::vector<int32_t> validEnumerators(const ParamEnumInfo& e)
{
    std::vector<int32_t> out;
    // The count comes from the record, so it is limited to the size of the entries array before it
    // is used as a loop bound.
    const int count = std::clamp(e.count, 0, kParamListEntries);
    for (int k = 0; k < count; ++k)
        if (validBit(e.validMask, k)) out.push_back(e.entries[k]);
    return out;
}

// The units field may be filled to its last byte without a terminator, so the length is bounded by
// the field size.
std::string unitsOf(const char (&field)[kParamUnitsSize])
{
    return std::string(field, strnlen(field, kParamUnitsSize));
}

void setDecimal(VARIANT* v, int64_t value)
{
    DECIMAL d{};
    d.scale = 0;
    d.sign = 0;
    d.Hi32 = 0;
    d.Lo64 = static_cast<uint64_t>(value);
    v->decVal = d;
    // The tag is written after decVal because a DECIMAL covers the whole VARIANT and its reserved
    // word lies over vt. In the other order the assignment of d would wipe the tag.
    v->vt = VT_DECIMAL;
}

// The value of a record as a VARIANT; E_FAIL for a record without a value kind.
HRESULT valueOf(const ParamInfoRecord& r, VARIANT* v)
{
    // VariantInit does not release what the VARIANT held before, so the caller must not pass one
    // that still owns a string or array. It also means that the E_FAIL path leaves VT_EMPTY
    // behind.
    VariantInit(v);
    switch (r.type) {
    case PARAM_RECORD_SHORT: v->vt = VT_I2; v->iVal = r.shortInfo.value; return S_OK;
    case PARAM_RECORD_LONG: v->vt = VT_I4; v->lVal = r.longInfo.value; return S_OK;
    case PARAM_RECORD_FLOAT: v->vt = VT_R4; v->fltVal = r.floatInfo.value; return S_OK;
    case PARAM_RECORD_DOUBLE: v->vt = VT_R8; v->dblVal = r.doubleInfo.value; return S_OK;
    case PARAM_RECORD_ENUM: v->vt = VT_I4; v->lVal = r.enumInfo.value; return S_OK;
    case PARAM_RECORD_LONG_LIST: v->vt = VT_I4; v->lVal = r.longList.value; return S_OK;
    case PARAM_RECORD_FLOAT_LIST: v->vt = VT_R4; v->fltVal = r.floatList.value; return S_OK;
    case PARAM_RECORD_DOUBLE_LIST: v->vt = VT_R8; v->dblVal = r.doubleList.value; return S_OK;
    case PARAM_RECORD_STRING:
        // The text may fill its array without a terminator, hence the bounded length. Detach
        // passes ownership of the string to the VARIANT, and the client frees it with the VARIANT.
        v->bstrVal = CComBSTR(std::string(r.text, strnlen(r.text, sizeof r.text)).c_str()).Detach();
        if (!v->bstrVal) return E_OUTOFMEMORY;
        // The tag is set once the string exists, so a failed allocation leaves VT_EMPTY and not a
        // VT_BSTR with a null pointer.
        v->vt = VT_BSTR;
        return S_OK;
    case PARAM_RECORD_LONG_LONG: setDecimal(v, r.longLongInfo.value); return S_OK;
    default: return E_FAIL;
    }
}

// Copies the values bytewise into a new zero-based array, so T must have exactly the layout of vt:
// int32_t for VT_I4, float for VT_R4, double for VT_R8. An empty vector gives an array of length
// zero and S_OK. The output is written on success alone and then owns the array.
template <class T>
HRESULT makeArray(VARTYPE vt, const std::vector<T>& values, VARIANT* out)
{
    SAFEARRAY* sa = SafeArrayCreateVector(vt, 0, static_cast<ULONG>(values.size()));
    if (!sa) return E_OUTOFMEMORY;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(sa, &data))) {
        SafeArrayDestroy(sa);
        return E_OUTOFMEMORY;
    }
    // An empty vector may return a null data pointer, which must not be passed to memcpy.
    if (!values.empty()) std::memcpy(data, values.data(), values.size() * sizeof(T));
    SafeArrayUnaccessData(sa);
    VariantInit(out);
    out->vt = static_cast<VARTYPE>(VT_ARRAY | vt);
    out->parray = sa;
    return S_OK;
}

// The text counterpart of makeArray. Each element is a separately allocated BSTR that belongs to
// the array once it is stored, so the elements cannot be copied as one block.
HRESULT makeTextArray(const std::vector<std::string>& texts, VARIANT* out)
{
    SAFEARRAY* sa = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(texts.size()));
    if (!sa) return E_OUTOFMEMORY;
    BSTR* data = nullptr;
    if (FAILED(SafeArrayAccessData(sa, reinterpret_cast<void**>(&data)))) {
        SafeArrayDestroy(sa);
        return E_OUTOFMEMORY;
    }
    for (size_t k = 0; k < texts.size(); ++k) {
        data[k] = CComBSTR(texts[k].c_str()).Detach();
        if (!data[k]) {
            // The array has to be unlocked first, because SafeArrayDestroy refuses an array whose
            // data is still being accessed. Destroying it also frees the strings stored so far;
            // the slots not yet reached are null.
            SafeArrayUnaccessData(sa);
            SafeArrayDestroy(sa);
            return E_OUTOFMEMORY;
        }
    }
    SafeArrayUnaccessData(sa);
    VariantInit(out);
    out->vt = VT_ARRAY | VT_BSTR;
    out->parray = sa;
    return S_OK;
}

// Copies the elements between the range bounds, both included. T cannot be deduced from the
// argument, so callers name both template arguments.
template <class List, class T>
std::vector<T> rangeValues(const List& l)
{
    int32_t first, last;
    rangeOf(l, first, last);
    std::vector<T> out;
    for (int32_t k = first; k <= last; ++k) out.push_back(l.values[k]);
    return out;
}

}  // namespace

// The common steps of the value methods.
struct ValueAccess {
    // What begin hands back to the method. The record may be read once begin has returned S_OK;
    // before that its contents mean nothing.
    struct Call {
        int32_t id = 0, index = -1;   // the pair the method uses
        ParamInfoRecord record;
    };

    // Resolution, identifier check (idCheck), output pointer, type check
    // (typeCheck), record (fetchCheck). S_OK when the method goes on.
    static HRESULT begin(CISDBParams& o, LONG paramID, LONG index, bool setPair, const void* out, Types types,
                         int idCheck, int typeCheck, Fetch fetch, int fetchCheck, Call& c, bool* fetchFailed = nullptr)
    {
        // The order of the checks decides which error a client sees: a bad identifier comes before
        // a null output pointer, which comes before a wrong type, and the record is read last. A
        // read therefore takes place only for a call that passed the other checks.
        const ResolvedPairs p = o.redirections_.Resolve(paramID, index);
        if (!CheckPairs(p, idCheck)) return E_INVALIDARG;
        // Redirection can give different pairs for reading and setting. Current values and their
        // texts use the get pair; limits, units, resolutions and list contents use the set pair,
        // the same one that the set methods write to.
        c.id = setPair ? p.setId : p.getId;
        c.index = setPair ? p.setIndex : p.getIndex;
        if (!out) return o.reportError(IDS_INVALID_ARG_POINTER);
        if (!typeAccepted(types, c.id)) return o.reportText(IdErrorText(typeCheck, c.id));
        std::memset(&c.record, 0, sizeof c.record);
        if (fetch == Fetch::None) return S_OK;
        if (FAILED(o.ReadParamInfo(c.id, c.index, c.record, fetch == Fetch::Fresh ? 1 : 0))) {
            // A caller that passes this flag handles a failed read itself and gets no error text.
            // S_FALSE still differs from S_OK, so the flag must be looked at before the usual test
            // of the result.
            if (fetchFailed) {
                *fetchFailed = true;
                return S_FALSE;
            }
            return o.reportText(IdErrorText(fetchCheck, c.id));
        }
        return S_OK;
    }

    // Common body of the cached and the fresh value read. c1 is the number for the identifier
    // check and c2 the one for a failed read; the type check gets 0 because Types::Any cannot
    // fail.
    static HRESULT value(CISDBParams& o, LONG id, LONG index, VARIANT* out, Fetch fetch, int c1, int c2)
    {
        Call c;
        HRESULT hr = begin(o, id, index, false, out, Types::Any, c1, 0, fetch, c2, c);
        if (hr != S_OK) return hr;
        return valueOf(c.record, out);
    }

    // Common body of the text reads. maxLength and shortForm go straight on to ValueText.
    static HRESULT text(CISDBParams& o, LONG id, LONG index, BSTR* out, Fetch fetch, long maxLength, bool shortForm,
                        int c1, int c2)
    {
        Call c;
        HRESULT hr = begin(o, id, index, false, out, Types::Any, c1, 0, fetch, c2, c);
        if (hr != S_OK) return hr;
        // ValueText would turn an unknown kind into an empty text. Stopping here makes it E_FAIL
        // instead, with the output untouched.
        if (c.record.type < PARAM_RECORD_SHORT || c.record.type > PARAM_RECORD_LONG_LONG) return E_FAIL;
        *out = CComBSTR(ValueText(c.record, maxLength, shortForm).c_str()).Detach();
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    // Finds the position of the current value through ListPosition. When that returns a negative
    // number the call still succeeds and leaves the output as it was, so a client has to preset
    // the variable to notice it.
    static HRESULT listIndex(CISDBParams& o, LONG id, LONG index, LONG* out, Fetch fetch, int c1, int c2, int c3)
    {
        Call c;
        HRESULT hr = begin(o, id, index, true, out, Types::Lists, c1, c2, fetch, c3, c);
        if (hr != S_OK) return hr;
        const int32_t position = ListPosition(c.record);
        if (position >= 0) *out = position;
        return S_OK;
    }

    // The element ListIndex counts to, over all elements; E_FAIL when there is none.
    static HRESULT element(const ParamInfoRecord& r, LONG listIndex, CComVariant& v)
    {
        // Accepts 0 up to one less than the count, and no index beyond the array: a count of 5
        // admits 0 to 4, a count of 0 or less admits nothing. The numeric lists are measured by
        // valueCount and not by the valid range, so index 3 means values[3] even when the range
        // starts at 2.
        auto inside = [&](int32_t count) { return listIndex >= 0 && listIndex < std::min(count, kParamListEntries); };
        switch (r.type) {
        case PARAM_RECORD_ENUM:
            if (!inside(r.enumInfo.count)) return E_FAIL;
            v = CComVariant(static_cast<LONG>(r.enumInfo.entries[listIndex]));
            return S_OK;
        case PARAM_RECORD_LONG_LIST:
            if (!inside(r.longList.valueCount)) return E_FAIL;
            v = CComVariant(static_cast<LONG>(r.longList.values[listIndex]));
            return S_OK;
        case PARAM_RECORD_FLOAT_LIST:
            if (!inside(r.floatList.valueCount)) return E_FAIL;
            // Clear releases whatever v holds before its tag and value are overwritten by hand.
            v.Clear();
            v.vt = VT_R4;
            v.fltVal = r.floatList.values[listIndex];
            return S_OK;
        case PARAM_RECORD_DOUBLE_LIST:
            if (!inside(r.doubleList.valueCount)) return E_FAIL;
            v = CComVariant(r.doubleList.values[listIndex]);
            return S_OK;
        default: return E_FAIL;
        }
    }

    // Common body of the maximum and minimum queries. Scalar records carry both limits and one is
    // picked; list records do not use a stored limit, so the extreme is searched among the
    // elements of the valid range.
    static HRESULT limit(CISDBParams& o, LONG id, LONG index, VARIANT* out, bool maximum, int c1, int c2, int c3)
    {
        Call c;
        HRESULT hr = begin(o, id, index, true, out, Types::Numbers, c1, c2, Fetch::Cached, c3, c);
        if (hr != S_OK) return hr;
        const ParamInfoRecord& r = c.record;
        VariantInit(out);
        auto pick = [&](auto a, auto b) { return maximum ? a : b; };
        auto extreme = [&](const auto& l, auto& result) {
            int32_t first, last;
            rangeOf(l, first, last);
            bool any = false;
            for (int32_t k = first; k <= last; ++k) {
                // The first element is taken unconditionally, so the starting value of result does
                // not compete with the list. For a minimum over 5, 2 and 9 the steps are 5, 2, 2;
                // without the flag a starting 0 would win. With an empty range the 0 set by the
                // caller stays.
                if (!any || (maximum ? l.values[k] > result : l.values[k] < result)) result = l.values[k];
                any = true;
            }
        };
        switch (r.type) {
        case PARAM_RECORD_SHORT: out->vt = VT_I2; out->iVal = pick(r.shortInfo.maximum, r.shortInfo.minimum); break;
        case PARAM_RECORD_LONG: out->vt = VT_I4; out->lVal = pick(r.longInfo.maximum, r.longInfo.minimum); break;
        case PARAM_RECORD_FLOAT: out->vt = VT_R4; out->fltVal = pick(r.floatInfo.maximum, r.floatInfo.minimum); break;
        case PARAM_RECORD_DOUBLE: out->vt = VT_R8; out->dblVal = pick(r.doubleInfo.maximum, r.doubleInfo.minimum); break;
        case PARAM_RECORD_LONG_LONG: setDecimal(out, pick(r.longLongInfo.maximum, r.longLongInfo.minimum)); break;
        case PARAM_RECORD_LONG_LIST: {
            int32_t v = 0;
            extreme(r.longList, v);
            out->vt = VT_I4;
            out->lVal = v;
            break;
        }
        case PARAM_RECORD_FLOAT_LIST: {
            float v = 0;
            extreme(r.floatList, v);
            out->vt = VT_R4;
            out->fltVal = v;
            break;
        }
        case PARAM_RECORD_DOUBLE_LIST: {
            double v = 0;
            extreme(r.doubleList, v);
            out->vt = VT_R8;
            out->dblVal = v;
            break;
        }
        // Reached when the identifier has a numeric type but the record is of another kind, such
        // as a string. The output is VT_EMPTY by then.
        default: return o.reportText(IdErrorText(c3, c.id));
        }
        return S_OK;
    }

    // Common body of the text lists. Enumerations give the dictionary texts of their valid
    // entries, and shortForm matters for them alone; numeric lists give the elements of the valid
    // range.
    static HRESULT asciiList(CISDBParams& o, LONG id, LONG index, VARIANT* out, bool shortForm, int c1, int c2, int c3)
    {
        Call c;
        HRESULT hr = begin(o, id, index, true, out, Types::Any, c1, 0, Fetch::Cached, c2, c);
        if (hr != S_OK) return hr;
        const ParamInfoRecord& r = c.record;
        std::vector<std::string> texts;
        switch (r.type) {
        case PARAM_RECORD_ENUM:
            for (int32_t e : validEnumerators(r.enumInfo))
                texts.push_back(shortForm ? isdbDictionary().enumShortText(e) : isdbDictionary().enumText(e));
            break;
        case PARAM_RECORD_LONG_LIST:
            // Integers are written out in plain decimal, while the floating-point lists below go
            // through FormatDouble and may carry a prefix even without units: 2000.0 becomes
            // "2.0k".
            for (int32_t v : rangeValues<ParamLongListInfo, int32_t>(r.longList)) texts.push_back(std::to_string(v));
            break;
        case PARAM_RECORD_FLOAT_LIST:
            for (float v : rangeValues<ParamFloatListInfo, float>(r.floatList)) texts.push_back(FormatDouble(v, "", 25));
            break;
        case PARAM_RECORD_DOUBLE_LIST:
            for (double v : rangeValues<ParamDoubleListInfo, double>(r.doubleList))
                texts.push_back(FormatDouble(v, "", 25));
            break;
        default: return o.reportText(IdErrorText(c3, c.id));
        }
        return makeTextArray(texts, out);
    }

    // Resolves, checks and queues a write to the set pair. The two outcomes are kept apart: the
    // return value covers the identifier check, and added receives the result of the queue, so
    // each caller can decide how to report a refused entry. added is not written when the
    // identifier check fails.
    static HRESULT queueSet(CISDBParams& o, LONG session, LONG paramID, LONG index, int idCheck, int32_t incType,
                            const VARIANT& value, HRESULT& added)
    {
        const ResolvedPairs p = o.redirections_.Resolve(paramID, index);
        if (!CheckPairs(p, idCheck)) return E_INVALIDARG;
        added = TheSetQueue().Add(session, incType, p.setId, p.setIndex, value);
        return S_OK;
    }

    static ResolvedPairs pairs(CISDBParams& o, LONG id, LONG index) { return o.redirections_.Resolve(id, index); }
    static std::recursive_mutex& linkLock(CISDBParams& o) { return o.linkLock_; }
    static LinkProxy* link(CISDBParams& o) { return o.link_; }
};

// May answer from the cached record; SyncGetISDBParamValue does the same with a forced read.
HRESULT CISDBParams::GetISDBParamValue(LONG, ISDBPARAM_TYPE paramID, LONG Index, VARIANT* pValue)
{
    return ValueAccess::value(*this, paramID, Index, pValue, Fetch::Cached, 732, 749);
}

HRESULT CISDBParams::SyncGetISDBParamValue(LONG, ISDBPARAM_TYPE paramID, LONG Index, VARIANT* pValue)
{
    return ValueAccess::value(*this, paramID, Index, pValue, Fetch::Fresh, 3320, 3337);
}

// Unlike the other reads, a failed fetch or a record that is not a string counts as success and
// leaves *pStr alone. The client must therefore initialise the variable. The 0 passed as the fetch
// number is not used, because the flag takes that path first.
HRESULT CISDBParams::GetISDBParamString(LONG, ISDBPARAM_TYPE paramID, LONG Index, BSTR* pStr)
{
    ValueAccess::Call c;
    bool failed = false;
    HRESULT hr = ValueAccess::begin(*this, paramID, Index, false, pStr, Types::String, 1315, 1332, Fetch::Cached, 0, c,
                                    &failed);
    if (failed) return S_OK;   // clients rely on S_OK with the output as it was
    if (hr != S_OK) return hr;
    if (c.record.type != PARAM_RECORD_STRING) return S_OK;
    *pStr = CComBSTR(std::string(c.record.text, strnlen(c.record.text, sizeof c.record.text)).c_str()).Detach();
    return *pStr ? S_OK : E_OUTOFMEMORY;
}

HRESULT CISDBParams::GetISDBParamAsciiValue(LONG, ISDBPARAM_TYPE paramID, LONG paramIndex, BSTR* pValueStr)
{
    return ValueAccess::text(*this, paramID, paramIndex, pValueStr, Fetch::Cached, 25, false, 810, 833);
}

// Any nonzero bSyncFlag forces a fresh read. maxlen is a target for numeric texts and not a hard
// limit: -1234567 with a maximum of 6 still comes out in full, and enumeration and string texts
// ignore it.
HRESULT CISDBParams::GetISDBParamAsciiValueEx(LONG, ISDBPARAM_TYPE paramID, LONG paramIndex, LONG bSyncFlag,
                                              LONG maxlen, BSTR* pValueStr)
{
    return ValueAccess::text(*this, paramID, paramIndex, pValueStr, bSyncFlag ? Fetch::Fresh : Fetch::Cached, maxlen,
                             false, 4485, 4508);
}

// Reads fresh, where GetISDBParamAsciiValue uses the cache. The short form changes the text of
// enumerations; the other kinds read the same as there.
HRESULT CISDBParams::GetISDBParamShortAsciiValue(LONG, ISDBPARAM_TYPE paramID, LONG paramIndex, BSTR* pValueStr)
{
    return ValueAccess::text(*this, paramID, paramIndex, pValueStr, Fetch::Fresh, 25, true, 4752, 4775);
}

// The two unnamed arguments are ignored and the complete list is returned: the valid entries of an
// enumeration, or the valid range of a numeric list. The array's element type follows the record
// kind.
HRESULT CISDBParams::GetISDBParamList(LONG, ISDBPARAM_TYPE paramID, LONG Index, LONG, LONG, VARIANT* pValList)
{
    ValueAccess::Call c;
    HRESULT hr = ValueAccess::begin(*this, paramID, Index, true, pValList, Types::Any, 919, 0, Fetch::Cached, 936, c);
    if (hr != S_OK) return hr;
    const ParamInfoRecord& r = c.record;
    switch (r.type) {
    case PARAM_RECORD_ENUM: return makeArray<int32_t>(VT_I4, validEnumerators(r.enumInfo), pValList);
    case PARAM_RECORD_LONG_LIST: return makeArray(VT_I4, rangeValues<ParamLongListInfo, int32_t>(r.longList), pValList);
    case PARAM_RECORD_FLOAT_LIST: return makeArray(VT_R4, rangeValues<ParamFloatListInfo, float>(r.floatList), pValList);
    case PARAM_RECORD_DOUBLE_LIST:
        return makeArray(VT_R8, rangeValues<ParamDoubleListInfo, double>(r.doubleList), pValList);
    default: return reportText(IdErrorText(1086, c.id));
    }
}

HRESULT CISDBParams::GetISDBParamAsciiList(LONG, ISDBPARAM_TYPE paramID, LONG Index, LONG, LONG, VARIANT* pAsciiList)
{
    return ValueAccess::asciiList(*this, paramID, Index, pAsciiList, false, 1098, 1118, 1298);
}

// The first begin serves to learn the record kind, then the chosen path runs all the steps again,
// including its own read. Numeric lists have no short form and go to the ordinary list method, so
// errors raised there carry that method's numbers.
HRESULT CISDBParams::GetISDBParamShortAsciiList(LONG session, ISDBPARAM_TYPE paramID, LONG paramIndex,
                                                VARIANT* pShortAsciiList)
{
    ValueAccess::Call c;
    HRESULT hr =
        ValueAccess::begin(*this, paramID, paramIndex, true, pShortAsciiList, Types::Any, 4847, 0, Fetch::Cached, 4867, c);
    if (hr != S_OK) return hr;
    switch (c.record.type) {
    case PARAM_RECORD_ENUM:
        return ValueAccess::asciiList(*this, paramID, paramIndex, pShortAsciiList, true, 4847, 4867, 4926);
    case PARAM_RECORD_LONG_LIST:
    case PARAM_RECORD_FLOAT_LIST:
    case PARAM_RECORD_DOUBLE_LIST: return GetISDBParamAsciiList(session, paramID, paramIndex, 0, 0, pShortAsciiList);
    default: return reportText(IdErrorText(4926, c.id));
    }
}

HRESULT CISDBParams::GetISDBParamListLength(LONG, ISDBPARAM_TYPE paramID, LONG paramIndex, LONG* length)
{
    ValueAccess::Call c;
    HRESULT hr = ValueAccess::begin(*this, paramID, paramIndex, true, length, Types::Lists, 1586, 1609, Fetch::Cached,
                                    1620, c);
    if (hr != S_OK) return hr;
    const ParamInfoRecord& r = c.record;
    switch (r.type) {
    // Counts the entries whose valid bit is set, which matches the length of the array from
    // GetISDBParamList.
    case PARAM_RECORD_ENUM: *length = static_cast<LONG>(validEnumerators(r.enumInfo).size()); break;
    // Both ends belong to the range, hence the 1: a start of 2 and an end of 4 give a length of 3.
    case PARAM_RECORD_LONG_LIST: *length = r.longList.valueEnd - r.longList.valueStart + 1; break;
    case PARAM_RECORD_FLOAT_LIST: *length = r.floatList.valueEnd - r.floatList.valueStart + 1; break;
    case PARAM_RECORD_DOUBLE_LIST: *length = r.doubleList.valueEnd - r.doubleList.valueStart + 1; break;
    // Other record kinds leave *length unchanged and still return S_OK.
    default: break;
    }
    return S_OK;
}

HRESULT CISDBParams::GetISDBParamListIndex(LONG, ISDBPARAM_TYPE paramID, LONG paramIndex, LONG* currentIndex)
{
    return ValueAccess::listIndex(*this, paramID, paramIndex, currentIndex, Fetch::Cached, 1660, 1678, 1692);
}

HRESULT CISDBParams::SyncGetISDBParamListIndex(LONG, ISDBPARAM_TYPE paramID, LONG paramIndex, LONG* currentIndex)
{
    return ValueAccess::listIndex(*this, paramID, paramIndex, currentIndex, Fetch::Fresh, 3581, 3599, 3613);
}

HRESULT CISDBParams::GetISDBParamMaxLimit(LONG, ISDBPARAM_TYPE paramID, LONG paramIndex, VARIANT* pMaxValue)
{
    return ValueAccess::limit(*this, paramID, paramIndex, pMaxValue, true, 1896, 1917, 1933);
}

HRESULT CISDBParams::GetISDBParamMinLimit(LONG, ISDBPARAM_TYPE paramID, LONG paramIndex, VARIANT* pMinValue)
{
    return ValueAccess::limit(*this, paramID, paramIndex, pMinValue, false, 2003, 2024, 2039);
}

HRESULT CISDBParams::GetISDBParamResolution(LONG, ISDBPARAM_TYPE paramID, LONG paramIndex, VARIANT* pResolution)
{
    ValueAccess::Call c;
    HRESULT hr = ValueAccess::begin(*this, paramID, paramIndex, true, pResolution, Types::Numbers, 2109, 2130,
                                    Fetch::Cached, 2142, c);
    if (hr != S_OK) return hr;
    const ParamInfoRecord& r = c.record;
    VariantInit(pResolution);
    // Lists: the resolution element where the current value first occurs.
    auto find = [](const auto& l) -> int {
        // The search covers all valueCount elements and not just the valid range, and compares
        // exactly. The resolutions run parallel to the values: with values 1, 2 and 5 and a
        // current value of 5 it returns 2, and resolutions[2] is reported.
        const int count = std::clamp(l.valueCount, 0, kParamListEntries);
        for (int k = 0; k < count; ++k)
            if (l.values[k] == l.value) return k;
        return -1;
    };
    switch (r.type) {
    case PARAM_RECORD_SHORT: pResolution->vt = VT_I2; pResolution->iVal = r.shortInfo.resolution; break;
    case PARAM_RECORD_LONG: pResolution->vt = VT_I4; pResolution->lVal = r.longInfo.resolution; break;
    case PARAM_RECORD_FLOAT: pResolution->vt = VT_R4; pResolution->fltVal = r.floatInfo.resolution; break;
    case PARAM_RECORD_DOUBLE: pResolution->vt = VT_R8; pResolution->dblVal = r.doubleInfo.resolution; break;
    case PARAM_RECORD_LONG_LONG: setDecimal(pResolution, r.longLongInfo.resolution); break;
    case PARAM_RECORD_LONG_LIST:
        pResolution->vt = VT_I4;
        if (int k = find(r.longList); k >= 0) pResolution->lVal = r.longList.resolutions[k];
        break;
    case PARAM_RECORD_FLOAT_LIST:
        pResolution->vt = VT_R4;
        if (int k = find(r.floatList); k >= 0) pResolution->fltVal = r.floatList.resolutions[k];
        break;
    case PARAM_RECORD_DOUBLE_LIST:
        pResolution->vt = VT_R8;
        if (int k = find(r.doubleList); k >= 0) pResolution->dblVal = r.doubleList.resolutions[k];
        break;
    default: return reportText(IdErrorText(2142, c.id));
    }
    return S_OK;
}

// The units are read from the record of the set pair. An enumeration yields an empty text and
// S_OK, whereas a kind without a case here is reported as an error.
HRESULT CISDBParams::GetISDBParamUnits(LONG, ISDBPARAM_TYPE paramID, LONG paramIndex, BSTR* pUnits)
{
    ValueAccess::Call c;
    HRESULT hr =
        ValueAccess::begin(*this, paramID, paramIndex, true, pUnits, Types::Numbers, 2210, 2231, Fetch::Cached, 2242, c);
    if (hr != S_OK) return hr;
    const ParamInfoRecord& r = c.record;
    std::string units;
    switch (r.type) {
    case PARAM_RECORD_SHORT: units = unitsOf(r.shortInfo.units); break;
    case PARAM_RECORD_LONG: units = unitsOf(r.longInfo.units); break;
    case PARAM_RECORD_FLOAT: units = unitsOf(r.floatInfo.units); break;
    case PARAM_RECORD_DOUBLE: units = unitsOf(r.doubleInfo.units); break;
    case PARAM_RECORD_LONG_LONG: units = unitsOf(r.longLongInfo.units); break;
    case PARAM_RECORD_LONG_LIST: units = unitsOf(r.longList.units); break;
    case PARAM_RECORD_FLOAT_LIST: units = unitsOf(r.floatList.units); break;
    case PARAM_RECORD_DOUBLE_LIST: units = unitsOf(r.doubleList.units); break;
    case PARAM_RECORD_ENUM: break;   // an enumeration has no units
    default: return reportText(IdErrorText(2242, c.id));
    }
    *pUnits = CComBSTR(units.c_str()).Detach();
    return *pUnits ? S_OK : E_OUTOFMEMORY;
}

HRESULT CISDBParams::GetISDBParamListValidity(LONG, ISDBPARAM_TYPE paramID, LONG paramIndex, LONG* pEnumMaskHigh,
                                              LONG* pEnumMask5, LONG* pEnumMask4, LONG* pEnumMask3, LONG* pEnumMask2,
                                              LONG* pEnumMaskLow, LONG* pEnumGrayMaskHigh, LONG* pEnumGrayMask5,
                                              LONG* pEnumGrayMask4, LONG* pEnumGrayMask3, LONG* pEnumGrayMask2,
                                              LONG* pEnumGrayMaskLow, LONG* pRangeStart, LONG* pRangeEnd)
{
    // Both arrays run from the highest word to the lowest, the order in which words fills them. A
    // swapped pointer would put 32 positions in the wrong place.
    LONG* valid[6] = {pEnumMaskHigh, pEnumMask5, pEnumMask4, pEnumMask3, pEnumMask2, pEnumMaskLow};
    LONG* gray[6] = {pEnumGrayMaskHigh, pEnumGrayMask5, pEnumGrayMask4, pEnumGrayMask3, pEnumGrayMask2, pEnumGrayMaskLow};
    bool allThere = pRangeStart && pRangeEnd;
    for (int k = 0; k < 6; ++k) allThere = allThere && valid[k] && gray[k];
    ValueAccess::Call c;
    // begin checks a single output pointer, so pRangeStart stands for all fourteen: if one of them
    // is null, null is passed and the usual pointer error follows. This query uses the get pair,
    // unlike the other list queries.
    HRESULT hr = ValueAccess::begin(*this, paramID, paramIndex, false, allThere ? pRangeStart : nullptr, Types::Lists,
                                    2290, 2319, Fetch::Cached, 2329, c);
    if (hr != S_OK) return hr;
    const ParamInfoRecord& r = c.record;
    // Splits each 64-bit word into its upper and lower 32 bits, highest first. Position 40 is bit
    // 40 of mask[2], which is bit 8 of its upper half and so lands in pEnumMask2.
    auto words = [](const uint64_t (&mask)[3], LONG* (&out)[6]) {
        for (int w = 0; w < 3; ++w) {
            *out[2 * w] = static_cast<LONG>(static_cast<uint32_t>(mask[w] >> 32));
            *out[2 * w + 1] = static_cast<LONG>(static_cast<uint32_t>(mask[w]));
        }
    };
    // An enumeration fills the twelve mask words and a numeric list the two range ends. The
    // outputs of the other group are not touched, so a client must not read them without
    // presetting them.
    switch (r.type) {
    case PARAM_RECORD_ENUM:
        words(r.enumInfo.validMask, valid);
        words(r.enumInfo.grayMask, gray);
        break;
    case PARAM_RECORD_LONG_LIST: *pRangeStart = r.longList.valueStart; *pRangeEnd = r.longList.valueEnd; break;
    case PARAM_RECORD_FLOAT_LIST: *pRangeStart = r.floatList.valueStart; *pRangeEnd = r.floatList.valueEnd; break;
    case PARAM_RECORD_DOUBLE_LIST: *pRangeStart = r.doubleList.valueStart; *pRangeEnd = r.doubleList.valueEnd; break;
    default: break;
    }
    return S_OK;
}

// S_OK means that the write was queued, not that it has been carried out. The value is passed on
// without a check against the parameter's type or limits.
HRESULT CISDBParams::SetISDBParamValue(LONG session, ISDBPARAM_TYPE paramID, LONG paramIndex, VARIANT value)
{
    HRESULT added = S_OK;
    HRESULT hr = ValueAccess::queueSet(*this, session, paramID, paramIndex, 889, 0, value, added);
    if (hr != S_OK) return hr;
    if (FAILED(added)) {
        // queueSet does not hand back the pair it used, so it is resolved again to name the set
        // identifier in the error text.
        const ResolvedPairs p = ValueAccess::pairs(*this, paramID, paramIndex);
        return reportText(IdErrorText(903, p.setId));
    }
    return S_OK;
}

HRESULT CISDBParams::SetISDBParamString(LONG session, ISDBPARAM_TYPE paramID, LONG paramIndex, BSTR string)
{
    const ResolvedPairs p = ValueAccess::pairs(*this, paramID, paramIndex);
    if (!CheckPairs(p, 1355)) return E_INVALIDARG;
    if (isdbType(p.setId) != 26) return reportText(IdErrorText(1371, p.setId));
    // The string is converted to ANSI, and CComVariant builds a new BSTR from that. The queue is
    // given this VARIANT and not the client's own string.
    CComVariant text(win32::ansiFromBstr(string).c_str());
    return FAILED(TheSetQueue().Add(session, 0, p.setId, p.setIndex, text)) ? E_FAIL : S_OK;
}

// Takes the same path as SetISDBParamValue, but with the client's incType in place of 0 and the
// step as the value. A refused entry gives plain E_FAIL without an error text.
HRESULT CISDBParams::IncrementISDBParam(LONG session, ISDBPARAM_TYPE paramID, LONG Index, LONG increment,
                                        ISDBINCREMENT_TYPE incType)
{
    HRESULT added = S_OK;
    HRESULT hr = ValueAccess::queueSet(*this, session, paramID, Index, 1851, incType, CComVariant(increment), added);
    if (hr != S_OK) return hr;
    return FAILED(added) ? E_FAIL : S_OK;
}

HRESULT CISDBParams::SetISDBParamListIndex(LONG session, ISDBPARAM_TYPE paramID, LONG paramIndex, LONG ListIndex)
{
    ValueAccess::Call c;
    // There is no output here, so this is passed as a pointer that cannot be null to satisfy the
    // check in begin.
    HRESULT hr = ValueAccess::begin(*this, paramID, paramIndex, true, this, Types::Lists, 1779, 1793, Fetch::Cached,
                                    1804, c);
    if (hr != S_OK) return hr;
    CComVariant v;
    if (FAILED(ValueAccess::element(c.record, ListIndex, v))) return E_FAIL;
    // The element's value is queued, not its position. The index is thus resolved against the
    // cached list at the time of this call, and c.id and c.index are already the set pair.
    return FAILED(TheSetQueue().Add(session, 0, c.id, c.index, v)) ? E_FAIL : S_OK;
}

// Sends directly over the link and bypasses the queue. S_OK tells the client only that the
// identifier passed: without a link nothing is sent, and the outcome of SendSet is not passed on.
HRESULT CISDBParams::SyncSetISDBParamValue(LONG session, ISDBPARAM_TYPE paramID, LONG paramIndex, VARIANT value)
{
    const ResolvedPairs p = ValueAccess::pairs(*this, paramID, paramIndex);
    if (!CheckPairs(p, 3292)) return E_INVALIDARG;
    if (LinkProxy* link = ValueAccess::link(*this)) {
        // Held for the whole send, so that other users of the link that take this lock cannot come
        // in between.
        std::lock_guard<std::recursive_mutex> hold(ValueAccess::linkLock(*this));
        link->SendSet(static_cast<uint32_t>(session), 0, static_cast<uint32_t>(p.setId), p.setIndex, value);
    }
    return S_OK;
}

// The direct counterpart of SetISDBParamListIndex. The list is read fresh before the index is
// looked up, the lock is handed to SendNow and not taken here, and the result of the send goes
// back to the client.
HRESULT CISDBParams::SyncSetISDBParamListIndex(LONG session, ISDBPARAM_TYPE paramID, LONG paramIndex, LONG ListIndex)
{
    ValueAccess::Call c;
    HRESULT hr = ValueAccess::begin(*this, paramID, paramIndex, true, this, Types::Lists, 3700, 3714, Fetch::Fresh,
                                    3725, c);
    if (hr != S_OK) return hr;
    CComVariant v;
    if (FAILED(ValueAccess::element(c.record, ListIndex, v))) return E_FAIL;
    return TheSetQueue().SendNow(ValueAccess::link(*this), ValueAccess::linkLock(*this), session, 0, c.id, c.index, v);
}
