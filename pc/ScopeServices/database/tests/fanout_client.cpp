// A client program of the services server that takes its change events, for the
// system test: creates the parameter-database object by its ProgID in the
// server's own process, advises its sink and runs the steps of its command line
// in order, one line of output each. Every event prints a line as it arrives,
// with the data object's properties read back from the server:
//   notify ID INDEX FLAGS host NAME data ID INDEX FLAGS VALUE host NAME
//
// Steps: create PROGID | open | advise | connected | get ID INDEX |
//   subscribe ID | wait WORD (runs the thread's messages until a line WORD on stdin)
// IDs are numbers (0x... for hexadecimal).
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "atl/atlbase.h"
#include "base/text.h"
#include "com/connection.h"
#include "com/objbase.h"
#include "com/typeinfo.h"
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
    std::snprintf(b, sizeof b, "0x%x", static_cast<unsigned>(v));
    return b;
}

std::string variantText(const VARIANT& v)
{
    char b[64];
    switch (v.vt) {
    case VT_I2: std::snprintf(b, sizeof b, "I2 %d", v.iVal); break;
    case VT_I4: std::snprintf(b, sizeof b, "I4 %d", static_cast<int>(v.lVal)); break;
    case VT_R4: std::snprintf(b, sizeof b, "R4 %.9g", static_cast<double>(v.fltVal)); break;
    case VT_R8: std::snprintf(b, sizeof b, "R8 %.17g", v.dblVal); break;
    case VT_BSTR: return "BSTR " + win32::ansiFromBstr(v.bstrVal);
    default: std::snprintf(b, sizeof b, "vt %d", v.vt); break;
    }
    return b;
}

class Sink final : public IISDBParamsChangeEvent {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IISDBParamsChangeEvent) {
            *ppv = static_cast<IISDBParamsChangeEvent*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override { return --refs_; }
    HRESULT GetTypeInfoCount(UINT* n) override { return *n = 0, S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    // The server's calls come through the dispatch part: the registered type
    // library makes them calls of the methods below.
    HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* error,
                   UINT* argError) override
    {
        if (!info_) {
            CComPtr<ITypeLib> library;
            HRESULT hr = LoadRegTypeLib(LIBID_OSTRIVELLib, 1, 0, 0, &library);
            if (SUCCEEDED(hr)) hr = library->GetTypeInfoOfGuid(IID_IISDBParamsChangeEvent, &info_);
            if (FAILED(hr)) {
                say("no type information " + hex(hr));
                return hr;
            }
        }
        return info_->Invoke(static_cast<IISDBParamsChangeEvent*>(this), member, flags, params, result, error, argError);
    }
    HRESULT ISDBChangeNotify(BSTR host, ISDBPARAM_TYPE id, LONG index, ISDBCHGD_FIELDS_TYPE flags, IDispatch* data) override
    {
        std::string line = "notify " + hex(id) + " " + std::to_string(index) + " " + hex(flags) + " host " +
                           win32::ansiFromBstr(host) + " data";
        CComPtr<IChgNotifyData> d;
        if (!data || FAILED(data->QueryInterface(IID_IChgNotifyData, reinterpret_cast<void**>(&d))) || !d) {
            say(line + " none");
            return S_OK;
        }
        ISDBPARAM_TYPE dataId{};
        LONG dataIndex = 0, dataFlags = 0;
        CComVariant value;
        BSTR name = nullptr;
        d->get_ID(&dataId);
        d->get_Index(&dataIndex);
        d->get_ChgdAttrFlags(&dataFlags);
        d->get_CurrentValue(&value);
        d->get_LocalHostName(&name);
        say(line + " " + hex(dataId) + " " + std::to_string(dataIndex) + " " + hex(dataFlags) + " " +
            variantText(value) + " host " + win32::ansiFromBstr(name));
        SysFreeString(name);
        return S_OK;
    }
    HRESULT ISDBChangeNotifyEx(LONG, VARIANT) override { return S_OK; }
    HRESULT GetSessionID(LONG*) override { return E_NOTIMPL; }

private:
    ULONG refs_ = 1;
    CComPtr<ITypeInfo> info_;
};

// Lines of stdin, read on a thread of their own so that the main thread can run
// its messages (the events come as calls into it) while it waits for one.
class Input {
public:
    explicit Input(DWORD thread) : thread_(thread)
    {
        std::thread([this] {
            std::string line;
            bool more = true;
            while (more) {
                more = static_cast<bool>(std::getline(std::cin, line));
                {
                    std::lock_guard<std::mutex> hold(lock_);
                    if (more)
                        lines_.push_back(line);
                    else
                        ended_ = true;
                }
                PostThreadMessageA(thread_, WM_NULL, 0, 0);
            }
        }).detach();
    }
    // Runs the thread's messages until the line word came; false when stdin ended first.
    bool waitFor(const std::string& word)
    {
        for (;;) {
            {
                std::lock_guard<std::mutex> hold(lock_);
                while (!lines_.empty()) {
                    const std::string line = lines_.front();
                    lines_.pop_front();
                    if (line == word) return true;
                }
                if (ended_) return false;
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
            MSG m;
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&m);
                DispatchMessageA(&m);
            }
        }
    }

private:
    DWORD thread_;
    std::mutex lock_;
    std::deque<std::string> lines_;
    bool ended_ = false;
};

long number(const char* text) { return static_cast<long>(std::strtoll(text, nullptr, 0)); }

}  // namespace

int main(int argc, char** argv)
{
    if (FAILED(CoInitialize(nullptr))) return 1;
    static Sink sink;
    static Input& input = *new Input(GetCurrentThreadId());   // its thread may outlive main
    IISDBParams* db = nullptr;
    LONG session = 0;
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        auto arg = [&](int k) -> const char* { return i + k < argc ? argv[i + k] : "0"; };
        auto result = [](HRESULT hr) { return SUCCEEDED(hr) ? std::string("S_OK") : "hr " + hex(hr); };
        if (step == "create") {
            CLSID clsid{};
            HRESULT hr = CLSIDFromProgID(CComBSTR(arg(1)), &clsid);
            if (SUCCEEDED(hr))
                hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IISDBParams, reinterpret_cast<void**>(&db));
            say("create " + result(hr));
            if (FAILED(hr)) return 2;
            i += 1;
        } else if (step == "open") {
            HRESULT hr = db->OpenISDBSession(&sink, &session);
            say(SUCCEEDED(hr) ? "session " + std::to_string(session) : "open " + result(hr));
        } else if (step == "advise") {
            CComPtr<IConnectionPointContainer> container;
            CComPtr<IConnectionPoint> point;
            DWORD cookie = 0;
            HRESULT hr = db->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
            if (SUCCEEDED(hr)) hr = container->FindConnectionPoint(IID_IISDBParamsChangeEvent, &point);
            if (SUCCEEDED(hr)) hr = point->Advise(&sink, &cookie);
            say("advise " + result(hr));
        } else if (step == "connected") {
            // The server brings its link up on its own; a minute and a half at most.
            LONG up = 0;
            HRESULT hr = S_OK;
            DWORD start = GetTickCount();
            while (SUCCEEDED(hr = db->get_IsConnected(&up)) && !up && GetTickCount() - start < 90000) Sleep(100);
            say("connected " + (SUCCEEDED(hr) ? std::to_string(up) : result(hr)));
        } else if (step == "get") {
            CComVariant v;
            HRESULT hr = db->GetISDBParamValue(session, static_cast<ISDBPARAM_TYPE>(number(arg(1))), number(arg(2)), &v);
            say(std::string("get ") + arg(1) + " " + (SUCCEEDED(hr) ? variantText(v) : result(hr)));
            i += 2;
        } else if (step == "subscribe") {
            HRESULT hr = db->AddISDBParamNotification(session, 0, number(arg(1)));
            say(std::string("subscribe ") + arg(1) + " " + result(hr));
            i += 1;
        } else if (step == "wait") {
            say("waiting for " + std::string(arg(1)));
            if (!input.waitFor(arg(1))) {
                say("input ended");
                status = 4;
                break;
            }
            i += 1;
        } else {
            say("unknown step " + step);
            status = 3;
        }
    }
    if (db) db->Release();
    CoUninitialize();
    say("done");
    return status;
}
