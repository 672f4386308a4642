// The library's free functions on the host's connection.
#include "entry_points.h"

#include "kernel/wait.h"
#include "scope_server.h"
#include "typed_params.h"

namespace {

CParamBase* newOfType(long type)
{
    switch (type) {
    case 20: return new CParamShort;
    case 21: return new CParamLong;
    case 22: return new CParamLongLong;
    case 23: return new CParamFloat;
    case 24: return new CParamDouble;
    case 26: return new CParamString;
    case 28: return new CParamEnumList;
    case 29: return new CParamLongList;
    case 30: return new CParamFloatList;
    case 31: return new CParamDoubleList;
    default: return nullptr;
    }
}

}  // namespace

CString ID2String(long id, const CString& host)
{
    CScopeServer* s = GetScopeServer(host);
    return s ? s->GetName(id) : CString();
}

long String2ID(const CString& name, const CString& host)
{
    CScopeServer* s = GetScopeServer(host);
    return s ? s->GetID(name) : -1;
}

CParamBase* CreateParam(const CString& name, const CString& host, long flags)
{
    if (name.IsEmpty() || name.CompareNoCase("(null)") == 0) return nullptr;
    CScopeServer* s = GetScopeServer(host);
    if (!s) return nullptr;
    return CreateParam(s->GetID(name), host, flags);
}

CParamBase* CreateParam(long id, const CString& host, long flags)
{
    if (id == 0) return nullptr;
    CScopeServer* s = GetScopeServer(host);
    if (!s) return nullptr;
    // The object is made also while the link stays down; it has values once it comes.
    WaitForEmbeddedConnection(host, 5);
    const long type = s->GetType(id);
    CParamBase* param = nullptr;
    try {
        param = newOfType(type);
    } catch (...) {
        return nullptr;
    }
    if (!param) return nullptr;
    const int cache = (type == 30 || type == 31) ? static_cast<int>(flags & 1) : 1;
    param->Connect(id, host, cache, flags);
    return param;
}

long WaitForEmbeddedConnection(const CString& host, long seconds)
{
    CScopeServer* s = GetScopeServer(host);
    if (!s) return 0;
    while ((!s->IsConnected() || !s->IsEmbeddedConnected()) && seconds > 0) {
        if (!s->IsConnected()) s->Initialize();
        Sleep(1000);
        --seconds;
    }
    return s->IsConnected() && s->IsEmbeddedConnected() ? 1 : 0;
}

void BeginBatchCommands(const CString& host)
{
    if (CScopeServer* s = GetScopeServer(host)) s->BeginTransaction();
}

void CommitBatchCommands(const CString& host)
{
    if (CScopeServer* s = GetScopeServer(host)) s->CommitTransaction();
}

void AbortBatchCommands(const CString& host)
{
    if (CScopeServer* s = GetScopeServer(host)) s->AbortTransaction();
}

int AddErrorTarget(CErrorTarget* target, const CString& host)
{
    CScopeServer* s = GetScopeServer(host);
    return s ? s->AddErrorNotify(target) : -1;
}

int AddExclusiveErrorTarget(long code, CErrorTarget* target, const CString& host)
{
    CScopeServer* s = GetScopeServer(host);
    return s ? s->AddExclusiveErrorNotify(code, target) : -1;
}

int RemoveErrorTarget(CErrorTarget* target, const CString& host)
{
    CScopeServer* s = GetScopeServer(host);
    return s ? s->RemoveErrorNotify(target) : -1;
}

int SetMPKTop(long setID, long setIndex, long getID, long getIndex, const CString& host)
{
    try {
        CScopeServer* s = GetScopeServer(host);
        return s ? s->SetMPKTop(setID, setIndex, getID, getIndex) : 0;
    } catch (...) {
        return 0;
    }
}

int SetMPKBottom(long setID, long setIndex, long getID, long getIndex, const CString& host)
{
    try {
        CScopeServer* s = GetScopeServer(host);
        return s ? s->SetMPKBottom(setID, setIndex, getID, getIndex) : 0;
    } catch (...) {
        return 0;
    }
}

int GetMPKTop(long& setID, long& setIndex, long& getID, long& getIndex, const CString& host)
{
    try {
        CScopeServer* s = GetScopeServer(host);
        return s ? s->GetMPKTop(setID, setIndex, getID, getIndex) : 0;
    } catch (...) {
        return 0;
    }
}

int GetMPKBottom(long& setID, long& setIndex, long& getID, long& getIndex, const CString& host)
{
    try {
        CScopeServer* s = GetScopeServer(host);
        return s ? s->GetMPKBottom(setID, setIndex, getID, getIndex) : 0;
    } catch (...) {
        return 0;
    }
}

int ReadSymbols(const CArray<int, int>& types, CArray<CParamInfo, CParamInfo&>& infos, const CString& host)
{
    try {
        CScopeServer* s = GetScopeServer(host);
        if (!s) return -1;
        s->ReadSymbols(types, infos);
        return 0;
    } catch (...) {
        return -1;
    }
}

int Shutdown()
{
    CScopeServer* s = GetScopeServer(CString());
    return s ? s->Shutdown() : 0;
}

void Refresh()
{
    if (CScopeServer* s = GetScopeServer(CString())) s->ISDBParamRefresh();
}

// ---- screen objects ---------------------------------------------------------------

int GetObjectA(const CPoint& point, CArray<CPoint, CPoint>& outline, CRect& bounds, long& direction, long& updateRate)
{
    CScopeServer* s = GetScopeServer(CString());
    return s ? s->GetObjectA(point, outline, bounds, direction, updateRate) : 0;
}

int GetObjectEx(const CPoint& point, CArray<CPoint, CPoint>& outline, CRect& bounds, long& updateRate,
                long& direction, int& assignKnobs, long& setParamMPK1, long& getParamMPK1, long& setParamMPK2,
                long& getParamMPK2, long& indexMPK)
{
    CScopeServer* s = GetScopeServer(CString());
    return s ? s->GetObjectEx(point, outline, bounds, updateRate, direction, assignKnobs, setParamMPK1, getParamMPK1,
                              setParamMPK2, getParamMPK2, indexMPK)
             : 0;
}

void SetObject(const CPoint& point)
{
    if (CScopeServer* s = GetScopeServer(CString())) s->SetObject(point);
}

void AreaSelect(const CRect& area, long mode)
{
    if (CScopeServer* s = GetScopeServer(CString())) s->AreaSelect(area, mode);
}

void ReleaseObject()
{
    if (CScopeServer* s = GetScopeServer(CString())) s->ReleaseObject();
}

CString GetMeasureMessage(short code)
{
    CScopeServer* s = GetScopeServer(CString());
    return s ? s->GetMeasureMessage(code) : CString();
}
