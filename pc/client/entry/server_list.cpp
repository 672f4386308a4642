#include "server_list.h"

#include "mfc/collections.h"
#include "mfc/oleserver.h"
#include "mfc/wnd.h"
#include "scope_server.h"

namespace {

// Set once the list is gone at the end of the process: a module whose exit runs
// later (a control library's, at its unload) finds no connections then.
bool listGone = false;

struct ServerList {
    CArray<CScopeServer*, CScopeServer*> servers;
    ~ServerList()
    {
        // The first connection's session is left to the server's own clean-up.
        for (int i = servers.GetSize() - 1; i >= 1; --i) delete servers[i];
        servers.RemoveAll();
        listGone = true;
    }
};

ServerList& serverList()
{
    static ServerList list;
    return list;
}

int initCount = 0;

bool isLocal(const CString& host, const CString& local) { return host.IsEmpty() || host == local; }

CScopeServer* find(const CString& host)
{
    if (listGone) return nullptr;
    const CString local = LocalHostName();
    auto& servers = serverList().servers;
    for (int i = 0; i < servers.GetSize(); ++i) {
        const CString name = servers[i]->GetHostName();
        if ((isLocal(host, local) && isLocal(name, local)) || name.CompareNoCase(host) == 0) return servers[i];
    }
    return nullptr;
}

}  // namespace

CScopeServer* GetScopeServer(const CString& host)
{
    if (CScopeServer* s = find(host)) return s;
    if (listGone) return nullptr;
    try {
        auto* s = new CScopeServer(host);
        serverList().servers.Add(s);
        return s;
    } catch (...) {
        return nullptr;
    }
}

CScopeServer* LookupScopeServer(const CString& host) { return find(host); }

void ScopeServerInit()
{
    if (initCount == 0) {
        // Notifications arrive inside the thread's own calls: no busy boxes.
        COleMessageFilter* filter = AfxGetThread() != nullptr ? AfxOleGetMessageFilter() : nullptr;
        if (filter) {
            filter->EnableBusyDialog(FALSE);
            filter->EnableNotRespondingDialog(FALSE);
        }
    }
    ++initCount;
}

void ScopeServerClose()
{
    --initCount;
    if (initCount > 0 || listGone) return;
    auto& servers = serverList().servers;
    for (int i = servers.GetSize() - 1; i >= 0; --i) delete servers[i];
    servers.RemoveAll();
}
