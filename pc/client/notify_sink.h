// The sink a connection gives the server for its session (MkChgNotify), the
// client-side change data object (CLocalChgNotifyData) and the reader of the
// packed notification array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "atl/atlcom.h"
#include "ostrivel.h"

class ATL_NO_VTABLE MkChgNotify
    : public CComObjectRootEx<CComSingleThreadModel>,
      public IDispatchImpl<IISDBParamsChangeEvent, &IID_IISDBParamsChangeEvent, &LIBID_OSTRIVELLib, 1, 0> {
public:
    BEGIN_COM_MAP(MkChgNotify)
    COM_INTERFACE_ENTRY(IISDBParamsChangeEvent)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    // A new sink with one reference for the caller; null when it cannot be made.
    static MkChgNotify* Create();
    IUnknown* Unknown() { return static_cast<IISDBParamsChangeEvent*>(this); }
    // Given once the session is open; until then changes are dropped.
    void SetServer(IISDBParams* server);
    void FinalRelease();

    HRESULT ISDBChangeNotify(BSTR hostname, ISDBPARAM_TYPE paramID, LONG paramIndex, ISDBCHGD_FIELDS_TYPE chgdFields,
                             IDispatch* pData) override;
    HRESULT ISDBChangeNotifyEx(LONG lSession, VARIANT val) override;
    HRESULT GetSessionID(LONG* plSessionID) override;

private:
    IISDBParams* m_server = nullptr;
};

class ATL_NO_VTABLE CLocalChgNotifyData
    : public CComObjectRootEx<CComSingleThreadModel>,
      public IDispatchImpl<IChgNotifyData, &IID_IChgNotifyData, &LIBID_OSTRIVELLib, 1, 0>,
      public ISupportErrorInfoImpl<&IID_IChgNotifyData> {
public:
    BEGIN_COM_MAP(CLocalChgNotifyData)
    COM_INTERFACE_ENTRY(IChgNotifyData)
    COM_INTERFACE_ENTRY(IDispatch)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    static CLocalChgNotifyData* Create();   // one reference for the caller, or null
    void FinalRelease();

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
    HRESULT get_ListValueRangeStart(SHORT*) override { return S_OK; }
    HRESULT put_ListValueRangeStart(SHORT) override { return S_OK; }
    HRESULT get_ListValueRangeEnd(SHORT*) override { return S_OK; }
    HRESULT put_ListValueRangeEnd(SHORT) override { return S_OK; }
    HRESULT get_ListResolutionRangeStart(SHORT*) override { return S_OK; }
    HRESULT put_ListResolutionRangeStart(SHORT) override { return S_OK; }
    HRESULT get_ListResolutionRangeEnd(SHORT*) override { return S_OK; }
    HRESULT put_ListResolutionRangeEnd(SHORT) override { return S_OK; }
    HRESULT get_CurrentStringValue(BSTR* pVal) override;
    HRESULT put_CurrentStringValue(BSTR newVal) override;
    HRESULT get_Units(BSTR* pVal) override;
    HRESULT put_Units(BSTR newVal) override;
    HRESULT get_Index(LONG* pVal) override;
    HRESULT put_Index(LONG newVal) override;
    HRESULT get_ListIndex(SHORT*) override { return S_OK; }
    HRESULT put_ListIndex(SHORT) override { return S_OK; }
    HRESULT get_ValueList(VARIANT*) override { return S_OK; }
    HRESULT put_ValueList(VARIANT) override { return S_OK; }
    HRESULT get_ResolutionList(VARIANT*) override { return S_OK; }
    HRESULT put_ResolutionList(VARIANT) override { return S_OK; }
    HRESULT get_LocalHostName(BSTR*) override { return S_OK; }
    HRESULT put_LocalHostName(BSTR) override { return S_OK; }
    HRESULT get_ListValidEnumMaskMSW(LONG* pVal) override;
    HRESULT put_ListValidEnumMaskMSW(LONG newVal) override;
    HRESULT get_ListValidEnumMaskLSW(LONG* pVal) override;
    HRESULT put_ListValidEnumMaskLSW(LONG newVal) override;
    HRESULT get_ListValidGrayMaskMSW(LONG* pVal) override;
    HRESULT put_ListValidGrayMaskMSW(LONG newVal) override;
    HRESULT get_ListValidGrayMaskLSW(LONG* pVal) override;
    HRESULT put_ListValidGrayMaskLSW(LONG newVal) override;
    HRESULT get_ListSize(LONG*) override { return S_OK; }
    HRESULT put_ListSize(LONG) override { return S_OK; }
    HRESULT get_ResolutionListSize(LONG*) override { return S_OK; }
    HRESULT put_ResolutionListSize(LONG) override { return S_OK; }
    HRESULT get_ConfirmerID(ISDBPARAM_TYPE* pVal) override;
    HRESULT put_ConfirmerID(ISDBPARAM_TYPE newVal) override;
    HRESULT get_ConfirmerIndex(LONG* pVal) override;
    HRESULT put_ConfirmerIndex(LONG newVal) override;
    HRESULT get_UserID(LONG* pVal) override;
    HRESULT put_UserID(LONG newVal) override;
    HRESULT get_ErrorType(LONG* pVal) override;
    HRESULT put_ErrorType(LONG newVal) override;

private:
    static void Store(VARIANT& field, const VARIANT& value);

    LONG m_id = 0, m_flags = 0, m_index = 0;
    VARIANT m_current{}, m_resolution{}, m_max{}, m_min{};
    std::string m_text, m_units;
    LONG m_enumMSW = 0, m_enumLSW = 0, m_grayMSW = 0, m_grayLSW = 0;
    LONG m_confirmerId = 0, m_confirmerIndex = 0, m_userId = 0, m_errorType = 0;
};

namespace brv {

// Delivers the packed notification array's changes (or its one error, with the
// session as its user id) to the local host's connection. S_OK, or E_FAIL when
// no connection or data object could be had.
HRESULT deliverPacked(const uint8_t* bytes, size_t size, long session);

}  // namespace brv
