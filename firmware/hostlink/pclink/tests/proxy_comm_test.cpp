// The host link's channels: three TCP connections taken in order, reads of whole
// messages within their limits, a PC that goes away and comes back, events that
// go out whole or are dropped, and the link devices under the data root.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <chrono>
#include <thread>
#include <vector>

#include "dbioLib.h"
#include "hostlink/pclink/proxy_translator.h"
#include "sockLib.h"
#include "store_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes message(uint32_t kind, uint32_t bodyLength, uint8_t fill = 0x5A)
{
    Bytes m(8 + bodyLength, fill);
    proxyPutBE32(m.data(), kind);
    proxyPutBE32(m.data() + 4, bodyLength);
    return m;
}

// Three consecutive ports nobody listens on.
int freePorts()
{
    for (int base = 20000 + (::getpid() % 2000) * 10; base < 60000; base += 7) {
        int fds[3];
        int k = 0;
        for (; k < 3; ++k)
            if ((fds[k] = sockListenTcp(base + k)) < 0)
                break;
        for (int j = 0; j < k; ++j)
            sockClose(fds[j]);
        if (k == 3)
            return base;
    }
    return -1;
}

// The PC's end: request, reply, event connections.
struct Pc {
    int fd[3] = {-1, -1, -1};
    // Connects in the order given (channel indices), trying again while the
    // firmware does not listen yet.
    void connect(int base, std::initializer_list<int> order = {0, 1, 2})
    {
        for (int k : order)
            for (int tries = 0; tries < 2000 && (fd[k] = sockConnectTcp(SOCK_LOOPBACK, base + k)) < 0; ++tries)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    bool send(const Bytes& b) { return sockSend(fd[0], b.data(), b.size()) == long(b.size()); }
    // Exactly n bytes from a channel.
    Bytes receive(int channel, size_t n)
    {
        Bytes out(n);
        size_t got = 0;
        while (got < n) {
            long r = sockRecv(fd[channel], out.data() + got, n - got);
            if (r <= 0)
                break;
            got += size_t(r);
        }
        out.resize(got);
        return out;
    }
    void close()
    {
        for (int& f : fd)
            if (f >= 0) {
                sockClose(f);
                f = -1;
            }
    }
    ~Pc() { close(); }
};

class TcpChannels : public ::testing::Test {
protected:
    void SetUp() override
    {
        base = freePorts();
        ASSERT_GT(base, 0);
        comm = std::make_unique<SocketProxyComm>(base, base + 1, base + 2);
        // The reply port first: the firmware still takes the request connection first.
        std::thread pc([&] { first.connect(base, {1, 0, 2}); });
        ASSERT_TRUE(comm->initilazeCommunication());
        pc.join();
        // A guard behind the request buffer shows any write past it.
        buffer.assign(CvxProxyTranslator::kRequestBufferBytes + 64, 0xEE);
    }
    bool guardIntact() const
    {
        for (size_t k = CvxProxyTranslator::kRequestBufferBytes; k < buffer.size(); ++k)
            if (buffer[k] != 0xEE)
                return false;
        return true;
    }

    int base = -1;
    std::unique_ptr<SocketProxyComm> comm;
    Pc first;
    std::vector<uint8_t> buffer;
};

}  // namespace

TEST_F(TcpChannels, WholeMessagesUpToTheLimitAreRead)
{
    // The PC writes from its own thread: a large message need not fit the socket's buffers.
    std::thread pc([&] {
        first.send(message(PROXY_MSG_BATB, 0));
        first.send(message(PROXY_MSG_SET, 30000));
        // 30001 is refused unread: the link waits for the PC again, which is served.
        first.send(message(PROXY_MSG_SET, 30001));
        first.receive(0, 1);   // until the firmware drops the connection
        first.close();
        first.connect(base);
        first.send(message(PROXY_MSG_GNLV, 4, 1));
    });
    EXPECT_EQ(comm->proxyRead(buffer.data()), 8);
    EXPECT_EQ(comm->proxyRead(buffer.data()), 30008);
    EXPECT_EQ(buffer[30007], 0x5A);
    EXPECT_TRUE(guardIntact());
    EXPECT_EQ(comm->proxyRead(buffer.data()), PROXY_READ_RECONNECTED);
    EXPECT_TRUE(guardIntact());
    EXPECT_EQ(comm->proxyRead(buffer.data()), 12);
    EXPECT_EQ(proxyGetBE32(buffer.data()), PROXY_MSG_GNLV);
    pc.join();
}

TEST_F(TcpChannels, AHalfReadRequestIsDroppedAndTheNextPcServed)
{
    Bytes partial = message(PROXY_MSG_GET, 24, 7);
    partial.resize(20);
    std::thread pc([&] {
        first.send(partial);
        first.close();
        Pc second;
        second.connect(base);
        second.send(message(PROXY_MSG_PWRA, 12, 3));
        // The answer goes to the new PC.
        Bytes got = second.receive(1, 8);
        EXPECT_EQ(got, message(PROXY_MSG_RET, 0));
    });
    EXPECT_EQ(comm->proxyRead(buffer.data()), PROXY_READ_RECONNECTED);
    ASSERT_EQ(comm->proxyRead(buffer.data()), 20);
    EXPECT_EQ(proxyGetBE32(buffer.data()), PROXY_MSG_PWRA);
    EXPECT_EQ(buffer[8], 3);
    Bytes reply = message(PROXY_MSG_RET, 0);
    EXPECT_EQ(comm->proxyWrite(reply.data(), uint32_t(reply.size())), 8);
    pc.join();
}

TEST_F(TcpChannels, EventsGoOutWholeOrAreDroppedWhenThePcIsGone)
{
    // The largest message goes out whole however the kernel splits it.
    Bytes big = message(PROXY_MSG_XNOT, 29988, 0x33);
    Bytes got;
    std::thread reader([&] { got = first.receive(2, big.size()); });
    EXPECT_EQ(comm->proxyWrite(big.data(), uint32_t(big.size()), 1), int32_t(big.size()));
    reader.join();
    EXPECT_EQ(got, big);

    // The PC goes away: sends fail instead of stopping the task, the reader is
    // woken and takes the next PC.
    first.close();
    Bytes sync = message(PROXY_MSG_SYNC, 0);
    int32_t r = 0;
    for (int k = 0; k < 200 && r >= 0; ++k) {
        r = comm->proxyWrite(sync.data(), uint32_t(sync.size()), 1);
        if (r >= 0)
            taskDelay(1);
    }
    EXPECT_EQ(r, -1);
    Pc second;
    std::thread pc([&] {
        second.connect(base);
        second.send(message(PROXY_MSG_PWRA, 0));
    });
    EXPECT_EQ(comm->proxyRead(buffer.data()), PROXY_READ_RECONNECTED);
    EXPECT_EQ(comm->proxyRead(buffer.data()), 8);
    pc.join();
    EXPECT_EQ(comm->proxyWrite(sync.data(), uint32_t(sync.size()), 1), 8);
    EXPECT_EQ(second.receive(2, 8), sync);
}

TEST(HostLinkPeers, LoopbackAlwaysOthersOnlyWhenConfigured)
{
    struct Case {
        const char* peers;
        uint32_t address;
        bool allowed;
    };
    const Case cases[] = {
        {nullptr, SOCK_LOOPBACK, true},
        {nullptr, 0x7F000002, true},
        {nullptr, 0x0A000005, false},
        {"10.0.0.5, 192.168.1.2", 0x0A000005, true},
        {"10.0.0.5,192.168.1.2", 0xC0A80102, true},
        {"10.0.0.5", 0x0A000006, false},
        {"not-an-address", 0x0A000005, false},
    };
    for (const Case& c : cases) {
        if (c.peers != nullptr)
            setenv("MVL_HOSTLINK_PEERS", c.peers, 1);
        else
            unsetenv("MVL_HOSTLINK_PEERS");
        EXPECT_EQ(sockPeerAllowed(c.address), c.allowed) << (c.peers ? c.peers : "unset") << " " << c.address;
    }
    unsetenv("MVL_HOSTLINK_PEERS");

    setenv("MVL_HOSTLINK_PORT", "4711", 1);
    EXPECT_EQ(sockHostLinkPort(), 4711);
    setenv("MVL_HOSTLINK_PORT", "70000", 1);
    EXPECT_EQ(sockHostLinkPort(), 100);
    unsetenv("MVL_HOSTLINK_PORT");
    EXPECT_EQ(sockHostLinkPort(), 100);
}

TEST(LinkDevices, TheyServeUnderTheDataRootWithTheirOwnLimit)
{
    storetest::DataRoot root;
    // connectSystem chooses the transport; 0 means the devices and no listening.
    connectSystem = 1;
    {
        CvxProxyTranslator tcp;
        EXPECT_NE(dynamic_cast<SocketProxyComm*>(tcp.getChannel()), nullptr);
    }
    connectSystem = 0;
    CvxProxyTranslator devices;
    auto* comm = dynamic_cast<IoProxyComm*>(devices.getChannel());
    ASSERT_NE(comm, nullptr);
    ASSERT_TRUE(comm->initilazeCommunication());
    EXPECT_FALSE(dbioHostPath("/dbios/DBIO008").empty());
    EXPECT_EQ(dbioOpen("/dbios/DBIO011"), -1);

    // The PC's end of the same devices.
    int request = dbioOpen("/dbios/DBIO008");
    int reply = dbioOpen("/dbios/DBIO009");
    ASSERT_GE(request, 0);
    ASSERT_GE(reply, 0);
    std::vector<uint8_t> buffer(CvxProxyTranslator::kRequestBufferBytes, 0);
    std::thread pc([&] {
        for (const Bytes& m : {message(PROXY_MSG_SET, 20000), message(PROXY_MSG_SET, 20001),
                               message(PROXY_MSG_GNLV, 0)})
            ASSERT_EQ(dbioWrite(request, m.data(), m.size()), long(m.size()));
    });
    EXPECT_EQ(comm->proxyRead(buffer.data()), 20008);
    // Above 20000: skipped, so the next message is found.
    EXPECT_EQ(comm->proxyRead(buffer.data()), PROXY_READ_REFUSED);
    EXPECT_EQ(comm->proxyRead(buffer.data()), 8);
    EXPECT_EQ(proxyGetBE32(buffer.data()), PROXY_MSG_GNLV);
    pc.join();

    Bytes ret = message(PROXY_MSG_RET, 0);
    EXPECT_EQ(comm->proxyWrite(ret.data(), uint32_t(ret.size())), 8);
    uint8_t got[8];
    EXPECT_EQ(dbioRead(reply, got, 8), 8);
    EXPECT_EQ(Bytes(got, got + 8), ret);
    dbioClose(request);
    dbioClose(reply);
}
