// The services server's end of the host link against a booted board, for the
// system test: one fact a line on standard output.
//
// Usage: osvlink_board_client ADDRESS [restart]
//   ADDRESS: the "EmbeddedIP" value to store first, or "none" to remove it (the
//   link devices). Connects on MVL_HOSTLINK_PORT, reports "connected", then
//   "waiting for pwre" while the handshake waits and "link up" once it is up; reads
//   gpibMgr_address ("gall type T value V"), sets it to 7 ("set S_OK") and prints
//   every listener call of the reads that carried its change ("call ..."). With
//   "restart": reports "link down" once the board is gone, connects again until the
//   link is back ("link up again") and reads the parameter once more.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/time.h"
#include "link_proxy.h"
#include "registry/registry.h"
#include "user/message.h"
#include "winsock/winsock.h"

namespace {

constexpr uint32_t kAddressParam = 0x158054;   // gpibMgr_address, a long

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

class Recorder : public LinkListener {
public:
    void ParamChanged(uint32_t id, int32_t index, const ParamInfoRecord& r) override
    {
        char line[128];
        std::snprintf(line, sizeof line, "Changed %#x %d type %d value %d", id, index, r.type,
                      r.type == PARAM_RECORD_LONG ? r.longInfo.value : 0);
        read.push_back(line);
        if (id == kAddressParam && index == -1 && r.type == PARAM_RECORD_LONG && r.longInfo.value == 7)
            sawSeven = true;
    }
    void SyncRequested() override { read.push_back("SyncRequested"); }
    void ReadBegin() override { read.assign(1, "ReadBegin"); }
    void ReadEnd() override
    {
        read.push_back("ReadEnd");
        if (sawSeven && !reported) {
            for (const std::string& c : read) say("call " + c);
            reported = true;
        }
    }
    std::vector<std::string> read;
    bool sawSeven = false;
    bool reported = false;
};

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
        if (elapsed >= ms)
            return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_ALLINPUT);
    }
}

bool storeAddress(const char* address)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\SSL", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    LONG r = std::strcmp(address, "none") == 0
                 ? (RegDeleteValueA(key, "EmbeddedIP"), ERROR_SUCCESS)
                 : RegSetValueExA(key, "EmbeddedIP", 0, REG_SZ, reinterpret_cast<const BYTE*>(address),
                                  static_cast<DWORD>(std::strlen(address) + 1));
    RegCloseKey(key);
    return r == ERROR_SUCCESS;
}

// Connects until the three channels are, for up to two minutes (the board may not
// listen yet); the application retries the same way from its idle processing.
bool connectChannels(LinkProxy& link)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 120000) {
        link.Connect(LinkProxy::BasePort());
        DWORD tried = GetTickCount();
        while (GetTickCount() - tried < 1000) {
            if (link.ChannelsConnected())
                return true;
            pumpFor(20);
        }
    }
    return false;
}

LinkProxy* waitingLink = nullptr;
bool linkReturned = false;

void CALLBACK reportWaiting(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    if (!linkReturned)
        say("waiting for pwre");
}

bool readAddress(LinkProxy& link)
{
    ParamInfoRecord record;
    if (link.GetAll(kAddressParam, -1, record) != S_OK)
        return false;
    char line[64];
    std::snprintf(line, sizeof line, "gall type %d value %d", record.type,
                  record.type == PARAM_RECORD_LONG ? record.longInfo.value : 0);
    say(line);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        say("usage: osvlink_board_client ADDRESS [restart]");
        return 2;
    }
    bool restart = argc > 2 && std::strcmp(argv[2], "restart") == 0;
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0 || !storeAddress(argv[1])) {
        say("FAIL: set-up");
        return 1;
    }
    LinkProxy link;
    Recorder recorder;
    link.AddListener(&recorder);
    if (!connectChannels(link)) {
        say("FAIL: the channels did not connect");
        return 1;
    }
    say("connected");
    waitingLink = &link;
    SetTimer(nullptr, 0, 500, reportWaiting);
    BOOL up = link.IsLinkUp();
    linkReturned = true;
    if (!up) {
        say("FAIL: the link is not up");
        return 1;
    }
    say("link up");
    if (!readAddress(link)) {
        say("FAIL: gall");
        return 1;
    }
    VARIANT seven;
    VariantInit(&seven);
    seven.vt = VT_I4;
    seven.lVal = 7;
    HRESULT hr = link.SendSet(7, 0, kAddressParam, -1, seven);
    say(hr == S_OK ? "set S_OK" : "set failed");
    DWORD start = GetTickCount();
    while (!recorder.reported && GetTickCount() - start < 60000)
        pumpFor(20);
    if (!recorder.reported) {
        say("FAIL: no change of the parameter to 7");
        return 1;
    }
    say("notified");
    if (!restart)
        return 0;

    say("ready for kill");
    start = GetTickCount();
    while (link.IsLinkUp() && GetTickCount() - start < 120000)
        pumpFor(20);
    if (link.IsLinkUp()) {
        say("FAIL: the link stayed up");
        return 1;
    }
    say("link down");
    if (!connectChannels(link) || !link.IsLinkUp()) {
        say("FAIL: the link did not come back");
        return 1;
    }
    say("link up again");
    if (!readAddress(link)) {
        say("FAIL: gall after the restart");
        return 1;
    }
    return 0;
}
