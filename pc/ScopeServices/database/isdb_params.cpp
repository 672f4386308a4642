#include "isdb_params.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/text.h"
#include "checks.h"
#include "isdb_dictionary.h"
#include "link_proxy.h"
#include "server_busy.h"
#include "winsock/winsock.h"

namespace osv {

namespace {

std::atomic<LinkProxy*> servicesLink{nullptr};

// Bits of an event that reach every session whatever its subscriptions.
constexpr long kEveryone = CHGDFIELDS_ERROR | CHGDFIELDS_MPK_TOP_ASSIGN | CHGDFIELDS_MPK_BOTTOM_ASSIGN |
                           CHGDFIELDS_MPK_TOP_DEASSIGN | CHGDFIELDS_MPK_BOTTOM_DEASSIGN;

}  // namespace

void SetServicesLink(LinkProxy* link) { servicesLink.store(link); }
LinkProxy* ServicesLink() { return servicesLink.load(); }

std::string LocalHostName()
{
    static std::mutex lock;
    static bool started = false;
    static bool startFailed = false;
    static std::string cached;
    std::lock_guard<std::mutex> hold(lock);
    if (!cached.empty()) return cached;
    if (!started && !startFailed) {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) == 0)
            started = true;
        else
            startFailed = true;
    }
    if (!started) return "";
    char name[256] = {};
    if (gethostname(name, sizeof name) != 0) return "";
    name[sizeof name - 1] = 0;
    cached = name;
    return cached;
}

std::string PrivatePassword()
{
    const char* v = std::getenv("MVL_ISDB_PRIVATE_PASSWORD");
    return v ? v : "quokkas";
}

}  // namespace osv

using namespace osv;

CISDBParams::CISDBParams() : link_(ServicesLink())
{
    CComObject<CChgNotifyData>* data = nullptr;
    if (SUCCEEDED(CComObject<CChgNotifyData>::CreateInstance(&data))) data_ = data;
    host_ = CComBSTR(LocalHostName().c_str());
    worker_ = std::make_unique<SetQueueWorker>(link_, linkLock_);
    if (link_) link_->AddListener(this);
}

CISDBParams::~CISDBParams()
{
    StopWorker();
    if (link_) link_->RemoveListener(this);
    for (auto it = sessions_.rbegin(); it != sessions_.rend(); ++it)
        if (it->sink) it->sink->Release();
    sessions_.clear();
}

void CISDBParams::StopWorker()
{
    if (worker_) worker_->Stop();
}

HRESULT CISDBParams::reportError(UINT resource) { return Error(resource, IID_IISDBParams, E_INVALIDARG); }

HRESULT CISDBParams::reportText(const std::string& text) { return Error(text.c_str(), IID_IISDBParams, E_INVALIDARG); }

SessionRecord* CISDBParams::findSession(int32_t session)
{
    for (SessionRecord& s : sessions_)
        if (s.number == session) return &s;
    return nullptr;
}

// ---- sessions ----

HRESULT CISDBParams::OpenISDBSession(IUnknown* pUnknown, LONG* pSession)
{
    if (!pUnknown || !pSession) return reportError(IDS_INVALID_ARG_POINTER);
    *pSession = nextSession_++;
    IISDBParamsChangeEvent* sink = nullptr;
    if (FAILED(pUnknown->QueryInterface(IID_IISDBParamsChangeEvent, reinterpret_cast<void**>(&sink))) || !sink)
        return reportError(IDS_INVALID_ARG_POINTER);
    try {
        sessions_.push_back({*pSession, sink, 0});
    } catch (const std::bad_alloc&) {
        sink->Release();
        return reportError(IDS_OUT_OF_MEMORY);
    }
    return S_OK;
}

HRESULT CISDBParams::CloseISDBSession(LONG session)
{
    auto it = std::find_if(sessions_.begin(), sessions_.end(), [&](const SessionRecord& s) { return s.number == session; });
    if (it == sessions_.end()) return reportError(IDS_INVALID_SESSION);
    if (it->sink) it->sink->Release();
    for (size_t e = subscriptions_.size(); e-- > 0;) unsubscribe(e, session);
    sessions_.erase(it);
    return S_OK;
}

HRESULT CISDBParams::ValidateSession(LONG session, LONG* bRetval)
{
    const LONG found = findSession(session) ? 1 : 0;
    if (bRetval) *bRetval = found;
    return S_OK;
}

HRESULT CISDBParams::EnablePrivateISDBAccess(LONG session, VARIANT_BOOL enableAccess, BSTR password)
{
    const std::string expected = PrivatePassword();
    if (!password || expected.empty() || win32::ansiFromBstr(password) != expected)
        return reportError(IDS_INVALID_PASSWORD);
    if (SessionRecord* s = findSession(session)) s->privateAccess = static_cast<int16_t>(enableAccess);
    return S_OK;
}

HRESULT CISDBParams::GetLocalHostName(BSTR* name)
{
    if (!name) return reportError(IDS_INVALID_ARG_POINTER);
    return host_.CopyTo(name);
}

// ---- subscriptions ----

int32_t CISDBParams::subscriptionCount(int32_t id, int32_t session) const
{
    for (const Subscription& e : subscriptions_) {
        if (e.id != id) continue;
        for (const auto& s : e.sessions)
            if (s.first == session) return s.second;
    }
    return 0;
}

void CISDBParams::subscribe(int32_t id, int32_t session)
{
    auto e = std::find_if(subscriptions_.begin(), subscriptions_.end(), [&](const Subscription& s) { return s.id == id; });
    if (e == subscriptions_.end()) {
        subscriptions_.push_back({id, {}});
        e = subscriptions_.end() - 1;
    }
    for (auto& s : e->sessions) {
        if (s.first == session) {
            ++s.second;
            return;
        }
    }
    e->sessions.push_back({session, 1});
}

void CISDBParams::unsubscribe(size_t entry, int32_t session)
{
    auto& list = subscriptions_[entry].sessions;
    for (size_t k = 0; k < list.size(); ++k) {
        if (list[k].first != session) continue;
        if (--list[k].second <= 0) list.erase(list.begin() + static_cast<long>(k));
        break;
    }
    if (list.empty()) subscriptions_.erase(subscriptions_.begin() + static_cast<long>(entry));
}

void CISDBParams::fetchRow(int32_t id, bool notify)
{
    const int32_t row = isdbRow(id);
    if (row < 1 || row >= kIsdbParamRows || kIsdbParamTable[row].id != id) return;
    const int32_t n = static_cast<int32_t>(kIsdbParamTable[row].arrayLength);
    auto one = [&](int32_t index) {
        ParamInfoRecord r;
        if (FAILED(ReadParamInfo(id, index, r, 1))) return;
        if (notify)
            QueueChange(id, index, r);
        else
            cache_.Store(id, index, r);
    };
    if (n > 0)
        for (int32_t k = 0; k < n; ++k) one(k);
    else
        one(-1);
}

HRESULT CISDBParams::AddISDBParamNotification(LONG session, LONG bAll, LONG paramID)
{
    if (!findSession(session)) return reportError(IDS_INVALID_SESSION);
    // Every element of a table row, read fresh (rows with negative identifiers
    // lie where their identifiers do not point, so the row is passed).
    auto fetch = [&](int row) {
        const int32_t id = kIsdbParamTable[row].id;
        const int32_t n = static_cast<int32_t>(kIsdbParamTable[row].arrayLength);
        ParamInfoRecord r;
        if (n > 0)
            for (int32_t k = 0; k < n; ++k) ReadParamInfo(id, k, r, 1);
        else
            ReadParamInfo(id, -1, r, 1);
    };
    if (bAll) {
        for (int row = 1; row < kIsdbParamRows; ++row)
            if (kIsdbParamTable[row].id != 0) fetch(row);
        for (int row = 1; row < kIsdbParamRows; ++row)
            if (kIsdbParamTable[row].id != 0) subscribe(kIsdbParamTable[row].id, session);
        return S_OK;
    }
    for (int row = 1; row < kIsdbParamRows; ++row) {
        if (kIsdbParamTable[row].id == paramID) {
            fetch(row);
            break;
        }
    }
    subscribe(paramID, session);
    return S_OK;
}

HRESULT CISDBParams::RemoveISDBParamNotification(LONG session, LONG bAll, LONG paramID)
{
    if (!findSession(session)) return reportError(IDS_INVALID_SESSION);
    for (size_t e = subscriptions_.size(); e-- > 0;)
        if (bAll || subscriptions_[e].id == paramID) unsubscribe(e, session);
    return S_OK;
}

// ---- events ----

bool CISDBParams::Admits(IUnknown* sink, IDispatch* data)
{
    const SessionRecord* session = nullptr;
    for (const SessionRecord& s : sessions_) {
        if (static_cast<IUnknown*>(s.sink) == sink) {
            session = &s;
            break;
        }
    }
    if (!session || !data) return false;
    CComPtr<IChgNotifyData> notify;
    if (FAILED(data->QueryInterface(IID_IChgNotifyData, reinterpret_cast<void**>(&notify))) || !notify) return false;
    LONG flags = 0;
    if (FAILED(notify->get_ChgdAttrFlags(&flags))) return false;
    if (flags & kEveryone) return true;
    ISDBPARAM_TYPE id{};
    if (FAILED(notify->get_ID(&id))) return false;
    return subscriptionCount(id, session->number) > 0 || redirections_.IsSetIdOfAny(id);
}

void CISDBParams::ParamChanged(uint32_t id, int32_t index, const ParamInfoRecord& record)
{
    std::lock_guard<std::recursive_mutex> hold(linkLock_);
    QueueChange(static_cast<int32_t>(id), index, record);
}

void CISDBParams::InstrumentError(int32_t userId, int32_t errorType, uint32_t errorCode, int32_t id, int32_t index,
                                  uint32_t confirmerId, int32_t confirmerIndex)
{
    if (!data_) return;
    try {
        CComBSTR text(instrumentErrorText(static_cast<int32_t>(errorCode)));
        data_->put_CurrentStringValue(text);
        data_->put_ID(static_cast<ISDBPARAM_TYPE>(id));
        data_->put_Index(index);
        data_->put_LocalHostName(host_);
        data_->put_ChgdAttrFlags(CHGDFIELDS_ERROR);
        data_->put_CurrentValue(CComVariant(static_cast<LONG>(errorCode)));
        data_->put_ID(static_cast<ISDBPARAM_TYPE>(id));
        data_->put_Index(index);
        data_->put_ConfirmerID(static_cast<ISDBPARAM_TYPE>(confirmerId));
        data_->put_ConfirmerIndex(confirmerIndex);
        data_->put_UserID(userId);
        data_->put_ErrorType(errorType);
    } catch (...) {
        return;
    }
    CComPtr<IDispatch> dispatch;
    data_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    HRESULT delivered;
    {
        ServerBusyScope busy;
        delivered = FireToSinks(host_, id, index, CHGDFIELDS_ERROR, dispatch);
    }
    if (FAILED(delivered))
        pendingErrors_.push_back({userId, errorType, static_cast<int32_t>(errorCode), id, index,
                                  static_cast<int32_t>(confirmerId), confirmerIndex});
}

void CISDBParams::SyncRequested()
{
    static const int32_t gmt = isdbDictionary().paramIdFromName("realDateTime_currentGMTtime");
    static const int32_t zone = isdbDictionary().paramIdFromName("realDateTime_timeZone");
    std::vector<int32_t> subscribed;
    for (const Subscription& e : subscriptions_) subscribed.push_back(e.id);
    for (int32_t id : subscribed) {
        const int32_t row = isdbRow(id);
        if (row < 1 || row >= kIsdbParamRows || kIsdbParamTable[row].id != id) continue;
        if (kIsdbParamTable[row].arrayLength == 0 && (id == gmt || id == zone)) continue;
        fetchRow(id, true);
    }
    std::vector<int32_t> cachedOnly;
    for (const auto& key : cache_.Keys()) {
        if (std::find(subscribed.begin(), subscribed.end(), key.first) != subscribed.end()) continue;
        if (std::find(cachedOnly.begin(), cachedOnly.end(), key.first) == cachedOnly.end()) cachedOnly.push_back(key.first);
    }
    for (int32_t id : cachedOnly) fetchRow(id, false);
}

HRESULT CISDBParams::ISDBParamRefresh()
{
    SyncRequested();
    return S_OK;
}

// ---- dictionary ----

namespace {

bool rowMismatch(int32_t id)
{
    const int32_t row = isdbRow(id);
    return row >= 1 && row <= 2047 && kIsdbParamTable[row].id != id;
}

}  // namespace

namespace osv {

namespace {
std::mutex lastErrorLock;
std::string lastError;
}  // namespace

std::string IdErrorText(int check, int32_t id)
{
    char format[256];
    if (LoadStringA(_pModule->GetResourceInstance(), IDS_INVALID_ISDB_ID_ERROR, format, sizeof format) <= 0)
        format[0] = 0;
    char text[512];
    std::snprintf(text, sizeof text, format, check, static_cast<unsigned>(id));
    return text;
}

void SetLastErrorText(const std::string& text)
{
    std::lock_guard<std::mutex> hold(lastErrorLock);
    lastError = text;
}

std::string LastErrorText()
{
    std::lock_guard<std::mutex> hold(lastErrorLock);
    return lastError;
}

bool CheckPairs(const ResolvedPairs& p, int check)
{
    for (int32_t id : {p.setId, p.getId}) {
        if (!rowMismatch(id)) continue;
        SetLastErrorText(IdErrorText(check, id));
        return false;
    }
    return true;
}

}  // namespace osv

HRESULT CISDBParams::GetParamIdHashTag(ISDBPARAM_TYPE paramID, LONG* pTagID)
{
    ResolvedPairs p = redirections_.Resolve(paramID, -1);
    if (!CheckPairs(p, 1386)) return E_INVALIDARG;
    if (!pTagID) return reportError(IDS_INVALID_ARG_POINTER);
    *pTagID = isdbRow(p.getId);
    return S_OK;
}

HRESULT CISDBParams::GetParamIdType(ISDBPARAM_TYPE paramID, LONG* pParamType)
{
    ResolvedPairs p = redirections_.Resolve(paramID, -1);
    if (!CheckPairs(p, 1402)) return E_INVALIDARG;
    if (!pParamType) return reportError(IDS_INVALID_ARG_POINTER);
    *pParamType = isdbType(p.getId);
    return S_OK;
}

HRESULT CISDBParams::GetParamNameFromId(ISDBPARAM_TYPE paramID, BSTR* pParamName)
{
    ResolvedPairs p = redirections_.Resolve(paramID, -1);
    if (!CheckPairs(p, 1516)) return E_INVALIDARG;
    if (!pParamName) return reportError(IDS_INVALID_ARG_POINTER);
    const std::string name = isdbDictionary().paramName(p.getId);
    *pParamName = CComBSTR(name.c_str()).Detach();
    return *pParamName ? S_OK : E_OUTOFMEMORY;
}

HRESULT CISDBParams::GetParamIdFromName(BSTR paramName, ISDBPARAM_TYPE* pParamID)
{
    if (!pParamID) return reportError(IDS_INVALID_ARG_POINTER);
    *pParamID = static_cast<ISDBPARAM_TYPE>(isdbDictionary().paramIdFromName(paramName ? win32::ansiFromBstr(paramName) : ""));
    return S_OK;
}

HRESULT CISDBParams::QueryISDBParams(LONG, LONG* pCount, VARIANT* pParamIDs, VARIANT* pParamNames)
{
    if (!pCount || !pParamIDs || !pParamNames) return reportError(IDS_INVALID_ARG_POINTER);
    const auto& names = isdbDictionary().names();
    const auto& ids = isdbDictionary().ids();
    const ULONG n = static_cast<ULONG>(names.size());
    SAFEARRAY* idArray = SafeArrayCreateVector(VT_I4, 0, n);
    SAFEARRAY* nameArray = SafeArrayCreateVector(VT_BSTR, 0, n);
    void* idData = nullptr;
    void* nameData = nullptr;
    if (!idArray || !nameArray || FAILED(SafeArrayAccessData(idArray, &idData)) ||
        FAILED(SafeArrayAccessData(nameArray, &nameData))) {
        if (idData) SafeArrayUnaccessData(idArray);
        if (idArray) SafeArrayDestroy(idArray);
        if (nameArray) SafeArrayDestroy(nameArray);
        return E_OUTOFMEMORY;
    }
    for (ULONG k = 0; k < n; ++k) {
        static_cast<LONG*>(idData)[k] = ids[k];
        static_cast<BSTR*>(nameData)[k] = CComBSTR(names[k].c_str()).Detach();
    }
    SafeArrayUnaccessData(idArray);
    SafeArrayUnaccessData(nameArray);
    VariantClear(pParamIDs);
    VariantClear(pParamNames);
    pParamIDs->vt = VT_ARRAY | VT_I4;
    pParamIDs->parray = idArray;
    pParamNames->vt = VT_ARRAY | VT_BSTR;
    pParamNames->parray = nameArray;
    *pCount = static_cast<LONG>(n);
    return S_OK;
}

HRESULT CISDBParams::GetEnumNameFromId(ISDBENUM_TYPE enumID, BSTR* pEnumName)
{
    if (!pEnumName) return reportError(IDS_INVALID_ARG_POINTER);
    std::string name;
    if (int err = isdbDictionary().enumName(enumID, name)) return reportText(enumErrorText(err, enumID, ""));
    *pEnumName = CComBSTR(name.c_str()).Detach();
    return S_OK;
}

HRESULT CISDBParams::GetEnumIdFromName(BSTR enumName, ISDBENUM_TYPE* pEnumID)
{
    if (!pEnumID) return reportError(IDS_INVALID_ARG_POINTER);
    const std::string name = enumName ? win32::ansiFromBstr(enumName) : "";
    int32_t id = 0;
    if (int err = isdbDictionary().enumIdFromName(name, id)) {
        *pEnumID = static_cast<ISDBENUM_TYPE>(0);
        return reportText(enumErrorText(err, 0, name));
    }
    *pEnumID = static_cast<ISDBENUM_TYPE>(id);
    return S_OK;
}

HRESULT CISDBParams::GetEnumIconId(ISDBENUM_TYPE enumID, LONG* retval)
{
    if (!retval) return reportError(IDS_INVALID_ARG_POINTER);
    uint32_t icon = 0;
    if (int err = isdbDictionary().enumIcon(enumID, icon)) return reportText(enumErrorText(err, enumID, ""));
    *retval = static_cast<LONG>(icon);
    return S_OK;
}

HRESULT CISDBParams::GetISDBParamArrayLength(LONG, ISDBPARAM_TYPE paramID, LONG* pArrayElements)
{
    ResolvedPairs p = redirections_.Resolve(paramID, -1);
    if (!CheckPairs(p, 1871)) return E_INVALIDARG;
    if (!pArrayElements) return reportError(IDS_INVALID_ARG_POINTER);
    *pArrayElements = isdbDictionary().arrayLength(p.setId);
    return S_OK;
}

HRESULT CISDBParams::GetLongLabel(LONG, ISDBPARAM_TYPE paramID, LONG paramIndex, BSTR* label)
{
    ResolvedPairs p = redirections_.Resolve(paramID, paramIndex);
    if (!CheckPairs(p, 2573)) return E_INVALIDARG;
    if (!label) return reportError(IDS_INVALID_ARG_POINTER);
    *label = CComBSTR(isdbDictionary().longLabel(p.getId, p.getIndex).c_str()).Detach();
    return S_OK;
}

HRESULT CISDBParams::GetShortLabel(LONG, ISDBPARAM_TYPE paramID, LONG paramIndex, BSTR* label)
{
    ResolvedPairs p = redirections_.Resolve(paramID, paramIndex);
    if (!CheckPairs(p, 2595)) return E_INVALIDARG;
    if (!label) return reportError(IDS_INVALID_ARG_POINTER);
    *label = CComBSTR(isdbDictionary().shortLabel(p.getId, p.getIndex).c_str()).Detach();
    return S_OK;
}

HRESULT CISDBParams::GetMeasureMessage(SHORT measID, BSTR* message)
{
    if (!message) return reportError(IDS_INVALID_ARG_POINTER);
    *message = CComBSTR(isdbDictionary().measureMessage(measID).c_str()).Detach();
    return S_OK;
}
