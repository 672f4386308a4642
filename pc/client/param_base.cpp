#include "param_base.h"

#include "scope_server.h"
#include "server_list.h"

CParamBase::~CParamBase() { Disconnect(); }

int CParamBase::Connect(long id, const CString& host, int, long access)
{
    m_access = access;
    m_hostName = host;
    m_server = GetScopeServer(host);
    if (!m_server || id == 0) return -1;
    m_id = id;
    m_server->AddNotify(this);
    return 0;
}

int CParamBase::Disconnect()
{
    if (!m_server) return -1;
    try {
        m_server->RemoveNotify(this, GetID(-1), 1);
        m_server = nullptr;
        return 0;
    } catch (...) {
        return -1;
    }
}

void CParamBase::Notify(long, long, long, CComPtr<IChgNotifyData>) {}
