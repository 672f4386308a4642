#include "chg_notify_data.h"

namespace {

HRESULT copyOut(const VARIANT& stored, VARIANT* out)
{
    if (!out) return S_OK;
    VariantInit(out);
    VariantCopy(out, &stored);  // every get answers S_OK; a failed copy leaves VT_EMPTY
    return S_OK;
}

// A failed copy leaves the failure itself as the stored value.
void copyIn(VARIANT& stored, const VARIANT& in)
{
    VariantClear(&stored);
    HRESULT hr = VariantCopy(&stored, &in);
    if (FAILED(hr)) {
        VariantInit(&stored);
        stored.vt = VT_ERROR;
        stored.scode = hr;
    }
}

HRESULT textOut(const std::string& stored, BSTR* out)
{
    if (out) *out = win32::bstrFromAnsi(stored);
    return S_OK;
}

template <class T, class U>
HRESULT numberOut(T stored, U* out)
{
    if (out) *out = static_cast<U>(stored);
    return S_OK;
}

}  // namespace

CChgNotifyData::CChgNotifyData()
{
    for (VARIANT* v : {&current_, &resolution_, &max_, &min_, &valueList_, &resList_}) VariantInit(v);
}

CChgNotifyData::~CChgNotifyData()
{
    for (VARIANT* v : {&current_, &resolution_, &max_, &min_, &valueList_, &resList_}) VariantClear(v);
}

#define CHG_NUMBER(Name, member, Type)                                                           \
    HRESULT CChgNotifyData::get_##Name(Type* pVal) { return numberOut(member, pVal); }           \
    HRESULT CChgNotifyData::put_##Name(Type newVal)                                              \
    {                                                                                            \
        member = static_cast<decltype(member)>(newVal);                                          \
        return S_OK;                                                                             \
    }
#define CHG_VARIANT(Name, member)                                                                \
    HRESULT CChgNotifyData::get_##Name(VARIANT* pVal) { return copyOut(member, pVal); }          \
    HRESULT CChgNotifyData::put_##Name(VARIANT newVal)                                           \
    {                                                                                            \
        copyIn(member, newVal);                                                                  \
        return S_OK;                                                                             \
    }
#define CHG_TEXT(Name, member)                                                                   \
    HRESULT CChgNotifyData::get_##Name(BSTR* pVal) { return textOut(member, pVal); }             \
    HRESULT CChgNotifyData::put_##Name(BSTR newVal)                                              \
    {                                                                                            \
        member = newVal ? win32::ansiFromBstr(newVal) : std::string();                           \
        return S_OK;                                                                             \
    }

HRESULT CChgNotifyData::get_ID(ISDBPARAM_TYPE* pVal)
{
    if (pVal) *pVal = static_cast<ISDBPARAM_TYPE>(id_);
    return S_OK;
}
HRESULT CChgNotifyData::put_ID(ISDBPARAM_TYPE newVal)
{
    id_ = static_cast<int32_t>(newVal);
    return S_OK;
}
HRESULT CChgNotifyData::get_ConfirmerID(ISDBPARAM_TYPE* pVal)
{
    if (pVal) *pVal = static_cast<ISDBPARAM_TYPE>(confirmerId_);
    return S_OK;
}
HRESULT CChgNotifyData::put_ConfirmerID(ISDBPARAM_TYPE newVal)
{
    confirmerId_ = static_cast<int32_t>(newVal);
    return S_OK;
}

CHG_NUMBER(ChgdAttrFlags, flags_, LONG)
CHG_VARIANT(CurrentValue, current_)
CHG_VARIANT(Resolution, resolution_)
CHG_VARIANT(MaxValue, max_)
CHG_VARIANT(MinValue, min_)
CHG_NUMBER(ListValueRangeStart, valStart_, SHORT)
CHG_NUMBER(ListValueRangeEnd, valEnd_, SHORT)
CHG_NUMBER(ListResolutionRangeStart, resStart_, SHORT)
CHG_NUMBER(ListResolutionRangeEnd, resEnd_, SHORT)
CHG_TEXT(CurrentStringValue, text_)
CHG_TEXT(Units, units_)
CHG_NUMBER(Index, index_, LONG)
CHG_NUMBER(ListIndex, listIndex_, SHORT)
CHG_VARIANT(ValueList, valueList_)
CHG_VARIANT(ResolutionList, resList_)
CHG_TEXT(LocalHostName, host_)
CHG_NUMBER(ListValidEnumMaskMSW, enumMsw_, LONG)
CHG_NUMBER(ListValidEnumMaskLSW, enumLsw_, LONG)
CHG_NUMBER(ListValidGrayMaskMSW, grayMsw_, LONG)
CHG_NUMBER(ListValidGrayMaskLSW, grayLsw_, LONG)
CHG_NUMBER(ListSize, listSize_, LONG)
CHG_NUMBER(ResolutionListSize, resListSize_, LONG)
CHG_NUMBER(ConfirmerIndex, confirmerIndex_, LONG)
CHG_NUMBER(UserID, userId_, LONG)
CHG_NUMBER(ErrorType, errorType_, LONG)
