// ISDBParams: the parameter database as a COM object. Clients open sessions,
// read and set values through the host link (reads from the object's cache,
// asynchronous sets through the process-wide set queue) and receive change and
// error events on its one connection point.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "atl/atlcom.h"
#include "chg_notify_data.h"
#include "info_cache.h"
#include "link_listener.h"
#include "ostrivel.h"
#include "redirection.h"
#include "set_queue.h"

class LinkProxy;

namespace osv {

// The link of the server process; the objects made afterwards listen to it.
void SetServicesLink(LinkProxy* link);
LinkProxy* ServicesLink();

// The text of the last identifier check that failed before any request.
std::string LastErrorText();

// The computer's name (sockets started once per process); "" when unknown.
std::string LocalHostName();

// The private-access password (MVL_ISDB_PRIVATE_PASSWORD); "" accepts none.
std::string PrivatePassword();

// String resources of the server.
enum : UINT {
    IDS_PROJNAME = 100,
    IDS_INVALID_ISDB_ID_ERROR = 101,
    IDS_INVALID_SESSION = 102,
    IDS_PRIVATE_ACCESS = 103,
    IDS_OUT_OF_MEMORY = 104,
    IDS_INVALID_ARG_POINTER = 107,
    IDS_INVALID_PASSWORD = 110,
    IDS_SOCKETS_FAILED = 117,
};

struct SessionRecord {
    int32_t number;
    IISDBParamsChangeEvent* sink;   // one reference held
    int32_t privateAccess;
};

struct Subscription {
    int32_t id;
    std::vector<std::pair<int32_t, int32_t>> sessions;   // {session, count}
};

struct ChangeEntry {
    int32_t id;
    int32_t index;
    int32_t mask;
    ParamInfoRecord record;
};

struct ErrorEntry {
    int32_t userId, errorType, errorCode, id, index, confirmerId, confirmerIndex;
};

}  // namespace osv

class ATL_NO_VTABLE CISDBParams
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CISDBParams, &CLSID_ISDBParams>,
      public IDispatchImpl<IISDBParams, &IID_IISDBParams, &LIBID_OSTRIVELLib, 1, 0>,
      public IDispatchImpl<_IISDBPrivateParams, &IID__IISDBPrivateParams, &LIBID_OSTRIVELLib, 1, 0>,
      public ISupportErrorInfoImpl<&IID_IISDBParams>,
      public IConnectionPointContainerImpl<CISDBParams>,
      public IConnectionPointImpl<CISDBParams, &IID_IISDBParamsChangeEvent>,
      public LinkListener {
public:
    CISDBParams();
    ~CISDBParams() override;

    // registration script isdb_params.rgs, resource 101 of the server program
    DECLARE_REGISTRY_RESOURCEID(101)
    DECLARE_NOT_AGGREGATABLE(CISDBParams)
    // One object serves every client of the server, each in sessions of its own.
    DECLARE_CLASSFACTORY_SINGLETON(CISDBParams)

    BEGIN_COM_MAP(CISDBParams)
    COM_INTERFACE_ENTRY(IISDBParams)
    COM_INTERFACE_ENTRY(_IISDBPrivateParams)
    COM_INTERFACE_ENTRY2(IDispatch, IISDBParams)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    BEGIN_CONNECTION_POINT_MAP(CISDBParams)
    CONNECTION_POINT_ENTRY(IID_IISDBParamsChangeEvent)
    END_CONNECTION_POINT_MAP()

    // ---- IISDBParams, in slot order ----
    HRESULT GetISDBParamValue(LONG session, ISDBPARAM_TYPE paramID, LONG Index, VARIANT* pValue) override;
    HRESULT OpenISDBSession(IUnknown* pUnknown, LONG* pSession) override;
    HRESULT GetISDBParamList(LONG session, ISDBPARAM_TYPE paramID, LONG Index, LONG startIndex, LONG endIndex,
                             VARIANT* pValList) override;
    HRESULT GetISDBParamAsciiList(LONG session, ISDBPARAM_TYPE paramID, LONG Index, LONG startIndex, LONG endIndex,
                                  VARIANT* pAsciiList) override;
    HRESULT GetISDBParamString(LONG session, ISDBPARAM_TYPE paramID, LONG Index, BSTR* pStr) override;
    HRESULT GetParamIdHashTag(ISDBPARAM_TYPE paramID, LONG* pTagID) override;
    HRESULT GetParamIdType(ISDBPARAM_TYPE paramID, LONG* pParamType) override;
    HRESULT QueryISDBParams(LONG session, LONG* pCount, VARIANT* pParamIDs, VARIANT* pParamNames) override;
    HRESULT GetEnumNameFromId(ISDBENUM_TYPE enumID, BSTR* pEnumName) override;
    HRESULT GetEnumIdFromName(BSTR enumName, ISDBENUM_TYPE* pEnumID) override;
    HRESULT GetParamNameFromId(ISDBPARAM_TYPE paramID, BSTR* pParamName) override;
    HRESULT GetParamIdFromName(BSTR paramName, ISDBPARAM_TYPE* pParamID) override;
    HRESULT SetISDBParamValue(LONG session, ISDBPARAM_TYPE paramID, LONG paramIndex, VARIANT value) override;
    HRESULT GetEnumIconId(ISDBENUM_TYPE enumID, LONG* retval) override;
    HRESULT SetISDBParamString(LONG session, ISDBPARAM_TYPE paramID, LONG paramIndex, BSTR string) override;
    HRESULT SetISDBParamListIndex(LONG session, ISDBPARAM_TYPE paramID, LONG paramIndex, LONG ListIndex) override;
    HRESULT IncrementISDBParam(LONG session, ISDBPARAM_TYPE paramID, LONG Index, LONG increment,
                               ISDBINCREMENT_TYPE incType) override;
    HRESULT GetISDBParamListLength(LONG session, ISDBPARAM_TYPE paramID, LONG paramIndex, LONG* length) override;
    HRESULT GetISDBParamListIndex(LONG session, ISDBPARAM_TYPE paramID, LONG paramIndex, LONG* currentIndex) override;
    HRESULT GetISDBParamArrayLength(LONG session, ISDBPARAM_TYPE paramID, LONG* pArrayElements) override;
    HRESULT GetISDBParamMaxLimit(LONG session, ISDBPARAM_TYPE paramID, LONG paramIndex, VARIANT* pMaxValue) override;
    HRESULT GetISDBParamMinLimit(LONG session, ISDBPARAM_TYPE paramID, LONG paramIndex, VARIANT* pMinValue) override;
    HRESULT GetISDBParamResolution(LONG session, ISDBPARAM_TYPE paramID, LONG paramIndex,
                                   VARIANT* pResolution) override;
    HRESULT GetISDBParamUnits(LONG session, ISDBPARAM_TYPE paramID, LONG paramIndex, BSTR* pUnits) override;
    HRESULT GetISDBParamListValidity(LONG session, ISDBPARAM_TYPE paramID, LONG paramIndex, LONG* pEnumMaskHigh,
                                     LONG* pEnumMask5, LONG* pEnumMask4, LONG* pEnumMask3, LONG* pEnumMask2,
                                     LONG* pEnumMaskLow, LONG* pEnumGrayMaskHigh, LONG* pEnumGrayMask5,
                                     LONG* pEnumGrayMask4, LONG* pEnumGrayMask3, LONG* pEnumGrayMask2,
                                     LONG* pEnumGrayMaskLow, LONG* pRangeStart, LONG* pRangeEnd) override;
    HRESULT AddISDBParamNotification(LONG session, LONG bAll, LONG paramID) override;
    HRESULT RemoveISDBParamNotification(LONG session, LONG bAll, LONG paramID) override;
    HRESULT CloseISDBSession(LONG session) override;
    HRESULT GetISDBParamAsciiValue(LONG session, ISDBPARAM_TYPE paramID, LONG paramIndex, BSTR* pValueStr) override;
    HRESULT GetLocalHostName(BSTR* name) override;
    HRESULT BeginISDBBatchTransaction(LONG session) override;
    HRESULT AbortISDBBatchTransaction(LONG session) override;
    HRESULT CommitISDBBatchTransaction(LONG session) override;
    HRESULT GetLongLabel(LONG session, ISDBPARAM_TYPE paramID, LONG paramIndex, BSTR* label) override;
    HRESULT GetShortLabel(LONG session, ISDBPARAM_TYPE paramID, LONG paramIndex, BSTR* label) override;
    HRESULT ValidateSession(LONG session, LONG* bRetval) override;
    HRESULT SetRedirectionEx(LONG session, ISDBPARAM_TYPE redirectID, ISDBPARAM_TYPE setID, LONG setIndex,
                             ISDBPARAM_TYPE getID, LONG getIndex) override;
    HRESULT GetRedirectionEx(LONG session, ISDBPARAM_TYPE redirectID, ISDBPARAM_TYPE* setID, LONG* setIndex,
                             ISDBPARAM_TYPE* getID, LONG* getIndex) override;
    HRESULT get_IsConnected(LONG* pVal) override;
    HRESULT SyncSetISDBParamValue(LONG session, ISDBPARAM_TYPE paramID, LONG paramIndex, VARIANT value) override;
    HRESULT SyncGetISDBParamValue(LONG session, ISDBPARAM_TYPE paramID, LONG Index, VARIANT* pValue) override;
    HRESULT SyncGetISDBParamListIndex(LONG session, ISDBPARAM_TYPE paramID, LONG paramIndex,
                                      LONG* currentIndex) override;
    HRESULT SyncSetISDBParamListIndex(LONG session, ISDBPARAM_TYPE paramID, LONG paramIndex, LONG ListIndex) override;
    HRESULT AreaSelect(LONG session, LONG left, LONG top, LONG right, LONG bottom, LONG opType) override;
    HRESULT SetObject(LONG session, LONG x, LONG y) override;
    HRESULT GetObject(LONG session, LONG x, LONG y, VARIANT* polylines, LONG* bLeft, LONG* bTop, LONG* bRight,
                      LONG* bBottom, LONG* updateRate, LONG* direction, LONG* retval) override;
    HRESULT ReleaseObject(LONG session) override;
    HRESULT GetMeasureMessage(SHORT measID, BSTR* message) override;
    HRESULT GetISDBParamAsciiValueEx(LONG session, ISDBPARAM_TYPE paramID, LONG paramIndex, LONG bSyncFlag,
                                     LONG maxlen, BSTR* pValueStr) override;
    HRESULT Shutdown(LONG* retval) override;
    HRESULT ISDBParamRefresh() override;
    HRESULT GetObjectEx(LONG session, LONG x, LONG y, VARIANT* polylines, LONG* bLeft, LONG* bTop, LONG* bRight,
                        LONG* bBottom, LONG* updateRate, LONG* direction, LONG* bAssignKnobs, LONG* setParamMPK1,
                        LONG* getParamMPK1, LONG* setParamMPK2, LONG* getParamMPK2, LONG* indexMPK,
                        LONG* retval) override;
    HRESULT GetISDBParamShortAsciiValue(LONG session, ISDBPARAM_TYPE paramID, LONG paramIndex,
                                        BSTR* pValueStr) override;
    HRESULT GetISDBParamShortAsciiList(LONG session, ISDBPARAM_TYPE paramID, LONG paramIndex,
                                       VARIANT* pShortAsciiList) override;
    HRESULT GetScopeVersion(BSTR* Version) override;
    HRESULT GetScopeModel(LONG* lOptionInfo, LONG* lNumChannels) override;

    // ---- _IISDBPrivateParams ----
    HRESULT EnablePrivateISDBAccess(LONG session, VARIANT_BOOL enableAccess, BSTR password) override;

    // ---- LinkListener ----
    void ParamChanged(uint32_t id, int32_t index, const ParamInfoRecord& record) override;
    void InstrumentError(int32_t userId, int32_t errorType, uint32_t errorCode, int32_t id, int32_t index,
                         uint32_t confirmerId, int32_t confirmerIndex) override;
    void SyncRequested() override;

    // ---- the cache and the fan-out ----
    // The element's record: cached unless forced, else read from the instrument
    // after every queued set went out.
    HRESULT ReadParamInfo(int32_t id, int32_t index, ParamInfoRecord& record, int forced);
    // Merges a change into the pending changes (an enumeration's change to another
    // value keeps the ones waiting: at most four per element); the record is cached.
    void QueueChange(int32_t id, int32_t index, const ParamInfoRecord& record);
    // One pending error retried (while some session subscribes) and one pending
    // change delivered; non-zero while work is left.
    int IdleStep() override;
    // Fills the data object from the record and fans it out (nothing for mask 0;
    // only the heading properties for a record kind outside 1 ... 10).
    void DeliverChange(int32_t id, int32_t index, const ParamInfoRecord& record, int32_t mask);
    // Caches the record (unless a newer change of the element waits) and fires the event, then once more under each redirection
    // slot that points at the element; each firing inside the server's busy state.
    void FanOut(BSTR host, int32_t id, int32_t index, int32_t mask, IDispatch* data, const ParamInfoRecord& record);
    // Calls ISDBChangeNotify of every advised sink the session filter admits; the
    // result of the last call, or E_FAIL when none was made.
    HRESULT FireToSinks(BSTR host, int32_t id, int32_t index, int32_t mask, IDispatch* data);
    // The data object every event carries.
    IChgNotifyData* NotifyData() const { return data_; }

    // Observers for the tests.
    const std::vector<osv::SessionRecord>& Sessions() const { return sessions_; }
    const std::vector<osv::Subscription>& Subscriptions() const { return subscriptions_; }
    const std::vector<osv::ChangeEntry>& PendingChanges() const { return pendingChanges_; }
    const std::vector<osv::ErrorEntry>& PendingErrors() const { return pendingErrors_; }
    const osv::InfoCache& Cache() const { return cache_; }
    // Ends the set-queue worker (the destructor does it too).
    void StopWorker();

private:
    friend struct ValueAccess;
    // Session filter: the sink belongs to an open session that admits the event.
    bool Admits(IUnknown* sink, IDispatch* data);
    osv::SessionRecord* findSession(int32_t session);
    int32_t subscriptionCount(int32_t id, int32_t session) const;
    void subscribe(int32_t id, int32_t session);
    void unsubscribe(size_t entry, int32_t session);
    // Reads the element or elements of a dictionary row's identifier fresh.
    void fetchRow(int32_t id, bool notify);
    HRESULT reportError(UINT resource);
    HRESULT reportText(const std::string& text);
    // Knob release and assignment events of a slot's value (object_requests.cpp):
    // the value's pairs, then the slots that hold them, each in the busy state.
    void notifyRedirection(int32_t slot, const osv::RedirectionSlot& value, bool assigned);
    // Fills the data object for one such event and fires it; false when the fill failed.
    bool fireKnobEvent(int32_t id, int32_t index, LONG flags);

    std::vector<osv::SessionRecord> sessions_;
    std::vector<osv::Subscription> subscriptions_;
    int32_t nextSession_ = 1;
    osv::Redirections redirections_;
    osv::InfoCache cache_;
    std::vector<osv::ChangeEntry> pendingChanges_;
    std::vector<osv::ErrorEntry> pendingErrors_;
    std::recursive_mutex linkLock_;
    CComPtr<IChgNotifyData> data_;
    CComBSTR host_;
    LinkProxy* link_;
    std::unique_ptr<osv::SetQueueWorker> worker_;
};
