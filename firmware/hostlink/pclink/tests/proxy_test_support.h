// A proxy on a running "tmgr" with channels played by the test: requests are
// queued as bytes, replies and events kept as the PC would receive them, and a
// small parser that takes the event stream apart message by message.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "paramdb/tmgr_startup.h"
#include "hostlink/pclink/proxy.h"
#include "tmgr_test_support.h"

namespace proxytest {

using namespace tmgrtest;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kMany = 0x00028054;    // long array of 80
constexpr uint32_t kShort = 0x0002C050;   // short scalar

// Messages as the PC writes them.
struct Msg {
    Bytes bytes;
    Msg() = default;   // chunks alone
    explicit Msg(uint32_t kind) { word(kind); word(0); }
    Msg& word(uint32_t w)
    {
        for (int s = 24; s >= 0; s -= 8)
            bytes.push_back(uint8_t(w >> s));
        return *this;
    }
    Msg& uw(uint32_t v) { return word(UIPROXY_UINT32_ID).word(4).word(v); }
    Msg& raw(const Bytes& b)
    {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    Msg& str(const std::string& s)
    {
        word(UIPROXY_STRING_ID).word(uint32_t(4 + s.size() + 4 - s.size() % 4)).word(uint32_t(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.insert(bytes.end(), 4 - s.size() % 4, 0);
        return *this;
    }
    Bytes done()
    {
        uint32_t n = uint32_t(bytes.size() - 8);
        for (int k = 0; k < 4; ++k)
            bytes[4 + k] = uint8_t(n >> (24 - 8 * k));
        return bytes;
    }
};

inline Bytes setMsg(int32_t session, uint32_t id, int32_t elem, const Bytes& valueChunk,
                    uint32_t increment = 0)
{
    return Msg(PROXY_MSG_SET).uw(uint32_t(session)).uw(increment).uw(id).uw(uint32_t(elem)).raw(valueChunk).done();
}
inline Bytes iw(int32_t v) { return Msg().word(UIPROXY_INT32_ID).word(4).word(uint32_t(v)).bytes; }
inline Bytes getMsg(uint32_t kind, uint32_t id, int32_t elem)
{
    return Msg(kind).uw(id).uw(uint32_t(elem)).done();
}
inline Bytes emptyMsg(uint32_t kind) { return Msg(kind).done(); }
inline Bytes notifyMsg(uint32_t kind, const std::vector<std::pair<uint32_t, int32_t>>& pairs)
{
    Msg m(kind);
    m.uw(uint32_t(pairs.size())).word(UIPROXY_LONGARRAY_ID).word(uint32_t(8 * pairs.size()));
    for (auto& [id, elem] : pairs)
        m.word(id).word(uint32_t(elem));
    return m.done();
}

inline uint32_t be32(const uint8_t* p) { return proxyGetBE32(p); }

// One message received: kind and body.
struct Received {
    uint32_t kind;
    Bytes body;
    uint32_t word(size_t offset) const { return be32(body.data() + offset); }
    // The uw/iw value of the chunk at offset.
    uint32_t chunk(size_t offset) const { return word(offset + 8); }
};

// Splits a stream into whole messages; false when it does not end on a boundary.
inline bool splitMessages(const Bytes& stream, std::vector<Received>* out)
{
    size_t p = 0;
    while (p < stream.size()) {
        if (stream.size() - p < 8)
            return false;
        uint32_t n = be32(&stream[p + 4]);
        if (stream.size() - p - 8 < n)
            return false;
        out->push_back({be32(&stream[p]), Bytes(stream.begin() + long(p) + 8, stream.begin() + long(p + 8 + n))});
        p += 8 + n;
    }
    return true;
}

// The channels as the test plays the PC.
class FakeComm : public ProxyCommInterface {
public:
    void push(const Bytes& message)
    {
        std::lock_guard<std::mutex> hold(lock);
        requests.push_back(message);
        cv.notify_all();
    }
    int32_t proxyRead(uint8_t* buffer) override
    {
        std::unique_lock<std::mutex> hold(lock);
        if (!cv.wait_for(hold, std::chrono::milliseconds(200), [&] { return !requests.empty(); }))
            return PROXY_READ_RECONNECTED;
        Bytes m = requests.front();
        requests.pop_front();
        EXPECT_LE(m.size(), CvxProxyTranslator::kRequestBufferBytes);
        std::memcpy(buffer, m.data(), m.size());
        return int32_t(m.size());
    }
    using ProxyCommInterface::proxyWrite;
    int32_t proxyWrite(const uint8_t* buffer, uint32_t length, int32_t flag) override
    {
        std::lock_guard<std::mutex> hold(lock);
        Bytes& to = flag != 0 ? events : replies;
        to.insert(to.end(), buffer, buffer + length);
        return int32_t(length);
    }
    bool initilazeCommunication() override { return true; }
    bool reconnectCommunication() override { return true; }
    bool connectionRead(uint8_t*, uint32_t) override { return false; }

    // The messages received since the last take.
    std::vector<Received> takeReplies() { return take(replies); }
    std::vector<Received> takeEvents() { return take(events); }
    bool idle()
    {
        std::lock_guard<std::mutex> hold(lock);
        return requests.empty();
    }

private:
    std::vector<Received> take(Bytes& stream)
    {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<Received> out;
        EXPECT_TRUE(splitMessages(stream, &out)) << "a message was cut";
        stream.clear();
        return out;
    }
    std::mutex lock;
    std::condition_variable cv;
    std::deque<Bytes> requests;
    Bytes replies, events;
};

class ProxyFixture : public TmgrFixture {
protected:
    std::string definition() const override
    {
        return tmgrDefinition() +
               "param test_many 0x00028054 long elems=80 min=0 max=100\n"
               "param test_short 0x0002C050 short value=1 min=-100 max=100\n";
    }
    void SetUp() override
    {
        TmgrFixture::SetUp();
        // The start-up script has ended: changes and errors go to the PC.
        if (topScriptComplete() == 0)
            tsComp();
        comm = new FakeComm();
        // The proxy lives until power-off, as in the firmware.
        proxy = new CvxProxy(comm);
        keep().push_back(proxy);
        proxy->hookup();
        startTmgr();
        comm->takeEvents();
    }
    // Serves the requests and answers what the PC received on the reply channel.
    std::vector<Received> serve(std::initializer_list<Bytes> requests)
    {
        for (const Bytes& r : requests) {
            comm->push(r);
            proxy->serveOneRequest();
        }
        return comm->takeReplies();
    }
    // The status of a single ret\0 answer.
    uint32_t status(const Bytes& request)
    {
        auto replies = serve({request});
        EXPECT_EQ(replies.size(), 1u);
        if (replies.size() != 1 || replies[0].kind != PROXY_MSG_RET)
            return 0xDEADBEEF;
        return replies[0].chunk(0);
    }
    bool uiRegistered(uint32_t id, int32_t elem)
    {
        return DbmsInterfaceLibPtr->uiRegistry->isParameterRegistered(id, elem);
    }

    static std::vector<CvxProxy*>& keep()
    {
        static std::vector<CvxProxy*> proxies;
        return proxies;
    }

    FakeComm* comm = nullptr;
    CvxProxy* proxy = nullptr;
};

}  // namespace proxytest
