// The link proxy against the scripted board end: each test has its own runtime
// folder, data root and registry; waits pump the thread's messages until a state
// is reached. A recording listener writes every call it gets as one line.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kernel/process.h"
#include "link_chunks.h"
#include "link_proxy.h"
#include "registry/registry.h"
#include "scripted_peer.h"
#include "user/message.h"
#include "winsock/winsock.h"

namespace linktest {

using linkpeer::Bytes;
using linkpeer::Channel;
using linkpeer::operator+;
using linkchunk::tag;

constexpr uint32_t kSetKind = tag('s', 'e', 't', 0);
constexpr uint32_t kGall = tag('g', 'a', 'l', 'l');
constexpr uint32_t kPwra = tag('p', 'w', 'r', 'a');
constexpr uint32_t kPwre = tag('p', 'w', 'r', 'e');
constexpr uint32_t kXchg = tag('x', 'c', 'h', 'g');
constexpr uint32_t kXnot = tag('x', 'n', 'o', 't');
constexpr uint32_t kEevt = tag('e', 'e', 'v', 't');
constexpr uint32_t kSync = tag('s', 'y', 'n', 'c');
constexpr uint32_t kPing = tag('p', 'i', 'n', 'g');

inline Bytes uw(uint32_t v) { return linkpeer::u32Chunk(linkchunk::kUw, v); }
inline Bytes iw(int32_t v) { return linkpeer::u32Chunk(linkchunk::kIw, static_cast<uint32_t>(v)); }
inline Bytes ret(uint32_t status) { return linkpeer::message(linkchunk::kRet, uw(status)); }
inline Bytes pwre() { return linkpeer::message(kPwre, {}); }

// A 'lifo' block: value, minimum, maximum, resolution and units.
inline Bytes lifo(int32_t value, int32_t lo, int32_t hi, int32_t res, const std::string& units)
{
    return linkpeer::chunk(linkchunk::kLifo, iw(value) + iw(lo) + iw(hi) + iw(res) + linkpeer::strChunk(units));
}
// A 'retv' record or reply of one element with its block.
inline Bytes retv(uint32_t id, int32_t index, const Bytes& block)
{
    return linkpeer::message(linkchunk::kRetv, uw(0) + uw(id) + iw(index) + block);
}
// A change notification: 'xchg' with the count, then 'xnot' with the records.
inline Bytes change(const std::vector<Bytes>& records)
{
    Bytes body;
    for (const Bytes& r : records) body = body + r;
    return linkpeer::message(kXchg, uw(static_cast<uint32_t>(records.size()))) + linkpeer::message(kXnot, body);
}

// Every call as a line: "ReadBegin", "Changed 0x158054 -1 type 2 value 7", ...
class RecordingListener : public LinkListener {
public:
    void ParamChanged(uint32_t id, int32_t index, const ParamInfoRecord& r) override
    {
        char line[128];
        std::snprintf(line, sizeof line, "Changed %#x %d type %d value %d", id, index, r.type,
                      r.type == PARAM_RECORD_LONG ? r.longInfo.value : 0);
        calls.push_back(line);
        records.push_back(r);
    }
    void InstrumentError(int32_t userId, int32_t errorValue, uint32_t errorType, int32_t zero1, int32_t zero2,
                         uint32_t confirmerId, int32_t confirmerIndex) override
    {
        char line[160];
        std::snprintf(line, sizeof line, "Error user %d value %d type %u %d %d confirmer %#x %d", userId, errorValue,
                      errorType, zero1, zero2, confirmerId, confirmerIndex);
        calls.push_back(line);
    }
    void SyncRequested() override { calls.push_back("SyncRequested"); }
    void ReadBegin() override { calls.push_back("ReadBegin"); }
    void ReadEnd() override { calls.push_back("ReadEnd"); }

    std::vector<std::string> calls;
    std::vector<ParamInfoRecord> records;
};

// The power-up flag is process-wide and never cleared by a new proxy: the tests
// that watch the handshake need a process of their own, as ctest gives each test.
class LinkProxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("MVL_TEST_TMP");
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::path(tmp ? tmp : "/tmp") /
               (std::string("osvproxy-") + info->test_suite_name() + "-" + info->name() + "-" +
                std::to_string(GetCurrentProcessId()));
        std::filesystem::remove_all(dir_);
        for (const char* d : {"root", "registry"}) std::filesystem::create_directories(dir_ / d);
        // The platform's windows live in the runtime folder for the whole process:
        // one folder per process, whatever the test.
        struct ProcessFolder {
            std::filesystem::path path;
            ~ProcessFolder()
            {
                std::error_code ec;
                std::filesystem::remove_all(path, ec);
            }
        };
        static const ProcessFolder runtime{dir_.parent_path() /
                                           ("osvproxy-runtime-" + std::to_string(GetCurrentProcessId()))};
        std::filesystem::create_directories(runtime.path);
        setenv("MVL_WIN32_RUNTIME", runtime.path.c_str(), 1);
        setenv("MVL_DATA_ROOT", (dir_ / "root").c_str(), 1);
        setenv("MVL_REGISTRY_DIR", (dir_ / "registry").c_str(), 1);
        WSADATA data;
        ASSERT_EQ(0, WSAStartup(MAKEWORD(2, 2), &data));
    }
    void TearDown() override
    {
        WSACleanup();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string dataRoot() const { return (dir_ / "root").string(); }

    // HKLM "Software\Morvantel\SSL" "EmbeddedIP".
    static void setLinkAddress(const char* address)
    {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\SSL", 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, &key, nullptr));
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "EmbeddedIP", 0, REG_SZ, reinterpret_cast<const BYTE*>(address),
                                                static_cast<DWORD>(std::strlen(address) + 1)));
        RegCloseKey(key);
    }

    static bool pumpUntil(const std::function<bool()>& done, unsigned timeoutMs = 60000)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        MSG m;
        while (!done()) {
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&m);
                DispatchMessageA(&m);
                if (done()) return true;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<long long>(left.count(), 20)),
                                      QS_ALLINPUT);
        }
        return true;
    }

    // Over TCP to the peer: channels connected, 'pwra' answered with 'pwre'.
    static bool bringUp(LinkProxy& link, linkpeer::ScriptedPeer& peer)
    {
        peer.answer(kPwra, Channel::Events, pwre());
        setLinkAddress("127.0.0.1");
        link.Connect(peer.basePort());
        if (!pumpUntil([&] { return link.ChannelsConnected() == TRUE; })) return false;
        return link.IsLinkUp() == TRUE;
    }

    // The requests after the handshake's.
    static std::vector<linkpeer::Request> requestsAfterPowerUp(const linkpeer::ScriptedPeer& peer)
    {
        std::vector<linkpeer::Request> out;
        for (auto& r : peer.requests())
            if (r.kind != kPwra) out.push_back(r);
        return out;
    }

    std::filesystem::path dir_;
};

}  // namespace linktest
