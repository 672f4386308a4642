// Another program using the test server: created by ProgID from the registry it
// is given, called, released, and its library unloaded by CoFreeUnusedLibraries.
// Prints what it saw; exit status 0 when every step did what it should.
#include <cstdio>
#include <fstream>
#include <string>

#include "base/text.h"
#include "com/objbase.h"
#include "test_server.h"

namespace {

// Whether the server's library is mapped into this process.
bool serverLoaded()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libmvltestserver.so") != std::string::npos) return true;
    return false;
}

}  // namespace

int main()
{
    if (FAILED(CoInitialize(nullptr))) return 1;
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(u"mvltest.TESTSERVER", &clsid);
    std::printf("progid 0x%08X\n", static_cast<unsigned>(hr));
    if (FAILED(hr)) return 1;
    ITestServer* server = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ITestServer, reinterpret_cast<void**>(&server));
    std::printf("create 0x%08X\n", static_cast<unsigned>(hr));
    if (FAILED(hr)) return 1;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    value.lVal = 5;
    LONG o[15] = {};
    LONG result = 0;
    hr = server->Exchange(&value, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5], &o[6], &o[7], &o[8], &o[9], &o[10],
                          &o[11], &o[12], &o[13], &o[14], &result);
    std::printf("exchange 0x%08X result %d value %s last %d\n", static_cast<unsigned>(hr), result,
                win32::ansiFromBstr(value.vt == VT_BSTR ? value.bstrVal : nullptr).c_str(), o[14]);
    VariantClear(&value);
    bool loadedWhileUsed = serverLoaded();
    server->Release();
    CoFreeUnusedLibraries();
    bool loadedAfter = serverLoaded();
    std::printf("loaded while used %s, after release %s\n", loadedWhileUsed ? "yes" : "no", loadedAfter ? "yes" : "no");
    CoUninitialize();
    return SUCCEEDED(hr) && result == 1234 && loadedWhileUsed && !loadedAfter ? 0 : 1;
}
