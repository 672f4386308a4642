// CParamBase: a parameter object's binding to one identifier on one host, its
// access rights and change filter, and the change notifications it takes.
#pragma once

#include "atl/atlbase.h"
#include "mfc/object.h"
#include "mfc/string.h"
#include "ostrivel.h"

class CScopeServer;

class CParamBase : public CObject {
public:
    CParamBase() = default;
    CParamBase(const CParamBase&) = delete;
    CParamBase& operator=(const CParamBase&) = delete;
    ~CParamBase() override;

    virtual long GetAccess() { return m_access; }
    virtual long GetID(long /*index*/ = -1) { return m_id; }
    // Binds to the id on the host's connection and registers for its changes; -1 without a connection or id.
    virtual int Connect(long id, const CString& host, int cache, long access);
    // Unregisters and drops the connection; the id stays.
    virtual int Disconnect();
    virtual unsigned long GetFilter(long /*index*/ = -1) { return m_filter; }
    // A change of the bound id whose fields pass the filter; the object holds its reference to data for the call.
    virtual void Notify(long chgdFields, long id, long index, CComPtr<IChgNotifyData> data);
    virtual void SetFilter(unsigned long filter) { m_filter = filter; }
    virtual void SetID(long id) { m_id = id; }

    CScopeServer* ScopeServerPtr() const { return m_server; }
    CString GetHostName() const { return m_hostName; }

protected:
    long m_id = 0;
    unsigned long m_filter = 0xFFFFFFFFu;
    long m_access = 3;
    CScopeServer* m_server = nullptr;
    CString m_hostName;
};
