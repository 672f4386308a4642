// A client program of the services server with advised sinks, for the system
// test: its thread serves the server's events between commands, which arrive
// one a line on standard input and run one at a time in the thread's own loop,
// each answered by one line (events by theirs).
//
// Commands: create PROGID | open [SINK] | advise [SINK] (sink 1 or 2) |
//   connected (waits until the link is up) | isconnected | waitdown MS |
//   redirect SLOT SETID SETINDEX GETID GETINDEX | getredirect SLOT | get ID INDEX |
//   syncset ID INDEX VALUE | hold MS (the sinks hold every later event MS ms) |
//   filter (a message filter that retries rejected calls) | shutdown | quit
// Events: "notify ID INDEX FLAGS data ID INDEX sink SINK", and "holding" / "released"
// around a held one. Numbers are decimal or 0x... hexadecimal.
#include <cstdio>
#include <deque>
#include <mutex>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "atl/atlbase.h"
#include "base/text.h"
#include "com/errorinfo.h"
#include "com/objbase.h"
#include "com/connection.h"
#include "kernel/thread.h"
#include "kernel/time.h"
#include "kernel/wait.h"
#include "ostrivel.h"
#include "user/message.h"

namespace {

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string hex(long v)
{
    char b[16];
    std::snprintf(b, sizeof b, "0x%lX", static_cast<unsigned long>(static_cast<uint32_t>(v)));
    return b;
}

DWORD holdMs = 0;

class Sink final : public IISDBParamsChangeEvent {
public:
    explicit Sink(int number) : number_(number) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IISDBParamsChangeEvent) {
            *ppv = static_cast<IISDBParamsChangeEvent*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(UINT* n) override { return *n = 0, S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    // Events from another process arrive here; arguments come last first.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*, EXCEPINFO*, UINT*) override
    {
        if (id != 1) return S_OK;
        if (!p || p->cArgs != 5) return DISP_E_BADPARAMCOUNT;
        CComVariant host, param, index, fields;
        if (FAILED(VariantChangeType(&host, &p->rgvarg[4], 0, VT_BSTR)) ||
            FAILED(VariantChangeType(&param, &p->rgvarg[3], 0, VT_I4)) ||
            FAILED(VariantChangeType(&index, &p->rgvarg[2], 0, VT_I4)) ||
            FAILED(VariantChangeType(&fields, &p->rgvarg[1], 0, VT_I4)))
            return DISP_E_TYPEMISMATCH;
        IDispatch* data = p->rgvarg[0].vt == VT_DISPATCH ? p->rgvarg[0].pdispVal : nullptr;
        return ISDBChangeNotify(host.bstrVal, static_cast<ISDBPARAM_TYPE>(param.lVal), index.lVal,
                                static_cast<ISDBCHGD_FIELDS_TYPE>(fields.lVal), data);
    }
    HRESULT ISDBChangeNotify(BSTR, ISDBPARAM_TYPE id, LONG index, ISDBCHGD_FIELDS_TYPE flags, IDispatch* data) override
    {
        ISDBPARAM_TYPE dataId{};
        LONG dataIndex = 0;
        CComPtr<IChgNotifyData> d;
        if (data && SUCCEEDED(data->QueryInterface(IID_IChgNotifyData, reinterpret_cast<void**>(&d)))) {
            d->get_ID(&dataId);
            d->get_Index(&dataIndex);
        }
        say("notify " + hex(id) + " " + std::to_string(index) + " " + hex(flags) + " data " + hex(dataId) + " " +
            std::to_string(dataIndex) + " sink " + std::to_string(number_));
        if (holdMs) {
            say("holding");
            Sleep(holdMs);
            say("released");
        }
        return S_OK;
    }
    HRESULT ISDBChangeNotifyEx(LONG, VARIANT) override { return S_OK; }
    HRESULT GetSessionID(LONG*) override { return E_NOTIMPL; }

private:
    int number_;
};

// Retries a call the server put off, every 100 ms for half a minute.
class RetryFilter final : public IMessageFilter {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IMessageFilter) {
            *ppv = static_cast<IMessageFilter*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    DWORD HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override { return SERVERCALL_ISHANDLED; }
    DWORD RetryRejectedCall(HTASK, DWORD elapsed, DWORD type) override
    {
        if (type == SERVERCALL_RETRYLATER) ++retries;
        return type == SERVERCALL_RETRYLATER && elapsed < 30000 ? 100 : DWORD(-1);
    }
    DWORD MessagePending(HTASK, DWORD, DWORD) override { return PENDINGMSG_WAITDEFPROCESS; }
    int retries = 0;
};

long number(const std::string& text) { return static_cast<long>(std::strtoll(text.c_str(), nullptr, 0)); }

// Waits ms while serving the thread's messages (the server's events among them).
void pumpFor(DWORD ms)
{
    const DWORD start = GetTickCount();
    MSG m;
    while (GetTickCount() - start < ms) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - (GetTickCount() - start), QS_ALLINPUT);
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
}

Sink sinks[] = {Sink(1), Sink(2)};
RetryFilter filter;
IISDBParams* db = nullptr;
LONG session = 0;   // of the first sink

bool run(const std::string& line)
{
    std::istringstream in(line);
    std::string step;
    in >> step;
    std::vector<std::string> a;
    for (std::string w; in >> w;) a.push_back(w);
    auto arg = [&](size_t k) { return k < a.size() ? a[k] : std::string("0"); };
    if (step == "quit") return false;
    if (step == "create") {
        CLSID clsid{};
        HRESULT hr = CLSIDFromProgID(CComBSTR(arg(0).c_str()), &clsid);
        if (SUCCEEDED(hr))
            hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IISDBParams, reinterpret_cast<void**>(&db));
        say(SUCCEEDED(hr) ? "created" : "create hr " + hex(hr));
        return true;
    }
    if (!db) {
        say(step + " without an object");
        return true;
    }
    // open and advise take the sink, 1 (the default) or 2.
    Sink& sink = sinks[a.empty() || number(a[0]) != 2 ? 0 : 1];
    if (step == "open") {
        LONG opened = 0;
        HRESULT hr = db->OpenISDBSession(&sink, &opened);
        if (&sink == &sinks[0]) session = opened;
        say(SUCCEEDED(hr) ? "session " + std::to_string(opened) : "open hr " + hex(hr));
    } else if (step == "advise") {
        CComPtr<IConnectionPointContainer> cpc;
        CComPtr<IConnectionPoint> cp;
        DWORD cookie = 0;
        HRESULT hr = db->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc));
        if (SUCCEEDED(hr)) hr = cpc->FindConnectionPoint(IID_IISDBParamsChangeEvent, &cp);
        if (SUCCEEDED(hr)) hr = cp->Advise(&sink, &cookie);
        say(SUCCEEDED(hr) ? "advised " + std::to_string(&sink == &sinks[0] ? 1 : 2) : "advise hr " + hex(hr));
    } else if (step == "connected" || step == "waitdown") {
        // Up within a minute and a half, or down within the given time.
        const bool wantUp = step == "connected";
        const DWORD limit = wantUp ? 90000 : static_cast<DWORD>(number(arg(0)));
        const DWORD start = GetTickCount();
        LONG up = 0;
        HRESULT hr;
        while (SUCCEEDED(hr = db->get_IsConnected(&up)) && (up != 0) != wantUp && GetTickCount() - start < limit)
            pumpFor(50);
        say(SUCCEEDED(hr) ? step + " " + std::to_string(up) : step + " hr " + hex(hr));
    } else if (step == "isconnected") {
        LONG up = -1;
        HRESULT hr = db->get_IsConnected(&up);
        say(SUCCEEDED(hr) ? "isconnected " + std::to_string(up) : "isconnected hr " + hex(hr));
    } else if (step == "redirect") {
        HRESULT hr = db->SetRedirectionEx(session, static_cast<ISDBPARAM_TYPE>(number(arg(0))),
                                          static_cast<ISDBPARAM_TYPE>(number(arg(1))), number(arg(2)),
                                          static_cast<ISDBPARAM_TYPE>(number(arg(3))), number(arg(4)));
        say("redirect " + arg(0) + " hr " + hex(hr));
    } else if (step == "getredirect") {
        ISDBPARAM_TYPE s = static_cast<ISDBPARAM_TYPE>(-7), g = static_cast<ISDBPARAM_TYPE>(-7);
        LONG si = -7, gi = -7;
        HRESULT hr = db->GetRedirectionEx(session, static_cast<ISDBPARAM_TYPE>(number(arg(0))), &s, &si, &g, &gi);
        say("slot " + arg(0) + " hr " + hex(hr) + " " + hex(s) + " " + std::to_string(si) + " " + hex(g) + " " +
            std::to_string(gi));
    } else if (step == "get") {
        CComVariant v;
        HRESULT hr = db->GetISDBParamValue(session, static_cast<ISDBPARAM_TYPE>(number(arg(0))), number(arg(1)), &v);
        if (FAILED(hr))
            say("get " + arg(0) + " hr " + hex(hr));
        else
            say("get " + arg(0) + " vt " + std::to_string(v.vt) + " " + (v.vt == VT_I4 ? std::to_string(v.lVal) : "?") +
                " retries " + std::to_string(filter.retries));
    } else if (step == "syncset") {
        HRESULT hr = db->SyncSetISDBParamValue(session, static_cast<ISDBPARAM_TYPE>(number(arg(0))), number(arg(1)),
                                               CComVariant(static_cast<LONG>(number(arg(2)))));
        say("syncset " + arg(0) + " hr " + hex(hr));
    } else if (step == "hold") {
        holdMs = static_cast<DWORD>(number(arg(0)));
        say("hold " + std::to_string(holdMs));
    } else if (step == "filter") {
        HRESULT hr = CoRegisterMessageFilter(&filter, nullptr);
        say(SUCCEEDED(hr) ? "filter on" : "filter hr " + hex(hr));
    } else if (step == "shutdown") {
        LONG retval = -1;
        HRESULT hr = db->Shutdown(&retval);
        say("shutdown hr " + hex(hr) + " retval " + std::to_string(retval));
    } else {
        say("unknown step " + step);
    }
    return true;
}

}  // namespace

int main()
{
    if (FAILED(CoInitialize(nullptr))) return 1;
    // Lines wait here until the thread is back in its own loop: a line taken
    // while a call waits would run inside that call.
    static std::mutex linesLock;
    static std::deque<std::string> lines;
    static bool ended = false;
    std::thread reader([] {
        std::string line;
        while (std::getline(std::cin, line)) {
            std::lock_guard<std::mutex> hold(linesLock);
            lines.push_back(line);
        }
        std::lock_guard<std::mutex> hold(linesLock);
        ended = true;
    });
    reader.detach();
    MSG m;
    for (bool going = true; going;) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        std::string line;
        {
            std::lock_guard<std::mutex> hold(linesLock);
            if (lines.empty()) {
                going = !ended;
                continue;
            }
            line = lines.front();
            lines.pop_front();
        }
        going = run(line);
    }
    if (db) db->Release();
    CoRegisterMessageFilter(nullptr, nullptr);
    CoUninitialize();
    say("done");
    return 0;
}
