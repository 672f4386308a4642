// A second client of the local test server. "pid": prints the process id of the
// server that made its object. "hold": hands the server a sink of its own, prints
// "ready" and waits in its message loop until it is killed.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "com/objbase.h"
#include "remote_test.h"
#include "user/message.h"

namespace {

class Sink final : public IDispatch {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *ppv = this;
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
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return S_OK; }

private:
    ULONG refs_ = 1;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || FAILED(CoInitialize(nullptr))) return 1;
    IRemoteTest* server = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_RemoteTest, nullptr, CLSCTX_LOCAL_SERVER, IID_IRemoteTest,
                                  reinterpret_cast<void**>(&server));
    if (FAILED(hr)) {
        std::printf("create 0x%08X\n", static_cast<unsigned>(hr));
        return 1;
    }
    LONG pid = 0;
    hr = server->get_Pid(&pid);
    if (std::strcmp(argv[1], "hold") == 0) {
        static Sink sink;
        hr = server->Hold(&sink);
        std::printf("ready %d 0x%08X %d\n", static_cast<int>(pid), static_cast<unsigned>(hr), static_cast<int>(::getpid()));
        std::fflush(stdout);
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
        return 0;
    }
    std::printf("pid %d self %d 0x%08X\n", static_cast<int>(pid), static_cast<int>(::getpid()),
                static_cast<unsigned>(hr));
    server->Release();
    CoUninitialize();
    return SUCCEEDED(hr) ? 0 : 1;
}
