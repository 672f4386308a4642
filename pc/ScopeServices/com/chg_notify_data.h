// ChgNotifyData: the property bag that every change and error event carries to
// the clients. Gets hand out copies; puts store deep copies.
#pragma once

#include <string>

#include "atl/atlcom.h"
#include "ostrivel.h"

class ATL_NO_VTABLE CChgNotifyData
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CChgNotifyData, &CLSID_ChgNotifyData>,
      public IDispatchImpl<IChgNotifyData, &IID_IChgNotifyData, &LIBID_OSTRIVELLib, 1, 0> {
public:
    CChgNotifyData();
    ~CChgNotifyData();

    // registration script chg_notify_data.rgs, resource 109 of the server program
    DECLARE_REGISTRY_RESOURCEID(109)
    DECLARE_AGGREGATABLE(CChgNotifyData)

    BEGIN_COM_MAP(CChgNotifyData)
    COM_INTERFACE_ENTRY(IChgNotifyData)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    HRESULT get_ID(ISDBPARAM_TYPE* pVal) override;
    HRESULT put_ID(ISDBPARAM_TYPE newVal) override;
    HRESULT get_ChgdAttrFlags(LONG* pVal) override;
    HRESULT put_ChgdAttrFlags(LONG newVal) override;
    HRESULT get_CurrentValue(VARIANT* pVal) override;
    HRESULT put_CurrentValue(VARIANT newVal) override;
    HRESULT get_Resolution(VARIANT* pVal) override;
    HRESULT put_Resolution(VARIANT newVal) override;
    HRESULT get_MaxValue(VARIANT* pVal) override;
    HRESULT put_MaxValue(VARIANT newVal) override;
    HRESULT get_MinValue(VARIANT* pVal) override;
    HRESULT put_MinValue(VARIANT newVal) override;
    HRESULT get_ListValueRangeStart(SHORT* pVal) override;
    HRESULT put_ListValueRangeStart(SHORT newVal) override;
    HRESULT get_ListValueRangeEnd(SHORT* pVal) override;
    HRESULT put_ListValueRangeEnd(SHORT newVal) override;
    HRESULT get_ListResolutionRangeStart(SHORT* pVal) override;
    HRESULT put_ListResolutionRangeStart(SHORT newVal) override;
    HRESULT get_ListResolutionRangeEnd(SHORT* pVal) override;
    HRESULT put_ListResolutionRangeEnd(SHORT newVal) override;
    HRESULT get_CurrentStringValue(BSTR* pVal) override;
    HRESULT put_CurrentStringValue(BSTR newVal) override;
    HRESULT get_Units(BSTR* pVal) override;
    HRESULT put_Units(BSTR newVal) override;
    HRESULT get_Index(LONG* pVal) override;
    HRESULT put_Index(LONG newVal) override;
    HRESULT get_ListIndex(SHORT* pVal) override;
    HRESULT put_ListIndex(SHORT newVal) override;
    HRESULT get_ValueList(VARIANT* pVal) override;
    HRESULT put_ValueList(VARIANT newVal) override;
    HRESULT get_ResolutionList(VARIANT* pVal) override;
    HRESULT put_ResolutionList(VARIANT newVal) override;
    HRESULT get_LocalHostName(BSTR* pVal) override;
    HRESULT put_LocalHostName(BSTR newVal) override;
    HRESULT get_ListValidEnumMaskMSW(LONG* pVal) override;
    HRESULT put_ListValidEnumMaskMSW(LONG newVal) override;
    HRESULT get_ListValidEnumMaskLSW(LONG* pVal) override;
    HRESULT put_ListValidEnumMaskLSW(LONG newVal) override;
    HRESULT get_ListValidGrayMaskMSW(LONG* pVal) override;
    HRESULT put_ListValidGrayMaskMSW(LONG newVal) override;
    HRESULT get_ListValidGrayMaskLSW(LONG* pVal) override;
    HRESULT put_ListValidGrayMaskLSW(LONG newVal) override;
    HRESULT get_ListSize(LONG* pVal) override;
    HRESULT put_ListSize(LONG newVal) override;
    HRESULT get_ResolutionListSize(LONG* pVal) override;
    HRESULT put_ResolutionListSize(LONG newVal) override;
    HRESULT get_ConfirmerID(ISDBPARAM_TYPE* pVal) override;
    HRESULT put_ConfirmerID(ISDBPARAM_TYPE newVal) override;
    HRESULT get_ConfirmerIndex(LONG* pVal) override;
    HRESULT put_ConfirmerIndex(LONG newVal) override;
    HRESULT get_UserID(LONG* pVal) override;
    HRESULT put_UserID(LONG newVal) override;
    HRESULT get_ErrorType(LONG* pVal) override;
    HRESULT put_ErrorType(LONG newVal) override;

private:
    int32_t id_ = 0, flags_ = 0, index_ = 0, enumMsw_ = 0, enumLsw_ = 0, grayMsw_ = 0, grayLsw_ = 0;
    int32_t listSize_ = 0, resListSize_ = 0, confirmerId_ = 0, confirmerIndex_ = 0, userId_ = 0, errorType_ = 0;
    int16_t valStart_ = 0, valEnd_ = 0, resStart_ = 0, resEnd_ = 0, listIndex_ = 0;
    VARIANT current_, resolution_, max_, min_, valueList_, resList_;
    std::string text_, units_, host_;
};
