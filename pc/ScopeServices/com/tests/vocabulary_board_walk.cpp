// The dictionary against a booted board, for the system test: one fact a line.
//
// Usage: osv_vocabulary_walk ENUM_PARAM ENUMERATOR
//   Connects over TCP ("EmbeddedIP" 127.0.0.1) on MVL_HOSTLINK_PORT. For every
//   dictionary row with a positive identifier reads element 0 (arrays) or -1
//   (scalars) and prints "gall NAME ID INDEX STATUS KIND"; then sets the
//   enumeration parameter ENUM_PARAM (a name) to ENUMERATOR (a name) and prints
//   "mask M from P to Q": the changed fields of the notified record against the
//   one read before, with the list positions of the two values.
#include <cstdio>
#include <cstring>
#include <string>

#include "change_mask.h"
#include "isdb_dictionary.h"
#include "kernel/time.h"
#include "link_proxy.h"
#include "registry/registry.h"
#include "user/message.h"
#include "winsock/winsock.h"

namespace {

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void pumpFor(DWORD ms)
{
    DWORD start = GetTickCount();
    for (;;) {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= ms) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_ALLINPUT);
    }
}

bool storeAddress(const char* address)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\SSL", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    LONG r = RegSetValueExA(key, "EmbeddedIP", 0, REG_SZ, reinterpret_cast<const BYTE*>(address),
                            static_cast<DWORD>(std::strlen(address) + 1));
    RegCloseKey(key);
    return r == ERROR_SUCCESS;
}

bool connectChannels(LinkProxy& link)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 120000) {
        link.Connect(LinkProxy::BasePort());
        DWORD tried = GetTickCount();
        while (GetTickCount() - tried < 1000) {
            if (link.ChannelsConnected()) return true;
            pumpFor(20);
        }
    }
    return false;
}

class ChangeCatcher : public LinkListener {
public:
    explicit ChangeCatcher(uint32_t id) : id_(id) {}
    void ParamChanged(uint32_t id, int32_t index, const ParamInfoRecord& r) override
    {
        if (id == id_ && index == -1 && !seen) {
            record = r;
            seen = true;
        }
    }
    void SyncRequested() override {}
    void ReadBegin() override {}
    void ReadEnd() override {}
    ParamInfoRecord record{};
    bool seen = false;

private:
    uint32_t id_;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        say("usage: osv_vocabulary_walk ENUM_PARAM ENUMERATOR");
        return 2;
    }
    const osv::IsdbDictionary& d = osv::isdbDictionary();
    const int32_t enumParam = d.paramIdFromName(argv[1]);
    int32_t enumerator = 0;
    if (enumParam <= 0 || d.enumIdFromName(argv[2], enumerator) != 0) {
        say("FAIL: unknown names");
        return 2;
    }
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0 || !storeAddress("127.0.0.1")) {
        say("FAIL: set-up");
        return 1;
    }
    LinkProxy link;
    ChangeCatcher catcher(static_cast<uint32_t>(enumParam));
    link.AddListener(&catcher);
    if (!connectChannels(link) || !link.IsLinkUp()) {
        say("FAIL: the link is not up");
        return 1;
    }
    say("link up");

    for (int row = 1; row < osv::kIsdbParamRows; ++row) {
        const osv::IsdbParamRow& r = osv::kIsdbParamTable[row];
        if (r.id <= 0) continue;
        const int32_t index = r.arrayLength > 0 ? 0 : -1;
        ParamInfoRecord rec;
        std::memset(&rec, 0, sizeof rec);
        HRESULT hr = link.GetAll(static_cast<uint32_t>(r.id), index, rec);
        char line[160];
        std::snprintf(line, sizeof line, "gall %s 0x%X %d 0x%08X %d", r.name, static_cast<unsigned>(r.id), index,
                      static_cast<unsigned>(hr), rec.type);
        say(line);
    }
    say("walk done");

    ParamInfoRecord before;
    std::memset(&before, 0, sizeof before);
    if (link.GetAll(static_cast<uint32_t>(enumParam), -1, before) != S_OK || before.type != PARAM_RECORD_ENUM) {
        say("FAIL: the enumeration could not be read");
        return 1;
    }
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = enumerator;
    HRESULT hr = link.SendSet(7, 0, static_cast<uint32_t>(enumParam), -1, v);
    say(hr == S_OK ? "set S_OK" : "set failed");
    DWORD start = GetTickCount();
    while (!catcher.seen && GetTickCount() - start < 60000) pumpFor(20);
    if (!catcher.seen) {
        say("FAIL: no change of the enumeration");
        return 1;
    }
    char line[96];
    std::snprintf(line, sizeof line, "mask 0x%lX from %d to %d", osv::ChangedFields(&before, catcher.record, enumParam),
                  osv::ListPosition(before), osv::ListPosition(catcher.record));
    say(line);
    return 0;
}
