// The parameter-database object in this process, its link up against the
// scripted board end, and a set-queue clock the test moves on by hand: the
// worker's first wait lasts until release(), its 5 ms rests are real.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/text.h"
#include "block_builders.h"
#include "com/errorinfo.h"
#include "isdb_dictionary.h"
#include "isdb_params.h"
#include "link_proxy_fixture.h"

inline CComModule _Module;

namespace dbtest {

using linkpeer::Bytes;
using linkpeer::Channel;
using linkpeer::operator+;
using linktest::iw;
using linktest::uw;

constexpr int32_t kAddress = 0x158054;        // gpibMgr_address, a long
constexpr int32_t kAcqCount = 0x4058;         // acqMgr_acqCount, 64-bit
constexpr int32_t kPersistence = 0x13405c;    // dsyMgr_persistenceTime, a float
constexpr int32_t kRepet = 0xc270;            // acqMgr_repet, an enumeration list
constexpr int32_t kRecLength = 0x9dc0f4;      // horzCmdr_mainRecLength, a long list
constexpr int32_t kVertScale = 0xea40f8;      // zoomMgr_vertScale, a float list of 48
constexpr int32_t kTimePerDiv = 0x9ec07c;     // horzCmdr_mainTimePerDiv, a double list
constexpr int32_t kTimeUnits = 0x9fc068;      // horzCmdr_timeUnits, a string
constexpr int32_t kBandwidth = 0x51c054;      // signalPathMgr_bandwidthSetting, 4 longs

// Records the waits; the first one lasts until release().
class TestClock : public osv::SetQueueClock {
public:
    void Sleep(DWORD ms, osv::SetQueueWorker& worker) override
    {
        {
            std::lock_guard<std::mutex> hold(lock_);
            waits_.push_back(ms);
        }
        if (ms != osv::SetQueueWorker::kFirstWaitMs) {
            worker.WaitStop(ms);
            return;
        }
        while (!worker.Stopping()) {
            {
                std::lock_guard<std::mutex> hold(lock_);
                if (released_) return;
            }
            worker.WaitStop(2);
        }
    }
    void release()
    {
        std::lock_guard<std::mutex> hold(lock_);
        released_ = true;
    }
    std::vector<DWORD> waits()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return waits_;
    }

private:
    std::mutex lock_;
    std::vector<DWORD> waits_;
    bool released_ = false;
};

// A set request taken apart.
struct SetRequest {
    uint32_t session = 0, incrementType = 0, id = 0;
    int32_t index = 0;
    uint32_t valueTag = 0;
    Bytes value;
};

inline uint32_t be32at(const Bytes& b, size_t at)
{
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

inline SetRequest parseSet(const Bytes& b)
{
    SetRequest s;
    size_t at = 8;
    uint32_t* fields[] = {&s.session, &s.incrementType, &s.id, reinterpret_cast<uint32_t*>(&s.index)};
    for (uint32_t* f : fields) {
        *f = be32at(b, at + 8);
        at += 12;
    }
    s.valueTag = be32at(b, at);
    uint32_t size = be32at(b, at + 4);
    s.value.assign(b.begin() + static_cast<long>(at + 8), b.begin() + static_cast<long>(at + 8 + size));
    return s;
}

// An enumeration block: its value, the valid positions (0-63), its entries.
inline Bytes eifo(int32_t value, uint64_t valid, const std::vector<uint32_t>& entries)
{
    using blocks::u64;
    Bytes masks = u64(valid) + u64(0) + u64(0) + u64(0) + u64(0) + u64(0);
    return linkpeer::chunk(linkchunk::kEifo, iw(value) + linkpeer::chunk(linkchunk::kElfo, masks) +
                                                  blocks::array32(linkchunk::kLa, entries));
}
// A long list: value, value range, values, resolutions (range 0 ... n-1), units.
inline Bytes llif(int32_t value, int32_t start, int32_t end, const std::vector<uint32_t>& values,
                  const std::vector<uint32_t>& resolutions, const std::string& units)
{
    using linkpeer::be32;
    Bytes v = be32(linkchunk::kLl) + be32(0) + iw(start) + iw(end) + blocks::array32(linkchunk::kLa, values);
    Bytes r = be32(linkchunk::kLl) + be32(0) + iw(0) + iw(static_cast<int32_t>(resolutions.size()) - 1) +
              blocks::array32(linkchunk::kLa, resolutions);
    return linkpeer::chunk(linkchunk::kLlif, iw(value) + v + r + linkpeer::strChunk(units));
}
// A float list with the same layout.
inline Bytes flif(float value, int32_t start, int32_t end, const std::vector<float>& values,
                  const std::vector<float>& resolutions, const std::string& units)
{
    using linkpeer::be32;
    std::vector<uint32_t> vs, rs;
    for (float f : values) vs.push_back(blocks::floatBits(f));
    for (float f : resolutions) rs.push_back(blocks::floatBits(f));
    Bytes v = be32(linkchunk::kFloo) + be32(0) + iw(start) + iw(end) + blocks::array32(linkchunk::kFaoo, vs);
    Bytes r = be32(linkchunk::kFloo) + be32(0) + iw(0) + iw(static_cast<int32_t>(rs.size()) - 1) +
              blocks::array32(linkchunk::kFaoo, rs);
    return linkpeer::chunk(linkchunk::kFlif, blocks::sf(value) + v + r + linkpeer::strChunk(units));
}
inline Bytes fifo(float value, const std::string& units)
{
    using blocks::sf;
    return linkpeer::chunk(linkchunk::kFifo, sf(value) + sf(0) + sf(10) + sf(0.5f) + linkpeer::strChunk(units));
}
inline Bytes llio(int64_t value)
{
    using blocks::i64;
    return linkpeer::chunk(linkchunk::kLlio, i64(value) + i64(-5) + i64(1LL << 40) + i64(1) + linkpeer::strChunk(""));
}

inline std::string text(BSTR b) { return b ? win32::ansiFromBstr(b) : std::string(); }

// The thread's error object: its description, source and interface, or "none".
struct ErrorSeen {
    std::string description, source;
    GUID iid{};
    bool present = false;
};
inline ErrorSeen takeError()
{
    ErrorSeen e;
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info) return e;
    e.present = true;
    BSTR d = nullptr, s = nullptr;
    info->GetDescription(&d);
    info->GetSource(&s);
    info->GetGUID(&e.iid);
    e.description = text(d);
    e.source = text(s);
    SysFreeString(d);
    SysFreeString(s);
    info->Release();
    return e;
}

class DatabaseTest : public linktest::LinkProxyTest {
protected:
    void SetUp() override
    {
        LinkProxyTest::SetUp();
        // Once for the thread: leaving the apartment takes the thread's windows with it.
        static const HRESULT com = CoInitialize(nullptr);
        ASSERT_TRUE(SUCCEEDED(com));
        osv::SetSetQueueClock(&clock);
        peer = std::make_unique<linkpeer::ScriptedPeer>(linkpeer::Transport::Tcp);
        ASSERT_TRUE(peer->start());
        peer->answer(linktest::kSetKind, Channel::Replies, linktest::ret(0));
        link_ = std::make_unique<LinkProxy>();
        link = link_.get();
        ASSERT_TRUE(bringUp(*link, *peer));
        osv::SetServicesLink(link);
        // The class's registration, for the error source (its ProgID).
        ASSERT_EQ(S_OK, _Module.UpdateRegistryFromResource(101, TRUE));
        dropQueued();
        db = make();
    }
    void TearDown() override
    {
        clock.release();
        for (CComObject<CISDBParams>* o : made) o->Release();
        made.clear();
        kept.clear();
        dropQueued();
        osv::SetServicesLink(nullptr);
        osv::SetSetQueueClock(nullptr);
        link_.reset();
        peer.reset();
        LinkProxyTest::TearDown();
    }

    CComObject<CISDBParams>* make()
    {
        CComObject<CISDBParams>* o = nullptr;
        EXPECT_EQ(S_OK, CComObject<CISDBParams>::CreateInstance(&o));
        o->AddRef();
        made.push_back(o);
        return o;
    }

    // An object of the test (a client's sink) that outlives the objects made.
    template <class T>
    T& keep()
    {
        auto p = std::make_shared<T>();
        kept.push_back(p);
        return *p;
    }

    // The queue is the process's: what a test left there goes.
    static void dropQueued()
    {
        std::recursive_mutex none;
        while (osv::TheSetQueue().SendNext(nullptr, none) > 0) {
        }
    }

    // The next 'gall' gets this record for (id, index).
    void nextRead(int32_t id, int32_t index, const Bytes& block)
    {
        peer->answer(linktest::kGall, Channel::Replies, linktest::retv(static_cast<uint32_t>(id), index, block), true);
    }
    std::vector<linkpeer::Request> requestsOf(uint32_t kind)
    {
        std::vector<linkpeer::Request> out;
        for (auto& r : peer->requests())
            if (r.kind == kind) out.push_back(r);
        return out;
    }
    // Waits until count requests of the kind arrived.
    bool waitKind(uint32_t kind, size_t count)
    {
        return pumpUntil([&] { return requestsOf(kind).size() >= count; }, 20000);
    }

    TestClock clock;
    std::unique_ptr<linkpeer::ScriptedPeer> peer;
    // made in SetUp, once the test's runtime folder is set
    std::unique_ptr<LinkProxy> link_;
    LinkProxy* link = nullptr;
    CComObject<CISDBParams>* db = nullptr;
    std::vector<CComObject<CISDBParams>*> made;
    std::vector<std::shared_ptr<void>> kept;
};

}  // namespace dbtest
