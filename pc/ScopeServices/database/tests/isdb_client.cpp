// A client program of the services server, for the system test: creates the
// parameter-database object by its ProgID in the server's own process and runs
// the steps of its command line in order, one line of output each.
//
// Steps: create PROGID | open | connected | get ID INDEX | syncget ID INDEX |
//   set ID INDEX VALUE | inc ID INDEX CLICKS TYPE | ascii ID INDEX | wait WORD (a line WORD on stdin) | close
// IDs and VALUEs are numbers (0x... for hexadecimal). A failed call prints its
// HRESULT and the error information the thread holds.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "atl/atlbase.h"
#include "base/text.h"
#include "com/errorinfo.h"
#include "com/objbase.h"
#include "kernel/time.h"
#include "kernel/wait.h"
#include "ostrivel.h"
#include "user/message.h"

namespace {

void say(const std::string& line)
{
    // Standard output into a pipe is normally held back until a buffer fills, so each line is
    // flushed. Otherwise a program waiting for "waiting for WORD" before it writes WORD would not
    // see it in time.
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string hex(HRESULT hr)
{
    char b[16];
    // The cast keeps a failure code, which is negative as a signed number, in plain hexadecimal:
    // E_INVALIDARG prints 0x80070057. Ten characters and the terminator fit the 16 bytes.
    std::snprintf(b, sizeof b, "0x%08X", static_cast<unsigned>(hr));
    return b;
}

// "hr 0x80070057 error 'text' source 'ProgID' iid IISDBParams", or "... no error info".
std::string failure(HRESULT hr)
{
    std::string out = "hr " + hex(hr);
    IErrorInfo* info = nullptr;
    // GetErrorInfo hands over the thread's error object and clears it, so failure must run right
    // after the failed call and only once for it. With no object it returns S_FALSE, which
    // SUCCEEDED would accept, hence the comparison with S_OK.
    if (GetErrorInfo(0, &info) != S_OK || !info) return out + " no error info";
    BSTR d = nullptr, s = nullptr;
    GUID iid{};
    info->GetDescription(&d);
    info->GetSource(&s);
    info->GetGUID(&iid);
    out += " error '" + win32::ansiFromBstr(d) + "' source '" + win32::ansiFromBstr(s) + "' iid " +
           (iid == IID_IISDBParams ? "IISDBParams" : "other");
    // The getters pass ownership of their strings to the caller. A string that was not filled in
    // stays null, which SysFreeString accepts.
    SysFreeString(d);
    SysFreeString(s);
    info->Release();
    return out;
}

// The type goes in front of the value, so that a changed VARIANT type shows up even when the
// number is the same: a LONG of 3 prints "I4 3", a double of 3 prints "R8 3". Nine and seventeen
// digits are enough to tell any two floats or doubles apart. An empty variant prints "vt 0".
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

// The client's end of the change events; this test only needs it to exist.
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
    // Reaching zero deletes nothing, because the one Sink is a static object in main. The count
    // starts at 1 for that owner.
    ULONG Release() override { return --refs_; }
    HRESULT GetTypeInfoCount(UINT* n) override { return *n = 0, S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    // Accepts every event and drops it, so the caller gets success without a type library being
    // loaded here.
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return S_OK; }
    HRESULT ISDBChangeNotify(BSTR, ISDBPARAM_TYPE, LONG, ISDBCHGD_FIELDS_TYPE, IDispatch*) override { return S_OK; }
    HRESULT ISDBChangeNotifyEx(LONG, VARIANT) override { return S_OK; }
    HRESULT GetSessionID(LONG*) override { return E_NOTIMPL; }

private:
    ULONG refs_ = 1;
};

// Base 0 takes the radix from the prefix: "0x10" is 16, "10" is 10 and "010" is 8. Text that is no
// number gives 0.
long number(const char* text) { return static_cast<long>(std::strtoll(text, nullptr, 0)); }

}  // namespace

int main(int argc, char** argv)
{
    if (FAILED(CoInitialize(nullptr))) return 1;
    static Sink sink;
    IISDBParams* db = nullptr;
    LONG session = 0;
    int status = 0;
    // Each branch moves i over its own arguments and the loop's ++i over the step name. With "set"
    // at i = 3, i += 3 gives 6, its VALUE, and the next round starts at 7.
    for (int i = 1; i < argc; ++i) {
        std::string step = argv[i];
        // An argument missing at the end of the command line reads as "0", so a final "get 0x10"
        // asks for index 0.
        auto arg = [&](int k) -> const char* { return i + k < argc ? argv[i + k] : "0"; };
        if (step == "create") {
            // Wall-clock milliseconds, unlike steady_clock's, can be compared with times noted by
            // other processes.
            say("creating at " + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                     std::chrono::system_clock::now().time_since_epoch())
                                                     .count()));
            CLSID clsid{};
            HRESULT hr = CLSIDFromProgID(CComBSTR(arg(1)), &clsid);
            if (SUCCEEDED(hr))
                hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IISDBParams, reinterpret_cast<void**>(&db));
            say(SUCCEEDED(hr) ? "created" : "create " + failure(hr));
            // The steps after this one call through db, so the run ends here with status 2 and
            // without the "done" line.
            if (FAILED(hr)) return 2;
            i += 1;
        } else if (step == "open") {
            // The number returned here is what the later steps pass as their session; until then
            // they pass 0.
            HRESULT hr = db->OpenISDBSession(&sink, &session);
            say(SUCCEEDED(hr) ? "session " + std::to_string(session) : "open " + failure(hr));
        } else if (step == "connected") {
            // The server brings its link up on its own; a minute and a half at most.
            LONG up = 0;
            HRESULT hr = S_OK;
            // The difference of two DWORD tick counts stays right when the counter wraps: from
            // 0xFFFFFF00 to 0x100 is 0x200, or 512 ms. If time runs out the step prints "connected
            // 0", which differs from a failed call.
            DWORD start = GetTickCount();
            while (SUCCEEDED(hr = db->get_IsConnected(&up)) && !up && GetTickCount() - start < 90000) Sleep(100);
            say(SUCCEEDED(hr) ? "connected " + std::to_string(up) : "connected " + failure(hr));
        } else if (step == "get" || step == "syncget") {
            CComVariant v;
            ISDBPARAM_TYPE id = static_cast<ISDBPARAM_TYPE>(number(arg(1)));
            HRESULT hr = step == "get" ? db->GetISDBParamValue(session, id, number(arg(2)), &v)
                                       : db->SyncGetISDBParamValue(session, id, number(arg(2)), &v);
            say(step + " " + arg(1) + " " + (SUCCEEDED(hr) ? variantText(v) : failure(hr)));
            i += 2;
        } else if (step == "set") {
            // The time covers the call alone, not the printing, and steady_clock keeps a change of
            // the system time out of it.
            auto start = std::chrono::steady_clock::now();
            HRESULT hr = db->SetISDBParamValue(session, static_cast<ISDBPARAM_TYPE>(number(arg(1))), number(arg(2)),
                                               CComVariant(static_cast<LONG>(number(arg(3)))));
            long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - start)
                                            .count());
            say(std::string("set ") + arg(1) + " " + (SUCCEEDED(hr) ? "S_OK" : failure(hr)) + " ms " + std::to_string(ms));
            i += 3;
        } else if (step == "inc") {
            HRESULT hr = db->IncrementISDBParam(session, static_cast<ISDBPARAM_TYPE>(number(arg(1))), number(arg(2)),
                                                number(arg(3)), static_cast<ISDBINCREMENT_TYPE>(number(arg(4))));
            say(std::string("inc ") + arg(1) + " " + (SUCCEEDED(hr) ? "S_OK" : failure(hr)));
            i += 4;
        } else if (step == "ascii") {
            BSTR text = nullptr;
            HRESULT hr = db->GetISDBParamAsciiValue(session, static_cast<ISDBPARAM_TYPE>(number(arg(1))),
                                                    number(arg(2)), &text);
            // The brackets make an empty text and leading or trailing blanks visible.
            say(std::string("ascii ") + arg(1) + " " + (SUCCEEDED(hr) ? "[" + win32::ansiFromBstr(text) + "]" : failure(hr)));
            SysFreeString(text);
            i += 2;
        } else if (step == "wait") {
            say("waiting for " + std::string(arg(1)));
            std::string line;
            // Lines other than WORD are read and dropped. The end of stdin also ends the wait, and
            // the run goes on with the next step.
            while (std::getline(std::cin, line) && line != arg(1)) {
            }
            i += 1;
        } else if (step == "close") {
            // The variable keeps its number, so a later step in the same run passes the closed
            // session to the server.
            HRESULT hr = db->CloseISDBSession(session);
            say(SUCCEEDED(hr) ? "closed" : "close " + failure(hr));
        } else {
            // The run goes on, and the unknown step's arguments are taken as steps too: "foo 1"
            // prints two of these lines.
            say("unknown step " + step);
            status = 3;
        }
    }
    // The interface pointer has to be released while COM is still initialized on this thread.
    if (db) db->Release();
    CoUninitialize();
    say("done");
    return status;
}
