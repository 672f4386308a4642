// CScopeServer: connecting, the session and sink, the notification and error
// registries, batches, knob redirection and the shared failure policy.
#include "scope_server.h"

#include "com/connection.h"
#include "com/objbase.h"
#include "notify_sink.h"
#include "param_base.h"
#include "server_list.h"

CScopeServer::CScopeServer(const CString& host) : m_hostName(host)
{
    m_notifyMap.InitHashTable(17);
    m_exclusiveErrors.InitHashTable(17);
}

CScopeServer::CScopeServer(IISDBParams* server) : CScopeServer(CString())
{
    m_server = server;
    if (m_server) m_server->AddRef();
}

CScopeServer::~CScopeServer()
{
    try {
        if (m_sessionOpen) RemoveAllNotification();
    } catch (const _com_error& e) {
        HandleCOMException(e, 0);
    } catch (...) {
    }
    try {
        if (m_session >= 0 && m_server) {
            ThrowIfFailed(m_server->CloseISDBSession(m_session));
            m_session = -1;
        }
    } catch (const _com_error& e) {
        HandleCOMException(e, 0);
    }
    try {
        if (m_adviseCookie != 0 && m_server) {
            CComPtr<IConnectionPointContainer> container;
            CComPtr<IConnectionPoint> point;
            ThrowIfFailed(m_server->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)));
            ThrowIfFailed(container->FindConnectionPoint(IID_IISDBParamsChangeEvent, &point));
            ThrowIfFailed(point->Unadvise(m_adviseCookie));
        }
    } catch (const _com_error& e) {
        HandleCOMException(e, 0);
    }
    if (m_server) m_server->Release();
    m_server = nullptr;
    POSITION pos = m_notifyMap.GetStartPosition();
    while (pos) {
        long id = 0;
        NotifyEntry* entry = nullptr;
        m_notifyMap.GetNextAssoc(pos, id, entry);
        delete entry;
    }
    m_notifyMap.RemoveAll();
    m_exclusiveErrors.RemoveAll();
    m_errorTargets.RemoveAll();
}

void CScopeServer::ThrowIfFailed(HRESULT hr)
{
    if (FAILED(hr)) _com_issue_error(hr);
}

// ---- connecting ----------------------------------------------------------

void CScopeServer::Initialize(const CString& host) { Connect(host); }

void CScopeServer::Connect(const CString& host)
{
    const CString local = LocalHostName();
    const bool isLocal = host.IsEmpty() || host == local;
    if (m_server) {
        m_server->Release();
        m_server = nullptr;
    }
    if (isLocal) {
        HRESULT hr = CoCreateInstance(CLSID_ISDBParams, nullptr, CLSCTX_ALL, IID_IISDBParams,
                                      reinterpret_cast<void**>(&m_server));
        if (FAILED(hr)) m_server = nullptr;
    } else {
        // No authentication information of its own: the platform's activation on
        // other hosts is off unless configured and serves only its listed peers.
        BSTR name = win32::bstrFromAnsi(static_cast<LPCSTR>(host));
        COSERVERINFO info{0, reinterpret_cast<LPWSTR>(name), nullptr, 0};
        MULTI_QI request{&IID_IUnknown, nullptr, S_OK};
        HRESULT hr = CoCreateInstanceEx(CLSID_ISDBParams, nullptr, CLSCTX_REMOTE_SERVER, &info, 1, &request);
        SysFreeString(name);
        if (SUCCEEDED(hr) && SUCCEEDED(request.hr) && request.pItf) {
            if (FAILED(request.pItf->QueryInterface(IID_IISDBParams, reinterpret_cast<void**>(&m_server))))
                m_server = nullptr;
        }
        if (request.pItf) request.pItf->Release();
    }
    if (!m_server) return;
    m_hostName = host;
    OpenSession();
}

void CScopeServer::Initialize(IISDBParams* server)
{
    if (server != m_server) {
        if (server) server->AddRef();
        if (m_server) m_server->Release();
        m_server = server;
    }
    if (IsEmbeddedConnected()) OpenSession();
}

void CScopeServer::OpenSession()
{
    try {
        CComPtr<MkChgNotify> sink;
        sink.p = MkChgNotify::Create();
        if (!sink) _com_issue_error(E_OUTOFMEMORY);
        CComPtr<IConnectionPointContainer> container;
        CComPtr<IConnectionPoint> point;
        DWORD cookie = 0;
        if (FAILED(m_server->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))) ||
            FAILED(container->FindConnectionPoint(IID_IISDBParamsChangeEvent, &point)) ||
            FAILED(point->Advise(sink->Unknown(), &cookie)))
            return;
        m_adviseCookie = cookie;
        LONG session = -1;
        ThrowIfFailed(m_server->OpenISDBSession(sink->Unknown(), &session));
        m_session = session;
        sink->SetServer(m_server);
        m_sessionOpen = TRUE;
    } catch (const _com_error& e) {
        if (m_server) m_server->Release();
        m_server = nullptr;
        HandleCOMException(e, 0);
    }
}

void CScopeServer::Initialize()
{
    if (m_sessionOpen) return;
    if (m_server)
        Initialize(m_server);
    else
        Initialize(m_hostName);
}

int CScopeServer::IsEmbeddedConnected()
{
    if (!m_server) return 0;
    try {
        LONG up = 0;
        if (FAILED(m_server->get_IsConnected(&up))) return 0;
        return up != 0 ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

bool CScopeServer::Ready()
{
    Initialize();
    return IsEmbeddedConnected() != 0;
}

void CScopeServer::HandleCOMException(const _com_error& /*error*/, long /*id*/)
{
    // Nothing is reported: callers see the failure value, users the error targets.
}

// ---- notification registry ------------------------------------------------

int CScopeServer::AddNotify(CParamBase* object)
{
    try {
        if ((object->GetAccess() & 1) == 0) return -1;
        const long id = object->GetID(-1);
        NotifyEntry* entry = nullptr;
        if (m_notifyMap.Lookup(id, entry)) {
            // Bound again to the same id: one entry, or its one removal would leave a dead pointer behind.
            for (int i = 0; i < entry->objects.GetSize(); ++i)
                if (entry->objects[i] == object) return 0;
            entry->objects.Add(object);
            ++entry->count;
            return 0;
        }
        if (!Ready()) return -1;
        entry = new NotifyEntry;
        entry->objects.Add(object);
        entry->count = 1;
        m_notifyMap[id] = entry;
        return AddISDBParamNotification(id);
    } catch (...) {
        return -1;
    }
}

int CScopeServer::RemoveNotify(CParamBase* object, long /*id*/, long /*index*/)
{
    try {
        // An object that never registered (a copy, a bind refused at its type) takes no one else's place.
        auto drop = [&](long key) {
            NotifyEntry* entry = nullptr;
            if (!m_notifyMap.Lookup(key, entry)) return;
            int found = -1;
            for (int i = 0; i < entry->objects.GetSize() && found < 0; ++i)
                if (entry->objects[i] == object) found = i;
            if (found < 0) return;
            entry->objects.RemoveAt(found);
            --entry->count;
            if (entry->count <= 0) {
                m_notifyMap.RemoveKey(key);
                delete entry;
                RemoveISDBParamNotification(key);
            }
        };
        drop(object->GetID(-1));
        // Bound again to another id, the object is still listed under the earlier one: an unbound or
        // destroyed object must not stay there.
        CArray<long, long> earlier;
        POSITION position = m_notifyMap.GetStartPosition();
        while (position) {
            long key = 0;
            NotifyEntry* entry = nullptr;
            m_notifyMap.GetNextAssoc(position, key, entry);
            for (int i = 0; i < entry->objects.GetSize(); ++i)
                if (entry->objects[i] == object) {
                    earlier.Add(key);
                    break;
                }
        }
        for (int i = 0; i < earlier.GetSize(); ++i) drop(earlier[i]);
    } catch (...) {
    }
    return -1;
}

int CScopeServer::AddISDBParamNotification(long id)
{
    if (m_allNotifications) return 0;
    try {
        if (!Ready()) return -1;
        ThrowIfFailed(m_server->AddISDBParamNotification(m_session, 0, id));
        m_allNotifications = FALSE;
        return 0;
    } catch (const _com_error& e) {
        HandleCOMException(e, id);
    } catch (...) {
    }
    return -1;
}

int CScopeServer::AddAllNotification()
{
    if (m_allNotifications) return 0;
    try {
        if (!Ready()) return -1;
        ThrowIfFailed(m_server->AddISDBParamNotification(m_session, 1, 0));
        m_allNotifications = TRUE;
        return 0;
    } catch (const _com_error& e) {
        HandleCOMException(e, 0);
    } catch (...) {
    }
    return -1;
}

int CScopeServer::RemoveISDBParamNotification(long id)
{
    try {
        if (!m_server) _com_issue_error(E_POINTER);
        ThrowIfFailed(m_server->RemoveISDBParamNotification(m_session, 0, id));
        m_allNotifications = FALSE;
        return 0;
    } catch (const _com_error& e) {
        HandleCOMException(e, id);
    } catch (...) {
    }
    return -1;
}

int CScopeServer::RemoveAllNotification()
{
    POSITION pos = m_notifyMap.GetStartPosition();
    while (pos) {
        long id = 0;
        NotifyEntry* entry = nullptr;
        m_notifyMap.GetNextAssoc(pos, id, entry);
        delete entry;
    }
    m_notifyMap.RemoveAll();
    try {
        if (!m_server) _com_issue_error(E_POINTER);
        ThrowIfFailed(m_server->RemoveISDBParamNotification(m_session, 1, 0));
        m_allNotifications = FALSE;
        return 0;
    } catch (const _com_error& e) {
        HandleCOMException(e, 0);
    } catch (...) {
    }
    return -1;
}

// ---- error targets ----------------------------------------------------------

int CScopeServer::AddErrorNotify(CErrorTarget* target)
{
    try {
        for (int i = 0; i < m_errorTargets.GetSize(); ++i)
            if (m_errorTargets[i] == target) return 0;
        m_errorTargets.Add(target);
    } catch (...) {
    }
    return -1;
}

int CScopeServer::AddExclusiveErrorNotify(long code, CErrorTarget* target)
{
    CErrorTarget* bound = nullptr;
    if (m_exclusiveErrors.Lookup(code, bound)) return bound == target ? 1 : 0;
    m_exclusiveErrors[code] = target;
    return 1;
}

int CScopeServer::RemoveErrorNotify(CErrorTarget* target)
{
    if (!target) {
        m_exclusiveErrors.RemoveAll();
        m_errorTargets.RemoveAll();
        return 0;
    }
    CArray<long, long> codes;
    POSITION pos = m_exclusiveErrors.GetStartPosition();
    while (pos) {
        long code = 0;
        CErrorTarget* bound = nullptr;
        m_exclusiveErrors.GetNextAssoc(pos, code, bound);
        if (bound == target) codes.Add(code);
    }
    for (int i = 0; i < codes.GetSize(); ++i) m_exclusiveErrors.RemoveKey(codes[i]);
    for (int i = m_errorTargets.GetSize() - 1; i >= 0; --i)
        if (m_errorTargets[i] == target) m_errorTargets.RemoveAt(i);
    return 0;
}

// ---- batches ----------------------------------------------------------------

void CScopeServer::BeginTransaction()
{
    try {
        if (Ready()) ThrowIfFailed(m_server->BeginISDBBatchTransaction(m_session));
    } catch (...) {
    }
}

void CScopeServer::CommitTransaction()
{
    try {
        if (Ready()) ThrowIfFailed(m_server->CommitISDBBatchTransaction(m_session));
    } catch (...) {
    }
}

void CScopeServer::AbortTransaction()
{
    try {
        if (Ready()) ThrowIfFailed(m_server->AbortISDBBatchTransaction(m_session));
    } catch (...) {
    }
}

// ---- knob redirection ---------------------------------------------------------

namespace {

int setKnob(CScopeServer& s, IISDBParams*& server, long session, long knob, long setID, long setIndex, long getID,
            long getIndex, bool ready)
{
    if (!ready) return 0;
    HRESULT hr = server->SetRedirectionEx(session, static_cast<ISDBPARAM_TYPE>(knob), static_cast<ISDBPARAM_TYPE>(setID),
                                          setIndex, static_cast<ISDBPARAM_TYPE>(getID), getIndex);
    if (FAILED(hr)) {
        s.HandleCOMException(_com_error(hr), knob);
        return 0;
    }
    return 1;
}

}  // namespace

int CScopeServer::SetMPKTop(long setID, long setIndex, long getID, long getIndex)
{
    if (!Checkindexs(setID, setIndex) || !Checkindexs(getID, getIndex)) return 0;
    try {
        const bool ready = Ready();
        return setKnob(*this, m_server, m_session, 1, setID, setIndex, getID, getIndex, ready);
    } catch (...) {
        return 0;
    }
}

int CScopeServer::SetMPKBottom(long setID, long setIndex, long getID, long getIndex)
{
    if (!Checkindexs(setID, setIndex) || !Checkindexs(getID, getIndex)) return 0;
    try {
        const bool ready = Ready();
        return setKnob(*this, m_server, m_session, 2, setID, setIndex, getID, getIndex, ready);
    } catch (...) {
        return 0;
    }
}

namespace {

HRESULT readKnob(IISDBParams* server, long session, long knob, long& setID, long& setIndex, long& getID, long& getIndex)
{
    ISDBPARAM_TYPE s = static_cast<ISDBPARAM_TYPE>(setID), g = static_cast<ISDBPARAM_TYPE>(getID);
    LONG si = setIndex, gi = getIndex;
    HRESULT hr = server->GetRedirectionEx(session, static_cast<ISDBPARAM_TYPE>(knob), &s, &si, &g, &gi);
    if (SUCCEEDED(hr)) {
        setID = static_cast<long>(s);
        setIndex = si;
        getID = static_cast<long>(g);
        getIndex = gi;
    }
    return hr;
}

}  // namespace

int CScopeServer::GetMPKTop(long& setID, long& setIndex, long& getID, long& getIndex)
{
    try {
        if (!Ready()) return 0;
        HRESULT hr = readKnob(m_server, m_session, 1, setID, setIndex, getID, getIndex);
        if (FAILED(hr)) _com_issue_error(hr);
        return 1;
    } catch (const _com_error& e) {
        HandleCOMException(e, 1);
    } catch (...) {
    }
    return 0;
}

int CScopeServer::GetMPKBottom(long& setID, long& setIndex, long& getID, long& getIndex)
{
    try {
        if (!Ready()) return 0;
        HRESULT hr = readKnob(m_server, m_session, 2, setID, setIndex, getID, getIndex);
        if (FAILED(hr)) _com_issue_error(hr);
        return 1;
    } catch (const _com_error& e) {
        HandleCOMException(e, 2);
    } catch (...) {
    }
    return 0;
}

void CScopeServer::GetRedirection(long id, long& setID, long& setIndex, long& getID, long& getIndex)
{
    setID = 0;
    setIndex = -1;
    getID = 0;
    getIndex = -1;
    try {
        if (!Ready()) return;
        HRESULT hr = readKnob(m_server, m_session, id, setID, setIndex, getID, getIndex);
        if (FAILED(hr)) _com_issue_error(hr);
    } catch (const _com_error& e) {
        HandleCOMException(e, id);
    } catch (...) {
    }
}

// ---- other operations ---------------------------------------------------------

int CScopeServer::GetScopeVersion(CString& version)
{
    if (!m_server) _com_issue_error(E_POINTER);
    BSTR text = nullptr;
    ThrowIfFailed(m_server->GetScopeVersion(&text));
    version = win32::ansiFromBstr(text).c_str();
    SysFreeString(text);
    return 1;
}

int CScopeServer::Shutdown()
{
    Initialize();
    IsEmbeddedConnected();
    return 0;
}

void CScopeServer::ISDBParamRefresh()
{
    Initialize();
    IsEmbeddedConnected();
}

int CScopeServer::SetLogFile(const CString&) { return 0; }

void CScopeServer::EnableLogging(int) {}
