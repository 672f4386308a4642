// The deferred delivery of the instrument's changes and errors: one pending
// change and one pending error per idle step, each filled into the object's one
// data object and fired to the sessions that take it, so that event dispatch
// never waits for the clients.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "change_mask.h"
#include "isdb_dictionary.h"
#include "isdb_params.h"
#include "server_busy.h"
#include "value_format.h"

using namespace osv;

namespace {
// Named: the object's other files have helpers of the same names.
namespace fanout {

constexpr long kValueTextLength = 25;

VARIANT number(VARTYPE vt, double v)
{
    VARIANT out;
    VariantInit(&out);
    out.vt = vt;
    switch (vt) {
    case VT_I2: out.iVal = static_cast<SHORT>(v); break;
    case VT_I4: out.lVal = static_cast<LONG>(v); break;
    case VT_R4: out.fltVal = static_cast<float>(v); break;
    default: out.dblVal = v; break;
    }
    return out;
}

// The 64-bit value's bits in the low 64 bits, sign and scale 0.
VARIANT decimal(int64_t v)
{
    VARIANT out;
    VariantInit(&out);
    DECIMAL d{};
    d.scale = 0;
    d.sign = 0;
    d.Hi32 = 0;
    d.Lo64 = static_cast<uint64_t>(v);
    out.decVal = d;
    out.vt = VT_DECIMAL;
    return out;
}

std::string unitsOf(const char (&field)[kParamUnitsSize]) { return std::string(field, strnlen(field, kParamUnitsSize)); }

void putText(IChgNotifyData* d, HRESULT (IChgNotifyData::*put)(BSTR), const std::string& text)
{
    CComBSTR b(text.c_str());
    (d->*put)(b);
}

// An array of size elements; VT_EMPTY when it cannot be made.
template <class T, class Fill>
CComVariant makeArray(VARTYPE vt, int64_t size, Fill fill)
{
    CComVariant out;
    if (size < 0 || size > 0x7FFFFFFF) return out;
    SAFEARRAY* sa = SafeArrayCreateVector(vt, 0, static_cast<ULONG>(size));
    if (!sa) return out;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(sa, &data))) {
        SafeArrayDestroy(sa);
        return out;
    }
    T* p = static_cast<T*>(data);
    for (int64_t j = 0; j < size; ++j) p[j] = fill(j);
    SafeArrayUnaccessData(sa);
    out.vt = static_cast<VARTYPE>(VT_ARRAY | vt);
    out.parray = sa;
    return out;
}

// (end - start + 1) elements from position start; positions at or beyond the
// count (or outside the record) stay 0.
template <class T, class Entry>
CComVariant rangeArray(VARTYPE vt, const Entry* entries, int32_t start, int32_t end, int32_t count)
{
    const int32_t limit = std::min(count, static_cast<int32_t>(kParamListEntries));
    return makeArray<T>(vt, int64_t(end) - start + 1, [&](int64_t j) {
        const int64_t position = start + j;
        return position >= 0 && position < limit ? static_cast<T>(entries[position]) : T(0);
    });
}

bool validBit(const uint64_t (&mask)[3], int position) { return (mask[2 - position / 64] >> (position % 64)) & 1u; }

void putNumbers(IChgNotifyData* d, const ParamInfoRecord& r, VARIANT value, VARIANT resolution, VARIANT maximum,
                VARIANT minimum, const std::string& units)
{
    putText(d, &IChgNotifyData::put_CurrentStringValue, ValueText(r, kValueTextLength, false));
    d->put_CurrentValue(value);
    d->put_Resolution(resolution);
    d->put_MaxValue(maximum);
    d->put_MinValue(minimum);
    putText(d, &IChgNotifyData::put_Units, units);
    for (VARIANT* v : {&value, &resolution, &maximum, &minimum}) VariantClear(v);
}

template <class Info>
void putScalar(IChgNotifyData* d, const ParamInfoRecord& r, const Info& info, VARTYPE vt)
{
    putNumbers(d, r, number(vt, info.value), number(vt, info.resolution), number(vt, info.maximum),
               number(vt, info.minimum), unitsOf(info.units));
}

// The list arrays of one event, kept until its fan-out is over.
struct Lists {
    CComVariant values, resolutions;
};

void putEnum(IChgNotifyData* d, const ParamInfoRecord& r, Lists& lists)
{
    const ParamEnumInfo& e = r.enumInfo;
    CComVariant value(static_cast<LONG>(e.value));
    d->put_CurrentValue(value);
    putText(d, &IChgNotifyData::put_CurrentStringValue, isdbDictionary().enumText(e.value));
    d->put_ListValidEnumMaskMSW(static_cast<LONG>(e.validMask[1] >> 32));
    d->put_ListValidEnumMaskLSW(static_cast<LONG>(e.validMask[2] & 0xFFFFFFFFu));
    d->put_ListValidGrayMaskMSW(static_cast<LONG>(e.grayMask[1] >> 32));
    d->put_ListValidGrayMaskLSW(static_cast<LONG>(e.grayMask[2] & 0xFFFFFFFFu));
    d->put_ListIndex(static_cast<SHORT>(ListPosition(r)));
    std::vector<int32_t> valid;
    const int count = std::clamp(e.count, 0, kParamListEntries);
    for (int k = 0; k < count; ++k)
        if (validBit(e.validMask, k)) valid.push_back(e.entries[k]);
    lists.values = makeArray<LONG>(VT_I4, static_cast<int64_t>(valid.size()),
                                   [&](int64_t j) { return static_cast<LONG>(valid[static_cast<size_t>(j)]); });
    if (lists.values.vt != VT_EMPTY) d->put_ValueList(lists.values);
    d->put_ListSize(e.count);
}

template <class T, class List>
void putList(IChgNotifyData* d, const ParamInfoRecord& r, const List& l, VARTYPE vt, Lists& lists)
{
    VARIANT value = number(vt, l.value);
    d->put_CurrentValue(value);
    putText(d, &IChgNotifyData::put_CurrentStringValue, ValueText(r, kValueTextLength, false));
    d->put_ListIndex(static_cast<SHORT>(ListPosition(r)));
    d->put_ListValueRangeStart(static_cast<SHORT>(l.valueStart));
    d->put_ListValueRangeEnd(static_cast<SHORT>(l.valueEnd));
    d->put_ListResolutionRangeStart(static_cast<SHORT>(l.resolutionStart));
    d->put_ListResolutionRangeEnd(static_cast<SHORT>(l.resolutionEnd));
    putText(d, &IChgNotifyData::put_Units, unitsOf(l.units));
    lists.values = rangeArray<T>(vt, l.values, l.valueStart, l.valueEnd, l.valueCount);
    if (lists.values.vt != VT_EMPTY) d->put_ValueList(lists.values);
    d->put_ListSize(l.valueCount);
    lists.resolutions = rangeArray<T>(vt, l.resolutions, l.resolutionStart, l.resolutionEnd, l.resolutionCount);
    if (lists.resolutions.vt != VT_EMPTY) d->put_ResolutionList(lists.resolutions);
    d->put_ResolutionListSize(l.resolutionCount);
}

}  // namespace fanout
}  // namespace

int CISDBParams::IdleStep()
{
    if (!subscriptions_.empty() && !pendingErrors_.empty()) {
        // Taken off first: a delivery no session takes puts it back at the end.
        const ErrorEntry e = pendingErrors_.front();
        pendingErrors_.erase(pendingErrors_.begin());
        InstrumentError(e.userId, e.errorType, static_cast<uint32_t>(e.errorCode), e.id, e.index,
                        static_cast<uint32_t>(e.confirmerId), e.confirmerIndex);
    }
    if (!pendingChanges_.empty()) {
        // A copy: the thread's messages run while a sink is called, and a change
        // record they bring is queued meanwhile.
        const ChangeEntry c = pendingChanges_.front();
        pendingChanges_.erase(pendingChanges_.begin());
        DeliverChange(c.id, c.index, c.record, c.mask);
        if (!pendingChanges_.empty()) return 1;
    }
    return pendingErrors_.empty() ? 0 : 1;
}

void CISDBParams::DeliverChange(int32_t id, int32_t index, const ParamInfoRecord& r, int32_t mask)
{
    if (mask == 0 || !data_) return;
    IChgNotifyData* d = data_;
    fanout::Lists lists;   // destroyed after the fan-out
    d->put_ID(static_cast<ISDBPARAM_TYPE>(id));
    d->put_Index(index);
    d->put_LocalHostName(host_);
    d->put_ChgdAttrFlags(mask);
    switch (r.type) {
    case PARAM_RECORD_SHORT: fanout::putScalar(d, r, r.shortInfo, VT_I2); break;
    case PARAM_RECORD_LONG: fanout::putScalar(d, r, r.longInfo, VT_I4); break;
    case PARAM_RECORD_FLOAT: fanout::putScalar(d, r, r.floatInfo, VT_R4); break;
    case PARAM_RECORD_DOUBLE: fanout::putScalar(d, r, r.doubleInfo, VT_R8); break;
    case PARAM_RECORD_LONG_LONG: {
        const ParamLongLongInfo& l = r.longLongInfo;
        fanout::putNumbers(d, r, fanout::decimal(l.value), fanout::decimal(l.resolution), fanout::decimal(l.maximum),
                           fanout::decimal(l.minimum), fanout::unitsOf(l.units));
        break;
    }
    case PARAM_RECORD_STRING: {
        const std::string text(r.text, strnlen(r.text, sizeof r.text));
        CComVariant value(text.c_str());
        d->put_CurrentValue(value);
        fanout::putText(d, &IChgNotifyData::put_CurrentStringValue, text);
        break;
    }
    case PARAM_RECORD_ENUM: fanout::putEnum(d, r, lists); break;
    case PARAM_RECORD_LONG_LIST: fanout::putList<LONG>(d, r, r.longList, VT_I4, lists); break;
    case PARAM_RECORD_FLOAT_LIST: fanout::putList<float>(d, r, r.floatList, VT_R4, lists); break;
    case PARAM_RECORD_DOUBLE_LIST: fanout::putList<double>(d, r, r.doubleList, VT_R8, lists); break;
    default: return;   // no properties of its own, and no event
    }
    CComPtr<IDispatch> dispatch;
    if (FAILED(d->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) || !dispatch) return;
    FanOut(host_, id, index, mask, dispatch, r);
}

void CISDBParams::FanOut(BSTR host, int32_t id, int32_t index, int32_t mask, IDispatch* data,
                         const ParamInfoRecord& record)
{
    if (mask == 0) return;
    // An earlier step of an element whose newer change waits: the cache keeps the newer.
    const bool newerWaits = std::any_of(pendingChanges_.begin(), pendingChanges_.end(), [&](const ChangeEntry& e) {
        return e.id == id && e.index == index;
    });
    if (!newerWaits) cache_.Store(id, index, record);
    {
        ServerBusyScope busy;
        FireToSinks(host, id, index, mask, data);
    }
    for (int i = 0; i < Redirections::kSlots; ++i) {
        const RedirectionSlot& s = redirections_.Slot(i);
        if (!((s.setId == id && s.setIndex == index) || (s.getId == id && s.getIndex == index))) continue;
        ServerBusyScope busy;
        FireToSinks(host, i, -1, mask, data);
    }
}

HRESULT CISDBParams::FireToSinks(BSTR host, int32_t id, int32_t index, int32_t mask, IDispatch* data)
{
    HRESULT result = E_FAIL;
    const int count = m_vec.GetSize();
    // A sink advised or unadvised meanwhile (the thread's messages run while a sink
    // is called) changes neither the count nor the sinks visited before.
    for (int k = 0; k < count && k < m_vec.GetSize(); ++k) {
        CComPtr<IUnknown> sink(m_vec.GetAt(k));
        if (!sink) continue;
        try {
            if (!Admits(sink, data)) continue;
            result = static_cast<IISDBParamsChangeEvent*>(static_cast<IUnknown*>(sink))
                         ->ISDBChangeNotify(host, static_cast<ISDBPARAM_TYPE>(id), index,
                                            static_cast<ISDBCHGD_FIELDS_TYPE>(mask), data);
        } catch (...) {
        }
    }
    return result;
}
